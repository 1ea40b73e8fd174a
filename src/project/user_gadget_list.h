// The user gadget list file: "[USERGADGET]" and one procedure name per line.
#pragma once

#include <string>
#include <vector>

#include "platform/text/line.h"
#include "platform/text/text.h"

namespace corvane {

inline constexpr TextView kUserGadgetHeader = U"[USERGADGET]";

// The names of the "[USERGADGET]" section: a line starting with "[" names the section (the whole
// line, compared exactly), an empty line ends it; names lose their outer blanks. Reading stops at a
// name line longer than kMaxNameLineChars.
LineList ParseUserGadgetList(const LineList& lines);

// Reads the names from the file at `path`. False when it cannot be read, or holds a name line
// longer than kMaxNameLineChars (LastFsError says which). The names are counted first, so the list
// is allocated once at its size; the file's lines are never held as a list.
bool ReadUserGadgetFile(const std::string& path, LineList& names);

// The lines of the file for `names`.
LineList UserGadgetFileLines(const LineList& names);

}  // namespace corvane
