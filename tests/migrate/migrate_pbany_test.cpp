/*
 * Tests for converting PureBasic objects created with #PB_Any into named constants.
 * FindPbAnyCreations finds each creation call in a line, CreatedKind decides which creating
 * functions are converted and to what kind, and UseRewriter rewrites each later use of such a
 * variable into its constant. UseRewriter keeps procedure scope from one Rewrite call to the next,
 * so lines must be fed to one rewriter in file order. MigratePbAny takes the form file and the
 * user's files together and returns, per input file, the new lines and a changed flag, plus the
 * converted objects, the uses it left alone and an error text. FindPbAnyGadgets and
 * PbAnyGadgetNote cover the separate case of a generation run that reports #PB_Any gadgets without
 * converting them.
 */
#include "migrate/migrate_pbany.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pbany/pb_any.h"
#include "test_util.h"

namespace corvane {
namespace {

using Strings = std::vector<std::string>;

// Converts each UTF-8 line with FromUtf8, keeping order and count, so a plain string table can be
// passed to MigratePbAny as a file's lines; an empty list gives an empty vector.
std::vector<Text> ToText(const Strings& lines) {
  std::vector<Text> out;
  for (const std::string& line : lines) out.push_back(FromUtf8(line));
  return out;
}

// The reverse of ToText, so migrated lines can be compared with plain string tables and printed
// readably when an expectation fails.
Strings ToStrings(const std::vector<Text>& lines) {
  Strings out;
  for (const Text& line : lines) out.push_back(ToUtf8(line));
  return out;
}

// The first argument counts as #PB_Any in any letter case and with spaces around it. Text inside a
// string or after ';' is never searched, and a longer name such as #PB_Any_Copy1 is a different
// constant.
TEST(MigratePbAnyTest, FindsCreationsWithPbAny) {
  const struct {
    const char* line;
    Strings found;  // "variable=function" per call, variable empty when not plain
  } cases[] = {
      {"  Window_0 = OpenWindow(#PB_Any, x, y, 600, 400, \"T\")", {"Window_0=OpenWindow"}},
      {"Button_0.i = ButtonGadget( #pb_any , 1, 2, 3, 4, \"OK\")", {"Button_0=ButtonGadget"}},
      {"A = TextGadget(#PB_Any, 1, 2, 3, 4, \"\") : B = TextGadget(#PB_Any, 1, 2, 3, 4, \"\")",
       {"A=TextGadget", "B=TextGadget"}},
      // Found, but not assigned to a plain variable.
      {"If OpenWindow(#PB_Any, 0, 0, 1, 1, \"\")", {"=OpenWindow"}},
      {"App::Win = OpenWindow(#PB_Any, 0, 0, 1, 1, \"\")", {"=OpenWindow"}},
      {"w\\id = ButtonGadget(#PB_Any, 0, 0, 1, 1, \"\")", {"=ButtonGadget"}},
      {"If Win = OpenWindow(#PB_Any, 0, 0, 1, 1, \"\")", {"=OpenWindow"}},
      {"Global = LoadFont(#PB_Any, \"Arial\", 10)", {"=LoadFont"}},
      // Not a creation with #PB_Any.
      {"Debug \"B = ButtonGadget(#PB_Any, 1)\"", {}},
      {"; B = ButtonGadget(#PB_Any, 1)", {}},
      {"B = ButtonGadget(#PB_Any_Copy1, 1)", {}},
      {"ButtonGadget(#Button_0, 1, 2, 3, 4, \"OK\")", {}},
  };
  // The variable comes back empty for a module path (App::Win), a structure field (w\id), an If
  // condition, even one holding an assignment, and a keyword such as Global on the left. None of
  // these can become a constant, which is why the form migration rejects such a window.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    Strings found;
    // Calls are collected in the order FindPbAnyCreations returns them; the line with two
    // TextGadget calls expects A before B, that is left to right.
    for (const PbAnyCreation& call : FindPbAnyCreations(FromUtf8(c.line))) {
      found.push_back(ToUtf8(call.variable) + "=" + ToUtf8(call.function));
    }
    EXPECT_EQ(found, c.found);
  }
}

// CreatedKind returns whether a function is one the migration converts and, only then, writes the
// kind. LoadImage and CreateRegularExpression are refused, and a bare "Gadget" is refused too, so
// a name ending in Gadget is not enough.
TEST(MigratePbAnyTest, KindsOfCreatingFunctions) {
  const struct {
    const char* function;
    bool migrated;
    PbAnyKind kind;
  } cases[] = {
      {"OpenWindow", true, PbAnyKind::kWindow},
      {"ButtonImageGadget", true, PbAnyKind::kGadget},
      {"ScintillaGadget", true, PbAnyKind::kGadget},
      {"CreateImageMenu", true, PbAnyKind::kMenu},
      {"CreatePopupMenu", true, PbAnyKind::kMenu},
      {"CreateToolBar", true, PbAnyKind::kToolBar},
      {"CreateStatusBar", true, PbAnyKind::kStatusBar},
      {"LoadFont", true, PbAnyKind::kFont},
      {"LoadImage", false, PbAnyKind::kGadget},
      {"CreateRegularExpression", false, PbAnyKind::kGadget},
      {"Gadget", false, PbAnyKind::kGadget},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.function);
    // Set beforehand so the out parameter holds a known value even on a false return; it is
    // checked only when the call returns true.
    PbAnyKind kind = PbAnyKind::kGadget;
    ASSERT_EQ(CreatedKind(FromUtf8(c.function), kind), c.migrated);
    if (c.migrated) {
      EXPECT_EQ(kind, c.kind);
    }
  }
}

// Maps the upper-cased variable name to the constant name it becomes, and takes the upper-cased
// names assigned more than once. Lookup by the upper-cased form is why "button_0" in the cases
// below still becomes #Button_0.
UseRewriter Rewriter(UpperNameSet repeated = {}) {
  return UseRewriter({{U"BUTTON_0", U"Button_0"}, {U"WINDOW_0", U"Window_0"}, {U"TXT", U"txt"}},
                     std::move(repeated));
}

// A use is rewritten only where it stands as a plain word outside strings and comments, not called
// as a procedure and with no prefix (#, *, \, ::), suffix ($) or longer name. A write, an address
// with @, a For counter or a Global declaration stays as written and is reported in left. This is
// decided per use: in "a = 1 : Button_0 = 2 : b = Button_0" the later read is still rewritten.
TEST(MigratePbAnyTest, RewritesUsesOfOneLine) {
  const struct {
    const char* line;
    const char* expected;
    bool left;
  } cases[] = {
      {"SetGadgetText(Button_0, \"x\")", "SetGadgetText(#Button_0, \"x\")", false},
      {"t$ = GetGadgetText(button_0)", "t$ = GetGadgetText(#Button_0)", false},
      {"CreateMenu(0, WindowID(Window_0))", "CreateMenu(0, WindowID(#Window_0))", false},
      {"  Case Button_0 ; Button_0 pressed", "  Case #Button_0 ; Button_0 pressed", false},
      {"If EventGadget() = Button_0 : Debug 1 : EndIf",
       "If EventGadget() = #Button_0 : Debug 1 : EndIf", false},
      // Other names: strings, procedures, constants, pointers, fields, modules, longer words.
      {"Debug \"Button_0\" + ~\"\\\"Button_0\"", "Debug \"Button_0\" + ~\"\\\"Button_0\"", false},
      {"Button_0()", "Button_0()", false},
      {"x = #Button_0 + *Button_0 + a\\Button_0 + M::Button_0 + Button_0$",
       "x = #Button_0 + *Button_0 + a\\Button_0 + M::Button_0 + Button_0$", false},
      {"x = Button_0_Copy1 + Button_00", "x = Button_0_Copy1 + Button_00", false},
      {"Declare Pressed(Button_0)", "Declare Pressed(Button_0)", false},
      // Left for the user.
      {"Button_0 = 5", "Button_0 = 5", true},
      {"a = 1 : Button_0 = 2 : b = Button_0", "a = 1 : Button_0 = 2 : b = #Button_0", true},
      {"For Button_0 = 1 To 3", "For Button_0 = 1 To 3", true},
      {"x = @Button_0", "x = @Button_0", true},
      {"Global Button_0, other", "Global Button_0, other", true},
      {"Global x = GetGadgetState(Button_0)", "Global x = GetGadgetState(#Button_0)", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    // A fresh rewriter for each case, because Rewrite carries procedure scope from call to call
    // and a Procedure line in one case would otherwise hide names in the next.
    UseRewriter rewriter = Rewriter();
    std::vector<LeftInLine> left;
    EXPECT_EQ(ToUtf8(rewriter.Rewrite(FromUtf8(c.line), left)), c.expected);
    EXPECT_EQ(!left.empty(), c.left);
  }
}

// A parameter or a Protected local with the variable's name hides it until EndProcedure. Uses
// inside are kept and reported as kShadowed, while other names in the same procedure are still
// rewritten. Shared is reported as kDeclared. After EndProcedure the same use is rewritten again.
TEST(MigratePbAnyTest, ParametersAndLocalsHideTheVariableInTheirProcedure) {
  const struct {
    const char* line;
    const char* expected;
    std::vector<LeftReason> left;
  } lines[] = {
      {"Procedure P(Button_0, List l())",
       "Procedure P(Button_0, List l())",
       {LeftReason::kShadowed}},
      {"  Debug Button_0", "  Debug Button_0", {LeftReason::kShadowed}},
      {"EndProcedure", "EndProcedure", {}},
      {"Debug Button_0", "Debug #Button_0", {}},
      {"Procedure.i Q()", "Procedure.i Q()", {}},
      {"  Protected a, Window_0.i = 1", "  Protected a, Window_0.i = 1", {LeftReason::kShadowed}},
      {"  SetGadgetText(Button_0, \"\")", "  SetGadgetText(#Button_0, \"\")", {}},
      {"  CloseWindow(Window_0)", "  CloseWindow(Window_0)", {LeftReason::kShadowed}},
      {"  Shared Button_0", "  Shared Button_0", {LeftReason::kDeclared}},
      {"EndProcedure", "EndProcedure", {}},
      {"CloseWindow(Window_0)", "CloseWindow(#Window_0)", {}},
  };
  // One rewriter for all lines, on purpose: the scope opened by a Procedure line must still be in
  // force when the lines after it are read.
  UseRewriter rewriter = Rewriter();
  for (const auto& c : lines) {
    SCOPED_TRACE(c.line);
    std::vector<LeftInLine> left;
    EXPECT_EQ(ToUtf8(rewriter.Rewrite(FromUtf8(c.line), left)), c.expected);
    std::vector<LeftReason> reasons;
    for (const LeftInLine& use : left) reasons.push_back(use.reason);
    EXPECT_EQ(reasons, c.left);
  }
}

// A name in the repeated set is never rewritten and is reported as kRepeated. Bind gives a name a
// different constant, and the later lookup ignores letter case: Bind of "txt" makes the use TXT
// become #txt_2.
TEST(MigratePbAnyTest, RepeatedVariablesAreLeftAndRebindingFollowsTheForm) {
  UseRewriter user = Rewriter({U"TXT"});
  std::vector<LeftInLine> left;
  EXPECT_EQ(user.Rewrite(U"SetGadgetText(txt, \"\")", left), U"SetGadgetText(txt, \"\")");
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].reason, LeftReason::kRepeated);

  UseRewriter form = Rewriter();
  left.clear();
  form.Bind(U"txt", U"txt_2");
  EXPECT_EQ(form.Rewrite(U"SetGadgetFont(TXT, 0)", left), U"SetGadgetFont(#txt_2, 0)");
  EXPECT_TRUE(left.empty());
}

// A designer form with a #PB_Any window, gadgets (one variable assigned twice, one gadget
// already a constant), a menu with constant items, a font and an image.
const Strings kForm = {
    "; Form Designer for PureBasic - 6.20",
    "",
    "Global Window_0",
    "",
    "Global Button_0, txt, txt, Editor_0",
    "",
    "Global Img_0",
    "",
    "Enumeration FormGadget",
    "  #Combo",
    "EndEnumeration",
    "",
    "Enumeration FormMenu",
    "  #MenuItem_1",
    "EndEnumeration",
    "",
    "Img_0 = LoadImage(#PB_Any,\"open.png\")",
    "Font_0 = LoadFont(#PB_Any, \"Arial\", 10)",
    "",
    "Declare Pressed(EventType)",
    "",
    "Procedure OpenWindow_0(x = 0, y = 0, width = 300, height = 200)",
    "  Window_0 = OpenWindow(#PB_Any, x, y, width, height, \"Main\", #PB_Window_SystemMenu)",
    "  CreateMenu(0, WindowID(Window_0))",
    "  MenuItem(#MenuItem_1, \"Open\")",
    "  Button_0 = ButtonGadget(#PB_Any, 10, 10, 80, 25, \"OK\")",
    "  ComboBoxGadget(#Combo, 10, 40, 80, 25)",
    "  txt = TextGadget(#PB_Any, 10, 70, 80, 25, \"Name:\")",
    "  SetGadgetFont(txt, FontID(Font_0))",
    "  txt = TextGadget(#PB_Any, 10, 100, 80, 25, \"Path:\")",
    "  Editor_0 = EditorGadget(#PB_Any, 10, 130, 280, 60)",
    "EndProcedure",
    "",
    "Procedure Window_0_Events(event)",
    "  Select EventGadget()",
    "    Case Button_0",
    "      Pressed(EventType())",
    "  EndSelect",
    "EndProcedure",
};

// The Global line of the converted variables goes, and new FormWindow and FormFont enumerations
// are added. Each gadget constant joins the existing FormGadget enumeration in creation order, so
// #Button_0 comes before #Combo. The second txt becomes txt_2. LoadImage is not converted, so
// Img_0 keeps its Global line and its #PB_Any.
const Strings kMigratedForm = {
    "; Form Designer for PureBasic - 6.20",
    "",
    "Global Img_0",
    "",
    "Enumeration FormWindow",
    "  #Window_0",
    "EndEnumeration",
    "",
    "Enumeration FormGadget",
    "  #Button_0",
    "  #Combo",
    "  #txt",
    "  #txt_2",
    "  #Editor_0",
    "EndEnumeration",
    "",
    "Enumeration FormMenu",
    "  #MenuItem_1",
    "EndEnumeration",
    "",
    "Enumeration FormFont",
    "  #Font_0",
    "EndEnumeration",
    "",
    "Img_0 = LoadImage(#PB_Any,\"open.png\")",
    "LoadFont(#Font_0, \"Arial\", 10)",
    "",
    "Declare Pressed(EventType)",
    "",
    "Procedure OpenWindow_0(x = 0, y = 0, width = 300, height = 200)",
    "  OpenWindow(#Window_0, x, y, width, height, \"Main\", #PB_Window_SystemMenu)",
    "  CreateMenu(0, WindowID(#Window_0))",
    "  MenuItem(#MenuItem_1, \"Open\")",
    "  ButtonGadget(#Button_0, 10, 10, 80, 25, \"OK\")",
    "  ComboBoxGadget(#Combo, 10, 40, 80, 25)",
    "  TextGadget(#txt, 10, 70, 80, 25, \"Name:\")",
    "  SetGadgetFont(#txt, FontID(#Font_0))",
    "  TextGadget(#txt_2, 10, 100, 80, 25, \"Path:\")",
    "  EditorGadget(#Editor_0, 10, 130, 280, 60)",
    "EndProcedure",
    "",
    "Procedure Window_0_Events(event)",
    "  Select EventGadget()",
    "    Case #Button_0",
    "      Pressed(EventType())",
    "  EndSelect",
    "EndProcedure",
};

// Each input entry is {file name, lines, whether it is the form}, and lines and changed are
// indexed like the inputs. Objects follow the order of creation in the file: Font_0 is made at
// file level before the procedure, so it is listed ahead of Window_0.
TEST(MigratePbAnyTest, FormBecomesAConstantsForm) {
  const Migration m = MigratePbAny({{U"Form.pbf", ToText(kForm), true}});
  ASSERT_EQ(ToUtf8(m.error), "");
  EXPECT_EQ(ToStrings(m.lines[0]), kMigratedForm);
  EXPECT_TRUE(m.changed[0]);
  std::vector<std::string> constants;
  for (const PbAnyObject& object : m.objects) constants.push_back(ToUtf8(object.constant));
  EXPECT_EQ(constants, (Strings{"Font_0", "Window_0", "Button_0", "txt", "txt_2", "Editor_0"}));
  EXPECT_TRUE(m.left.empty());

  // Migrated once, nothing is left to migrate.
  const Migration again = MigratePbAny({{U"Form.pbf", m.lines[0], true}});
  // On its own output the migration finds only the LoadImage call, which it does not convert, so
  // it reports no object and no change.
  EXPECT_TRUE(again.objects.empty());
  EXPECT_FALSE(again.changed[0]);
}

// The user's files name the constants as a generation run declares them: a gadget with its
// window's name in front (#Window_0_Button_0), a window as it is.
TEST(MigratePbAnyTest, UserFilesFollowAndUnsafeUsesAreLeft) {
  // In the user's file a gadget constant carries the window's name in front while a window keeps
  // its own name. Lower-case window_0 still becomes #Window_0, and a parameter named Editor_0
  // hides the form's variable inside Clear.
  const Strings user = {
      "XIncludeFile \"Form.pbf\"",
      "OpenWindow_0()",
      "Procedure Clear(Editor_0)",
      "  SetGadgetText(Editor_0, \"\")",
      "EndProcedure",
      "Repeat",
      "  Event = WaitWindowEvent()",
      "  If Event = #PB_Event_Gadget And EventGadget() = Button_0",
      "    Debug GetGadgetText(Editor_0) + GetGadgetText(txt)",
      "    *p = @Button_0",
      "  EndIf",
      "Until Event = #PB_Event_CloseWindow And EventWindow() = window_0",
  };
  const Migration m =
      MigratePbAny({{U"Form.pbf", ToText(kForm), true}, {U"Main.pb", ToText(user), false}});
  ASSERT_EQ(ToUtf8(m.error), "");
  EXPECT_EQ(ToStrings(m.lines[1]),
            (Strings{
                "XIncludeFile \"Form.pbf\"",
                "OpenWindow_0()",
                "Procedure Clear(Editor_0)",
                "  SetGadgetText(Editor_0, \"\")",
                "EndProcedure",
                "Repeat",
                "  Event = WaitWindowEvent()",
                "  If Event = #PB_Event_Gadget And EventGadget() = #Window_0_Button_0",
                "    Debug GetGadgetText(#Window_0_Editor_0) + GetGadgetText(txt)",
                "    *p = @Button_0",
                "  EndIf",
                "Until Event = #PB_Event_CloseWindow And EventWindow() = #Window_0",
            }));
  std::vector<std::pair<size_t, LeftReason>> left;
  for (const LeftUse& use : m.left) left.emplace_back(use.line, use.reason);
  // LeftUse.line counts from 1: the values 3 and 4 are the Procedure Clear line and the
  // SetGadgetText line inside it, 9 is the read of the repeated txt and 10 is @Button_0. Because
  // Button_0 and txt are still used as variables here, the form keeps "Global Button_0, txt, txt",
  // while Window_0 and Editor_0 lose theirs.
  EXPECT_EQ(left, (std::vector<std::pair<size_t, LeftReason>>{{3, LeftReason::kShadowed},
                                                              {4, LeftReason::kShadowed},
                                                              {9, LeftReason::kRepeated},
                                                              {10, LeftReason::kAddress}}));
  // Variables still used as variables keep their Global declaration; the others lose it.
  EXPECT_EQ(ToStrings(m.lines[0])[2], "Global Button_0, txt, txt");
}

// An Init procedure is renamed Open, and the call in the user's file follows, while the text after
// ';' is left as it was. The Global hwnd line and the blank line after it are removed, and the new
// FormWindow enumeration comes before the enumeration already present.
TEST(MigratePbAnyTest, OldDesignerInitProcedureBecomesOpen) {
  const Strings form = {
      "Global hwnd",
      "",
      "Enumeration #PB_Compiler_EnumerationValue",
      "  #Font_0",
      "EndEnumeration",
      "",
      "Procedure Inithwnd()",
      "  hwnd = OpenWindow(#PB_Any, 0, 0, 500, 300, \"T\", #PB_Window_SystemMenu)",
      "  CreateStatusBar(0, WindowID(hwnd))",
      "EndProcedure",
  };
  const Migration m = MigratePbAny(
      {{U"f.pbf", ToText(form), true}, {U"Main.pb", {U"Inithwnd() ; Inithwnd"}, false}});
  ASSERT_EQ(ToUtf8(m.error), "");
  EXPECT_EQ(ToStrings(m.lines[0]), (Strings{
                                       "Enumeration FormWindow",
                                       "  #hwnd",
                                       "EndEnumeration",
                                       "",
                                       "Enumeration #PB_Compiler_EnumerationValue",
                                       "  #Font_0",
                                       "EndEnumeration",
                                       "",
                                       "Procedure Openhwnd()",
                                       "  OpenWindow(#hwnd, 0, 0, 500, 300, \"T\", "
                                       "#PB_Window_SystemMenu)",
                                       "  CreateStatusBar(0, WindowID(#hwnd))",
                                       "EndProcedure",
                                   }));
  EXPECT_EQ(ToStrings(m.lines[1]), Strings{"Openhwnd() ; Inithwnd"});
}

// Each creation on a line is converted, and a use of B later on that same line becomes #B. A use
// after a creation on the same line is therefore rewritten as well.
TEST(MigratePbAnyTest, EveryCreationOfALineIsConverted) {
  const Migration m = MigratePbAny(
      {{U"f.pbf",
        {U"Procedure OpenW()",
         U"  W = OpenWindow(#PB_Any, 0, 0, 9, 9, \"\") : B = ButtonGadget(#PB_Any, 1, 1, 1, 1, "
         U"\"\") : SetGadgetText(B, \"\")",
         U"EndProcedure"},
        true}});
  ASSERT_EQ(ToUtf8(m.error), "");
  EXPECT_NE(std::find(m.lines[0].begin(), m.lines[0].end(),
                      U"  OpenWindow(#W, 0, 0, 9, 9, \"\") : ButtonGadget(#B, 1, 1, 1, 1, \"\") "
                      U": SetGadgetText(#B, \"\")"),
            m.lines[0].end());
}

// Menus, toolbars and status bars made with #PB_Any (as program code does it, the designer numbers
// them 0) get enumerations of their own, in the designer's order.
TEST(MigratePbAnyTest, BarsGetEnumerationsOfTheirOwn) {
  // All four variables become constants, so their Global line is removed entirely. Each bar kind
  // gets its own enumeration, named FormMenuBar, FormToolBar and FormStatusBar.
  const Migration m =
      MigratePbAny({{U"f.pb",
                     {U"Global WinMain, WinMainmnu, Bar, Tools", U"Procedure OpenWinMain()",
                      U"  WinMain = OpenWindow(#PB_Any, 0, 0, 9, 9, \"\")",
                      U"  Tools = CreateToolBar(#PB_Any, WindowID(WinMain))",
                      U"  WinMainmnu = CreateMenu(#PB_Any, WindowID(WinMain))",
                      U"  Bar = CreateStatusBar(#PB_Any, WindowID(WinMain))", U"EndProcedure"},
                     true}});
  ASSERT_EQ(ToUtf8(m.error), "");
  EXPECT_EQ(ToStrings(m.lines[0]), (Strings{
                                       "Enumeration FormWindow",
                                       "  #WinMain",
                                       "EndEnumeration",
                                       "",
                                       "Enumeration FormMenuBar",
                                       "  #WinMainmnu",
                                       "EndEnumeration",
                                       "",
                                       "Enumeration FormToolBar",
                                       "  #Tools",
                                       "EndEnumeration",
                                       "",
                                       "Enumeration FormStatusBar",
                                       "  #Bar",
                                       "EndEnumeration",
                                       "",
                                       "Procedure OpenWinMain()",
                                       "  OpenWindow(#WinMain, 0, 0, 9, 9, \"\")",
                                       "  CreateToolBar(#Tools, WindowID(#WinMain))",
                                       "  CreateMenu(#WinMainmnu, WindowID(#WinMain))",
                                       "  CreateStatusBar(#Bar, WindowID(#WinMain))",
                                       "EndProcedure",
                                   }));
}

// The error has the form "file:line: reason: source line". The line counts from 1 and the quoted
// source has its leading spaces removed. A window that is not assigned to a plain variable is
// refused, and so is a variable whose constant already exists.
TEST(MigratePbAnyTest, FormsThatCannotBeConvertedSayWhy) {
  const struct {
    Strings form;
    const char* error;
  } cases[] = {
      {{"Procedure Open()", "  If OpenWindow(#PB_Any, 0, 0, 1, 1, \"\")", "  EndIf",
        "EndProcedure"},
       "f.pbf:2: a window opened with #PB_Any must be assigned to a plain variable (Window = "
       "OpenWindow(#PB_Any, ...)) to be migrated: If OpenWindow(#PB_Any, 0, 0, 1, 1, \"\")"},
      {{"#Win = 1", "Win = OpenWindow(#PB_Any, 0, 0, 1, 1, \"\")"},
       "f.pbf:2: the constant #Win exists already: Win = OpenWindow(#PB_Any, 0, 0, 1, 1, \"\")"},
  };
  for (const auto& c : cases) {
    const Migration m = MigratePbAny({{U"f.pbf", ToText(c.form), true}});
    EXPECT_EQ(ToUtf8(m.error), c.error);
  }
}

// The #PB_Any gadgets of the form code, by the window the run follows when it reaches them: each
// name once, the creating function for a gadget assigned to no variable; other objects made with
// #PB_Any are not gadgets.
TEST(PbAnyGadgetsTest, GroupedByTheirWindow) {
  // A gadget made before any OpenWindow goes under an empty window name.
  // UseGadgetList(WindowID(#Main)) makes #Main current again, so Edit joins #Main. A window with
  // no #PB_Any gadget, here #Other, gets no group at all.
  LineList lines;
  for (const char* line : {
           "Lost = ButtonGadget(#PB_Any, 0, 0, 9, 9, \"\")",
           "OpenWindow(#Main, 0, 0, 9, 9, \"\")",
           "  Text_0 = TextGadget(#PB_Any, 0, 0, 9, 9, \"\") : Img = LoadImage(#PB_Any, \"a.png\")",
           "  If ButtonGadget(#PB_Any, 0, 0, 9, 9, \"\") : EndIf",
           "  ButtonGadget(#Main_Ok, 0, 0, 9, 9, \"\")",
           "  Text_0 = TextGadget(#PB_Any, 0, 0, 9, 9, \"\")",
           "OpenWindow(#Other, 0, 0, 9, 9, \"\")",
           "; Hidden = ButtonGadget(#PB_Any, 0, 0, 9, 9, \"\")",
           "UseGadgetList(WindowID(#Main))",
           "  Edit = EditorGadget(#pb_any, 0, 0, 9, 9)",
       }) {
    lines.emplace_back(FromUtf8(line));
  }
  std::vector<Strings> found;
  for (const PbAnyGadgets& window : FindPbAnyGadgets(lines)) {
    Strings names = {ToUtf8(window.window)};
    for (const Text& name : window.gadgets) names.push_back(ToUtf8(name));
    found.push_back(names);
  }
  // The groups come in order of their first gadget: the unnamed group first, then #Main. Text_0 is
  // listed once although it is created twice.
  EXPECT_EQ(found,
            (std::vector<Strings>{{"", "Lost"}, {"Main", "Text_0", "ButtonGadget", "Edit"}}));
  // Several names are joined with ", " under plural wording ("the gadgets … are … them"). One name
  // gets singular wording, and "of #window" is left out when the window name is empty. The given
  // text follows after "; ".
  EXPECT_EQ(
      ToUtf8(PbAnyGadgetNote({U"Main", {U"Text_0", U"Edit"}}, U"convert them")),
      " -> Note: the gadgets Text_0, Edit of #Main are created with #PB_Any, so the run gives "
      "them no constant and no handler; convert them");
  EXPECT_EQ(
      ToUtf8(PbAnyGadgetNote({U"", {U"Lost"}}, U"convert them")),
      " -> Note: the gadget Lost is created with #PB_Any, so the run gives it no constant and "
      "no handler; convert them");
}

}  // namespace
}  // namespace corvane
