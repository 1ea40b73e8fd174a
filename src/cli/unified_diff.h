// Unified diffs of two versions of a file, in the form `patch -p1` and `git apply` read. The
// contents are compared as bytes, line by line (a line ends after its "\n"); a last line without
// "\n" is marked "\ No newline at end of file".
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace corvane {

// The diff that turns `before` into `after`, with headers "--- a/NAME" and "+++ b/NAME" (`name` is
// relative to the directory the patch is applied in). A missing side (std::nullopt) is /dev/null:
// a new or a deleted file. Empty when the two are the same.
std::string UnifiedDiff(std::string_view name, std::optional<std::string_view> before,
                        std::optional<std::string_view> after);

}  // namespace corvane
