#include "rename/pair_text.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

TEST(PairTextTest, MadePairsSplitBackIntoTheirNames) {
  const Text item = MakePairText(U"Window_0_Button_0", U"Window_0_Button_Ok");
  EXPECT_EQ(item, U"Window_0_Button_0 > Window_0_Button_Ok");
  const NamePair pair = SplitPairText(item);
  EXPECT_EQ(pair.old_name, U"Window_0_Button_0");
  EXPECT_EQ(pair.new_name, U"Window_0_Button_Ok");
}

// Release puts back whichever side is there, so one-sided items keep the side they have.
TEST(PairTextTest, OneSidedItemsKeepTheSideTheyHave) {
  struct Case {
    Text item, old_name, new_name;
  } cases[] = {
      {U"  A  ", U"A", U""}, {U"A >", U"A", U""}, {U"> B", U"", U"B"},
      {U">", U"", U""},      {U"", U"", U""},
  };
  for (const Case& c : cases) {
    const NamePair pair = SplitPairText(c.item);
    EXPECT_EQ(pair.old_name, c.old_name) << ToUtf8(c.item);
    EXPECT_EQ(pair.new_name, c.new_name) << ToUtf8(c.item);
  }
}

}  // namespace
}  // namespace corvane
