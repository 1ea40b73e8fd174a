/*
 * Tests CollectObjects, which fills the window, menu, menu item, status bar, toolbar and gadget
 * lists from the model's source lines and logs warnings, errors and notes. A helper builds a model
 * from UTF-8 lines and optional user gadget functions. Another renders the six lists as one short
 * string, so each case compares a single line. The cases cover single lines of each kind, #PB_Any
 * objects, identifiers that are no plain name, user gadgets, repeated identifiers, the note that
 * rereads files, prefixing before collection, and a large source.
 */
#include "analysis/collect_objects.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis/prefix.h"
#include "test_util.h"

namespace corvane {
namespace {

// The key sets are built after the user gadget functions are added, so a user gadget function such
// as MyChart is recognised as a creating call.
SourceModel ModelWithLines(const std::vector<std::string>& lines,
                           const std::vector<std::string>& user_gadgets = {}) {
  SourceModel model;
  for (const std::string& name : user_gadgets) model.ListUserGadget.emplace_back(T(name));
  BuildKeySets(model);
  for (const std::string& line : lines) model.LinesSource.emplace_back(T(line));
  return model;
}

// Items are joined with a bare comma, as the expected strings in the cases are written.
std::string Joined(const NameList& list) {
  std::string out;
  for (const Text& item : list) out += (out.empty() ? "" : ",") + ToUtf8(item);
  return out;
}

// The six lists in one line, empty lists left out: "W[..] M[..] I[..] S[..] T[..] G[name:FN ..]".
std::string Lists(const SourceModel& model) {
  std::string out;
  auto add = [&out](const char* tag, const std::string& items) {
    // An empty list adds nothing at all, so an expected "" means no object of any kind was
    // collected.
    if (!items.empty()) out += (out.empty() ? "" : " ") + std::string(tag) + "[" + items + "]";
  };
  add("W", Joined(model.ListWindowID));
  add("M", Joined(model.ListMenuID));
  add("I", Joined(model.ListMenuItemID));
  add("S", Joined(model.ListStatusBarID));
  add("T", Joined(model.ListToolBarID));
  std::string gadgets;
  // Each gadget shows as name:function, with the function as the record holds it; the cases show
  // it upper-cased, e.g. B:BUTTONGADGET.
  for (const GadgetRecord& g : model.ListGadgetID) {
    gadgets += (gadgets.empty() ? "" : ",") + ToUtf8(g.Name) + ":" + ToUtf8(g.Function);
  }
  add("G", gadgets);
  return out;
}

// Log lines are compared as UTF-8 vectors so that a failure prints readable text.
std::vector<std::string> Utf8(const std::vector<Text>& lines) {
  std::vector<std::string> out;
  for (const Text& line : lines) out.push_back(ToUtf8(line));
  return out;
}

// One source line and the Lists string it should produce on its own.
struct LineCase {
  const char* line;
  const char* lists;
};

// The cases show that windows and menus are found anywhere, even after "If" or in a comment.
// Gadgets count only directly after tab indentation or after spaces alone: "\t  ButtonGadget" and
// "  \t ButtonGadget" give nothing. A line holding two creating calls is decided by its first
// matching rule.
TEST(CollectObjectsTest, OneLineOfEachKind) {
  const LineCase cases[] = {
      {"  If OpenWindow(#Window_Main, 0, 0, 400, 300, \"T\")", "W[Window_Main]"},
      {"; OpenWindow(#Old, 0, 0)", "W[Old]"},  // comments count
      {"CreateMenu(#Menu_0, WindowID(#W))", "M[Menu_0]"},
      {"CreatePopupMenu(#Popup)", "M[Popup]"},  // menu without ",": up to ")"
      {"CreatePopupMenu(#Popup", "M[Popup]"},   // neither: rest of the line
      {"CreateImageMenu(# M1 , WindowID(#W))", "M[M1]"},
      {"CreatePopupImageMenu(#P2)", "M[P2]"},
      {"MenuItem(#Open, \"Open\")", "I[Open]"},
      {"DisableMenuItem(#Menu, #Item, 1)", "I[Menu]"},
      {"CreateStatusBar(#S, WindowID(#W))", "S[S]"},
      {"CreateToolBar(#T, WindowID(#W))", "T[T]"},
      {"ToolBarStandardButton(#New, #PB_ToolBarIcon_New)", "I[New]"},
      {"ToolBarImageButton(#Img, ImageID(#I))", "I[Img]"},
      {"ButtonGadget(#B, 10, 10, 80, 24, \"OK\")", "G[B:BUTTONGADGET]"},
      {"\t  ButtonGadget(#B, 1)", ""},  // blanks inside the tab indentation stay
      {"\tButtonGadget(#B, 1)", "G[B:BUTTONGADGET]"},
      {"  \t ButtonGadget(#B, 1)", ""},
      {"If ButtonGadget(#B, 1)", ""},
      {"x = ButtonGadget(#B, 1)", ""},
      {"SetGadgetText(#B, \"x\")", ""},
      {"TextGadget(#Grüße, 0, 0, 9, 9, \"ä\")", "G[Grüße:TEXTGADGET]"},
      // The first matching rule decides the line.
      {"CreateMenu(#M, WindowID(#W)) : MenuItem(#X, \"x\")", "M[M]"},
      {"MenuItem(#X, \"x\") : CreateToolBar(#T, 0)", "I[X]"},
      {"OpenWindow(#W, 0) : ButtonGadget(#B, 1)", "W[W]"},
      {"ButtonGadget(0, 1)", ""},
      {"", ""},
  };
  // Each line gets a fresh model, so no case can clash with another as a duplicate. Every line
  // must be collected without failure and without any log line.
  for (const LineCase& c : cases) {
    SourceModel model = ModelWithLines({c.line});
    RecordingLog log;
    EXPECT_TRUE(CollectObjects(model, log)) << c.line;
    EXPECT_EQ(Lists(model), c.lists) << c.line;
    EXPECT_TRUE(log.lines.empty()) << c.line;
  }
}

// Objects created with #PB_Any have no constant: nothing is collected for them, and two of them
// are no duplicate.
TEST(CollectObjectsTest, PbAnyObjectsAreNotCollected) {
  // #PB_Any is recognised in any letter case and with blanks around it. Two
  // ButtonGadget(#PB_Any...) lines raise no duplicate, and only #W and #B are collected.
  SourceModel model =
      ModelWithLines({"OpenWindow(#W, 0)", "CreateMenu(#PB_Any, WindowID(#W))",
                      "Menu_1 = CreateMenu(#pb_any, WindowID(#W))", "MenuItem(#PB_Any, \"x\")",
                      "CreateToolBar(#PB_Any, 0)", "ButtonGadget(#PB_Any, 1, 2)",
                      "ButtonGadget( #PB_ANY , 1)", "ButtonGadget(#B, 1)"});
  RecordingLog log;
  EXPECT_TRUE(CollectObjects(model, log));
  EXPECT_TRUE(log.lines.empty());
  EXPECT_EQ(Lists(model), "W[W] G[B:BUTTONGADGET]");
}

// An identifier that is no plain name (an expression in a loop, or what a line without its ","
// gives) names no one constant: no record, so no enumeration entry and no handler, and one note
// per identifier.
TEST(CollectObjectsTest, IdentifiersThatAreNoPlainNameGetANote) {
  // Builds the expected note around the kind and the identifier exactly as it appears in the line.
  auto note = [](const std::string& kind_and_id) {
    return " -> Note: the " + kind_and_id +
           " is not a plain name, so the run gives it no constant and no handler; its line "
           "stays as written";
  };
  // The identifier runs to the next ",", or to the end of the line when there is none, so
  // "ButtonGadget(#B)" yields "#B)". The repeated TrackBarGadget line gets one note, not two. "#
  // " gives neither a record nor a note, and #PB_Any gives no note.
  SourceModel model = ModelWithLines({
      "OpenWindow(#Win + 1, 0)",
      "  TrackBarGadget(#Band0 + i, 10, 40 + i * 25, 200, 20, 0, 10)",
      "  TrackBarGadget(#Band0 + i, 10, 40 + i * 25, 200, 20, 0, 10)",
      "  ButtonGadget(#B)",  // no ",": the rest of the line
      "  ButtonGadget(#",
      "  StringGadget(#  , 1)",
      "  MenuItem(#First + n, \"x\")",
      "  CreateMenu(#Menus(1), WindowID(#W))",
      "  TextGadget(#Grüße, 1)",
      "  ButtonGadget(#PB_Any, 1)",
  });
  RecordingLog log;
  EXPECT_TRUE(CollectObjects(model, log));
  EXPECT_EQ(Utf8(log.lines),
            (std::vector<std::string>{note("window #Win + 1"), note("gadget #Band0 + i"),
                                      note("gadget #B)"), note("gadget #"),
                                      note("menu item #First + n"), note("menu #Menus(1)")}));
  // Of all these lines only the non-ASCII but plain name Grüße becomes a record.
  EXPECT_EQ(Lists(model), "G[Grüße:TEXTGADGET]");
}

// The function is matched by the user gadget list and recorded upper-cased as MYCHART.
TEST(CollectObjectsTest, UserGadgetMakesARecord) {
  SourceModel model = ModelWithLines({"  MyChart(#Chart, 0, 0, 9, 9)"}, {"MyChart"});
  RecordingLog log;
  EXPECT_TRUE(CollectObjects(model, log));
  EXPECT_EQ(Lists(model), "G[Chart:MYCHART]");
}

// A whole source, whether CollectObjects should return true, the exact log lines, and the lists
// afterwards.
struct RunCase {
  const char* name;
  std::vector<std::string> lines;
  bool completes;
  std::vector<std::string> log;
  const char* lists;
};

TEST(CollectObjectsTest, RepeatedIdentifiers) {
  // A repeated window, menu, status bar or toolbar is an error: the call returns false and stops,
  // so later lines such as #C or #U are never collected. A repeated menu item or toolbar button
  // only warns, keeps the first spelling and goes on. Repeated gadgets are dropped silently. In
  // the last case GRüßE matches Grüße once upper-cased, while GRüSSE stays apart, so ß is not
  // turned into SS.
  const RunCase cases[] = {
      {"window repeated in another letter case stops; lists keep what came before",
       {"OpenWindow(#Main, 0)", "ButtonGadget(#B, 1)", "OpenWindow(#main, 0)",
        "ButtonGadget(#C, 1)"},
       false,
       {" -> Error: Find duplicate WindowID(#main). Stop!"},
       "W[Main] G[B:BUTTONGADGET]"},
      {"menu and popup menu share a list",
       {"CreateMenu(#M, 0)", "CreatePopupImageMenu(#m)", "MenuItem(#X, \"\")"},
       false,
       {" -> Error: Find duplicate MenuID(#m). Stop!"},
       "M[M]"},
      {"status bar",
       {"CreateStatusBar(#S, 0)", "CreateStatusBar(#S , 0)"},
       false,
       {" -> Error: Find duplicate StatusBarID(#S). Stop!"},
       "S[S]"},
      {"toolbar",
       {"CreateToolBar(#T, 0)", "CreateToolBar(#t, 0)", "CreateToolBar(#U, 0)"},
       false,
       {" -> Error: Find duplicate ToolBarID(#t). Stop!"},
       "T[T]"},
      {"menu item and toolbar buttons warn and go on",
       {"MenuItem(#Open, \"Open\")", "ToolBarStandardButton(#OPEN, 0)", "MenuItem(#open, \"\")",
        "ToolBarImageButton(#Save, 0)", "ButtonGadget(#B, 1)"},
       true,
       {" -> Warning: Find duplicate MenuItemID(#OPEN) by ToolbarButton.",
        " -> Warning: Find duplicate MenuItemID(#open) by MenuItem."},
       "I[Open,Save] G[B:BUTTONGADGET]"},
      {"gadgets are counted once, silently, with the first letter case",
       {"ButtonGadget(#B, 1)", "StringGadget(#b, 1)", "TextGadget(#C, 1)"},
       true,
       {},
       "G[B:BUTTONGADGET,C:TEXTGADGET]"},
      {"a name past the ASCII letters, each letter case once",
       {"TextGadget(#Grüße, 1)", "TextGadget(#GRüSSE, 1)", "TextGadget(#GRüßE, 1)"},
       true,
       {},
       "G[Grüße:TEXTGADGET,GRüSSE:TEXTGADGET]"},
  };
  // Each case starts from a fresh model and log.
  for (const RunCase& c : cases) {
    SourceModel model = ModelWithLines(c.lines);
    RecordingLog log;
    EXPECT_EQ(CollectObjects(model, log), c.completes) << c.name;
    EXPECT_EQ(Utf8(log.lines), c.log) << c.name;
    EXPECT_EQ(Lists(model), c.lists) << c.name;
  }
}

// The error names the identifier; the note after it names the lines of the common files that
// create it, read again from disk (letter case ignored, comment lines passed over), a third and
// later one counted. Without such a line (a file gone meanwhile) there is no note.
TEST(CollectObjectsTest, RepeatedObjectNoteNamesTheCreatingLines) {
  testing::TempDir dir;
  testing::WriteBytes(dir / "A.pb", "; OpenWindow(#Main, 0)\nIf OpenWindow(#Main, 0, 0, 9, 9)\n");
  testing::WriteBytes(dir / "B.pb", "\n\n  OpenWindow(#MAIN , 0)\nOpenWindow(#main, 0)\n");
  testing::WriteBytes(dir / "C.pb", "CreateMenu(#Main, 0)\n");
  // The model holds only two lines, the second of which repeats #Main. The note's line count comes
  // from rereading the listed files, not from these lines.
  SourceModel model = ModelWithLines({"If OpenWindow(#Main, 0, 0, 9, 9)", "OpenWindow(#MAIN , 0)"});
  for (const char* file : {"A.pb", "B.pb", "C.pb", "Gone.pb"}) {
    model.ListCommonFile.push_back(T(dir / file));
  }
  RecordingLog log;
  Text note;
  // The optional third argument receives the same note text that the log prints after " -> Note:
  // ".
  EXPECT_FALSE(CollectObjects(model, log, &note));
  const std::string expected = "the window #MAIN is created in " + (dir / "A.pb") +
                               ":2 and again in " + (dir / "B.pb") + ":3 (and in 1 more line)";
  EXPECT_EQ(Utf8(log.lines),
            (std::vector<std::string>{" -> Error: Find duplicate WindowID(#MAIN). Stop!",
                                      " -> Note: " + expected}));
  EXPECT_EQ(ToUtf8(note), expected);

  // ListWindowID is cleared so the same duplicate arises again with only a missing file to search.
  // The note comes back empty even though it held the earlier text, so the call resets it.
  model.ListCommonFile = {T(dir / "Gone.pb")};
  model.ListWindowID.clear();
  RecordingLog quiet;
  EXPECT_FALSE(CollectObjects(model, quiet, &note));
  EXPECT_EQ(quiet.lines.size(), 1u);
  EXPECT_TRUE(note.empty());
}

// Prefixing and collection together, as step 1 runs them.
TEST(CollectObjectsTest, PrefixedMultiWindowSource) {
  // Prefixing puts the window name in front of each identifier, so Button_0 in both windows and
  // Menu_0 in both become distinct. #Open in the menu and the toolbar of the same window still
  // collides, and only warns.
  SourceModel model = ModelWithLines({
      "If OpenWindow(#Window_Main, 0, 0, 400, 300, \"Main\")",
      "  If CreateMenu(#Menu_0, WindowID(#Window_Main))",
      "    MenuItem(#Open, \"Open\")",
      "  EndIf",
      "  If CreateToolBar(#ToolBar_0, WindowID(#Window_Main))",
      "    ToolBarStandardButton(#Open, #PB_ToolBarIcon_Open)",
      "  EndIf",
      "  ButtonGadget(#Button_0, 10, 10, 80, 24, \"OK\")",
      "EndIf",
      "If OpenWindow(#Window_Second, 0, 0, 400, 300, \"Second\")",
      "  ButtonGadget(#Button_0, 10, 10, 80, 24, \"OK\")",
      "  CreateMenu(#Menu_0, WindowID(#Window_Second))",
      "EndIf",
  });
  RecordingLog log;
  ASSERT_TRUE(PrefixIdentifiers(model, log));
  EXPECT_TRUE(CollectObjects(model, log));
  EXPECT_EQ(Utf8(log.lines), std::vector<std::string>{" -> Warning: Find duplicate "
                                                      "MenuItemID(#Window_Main_Open) by "
                                                      "ToolbarButton."});
  EXPECT_EQ(Lists(model),
            "W[Window_Main,Window_Second] M[Window_Main_Menu_0,Window_Second_Menu_0] "
            "I[Window_Main_Open] T[Window_Main_ToolBar_0] "
            "G[Window_Main_Button_0:BUTTONGADGET,Window_Second_Button_0:BUTTONGADGET]");
}

// Menu and popup menu share one list, and the error shows the identifier after prefixing.
TEST(CollectObjectsTest, RepeatedMenuMessageShowsThePrefix) {
  SourceModel model = ModelWithLines(
      {"OpenWindow(#Window_Main, 0)", "CreateMenu(#Menu_0, 0)", "CreatePopupMenu(#Menu_0)"});
  RecordingLog log;
  ASSERT_TRUE(PrefixIdentifiers(model, log));
  EXPECT_FALSE(CollectObjects(model, log));
  EXPECT_EQ(Utf8(log.lines), std::vector<std::string>{
                                 " -> Error: Find duplicate MenuID(#Window_Main_Menu_0). Stop!"});
}

// 200000 generated lines plus a final #b0 that repeats #B0 in another letter case and is dropped.
// The gadget list therefore stays at 100000 and ends with B99999.
TEST(CollectObjectsTest, LargeSourceInOneLinearPass) {
  SourceModel model;
  BuildKeySets(model);
  const size_t kGadgets = 100000;
  for (size_t i = 0; i < kGadgets; ++i) {
    const std::string n = std::to_string(i);
    model.LinesSource.emplace_back(T("ButtonGadget(#B" + n + ", 0, 0, 9, 9, \"x\")"));
    model.LinesSource.emplace_back(T("MenuItem(#I" + n + ", \"x\")"));
  }
  model.LinesSource.emplace_back(T("ButtonGadget(#b0, 0)"));
  RecordingLog log;
  EXPECT_TRUE(CollectObjects(model, log));
  EXPECT_EQ(model.ListGadgetID.size(), kGadgets);
  EXPECT_EQ(model.ListMenuItemID.size(), kGadgets);
  EXPECT_EQ(ToUtf8(model.ListGadgetID.back().Name), "B" + std::to_string(kGadgets - 1));
}

}  // namespace
}  // namespace corvane
