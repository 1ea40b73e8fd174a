#include "cli/unified_diff.h"

#include <gtest/gtest.h>
#ifdef _WIN32
#include <windows.h>
// After windows.h, which it needs.
#include <psapi.h>
#else
#include <sys/resource.h>
#endif

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "test_util.h"

namespace corvane {
namespace {

using testing::ReadBytes;
using testing::TempDir;
using testing::WriteBytes;

// Applies `diff` in `dir` with the given command ("patch -p1 ..." or "git apply ...").
int Apply(const TempDir& dir, const std::string& diff, const std::string& command) {
  WriteBytes(dir / "change.diff", diff);
  return std::system(("cd '" + dir.path() + "' && " + command + " < change.diff").c_str());
}

std::string Numbered(int from, int to, const std::string& tag = "") {
  std::string text;
  for (int i = from; i <= to; ++i) text += "line " + std::to_string(i) + tag + "\n";
  return text;
}

TEST(UnifiedDiffTest, SmallChangeReadsAsExpected) {
  const std::string before = Numbered(1, 10);
  std::string after = before;
  after.replace(after.find("line 5\n"), 7, "line five\n");
  EXPECT_EQ(UnifiedDiff("src/A.pb", before, after),
            "--- a/src/A.pb\n+++ b/src/A.pb\n@@ -2,7 +2,7 @@\n line 2\n line 3\n line 4\n"
            "-line 5\n+line five\n line 6\n line 7\n line 8\n");
  EXPECT_EQ(UnifiedDiff("A.pb", before, before), "");
  EXPECT_EQ(UnifiedDiff("A.pb", std::nullopt, "x\ny"),
            "--- /dev/null\n+++ b/A.pb\n@@ -0,0 +1,2 @@\n+x\n+y\n\\ No newline at end of file\n");
}

// Every case goes through patch -p1 and git apply and must give the new bytes exactly.
TEST(UnifiedDiffTest, AppliesWithPatchAndGitApply) {
#ifdef _WIN32
  GTEST_SKIP() << "patch and git are tools of the build machine";
#endif
  struct Case {
    const char* what;
    std::optional<std::string> before;
    std::string after;
  };
  const std::string body = Numbered(1, 40);
  std::string scattered = body;
  for (const char* line : {"line 2\n", "line 20\n", "line 39\n"}) {
    scattered.replace(scattered.find(line), std::string(line).size(), "changed\n");
  }
  const std::string repeated = "EndProcedure\n\nProcedure X()\nEndProcedure\n\n";
  const std::vector<Case> cases = {
      {"new file", std::nullopt, body},
      {"scattered changes", body, scattered},
      {"insert at the top", body, "first\n" + body},
      {"delete at the end", body, Numbered(1, 35)},
      {"newline added at the end", "a\nb", "a\nb\n"},
      {"newline removed at the end", "a\nb\n", "a\nc"},
      {"repeated lines", repeated + repeated, repeated + "Procedure Y()\n" + repeated},
      {"CRLF and Latin-1 bytes", "a\r\n\xe9t\xe9\r\n", "a\r\n\xe9t\xe8\r\n"},
      {"everything replaced", Numbered(1, 50), Numbered(1, 50, "x")},
      {"empty before", std::string(), "only\n"},
  };
  for (const Case& c : cases) {
    for (const std::string command : {"patch -p1 -s --no-backup-if-mismatch", "git apply"}) {
      TempDir dir;
      std::filesystem::create_directory(dir / "sub");
      if (c.before) WriteBytes(dir / "sub/F.pb", *c.before);
      const std::string diff = UnifiedDiff("sub/F.pb", c.before, c.after);
      ASSERT_EQ(Apply(dir, diff, command), 0) << c.what << " / " << command << "\n" << diff;
      EXPECT_EQ(ReadBytes(dir / "sub/F.pb"), c.after) << c.what << " / " << command;
    }
  }
}

// Applies a diff of UnifiedDiff to `before` strictly: every context and removed line must match
// the old file byte for byte. Returns false on any mismatch or malformed line.
bool ApplyStrictly(const std::string& before, const std::string& diff, std::string& after) {
  auto split = [](const std::string& text) {
    std::vector<std::string> lines;
    for (size_t at = 0; at < text.size();) {
      const size_t nl = text.find('\n', at);
      const size_t end = nl == std::string::npos ? text.size() : nl + 1;
      lines.push_back(text.substr(at, end - at));
      at = end;
    }
    return lines;
  };
  const std::vector<std::string> old_lines = split(before);
  // The diff's lines with their marks; a "\" line takes the newline off the line before it.
  std::vector<std::string> lines = split(diff);
  std::vector<std::string> body;
  for (const std::string& line : lines) {
    if (line.starts_with("\\ No newline at end of file")) {
      if (body.empty() || body.back().back() != '\n') return false;
      body.back().pop_back();
    } else {
      body.push_back(line);
    }
  }
  size_t next_old = 0;
  after.clear();
  for (const std::string& line : body) {
    if (line.starts_with("--- ") || line.starts_with("+++ ")) continue;
    if (line.starts_with("@@ -")) {
      const size_t start = std::stoul(line.substr(4));
      const size_t count = std::stoul(line.substr(line.find(',') + 1));
      const size_t first = count == 0 ? start : start - 1;
      if (first < next_old || first > old_lines.size()) return false;
      for (; next_old < first; ++next_old) after += old_lines[next_old];
      continue;
    }
    const char mark = line.empty() ? '?' : line[0];
    const std::string text = line.substr(1);
    if (mark == ' ' || mark == '-') {
      if (next_old >= old_lines.size() || old_lines[next_old++] != text) return false;
    } else if (mark != '+') {
      return false;
    }
    if (mark != '-') after += text;
  }
  for (; next_old < old_lines.size(); ++next_old) after += old_lines[next_old];
  return true;
}

// Random small files of repeated and unique lines (so anchoring, the small-gap search and the
// trimming all run): the diff always turns the old bytes into the new ones.
TEST(UnifiedDiffTest, RandomEditsRoundTrip) {
  std::mt19937 random(13);
  const std::vector<std::string> pool = {"a\n", "b\n", "EndProcedure\n", "\n", "c\n", "x"};
  int unique = 0;
  auto make = [&](size_t lines) {
    std::string text;
    for (size_t i = 0; i < lines; ++i) {
      const std::string pick =
          random() % 4 == 0 ? "u" + std::to_string(unique++) + "\n" : pool[random() % pool.size()];
      text += pick;
      if (pick.back() != '\n') break;  // a line without "\n" can only be the last
    }
    return text;
  };
  for (int round = 0; round < 2000; ++round) {
    const std::string before = make(random() % 30);
    std::string after = before;
    // A few edits of the old text, so the two share most lines.
    for (int edit = random() % 4; edit > 0; --edit) {
      const size_t at =
          after.empty() ? std::string::npos : after.find('\n', random() % after.size());
      const size_t cut = at == std::string::npos ? after.size() : at + 1;
      after.insert(cut, make(random() % 3));
    }
    if (random() % 3 == 0) after = make(random() % 30);
    std::string applied;
    const std::string diff = UnifiedDiff("F", before, after);
    ASSERT_TRUE(ApplyStrictly(before, diff, applied)) << before << "\n--\n" << diff;
    ASSERT_EQ(applied, after) << before << "\n--\n" << diff;
  }
}

// A 200,000-line file that all changed, and one where every other line changed: each well
// under the limits a CI job can live with.
TEST(UnifiedDiffTest, LargeFilesStayFastAndSmall) {
  const int kLines = 200000;
  const std::string before = Numbered(1, kLines);
  std::string every_other;
  for (int i = 1; i <= kLines; ++i) {
    every_other += "line " + std::to_string(i) + (i % 2 == 0 ? "x" : "") + "\n";
  }
  for (const std::string& after : {Numbered(1, kLines, "x"), every_other}) {
    const auto start = std::chrono::steady_clock::now();
    const std::string diff = UnifiedDiff("Big.pb", before, after);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(seconds, 5.0);
    EXPECT_GT(diff.size(), before.size());
  }
#ifdef _WIN32
  PROCESS_MEMORY_COUNTERS usage{};
  ASSERT_TRUE(::GetProcessMemoryInfo(::GetCurrentProcess(), &usage, sizeof usage));
  EXPECT_LT(usage.PeakWorkingSetSize, size_t{500} * 1024 * 1024);
#else
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  EXPECT_LT(usage.ru_maxrss, 500L * 1024);  // kilobytes
#endif
}

}  // namespace
}  // namespace corvane
