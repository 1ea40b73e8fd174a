#include "analysis/include_file.h"

#include <algorithm>

#include "analysis/error_text.h"
#include "analysis/source_loading.h"
#include "analysis/write_boundary.h"
#include "platform/fs/fs.h"

namespace corvane {

namespace {

// True when the text of `path` puts it in `project_dir` or below: it begins with the directory and
// holds no ".." step after it.
bool WrittenInside(const std::string& path, const std::string& project_dir) {
  if (project_dir.empty() || !path.starts_with(project_dir)) return false;
  const std::string rest = "/" + path.substr(project_dir.size()) + "/";
  return rest.find("/../") == std::string::npos;
}

}  // namespace

bool IsInsideDirectory(const std::string& path, const std::string& project_dir) {
  // A folder of the project may be a link to elsewhere: where the file really is counts too.
  return WrittenInside(path, project_dir) && WriteBoundary(project_dir, {}).Inside(path);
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
    if (!may_create && error.missing() && WrittenInside(file, project_dir)) {
      log.WriteLog(U" -> Note: " + path +
                   U" is not created: its folder leads outside the project (" +
                   FromUtf8(WriteBoundary::RealFolder(file)) +
                   U"), and a missing file is created only inside it");
    }
    return false;
  }
  model.LinesInclude = std::move(text.lines);
  if (format != nullptr) *format = text.format;
  // A run may read a file more than once (for its texts, then for the renames): one note.
  if (text.unmarked_single_byte_line != 0 &&
      std::none_of(model.ListUnmarkedSingleByte.begin(), model.ListUnmarkedSingleByte.end(),
                   [&](const SingleByteFile& noted) { return noted.Path == path; })) {
    model.ListUnmarkedSingleByte.push_back({path, text.unmarked_single_byte_line});
    log.WriteLog(UnmarkedSingleByteNote(path, text.unmarked_single_byte_line));
  }
  return true;
}

WriteEncoding IncludeWriteEncoding(TextFormat format, const LineList& lines) {
  if (format != TextFormat::kNone) return WriteEncoding::kUtf8Bom;
  return FitsLatin1(lines) ? WriteEncoding::kLatin1 : WriteEncoding::kUtf8Bom;
}

}  // namespace corvane
