#include "cli/unified_diff.h"

#include <algorithm>
#include <unordered_map>

namespace corvane {
namespace {

enum class Op { kEqual, kDelete, kInsert };

constexpr size_t kContext = 3;
// How far ahead a difference looks for the next pair of equal lines.
constexpr size_t kLookAhead = 200;

// Where each line of `lines` stands, for finding the next occurrence of a line quickly.
std::unordered_map<Text, std::vector<size_t>> Positions(const std::vector<Text>& lines) {
  std::unordered_map<Text, std::vector<size_t>> positions;
  for (size_t i = 0; i < lines.size(); ++i) positions[lines[i]].push_back(i);
  return positions;
}

// An edit script from the old to the new lines. After a difference the nearest pair of equal lines
// (fewest lines skipped on both sides, within the look-ahead) resumes the match; the script is
// always correct, if not always the shortest, and stays near-linear in the lines.
std::vector<Op> EditScript(const std::vector<Text>& a, const std::vector<Text>& b) {
  const auto in_b = Positions(b);
  // Each old line is looked up once; the search below then only reads these.
  std::vector<const std::vector<size_t>*> found_in_b(a.size(), nullptr);
  for (size_t k = 0; k < a.size(); ++k) {
    if (const auto hit = in_b.find(a[k]); hit != in_b.end()) found_in_b[k] = &hit->second;
  }
  std::vector<Op> ops;
  size_t i = 0, j = 0;
  while (i < a.size() || j < b.size()) {
    if (i < a.size() && j < b.size() && a[i] == b[j]) {
      ops.push_back(Op::kEqual);
      ++i, ++j;
      continue;
    }
    size_t skip_a = a.size() - i, skip_b = b.size() - j;  // no resumption: the rest differs
    bool found = false;
    for (size_t da = 0; i + da < a.size() && da <= kLookAhead && (!found || da < skip_a + skip_b);
         ++da) {
      const std::vector<size_t>* hit = found_in_b[i + da];
      if (hit == nullptr) continue;
      const auto next = std::lower_bound(hit->begin(), hit->end(), j);
      if (next == hit->end() || *next - j > kLookAhead) continue;
      if (!found || da + (*next - j) < skip_a + skip_b) {
        skip_a = da, skip_b = *next - j, found = true;
      }
    }
    if (!found && i < a.size() && j < b.size()) skip_a = skip_b = 1;  // one line for one
    ops.insert(ops.end(), skip_a, Op::kDelete);
    ops.insert(ops.end(), skip_b, Op::kInsert);
    i += skip_a, j += skip_b;
  }
  return ops;
}

std::string Range(size_t start, size_t count) {
  // An empty range names the line before it.
  const size_t first = count == 0 ? start : start + 1;
  return std::to_string(first) + (count == 1 ? "" : "," + std::to_string(count));
}

}  // namespace

void WriteUnifiedDiff(std::ostream& out, const std::string& path,
                      const std::vector<Text>& old_lines, const std::vector<Text>& new_lines) {
  const std::vector<Op> ops = EditScript(old_lines, new_lines);
  bool header = false;
  size_t at = 0;
  // Line numbers (0-based) in the old and new file at ops[at].
  size_t old_line = 0, new_line = 0;
  while (at < ops.size()) {
    if (ops[at] == Op::kEqual) {
      ++at, ++old_line, ++new_line;
      continue;
    }
    // A hunk: from kContext lines before this change to kContext lines after the last change
    // that is less than two contexts away from the one before it.
    const size_t lead = std::min(kContext, std::min(old_line, new_line));
    size_t begin = at - lead, end = at;
    for (size_t equal_run = 0; end < ops.size(); ++end) {
      equal_run = ops[end] == Op::kEqual ? equal_run + 1 : 0;
      if (equal_run > 2 * kContext) break;
    }
    // Trailing context: kContext lines at most.
    size_t trailing = 0;
    while (trailing < end - at && ops[end - 1 - trailing] == Op::kEqual) ++trailing;
    if (trailing > kContext) end -= trailing - kContext;
    size_t old_count = 0, new_count = 0;
    for (size_t k = begin; k < end; ++k) {
      if (ops[k] != Op::kInsert) ++old_count;
      if (ops[k] != Op::kDelete) ++new_count;
    }
    if (!header) {
      out << "--- " << path << "\n+++ " << path << "\n";
      header = true;
    }
    size_t o = old_line - lead, n = new_line - lead;
    out << "@@ -" << Range(o, old_count) << " +" << Range(n, new_count) << " @@\n";
    for (size_t k = begin; k < end; ++k) {
      switch (ops[k]) {
        case Op::kEqual:
          out << ' ' << ToUtf8(old_lines[o++]) << '\n';
          ++n;
          break;
        case Op::kDelete:
          out << '-' << ToUtf8(old_lines[o++]) << '\n';
          break;
        case Op::kInsert:
          out << '+' << ToUtf8(new_lines[n++]) << '\n';
          break;
      }
    }
    at = end, old_line = o, new_line = n;
  }
}

}  // namespace corvane
