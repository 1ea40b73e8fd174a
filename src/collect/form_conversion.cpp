#include "collect/form_conversion.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>

#include "analysis/error_text.h"
#include "analysis/pb_reader.h"
#include "analysis/scan.h"
#include "analysis/source_loading.h"
#include "check/compile_check.h"
#include "collect/inline_images.h"
#include "platform/fs/fs.h"
#include "platform/text/textfile.h"

namespace corvane {
namespace {

struct Conversion {
  TextView search;
  TextView replacement;
};

// Form files open their window in "Open" + window name and create menus, toolbars and status
// bars with the number 0; the rest of the program expects "Open_" and the three constants.
constexpr std::array<Conversion, 12> kFormConversions = {{
    {U"Procedure Open", U"Procedure Open_"},
    {U"CreateMenu(0", U"CreateMenu(#Menu"},
    {U"CreateToolBar(0", U"CreateToolbar(#ToolBar"},
    {U"ToolBarToolTip(0", U"ToolBarToolTip(#ToolBar"},
    {U"ToolBarHeight(0", U"ToolBarHeight(#ToolBar"},
    {U"GetToolBarButtonState(0", U"GetToolBarButtonState(#ToolBar"},
    {U"SetToolBarButtonState(0", U"SetToolBarButtonState(#ToolBar"},
    {U"CreateStatusBar(0", U"CreateStatusBar(#StatusBar"},
    {U"StatusBarText(0", U"StatusBarText(#StatusBar"},
    {U"StatusBarImage(0", U"StatusBarImage(#StatusBar"},
    {U"StatusBarProgress(0", U"StatusBarProgress(#StatusBar"},
    {U"StatusBarHeight(0", U"StatusBarHeight(#StatusBar"},
}};

// A procedure head with a return type or a calling convention ("Procedure.i Name(",
// "ProcedureC Name(" ...), as the reader reads the line's first statement; false for a plain
// "Procedure", for ProcedureReturn and for every other line.
bool ReadTypedHead(TextView line, pb::ProcedureHead& head) {
  if (!pb::ReadProcedureHead(line, head) || head.kind != pb::HeadKind::kProcedure) return false;
  return !head.plain || head.type.end > head.type.begin;
}

// What a line of a form file holds of the texts the conversions look for; most lines hold neither.
struct ConversionWords {
  // "Procedure": without it a line holds no head before or after the conversions (only the
  // first conversion writes that word, and only where it stood).
  bool procedure = false;
  // "(0": every conversion but the first replaces such an argument, and none makes a new one.
  bool zero_argument = false;
};

// `line` converted, into `converted` (whose buffer is reused from line to line).
void ConvertFormLine(const Text& line, ConversionWords words, Text& converted) {
  converted = line;
  for (const Conversion& row : kFormConversions) {
    // A row is looked for only in a line that holds its word.
    if (!(row.search.ends_with(U"(0") ? words.zero_argument : words.procedure)) continue;
    // Most lines hold none of the texts; a search is cheaper than a copy.
    if (FindNoCase(converted, row.search, 1) == 0) continue;
    converted = ReplaceNoCase(converted, row.search, row.replacement);
  }
  // "Procedure.i OpenWindow_0" is the window's opening procedure as much as "Procedure Open...".
  pb::ProcedureHead head;
  if (words.procedure && ReadTypedHead(converted, head) &&
      HasNoCaseAt(converted, U"OPEN", head.name.begin + 1) &&
      !HasNoCaseAt(converted, U"OPEN_", head.name.begin + 1)) {
    converted.replace(head.name.begin, 4, U"Open_");
  }
}

bool IsFormFile(const Text& path) {
  return UpperCase(FromUtf8(ExtensionPart(ToUtf8(path)))) == U"PBF";
}

// Position of `keyword` in `line` when it is not commented out by a ";" before it, else 0.
size_t UncommentedCall(const Text& line, TextView keyword) {
  const size_t position = FindNoCase(line, keyword, 1);
  if (position == 0 || FindReverse(line, U";", position) != 0) return 0;
  return position;
}

// The first argument of the call whose keyword ("LOADFONT(") stands at the 1-based `position`:
// the text between its "(" and the next ","; false without a ",". So the font of
// `Define.i F = FontID(LoadFont(#PB_Any, ...))` is #PB_Any, not the text after FontID's "(".
bool ConstantArgument(const Text& line, size_t position, TextView keyword, Text& name) {
  const size_t open = position - 1 + keyword.size() - 1;
  const size_t comma = line.find(U',', open + 1);
  if (comma == Text::npos) return false;
  name = line.substr(open + 1, comma - open - 1);
  return true;
}

// Whether the 1-based `position` stands inside the parentheses of another call.
bool InsideCall(const Text& line, size_t position) {
  int depth = 0;
  for (size_t i = 0; i + 1 < position; ++i) {
    if (pb::StartsString(line, i)) {
      i = pb::SkipString(line, i) - 1;
    } else if (line[i] == U'(') {
      ++depth;
    } else if (line[i] == U')') {
      --depth;
    }
  }
  return depth > 0;
}

// The file argument of the loading call whose "(" stands at `open`: `plain` when it is one string
// literal (then `file` is its text); else `file` gets the first string among the arguments, if
// any, whose extension still tells the decoder (`Dir$ + "logo.png"`).
void FileArgument(const Text& line, size_t open, Text& file, bool& plain) {
  const pb::CallArguments call = pb::ReadCallArguments(line, open);
  plain = false;
  file.clear();
  if (call.commas.empty()) return;
  const size_t end = std::min(call.commas.size() > 1 ? call.commas[1] : call.close, line.size());
  const size_t begin = pb::SkipBlanks(line, call.commas[0] + 1, end);
  TextView text;
  size_t after = 0;
  if (pb::PlainString(line, begin, text, after) && pb::SkipBlanks(line, after, end) == end) {
    plain = true;
    file = Text(text);
    return;
  }
  for (size_t i = begin; i < end; ++i) {
    if (!pb::StartsString(line, i)) continue;
    if (pb::PlainString(line, i, text, after)) file = Text(text);
    return;
  }
}

// The image decoders a line outside procedures calls (`UseJPEGImageDecoder()`), into
// ListFormDecoders.
void RecordDecoders(const Text& line, SourceModel& model) {
  // Most lines call none; the search is cheaper than reading the line.
  if (FindNoCase(line, U"IMAGEDECODER", 1) == 0) return;
  for (const pb::Span& span : pb::Statements(line)) {
    const Text word = pb::FirstWord(line, span);
    if (!word.starts_with(U"USE") || !word.ends_with(U"IMAGEDECODER")) continue;
    std::vector<Text>& decoders = model.ListFormDecoders;
    if (std::find(decoders.begin(), decoders.end(), word) == decoders.end()) {
      decoders.push_back(word);
    }
  }
}

// Records the image and font loading of lines outside procedures, each in the compiler blocks it
// stands in.
class ResourceRecorder {
 public:
  ResourceRecorder(const Text& path, SourceModel& model, RunLog& log)
      : path_(path), model_(model), log_(log) {}

  // True when the line was recorded: it then reaches the common file through the resource
  // sections. A line whose constant cannot be cut out gives no record.
  bool Record(const Text& line, const InlineImages& blocks) {
    bool recorded = false;
    if (const size_t call = UncommentedCall(line, kLoadImage); call != 0) {
      recorded = RecordImage(line, call, blocks) || recorded;
    }
    if (const size_t call = UncommentedCall(line, kLoadFont); call != 0) {
      recorded = RecordFont(line, call, blocks) || recorded;
    }
    return recorded;
  }

 private:
  static constexpr TextView kLoadImage = U"LOADIMAGE(";
  static constexpr TextView kLoadFont = U"LOADFONT(";

  // The line as carried: the call alone when it stands in a block statement (`If LoadImage(...)`),
  // with a note, else the line.
  Text Carried(const Text& line, size_t call, TextView object) {
    Text alone = CallOfBlockStatement(line, call - 1);
    if (alone.empty()) return line;
    log_.WriteLog(CallAloneNote(line, path_, alone, object, U"loaded"));
    return alone;
  }

  bool RecordImage(const Text& line, size_t call, const InlineImages& blocks) {
    ImageRecord image;
    if (!ConstantArgument(line, call, kLoadImage, image.Name)) return false;
    const Text carried = Carried(line, call, U"image");
    const size_t at = carried == line ? call - 1 : 0;
    bool plain = false;
    FileArgument(carried, at + kLoadImage.size() - 1, image.File, plain);
    blocks.Wrap(image.Before, image.After);
    if (IsUnnamedObject(image.Name)) {
      model_.ListUnnamedImage.push_back({std::move(image.File), carried, Text(),
                                         std::move(image.Before), std::move(image.After)});
      return true;
    }
    // A load inside another call (`Define x = ImageID(LoadImage(#Logo, ...))`) keeps its line, so
    // that what the line declares stays; so does a load whose file is no plain string
    // (`LoadImage(#Img, File$)`), which a line made from the file name would lose.
    if (!plain || InsideCall(carried, at + 1)) image.Line = carried;
    // Its file then names no file of its own that a load in the form code could share (the
    // decoders come from the form's own decoder lines).
    if (!plain) image.File.clear();
    for (ImageRecord& first : model_.ListImage) {
      if (UpperCase(Trim(first.Name)) != UpperCase(Trim(image.Name))) continue;
      first.Reloads.push_back(std::move(image));
      return true;
    }
    model_.ListImage.push_back(std::move(image));
    return true;
  }

  bool RecordFont(const Text& line, size_t call, const InlineImages& blocks) {
    FontRecord font;
    if (!ConstantArgument(line, call, kLoadFont, font.Name)) return false;
    font.Line = Carried(line, call, U"font");
    blocks.Wrap(font.Before, font.After);
    if (IsUnnamedObject(font.Name)) {
      AddWrapped(font, model_.LinesUnnamedFonts);
      return true;
    }
    for (FontRecord& first : model_.ListFont) {
      if (UpperCase(Trim(first.Name)) != UpperCase(Trim(font.Name))) continue;
      // Loaded again (in another compiler branch, say): its lines follow the first load's, and
      // its constant is enumerated once.
      TextList after;
      AddWrapped(font, after);
      first.After.insert(first.After.end(), after.begin(), after.end());
      return true;
    }
    model_.ListFont.push_back(std::move(font));
    return true;
  }

  static void AddWrapped(const FontRecord& font, TextList& out) {
    out.insert(out.end(), font.Before.begin(), font.Before.end());
    out.emplace_back(font.Line);
    out.insert(out.end(), font.After.begin(), font.After.end());
  }

  const Text& path_;
  SourceModel& model_;
  RunLog& log_;
};

// A procedure head or declaration: its name and the text between its parentheses.
struct ProcedureHead {
  TextView name;
  TextView parameters;
  bool plain = false;  // the keyword is Procedure itself, typed or not
};

// Reads `Procedure[C][DLL][.type] Name(parameters)` and the same with Declare; false for any other
// line (ProcedureReturn among them).
bool ReadProcedureHead(TextView line, ProcedureHead& head) {
  pb::ProcedureHead read;
  if (!pb::ReadProcedureHead(line, read) || !read.has_parameters ||
      (read.kind != pb::HeadKind::kProcedure && read.kind != pb::HeadKind::kDeclare)) {
    return false;
  }
  head.name = line.substr(read.name.begin, read.name.end - read.name.begin);
  head.parameters = line.substr(read.parameters.begin, read.parameters.end - read.parameters.begin);
  head.plain = read.kind == pb::HeadKind::kProcedure && read.plain;
  return true;
}

// What the designer's own event procedure of a form file needs to know about the file: its
// windows, in upper case.
struct FormFacts {
  KeySet windows;
};

FormFacts ReadFormFacts(const TextList& lines) {
  FormFacts facts;
  Text line;
  for (const Line& stored : lines) {
    // Most lines open no window; they are not copied out.
    if (!LineHasNoCase(stored, U"OPENWINDOW(#")) continue;
    stored.CopyTo(line);
    const size_t open = FindNoCase(line, U"OPENWINDOW(#", 1);
    if (open != 0) {
      const size_t first = open + 11;  // just after the "#"
      const size_t comma = line.find(U',', first);
      const Text window =
          Trim(TextView(line).substr(first, comma == Text::npos ? Text::npos : comma - first));
      if (!window.empty()) facts.windows.insert(UpperCase(window));
    }
  }
  return facts;
}

constexpr TextView kEventsSuffix = U"_EVENTS";
constexpr TextView kEventParameter = U"EVENT";

// `Procedure <window>_Events(event)` of one of the file's windows: the designer's dispatcher,
// which a project of ours replaces by EventMain.pb.
bool IsDesignerEventProcedure(const Text& line, const FormFacts& facts, Text& name) {
  ProcedureHead head;
  if (!ReadProcedureHead(line, head) || !head.plain) return false;
  if (UpperCase(Trim(head.parameters)) != kEventParameter) return false;
  const Text upper = UpperCase(head.name);
  if (upper.size() <= kEventsSuffix.size() || !upper.ends_with(kEventsSuffix)) return false;
  if (facts.windows.count(upper.substr(0, upper.size() - kEventsSuffix.size())) == 0) return false;
  name = Text(head.name);
  return true;
}

// Converts one common file's lines into the model; `path` names it in the notes.
class FileConverter {
 public:
  FileConverter(const Text& path, bool form_file, const std::string& project_dir,
                SourceModel& model, RunLog& log, FormConversion& result)
      : path_(path),
        form_file_(form_file),
        model_(model),
        log_(log),
        result_(result),
        images_(path, project_dir),
        resources_(path, model, log) {}

  void Convert(const TextList& lines) {
    if (form_file_) facts_ = ReadFormFacts(lines);
    Text line;
    for (const Line& stored : lines) {
      stored.CopyTo(line);
      ProcedureHead head;
      if (ReadProcedureHead(line, head)) result_.procedures.insert(UpperCase(head.name));
      // Heads and ends of procedures hold "Procedure"; most lines do not.
      const ConversionWords words{LineHasNoCase(stored, pb::kProcedureWord),
                                  LineHasNoCase(stored, U"(0")};
      const pb::ProcedureBounds bounds =
          words.procedure ? pb::ProcedureBoundsOf(line) : pb::ProcedureBounds{};
      if (bounds.starts) {
        if (!in_procedure_ && form_file_) {
          skipping_ = IsDesignerEventProcedure(line, facts_, skipped_name_);
          if (skipping_) events_.emplace(kEventParameter);
        }
        in_procedure_ = true;
      }
      if (skipping_) {
        if (!bounds.starts && !bounds.ends) events_->ReadLine(line);
      } else if (in_procedure_) {
        if (form_file_) ConvertFormLine(line, words, converted_);
        model_.LinesSource.emplace_back(form_file_ ? converted_ : line);
        images_.ReadInside(line);
      }
      if (bounds.ends) EndProcedure();
      if (!in_procedure_) {
        // `Global Img = LoadImage(#PB_Any, ...)` is a loading line first: it must follow the
        // decoder lines, so it goes to the image section alone, its Global kept.
        const bool loads = images_.ReadOutside(line) || resources_.Record(line, images_);
        if (!loads) RecordDecoders(line, model_);
        if (!loads && form_file_ &&
            pb::IsGlobalDeclaration(pb::FirstWord(line, {0, line.size()}))) {
          model_.LinesGlobals.emplace_back(line);
        }
      }
    }
    images_.Finish(model_, log_);
  }

 private:
  void EndProcedure() {
    in_procedure_ = false;
    if (!skipping_) {
      AddSeparatorBlock(model_.LinesSource);
      return;
    }
    skipping_ = false;
    Text window = skipped_name_.substr(0, skipped_name_.size() - kEventsSuffix.size());
    result_.left_out.push_back({skipped_name_, path_, std::move(window), events_->Finish()});
    events_.reset();
  }

  const Text& path_;
  const bool form_file_;
  SourceModel& model_;
  RunLog& log_;
  FormConversion& result_;
  InlineImages images_;
  ResourceRecorder resources_;
  FormFacts facts_;
  Text converted_;  // a line of a form file converted, its buffer kept from line to line
  bool in_procedure_ = false;
  bool skipping_ = false;
  Text skipped_name_;
  std::optional<DesignerEventsReader> events_;  // reads the skipped procedure
};

}  // namespace

FormConversion ConvertFormFiles(SourceModel& model, const std::string& project_dir, RunLog& log) {
  FormConversion result;
  for (const Text& path : model.ListCommonFile) {
    TextFile file;
    if (!ReadTextFile(ToUtf8(path), file, Unmarked::kLatin1)) {
      const std::string reason = LastFsError().Reason();
      log.RecordFailure({ToUtf8(path), FileAction::kRead, reason});
      log.WriteLog(CommonFileStopLine(path, FromUtf8(reason)));
      result.unreadable = ToUtf8(path);
      return result;
    }
    if (file.unmarked_utf8) log.WriteLog(UnmarkedUtf8Note(path));
    if (file.unmarked_single_byte_line != 0) {
      log.WriteLog(UnmarkedSingleByteNote(path, file.unmarked_single_byte_line));
    }
    result.declared.push_back({path, NamesDeclaredIn(file.lines)});
    FileConverter(path, IsFormFile(path), project_dir, model, log, result).Convert(file.lines);
  }
  return result;
}

void NoteLeftOutProcedures(const FormConversion& conversion, RunLog& log) {
  for (const LeftOutProcedure& procedure : conversion.left_out) {
    Text note = U" -> Note: Procedure " + procedure.name + U"(event) of " + procedure.path +
                U" left out of the form code, EventMain.pb dispatches the events";
    if (!procedure.events.cases.empty())
      note += U"; the calls of its cases go into the new handlers";
    log.WriteLog(note);
  }
}

Text CommonFileStopLine(TextView path, TextView reason) {
  return U" -> Error: Cannot read common file " + Text(path) + U" / " + Text(reason) + U" Stop!";
}

Text UnmarkedUtf8Note(TextView path) {
  return U" -> Note: " + Text(path) +
         U" has no byte order mark but reads as UTF-8; save it with a byte order mark (UTF-8 "
         U"with BOM) so that its text is read as written";
}

}  // namespace corvane
