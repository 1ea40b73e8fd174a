#include "analysis/source_loading.h"

#include <array>

#include "analysis/file_names.h"
#include "analysis/scan.h"
#include "generate/templates.h"
#include "platform/fs/fs.h"
#include "platform/fs/path.h"
#include "platform/text/textfile.h"

namespace corvane {
namespace {

// Include names of the generated files, which the scan never lists.
constexpr std::array<TextView, 5> kGeneratedIncludes = {
    U"COMMONFILE.PB", U"EVENTMAIN.PB", U"EVENTMENU.PB", U"EVENTGADGET.PB", U"EVENTWINDOW.PB"};

// Every file is decoded in the format its mark names; a file without a mark is single-byte text,
// as the compiler reads it. Such a file whose bytes look like UTF-8 is added to `unmarked_utf8`
// when one is given, so the run can advise a mark, and one with other bytes above 127 to
// `single_byte`; what was read goes to `read` when given.
bool ReadLines(const std::string& path, TextList& lines, NameList* unmarked_utf8 = nullptr,
               std::vector<SourceRead>* read = nullptr,
               std::vector<SingleByteFile>* single_byte = nullptr) {
  TextFile file;
  FileStamp stamp;
  const bool ok = read == nullptr ? ReadTextFile(path, file, Unmarked::kLatin1)
                                  : ReadTextFile(path, file, Unmarked::kLatin1, stamp);
  if (!ok) return false;
  if (read != nullptr) read->push_back({path, stamp});
  lines = std::move(file.lines);
  if (file.unmarked_utf8 && unmarked_utf8 != nullptr) unmarked_utf8->push_back(FromUtf8(path));
  if (file.unmarked_single_byte_line != 0 && single_byte != nullptr) {
    single_byte->push_back({FromUtf8(path), file.unmarked_single_byte_line});
  }
  return true;
}

// What loading found out besides the lines: files that exist but were not read, and files read
// without a byte order mark whose bytes look like UTF-8 or are single-byte text of some code page.
struct LoadFindings {
  LoadedSources& sources;
  NameList& unmarked_utf8;
  std::vector<SingleByteFile>& single_byte;
};

// Reads a project file of LoadSources; false when it is missing or not read. A file that exists
// but was not read is added to the refused ones, a missing one to the missing ones.
bool ReadProjectSource(const std::string& path, TextList& lines, LoadFindings& found) {
  if (ReadLines(path, lines, &found.unmarked_utf8, &found.sources.read, &found.single_byte)) {
    return true;
  }
  const FsError error = LastFsError();
  if (error.missing()) {
    found.sources.missing.push_back(path);
  } else {
    found.sources.refused.push_back({path, error});
  }
  return false;
}

void ReadOrTemplate(const std::string& path, Template fallback, TextList& lines,
                    LoadFindings& found) {
  if (!ReadProjectSource(path, lines, found)) lines = TemplateLines(fallback);
}

// Moves the comment block that ends a file (trailing lines with ";" in the first column: the
// editor's options, the user's last comments) from `lines` to `tail`, in file order.
void KeepCommentTail(TextList& lines, TextList& tail) {
  size_t start = lines.size();
  while (start > 0 && !lines[start - 1].empty() && lines[start - 1][0] == U';') --start;
  tail.assign(std::make_move_iterator(lines.begin() + static_cast<std::ptrdiff_t>(start)),
              std::make_move_iterator(lines.end()));
  lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(start), lines.end());
}

void LoadHandlerFile(const std::string& path, TextList& lines, TextList& tail,
                     LoadFindings& found) {
  if (ReadProjectSource(path, lines, found)) KeepCommentTail(lines, tail);
}

Text StripQuotes(TextView field) { return Trim(field, U"\""); }

// Where the catalog field that begins at `start` ends: at the next ";", or, for a field in
// quotes, at the quote followed by ";" or the line's end, so that a text holding ";" is read back
// whole as it was written. npos when the field runs to the end without a ";".
size_t CatalogFieldEnd(TextView line, size_t start) {
  if (start < line.size() && line[start] == U'"') {
    for (size_t q = line.find(U'"', start + 1); q != TextView::npos; q = line.find(U'"', q + 1)) {
      if (q + 1 == line.size()) return TextView::npos;
      if (line[q + 1] == U';') return q + 1;
    }
  }
  return line.find(U';', start);
}

// One catalog line: the key, then its value; an empty value maps the key to itself, an empty key
// is ignored. A third field is not used.
void AddCatalogEntry(TextView line, TextMap& language) {
  const size_t first = CatalogFieldEnd(line, 0);
  const Text key = StripQuotes(line.substr(0, first));
  if (key.empty()) return;
  Text value;
  if (first != TextView::npos) {
    const size_t start = first + 1;
    const size_t end = CatalogFieldEnd(line, start);
    value = StripQuotes(line.substr(start, end == TextView::npos ? end : end - start));
  }
  language.Set(key, value.empty() ? key : value);
}

void LoadCatalog(const std::string& path, TextMap& language, LoadFindings& found) {
  TextList lines;
  if (ReadProjectSource(path, lines, found)) ParseCatalog(lines, language);
}

// The name a keyword's occurrence in `line` includes, or nothing when the occurrence does not
// count: it must be the first occurrence (case-sensitive), with no ";" and no quote before it.
// The opening quote is searched from the second character after the keyword.
bool IncludeNameAfter(TextView line, TextView keyword, Text& name) {
  const size_t at = line.find(keyword);
  if (at == TextView::npos) return false;
  const size_t position = at + 1;
  if (FindReverse(line, U";", position) != 0 || FindReverse(line, U"\"", position) != 0) {
    return false;
  }
  const size_t open = line.find(U'"', at + keyword.size() + 1);
  if (open == TextView::npos) return false;
  const size_t close = line.find(U'"', open + 1);
  if (close == TextView::npos) return false;
  name = Text(line.substr(open + 1, close - open - 1));
  return true;
}

// "XIncludeFile" contains "IncludeFile", so both keywords give the same name on such a line.
Text IncludeName(TextView line) {
  Text name;
  IncludeNameAfter(line, U"IncludeFile", name);
  IncludeNameAfter(line, U"XIncludeFile", name);
  return name;
}

bool IsSkippedInclude(const Text& name) {
  if (name.empty()) return true;
  const Text upper = UpperCase(name);
  for (TextView generated : kGeneratedIncludes) {
    if (upper == generated) return true;
  }
  return false;
}

}  // namespace

void ParseCatalog(const LineList& lines, TextMap& map) {
  // The first line is a header.
  for (size_t i = 1; i < lines.size(); ++i) AddCatalogEntry(lines[i].text(), map);
}

MainFormat CheckMainFormat(const std::string& project_dir) {
  // The longest byte order mark has four bytes; the file itself is read by LoadSources.
  std::string bytes;
  if (!ReadFileBytes(project_dir + kMainFileName, bytes, 4)) return MainFormat::kCannotOpen;
  switch (DetectBom(bytes)) {
    case TextFormat::kNone:
      return MainFormat::kNone;
    case TextFormat::kUtf8:
      return MainFormat::kUtf8;
    case TextFormat::kUtf16LE:
      return MainFormat::kUtf16LE;
    case TextFormat::kUtf16BE:
      return MainFormat::kUtf16BE;
    case TextFormat::kUtf32LE:
      return MainFormat::kUtf32LE;
    case TextFormat::kUtf32BE:
      return MainFormat::kUtf32BE;
  }
  return MainFormat::kNone;
}

Text MainFormatLogLine(MainFormat format) {
  switch (format) {
    case MainFormat::kCannotOpen:
      return U" -> Main.pb not found.";
    case MainFormat::kNone:
      return U" -> No BOM found.";
    case MainFormat::kUtf8:
      return U" -> UTF-8 BOM found.";
    case MainFormat::kUtf16LE:
      return U" -> UTF-16 (Little Endian) BOM found.";
    case MainFormat::kUtf16BE:
      return U" -> UTF-16 (Big Endian) BOM found.";
    case MainFormat::kUtf32LE:
      return U" -> UTF-32 (Little Endian) BOM found.";
    case MainFormat::kUtf32BE:
      return U" -> UTF-32 (Big Endian) BOM found.";
  }
  return {};
}

LoadedSources LoadSources(SourceModel& model, const Switches& switches,
                          const std::string& project_dir) {
  LoadedSources sources;
  LoadFindings found{sources, model.ListUnmarkedUtf8, model.ListUnmarkedSingleByte};
  ReadOrTemplate(project_dir + kMainFileName, Template::kMain, model.LinesMain, found);
  // EventMain.pb is rebuilt on every run, so it always starts from its template.
  model.LinesEventMain = TemplateLines(
      EventMainTemplate(switches.SwitchUseCallFast != 0, switches.SwitchMacMenuEvents != 0));
  ReadOrTemplate(project_dir + kLoadLanguageFileName, Template::kLoadLanguage,
                 model.LinesLoadLanguage, found);
  LoadHandlerFile(project_dir + kEventMenuFileName, model.LinesEventMenu, model.TailEventMenu,
                  found);
  LoadHandlerFile(project_dir + kEventGadgetFileName, model.LinesEventGadget, model.TailEventGadget,
                  found);
  LoadHandlerFile(project_dir + kEventWindowFileName, model.LinesEventWindow, model.TailEventWindow,
                  found);
  LoadCatalog(project_dir + kCatalogFileName, model.MapLanguage, found);
  return sources;
}

bool ScanIncludeFiles(SourceModel& model, const std::string& project_dir, TextView file_name) {
  if (file_name.empty()) return true;
  TextList lines;
  if (!ReadLines(project_dir + ToUtf8(file_name), lines)) return LastFsError().missing();
  Text line;
  for (const Line& stored : lines) {
    stored.CopyTo(line);
    const Text name = IncludeName(line);
    if (IsSkippedInclude(name)) continue;
    // An absolute name is used as it is; any other name, with or without a directory part, is
    // taken from the project directory, as the compiler resolves an IncludeFile.
    model.ListIncludeFile.push_back(FromUtf8(CompletePath(project_dir, ToUtf8(name))));
  }
  return true;
}

Text UnmarkedSingleByteNote(TextView path, size_t line) {
  return U" -> Note: " + Text(path) +
         U" has no byte order mark and is not UTF-8, so it was read as single-byte (Latin-1) "
         U"text, first at line " +
         Decimal(static_cast<int64_t>(line)) +
         U"; if it was written in another code page, save it as UTF-8 with a byte order mark so "
         U"that its text is read as written";
}

}  // namespace corvane
