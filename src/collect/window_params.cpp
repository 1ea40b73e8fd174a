#include "collect/window_params.h"

#include <array>

#include "analysis/pb_reader.h"
#include "analysis/scan.h"

namespace corvane {
namespace {

constexpr TextView kOpenWindowKey = U"OPENWINDOW(#";
constexpr TextView kParentWithoutFlags = U", PB_Any, WindowID(";
constexpr TextView kParentAfterFlags = U", WindowID(";
constexpr TextView kIgnorePosition = U" #PB_Ignore, #PB_Ignore,";

// Fields 1 to 7 of the argument list are all a rewrite keeps.
constexpr size_t kKeptFields = 7;

// 0-based index of the "(" of the line's OpenWindow call (the line holds the key).
size_t OpenWindowParen(const Text& line) {
  return FindNoCase(line, kOpenWindowKey, 1) - 1 + kOpenWindowKey.size() - 2;
}

// The first window's name: from its call's "(" to the call's first "," (or, failing that, its ")"
// or the end of the line), blanks trimmed.
Text ParentName(const Text& line) {
  const size_t open = OpenWindowParen(line);
  const pb::CallArguments call = pb::ReadCallArguments(line, open);
  size_t end = call.commas.empty() ? call.close : call.commas.front();
  if (end == Text::npos) end = line.size();
  return Trim(TextView(line).substr(open + 1, end - open - 1));
}

// Fields 1 to 7 of the call's arguments; missing fields are empty. Commas in strings and nested
// calls belong to their field.
std::array<Text, kKeptFields> SplitArguments(const Text& line, size_t open,
                                             const pb::CallArguments& call) {
  std::array<Text, kKeptFields> fields;
  size_t from = open + 1;
  for (size_t k = 0; k < kKeptFields && k <= call.commas.size(); ++k) {
    const size_t end = k < call.commas.size() ? call.commas[k] : call.close;
    fields[k] = line.substr(from, end - from);
    from = end + 1;
  }
  return fields;
}

Text JoinFields(const std::array<Text, kKeptFields>& fields, size_t count) {
  Text joined;
  for (size_t k = 0; k < count; ++k) {
    if (k > 0) joined.push_back(U',');
    joined += fields[k];
  }
  return joined;
}

// Rewrites one later window line; a call without its own ")" stays as it is. The whole rest of
// the line from the call's ")" on is kept, however long, a trailing comment included.
void AddParentArgument(Text& line, const Text& parent) {
  const size_t open = OpenWindowParen(line);
  const pb::CallArguments call = pb::ReadCallArguments(line, open);
  if (call.close == Text::npos) return;
  auto fields = SplitArguments(line, open, call);
  Text args = fields[kKeptFields - 1].empty()
                  ? JoinFields(fields, kKeptFields - 1) + Text(kParentWithoutFlags)
                  : JoinFields(fields, kKeptFields) + Text(kParentAfterFlags);
  args += parent;
  args.push_back(U')');
  line = line.substr(0, open + 1) + args + line.substr(call.close);
}

}  // namespace

void SetParentWindow(SourceModel& model) {
  bool first_met = false;
  Text parent;
  EditLinesHolding(model.LinesSource, kOpenWindowKey, [&](Text& line) {
    if (!first_met) {
      first_met = true;
      parent = ParentName(line);
      return;
    }
    AddParentArgument(line, parent);
  });
}

// x and y are the second and third arguments of the call; a call with fewer than three commas is
// left unchanged. Everything after its third comma is kept.
void IgnoreWindowPosition(SourceModel& model) {
  EditLinesHolding(model.LinesSource, kOpenWindowKey, [](Text& line) {
    const pb::CallArguments call = pb::ReadCallArguments(line, OpenWindowParen(line));
    if (call.commas.size() < 3) return;
    line = line.substr(0, call.commas[0] + 1) + Text(kIgnorePosition) +
           line.substr(call.commas[2] + 1);
  });
}

}  // namespace corvane
