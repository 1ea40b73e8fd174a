#include "collect/call_arguments.h"

namespace corvane {
namespace {

// Index just past the literal that opens at `at` (its closing quote); the line's end when the
// literal is not closed. An escaped string (~"...") may hold \" .
size_t SkipLiteral(TextView line, size_t at) {
  const char32_t quote = line[at];
  const bool escaped = quote == U'"' && at > 0 && line[at - 1] == U'~';
  for (size_t i = at + 1; i < line.size(); ++i) {
    if (escaped && line[i] == U'\\') {
      ++i;
      continue;
    }
    if (line[i] == quote) return i + 1;
  }
  return line.size();
}

}  // namespace

CallArguments ReadCallArguments(TextView line, size_t open) {
  CallArguments call;
  int depth = 0;
  size_t i = open + 1;
  while (i < line.size()) {
    const char32_t c = line[i];
    if (c == U'"' || c == U'\'') {
      i = SkipLiteral(line, i);
      continue;
    }
    if (c == U';') break;
    if (c == U'(') ++depth;
    if (c == U')') {
      if (depth == 0) {
        call.close = i;
        break;
      }
      --depth;
    }
    if (c == U',' && depth == 0) call.commas.push_back(i);
    ++i;
  }
  return call;
}

}  // namespace corvane
