/*
 * Tests a pass that rewrites the lines of a SourceModel so that "#" constants naming a window's
 * gadgets, menus, toolbars and status bars carry that window's name plus "_" as a prefix. Each
 * test builds a model from UTF-8 lines, runs PrefixIdentifiers with a RecordingLog, then compares
 * the rewritten lines and checks the log. The window in force is set by OpenWindow, by
 * UseGadgetList with a WindowID argument and by bar-creating lines, and it carries over to the
 * lines after it, so the order of lines within a case matters. A window opened with #PB_Any makes
 * the pass return false, log one error line and leave every later line as written.
 */
#include "analysis/prefix.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace corvane {
namespace {

// First line of every model that PrefixInMainWindow builds; its OpenWindow puts the prefix
// Window_Main_ in force, and the leading blanks and "If" show that a window line need not begin
// with OpenWindow.
constexpr char kMainWindow[] = "  If OpenWindow(#Window_Main, 0, 0, 400, 300, \"Main\")";

// BuildKeySets runs on the model before any line is added, so it sees only what the model already
// holds; UserGadgetIsPrefixed fills ListUserGadget before calling it, which this helper cannot do.
SourceModel ModelWithLines(const std::vector<std::string>& lines) {
  SourceModel model;
  BuildKeySets(model);
  // Lines keep their given order, so index 0 of LinesSource is the first string passed in.
  for (const std::string& line : lines) model.LinesSource.emplace_back(T(line));
  return model;
}

// Turns every line of the model back into UTF-8, so a whole rewritten program can be compared with
// a plain std::vector<std::string> of expected lines.
std::vector<std::string> Utf8Lines(const SourceModel& model) {
  std::vector<std::string> lines;
  for (const Text& line : ToTexts(model.LinesSource)) lines.push_back(ToUtf8(line));
  return lines;
}

// Runs the pass on `line` with the prefix Window_Main_ in force and returns the rewritten line.
std::string PrefixInMainWindow(const std::string& line) {
  // Index 0 holds the window line and index 1 the line under test, which is why the result is read
  // from LinesSource[1].
  SourceModel model = ModelWithLines({kMainWindow, line});
  RecordingLog log;
  // A line that made the pass fail or log anything breaks these two expectations as well as the
  // text comparison in the caller.
  EXPECT_TRUE(PrefixIdentifiers(model, log));
  EXPECT_TRUE(log.lines.empty());
  return ToUtf8(model.LinesSource[1].text());
}

// One line before the pass and the same line as the pass must leave it, with Window_Main_ in
// force.
struct LineCase {
  const char* before;
  const char* after;
};

// A creating or using call gets the window name and "_" before its identifier: "#Button_0" becomes
// "#Window_Main_Button_0", while "#Window_Main" inside WindowID is the window itself and stays.
TEST(PrefixIdentifiersTest, ExampleLines) {
  const LineCase cases[] = {
      {"ButtonGadget(#Button_0, 10, 10, 80, 24, \"OK\")",
       "ButtonGadget(#Window_Main_Button_0, 10, 10, 80, 24, \"OK\")"},
      {"CreateToolBar(#ToolBar_0, WindowID(#Window_Main))",
       "CreateToolBar(#Window_Main_ToolBar_0, WindowID(#Window_Main))"},
      {"ToolBarToolTip(#ToolBar_0, #Item_1, \"Open\")",
       "ToolBarToolTip(#Window_Main_ToolBar_0, #Window_Main_Item_1, \"Open\")"},
      {"y = ToolBarHeight(#ToolBar_0)", "y = ToolBarHeight(#Window_Main_ToolBar_0)"},
      {"SplitterGadget(#S, 0, 0, 90, 90, #L, #R)",
       "SplitterGadget(#Window_Main_S, 0, 0, 90, 90, #Window_Main_L, #Window_Main_R)"},
  };
  // Each case runs in a fresh model, so no window or object from one case leaks into the next; the
  // input line is streamed into the failure message.
  for (const LineCase& c : cases) EXPECT_EQ(PrefixInMainWindow(c.before), c.after) << c.before;
}

// The comment filter counts columns from 1: in "a = 1   ; ..." the ";" stands in column 9, so the
// line is skipped, and one more blank moves it to column 10, so the call is prefixed. The function
// name is the text from the last blank to "(#", so "x=ButtonGadget" is read as one unknown name
// and left alone.
TEST(PrefixIdentifiersTest, LineRules) {
  const LineCase cases[] = {
      // Comment filter: only a first ";" in columns 1 to 9 excludes the line.
      {";ButtonGadget(#B, 1)", ";ButtonGadget(#B, 1)"},
      {"a = 1   ; ButtonGadget(#B, 1)", "a = 1   ; ButtonGadget(#B, 1)"},
      {"a = 1    ; ButtonGadget(#B, 1)", "a = 1    ; ButtonGadget(#Window_Main_B, 1)"},
      {"ButtonGadget(#B, 1) ; ok", "ButtonGadget(#Window_Main_B, 1) ; ok"},
      // Function name from the last blank, else the last tab, else the line start.
      {"\tButtonGadget(#B, 1)", "\tButtonGadget(#Window_Main_B, 1)"},
      {"  \tButtonGadget(#B, 1)", "  \tButtonGadget(#Window_Main_B, 1)"},
      {"x = ButtonGadget(#B, 1)", "x = ButtonGadget(#Window_Main_B, 1)"},
      {"x=ButtonGadget(#B, 1)", "x=ButtonGadget(#B, 1)"},
      {"bUtToNgAdGeT(#B, 1)", "bUtToNgAdGeT(#Window_Main_B, 1)"},
      {"Foo(#B, 1)", "Foo(#B, 1)"},
      {"(#B)", "(#B)"},  // "(#" at the line start: empty function name
      // Only the first "(#" of a line.
      {"SetGadgetText(#A, GetGadgetText(#B))", "SetGadgetText(#Window_Main_A, GetGadgetText(#B))"},
      {"Debug GetGadgetText(#B)", "Debug GetGadgetText(#Window_Main_B)"},
      // #PB_Any is never prefixed, in any rule; a constant that merely begins with it is.
      {"ButtonGadget(#PB_Any, 1)", "ButtonGadget(#PB_Any, 1)"},
      {"  Button_0 = ButtonGadget(#pb_any, 1)", "  Button_0 = ButtonGadget(#pb_any, 1)"},
      {"ButtonGadget(#PB_Any_2, 1)", "ButtonGadget(#Window_Main_PB_Any_2, 1)"},
      {"ToolBarToolTip(#T, #PB_Any, \"x\")", "ToolBarToolTip(#Window_Main_T, #PB_Any, \"x\")"},
      {"SplitterGadget(#PB_Any, 0, 0, 9, 9, #PB_Any, #R)",
       "SplitterGadget(#PB_Any, 0, 0, 9, 9, #PB_Any, #Window_Main_R)"},
      // Window identifiers stay.
      {"x = WindowID(#Window_Main)", "x = WindowID(#Window_Main)"},
      {"ResizeWindow(#Window_Main, 0, 0, 10, 10)", "ResizeWindow(#Window_Main, 0, 0, 10, 10)"},
      // Gadget list and status field lines are left alone.
      {"CreateGadgetList(WindowID(#Window_Main))", "CreateGadgetList(WindowID(#Window_Main))"},
      {"AddStatusBarField(#PB_Ignore)", "AddStatusBarField(#PB_Ignore)"},
      // Height calls: each gets its argument once, also when both stand on one line.
      {"y = StatusBarHeight(#S)", "y = StatusBarHeight(#Window_Main_S)"},
      {"y = ToolBarHeight(#T) + StatusBarHeight(#S)",
       "y = ToolBarHeight(#Window_Main_T) + StatusBarHeight(#Window_Main_S)"},
      {"y = StatusBarHeight(#S) + ToolBarHeight(#T)",
       "y = StatusBarHeight(#Window_Main_S) + ToolBarHeight(#Window_Main_T)"},
      {"y = ToolBarHeight( #T)", "y = ToolBarHeight( #T)"},
      {"y = ToolBarHeight(", "y = ToolBarHeight("},
      // Second arguments, each call of a line.
      {"DisableToolBarButton(#T, #I, 1)",
       "DisableToolBarButton(#Window_Main_T, #Window_Main_I, 1)"},
      {"BalloonTip(#W, #G, \"t\")", "BalloonTip(#W, #Window_Main_G, \"t\")"},
      {"SetToolBarButtonState(#T, #A, GetToolBarButtonState(#T, #B))",
       "SetToolBarButtonState(#Window_Main_T, #Window_Main_A, GetToolBarButtonState(#T, "
       "#Window_Main_B))"},
      {"ToolBarToolTip(#T)", "ToolBarToolTip(#Window_Main_T)"},
      {"ToolBarToolTip(#T, 3)", "ToolBarToolTip(#Window_Main_T, 3)"},
      // Splitter and MDI children.
      {"SplitterGadget(#S, 0, 0, 90, 90)", "SplitterGadget(#Window_Main_S, 0, 0, 90, 90)"},
      {"SplitterGadget(#S, 0, 0, 90, 90, #L)",
       "SplitterGadget(#Window_Main_S, 0, 0, 90, 90, #Window_Main_L)"},
      // No "#" after the fifth comma: the second search starts from the line start.
      {"SplitterGadget(#S, #A, 0, 90, 90, 0, 0)",
       "SplitterGadget(#Window_Main_S, #Window_Main_A, 0, 90, 90, 0, 0)"},
      {"SplitterGadget(#S, 0, 0, 90, 90, L, #R)",
       "SplitterGadget(#Window_Main_S, 0, 0, 90, 90, L, #Window_Main_R)"},
      {"MDIGadget(#M, 0, 0, 90, 90, #Sub, #First)",
       "MDIGadget(#Window_Main_M, 0, 0, 90, 90, #Window_Main_Sub, #Window_Main_First)"},
      {"SplitterGadget(", "SplitterGadget("},
      // Non-ASCII text before the identifier: positions count characters.
      {"TextGadget(#T, 0, 0, 9, 9, \"Grüße\") : ButtonGadget(#B, 1)",
       "TextGadget(#Window_Main_T, 0, 0, 9, 9, \"Grüße\") : ButtonGadget(#B, 1)"},
      {"  Grüße ButtonGadget(#B, 1)", "  Grüße ButtonGadget(#Window_Main_B, 1)"},
  };
  // Same fresh-model run as in ExampleLines, one line at a time.
  for (const LineCase& c : cases) EXPECT_EQ(PrefixInMainWindow(c.before), c.after) << c.before;
}

// A named program before and after the pass, for cases where the window in force is carried from
// line to line.
struct PassCase {
  const char* name;
  std::vector<std::string> before;
  std::vector<std::string> after;
};

// Lines before the first window keep their names, and a separator such as "; ***" does not end the
// window in force. The prefix is the window name as written but trimmed: "#  Win_A  " gives
// "Win_A_". An empty or expression window name puts no new prefix in force, and the later lines
// shown in these cases keep the names they had.
TEST(PrefixIdentifiersTest, PrefixFollowsTheWindowLines) {
  const PassCase cases[] = {
      {"lines before the first window stay; the prefix carries into the next common file",
       {"ButtonGadget(#B, 1)", "OpenWindow(#W1, 0, 0, 9, 9, \"\")", "ButtonGadget(#B, 1)", "",
        "; ***", "", "ButtonGadget(#C, 1)", "OpenWindow(#W2, 0, 0, 9, 9, \"\")",
        "ButtonGadget(#B, 1)"},
       {"ButtonGadget(#B, 1)", "OpenWindow(#W1, 0, 0, 9, 9, \"\")", "ButtonGadget(#W1_B, 1)", "",
        "; ***", "", "ButtonGadget(#W1_C, 1)", "OpenWindow(#W2, 0, 0, 9, 9, \"\")",
        "ButtonGadget(#W2_B, 1)"}},
      {"a commented-out window line does not set the prefix",
       {"OpenWindow(#W1, 0)", "; OpenWindow(#W2, 0)", "ButtonGadget(#B, 1)"},
       {"OpenWindow(#W1, 0)", "; OpenWindow(#W2, 0)", "ButtonGadget(#W1_B, 1)"}},
      {"UseGadgetList names the window whatever the letter case of WindowID",
       {"OpenWindow(#W1, 0)", "UseGadgetList(windowid(#Win_2))", "ButtonGadget(#B, 1)"},
       {"OpenWindow(#W1, 0)", "UseGadgetList(windowid(#Win_2))", "ButtonGadget(#Win_2_B, 1)"}},
      {"UseGadgetList without WindowID keeps the prefix",
       {"OpenWindow(#W1, 0)", "UseGadgetList(OldList)", "ButtonGadget(#B, 1)"},
       {"OpenWindow(#W1, 0)", "UseGadgetList(OldList)", "ButtonGadget(#W1_B, 1)"}},
      {"toolbar and status bar take their window from the WindowID argument",
       {"OpenWindow(#W1, 0)", "CreateToolBar(#T, WindowID(#W2))", "ButtonGadget(#B, 1)",
        "If CreateStatusBar(#S, WindowID(#W3 ))", "ButtonGadget(#B, 1)"},
       {"OpenWindow(#W1, 0)", "CreateToolBar(#W2_T, WindowID(#W2))", "ButtonGadget(#W2_B, 1)",
        "If CreateStatusBar(#W3_S, WindowID(#W3 ))", "ButtonGadget(#W3_B, 1)"}},
      {"a bar line with an AddStatusBarField call sets the prefix but stays unchanged",
       {"OpenWindow(#W1, 0)", "CreateStatusBar(#S, WindowID(#W2)) : AddStatusBarField(9)",
        "ButtonGadget(#B, 1)"},
       {"OpenWindow(#W1, 0)", "CreateStatusBar(#S, WindowID(#W2)) : AddStatusBarField(9)",
        "ButtonGadget(#W2_B, 1)"}},
      {"a bar line without a second \"(\" keeps the prefix",
       {"OpenWindow(#W1, 0)", "CreateToolBar(#T, 0)", "ButtonGadget(#B, 1)"},
       {"OpenWindow(#W1, 0)", "CreateToolBar(#W1_T, 0)", "ButtonGadget(#W1_B, 1)"}},
      {"window names are trimmed and kept in their letter case",
       {"OpenWindow(#  Win_A  , 0)", "ButtonGadget(#B, 1)"},
       {"OpenWindow(#  Win_A  , 0)", "ButtonGadget(#Win_A_B, 1)"}},
      {"OpenWindow without a comma takes the rest of the line; an empty window name is no name, "
       "and the objects after it keep theirs",
       {"OpenWindow(#Win", "ButtonGadget(#B, 1)", "OpenWindow(#", "ButtonGadget(#C, 1)"},
       {"OpenWindow(#Win", "ButtonGadget(#Win_B, 1)", "OpenWindow(#", "ButtonGadget(#C, 1)"}},
      {"a window written as an expression gives no prefix; a gadget list or bar whose window is "
       "no plain name keeps the prefix in force",
       {"OpenWindow(#Win + i, 0)", "ButtonGadget(#B, 1)", "OpenWindow(#W1, 0)",
        "UseGadgetList(WindowID(GetActiveWindow()))", "CreateToolBar(#T, WindowID(#W2 + 1))",
        "ButtonGadget(#C, 1)"},
       {"OpenWindow(#Win + i, 0)", "ButtonGadget(#B, 1)", "OpenWindow(#W1, 0)",
        "UseGadgetList(WindowID(GetActiveWindow()))", "CreateToolBar(#W1_T, WindowID(#W2 + 1))",
        "ButtonGadget(#W1_C, 1)"}},
      {"a keyboard shortcut's constant gets the prefix when it is a menu item or toolbar button "
       "of the window, wherever that is created; an event of the user's own and the language's "
       "constants stay",
       {"OpenWindow(#W1, 0)",
        "AddKeyboardShortcut(#W1, #PB_Shortcut_Control | #PB_Shortcut_N, #New)",
        "AddKeyboardShortcut(#W1, #PB_Shortcut_F1,#Help)",
        "AddKeyboardShortcut(#W1, #PB_Shortcut_F2, #Tool)",
        "AddKeyboardShortcut(#W1, #PB_Shortcut_Escape, #Event_Escape)",
        "AddKeyboardShortcut(#W1, #PB_Shortcut_Escape, #PB_Menu_Quit)",
        "AddKeyboardShortcut(#W1, #PB_Shortcut_Escape, 7)",
        "AddKeyboardShortcut(#W1, #PB_Shortcut_Escape)", "MenuItem(#New, \"New\")",
        "MenuItem(#Help, \"Help\")", "ToolBarStandardButton(#Tool, 0)", "OpenWindow(#W2, 0)",
        "AddKeyboardShortcut(#W2, #PB_Shortcut_F1, #Help)"},
       {"OpenWindow(#W1, 0)",
        "AddKeyboardShortcut(#W1, #PB_Shortcut_Control | #PB_Shortcut_N, #W1_New)",
        "AddKeyboardShortcut(#W1, #PB_Shortcut_F1,#W1_Help)",
        "AddKeyboardShortcut(#W1, #PB_Shortcut_F2, #W1_Tool)",
        "AddKeyboardShortcut(#W1, #PB_Shortcut_Escape, #Event_Escape)",
        "AddKeyboardShortcut(#W1, #PB_Shortcut_Escape, #PB_Menu_Quit)",
        "AddKeyboardShortcut(#W1, #PB_Shortcut_Escape, 7)",
        "AddKeyboardShortcut(#W1, #PB_Shortcut_Escape)", "MenuItem(#W1_New, \"New\")",
        "MenuItem(#W1_Help, \"Help\")", "ToolBarStandardButton(#W1_Tool, 0)", "OpenWindow(#W2, 0)",
        "AddKeyboardShortcut(#W2, #PB_Shortcut_F1, #Help)"}},
      {"UseGadgetList without a closing parenthesis takes the rest of the line",
       {"UseGadgetList(WindowID(#Win", "ButtonGadget(#B, 1)"},
       {"UseGadgetList(WindowID(#Win", "ButtonGadget(#Win_B, 1)"}},
  };
  // Each program gets its own model; the pass must succeed, leave the log empty and produce
  // exactly the expected lines, compared as whole vectors so a missing or extra line fails too.
  for (const PassCase& c : cases) {
    SourceModel model = ModelWithLines(c.before);
    RecordingLog log;
    EXPECT_TRUE(PrefixIdentifiers(model, log)) << c.name;
    EXPECT_EQ(Utf8Lines(model), c.after) << c.name;
    EXPECT_TRUE(log.lines.empty()) << c.name;
  }
}

// An identifier argument written as an expression names no one object: the rules leave it as
// written, so a creating line in a loop and the calls beside it stay alike.
TEST(PrefixIdentifiersTest, IdentifierExpressionsStayAsWritten) {
  // An identifier followed by an operator, "::", "$" or "(" is an expression and stays as written,
  // as in "#Band0 + i". A name ended only by blanks, a tab, ")", ":", ";" or the line end is still
  // a name alone and gets its prefix.
  const LineCase cases[] = {
      {"    TrackBarGadget(#Band0 + i, 10, 40 + i * 25, 200, 20, 0, 10)",
       "    TrackBarGadget(#Band0 + i, 10, 40 + i * 25, 200, 20, 0, 10)"},
      {"SetGadgetState(#Band0+i, 5)", "SetGadgetState(#Band0+i, 5)"},
      {"ButtonGadget(#Mod::B, 1)", "ButtonGadget(#Mod::B, 1)"},
      {"ButtonGadget(#Text$, 1)", "ButtonGadget(#Text$, 1)"},
      {"y = ToolBarHeight(#T + 1)", "y = ToolBarHeight(#T + 1)"},
      {"ToolBarToolTip(#T, #Item * 2, \"x\")", "ToolBarToolTip(#Window_Main_T, #Item * 2, \"x\")"},
      {"SplitterGadget(#S, 0, 0, 9, 9, #L(1), #R)",
       "SplitterGadget(#Window_Main_S, 0, 0, 9, 9, #L(1), #Window_Main_R)"},
      // A name alone, whatever ends it.
      {"ButtonGadget(#B , 1)", "ButtonGadget(#Window_Main_B , 1)"},
      {"ButtonGadget(#B\t)", "ButtonGadget(#Window_Main_B\t)"},
      {"y = ToolBarHeight(#T) : x = 1", "y = ToolBarHeight(#Window_Main_T) : x = 1"},
      {"DisableGadget(#B:Debug 1", "DisableGadget(#Window_Main_B:Debug 1"},
      {"DisableGadget(#B ; off", "DisableGadget(#Window_Main_B ; off"},
      {"ButtonGadget(#B", "ButtonGadget(#Window_Main_B"},
  };
  // Fresh model per line, as in the earlier line tests.
  for (const LineCase& c : cases) EXPECT_EQ(PrefixInMainWindow(c.before), c.after) << c.before;
}

// Further names of a line: after the rules, every "#" name that is a menu, menu item, status bar,
// toolbar or gadget of the window in force gets its prefix, once.
TEST(PrefixIdentifiersTest, FurtherNamesOfTheWindowsObjects) {
  const PassCase cases[] = {
      {"the designer's resize procedure, a bind call and an API call after the window",
       {"Procedure OpenWin(x = 0, y = 0)", "  OpenWindow(#Win, x, y, 400, 300, \"Win\")",
        "  ContainerGadget(#Container, 10, 10, 380, 200)",
        "  ButtonGadget(#Button, 280, 10, 40, 40, \"#Button\") ; #Button", "  CloseGadgetList()",
        "  TrackBarGadget(#Track, 10, 220, 200, 20, 0, 10)",
        "  BindGadgetEvent(#Track, @TrackMoved())",
        "  SendMessage_(GadgetID(#Track), #TBM_SETTICFREQ, 2, 0)", "EndProcedure",
        "Procedure ResizeGadgetsWin()",
        "  ResizeGadget(#Button, GadgetWidth(#Container) - 100, 10, 40, 40)",
        "  ResizeGadget(#Track, 10, WindowHeight(#Win) - GadgetHeight(#track), 200, 20)",
        "EndProcedure"},
       {"Procedure OpenWin(x = 0, y = 0)", "  OpenWindow(#Win, x, y, 400, 300, \"Win\")",
        "  ContainerGadget(#Win_Container, 10, 10, 380, 200)",
        "  ButtonGadget(#Win_Button, 280, 10, 40, 40, \"#Button\") ; #Button",
        "  CloseGadgetList()", "  TrackBarGadget(#Win_Track, 10, 220, 200, 20, 0, 10)",
        "  BindGadgetEvent(#Win_Track, @TrackMoved())",
        "  SendMessage_(GadgetID(#Win_Track), #TBM_SETTICFREQ, 2, 0)", "EndProcedure",
        "Procedure ResizeGadgetsWin()",
        "  ResizeGadget(#Win_Button, GadgetWidth(#Win_Container) - 100, 10, 40, 40)",
        "  ResizeGadget(#Win_Track, 10, WindowHeight(#Win) - GadgetHeight(#Win_track), 200, 20)",
        "EndProcedure"}},
      {"every kind of the window's objects, wherever in its lines they are created; windows, "
       "fonts, images and other constants stay",
       {"OpenWindow(#W1, 0)", "SetGadgetText(#A, GetGadgetText(#B))",
        "HideMenu(#Menu, 0) : DisableMenuItem(#Menu, #Item, 1) : x = #Other",
        "StatusBarText(#Bar, 0, \"\") : ToolBarToolTip(#Tools, #Tool, \"\")",
        "SetGadgetFont(#A, FontID(#Font_A)) : SetGadgetState(#B, ImageID(#Img)) : f(#W1)",
        "ButtonGadget(#A, 1)", "StringGadget(#B, 1)", "CreateMenu(#Menu, WindowID(#W1))",
        "MenuItem(#Item, \"\")", "CreateStatusBar(#Bar, WindowID(#W1))",
        "CreateToolBar(#Tools, WindowID(#W1))", "ToolBarStandardButton(#Tool, 0)"},
       {"OpenWindow(#W1, 0)", "SetGadgetText(#W1_A, GetGadgetText(#W1_B))",
        "HideMenu(#W1_Menu, 0) : DisableMenuItem(#W1_Menu, #W1_Item, 1) : x = #Other",
        "StatusBarText(#W1_Bar, 0, \"\") : ToolBarToolTip(#W1_Tools, #W1_Tool, \"\")",
        "SetGadgetFont(#W1_A, FontID(#Font_A)) : SetGadgetState(#W1_B, ImageID(#Img)) : f(#W1)",
        "ButtonGadget(#W1_A, 1)", "StringGadget(#W1_B, 1)", "CreateMenu(#W1_Menu, WindowID(#W1))",
        "MenuItem(#W1_Item, \"\")", "CreateStatusBar(#W1_Bar, WindowID(#W1))",
        "CreateToolBar(#W1_Tools, WindowID(#W1))", "ToolBarStandardButton(#W1_Tool, 0)"}},
      {"only the window in force: another window's gadget, and lines before any window, stay",
       {"ResizeGadget(#A, 0, GadgetY(#A), 9, 9)", "OpenWindow(#W1, 0)", "ButtonGadget(#A, 1)",
        "OpenWindow(#W2, 0)", "ButtonGadget(#B, 1)", "ResizeGadget(#B, GadgetX(#A), 0, 9, 9)",
        "ResizeGadget(#B, GadgetX(#B) + GadgetWidth(#B), 0, 9, 9)"},
       {"ResizeGadget(#A, 0, GadgetY(#A), 9, 9)", "OpenWindow(#W1, 0)", "ButtonGadget(#W1_A, 1)",
        "OpenWindow(#W2, 0)", "ButtonGadget(#W2_B, 1)", "ResizeGadget(#W2_B, GadgetX(#A), 0, 9, 9)",
        "ResizeGadget(#W2_B, GadgetX(#W2_B) + GadgetWidth(#W2_B), 0, 9, 9)"}},
      {"nothing twice: names the rules prefixed, a name that already reads as a prefixed one, the "
       "shortcut's constant, comment lines, strings and comments",
       {"OpenWindow(#W, 0)", "ButtonGadget(#B, 1)", "ButtonGadget(#W_B, 1)",
        "SplitterGadget(#S, 0, 0, 9, 9, #B, #W_B) : x = GadgetX(#B)",
        "AddKeyboardShortcut(#W, #PB_Shortcut_A, #Item) : DisableMenuItem(#Menu, #Item, 0)",
        "CreateMenu(#Menu, WindowID(#W))", "MenuItem(#Item, \"\")", "; GadgetX(#B)",
        "x = GadgetX(#B) ; GadgetX(#B)", "SetGadgetText(#B, \"#B\" + ~\"\\\"#B\")",
        "SetGadgetText(#B, Str(#B$))"},
       {"OpenWindow(#W, 0)", "ButtonGadget(#W_B, 1)", "ButtonGadget(#W_W_B, 1)",
        "SplitterGadget(#W_S, 0, 0, 9, 9, #W_B, #W_W_B) : x = GadgetX(#W_B)",
        "AddKeyboardShortcut(#W, #PB_Shortcut_A, #W_Item) : DisableMenuItem(#W_Menu, #W_Item, 0)",
        "CreateMenu(#W_Menu, WindowID(#W))", "MenuItem(#W_Item, \"\")", "; GadgetX(#B)",
        "x = GadgetX(#W_B) ; GadgetX(#B)", "SetGadgetText(#W_B, \"#B\" + ~\"\\\"#B\")",
        "SetGadgetText(#W_B, Str(#B$))"}},
      {"an expression's names: the window's object gets its prefix, the expression's own object "
       "none",
       {"OpenWindow(#W, 0)", "ButtonGadget(#First, 1)", "For i = 0 To 9",
        "  TrackBarGadget(#Band0 + i, 0, 0, 9, 9, 0, 10)", "  SetGadgetState(#First + i, 0)",
        "  SetGadgetState(#Band0 + i, 0)", "Next"},
       {"OpenWindow(#W, 0)", "ButtonGadget(#W_First, 1)", "For i = 0 To 9",
        "  TrackBarGadget(#Band0 + i, 0, 0, 9, 9, 0, 10)", "  SetGadgetState(#W_First + i, 0)",
        "  SetGadgetState(#Band0 + i, 0)", "Next"}},
  };
  // Same checks as in PrefixFollowsTheWindowLines: success, empty log, and every expected line.
  for (const PassCase& c : cases) {
    SourceModel model = ModelWithLines(c.before);
    RecordingLog log;
    EXPECT_TRUE(PrefixIdentifiers(model, log)) << c.name;
    EXPECT_EQ(Utf8Lines(model), c.after) << c.name;
    EXPECT_TRUE(log.lines.empty()) << c.name;
  }
}

// The #PB_Any window is found despite the blanks around "pb_any" and its letter case; the pass
// stops there, so "#C" after it keeps its name.
TEST(PrefixIdentifiersTest, WindowWithPbAnyStopsThePass) {
  SourceModel model = ModelWithLines({"OpenWindow(#W, 0)", "ButtonGadget(#B, 1)",
                                      "  If OpenWindow(# pb_any , 0)", "ButtonGadget(#C, 1)"});
  RecordingLog log;
  EXPECT_FALSE(PrefixIdentifiers(model, log));
  EXPECT_EQ(log.lines, std::vector<Text>{
                           T(" -> Error: Find OpenWindow with '#PB_Any', Not supported. Stop!")});
  EXPECT_EQ(Utf8Lines(model),
            (std::vector<std::string>{"OpenWindow(#W, 0)", "ButtonGadget(#W_B, 1)",
                                      "  If OpenWindow(# pb_any , 0)", "ButtonGadget(#C, 1)"}));
}

// The user gadget name must be in ListUserGadget before BuildKeySets runs; the lines are then set
// directly rather than through ModelWithLines, which would build the key sets too early.
TEST(PrefixIdentifiersTest, UserGadgetIsPrefixed) {
  SourceModel model;
  model.ListUserGadget.emplace_back(T("MyChart"));
  BuildKeySets(model);
  model.LinesSource = {Line(T("OpenWindow(#W, 0)")), Line(T("  MyChart(#C, 1)")),
                       Line(T("  ResizeGadget(#C, GadgetWidth(#C), 0, 9, 9)"))};
  RecordingLog log;
  EXPECT_TRUE(PrefixIdentifiers(model, log));
  // The user gadget's creating call is prefixed like a built-in gadget call, the leading blanks
  // kept.
  EXPECT_EQ(ToUtf8(model.LinesSource[1].text()), "  MyChart(#W_C, 1)");
  // A user gadget is one of the window's objects for the further names too.
  EXPECT_EQ(ToUtf8(model.LinesSource[2].text()),
            "  ResizeGadget(#W_C, GadgetWidth(#W_C), 0, 9, 9)");
}

// Positions are 1-based and the stop is exclusive, and the result loses surrounding blanks: in
// "f(# a ,b)" position 4 is the blank after "#" and position 7 the comma, so 4 to 7 gives " a "
// trimmed to "a". A stop of 0 or one before the start takes the rest of the line, and a start past
// its 9 characters gives an empty result.
TEST(PrefixIdentifiersTest, IdentifierBetweenStaysInsideTheLine) {
  const Text line = T("f(# a ,b)");
  EXPECT_EQ(IdentifierBetween(line, 4, 7), T("a"));
  EXPECT_EQ(IdentifierBetween(line, 4, 0), T("a ,b)"));  // no stop: rest of the line
  EXPECT_EQ(IdentifierBetween(line, 4, 2), T("a ,b)"));  // stop before the start
  EXPECT_EQ(IdentifierBetween(line, 4, 4), T(""));
  EXPECT_EQ(IdentifierBetween(line, 10, 0), T(""));  // start past the end
  EXPECT_EQ(IdentifierBetween(line, 99, 3), T(""));
  EXPECT_EQ(IdentifierBetween(T(""), 1, 0), T(""));
}

// The test asserts no time limit and checks only the last line; its size only lets per-line cost
// that grows with the number of lines show up as a long run.
TEST(PrefixIdentifiersTest, LargeSourceInOneLinearPass) {
  SourceModel model;
  BuildKeySets(model);
  // With 100000 gadget lines the last one holds "#B99999".
  const size_t kGadgets = 100000;
  model.LinesSource.emplace_back(T("OpenWindow(#W, 0)"));
  for (size_t i = 0; i < kGadgets; ++i) {
    model.LinesSource.emplace_back(
        T("  ButtonGadget(#B" + std::to_string(i) + ", 0, 0, 9, 9, \"x\")"));
  }
  RecordingLog log;
  EXPECT_TRUE(PrefixIdentifiers(model, log));
  // The last line is index kGadgets, after the window line, and must read "#W_B99999" with the
  // rest of the line unchanged.
  EXPECT_EQ(ToUtf8(model.LinesSource.back().text()),
            "  ButtonGadget(#W_B" + std::to_string(kGadgets - 1) + ", 0, 0, 9, 9, \"x\")");
}

}  // namespace
}  // namespace corvane
