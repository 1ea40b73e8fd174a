#include "generate/write_files.h"

#include <algorithm>

#include "analysis/error_text.h"
#include "analysis/file_names.h"
#include "platform/fs/fs.h"
#include "platform/fs/path.h"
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

// The reason given for a file that was missing when the run loaded it and exists now.
constexpr char kAppeared[] = "it did not exist when the run read the sources and exists now";

// Says what a refused write left alone, where the error line alone would not tell.
void NoteRefusal(const Text& shown, int code, RunLog& log) {
  if (code == kSymlinkRefused) {
    log.WriteLog(U" -> Note: " + shown +
                 U" is a symbolic link; a file the run makes alone is not written through one");
  } else if (code == kAlreadyExists) {
    log.WriteLog(U" -> Note: " + shown + U" appeared while the run went on; it is left as it is");
  }
}

// The encoding a file in `format` is written in: single-byte text that cannot hold every
// character is written as UTF-8 with its mark instead, so no character is lost.
WriteEncoding EncodingFor(const TextList& lines, WriteEncoding format) {
  const bool widened = format == WriteEncoding::kLatin1 && !FitsLatin1(lines);
  return widened ? WriteEncoding::kUtf8Bom : format;
}

// True when writing `lines` in `format` would change the file at `path` (or it cannot be read).
bool WouldChange(const std::string& path, const TextList& lines, WriteEncoding format) {
  std::string bytes;
  return !ReadFileBytes(path, bytes) || bytes != EncodeLines(lines, EncodingFor(lines, format));
}

// What the run read from `path`, or nullptr when it read nothing there.
const FileStamp* ReadStamp(const std::vector<SourceRead>* read, const std::string& path) {
  if (read == nullptr) return nullptr;
  const auto found = std::find_if(read->begin(), read->end(),
                                  [&path](const SourceRead& file) { return file.path == path; });
  return found == read->end() ? nullptr : &found->stamp;
}

// Writes one file in `format` (in UTF-8 with its mark where single-byte text cannot hold every
// character, and a note says so). A file that no longer holds what the run read (`read`) is left
// as it is.
void WriteOne(const std::string& path, const TextList& lines, WriteEncoding format,
              WriteTarget target, const FileStamp* read, RunLog& log) {
  const WriteEncoding encoding = EncodingFor(lines, format);
  const bool widened = encoding != format;
  const Text shown = FromUtf8(path);
  const Replacement done = ReplaceIfStillAsRead(
      path, read, [&](const ByteSink& sink) { return EncodeLinesTo(lines, encoding, sink); },
      target);
  if (done == Replacement::kChanged) {
    LeaveNotUpdated(log, path, kChangedDuringRun);
    return;
  }
  if (done == Replacement::kFailed) {
    const FsError error = LastFsError();
    const bool appeared = target == WriteTarget::kNew && error.code == kAlreadyExists;
    log.RecordFailure({path, FileAction::kWrite, appeared ? kAppeared : error.Reason()});
    log.WriteLog(U" -> Error File " + shown + U" / " + ErrorText(LastErrorCode()));
    NoteRefusal(shown, error.code, log);
    return;
  }
  log.WriteLog(U" -> Write File " + shown);
  if (widened)
    log.WriteLog(U" -> Note: characters beyond single-byte text, written as UTF-8 with BOM");
}

}  // namespace

Replacement ReplaceIfStillAsRead(const std::string& path, const FileStamp* read,
                                 const std::function<bool(const ByteSink&)>& produce,
                                 WriteTarget target) {
  // Checked before the writer starts: a file that cannot be replaced atomically is written in
  // place, so nothing may be compared once the writing has begun. A file that is gone (its
  // directory with it) is left to the writer, which creates it again or says why it cannot.
  if (read != nullptr && !FileStillHolds(path, *read) && FileSize(path) != kPathMissing) {
    return Replacement::kChanged;
  }
  return WriteFileAtomicStream(path, produce, target) ? Replacement::kWritten
                                                      : Replacement::kFailed;
}

bool Contains(const std::vector<std::string>& paths, const std::string& path) {
  return std::find(paths.begin(), paths.end(), path) != paths.end();
}

// The files the run makes alone, never written through a symlink (Main.pb and the handler files
// hold the user's code, and a symlink to them is the user's choice).
bool MadeByTheRunAlone(std::string_view name) {
  return name == kCommonFileName || name == kEventMainFileName || name == kLoadLanguageFileName ||
         name == kCatalogFileName;
}

void WriteGeneratedFiles(SourceModel& model, const Switches& switches,
                         const std::string& project_dir, RunLog& log, const WritePlan& plan) {
  const auto write = [&](const char* name, const TextList& lines) {
    const std::string path = project_dir + name;
    if (Contains(plan.kept, path)) return;
    WriteTarget target = MadeByTheRunAlone(name) ? WriteTarget::kNoLink : WriteTarget::kFollowLink;
    // A file the run makes alone is never written through a link, so it stays inside. A file
    // outside that would keep its bytes is no failure.
    if (target == WriteTarget::kFollowLink && plan.boundary != nullptr &&
        !plan.boundary->MayWrite(path) && WouldChange(path, lines, model.WriteFormat)) {
      NoteOutsideProject(path, FileSize(path) == kPathMissing, log);
      return;
    }
    // An existing file the backup covers is changed only when it was backed up. (Catalog is in
    // no backup: every entry it holds comes back in the new one.)
    if (Contains(plan.missing, path)) {
      target = WriteTarget::kNew;
    } else if (plan.backup != nullptr && WildcardMatch(kBackupPattern, name) &&
               !plan.backup->Holds(path) && FileSize(path) != kPathMissing) {
      NoteNoBackup(path, plan.backup->WhyNotHeld(path), log);
      return;
    }
    WriteOne(path, lines, model.WriteFormat, target, ReadStamp(plan.read, path), log);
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
