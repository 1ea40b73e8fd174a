#include "analysis/flat_index.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace corvane {
namespace {

// Names indexed under a hash the test chooses, so that collisions and growth are certain.
struct Indexed {
  std::vector<std::string> names;
  FlatIndex index;

  void Add(uint32_t hash, const std::string& name) {
    index.Add(hash, names.size());
    names.push_back(name);
  }
  size_t Find(uint32_t hash, const std::string& name) const {
    return index.Find(hash, [&](size_t at) { return names[at] == name; });
  }
};

TEST(FlatIndexTest, EqualHashesAndGrowthKeepEveryElement) {
  Indexed indexed;
  EXPECT_EQ(indexed.Find(7, "a"), FlatIndex::kNone);  // empty
  // Far more elements than the first slots hold, every fourth under one shared hash, the others
  // under hashes that fall on the same slots once masked.
  for (size_t i = 0; i < 1000; ++i) {
    const uint32_t hash = i % 4 == 0 ? 7 : static_cast<uint32_t>(7 + (i << 16));
    indexed.Add(hash, "n" + std::to_string(i));
  }
  for (size_t i = 0; i < 1000; ++i) {
    const uint32_t hash = i % 4 == 0 ? 7 : static_cast<uint32_t>(7 + (i << 16));
    EXPECT_EQ(indexed.Find(hash, "n" + std::to_string(i)), i);
  }
  EXPECT_EQ(indexed.Find(7, "n1"), FlatIndex::kNone);  // right name, another hash
  EXPECT_EQ(indexed.Find(7, "x"), FlatIndex::kNone);
}

TEST(FlatIndexTest, HashFoldsCharacters) {
  EXPECT_EQ(FlatIndex::HashOf(U"Window_0", UpperChar), FlatIndex::HashOf(U"WINDOW_0"));
  EXPECT_NE(FlatIndex::HashOf(U"Window_0"), FlatIndex::HashOf(U"WINDOW_0"));
}

}  // namespace
}  // namespace corvane
