// Unified diffs of a file's old and new lines, as `diff -u` prints them.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "platform/text/text.h"

namespace corvane {

// Writes the differences between `old_lines` and `new_lines` of the file `path` as a unified diff
// with three lines of context; nothing when they are equal.
void WriteUnifiedDiff(std::ostream& out, const std::string& path,
                      const std::vector<Text>& old_lines, const std::vector<Text>& new_lines);

}  // namespace corvane
