#include "collect/form_conversion.h"

#include <array>
#include <string>

#include "analysis/error_text.h"
#include "analysis/pb_reader.h"
#include "analysis/scan.h"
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

Text ConvertFormLine(const Text& line) {
  Text converted = line;
  for (const Conversion& row : kFormConversions) {
    // Most lines hold none of the texts; a search is cheaper than a copy.
    if (FindNoCase(converted, row.search, 1) == 0) continue;
    converted = ReplaceNoCase(converted, row.search, row.replacement);
  }
  return converted;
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

// The text between the first "(" of the line and the next "," after it; false when either is
// missing.
bool ConstantArgument(const Text& line, Text& name) {
  const size_t open = line.find(U'(');
  if (open == Text::npos) return false;
  const size_t comma = line.find(U',', open + 1);
  if (comma == Text::npos) return false;
  name = line.substr(open + 1, comma - open - 1);
  return true;
}

// The text between the first double quote of the line and the next one.
bool QuotedText(const Text& line, Text& text) {
  const size_t open = line.find(U'"');
  if (open == Text::npos) return false;
  const size_t close = line.find(U'"', open + 1);
  if (close == Text::npos) return false;
  text = line.substr(open + 1, close - open - 1);
  return true;
}

// A loading call whose object is #PB_Any or a plain number gives the object no constant of its own.
bool IsUnnamedObject(TextView name) {
  const TextView trimmed = TrimView(TrimView(name), U"\t");
  if (UpperCase(trimmed) == U"#PB_ANY") return true;
  if (trimmed.empty()) return false;
  for (char32_t c : trimmed) {
    if (c < U'0' || c > U'9') return false;
  }
  return true;
}

// Image and font loading outside procedures is recorded; a line whose constant or file name
// cannot be cut out gives no record. Objects without a constant keep their loading line as written.
void RecordResources(const Text& line, SourceModel& model) {
  if (UncommentedCall(line, U"LOADIMAGE(") != 0) {
    ImageRecord image;
    if (ConstantArgument(line, image.Name) && QuotedText(line, image.File)) {
      if (IsUnnamedObject(image.Name)) {
        model.ListUnnamedImage.push_back({std::move(image.File), line});
      } else {
        model.ListImage.push_back(std::move(image));
      }
    }
  }
  if (UncommentedCall(line, U"LOADFONT(") != 0) {
    FontRecord font;
    if (ConstantArgument(line, font.Name)) {
      if (IsUnnamedObject(font.Name)) {
        model.LinesUnnamedFonts.emplace_back(line);
      } else {
        font.Line = line;
        model.ListFont.push_back(std::move(font));
      }
    }
  }
}

// Whether the first word of `line` is `upper_word` (in upper case).
bool StartsWithWord(TextView line, TextView upper_word) {
  return pb::FirstWord(line, {0, line.size()}) == upper_word;
}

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
  head.plain = read.keyword.end - read.keyword.begin == 9;  // "Procedure"
  return true;
}

// The names of the procedures called in `line`, before its comment.
template <typename Found>
void ForEachCall(TextView line, Found found) {
  pb::ForEachUse(
      line, 0, pb::CodeEnd(line), [](size_t, size_t) {},
      [&](size_t begin, size_t end) { found(line.substr(begin, end - begin)); });
}

// What the designer's own event procedure of a form file needs to know about the file: its
// windows and the procedures it defines or declares, all in upper case.
struct FormFacts {
  KeySet windows;
  KeySet procedures;
};

FormFacts ReadFormFacts(const TextList& lines) {
  FormFacts facts;
  Text line;
  for (const Line& stored : lines) {
    stored.CopyTo(line);
    const size_t open = FindNoCase(line, U"OPENWINDOW(#", 1);
    if (open != 0) {
      const size_t first = open + 11;  // just after the "#"
      const size_t comma = line.find(U',', first);
      const Text window =
          Trim(TextView(line).substr(first, comma == Text::npos ? Text::npos : comma - first));
      if (!window.empty()) facts.windows.insert(UpperCase(window));
    }
    ProcedureHead head;
    if (ReadProcedureHead(line, head)) facts.procedures.insert(UpperCase(head.name));
  }
  return facts;
}

constexpr TextView kEventsSuffix = U"_EVENTS";

// `Procedure <window>_Events(event)` of one of the file's windows: the designer's dispatcher,
// which a project of ours replaces by EventMain.pb.
bool IsDesignerEventProcedure(const Text& line, const FormFacts& facts, Text& name) {
  ProcedureHead head;
  if (!ReadProcedureHead(line, head) || !head.plain) return false;
  if (UpperCase(Trim(head.parameters)) != U"EVENT") return false;
  const Text upper = UpperCase(head.name);
  if (upper.size() <= kEventsSuffix.size() || !upper.ends_with(kEventsSuffix)) return false;
  if (facts.windows.count(upper.substr(0, upper.size() - kEventsSuffix.size())) == 0) return false;
  name = Text(head.name);
  return true;
}

// Converts one common file's lines into the model; `path` names it in the notes.
class FileConverter {
 public:
  FileConverter(const Text& path, bool form_file, SourceModel& model, RunLog& log)
      : path_(path), form_file_(form_file), model_(model), log_(log) {}

  // "Procedure " with its blank: "Procedure.i" and "ProcedureReturn" do not open a procedure.
  void Convert(const TextList& lines) {
    if (form_file_) facts_ = ReadFormFacts(lines);
    Text line;
    for (const Line& stored : lines) {
      stored.CopyTo(line);
      if (FindNoCase(line, U"PROCEDURE ", 1) != 0) {
        if (!in_procedure_ && form_file_) {
          skipping_ = IsDesignerEventProcedure(line, facts_, skipped_name_);
        }
        in_procedure_ = true;
      }
      if (skipping_) {
        NoteCalls(line);
      } else if (in_procedure_) {
        model_.LinesSource.emplace_back(form_file_ ? ConvertFormLine(line) : line);
      }
      if (FindNoCase(line, U"ENDPROCEDURE", 1) != 0) EndProcedure();
      if (!in_procedure_) {
        RecordResources(line, model_);
        if (form_file_ && StartsWithWord(line, U"GLOBAL")) model_.LinesGlobals.emplace_back(line);
      }
    }
  }

 private:
  void EndProcedure() {
    in_procedure_ = false;
    if (!skipping_) {
      AddSeparatorBlock(model_.LinesSource);
      return;
    }
    skipping_ = false;
    Text note = U" -> Note: Procedure " + skipped_name_ + U"(event) of " + path_ +
                U" left out of the form code, EventMain.pb dispatches the events";
    if (!called_.empty()) {
      note += U"; it called ";
      for (size_t i = 0; i < called_.size(); ++i) note += (i == 0 ? U"" : U", ") + called_[i];
      note += U": call them from the handlers";
    }
    log_.WriteLog(note);
    called_.clear();
    called_seen_.clear();
  }

  // Procedures of the file called in the skipped procedure, in the order of their first call.
  void NoteCalls(const Text& line) {
    ForEachCall(line, [&](TextView name) {
      const Text upper = UpperCase(name);
      if (facts_.procedures.count(upper) == 0 || upper == UpperCase(skipped_name_)) return;
      if (called_seen_.insert(upper).second) called_.push_back(Text(name));
    });
  }

  const Text& path_;
  const bool form_file_;
  SourceModel& model_;
  RunLog& log_;
  FormFacts facts_;
  bool in_procedure_ = false;
  bool skipping_ = false;
  Text skipped_name_;
  NameList called_;
  KeySet called_seen_;
};

}  // namespace

void ConvertFormFiles(SourceModel& model, RunLog& log) {
  for (const Text& path : model.ListCommonFile) {
    TextFile file;
    if (!ReadTextFile(ToUtf8(path), file, Unmarked::kLatin1)) {
      log.RecordFailure({ToUtf8(path), FileAction::kRead, LastFsError().Reason()});
      log.WriteLog(U"Error " + path + U": " + ErrorText(LastErrorCode()));
      continue;
    }
    if (file.unmarked_utf8) log.WriteLog(UnmarkedUtf8Note(path));
    FileConverter(path, IsFormFile(path), model, log).Convert(file.lines);
  }
}

Text UnmarkedUtf8Note(TextView path) {
  return U" -> Note: " + Text(path) +
         U" has no byte order mark but reads as UTF-8; save it with a byte order mark (UTF-8 "
         U"with BOM) so that its text is read as written";
}

}  // namespace corvane
