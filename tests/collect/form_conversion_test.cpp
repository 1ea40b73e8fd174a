#include "collect/form_conversion.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "analysis/pb_reader.h"
#include "analysis/scan.h"
#include "analysis/source_loading.h"
#include "collect/inline_images.h"
#include "run/corpus_util.h"
#include "test_util.h"

namespace corvane {
namespace {

using Lines = LineList;
using testing::TempDir;
using testing::WriteBytes;

// The separator block that follows every procedure.
Lines Separator() { return {U"", Line(kSeparatorLine), U""}; }

Lines Concat(std::initializer_list<Lines> parts) {
  Lines all;
  for (const Lines& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// Converts the given files (name, bytes) of a fresh project directory, in order.
class ConvertFormFilesTest : public ::testing::Test {
 protected:
  void Add(const std::string& name, const std::string& bytes) {
    std::filesystem::create_directories(std::filesystem::path(dir_ / name).parent_path());
    WriteBytes(dir_ / name, bytes);
    model_.ListCommonFile.push_back(FromUtf8(dir_ / name));
  }
  void Convert() { conversion_ = ConvertFormFiles(model_, dir_.path(), log_); }
  // The converted line of `line` standing alone in a procedure of the file `name`.
  Text ConvertOne(const std::string& name, const std::string& line) {
    model_ = SourceModel{};
    Add(name, "Procedure X()\n" + line + "\nEndProcedure\n");
    Convert();
    return model_.LinesSource.at(1).text();
  }

  TempDir dir_;
  SourceModel model_;
  RecordingLog log_;
  FormConversion conversion_;
};

TEST_F(ConvertFormFilesTest, FormFileConversionTable) {
  const struct {
    const char* line;
    const char* expected;
  } cases[] = {
      {"Procedure OpenWindow_0(x = 0, y = 0, width = 600, height = 400)",
       "Procedure Open_Window_0(x = 0, y = 0, width = 600, height = 400)"},
      {"  CreateMenu(0, WindowID(Window_0))", "  CreateMenu(#Menu, WindowID(Window_0))"},
      {"  CreateToolBar(0, WindowID(Window_0))", "  CreateToolbar(#ToolBar, WindowID(Window_0))"},
      {"  ToolBarToolTip(0, 1, \"Tip\")", "  ToolBarToolTip(#ToolBar, 1, \"Tip\")"},
      {"  h = ToolBarHeight(0)", "  h = ToolBarHeight(#ToolBar)"},
      {"  GetToolBarButtonState(0, 1)", "  GetToolBarButtonState(#ToolBar, 1)"},
      {"  SetToolBarButtonState(0, 1, 1)", "  SetToolBarButtonState(#ToolBar, 1, 1)"},
      {"  CreateStatusBar(0, WindowID(Window_0))",
       "  CreateStatusBar(#StatusBar, WindowID(Window_0))"},
      {"  StatusBarText(0, 0, \"Ready\")", "  StatusBarText(#StatusBar, 0, \"Ready\")"},
      {"  StatusBarImage(0, 1, ImageID(0))", "  StatusBarImage(#StatusBar, 1, ImageID(0))"},
      {"  StatusBarProgress(0, 2, 50)", "  StatusBarProgress(#StatusBar, 2, 50)"},
      {"  y = StatusBarHeight(0) + MenuHeight()",
       "  y = StatusBarHeight(#StatusBar) + MenuHeight()"},
      // Case is ignored in the search; the replacement is written as in the table.
      {"  createstatusbar(0, WindowID(W))", "  CreateStatusBar(#StatusBar, WindowID(W))"},
      {"  CREATETOOLBAR(0, x)", "  CreateToolbar(#ToolBar, x)"},
      // Every occurrence on a line; only the number 0.
      {"  StatusBarText(0, 0, \"a\") : StatusBarText(0, 1, \"b\")",
       "  StatusBarText(#StatusBar, 0, \"a\") : StatusBarText(#StatusBar, 1, \"b\")"},
      {"  CreateMenu(1, WindowID(Window_0))", "  CreateMenu(1, WindowID(Window_0))"},
      {"  CreateMenu(#Main, WindowID(Window_0))", "  CreateMenu(#Main, WindowID(Window_0))"},
      // A typed window-opening procedure gets the Open_ name as well.
      {"Procedure.i OpenWindow_0(x = 0)", "Procedure.i Open_Window_0(x = 0)"},
      {"procedurec.l openMain()", "procedurec.l Open_Main()"},
      {"Procedure.i Open_Main()", "Procedure.i Open_Main()"},
      {"Procedure.i Opener()", "Procedure.i Open_er()"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ToUtf8(ConvertOne("Form.pbf", c.line)), c.expected) << c.line;
  }
}

TEST_F(ConvertFormFilesTest, ConversionOnlyForFormFilesInAnyCase) {
  const std::string line = "  CreateMenu(0, WindowID(Window_0))";
  EXPECT_EQ(ConvertOne("Form.PbF", line), U"  CreateMenu(#Menu, WindowID(Window_0))");
  EXPECT_EQ(ConvertOne("Form.pb", line), T(line));
  EXPECT_EQ(ConvertOne("Form.pbi", line), T(line));
  EXPECT_EQ(ConvertOne("pbf", line), T(line));
}

TEST_F(ConvertFormFilesTest, OnlyProcedureLinesAreTakenEachFollowedByASeparator) {
  Add("Form.pb",
      "; header comment\n"
      "Enumeration\n  #Main\nEndEnumeration\n"
      "Declare Helper()\n"
      "Procedure Open_Main()\n"
      "  OpenWindow(#Main, 0, 0, 100, 100, \"Main\")\n"
      "  ProcedureReturn 1\n"
      "EndProcedure\n"
      "; between\n"
      "Global x\n"
      "Procedure.i Calc()\n"
      "  ProcedureReturn 2\n"
      "EndProcedure\n"
      "procedure lower()\n"
      "endprocedure\n"
      "ProcedureC.s Named()\n"
      "EndProcedure\n"
      "ProcedureDLL Exported()\n"
      "EndProcedure\n"
      "  ProcedureReturn 3\n"
      "Debug x\n");
  Convert();
  // Heads with a return type or a calling convention open a procedure too; ProcedureReturn does
  // not.
  EXPECT_EQ(model_.LinesSource,
            Concat({{U"Procedure Open_Main()", U"  OpenWindow(#Main, 0, 0, 100, 100, \"Main\")",
                     U"  ProcedureReturn 1", U"EndProcedure"},
                    Separator(),
                    {U"Procedure.i Calc()", U"  ProcedureReturn 2", U"EndProcedure"},
                    Separator(),
                    {U"procedure lower()", U"endprocedure"},
                    Separator(),
                    {U"ProcedureC.s Named()", U"EndProcedure"},
                    Separator(),
                    {U"ProcedureDLL Exported()", U"EndProcedure"},
                    Separator()}));
  EXPECT_TRUE(log_.lines.empty());
}

// The words in a string or a comment start and end nothing: a button's text ended the procedure
// and lost the rest of the form code, a comment outside began one and took top-level lines in.
TEST_F(ConvertFormFilesTest, WordsInStringsAndCommentsStartAndEndNothing) {
  Add("Form.pb",
      "; Images of the procedure above\n"
      "Global x\n"
      "Procedure Open_Main()\n"
      "  ButtonGadget(#B, 0, 0, 90, 22, \"Call EndProcedure\")\n"
      "  ; EndProcedure comes later\n"
      "  TextGadget(#T, 0, 30, 90, 22, \"x\") : x = 1\n"
      "EndProcedure ; Procedure Next()\n"
      "Debug \"Procedure Y()\"\n"
      "Procedure A() : EndProcedure\n");
  Convert();
  EXPECT_EQ(
      model_.LinesSource,
      Concat({{U"Procedure Open_Main()", U"  ButtonGadget(#B, 0, 0, 90, 22, \"Call EndProcedure\")",
               U"  ; EndProcedure comes later", U"  TextGadget(#T, 0, 30, 90, 22, \"x\") : x = 1",
               U"EndProcedure ; Procedure Next()"},
              Separator(),
              {U"Procedure A() : EndProcedure"},
              Separator()}));
}

TEST_F(ConvertFormFilesTest, FilesAreTakenInListOrderAndTheFlagStartsClearInEach) {
  Add("B.pb", "Procedure B()\n  b()\n");  // never closed
  Add("A.pb", "  Stray()\nProcedure A()\nEndProcedure\n");
  Convert();
  EXPECT_EQ(model_.LinesSource,
            Concat({{U"Procedure B()", U"  b()", U"Procedure A()", U"EndProcedure"}, Separator()}));
}

TEST_F(ConvertFormFilesTest, ImageAndFontRecordsOutsideProcedures) {
  Add("Form.pbf",
      "Img_0 = LoadImage(#Img_0, \"icons/open.png\")\n"
      "; LoadImage(#Img_1, \"x.png\")\n"
      "LoadImage(#Img_2, \"x.png\") ; loaded twice\n"
      "loadimage( #Img_3 ,\"x.png\")\n"
      "LoadImage(#Img_4, File$)\n"             // no quotes: the line is kept
      "LoadImage(#Img_5)\n"                    // no comma: no record
      "LoadImage(#Img_7, Dir$ + \"x.png\")\n"  // no plain string: no File either
      "Debug \"a\" : LoadImage(#Img_6, p)\n"   // quotes outside the call give no File
      "x = LoadImage(\n"                       // nothing after the parenthesis
      "LoadFont(#Font_Big, \"Arial\", 16)\n"
      "; LoadFont(#Font_Off, \"Arial\", 8)\n"
      "LoadFont(#Font_Bad)\n"
      "Procedure Open_Main()\n"
      "  LoadFont(#Font_In, \"Arial\", 9)\n"
      "  LoadImage(#Img_In, \"in.png\")\n"
      "EndProcedure : LoadImage(#Img_End, \"end.png\")\n");
  Convert();
  const std::vector<std::pair<Text, Text>> expected_images = {{U"#Img_0", U"icons/open.png"},
                                                              {U"#Img_2", U"x.png"},
                                                              {U" #Img_3 ", U"x.png"},
                                                              {U"#Img_4", U""},
                                                              {U"#Img_7", U""},
                                                              {U"#Img_6", U""},
                                                              {U"#Img_End", U"end.png"}};
  std::vector<std::pair<Text, Text>> images;
  for (const ImageRecord& r : model_.ListImage) images.emplace_back(r.Name, r.File);
  EXPECT_EQ(images, expected_images);
  EXPECT_EQ(model_.ListImage[0].Line, U"");
  EXPECT_EQ(model_.ListImage[3].Line, U"LoadImage(#Img_4, File$)");
  EXPECT_EQ(model_.ListImage[5].Line, U"Debug \"a\" : LoadImage(#Img_6, p)");
  ASSERT_EQ(model_.ListFont.size(), 1u);
  EXPECT_EQ(model_.ListFont[0].Name, U"#Font_Big");
  EXPECT_EQ(model_.ListFont[0].Line, U"LoadFont(#Font_Big, \"Arial\", 16)");
  EXPECT_EQ(model_.LinesSource.size(), 4u + Separator().size());
}

// #PB_Any or a number gives an image or font no constant: its line is kept, not enumerated.
TEST_F(ConvertFormFilesTest, UnnamedImagesAndFontsKeepTheirLines) {
  Add("Form.pbf",
      "Img_0 = LoadImage(#PB_Any,\"C:\\icons\\open.png\")\n"
      "LoadImage( 0 , \"zero.bmp\")\n"
      "LoadImage(#Img_1, \"one.png\")\n"
      "LoadFont(0, \"Arial\", 10)\n"
      "Font_1 = LoadFont(#pb_any, \"Mono\", 9)\n"
      "LoadFont(#Font_2, \"Sans\", 8)\n");
  Convert();
  ASSERT_EQ(model_.ListImage.size(), 1u);
  EXPECT_EQ(model_.ListImage[0].Name, U"#Img_1");
  ASSERT_EQ(model_.ListUnnamedImage.size(), 2u);
  EXPECT_EQ(model_.ListUnnamedImage[0].File, U"C:\\icons\\open.png");
  EXPECT_EQ(model_.ListUnnamedImage[0].Line, U"Img_0 = LoadImage(#PB_Any,\"C:\\icons\\open.png\")");
  EXPECT_EQ(model_.ListUnnamedImage[1].Line, U"LoadImage( 0 , \"zero.bmp\")");
  ASSERT_EQ(model_.ListFont.size(), 1u);
  EXPECT_EQ(model_.ListFont[0].Name, U"#Font_2");
  EXPECT_EQ(model_.LinesUnnamedFonts,
            (Lines{U"LoadFont(0, \"Arial\", 10)", U"Font_1 = LoadFont(#pb_any, \"Mono\", 9)"}));
}

// A load inside another call is read from its own argument, not from the first "(" of the line:
// #PB_Any keeps the line as written; a constant keeps it too, so what the line declares stays.
TEST_F(ConvertFormFilesTest, LoadsInsideOtherCallsAreReadFromTheirOwnArgument) {
  Add("Form.pbf",
      "Define.i BigFont = FontID(LoadFont(#PB_Any, \"Arial\", 12))\n"
      "Define f = FontID(LoadFont(#Font_Small, \"Arial\", 8))\n"
      "Define Logo = ImageID(LoadImage(#PB_Any, \"logo.png\"))\n"
      "Define Named = ImageID(LoadImage(#Named, \"named.png\"))\n"
      "Plain = LoadImage(#Plain, \"plain.png\")\n");
  Convert();
  EXPECT_EQ(model_.LinesUnnamedFonts,
            (Lines{U"Define.i BigFont = FontID(LoadFont(#PB_Any, \"Arial\", 12))"}));
  ASSERT_EQ(model_.ListFont.size(), 1u);
  EXPECT_EQ(model_.ListFont[0].Name, U"#Font_Small");
  ASSERT_EQ(model_.ListUnnamedImage.size(), 1u);
  EXPECT_EQ(model_.ListUnnamedImage[0].Line,
            U"Define Logo = ImageID(LoadImage(#PB_Any, \"logo.png\"))");
  ASSERT_EQ(model_.ListImage.size(), 2u);
  EXPECT_EQ(model_.ListImage[0].Name, U"#Named");
  EXPECT_EQ(model_.ListImage[0].Line, U"Define Named = ImageID(LoadImage(#Named, \"named.png\"))");
  EXPECT_EQ(model_.ListImage[1].Name, U"#Plain");
  EXPECT_EQ(model_.ListImage[1].Line, U"");
}

// Loads outside procedures keep the compiler blocks they stand in; a load in a block statement
// (`If LoadFont(...)`) is carried as the call alone, with a note; a constant loaded again (one
// file per system) is enumerated once, its further loads kept with their own blocks.
TEST_F(ConvertFormFilesTest, LoadsKeepTheirCompilerBlocksAndLeaveBlockStatements) {
  Add("Form.pbf",
      "CompilerIf #PB_Compiler_OS = #PB_OS_Windows\n"
      "  LoadFont(#Font_UI, \"Segoe UI\", 9)\n"
      "  LoadImage(#Img_Icon, \"icon.ico\")\n"
      "CompilerElse\n"
      "  LoadFont(#Font_UI, \"DejaVu Sans\", 9)\n"
      "  LoadImage(#Img_Icon, \"icon.png\")\n"
      "  Img_Any = LoadImage(#PB_Any, File$)\n"
      "CompilerEndIf\n"
      "CompilerSelect #PB_Compiler_OS\n"
      "  CompilerCase #PB_OS_Linux\n"
      "    Small = LoadFont(#PB_Any, \"Mono\", 7)\n"
      "CompilerEndSelect\n"
      "If LoadFont(#Font2, \"Arial\", 12) ; big\n"
      "  SetGadgetFont(#PB_Default, FontID(#Font2))\n"
      "EndIf\n"
      "If LoadImage(#PB_Any, \"a.png\")\n"
      "EndIf\n"
      "LoadImage(#Img_Logo, \"logo.png\")\n"
      "CatchImage(#Img_Logo, ?Logo)\n"
      "DataSection\n  Logo: : IncludeBinary \"logo.png\"\nEndDataSection\n");
  Convert();
  const Lines windows = {U"CompilerIf #PB_Compiler_OS = #PB_OS_Windows"};
  const Lines other = {U"CompilerIf #PB_Compiler_OS = #PB_OS_Windows", U"CompilerElse"};
  const Lines end_if = {U"CompilerEndIf"};
  ASSERT_EQ(model_.ListFont.size(), 2u);
  EXPECT_EQ(model_.ListFont[0].Name, U"#Font_UI");
  EXPECT_EQ(model_.ListFont[0].Line, U"  LoadFont(#Font_UI, \"Segoe UI\", 9)");
  EXPECT_EQ(model_.ListFont[0].Before, windows);
  EXPECT_EQ(model_.ListFont[0].After,
            Concat({end_if, other, {U"  LoadFont(#Font_UI, \"DejaVu Sans\", 9)"}, end_if}));
  EXPECT_EQ(model_.ListFont[1].Line, U"LoadFont(#Font2, \"Arial\", 12)");
  EXPECT_TRUE(model_.ListFont[1].Before.empty());
  EXPECT_EQ(model_.LinesUnnamedFonts,
            (Lines{U"CompilerSelect #PB_Compiler_OS", U"CompilerCase #PB_OS_Linux",
                   U"    Small = LoadFont(#PB_Any, \"Mono\", 7)", U"CompilerEndSelect"}));
  ASSERT_EQ(model_.ListImage.size(), 2u);
  // Loaded from disk and caught as well: one constant, the catch after the load.
  ASSERT_EQ(model_.ListImage[1].Reloads.size(), 1u);
  EXPECT_EQ(model_.ListImage[1].Reloads[0].Line, U"CatchImage(#Img_Logo, ?Logo)");
  const ImageRecord& icon = model_.ListImage[0];
  EXPECT_EQ(icon.File, U"icon.ico");
  EXPECT_EQ(icon.Before, windows);
  EXPECT_EQ(icon.After, end_if);
  ASSERT_EQ(icon.Reloads.size(), 1u);
  EXPECT_EQ(icon.Reloads[0].File, U"icon.png");
  EXPECT_EQ(icon.Reloads[0].Line, U"");
  EXPECT_EQ(icon.Reloads[0].Before, other);
  ASSERT_EQ(model_.ListUnnamedImage.size(), 2u);
  EXPECT_EQ(model_.ListUnnamedImage[0].Line, U"  Img_Any = LoadImage(#PB_Any, File$)");
  EXPECT_EQ(model_.ListUnnamedImage[0].File, U"");
  EXPECT_EQ(model_.ListUnnamedImage[0].Before, other);
  EXPECT_EQ(model_.ListUnnamedImage[1].Line, U"LoadImage(#PB_Any, \"a.png\")");
  EXPECT_EQ(model_.ListUnnamedImage[1].File, U"a.png");
  const std::string path = dir_ / "Form.pbf";
  EXPECT_EQ(log_.lines,
            (std::vector<Text>{
                U" -> Note: If LoadFont(#Font2, \"Arial\", 12) ; big of " + FromUtf8(path) +
                    U" is carried into CommonFile.pb as LoadFont(#Font2, \"Arial\", 12): the "
                    U"block it opens is not carried along, so the font is loaded whatever the "
                    U"call returns",
                U" -> Note: If LoadImage(#PB_Any, \"a.png\") of " + FromUtf8(path) +
                    U" is carried into CommonFile.pb as LoadImage(#PB_Any, \"a.png\"): the "
                    U"block it opens is not carried along, so the image is loaded whatever the "
                    U"call returns"}));
}

// The designer's Global lines outside procedures are kept (form files only); an indented one and
// one in lower case count, a "Globals" word or a Global inside a procedure does not.
TEST_F(ConvertFormFilesTest, GlobalLinesOfFormFiles) {
  const std::string text =
      "Global Window_0, Button_0\n"
      "  global.i Img_0 ; images\n"
      "Globals = 1\n"
      "Global Img = LoadImage(#PB_Any, \"logo.png\")\n"
      "Global Big = LoadFont(#PB_Any, \"Arial\", 16)\n"
      "Procedure OpenWindow_0()\n"
      "  Global Inner\n"
      "EndProcedure\n";
  Add("Form.pbf", text);
  Add("Other.pb", text);
  Convert();
  EXPECT_EQ(model_.LinesGlobals,
            (Lines{U"Global Window_0, Button_0", U"  global.i Img_0 ; images"}));
  // A Global line that loads lands once, as a loading line with its Global (once per file here).
  ASSERT_EQ(model_.ListUnnamedImage.size(), 2u);
  EXPECT_EQ(model_.ListUnnamedImage[0].Line, U"Global Img = LoadImage(#PB_Any, \"logo.png\")");
  EXPECT_EQ(model_.LinesUnnamedFonts[0], U"Global Big = LoadFont(#PB_Any, \"Arial\", 16)");
}

// Inline images: the form's CatchImage lines outside procedures and the DataSections that hold
// their bytes are carried, the IncludeBinary names as they resolve from the project directory; a
// catch whose data cannot be found is noted and left out.
TEST_F(ConvertFormFilesTest, InlineImagesAreCarriedWithTheirData) {
  Add("Forms/Form.pbf",
      "Global Img_0\n"
      "Img_0 = CatchImage(#PB_Any,?Img_0)\n"
      "CatchImage(#Img_1, ?Img_1)\n"
      "; CatchImage(#Img_Old, ?Img_Old)\n"
      "CatchImage(#Img_Lost, ?Img_Lost)\n"
      "CatchImage(#Img_Mem, *Memory)\n"
      "Procedure OpenWindow_0()\n"
      "  CatchImage(2, ?Img_2, ?Img_2_End - ?Img_2)\n"
      "  CatchImage(3, ?Nowhere)\n"
      "EndProcedure\n"
      "DataSection\n"
      "  Img_0: : IncludeBinary \"icons\\open.png\" ; Windows names\n"
      "  Img_1: : IncludeBinary \"/abs/logo.png\"\n"
      "EndDataSection\n"
      "DataSection\n"
      "  Unused: : Data.l 1\n"
      "EndDataSection\n"
      "DataSection\n"
      "  Img_2:\n"
      "  IncludeBinary \"../art/\" + \"two.png\"\n"
      "  Img_2_End:\n"
      "EndDataSection\n");
  Convert();
  ASSERT_EQ(model_.ListImage.size(), 1u);
  EXPECT_EQ(model_.ListImage[0].Name, U"#Img_1");
  EXPECT_EQ(model_.ListImage[0].File, U"/abs/logo.png");
  EXPECT_EQ(model_.ListImage[0].Line, U"CatchImage(#Img_1, ?Img_1)");
  ASSERT_EQ(model_.ListUnnamedImage.size(), 1u);
  EXPECT_EQ(model_.ListUnnamedImage[0].File, U"Forms\\icons\\open.png");
  EXPECT_EQ(model_.ListUnnamedImage[0].Line, U"Img_0 = CatchImage(#PB_Any,?Img_0)");
  EXPECT_EQ(model_.LinesGlobals, (Lines{U"Global Img_0"}));
  EXPECT_EQ(
      model_.LinesImageData,
      (Lines{U"DataSection", U"  Img_0: : IncludeBinary \"Forms\\icons\\open.png\" ; Windows names",
             U"  Img_1: : IncludeBinary \"/abs/logo.png\"", U"EndDataSection", U"DataSection",
             U"  Img_2:", U"  IncludeBinary \"../art/\" + \"two.png\"", U"  Img_2_End:",
             U"EndDataSection"}));
  const Text path = FromUtf8(dir_ / "Forms/Form.pbf");
  EXPECT_EQ(log_.lines,
            (std::vector<Text>{
                U" -> Note: CatchImage(#Img_Lost, ?Img_Lost) of " + path +
                    U" is not carried into CommonFile.pb: no DataSection of that file holds its "
                    U"data; the image is not loaded by the generated program",
                U" -> Note: CatchImage(#Img_Mem, *Memory) of " + path +
                    U" is not carried into CommonFile.pb: its data is read from no label "
                    U"(?Label); the image is not loaded by the generated program",
                U" -> Note: CatchImage(3, ?Nowhere) of " + path +
                    U" reads a label that no DataSection of that file defines, so CommonFile.pb "
                    U"does not define it either",
                U" -> Note: IncludeBinary \"../art/\" + \"two.png\" of " + path +
                    U" names its file by an expression, carried as written: it may not resolve "
                    U"from the directory of CommonFile.pb"}));
}

TEST(RelativeIncludeNameTest, NamesResolveFromTheProjectDirectory) {
  const struct {
    const char* file;
    const char* from;
    const char* to;
    const char* expected;
  } cases[] = {
      {"icons/open.png", "/p/", "/p/", "icons/open.png"},
      {"./icons/open.png", "/p/", "/p/", "./icons/open.png"},
      {"icons/open.png", "/p/Forms/", "/p/", "Forms/icons/open.png"},
      {"icons\\open.png", "/p/Forms/", "/p/", "Forms\\icons\\open.png"},
      {"../art/logo.jpg", "/p/Forms/", "/p/", "art/logo.jpg"},
      {"logo.jpg", "/elsewhere/forms/", "/p/", "../elsewhere/forms/logo.jpg"},
      {"logo.jpg", "/p/./Forms/../", "/p/", "logo.jpg"},
      {"/abs/logo.png", "/p/Forms/", "/p/", "/abs/logo.png"},
      {"C:\\art\\logo.png", "/p/Forms/", "/p/", "C:\\art\\logo.png"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ToUtf8(RelativeIncludeName(FromUtf8(c.file), c.from, c.to)), c.expected) << c.file;
  }
}

// The designer's <window>_Events(event) procedure is left out of the form code, with a note, and
// its cases are kept for the handlers.
TEST_F(ConvertFormFilesTest, DesignerEventProcedureIsLeftOut) {
  Add("Game.pbf",
      "Declare NewGame(EventType)\n"
      "Declare.i Quit()\n"
      "Procedure ResizeGadgetsWindow_0()\n"
      "EndProcedure\n"
      "Procedure OpenWindow_0(x = 0)\n"
      "  OpenWindow(#Window_0, x, 0, 10, 10, \"T\")\n"
      "EndProcedure\n"
      "Procedure window_0_events(Event)\n"
      "  Select event\n"
      "    Case #PB_Event_SizeWindow : ResizeGadgetsWindow_0()\n"
      "    Case #PB_Event_Menu\n"
      "      Select EventMenu()\n"
      "        Case #MENU_NEW : NewGame (EventType()) ; Quit() in a comment\n"
      "        Case #MENU_QUIT : ProcedureReturn Quit()\n"
      "      EndSelect\n"
      "  EndSelect\n"
      "EndProcedure\n"
      "Procedure Window_1_Events(event)\n"  // no such window: kept
      "EndProcedure\n"
      "Procedure Window_0_Events(event, x)\n"  // another head: kept
      "EndProcedure\n");
  Add("Main.pb", "Procedure Window_0_Events(event)\nEndProcedure\n");  // not a form file
  Convert();
  EXPECT_TRUE(log_.lines.empty());
  NoteLeftOutProcedures(conversion_, log_);
  const Text path = FromUtf8(dir_ / "Game.pbf");
  EXPECT_EQ(log_.lines,
            std::vector<Text>{U" -> Note: Procedure window_0_events(event) of " + path +
                              U" left out of the form code, EventMain.pb dispatches the events; "
                              U"the calls of its cases go into the new handlers"});
  ASSERT_EQ(conversion_.left_out.size(), 1u);
  const LeftOutProcedure& left = conversion_.left_out[0];
  EXPECT_EQ(left.window, U"window_0");
  ASSERT_EQ(left.events.cases.size(), 2u);
  EXPECT_EQ(left.events.cases[0].target, WiredTo::kSize);
  EXPECT_EQ(left.events.cases[0].body, std::vector<Text>{U"  ResizeGadgetsWindow_0()"});
  EXPECT_EQ(left.events.cases[1].object, U"MENU_NEW");
  EXPECT_EQ(left.events.cases[1].body, std::vector<Text>{U"  NewGame (EventType())"});
  ASSERT_EQ(left.events.left.size(), 1u);
  EXPECT_EQ(left.events.left[0].statements, std::vector<Text>{U"ProcedureReturn Quit()"});
  EXPECT_EQ(model_.LinesSource,
            Concat({{U"Procedure ResizeGadgetsWindow_0()", U"EndProcedure"},
                    Separator(),
                    {U"Procedure Open_Window_0(x = 0)",
                     U"  OpenWindow(#Window_0, x, 0, 10, 10, \"T\")", U"EndProcedure"},
                    Separator(),
                    {U"Procedure Window_1_Events(event)", U"EndProcedure"},
                    Separator(),
                    {U"Procedure Window_0_Events(event, x)", U"EndProcedure"},
                    Separator(),
                    {U"Procedure Window_0_Events(event)", U"EndProcedure"},
                    Separator()}));
}

// Text without a mark is read as single-byte text: with a note when it looks like UTF-8, and with
// another, naming its first line with a byte above 127, when it does not.
TEST_F(ConvertFormFilesTest, UnmarkedUtf8GetsANote) {
  Add("Utf8.pbf", "Procedure A()\n  Debug \"Dots \xE2\x86\x92 Canvas\"\nEndProcedure\n");
  Add("Latin.pbf", "Procedure B()\n  Debug \"\xC4\"\nEndProcedure\n");
  Add("Ascii.pbf", "Procedure C()\nEndProcedure\n");
  Convert();
  EXPECT_EQ(log_.lines,
            (std::vector<Text>{UnmarkedUtf8Note(FromUtf8(dir_ / "Utf8.pbf")),
                               UnmarkedSingleByteNote(FromUtf8(dir_ / "Latin.pbf"), 2)}));
  EXPECT_EQ(model_.LinesSource[1], U"  Debug \"Dots \u00E2\u0086\u0092 Canvas\"");
}

// Without a common file's form code the run would take its objects for vanished: the first file
// that cannot be read ends the conversion with a stop line and a recorded failure.
TEST_F(ConvertFormFilesTest, UnreadableFileStopsTheConversion) {
  const struct {
    const char* name;
    std::string path;
    std::string reason;
  } cases[] = {
      {"missing", dir_ / "Missing.pbf", "No such file or directory"},
      {"directory", dir_.path(), "Is a directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    model_ = SourceModel{};
    RecordingLog log;
    Add("A.pbf", "Procedure OpenA()\nEndProcedure\n");
    model_.ListCommonFile.push_back(FromUtf8(c.path));
    Add("B.pb", "Procedure B()\nEndProcedure\n");
    EXPECT_EQ(ConvertFormFiles(model_, dir_.path(), log).unreadable, c.path);
    EXPECT_EQ(log.lines,
              std::vector<Text>{U" -> Error: Cannot read common file " + FromUtf8(c.path) + U" / " +
                                FromUtf8(c.reason) + U" Stop!"});
    ASSERT_EQ(log.Failures().size(), 1u);
    EXPECT_EQ(log.Failures()[0].path, c.path);
    EXPECT_EQ(log.Failures()[0].reason, c.reason);
    EXPECT_EQ(model_.LinesSource, Concat({{U"Procedure Open_A()", U"EndProcedure"}, Separator()}));
  }
}

TEST_F(ConvertFormFilesTest, MarkedFileIsDecoded) {
  // UTF-16 LE with CR LF: "Procedure OpenÄ()", "EndProcedure".
  std::string bytes = "\xFF\xFE";
  for (char32_t c : Text(U"Procedure Open\u00C4()\r\nEndProcedure\r\n")) {
    bytes += static_cast<char>(c & 0xFF);
    bytes += static_cast<char>(c >> 8);
  }
  Add("Form.pbf", bytes);
  Add("Latin.pb", "Procedure \xC4()\nEndProcedure\n");
  Convert();
  EXPECT_EQ(model_.LinesSource, Concat({{U"Procedure Open_\u00C4()", U"EndProcedure"},
                                        Separator(),
                                        {U"Procedure \u00C4()", U"EndProcedure"},
                                        Separator()}));
}

// Real form files: every EndProcedure line gives one separator block, except those of the
// designer's event procedures, which are left out with a note; the log holds notes only; no line
// of a form file's procedures keeps a numbered menu, toolbar or status bar.
TEST(ConvertFormFilesCorpusTest, RealFormFiles) {
  const std::vector<std::filesystem::path> files = testing::CorpusFiles();
  FAIL_WITHOUT_CORPUS(files);
  for (const std::filesystem::path& path : files) {
    const std::string ext = path.extension().string();
    if (ext != ".pbf" && ext != ".pb" && ext != ".pbi") continue;
    SourceModel model;
    RecordingLog log;
    model.ListCommonFile.push_back(FromUtf8(path.string()));
    NoteLeftOutProcedures(ConvertFormFiles(model, path.parent_path().string() + "/", log), log);
    size_t left_out = 0;
    for (const Text& line : log.lines) {
      EXPECT_EQ(line.rfind(U" -> Note: ", 0), 0u) << ToUtf8(line);
      left_out += line.find(U"left out of the form code") != Text::npos;
    }
    TextFile file;
    ASSERT_TRUE(ReadTextFile(path.string(), file));
    size_t ends = 0;
    // A commented-out EndProcedure ends nothing.
    for (const Text& line : ToTexts(file.lines)) {
      ends += FindNoCase(TextView(line).substr(0, pb::CodeEnd(line)), U"ENDPROCEDURE", 1) != 0;
    }
    size_t separators = 0;
    for (const Text& line : ToTexts(model.LinesSource)) {
      separators += line == kSeparatorLine;
      if (ext == ".pbf") {
        EXPECT_EQ(FindNoCase(line, U"CreateMenu(0", 1), 0u) << path;
        EXPECT_EQ(FindNoCase(line, U"CreateStatusBar(0", 1), 0u) << path;
      }
    }
    EXPECT_EQ(separators + left_out, ends) << path;
  }
}

}  // namespace
}  // namespace corvane
