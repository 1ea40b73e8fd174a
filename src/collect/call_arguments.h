// The argument list of one call on a source line, read as the compiler reads it.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/text/text.h"

namespace corvane {

struct CallArguments {
  size_t close = TextView::npos;  // 0-based index of the call's own ")", npos when it has none
  std::vector<size_t> commas;     // 0-based indices of the commas between its arguments
};

// Reads the call whose "(" stands at the 0-based index `open` of `line`. Commas inside string
// literals ("...", ~"..." with its escapes, '...') and inside nested parentheses do not separate
// arguments; a ";" outside a string begins a comment, which ends the line.
CallArguments ReadCallArguments(TextView line, size_t open);

}  // namespace corvane
