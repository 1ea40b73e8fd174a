// Window prefixing: writes each window's name in front of the gadget, menu, menu item, toolbar and
// status-bar identifiers of its form code, so that identifiers are unique across the project.
#pragma once

#include <cstddef>

#include "analysis/run_log.h"
#include "analysis/source_model.h"
#include "platform/text/text.h"

namespace corvane {

// Rewrites model.LinesSource in place, one pass from the first line to the last, asking
// IsKeyword. An identifier argument that is not a plain name (`#Band0 + i`) is left as
// written. After the pass, every further "#" name of a window's lines (outside strings and
// comments) that is one of that window's menus, menu items, status bars, toolbars or gadgets, as
// the object collection will take them from the prefixed lines, gets the window's prefix once.
// Returns false, after logging the error line, at a window opened with #PB_Any; the lines before
// it stay rewritten.
bool PrefixIdentifiers(SourceModel& model, RunLog& log);

// Follows the lines that set the prefix of the pass (a window opened with a constant, a gadget list
// of a window, a toolbar or status bar with its window): `prefix` becomes what the pass would have
// in force after `line` ("Window_0_"); any other line leaves it as it is.
void FollowWindowLines(TextView line, Text& prefix);
// Whether FollowWindowLines may change the prefix at the stored `line`: false for a line that holds
// none of the keywords of the window lines, read without copying it out.
bool MayFollowWindow(const Line& line);

// The characters of `line` from the 1-based position `first` up to, not including, position `stop`,
// blanks removed at both ends. A missing stop (0) or one before `first` takes the rest of the line,
// so a line that lacks the expected "," or ")" still gives an identifier and nothing is read past
// its end.
Text IdentifierBetween(TextView line, size_t first, size_t stop);
// The same as a view into `line`.
TextView IdentifierView(TextView line, size_t first, size_t stop);

}  // namespace corvane
