/*
 * Runs the started program headlessly on a small project and checks the object tree gadget. The
 * project has a form, a handler file and a project file. The checks cover the lines the tree shows
 * with their indentation and bracketed notes, the file and line a double-click on an object or a
 * handler passes to the editor command, and how the tree is read again after a save or after
 * several refresh requests. TreeApp writes the project, an editor script that records its
 * arguments, and the settings that make the program start that script. Its Shown and Recorded
 * steps are polled by the fixture's Run between the Do steps, so each double-click's editor start
 * is seen before the next step runs.
 */
#include "app/object_tree_view.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/numbers.h"
#include "app_test_util.h"

namespace corvane {
namespace {

using testing::AppFixture;
using testing::Do;
using testing::ReadBytes;
using testing::Step;
using testing::WriteBytes;

// The items of the tree with their depth, "  " a level.
std::vector<Text> TreeLines(HeadlessToolkit& tk) {
  std::vector<Text> lines;
  for (int i = 0; i < tk.CountTreeItems(kGadgetObjectTree); ++i) {
    Text indent;
    // Walks parent links up to kTreeRoot and adds "  " for each ancestor. The handler line under
    // the button, which is under the window, therefore gets four spaces.
    for (int up = tk.GetTreeItemParent(kGadgetObjectTree, i); up != kTreeRoot;
         up = tk.GetTreeItemParent(kGadgetObjectTree, up)) {
      indent += U"  ";
    }
    lines.push_back(indent + tk.GetTreeItemText(kGadgetObjectTree, i));
  }
  return lines;
}

// Returns the index of the first item whose text starts with start, or -1. A prefix is matched
// because each item's text goes on past the name with a type and notes; callers compare with 0 to
// check presence or absence.
int ItemOf(HeadlessToolkit& tk, TextView start) {
  for (int i = 0; i < tk.CountTreeItems(kGadgetObjectTree); ++i) {
    if (tk.GetTreeItemText(kGadgetObjectTree, i).starts_with(start)) return i;
  }
  return -1;
}

struct TreeApp {
  TreeApp() {
    WriteBytes(f.dir / "Form.pb",
               "OpenWindow(#Window_0, 0, 0, 300, 200, \"Main\")\n"
               "TextGadget(#Text_0, 10, 10, 100, 20, \"Name\")\n"
               "ButtonGadget(#Button_0, 10, 40, 80, 24, \"OK\")\n"
               "Button_2 = ButtonGadget(#PB_Any, 10, 70, 80, 24, \"Any\")\n");
    WriteBytes(f.dir / "EventGadget.pb",
               "; handlers\n\nProcedure EventGadget_Window_0_Button_0(EventType)\nEndProcedure\n");
    WriteBytes(f.dir / "p.pbm", "[FILES]\nForm.pb\n");
    // Each argument is printed on its own line into record.part, which is then renamed to record,
    // so a Recorded step that polls for record never reads a half-written file.
    WriteBytes(recorder, "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" + record + ".part\"\nmv \"" +
                             record + ".part\" \"" + record + "\"\n");
    std::filesystem::permissions(testing::FsPath(recorder), std::filesystem::perms::owner_all);
    // The program fills %FILE and %LINE, so the recorded text is the path, a newline, then the
    // line number.
    WriteBytes(f.app.SettingsFile, "[Editor]\nCommand = \"" + recorder + "\" %FILE %LINE\n");
    f.app.arguments = {f.dir / "p.pbm"};
  }
  Step Shown() {
    // Polled until the tree is shown and holds items, since it is filled only once the project has
    // been read after the start.
    return [this] { return ObjectTreeShown(f.app) && f.tk.CountTreeItems(kGadgetObjectTree) > 0; };
  }
  Step Recorded(std::string& args) {
    return [this, &args] {
      if (!testing::Exists(record)) return false;
      args = ReadBytes(record);
      // Removing the record makes the next Recorded step wait for a new editor start rather than
      // see this one's file again.
      std::filesystem::remove(testing::FsPath(record));
      return true;
    };
  }
  AppFixture f;
  // Members are built in declaration order, so f and its dir exist before recorder and record are
  // made from them.
  std::string recorder = f.dir / "editor";
  std::string record = f.dir / "args.txt";
};

TEST(ObjectTreeViewTest, ShowsTheObjectsAndOpensThemAndTheirHandlers) {
#ifdef _WIN32
  GTEST_SKIP() << "the editor that records its arguments is a shell script";
#endif
  TreeApp t;
  HeadlessToolkit& tk = t.f.tk;
  std::string object_args, handler_args;
  std::vector<Text> lines;
  t.f.Run({t.Shown(), Do([&] {
             lines = TreeLines(tk);
             // Opens the button object; the prefix skips the "  ButtonGadget" part of the item's
             // text.
             tk.DoubleClickTreeItem(kGadgetObjectTree, ItemOf(tk, U"#Window_0_Button_0"));
           }),
           t.Recorded(object_args), Do([&] {
             tk.DoubleClickTreeItem(kGadgetObjectTree, ItemOf(tk, U"-> EventGadget_Window_0"));
           }),
           t.Recorded(handler_args), Do([&] {
             // A handler not written yet: said in the status bar, nothing started.
             tk.DoubleClickTreeItem(kGadgetObjectTree, ItemOf(tk, U"-> EventSize_Window_0"));
           })});
  // Items appear in tree order. The window's two handlers are marked as not written yet. The text
  // gadget gets no handler. The #PB_Any gadget is listed under its variable name with no constant.
  EXPECT_EQ(lines, (std::vector<Text>{
                       U"#Window_0  OpenWindow",
                       U"  -> EventSize_Window_0()  [not written yet: the next run adds it]",
                       U"  -> EventExit_Window_0()  [not written yet: the next run adds it]",
                       U"  #Window_0_Text_0  TextGadget  [gets no handler]",
                       U"  #Window_0_Button_0  ButtonGadget",
                       U"    -> EventGadget_Window_0_Button_0()",
                       U"  Button_2  ButtonGadget  [#PB_Any: no constant, no handler]",
                   }));
  EXPECT_EQ(object_args, t.f.dir / "Form.pb\n3\n");
  EXPECT_EQ(handler_args, t.f.dir / "EventGadget.pb\n3\n");
  EXPECT_EQ(t.f.Status(), U"EventSize_Window_0 is not written yet; the next run adds it.");
  // No record left over means the third double-click started no editor.
  EXPECT_FALSE(testing::Exists(t.record));
  EXPECT_TRUE(tk.Messages().empty());
}

// A save reads the tree again; a name of the last run that the form no longer creates is marked.
TEST(ObjectTreeViewTest, RefreshedAfterASaveWithTheGoneNames) {
  TreeApp t;
  HeadlessToolkit& tk = t.f.tk;
  // Adds a name from the last run that Form.pb never creates, so the tree shows it marked [gone].
  t.f.model.ListGadgetID.push_back({U"Window_0_Button_Old", U"BUTTONGADGET"});
  t.f.Run({t.Shown(), Do([&] {
             EXPECT_GE(ItemOf(tk, U"#Window_0_Button_Old  gadget  [gone]"), 0);
             WriteBytes(t.f.dir / "Form.pb",
                        "OpenWindow(#Window_0, 0, 0, 300, 200, \"Main\")\n"
                        "CheckBoxGadget(#Check_0, 10, 10, 100, 20, \"New\")\n");
             // An unreadable file in the list makes the re-read after Ctrl+S add a "Cannot read"
             // item, which is checked at the end.
             tk.AppendListItem(kGadgetCommonFiles, U"Other.pb");  // the project changes
             tk.PressShortcut(kWindowMain, kShortcutControl | 'S');
           }),
           [&] { return ObjectTreeShown(t.f.app) && ItemOf(tk, U"#Window_0_Check_0") >= 0; }});
  // The rewritten form has no button, so its item is gone after the save.
  EXPECT_LT(ItemOf(tk, U"#Window_0_Button_0"), 0);
  EXPECT_GE(ItemOf(tk, U"Cannot read " + FromUtf8(t.f.dir / "Other.pb") + U": "), 0);
}

// Changes while a reading is under way are not lost: the tree ends as the files are last.
TEST(ObjectTreeViewTest, AChangeDuringAReadingIsReadAfterIt) {
  TreeApp t;
  HeadlessToolkit& tk = t.f.tk;
  t.f.Run({t.Shown(), Do([&] {
             for (int i = 1; i <= 3; ++i) {
               WriteBytes(t.f.dir / "Form.pb",
                          "OpenWindow(#Window_0, 0, 0, 300, 200, \"Main\")\n"
                          "CheckBoxGadget(#Check_" +
                              std::to_string(i) + ", 10, 10, 100, 20, \"New\")\n");
               // always=true asks for a read each time. Three requests in a row may overlap a read
               // still running, and the wait below only ends once Check_3, the last write, is
               // shown.
               RefreshObjectTree(t.f.app, /*always=*/true);
             }
           }),
           [&] { return ObjectTreeShown(t.f.app) && ItemOf(tk, U"#Window_0_Check_3") >= 0; }});
  // None of the earlier contents survives in the tree once the last one has been read.
  EXPECT_LT(ItemOf(tk, U"#Window_0_Check_1"), 0);
  EXPECT_LT(ItemOf(tk, U"#Window_0_Button_0"), 0);
}

}  // namespace
}  // namespace corvane
