/*
 * Tests how UpdateMainProgram rewrites the line list of LinesMain in place. The placeholder open
 * call and a bare "If WindowID(#...)" line are renamed to the first id in ListWindowID. When
 * SwitchMacMenuEvents is set, the six-line macOS menu block goes right after the first bare If
 * line, unless a CompilerIf block already holds the Quit item. Mac and WithMain build the switches
 * and a model with two window ids, and every expectation is written against the first of them.
 */
#include "generate/main_program.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "generate/templates.h"
#include "test_util.h"

namespace corvane {
namespace {

using testing::FromLines;
using testing::Lines;
using testing::Utf8;

// The exact block the macOS switch inserts, whole and in this order. Its first line is four
// blanks, so a comparison that trims line ends would miss it.
const Lines kMacBlock = {"    ",
                         "    CompilerIf #PB_Compiler_OS = #PB_OS_MacOS",
                         "      MenuItem(#PB_Menu_About, \"\")",
                         "      MenuItem(#PB_Menu_Preferences, \"\")",
                         "      MenuItem(#PB_Menu_Quit, \"\")",
                         "    CompilerEndIf"};

// Only the macOS menu switch is set; every other switch keeps its default.
Switches Mac(bool on) {
  Switches switches;
  switches.SwitchMacMenuEvents = on ? 1 : 0;
  return switches;
}

// Window_0 comes first in the list, and every expected rename uses it; Window_1 is never chosen.
SourceModel WithMain(const TextList& main) {
  SourceModel model;
  model.ListWindowID = {U"Window_0", U"Window_1"};
  model.LinesMain = main;
  return model;
}

TEST(MainProgramTest, TemplateWithMacMenuAndSecondRun) {
  SourceModel model = WithMain(TemplateLines(Template::kMain));
  UpdateMainProgram(model, Mac(true));
  const Lines lines = Utf8(model.LinesMain);
  auto main_at = std::find(lines.begin(), lines.end(), "Procedure Main()");
  ASSERT_NE(main_at, lines.end());
  // Thirteen lines cover the header of Main up to Repeat, with the inserted block in the middle;
  // the lines around it are the template's own blank-only lines.
  const Lines beginning(main_at, main_at + 13);
  const Lines expected = {"Procedure Main()",
                          "",
                          "  Open_Window_0()",
                          "  ",
                          "  If WindowID(#Window_0)",
                          kMacBlock[0],
                          kMacBlock[1],
                          kMacBlock[2],
                          kMacBlock[3],
                          kMacBlock[4],
                          kMacBlock[5],
                          "    ",
                          "    Repeat"};
  EXPECT_EQ(beginning, expected);
  // 80 template lines plus the 6 inserted ones, so no other line was added or dropped.
  EXPECT_EQ(lines.size(), 80u + 6u);

  // Idempotent: the macOS block is found and nothing else changes.
  const TextList first_run = model.LinesMain;
  // The second run sees the block's CompilerIf holding the Quit item, so it must not insert the
  // block again.
  UpdateMainProgram(model, Mac(true));
  EXPECT_EQ(model.LinesMain, first_run);
}

TEST(MainProgramTest, TemplateWithoutMacMenu) {
  SourceModel model = WithMain(TemplateLines(Template::kMain));
  UpdateMainProgram(model, Mac(false));
  Lines expected = Utf8(TemplateLines(Template::kMain));
  // With the switch off, only the two placeholder lines change; the rest of the template must
  // match byte for byte.
  std::replace(expected.begin(), expected.end(), std::string("  Open_WindowXY()"),
               std::string("  Open_Window_0()"));
  std::replace(expected.begin(), expected.end(), std::string("  If WindowID(#Window)"),
               std::string("  If WindowID(#Window_0)"));
  EXPECT_EQ(Utf8(model.LinesMain), expected);
}

TEST(MainProgramTest, LineRules) {
  struct Case {
    const char* line;
    const char* result;
  };
  // A rule applies only when the line holds the exact-case form, but then every case variant on
  // that line is replaced. A bare If line is rebuilt with two blanks of indent, whatever blanks or
  // tabs it had.
  const Case cases[] = {
      {"  Open_WindowXY() : OPEN_WINDOWXY() ; open_windowxy()",
       "  Open_Window_0() : Open_Window_0() ; Open_Window_0()"},
      {"  open_windowxy()", "  open_windowxy()"},  // the exact form must be on the line
      {"\t If WindowID(#Old) \t", "  If WindowID(#Window_0)"},
      {"  if WindowID(#Old)", "  if WindowID(#Old)"},
      // The open call rule wins; the If on the same line is not rewritten.
      {"Open_WindowXY() : If WindowID(#Old)", "Open_Window_0() : If WindowID(#Old)"},
  };
  for (const Case& c : cases) {
    // One line and the switch off, so the list must still hold exactly one line.
    SourceModel model = WithMain({Line(FromUtf8(c.line))});
    UpdateMainProgram(model, Mac(false));
    ASSERT_EQ(model.LinesMain.size(), 1u);
    EXPECT_EQ(ToUtf8(model.LinesMain[0].text()), c.result) << c.line;
  }
}

// Lines that merely contain "If WindowID(#" are the user's code: rewriting them turned an ElseIf
// into an If (the blocks no longer balanced) and dropped the statements of one-line Ifs.
TEST(MainProgramTest, OnlyBareWindowIfLinesAreRewritten) {
  const Lines kept = {
      "  ElseIf WindowID(#Window_1)",
      "  ElseIf WindowID(#Window_1) ; other",
      "If WindowID(#Old) And X",
      "If WindowID(#Old) : ResizeWindow(#Old, 0, 0, 1, 1) : EndIf",
      "If WindowID(#Old) ; the main window",
      "If WindowID(#)",
      "If WindowID(#A B)",
  };
  for (const std::string& line : kept) {
    SourceModel model = WithMain(FromLines({line}));
    UpdateMainProgram(model, Mac(false));
    EXPECT_EQ(Utf8(model.LinesMain), Lines{line});
  }
  // The macOS block follows the first bare line, not an earlier ElseIf.
  SourceModel model = WithMain(FromLines({"ElseIf WindowID(#A)", "  If WindowID(#B)", "x"}));
  UpdateMainProgram(model, Mac(true));
  Lines expected = {"ElseIf WindowID(#A)", "  If WindowID(#Window_0)", "x"};
  // The block goes at index 2, right after the bare If line at index 1, not after the ElseIf at
  // index 0.
  expected.insert(expected.begin() + 2, kMacBlock.begin(), kMacBlock.end());
  EXPECT_EQ(Utf8(model.LinesMain), expected);
}

TEST(MainProgramTest, QuitItemCountsOnlyInsideMacBlock) {
  struct Case {
    Lines main;
    bool inserted;
  };
  // A Quit item counts only if it lies between a CompilerIf line and its CompilerEndIf. One before
  // the block, after it, or on the CompilerIf line itself still leads to an insert.
  const Case cases[] = {
      {{"  If WindowID(#W)", "MenuItem(#PB_Menu_Quit, \"\")"}, true},
      {{"  If WindowID(#W)", "CompilerIf #PB_Compiler_OS = #PB_OS_MacOS", "CompilerEndIf",
        "MenuItem(#PB_Menu_Quit, \"\")"},
       true},
      {{"  If WindowID(#W)", "  CompilerIf #PB_Compiler_OS = #PB_OS_MacOS", "    x",
        "    MenuItem(#PB_Menu_Quit, \"Quit\")", "  CompilerEndIf"},
       false},
      // The CompilerIf line itself is not tested for the Quit item.
      {{"  If WindowID(#W)", "CompilerIf #PB_Compiler_OS = #PB_OS_MacOS : MenuItem(#PB_Menu_Quit"},
       true},
      {{"no window line"}, false},  // nowhere to insert
  };
  for (const Case& c : cases) {
    SourceModel model = WithMain(FromLines(c.main));
    UpdateMainProgram(model, Mac(true));
    Lines expected = c.main;
    // Only the bare If line is renamed; every other line is expected exactly as written.
    if (expected[0] == "  If WindowID(#W)") expected[0] = "  If WindowID(#Window_0)";
    // Index 1 is right after the If line, which each inserting case puts first.
    if (c.inserted) expected.insert(expected.begin() + 1, kMacBlock.begin(), kMacBlock.end());
    EXPECT_EQ(Utf8(model.LinesMain), expected) << c.main.back();
  }
}

// ListWindowID is empty here, so there is no id to rename to and no block is added, even with the
// switch on.
TEST(MainProgramTest, NoWindowLeavesMainUnchanged) {
  SourceModel model;
  model.LinesMain = TemplateLines(Template::kMain);
  UpdateMainProgram(model, Mac(true));
  EXPECT_EQ(model.LinesMain, TemplateLines(Template::kMain));
}

TEST(MainProgramTest, MacSwitchOffLeavesExistingBlock) {
  // An existing block, with no blank lines, stays as it is when the switch is off; the update
  // never removes it.
  const Lines main = {"  If WindowID(#Window_0)", kMacBlock[1], kMacBlock[2], kMacBlock[5]};
  SourceModel model = WithMain(FromLines(main));
  UpdateMainProgram(model, Mac(false));
  EXPECT_EQ(Utf8(model.LinesMain), main);
}

}  // namespace
}  // namespace corvane
