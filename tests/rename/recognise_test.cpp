#include "rename/recognise.h"

#include <gtest/gtest.h>

#include <string>

#include "rename/constant_lists.h"

namespace corvane {
namespace {

TextList Lines(std::initializer_list<const char32_t*> lines) {
  TextList list;
  for (const char32_t* line : lines) list.emplace_back(TextView(line));
  return list;
}

// The gadget functions the form code below uses.
KeySet GadgetFunctions() {
  KeySet set;
  for (TextView name : {U"BUTTONGADGET", U"STRINGGADGET", U"TEXTGADGET", U"SPLITTERGADGET"})
    set.insert(Text(name));
  return set;
}

// The previous form code: every kind of object, in two windows.
const TextList kPrevious = Lines({
    U"Procedure OpenWin_Main(x = 0, y = 0, width = 400, height = 300)",
    U"  OpenWindow(#Win_Main, x, y, width, height, \"Main\", #PB_Window_SystemMenu)",
    U"  CreateMenu(#Win_Main_Menu, WindowID(#Win_Main))",
    U"  MenuTitle(\"File\")",
    U"  MenuItem(#Win_Main_Open, \"Open\")",
    U"  MenuItem(#Win_Main_Quit, \"Quit\")",
    U"  CreateToolBar(#Win_Main_Tools, WindowID(#Win_Main))",
    U"  ToolBarStandardButton(#Win_Main_New, #PB_ToolBarIcon_New)",
    U"  CreateStatusBar(#Win_Main_Status, WindowID(#Win_Main))",
    U"  ButtonGadget(#Win_Main_Ok, 10, 10, 100, 25, \"OK\")",
    U"  ButtonGadget(#Win_Main_Cancel, 120, 10, 100, 25, \"Cancel\")",
    U"  StringGadget(#Win_Main_Name, 10, 40, 200, 20, \"\") : SetGadgetText(#Win_Main_Name, "
    U"\"Name\")",
    U"  SplitterGadget(#Win_Main_Split, 0, 70, 400, 200, #Win_Main_Ok, #Win_Main_Cancel)",
    U"EndProcedure",
    U"Procedure OpenWin_About(x = 0, y = 0, width = 200, height = 100)",
    U"  OpenWindow(#Win_About, x, y, width, height, \"About\")",
    U"  ButtonGadget(#Win_About_Ok, 10, 10, 100, 25, \"OK\")",
    U"EndProcedure",
});

// `previous` with each (from, to) replaced wherever it stands: the form as saved again.
TextList Edited(const TextList& previous,
                std::initializer_list<std::pair<TextView, TextView>> edits) {
  TextList lines;
  for (const Line& line : previous) {
    Text text = line.text();
    for (const auto& [from, to] : edits) {
      for (size_t at = text.find(from); at != Text::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
      }
    }
    lines.emplace_back(text);
  }
  return lines;
}

// Recognises kind by kind as step 2 does, each kind against the names that differ.
std::vector<ReplaceRecord> RecogniseAll(const TextList& previous, const TextList& current) {
  std::vector<ReplaceRecord> pairs;
  const KeySet functions = GadgetFunctions();
  for (int kind = kKindWindow; kind <= kKindGadget; ++kind) {
    const auto old_objects = FormObjectsOf(previous, kind, functions);
    const auto new_objects = FormObjectsOf(current, kind, functions);
    NameList vanished, added;
    for (const FormObject& o : old_objects) {
      bool kept = false;
      for (const FormObject& n : new_objects) kept = kept || n.name == o.name;
      if (!kept) vanished.push_back(o.name);
    }
    for (const FormObject& n : new_objects) {
      bool kept = false;
      for (const FormObject& o : old_objects) kept = kept || n.name == o.name;
      if (!kept) added.push_back(n.name);
    }
    for (ReplaceRecord& pair :
         RecognisePairs(kind, old_objects, new_objects, vanished, added).pairs) {
      pairs.push_back(std::move(pair));
    }
  }
  return pairs;
}

std::string Describe(const std::vector<ReplaceRecord>& pairs) {
  std::string text;
  for (const ReplaceRecord& pair : pairs) {
    text += std::to_string(pair.Kind) + ":" + ToUtf8(pair.Old) + ">" + ToUtf8(pair.New) + " ";
  }
  return text;
}

TEST(RecogniseTest, PureRenamesOfEveryKindAndTheUncertainCasesLeftAlone) {
  struct Case {
    const char* what;
    std::initializer_list<std::pair<TextView, TextView>> edits;
    std::string pairs;
  };
  const Case cases[] = {
      {"window", {{U"OpenWindow(#Win_Main,", U"OpenWindow(#Win_Start,"}}, "1:Win_Main>Win_Start "},
      {"menu", {{U"#Win_Main_Menu", U"#Win_Main_Bar"}}, "2:Win_Main_Menu>Win_Main_Bar "},
      {"menu item", {{U"#Win_Main_Open", U"#Win_Main_Load"}}, "3:Win_Main_Open>Win_Main_Load "},
      {"toolbar button",
       {{U"#Win_Main_New", U"#Win_Main_Fresh"}},
       "3:Win_Main_New>Win_Main_Fresh "},
      {"status bar", {{U"#Win_Main_Status", U"#Win_Main_Bar"}}, "4:Win_Main_Status>Win_Main_Bar "},
      {"toolbar", {{U"#Win_Main_Tools", U"#Win_Main_Tb"}}, "5:Win_Main_Tools>Win_Main_Tb "},
      {"gadget", {{U"#Win_Main_Ok", U"#Win_Main_Apply"}}, "6:Win_Main_Ok>Win_Main_Apply "},
      // The name is masked wherever the line names it.
      {"named twice on its line",
       {{U"#Win_Main_Name,", U"#Win_Main_User,"}},
       "6:Win_Main_Name>Win_Main_User "},
      // A line that names a renamed gadget pairs once that gadget is paired.
      {"a splitter renamed with a gadget of it",
       {{U"#Win_Main_Ok", U"#Win_Main_Apply"}, {U"#Win_Main_Split", U"#Win_Main_Panes"}},
       "6:Win_Main_Ok>Win_Main_Apply 6:Win_Main_Split>Win_Main_Panes "},
      {"two at once",
       {{U"#Win_Main_Ok", U"#Win_Main_Apply"}, {U"#Win_Main_Name", U"#Win_Main_User"}},
       "6:Win_Main_Ok>Win_Main_Apply 6:Win_Main_Name>Win_Main_User "},
      {"renamed and moved", {{U"#Win_Main_Ok, 10, 10", U"#Win_Main_Apply, 12, 10"}}, ""},
      {"renamed and re-labelled",
       {{U"#Win_Main_Ok, 10, 10, 100, 25, \"OK\"", U"#Win_Main_Apply, 10, 10, 100, 25, \"Apply\""}},
       ""},
      {"renamed and made another gadget",
       {{U"StringGadget(#Win_Main_Name", U"TextGadget(#Win_Main_User"}},
       ""},
      {"deleted, and another line added",
       {{U"StringGadget(#Win_Main_Name, 10, 40", U"StringGadget(#Win_Main_User, 10, 70"}},
       ""},
      {"a menu item renamed and re-labelled",
       {{U"#Win_Main_Quit, \"Quit\"", U"#Win_Main_Exit, \"Exit\""}},
       ""},
      // The same line in two windows: each window's own rename.
      {"the same line in two windows",
       {{U"ButtonGadget(#Win_About_Ok", U"ButtonGadget(#Win_About_Yes"},
        {U"ButtonGadget(#Win_Main_Ok", U"ButtonGadget(#Win_Main_Yes"}},
       "6:Win_Main_Ok>Win_Main_Yes 6:Win_About_Ok>Win_About_Yes "},
      {"case only", {{U"#Win_Main_Ok", U"#Win_Main_OK"}}, "6:Win_Main_Ok>Win_Main_OK "},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Describe(RecogniseAll(kPrevious, Edited(kPrevious, c.edits))), c.pairs) << c.what;
  }
}

TEST(RecogniseTest, IdenticalLinesAreNotOneToOne) {
  // Two vanished buttons with the same line, two added: which is which cannot be told.
  const TextList previous = Lines({
      U"  OpenWindow(#W, 0, 0, 100, 100, \"W\")",
      U"  ButtonGadget(#W_A, 0, 0, 10, 10, \"X\")",
      U"  ButtonGadget(#W_B, 0, 0, 10, 10, \"X\")",
  });
  const TextList both = Edited(previous, {{U"#W_A", U"#W_C"}, {U"#W_B", U"#W_D"}});
  EXPECT_EQ(Describe(RecogniseAll(previous, both)), "");
  // One vanished, and its line added twice: not one to one either.
  TextList twice = Edited(previous, {{U"#W_B", U"#W_C"}});
  twice.emplace_back(U"  ButtonGadget(#W_D, 0, 0, 10, 10, \"X\")");
  EXPECT_EQ(Describe(RecogniseAll(previous, twice)), "");
  // One renamed while its twin keeps its name: the rename is the only one left.
  EXPECT_EQ(Describe(RecogniseAll(previous, Edited(previous, {{U"#W_B", U"#W_C"}}))), "6:W_B>W_C ");
}

TEST(RecogniseTest, LikelyNewNamesShareFunctionAndWindow) {
  const TextList previous = Lines({
      U"  OpenWindow(#W, 0, 0, 100, 100, \"W\")",
      U"  ButtonGadget(#W_Ok, 10, 10, 100, 25, \"OK\")",
  });
  const TextList current = Lines({
      U"  OpenWindow(#W, 0, 0, 100, 100, \"W\")",
      U"  StringGadget(#W_Field, 10, 10, 100, 25, \"OK\")",
      U"  ButtonGadget(#W_Far, 300, 300, 50, 25, \"Other\")",
      U"  ButtonGadget(#W_Apply, 10, 10, 100, 25, \"Apply\")",
  });
  const KeySet functions = GadgetFunctions();
  const Recognition found =
      RecognisePairs(kKindGadget, FormObjectsOf(previous, kKindGadget, functions),
                     FormObjectsOf(current, kKindGadget, functions), {U"W_Ok"},
                     {U"W_Field", U"W_Far", U"W_Apply"});
  EXPECT_TRUE(found.pairs.empty());
  ASSERT_EQ(found.likely.size(), 1u);
  EXPECT_EQ(found.likely[0].first, U"W_Ok");
  EXPECT_EQ(found.likely[0].second, (NameList{U"W_Apply", U"W_Far"}));
}

TEST(RecogniseTest, FormCodeSectionOnlyOfOurCommonFile) {
  const TextList ours = Lines({U"; Corvane Commonfile (Do Not Edit - Allways Overwrite)",
                               U"",
                               kSeparatorLine.data(),
                               U"",
                               U";- Window Constants",
                               U"",
                               kSeparatorLine.data(),
                               U"",
                               U"LoadFont(#F, \"A\", 9)",
                               U"",
                               kSeparatorLine.data(),
                               U"",
                               U"IncludeFile \"LoadLanguage.pb\"",
                               U"",
                               kSeparatorLine.data(),
                               U"",
                               U"Procedure OpenW()",
                               U"",
                               kSeparatorLine.data(),
                               U"",
                               U"Procedure OpenV()"});
  const TextList section = FormCodeSection(ours);
  ASSERT_EQ(section.size(), 5u);
  EXPECT_EQ(section.front(), U"Procedure OpenW()");
  EXPECT_EQ(section.back(), U"Procedure OpenV()");
  TextList theirs = ours;
  theirs.front() = Line(U"; my own CommonFile");
  EXPECT_TRUE(FormCodeSection(theirs).empty());
  EXPECT_TRUE(FormCodeSection({}).empty());
}

}  // namespace
}  // namespace corvane
