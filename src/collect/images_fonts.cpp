#include "collect/images_fonts.h"

#include <unordered_map>

#include "analysis/pb_reader.h"
#include "analysis/scan.h"
#include "platform/fs/fs.h"

namespace corvane {
namespace {

constexpr TextView kLoadImageKey = U"LOADIMAGE(";
constexpr TextView kImageGadgetKey = U"IMAGEGADGET(#";
constexpr TextView kNewImagePrefix = U"#MyImage_";
constexpr TextView kImageIdCall = U"ImageID(";
constexpr char32_t kQuote = U'"';

constexpr size_t kImageArgumentComma = 5;

// Index of ListImage records by upper-case File; the first record of a file wins, as a search
// from the front of the list would find it.
using ImageIndex = std::unordered_map<Text, size_t>;

// An image loaded only inside compiler blocks is not loaded on every system, and one without a
// file name of its own is loaded from an expression: the form code's loads get their own constant.
ImageIndex IndexImagesByFile(const std::vector<ImageRecord>& images) {
  ImageIndex index;
  index.reserve(images.size());
  for (size_t i = 0; i < images.size(); ++i) {
    if (!images[i].Before.empty() || images[i].File.empty()) continue;
    index.emplace(UpperCase(images[i].File), i);
  }
  return index;
}

// The constant of `file`: an existing record's Name, else a new "#MyImage_<n>" record.
Text ImageConstant(SourceModel& model, ImageIndex& index, int64_t& counter, const Text& file) {
  auto [it, added] = index.emplace(UpperCase(file), model.ListImage.size());
  if (added) model.ListImage.push_back({Text(kNewImagePrefix) + Decimal(counter++), file, {}});
  return model.ListImage[it->second].Name;
}

// The quoted file name of the call at `call` (0-based) and the index of the ")" that ends the
// call. The opening quote must come before the first ")" of the call, so a call with a variable
// file name is not matched; the ")" is searched after the closing quote, so a ")" inside the name
// does not cut it.
bool FindQuotedFile(const Text& line, size_t call, Text& file, size_t& close) {
  size_t q1 = line.find(kQuote, call);
  if (q1 == Text::npos || q1 > line.find(U')', call)) return false;
  size_t q2 = line.find(kQuote, q1 + 1);
  if (q2 == Text::npos) return false;
  close = line.find(U')', q2 + 1);
  if (close == Text::npos) return false;
  file = line.substr(q1 + 1, q2 - q1 - 1);
  return true;
}

// Whether the LoadImage call at `call` (0-based, its ")" at `close`) is to be replaced by the image
// constant alone instead of ImageID of it: when it is already the argument of ImageID
// (`ImageID(LoadImage(...))` would become ImageID of an ImageID), and when it loads with #PB_Any,
// whose result is the image's number (`Img = LoadImage(#PB_Any, ...)`, used as ImageID(Img)).
bool StandsForNumber(const Text& line, size_t call, size_t close) {
  const size_t open = call + kLoadImageKey.size() - 1;
  const size_t comma = line.find(U',', open + 1);
  if (comma != Text::npos && comma < close &&
      UpperCase(Trim(TextView(line).substr(open + 1, comma - open - 1))) == U"#PB_ANY") {
    return true;
  }
  const size_t before = pb::SkipBlanksBack(line, call);
  const size_t after = pb::SkipBlanks(line, close + 1, line.size());
  return before >= kImageIdCall.size() &&
         HasNoCaseAt(line, U"IMAGEID(", before - kImageIdCall.size() + 1) &&
         (before == kImageIdCall.size() || !IsWordChar(line[before - kImageIdCall.size() - 1])) &&
         after < line.size() && line[after] == U')';
}

// Which decoder lines the image files need.
struct Decoders {
  bool jpeg = false;
  bool png = false;
  bool tiff = false;
  bool tga = false;
  bool Any() const { return jpeg || png || tiff || tga; }
};

void NeedDecoderFor(const Text& file, Decoders& needed) {
  const Text ext = UpperCase(FromUtf8(ExtensionPart(ToUtf8(file))));
  if (ext == U"JPG" || ext == U"JPEG") needed.jpeg = true;
  if (ext == U"PNG") needed.png = true;
  if (ext == U"TIF" || ext == U"TIFF") needed.tiff = true;
  if (ext == U"TGA") needed.tga = true;
}

// Images without a constant of their own are loaded by their own lines and need decoders too. An
// image whose file is no plain string (`LoadImage(#PB_Any, File$)`) tells no type: it gets the
// decoders its form used.
Decoders NeededDecoders(const SourceModel& model) {
  Decoders needed;
  bool unknown = false;
  const auto need = [&](const Text& file) {
    if (file.empty()) unknown = true;
    NeedDecoderFor(file, needed);
  };
  for (const ImageRecord& image : model.ListImage) {
    need(image.File);
    for (const ImageRecord& again : image.Reloads) need(again.File);
  }
  for (const UnnamedImage& image : model.ListUnnamedImage) need(image.File);
  if (!unknown) return needed;
  for (const Text& decoder : model.ListFormDecoders) {
    if (decoder == U"USEJPEGIMAGEDECODER" || decoder == U"USEJPEG2000IMAGEDECODER") {
      needed.jpeg = true;
    }
    if (decoder == U"USEPNGIMAGEDECODER") needed.png = true;
    if (decoder == U"USETIFFIMAGEDECODER") needed.tiff = true;
    if (decoder == U"USETGAIMAGEDECODER") needed.tga = true;
  }
  return needed;
}

// `line` inside the compiler blocks it stood in.
void AddWrapped(const TextList& before, const Text& line, const TextList& after, TextList& out) {
  out.insert(out.end(), before.begin(), before.end());
  out.emplace_back(line);
  out.insert(out.end(), after.begin(), after.end());
}

// The data label of an image: its Name without the first character ("#"); a further load of the
// same constant (`again`, 1 for the first) gets a label of its own.
Text ImageLabel(const ImageRecord& image, size_t again = 0) {
  Text label = image.Name.empty() ? Text() : Trim(image.Name).substr(1);
  if (again != 0) label += U"_Load" + Decimal(static_cast<int64_t>(again) + 1);
  return label;
}

// An image of ListImage and its further loads, each in its compiler blocks: the form's own line,
// or the line `make(image, label)` gives for an image the run loads.
template <typename Make>
void AddImageLines(const ImageRecord& image, Make make, TextList& out) {
  const auto add = [&](const ImageRecord& one, const Text& label) {
    AddWrapped(one.Before, one.Line.empty() ? make(one, label) : one.Line, one.After, out);
  };
  add(image, ImageLabel(image));
  for (size_t i = 0; i < image.Reloads.size(); ++i) {
    ImageRecord again = image.Reloads[i];
    again.Name = image.Name;
    add(again, ImageLabel(image, i + 1));
  }
}

// Images loaded with #PB_Any or a number keep their loading lines: they are loaded from disk under
// every switch, and they have no constant a data label could be made from.
void AddUnnamedImages(const std::vector<UnnamedImage>& images, TextList& out) {
  for (const UnnamedImage& image : images) AddWrapped(image.Before, image.Line, image.After, out);
}

void AddDecoderLines(const Decoders& needed, TextList& out) {
  if (needed.jpeg) {
    out.push_back(U"UseJPEGImageDecoder()");
    out.push_back(U"UseJPEG2000ImageDecoder()");
  }
  if (needed.png) out.push_back(U"UsePNGImageDecoder()");
  if (needed.tiff) out.push_back(U"UseTIFFImageDecoder()");
  if (needed.tga) out.push_back(U"UseTGAImageDecoder()");
  if (needed.Any()) out.emplace_back(Text());
}

Text Quoted(const Text& text) { return kQuote + text + kQuote; }

// An image the form catches itself keeps its own line and its own DataSection, under every switch.
bool CaughtByForm(const ImageRecord& image) { return !image.Line.empty(); }

void AddCatchImages(const SourceModel& model, TextList& out) {
  const std::vector<ImageRecord>& images = model.ListImage;
  out.push_back(U";- Catch Images");
  for (const ImageRecord& image : images) {
    AddImageLines(
        image,
        [](const ImageRecord& one, const Text& label) {
          return U"CatchImage(" + one.Name + U", ?" + label + U")";
        },
        out);
  }
  AddUnnamedImages(model.ListUnnamedImage, out);
  out.emplace_back(Text());
  out.push_back(U";- Images");
  out.push_back(U"DataSection");
  // The data of an image loaded in compiler blocks stands in the same blocks: its file may exist
  // only where it was loaded.
  const auto add_data = [&out](const TextList& before, const Text& label, const Text& file,
                               const TextList& after) {
    out.insert(out.end(), before.begin(), before.end());
    out.emplace_back(U"  " + label + U":");
    out.emplace_back(U"  IncludeBinary " + Quoted(file));
    out.insert(out.end(), after.begin(), after.end());
  };
  for (const ImageRecord& image : images) {
    if (!CaughtByForm(image)) add_data(image.Before, ImageLabel(image), image.File, image.After);
    for (size_t i = 0; i < image.Reloads.size(); ++i) {
      const ImageRecord& again = image.Reloads[i];
      if (!CaughtByForm(again))
        add_data(again.Before, ImageLabel(image, i + 1), again.File, again.After);
    }
  }
  for (const UnnamedImage& image : model.ListUnnamedImage) {
    if (image.Label.empty()) continue;
    add_data(image.Before, image.Label, image.File, image.After);
  }
  out.push_back(U"EndDataSection");
  out.insert(out.end(), model.LinesImageData.begin(), model.LinesImageData.end());
}

void AddLoadImages(const SourceModel& model, TextList& out) {
  out.push_back(U";- Load Images");
  for (const ImageRecord& image : model.ListImage) {
    AddImageLines(
        image,
        [](const ImageRecord& one, const Text&) {
          return U"LoadImage(" + one.Name + U", " + Quoted(one.File) + U")";
        },
        out);
  }
  AddUnnamedImages(model.ListUnnamedImage, out);
  out.emplace_back(Text());
  if (model.LinesImageData.empty()) return;
  out.insert(out.end(), model.LinesImageData.begin(), model.LinesImageData.end());
  out.emplace_back(Text());
}

// Index just past the part of an ImageGadget call that is kept: the call's fifth comma and the
// blank after it. npos when the call has fewer commas.
size_t ImageArgumentStart(const Text& line, const pb::CallArguments& call) {
  if (call.commas.size() < kImageArgumentComma) return Text::npos;
  size_t end = call.commas[kImageArgumentComma - 1] + 1;
  // Without a blank after the comma the next character belongs to the image argument.
  if (end < line.size() && (line[end] == U' ' || line[end] == U'\t')) ++end;
  return end;
}

}  // namespace

void BuildFontSection(SourceModel& model) {
  model.LinesFonts.clear();
  model.LinesFonts.push_back(U";- Load Font");
  for (const FontRecord& font : model.ListFont) {
    model.LinesFonts.insert(model.LinesFonts.end(), font.Before.begin(), font.Before.end());
    model.LinesFonts.emplace_back(font.Line);
    model.LinesFonts.insert(model.LinesFonts.end(), font.After.begin(), font.After.end());
  }
  for (const Line& line : model.LinesUnnamedFonts) model.LinesFonts.emplace_back(line);
  model.LinesFonts.emplace_back(Text());
}

void ReplaceLoadImageCalls(SourceModel& model) {
  ImageIndex index = IndexImagesByFile(model.ListImage);
  int64_t counter = 0;
  EditLinesHolding(model.LinesSource, kLoadImageKey, [&](Text& line) {
    const size_t call = FindNoCase(line, kLoadImageKey, 1) - 1;
    Text file;
    size_t close = 0;
    if (!FindQuotedFile(line, call, file, close)) return;
    Text constant = ImageConstant(model, index, counter, file);
    if (StandsForNumber(line, call, close)) {
      line = line.substr(0, call) + constant + line.substr(close + 1);
    } else {
      line = line.substr(0, call) + Text(kImageIdCall) + constant + U")" + line.substr(close + 1);
    }
  });
}

void BuildImageSection(SourceModel& model, const Switches& switches) {
  TextList& out = model.LinesImages;
  out.clear();
  out.push_back(U";- Image Plugin");
  out.emplace_back(Text());
  AddDecoderLines(NeededDecoders(model), out);
  if (switches.SwitchImageInclude != 0) {
    AddCatchImages(model, out);
  } else {
    AddLoadImages(model, out);
  }
}

void ClearImageGadgetImages(SourceModel& model) {
  EditLinesHolding(model.LinesSource, kImageGadgetKey, [](Text& line) {
    const size_t open = FindNoCase(line, kImageGadgetKey, 1) - 1 + kImageGadgetKey.size() - 2;
    const pb::CallArguments call = pb::ReadCallArguments(line, open);
    const size_t keep = ImageArgumentStart(line, call);
    if (keep == Text::npos) return;
    // The image argument and the flags go; what follows the call stays (an Else, an EndIf, a
    // comment). A call without its own ")" loses the rest of the line, as it has no end to keep.
    const Text rest = call.close == Text::npos ? Text() : line.substr(call.close + 1);
    line = line.substr(0, keep) + U"0)" + rest;
  });
}

}  // namespace corvane
