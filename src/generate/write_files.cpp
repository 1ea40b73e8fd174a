#include "generate/write_files.h"

#include <algorithm>

#include "analysis/error_text.h"
#include "analysis/file_names.h"
#include "platform/fs/fs.h"
#include "platform/text/textfile.h"

namespace corvane {
namespace {

constexpr TextView kCatalogHeader = U"Default;Language";
constexpr TextView kQuote = U"\"";

// The Catalog as lines: the header, then one "key";"value" line per entry in map order, with an
// empty translation ("") for a value equal to its key. Nothing inside the quotes is escaped.
TextList CatalogLines(const TextMap& language) {
  TextList lines;
  lines.reserve(language.Count() + 1);
  lines.emplace_back(kCatalogHeader);
  for (const auto& [key, value] : language.Entries()) {
    const Text translation = value == key ? Text() : value;
    lines.emplace_back(Text(kQuote) + key + U"\";\"" + translation + Text(kQuote));
  }
  return lines;
}

// Writes one file in `format`; single-byte text that cannot hold every character is written as
// UTF-8 with its mark instead, so no character is lost, and a note says so.
void WriteOne(const std::string& path, const TextList& lines, WriteEncoding format, RunLog& log) {
  const bool widened = format == WriteEncoding::kLatin1 && !FitsLatin1(lines);
  const WriteEncoding encoding = widened ? WriteEncoding::kUtf8Bom : format;
  const Text shown = FromUtf8(path);
  const bool written = WriteFileAtomicStream(
      path, [&](const ByteSink& sink) { return EncodeLinesTo(lines, encoding, sink); });
  if (!written) {
    log.RecordFailure({path, FileAction::kWrite, LastFsError().Reason()});
    log.WriteLog(U" -> Error File " + shown + U" / " + ErrorText(LastErrorCode()));
    return;
  }
  log.WriteLog(U" -> Write File " + shown);
  if (widened)
    log.WriteLog(U" -> Note: characters beyond single-byte text, written as UTF-8 with BOM");
}

}  // namespace

void WriteGeneratedFiles(SourceModel& model, const Switches& switches,
                         const std::string& project_dir, RunLog& log,
                         const std::vector<std::string>& kept) {
  const auto write = [&](const char* name, const TextList& lines) {
    const std::string path = project_dir + name;
    if (std::find(kept.begin(), kept.end(), path) != kept.end()) return;
    WriteOne(path, lines, model.WriteFormat, log);
  };
  const struct {
    const char* name;
    const TextList& lines;
  } files[] = {
      {kMainFileName, model.LinesMain},
      {kCommonFileName, model.LinesCommonFile},
      {kEventMainFileName, model.LinesEventMain},
      {kEventMenuFileName, model.LinesEventMenu},
      {kEventGadgetFileName, model.LinesEventGadget},
      {kEventWindowFileName, model.LinesEventWindow},
  };
  for (const auto& file : files) write(file.name, file.lines);
  if (switches.SwitchMultilang == 0) return;
  write(kLoadLanguageFileName, model.LinesLoadLanguage);
  write(kCatalogFileName, CatalogLines(model.MapLanguage));
}

}  // namespace corvane
