// Unified diffs of two versions of a file, in the form `patch -p1` and `git apply` read. The
// contents are compared as bytes, line by line (a line ends after its "\n"); a last line without
// "\n" is marked "\ No newline at end of file".
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace corvane {

// How a diff names its file: relative to the directory the patch is applied in, under "a/" and
// "b/" (patch -p1), or as an absolute path as it is (git apply --unsafe-paths -p0).
enum class DiffNames { kRelative, kAbsolute };

// The diff that turns `before` into `after`, with headers "--- a/NAME" and "+++ b/NAME" (or
// "--- NAME" and "+++ NAME" for kAbsolute). A missing side (std::nullopt) is /dev/null: a new or
// a deleted file. Empty when the two are the same.
std::string UnifiedDiff(std::string_view name, std::optional<std::string_view> before,
                        std::optional<std::string_view> after,
                        DiffNames names = DiffNames::kRelative);

}  // namespace corvane
