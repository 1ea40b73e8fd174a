#include "cli/unified_diff.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

namespace corvane {

namespace {

constexpr int kContext = 3;
// Myers' algorithm runs only on gaps between anchors that are this small, and gives up (the gap
// becomes one replaced block) beyond this many edits: both keep the worst case near-linear.
constexpr size_t kMyersMaxLines = 20000;
constexpr int kMyersMaxEdits = 1000;
// Anchoring nested deeper than this treats the rest of the gap as Myers' or replaced.
constexpr int kMaxDepth = 64;

constexpr std::string_view kNoNewline = "\\ No newline at end of file\n";

// Each line with its "\n" (the last one may have none).
std::vector<std::string_view> SplitLines(std::string_view bytes) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  while (start < bytes.size()) {
    const size_t end = bytes.find('\n', start);
    const size_t next = end == std::string_view::npos ? bytes.size() : end + 1;
    lines.push_back(bytes.substr(start, next - start));
    start = next;
  }
  return lines;
}

// Both sides as numbers, one per distinct line, so comparing lines is comparing integers.
struct Numbered {
  std::vector<uint32_t> a, b;
};

Numbered NumberLines(const std::vector<std::string_view>& a,
                     const std::vector<std::string_view>& b) {
  std::unordered_map<std::string_view, uint32_t> ids;
  ids.reserve(a.size() + b.size());
  Numbered out;
  auto number = [&ids](const std::vector<std::string_view>& lines, std::vector<uint32_t>& into) {
    into.reserve(lines.size());
    for (std::string_view line : lines) {
      into.push_back(ids.emplace(line, static_cast<uint32_t>(ids.size())).first->second);
    }
  };
  number(a, out.a);
  number(b, out.b);
  return out;
}

struct Range {
  size_t a_lo, a_hi, b_lo, b_hi;
  int depth;
};

// Finds the pairs of equal lines (a index, b index), increasing on both sides.
class Matcher {
 public:
  Matcher(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) : a_(a), b_(b) {}

  std::vector<std::pair<size_t, size_t>> Run() {
    std::vector<Range> work = {{0, a_.size(), 0, b_.size(), 0}};
    while (!work.empty()) {
      Range r = work.back();
      work.pop_back();
      Split(r, work);
    }
    std::sort(matches_.begin(), matches_.end());
    return std::move(matches_);
  }

 private:
  void Split(Range r, std::vector<Range>& work) {
    while (r.a_lo < r.a_hi && r.b_lo < r.b_hi && a_[r.a_lo] == b_[r.b_lo]) {
      matches_.emplace_back(r.a_lo++, r.b_lo++);
    }
    while (r.a_lo < r.a_hi && r.b_lo < r.b_hi && a_[r.a_hi - 1] == b_[r.b_hi - 1]) {
      matches_.emplace_back(--r.a_hi, --r.b_hi);
    }
    if (r.a_lo == r.a_hi || r.b_lo == r.b_hi) return;
    if (r.depth < kMaxDepth) {
      const std::vector<std::pair<size_t, size_t>> anchors = UniqueAnchors(r);
      if (!anchors.empty()) {
        size_t a = r.a_lo, b = r.b_lo;
        for (const auto& [ai, bi] : anchors) {
          matches_.emplace_back(ai, bi);
          work.push_back({a, ai, b, bi, r.depth + 1});
          a = ai + 1;
          b = bi + 1;
        }
        work.push_back({a, r.a_hi, b, r.b_hi, r.depth + 1});
        return;
      }
    }
    if ((r.a_hi - r.a_lo) + (r.b_hi - r.b_lo) <= kMyersMaxLines) Myers(r);
  }

  // The lines that occur exactly once on each side of the range, as pairs in the longest run that
  // increases on both sides (patience sorting).
  std::vector<std::pair<size_t, size_t>> UniqueAnchors(const Range& r) const {
    struct Seen {
      size_t a_count = 0, b_count = 0, a_pos = 0, b_pos = 0;
    };
    std::unordered_map<uint32_t, Seen> seen;
    seen.reserve(r.a_hi - r.a_lo);
    for (size_t i = r.a_lo; i < r.a_hi; ++i) {
      Seen& s = seen[a_[i]];
      ++s.a_count;
      s.a_pos = i;
    }
    for (size_t j = r.b_lo; j < r.b_hi; ++j) {
      const auto it = seen.find(b_[j]);
      if (it == seen.end()) continue;
      ++it->second.b_count;
      it->second.b_pos = j;
    }
    std::vector<std::pair<size_t, size_t>> candidates;
    for (size_t i = r.a_lo; i < r.a_hi; ++i) {
      const Seen& s = seen.find(a_[i])->second;
      if (s.a_count == 1 && s.b_count == 1) candidates.emplace_back(i, s.b_pos);
    }
    return LongestIncreasing(candidates);
  }

  // `pairs` are sorted by their first; returns the longest subsequence whose seconds increase.
  static std::vector<std::pair<size_t, size_t>> LongestIncreasing(
      const std::vector<std::pair<size_t, size_t>>& pairs) {
    std::vector<size_t> tails;  // index into pairs of the smallest tail of each length
    std::vector<size_t> before(pairs.size(), SIZE_MAX);
    for (size_t k = 0; k < pairs.size(); ++k) {
      const auto pos =
          std::lower_bound(tails.begin(), tails.end(), pairs[k].second,
                           [&pairs](size_t t, size_t value) { return pairs[t].second < value; });
      if (pos != tails.begin()) before[k] = *(pos - 1);
      if (pos == tails.end()) {
        tails.push_back(k);
      } else {
        *pos = k;
      }
    }
    std::vector<std::pair<size_t, size_t>> chain;
    for (size_t k = tails.empty() ? SIZE_MAX : tails.back(); k != SIZE_MAX; k = before[k]) {
      chain.push_back(pairs[k]);
    }
    std::reverse(chain.begin(), chain.end());
    return chain;
  }

  // Myers' O(ND) shortest edit script on a small range; beyond kMyersMaxEdits edits the range is
  // left without matches (one replaced block).
  void Myers(const Range& r) {
    const int n = static_cast<int>(r.a_hi - r.a_lo);
    const int m = static_cast<int>(r.b_hi - r.b_lo);
    const int max_d = std::min(n + m, kMyersMaxEdits);
    const int offset = max_d + 1;
    std::vector<int> v(2 * max_d + 3, 0);
    std::vector<std::vector<int>> trace;
    for (int d = 0; d <= max_d; ++d) {
      trace.push_back(v);
      for (int k = -d; k <= d; k += 2) {
        int x = (k == -d || (k != d && v[offset + k - 1] < v[offset + k + 1]))
                    ? v[offset + k + 1]
                    : v[offset + k - 1] + 1;
        int y = x - k;
        while (x < n && y < m && a_[r.a_lo + x] == b_[r.b_lo + y]) {
          ++x;
          ++y;
        }
        v[offset + k] = x;
        if (x >= n && y >= m) {
          Backtrack(r, trace, offset, d, n, m);
          return;
        }
      }
    }
  }

  // Walks the recorded frontiers back from (n, m) and records the diagonal moves as matches.
  void Backtrack(const Range& r, const std::vector<std::vector<int>>& trace, int offset, int d,
                 int x, int y) {
    for (; d > 0; --d) {
      const std::vector<int>& v = trace[d];
      const int k = x - y;
      const int prev_k =
          (k == -d || (k != d && v[offset + k - 1] < v[offset + k + 1])) ? k + 1 : k - 1;
      const int prev_x = v[offset + prev_k];
      const int prev_y = prev_x - prev_k;
      while (x > prev_x && y > prev_y) {
        --x;
        --y;
        matches_.emplace_back(r.a_lo + x, r.b_lo + y);
      }
      x = prev_x;
      y = prev_y;
    }
    while (x > 0 && y > 0) {
      --x;
      --y;
      matches_.emplace_back(r.a_lo + x, r.b_lo + y);
    }
  }

  const std::vector<uint32_t>& a_;
  const std::vector<uint32_t>& b_;
  std::vector<std::pair<size_t, size_t>> matches_;
};

void AppendLine(std::string& out, char mark, std::string_view line) {
  out += mark;
  out += line;
  if (line.empty() || line.back() != '\n') {
    out += '\n';
    out += kNoNewline;
  }
}

// "start,count" of a hunk side; an empty side names the line before it.
std::string HunkRange(size_t first, size_t count) {
  if (count == 0) return std::to_string(first) + ",0";
  return std::to_string(first + 1) + "," + std::to_string(count);
}

// One line of the edit script: kept (both indexes), removed (a only) or added (b only).
struct Step {
  char mark;
  size_t a, b;
};

std::vector<Step> EditScript(const std::vector<std::pair<size_t, size_t>>& matches, size_t n,
                             size_t m) {
  std::vector<Step> steps;
  steps.reserve(n + m);
  size_t i = 0, j = 0;
  for (const auto& [ai, bj] : matches) {
    for (; i < ai; ++i) steps.push_back({'-', i, j});
    for (; j < bj; ++j) steps.push_back({'+', i, j});
    steps.push_back({' ', i++, j++});
  }
  for (; i < n; ++i) steps.push_back({'-', i, j});
  for (; j < m; ++j) steps.push_back({'+', i, j});
  return steps;
}

void AppendHunks(std::string& out, const std::vector<Step>& steps,
                 const std::vector<std::string_view>& a, const std::vector<std::string_view>& b) {
  size_t s = 0;
  while (s < steps.size()) {
    while (s < steps.size() && steps[s].mark == ' ') ++s;
    if (s == steps.size()) return;
    // The hunk runs from kContext kept lines before the first change to kContext kept lines after
    // the last change that is not followed by more than 2 * kContext kept lines.
    const size_t begin = s >= kContext ? s - kContext : 0;
    size_t end = s;
    size_t kept = 0;
    for (size_t t = s; t < steps.size(); ++t) {
      if (steps[t].mark != ' ') {
        end = t + 1;
        kept = 0;
      } else if (++kept > 2 * kContext) {
        break;
      }
    }
    end = std::min(steps.size(), end + kContext);
    size_t a_count = 0, b_count = 0;
    for (size_t t = begin; t < end; ++t) {
      if (steps[t].mark != '+') ++a_count;
      if (steps[t].mark != '-') ++b_count;
    }
    out += "@@ -" + HunkRange(steps[begin].a, a_count) + " +" + HunkRange(steps[begin].b, b_count) +
           " @@\n";
    for (size_t t = begin; t < end; ++t) {
      const Step& step = steps[t];
      AppendLine(out, step.mark, step.mark == '+' ? b[step.b] : a[step.a]);
    }
    s = end;
  }
}

}  // namespace

std::string UnifiedDiff(std::string_view name, std::optional<std::string_view> before,
                        std::optional<std::string_view> after, DiffNames names) {
  if (before == after) return std::string();
  const std::vector<std::string_view> a = SplitLines(before.value_or(""));
  const std::vector<std::string_view> b = SplitLines(after.value_or(""));
  const Numbered numbered = NumberLines(a, b);
  const auto matches = Matcher(numbered.a, numbered.b).Run();
  std::string out;
  const bool relative = names == DiffNames::kRelative;
  out += before ? (relative ? "--- a/" : "--- ") + std::string(name) + "\n" : "--- /dev/null\n";
  out += after ? (relative ? "+++ b/" : "+++ ") + std::string(name) + "\n" : "+++ /dev/null\n";
  AppendHunks(out, EditScript(matches, a.size(), b.size()), a, b);
  return out;
}

}  // namespace corvane
