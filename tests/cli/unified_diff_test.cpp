#include "cli/unified_diff.h"

#include <gtest/gtest.h>

#include <sstream>

namespace corvane {
namespace {

std::vector<Text> Numbered(int count) {
  std::vector<Text> lines;
  for (int i = 1; i <= count; ++i) lines.push_back(Decimal(i));
  return lines;
}

std::vector<Text> With(std::vector<Text> lines, size_t index, const Text& line) {
  lines[index] = line;
  return lines;
}

// Expected texts as `diff -u` prints them for the same inputs.
TEST(UnifiedDiffTest, HunksMatchDiffU) {
  const struct {
    const char* name;
    std::vector<Text> old_lines, new_lines;
    const char* expected;
  } cases[] = {
      {"equal", Numbered(5), Numbered(5), ""},
      {"one line changed", Numbered(10), With(Numbered(10), 4, U"five"),
       "--- f\n+++ f\n@@ -2,7 +2,7 @@\n 2\n 3\n 4\n-5\n+five\n 6\n 7\n 8\n"},
      {"two changes far apart make two hunks", Numbered(20),
       With(With(Numbered(20), 1, U"two"), 17, U"eighteen"),
       "--- f\n+++ f\n@@ -1,5 +1,5 @@\n 1\n-2\n+two\n 3\n 4\n 5\n"
       "@@ -15,6 +15,6 @@\n 15\n 16\n 17\n-18\n+eighteen\n 19\n 20\n"},
      {"lines inserted and dropped",
       {U"a", U"b", U"c"},
       {U"a", U"x", U"y", U"c"},
       "--- f\n+++ f\n@@ -1,3 +1,4 @@\n a\n-b\n+x\n+y\n c\n"},
      {"into an empty file", {}, {U"a"}, "--- f\n+++ f\n@@ -0,0 +1 @@\n+a\n"},
      {"everything dropped", {U"a", U"b"}, {}, "--- f\n+++ f\n@@ -1,2 +0,0 @@\n-a\n-b\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::ostringstream out;
    WriteUnifiedDiff(out, "f", c.old_lines, c.new_lines);
    EXPECT_EQ(out.str(), c.expected);
  }
}

}  // namespace
}  // namespace corvane
