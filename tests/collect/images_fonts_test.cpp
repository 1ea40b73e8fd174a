#include "collect/images_fonts.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "collect/inline_images.h"

namespace corvane {
namespace {

using Lines = std::vector<std::string>;
using Images = std::vector<std::pair<std::string, std::string>>;  // {Name, File}

Lines Utf8(const TextList& lines) {
  Lines out;
  for (const Text& line : ToTexts(lines)) out.push_back(ToUtf8(line));
  return out;
}

SourceModel ModelWith(const Lines& source, const Images& images = {}) {
  SourceModel model;
  for (const std::string& line : source) model.LinesSource.emplace_back(T(line));
  for (const auto& [name, file] : images) model.ListImage.push_back({T(name), T(file), {}});
  return model;
}

Images RecordsOf(const SourceModel& model) {
  Images out;
  for (const ImageRecord& r : model.ListImage) out.push_back({ToUtf8(r.Name), ToUtf8(r.File)});
  return out;
}

TEST(BuildFontSectionTest, FontLinesBetweenHeadAndEmptyLine) {
  SourceModel model;
  BuildFontSection(model);
  EXPECT_EQ(Utf8(model.LinesFonts), (Lines{";- Load Font", ""}));
  model.ListFont.push_back({T("#Font_A"), T("  LoadFont(#Font_A, \"Arial\", 10)")});
  model.ListFont.push_back({T("#Font_B"), T("LoadFont(#Font_B, \"Mono\", 9)")});
  BuildFontSection(model);
  EXPECT_EQ(Utf8(model.LinesFonts), (Lines{";- Load Font", "  LoadFont(#Font_A, \"Arial\", 10)",
                                           "LoadFont(#Font_B, \"Mono\", 9)", ""}));
}

TEST(ReplaceLoadImageCallsTest, Lines) {
  const std::pair<const char*, const char*> cases[] = {
      {"ButtonImageGadget(#Button_Open, 10, 10, 32, 32, LoadImage(0, \"open.png\"))",
       "ButtonImageGadget(#Button_Open, 10, 10, 32, 32, ImageID(#MyImage_0))"},
      // Only the first call of a line is replaced.
      {"x = LoadImage(0, \"a.png\") + loadimage(1, \"b.png\")",
       "x = ImageID(#MyImage_0) + loadimage(1, \"b.png\")"},
      // A ")" inside the file name does not end the call.
      {"G(LoadImage(0, \"a(1).png\"), 5)", "G(ImageID(#MyImage_0), 5)"},
      // No quoted file name inside the call, or no ")" after it: unchanged.
      {"G(LoadImage(0, file$), \"t\")", "G(LoadImage(0, file$), \"t\")"},
      {"G(LoadImage(0, file$", "G(LoadImage(0, file$"},
      {"G(LoadImage(0, \"a.png", "G(LoadImage(0, \"a.png"},
      {"G(LoadImage(0, \"a.png\"", "G(LoadImage(0, \"a.png\""},
      // Already the argument of ImageID, or loaded with #PB_Any (whose result is the image's
      // number): the constant alone, so no ImageID of an ImageID is made.
      {"  Protected Knob = ImageID(LoadImage(#PB_Any, \"knob.png\"))",
       "  Protected Knob = ImageID(#MyImage_0)"},
      {"ImageGadget(#I, 0, 0, 9, 9, imageid( LoadImage(#Img, \"a.png\") ))",
       "ImageGadget(#I, 0, 0, 9, 9, imageid( #MyImage_0 ))"},
      {"  Pic = LoadImage( #pb_any , \"pic.png\")", "  Pic = #MyImage_0"},
      {"x = MyImageID(LoadImage(0, \"a.png\"))", "x = MyImageID(ImageID(#MyImage_0))"},
      {"x = ImageID(LoadImage(0, \"a.png\") + 1)", "x = ImageID(ImageID(#MyImage_0) + 1)"},
  };
  for (const auto& [before, after] : cases) {
    SourceModel model = ModelWith({before});
    ReplaceLoadImageCalls(model);
    EXPECT_EQ(ToUtf8(model.LinesSource[0].text()), after) << before;
    bool replaced = std::string(before) != after;
    EXPECT_EQ(model.ListImage.size(), replaced ? 1u : 0u) << before;
  }
}

TEST(ReplaceLoadImageCallsTest, SameFileInAnyCaseSharesOneConstant) {
  SourceModel model = ModelWith({"A(LoadImage(0, \"open.png\"))", "B(LoadImage(0, \"OPEN.PNG\"))",
                                 "C(LoadImage(0, \"save.png\"))"});
  ReplaceLoadImageCalls(model);
  EXPECT_EQ(Utf8(model.LinesSource),
            (Lines{"A(ImageID(#MyImage_0))", "B(ImageID(#MyImage_0))", "C(ImageID(#MyImage_1))"}));
  EXPECT_EQ(RecordsOf(model), (Images{{"#MyImage_0", "open.png"}, {"#MyImage_1", "save.png"}}));
}

TEST(ReplaceLoadImageCallsTest, ReusesFormFileRecord) {
  SourceModel model = ModelWith({"ImageGadget(#I, 0, 0, 1, 1, LoadImage(0, \"Logo.PNG\"))"},
                                {{"#Img_Logo", "logo.png"}});
  ReplaceLoadImageCalls(model);
  EXPECT_EQ(ToUtf8(model.LinesSource[0].text()), "ImageGadget(#I, 0, 0, 1, 1, ImageID(#Img_Logo))");
  EXPECT_EQ(RecordsOf(model), (Images{{"#Img_Logo", "logo.png"}}));
}

TEST(ReplaceLoadImageCallsTest, ManyDistinctImagesStayLinear) {
  SourceModel model;
  const int count = 100000;
  for (int i = 0; i < count; ++i) {
    model.LinesSource.emplace_back(
        T("G(LoadImage(0, \"img" + std::to_string(i % (count / 2)) + ".png\"))"));
  }
  ReplaceLoadImageCalls(model);
  ASSERT_EQ(model.ListImage.size(), size_t(count / 2));
  EXPECT_EQ(ToUtf8(model.LinesSource[count - 1].text()),
            "G(ImageID(#MyImage_" + std::to_string(count / 2 - 1) + "))");
}

Lines ImageSection(const Images& images, bool include) {
  SourceModel model = ModelWith({}, images);
  Switches switches;
  switches.SwitchImageInclude = include ? 1 : 0;
  BuildImageSection(model, switches);
  return Utf8(model.LinesImages);
}

TEST(BuildImageSectionTest, NoImages) {
  EXPECT_EQ(ImageSection({}, false), (Lines{";- Image Plugin", "", ";- Load Images", ""}));
  EXPECT_EQ(ImageSection({}, true), (Lines{";- Image Plugin", "", ";- Catch Images", "",
                                           ";- Images", "DataSection", "EndDataSection"}));
}

TEST(BuildImageSectionTest, DecodersOnceEachInFixedOrder) {
  Images images = {{"#a", "y.tga"}, {"#b", "b.JPG"},  {"#c", "dir.v/a.jpeg"}, {"#d", "x.png"},
                   {"#e", "p.tif"}, {"#f", "q.TIFF"}, {"#g", "z.bmp"},        {"#h", "noext"}};
  Lines out = ImageSection(images, false);
  Lines head(out.begin(), out.begin() + 9);
  EXPECT_EQ(head, (Lines{";- Image Plugin", "", "UseJPEGImageDecoder()",
                         "UseJPEG2000ImageDecoder()", "UsePNGImageDecoder()",
                         "UseTIFFImageDecoder()", "UseTGAImageDecoder()", "", ";- Load Images"}));
}

TEST(BuildImageSectionTest, LoadVariant) {
  EXPECT_EQ(ImageSection({{"#MyImage_0", "open.png"}, {"#Img", "b.bmp"}}, false),
            (Lines{";- Image Plugin", "", "UsePNGImageDecoder()", "", ";- Load Images",
                   "LoadImage(#MyImage_0, \"open.png\")", "LoadImage(#Img, \"b.bmp\")", ""}));
}

TEST(BuildImageSectionTest, IncludeVariant) {
  EXPECT_EQ(ImageSection({{"#MyImage_0", "open.png"}, {"#Img", "b.bmp"}}, true),
            (Lines{";- Image Plugin", "", "UsePNGImageDecoder()", "", ";- Catch Images",
                   "CatchImage(#MyImage_0, ?MyImage_0)", "CatchImage(#Img, ?Img)", "", ";- Images",
                   "DataSection", "  MyImage_0:", "  IncludeBinary \"open.png\"",
                   "  Img:", "  IncludeBinary \"b.bmp\"", "EndDataSection"}));
}

TEST(BuildImageSectionTest, EmptyNameGivesEmptyLabelWithoutCrash) {
  Lines out = ImageSection({{"", "a.bmp"}}, true);
  EXPECT_EQ(out[3], "CatchImage(, ?)");
}

// Images and fonts loaded with #PB_Any or a number keep their own lines, after the enumerated
// ones'; an unnamed image still selects its decoder and is loaded from disk under either switch.
TEST(ImagesFontsTest, UnnamedObjectsKeepTheirLoadingLines) {
  SourceModel model = ModelWith({}, {{"#Img_A", "a.png"}});
  model.ListUnnamedImage.push_back({T("b.jpg"), T("Img_B = LoadImage(#PB_Any, \"b.jpg\")")});
  model.ListFont.push_back({T("#Font_A"), T("LoadFont(#Font_A, \"Arial\", 10)")});
  model.LinesUnnamedFonts.emplace_back(T("LoadFont(0, \"Mono\", 9)"));
  BuildFontSection(model);
  EXPECT_EQ(Utf8(model.LinesFonts), (Lines{";- Load Font", "LoadFont(#Font_A, \"Arial\", 10)",
                                           "LoadFont(0, \"Mono\", 9)", ""}));
  const Lines decoders = {";- Image Plugin",       "",
                          "UseJPEGImageDecoder()", "UseJPEG2000ImageDecoder()",
                          "UsePNGImageDecoder()",  ""};
  Lines load = decoders;
  load.insert(load.end(), {";- Load Images", "LoadImage(#Img_A, \"a.png\")",
                           "Img_B = LoadImage(#PB_Any, \"b.jpg\")", ""});
  BuildImageSection(model, Switches{});
  EXPECT_EQ(Utf8(model.LinesImages), load);
  Lines include = decoders;
  include.insert(
      include.end(),
      {";- Catch Images", "CatchImage(#Img_A, ?Img_A)", "Img_B = LoadImage(#PB_Any, \"b.jpg\")", "",
       ";- Images", "DataSection", "  Img_A:", "  IncludeBinary \"a.png\"", "EndDataSection"});
  Switches with_include;
  with_include.SwitchImageInclude = 1;
  BuildImageSection(model, with_include);
  EXPECT_EQ(Utf8(model.LinesImages), include);
}

TEST(ClearImageGadgetImagesTest, Lines) {
  const std::pair<const char*, const char*> cases[] = {
      {"ImageGadget(#Image_Logo, 10, 10, 64, 64, ImageID(#MyImage_1))",
       "ImageGadget(#Image_Logo, 10, 10, 64, 64, 0)"},
      // The flags go; what follows the call's own ")" stays.
      {"  ImageGadget(#Image_0, 10, 10, 64, 64, ImageID(#MyImage_0), #PB_Image_Border) ; c",
       "  ImageGadget(#Image_0, 10, 10, 64, 64, 0) ; c"},
      {"If LoadImage(#I, \"a.png\"): ButtonImageGadget(#B, 1, 2, 3, 4, ImageID(#I)): Else: "
       "x = 1: EndIf",
       "If LoadImage(#I, \"a.png\"): ButtonImageGadget(#B, 1, 2, 3, 4, 0): Else: x = 1: EndIf"},
      // Commas inside nested calls and strings are not counted.
      {"ImageGadget(#I, Max(1, 2), 2, 3, 4, ImageID(#M), #F)",
       "ImageGadget(#I, Max(1, 2), 2, 3, 4, 0)"},
      {"ImageGadget(#I, 1, 2, 3, 4, CatchImage(#P, ?a, 9), #F) : Debug \"a, b\"",
       "ImageGadget(#I, 1, 2, 3, 4, 0) : Debug \"a, b\""},
      // Commas are counted from the inner ImageGadget(#.
      {"ButtonImageGadget(#B, 1, 2, 3, 4, ImageID(#M))", "ButtonImageGadget(#B, 1, 2, 3, 4, 0)"},
      // Commas before the call do not count.
      {"a, b, c, d, e, imagegadget(#I, 1, 2, 3, 4, 9)",
       "a, b, c, d, e, imagegadget(#I, 1, 2, 3, 4, 0)"},
      // No blank after the fifth comma: the image argument is not eaten into.
      {"ImageGadget(#I,1,2,3,4,ImageID(#M))", "ImageGadget(#I,1,2,3,4,0)"},
      {"ImageGadget(#I,1,2,3,4,", "ImageGadget(#I,1,2,3,4,0)"},
      // Fewer than five commas: unchanged.
      {"ImageGadget(#I, 1, 2, 3, 4)", "ImageGadget(#I, 1, 2, 3, 4)"},
      {"ImageGadget(0, 1, 2, 3, 4, 5)", "ImageGadget(0, 1, 2, 3, 4, 5)"},
  };
  for (const auto& [before, after] : cases) {
    SourceModel model = ModelWith({before});
    ClearImageGadgetImages(model);
    EXPECT_EQ(ToUtf8(model.LinesSource[0].text()), after) << before;
  }
}

// Images the form catches itself keep their own lines under either switch, and their DataSection
// follows; the switch still decides for the images loaded from files.
TEST(ImagesFontsTest, ImagesCaughtByTheFormKeepTheirOwnWay) {
  SourceModel model = ModelWith({}, {{"#Img_A", "a.png"}});
  model.ListImage.push_back({T("#Img_C"), T("c.jpg"), T("CatchImage(#Img_C,?Img_C)")});
  model.ListUnnamedImage.push_back({T("b.png"), T("Img_B = CatchImage(#PB_Any,?Img_B)")});
  for (const char* line : {"DataSection", "  Img_B: : IncludeBinary \"b.png\"",
                           "  Img_C: : IncludeBinary \"c.jpg\"", "EndDataSection"}) {
    model.LinesImageData.emplace_back(T(line));
  }
  const Lines decoders = {";- Image Plugin",       "",
                          "UseJPEGImageDecoder()", "UseJPEG2000ImageDecoder()",
                          "UsePNGImageDecoder()",  ""};
  const Lines data = {"DataSection", "  Img_B: : IncludeBinary \"b.png\"",
                      "  Img_C: : IncludeBinary \"c.jpg\"", "EndDataSection"};
  Lines load = decoders;
  load.insert(load.end(), {";- Load Images", "LoadImage(#Img_A, \"a.png\")",
                           "CatchImage(#Img_C,?Img_C)", "Img_B = CatchImage(#PB_Any,?Img_B)", ""});
  load.insert(load.end(), data.begin(), data.end());
  load.push_back("");
  BuildImageSection(model, Switches{});
  EXPECT_EQ(Utf8(model.LinesImages), load);

  Lines include = decoders;
  include.insert(include.end(),
                 {";- Catch Images", "CatchImage(#Img_A, ?Img_A)", "CatchImage(#Img_C,?Img_C)",
                  "Img_B = CatchImage(#PB_Any,?Img_B)", "", ";- Images", "DataSection",
                  "  Img_A:", "  IncludeBinary \"a.png\"", "EndDataSection"});
  include.insert(include.end(), data.begin(), data.end());
  Switches with_include;
  with_include.SwitchImageInclude = 1;
  BuildImageSection(model, with_include);
  EXPECT_EQ(Utf8(model.LinesImages), include);
}

// The lines outside procedures of a form file read by InlineImages, then the image section as the
// switch makes it.
struct InlineRun {
  SourceModel model;
  RecordingLog log;
};

void ReadInline(const Lines& lines, InlineRun& run, bool include) {
  const Text path = T("/p/Form.pbf");
  InlineImages images(path, "/p/");
  for (const std::string& line : lines) images.ReadOutside(T(line));
  images.Finish(run.model, run.log);
  Switches switches;
  switches.SwitchImageInclude = include ? 1 : 0;
  if (include) EmbedUnnamedImages(run.model, run.log);
  BuildImageSection(run.model, switches);
}

// A caught image keeps the compiler blocks it stood in (its branch too; one caught in two branches
// keeps one constant), its DataSection keeps those it stood in, and an If around the call is left
// behind with a note: the program still compiles and catches the image on every system it did.
TEST(InlineImagesTest, CompilerBlocksAreKeptAndAnIfLeavesOnlyTheCall) {
  const Lines form = {
      "If CatchImage(#Img_Logo, ?Logo)",
      "EndIf",
      "CompilerIf #PB_Compiler_OS = #PB_OS_Linux",
      "  CatchImage(#Img_Icon, ?Icon)",
      "CompilerElseIf #PB_Compiler_OS = #PB_OS_MacOS",
      "  Img_Mac = CatchImage(#PB_Any, ?IconMac)",
      "CompilerElse",
      "  CatchImage(#IMG_ICON, ?IconWin)",
      "CompilerEndIf",
      "CompilerSelect #PB_Compiler_Processor",
      "  CompilerCase #PB_Processor_x64",
      "    CatchImage(#Img_Wide, ?Wide)",
      "CompilerEndSelect",
      "CatchImage(#Img_Plain, ?Plain)",
      "DataSection",
      "  Logo: : IncludeBinary \"logo.png\"",
      "  Wide: : IncludeBinary \"wide.bmp\"",
      "  Plain: : IncludeBinary \"plain.bmp\"",
      "  IconWin: : IncludeBinary \"icon.ico\"",
      "EndDataSection",
      "CompilerIf #PB_Compiler_OS <> #PB_OS_Windows",
      "DataSection",
      "  Icon: : IncludeBinary \"icon.png\"",
      "  IconMac: : IncludeBinary \"mac.png\"",
      "EndDataSection",
      "CompilerEndIf",
  };
  const Lines caught = {
      "CatchImage(#Img_Logo, ?Logo)",
      "CompilerIf #PB_Compiler_OS = #PB_OS_Linux",
      "  CatchImage(#Img_Icon, ?Icon)",
      "CompilerEndIf",
      "CompilerIf #PB_Compiler_OS = #PB_OS_Linux",
      "CompilerElse",
      "  CatchImage(#IMG_ICON, ?IconWin)",
      "CompilerEndIf",
      "CompilerSelect #PB_Compiler_Processor",
      "CompilerCase #PB_Processor_x64",
      "    CatchImage(#Img_Wide, ?Wide)",
      "CompilerEndSelect",
      "CatchImage(#Img_Plain, ?Plain)",
      "CompilerIf #PB_Compiler_OS = #PB_OS_Linux",
      "CompilerElseIf #PB_Compiler_OS = #PB_OS_MacOS",
      "  Img_Mac = CatchImage(#PB_Any, ?IconMac)",
      "CompilerEndIf",
  };
  const Lines data = {
      "DataSection",
      "  Logo: : IncludeBinary \"logo.png\"",
      "  Wide: : IncludeBinary \"wide.bmp\"",
      "  Plain: : IncludeBinary \"plain.bmp\"",
      "  IconWin: : IncludeBinary \"icon.ico\"",
      "EndDataSection",
      "CompilerIf #PB_Compiler_OS <> #PB_OS_Windows",
      "DataSection",
      "  Icon: : IncludeBinary \"icon.png\"",
      "  IconMac: : IncludeBinary \"mac.png\"",
      "EndDataSection",
      "CompilerEndIf",
  };
  for (const bool include : {false, true}) {
    SCOPED_TRACE(include);
    InlineRun run;
    ReadInline(form, run, include);
    Lines expected = {";- Image Plugin", "", "UsePNGImageDecoder()", ""};
    expected.push_back(include ? ";- Catch Images" : ";- Load Images");
    expected.insert(expected.end(), caught.begin(), caught.end());
    expected.push_back("");
    if (include) expected.insert(expected.end(), {";- Images", "DataSection", "EndDataSection"});
    expected.insert(expected.end(), data.begin(), data.end());
    if (!include) expected.push_back("");
    EXPECT_EQ(Utf8(run.model.LinesImages), expected);
    // The image caught in two branches has one constant.
    EXPECT_EQ(run.model.ListImage.size(), 4u);
    ASSERT_EQ(run.log.lines.size(), 1u);
    EXPECT_EQ(ToUtf8(run.log.lines[0]),
              " -> Note: If CatchImage(#Img_Logo, ?Logo) of /p/Form.pbf is carried into "
              "CommonFile.pb as CatchImage(#Img_Logo, ?Logo): the block it opens is not carried "
              "along, so the image is caught whatever the call returns");
  }
}

// Under Image_Include an image loaded from disk without a constant of its own is caught from the
// image DataSection; a call that cannot be rewritten stays a load, named in a note.
TEST(InlineImagesTest, UnnamedLoadsAreEmbeddedUnderImageInclude) {
  SourceModel model;
  const std::pair<const char*, const char*> images[] = {
      {"a.png", "Global Img_A = LoadImage(#PB_Any, \"a.png\") ; the logo"},
      {"b.bmp", "LoadImage(3, \"b.bmp\")"},
      {"c.png", "Img_C = LoadImage(#PB_Any, \"c.png\", #PB_Image_DisplayFormat)"},
      {"d.png", "Img_D = CatchImage(#PB_Any, ?D)"},
  };
  for (const auto& [file, line] : images) model.ListUnnamedImage.push_back({T(file), T(line)});
  RecordingLog log;
  EmbedUnnamedImages(model, log);
  Switches include;
  include.SwitchImageInclude = 1;
  BuildImageSection(model, include);
  EXPECT_EQ(Utf8(model.LinesImages),
            (Lines{";- Image Plugin", "", "UsePNGImageDecoder()", "", ";- Catch Images",
                   "Global Img_A = CatchImage(#PB_Any, ?MyImageAny_0) ; the logo",
                   "CatchImage(3, ?MyImageAny_1)",
                   "Img_C = LoadImage(#PB_Any, \"c.png\", #PB_Image_DisplayFormat)",
                   "Img_D = CatchImage(#PB_Any, ?D)", "", ";- Images", "DataSection",
                   "  MyImageAny_0:", "  IncludeBinary \"a.png\"",
                   "  MyImageAny_1:", "  IncludeBinary \"b.bmp\"", "EndDataSection"}));
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_EQ(ToUtf8(log.lines[0]),
            " -> Note: Img_C = LoadImage(#PB_Any, \"c.png\", #PB_Image_DisplayFormat) stays a "
            "load from disk although Image_Include is on: only a LoadImage call with its file "
            "name in quotes and no flags is embedded, so the program needs that file at run "
            "time");
}

}  // namespace
}  // namespace corvane
