/*
 * Tests ReadProjectTree, which turns TreeSources (the project directory, the form files in order,
 * the names of the last run and any user gadget functions) into a ProjectTree: windows holding
 * their objects with prefixed names, handler names with the places where they are defined, plus
 * names that have gone and files that could not be read. The tests check that reading writes
 * nothing, that a window prefix carries from one file into the next, that #PB_Any objects are
 * marked and read under their variables, and that user gadget functions count only once they are
 * listed.
 */
#include "tree/project_tree.h"

#include <gtest/gtest.h>

#include <string>

#include "test_util.h"

namespace corvane {
namespace {

using testing::ReadBytes;
using testing::TempDir;
using testing::WriteBytes;

// Two forms: the second starts without a window of its own (the prefix of the first carries on),
// then opens a #PB_Any window; handlers exist for some objects.
struct TreeProject {
  TreeProject() {
    WriteBytes(dir / "a.pbf",
               "; form a\n"
               "Procedure Open_Window_0()\n"
               "  OpenWindow(#Window_0, 10, 20, 600, 400, \"Main\")\n"
               "  CreateMenu(#Menu_0, WindowID(#Window_0))\n"
               "  MenuTitle(\"File\")\n"
               "  MenuItem(#MenuItem_Open, \"Open\")\n"
               "  CreateToolBar(#ToolBar_0, WindowID(#Window_0))\n"
               "  ToolBarStandardButton(#Tool_New, #PB_ToolBarIcon_New)\n"
               "  CreateStatusBar(#StatusBar_0, WindowID(#Window_0))\n"
               "  TextGadget(#Text_0, 10, 10, 200, 20, \"Name\")\n"
               "  Frame3DGadget(#Frame_0, 0, 0, 300, 200, \"\")\n"
               "  ButtonGadget(#Button_0, 10, 40, 80, 24, \"OK\")\n"
               "EndProcedure\n");
    // b.pbf opens no window before StringGadget, so String_0 is expected under Window_0 from
    // a.pbf; the #PB_Any button is expected under its variable Button_1, without a prefix. The
    // "Global Window_1" line does not add a window, since the test expects two in all.
    WriteBytes(dir / "b.pbf",
               "  StringGadget(#String_0, 10, 70, 80, 24, \"\")\n"
               "  Button_1 = ButtonGadget(#PB_Any, 10, 90, 80, 24, \"Any\")\n"
               "Global Window_1\n"
               "  Window_1 = OpenWindow(#PB_Any, 0, 0, 100, 100, \"Any\")\n"
               "  ButtonGadget(#Button_0, 1, 1, 10, 10, \"B\")\n");
    WriteBytes(dir / "EventGadget.pb",
               ";-TOP\n\nProcedure EventGadget_Window_0_Button_0(EventType)\nEndProcedure\n");
    WriteBytes(dir / "EventWindow.pb", "Procedure EventExit_Window_0()\nEndProcedure\n");
    sources.project_dir = dir.path();
    // The order of common_files matters: b.pbf takes its prefix from the window that a.pbf left
    // open.
    sources.common_files = {dir / "a.pbf", dir / "b.pbf"};
  }
  TempDir dir;
  TreeSources sources;
};

// Exact match against the direct children only, returning the first one found; nullptr when there
// is none.
const TreeObject* Child(const TreeObject& parent, TextView name) {
  for (const TreeObject& child : parent.children) {
    if (child.name == name) return &child;
  }
  return nullptr;
}

TEST(ProjectTreeTest, WindowsWithTheirObjectsHandlersAndPlaces) {
  TreeProject p;
  const std::string before = ReadBytes(p.dir / "a.pbf");
  const ProjectTree tree = ReadProjectTree(p.sources);
  EXPECT_EQ(ReadBytes(p.dir / "a.pbf"), before);  // nothing written
  ASSERT_EQ(tree.windows.size(), 2u);
  const TreeObject& w0 = tree.windows[0];
  EXPECT_EQ(w0.name, U"Window_0");
  EXPECT_EQ(w0.function, U"OpenWindow");
  EXPECT_EQ(w0.place.file, p.dir / "a.pbf");
  EXPECT_EQ(w0.place.line, 3);
  // handler_places follows the order of handlers: index 0 is EventSize_Window_0, which no file
  // defines yet, and index 1 is EventExit_Window_0.
  ASSERT_EQ(w0.handlers, (std::vector<Text>{U"EventSize_Window_0", U"EventExit_Window_0"}));
  EXPECT_TRUE(w0.handler_places[0].file.empty());  // not written yet
  EXPECT_EQ(w0.handler_places[1].file, p.dir / "EventWindow.pb");
  EXPECT_EQ(w0.handler_places[1].line, 1);

  // Menu items under their menu, toolbar buttons under their toolbar, all prefixed.
  const TreeObject* menu = Child(w0, U"Window_0_Menu_0");
  ASSERT_NE(menu, nullptr);
  EXPECT_TRUE(menu->handlers.empty());
  ASSERT_EQ(menu->children.size(), 1u);
  EXPECT_EQ(menu->children[0].name, U"Window_0_MenuItem_Open");
  EXPECT_EQ(menu->children[0].handlers, std::vector<Text>{U"EventMenu_Window_0_MenuItem_Open"});
  const TreeObject* toolbar = Child(w0, U"Window_0_ToolBar_0");
  ASSERT_NE(toolbar, nullptr);
  ASSERT_EQ(toolbar->children.size(), 1u);
  EXPECT_EQ(toolbar->children[0].name, U"Window_0_Tool_New");
  EXPECT_NE(Child(w0, U"Window_0_StatusBar_0"), nullptr);

  // Texts and frames get no handler; a button has one, found at its line.
  EXPECT_TRUE(Child(w0, U"Window_0_Text_0")->handlers.empty());
  EXPECT_TRUE(Child(w0, U"Window_0_Frame_0")->handlers.empty());
  const TreeObject* button = Child(w0, U"Window_0_Button_0");
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->function, U"ButtonGadget");
  EXPECT_EQ(button->place.line, 12);
  EXPECT_EQ(button->handler_places[0].file, p.dir / "EventGadget.pb");
  EXPECT_EQ(button->handler_places[0].line, 3);

  // The prefix carries into the next file; a #PB_Any gadget is marked, under its variable.
  const TreeObject* string = Child(w0, U"Window_0_String_0");
  ASSERT_NE(string, nullptr);
  EXPECT_EQ(string->place.file, p.dir / "b.pbf");
  EXPECT_EQ(string->place.line, 1);
  const TreeObject* any = Child(w0, U"Button_1");
  ASSERT_NE(any, nullptr);
  EXPECT_TRUE(any->pb_any);
  EXPECT_TRUE(any->handlers.empty());

  // A #PB_Any window is read under its variable and marked; its gadgets are prefixed with it.
  const TreeObject& w1 = tree.windows[1];
  EXPECT_EQ(w1.name, U"Window_1");
  EXPECT_TRUE(w1.pb_any);
  EXPECT_TRUE(w1.handlers.empty());
  ASSERT_EQ(w1.children.size(), 1u);
  EXPECT_EQ(w1.children[0].name, U"Window_1_Button_0");
  EXPECT_TRUE(tree.gone.empty());
  EXPECT_TRUE(tree.unreadable.empty());
}

TEST(ProjectTreeTest, GoneNamesAndUnreadableFiles) {
  TreeProject p;
  p.sources.common_files.push_back(p.dir / "missing.pbf");
  // Window_0 still exists, so only Window_Old may be reported as gone.
  p.sources.last_run.windows = {U"Window_0", U"Window_Old"};
  // "window_0_button_0" differs from the existing Window_0_Button_0 only in case and is not
  // expected as gone; Window_0_Button_9 is, so names are compared without regard to case. Gone
  // windows come before gone gadgets.
  p.sources.last_run.gadgets = {U"window_0_button_0", U"Window_0_Button_9"};
  const ProjectTree tree = ReadProjectTree(p.sources);
  ASSERT_EQ(tree.gone.size(), 2u);
  EXPECT_EQ(tree.gone[0].name, U"Window_Old");
  EXPECT_EQ(tree.gone[0].kind, ObjectKind::kWindow);
  EXPECT_EQ(tree.gone[1].name, U"Window_0_Button_9");
  EXPECT_TRUE(tree.gone[1].gone);
  ASSERT_EQ(tree.unreadable.size(), 1u);
  // The entry names the file followed by ": " and a reason.
  EXPECT_NE(tree.unreadable[0].find(U"missing.pbf: "), Text::npos);
  EXPECT_EQ(tree.windows.size(), 2u);  // the files that could be read are still shown
}

TEST(ProjectTreeTest, UserGadgetsAndObjectsBeforeAnyWindow) {
  TempDir dir;
  WriteBytes(dir / "f.pb",
             "ColorPickGadget(#Pick, 0, 0, 10, 10)\n"
             "OpenWindow(#Win, 0, 0, 10, 10, \"\")\n"
             "ColorPickGadget(#Pick, 0, 0, 10, 10)\n");
  TreeSources sources;
  sources.project_dir = dir.path();
  sources.common_files = {dir / "f.pb"};
  // Without user_gadgets the ColorPickGadget calls are not read as objects: Win has no children,
  // and no nameless window is made for the first call.
  const ProjectTree plain = ReadProjectTree(sources);
  ASSERT_EQ(plain.windows.size(), 1u);
  EXPECT_TRUE(plain.windows[0].children.empty());
  sources.user_gadgets = {U"ColorPickGadget"};
  const ProjectTree tree = ReadProjectTree(sources);
  ASSERT_EQ(tree.windows.size(), 2u);
  // With the function listed, the call before any window goes into a window with an empty name and
  // keeps its bare name "Pick"; the call after OpenWindow becomes "Win_Pick", with handler
  // "EventGadget_Win_Pick".
  EXPECT_TRUE(tree.windows[0].name.empty());  // objects before the first window
  EXPECT_EQ(tree.windows[0].children.at(0).name, U"Pick");
  EXPECT_EQ(tree.windows[1].children.at(0).name, U"Win_Pick");
  EXPECT_EQ(tree.windows[1].children.at(0).handlers, std::vector<Text>{U"EventGadget_Win_Pick"});
}

}  // namespace
}  // namespace corvane
