#include "analysis/include_file.h"

#include "analysis/error_text.h"
#include "platform/fs/fs.h"

namespace corvane {

bool IsInsideDirectory(const std::string& path, const std::string& project_dir) {
  if (project_dir.empty() || !path.starts_with(project_dir)) return false;
  const std::string rest = "/" + path.substr(project_dir.size()) + "/";
  return rest.find("/../") == std::string::npos;
}

bool ReadIncludeFile(SourceModel& model, const Text& path, const std::string& project_dir,
                     RunLog& log, TextFormat* format, FileStamp* stamp) {
  model.LinesInclude.clear();
  const std::string file = ToUtf8(path);
  TextFile text;
  const bool may_create = IsInsideDirectory(file, project_dir);
  // Outside the project a missing file stays missing, and the read below reports it.
  const bool opened = !may_create || OpenOrCreate(file);
  const FsError open_error = LastFsError();
  FileStamp read;
  if (!opened || !ReadTextFile(file, text, Unmarked::kLatin1, stamp != nullptr ? *stamp : read)) {
    // A file that reads well but may not be written fails the open for reading and writing all
    // the same; the reason then names the writing.
    const bool readable = !opened && ReadTextFile(file, text, Unmarked::kLatin1);
    const FsError error = opened ? LastFsError() : open_error;
    log.RecordFailure({file, readable ? FileAction::kWrite : FileAction::kRead, error.Reason()});
    log.WriteLog(U" -> Error OpenFile " + path + U" / " + ErrorText(LastErrorCode()));
    return false;
  }
  model.LinesInclude = std::move(text.lines);
  if (format != nullptr) *format = text.format;
  return true;
}

WriteEncoding IncludeWriteEncoding(TextFormat format, const LineList& lines) {
  if (format != TextFormat::kNone) return WriteEncoding::kUtf8Bom;
  return FitsLatin1(lines) ? WriteEncoding::kLatin1 : WriteEncoding::kUtf8Bom;
}

}  // namespace corvane
