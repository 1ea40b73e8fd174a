/*
 * Reads a project's common files and the user's own files, runs MigratePbAny over them, and
 * re-encodes each changed file the way it was stored. MigrateProject puts the common files first
 * and the files from UserFiles after them, reads each through ReadSource (which records its
 * StoredForm), and turns the Migration into MigratedFile entries whose bytes come from Encode.
 * WriteMigration takes that result: it stops at the first read-only file, makes the backup, then
 * passes old and new bytes to ReplaceAsOneUnit. RecoverMigration and MigrationUnfinished work on
 * the same unit record under the backup directory.
 */
#include "migrate/migrate_project.h"

#include <algorithm>
#include <map>

#include "analysis/include_file.h"
#include "analysis/source_loading.h"
#include "analysis/source_model.h"
#include "generate/backup.h"
#include "platform/fs/fs.h"
#include "platform/text/textfile.h"

namespace corvane {
namespace {

// UserFiles joins these names to project_dir, whether or not they exist; the missing ones are
// dropped there.
constexpr const char* kUserFileNames[] = {"Main.pb", "EventMenu.pb", "EventGadget.pb",
                                          "EventWindow.pb"};

// How a file was stored, so that it is written back the same way.
struct StoredForm {
  TextFormat format = TextFormat::kNone;
  bool crlf = false;
  bool final_line_end = true;
};

// The raw bytes are kept so the write can check the file is unchanged. A single CRLF anywhere sets
// crlf, so a file with mixed line ends is written back with CRLF throughout. An empty file counts
// as ending with a line end.
bool ReadSource(const std::string& path, std::string& bytes, std::vector<Text>& lines,
                StoredForm& form) {
  if (!ReadFileBytes(path, bytes)) return false;
  form.format = DetectBom(bytes);
  form.crlf = bytes.find("\r\n") != std::string::npos;
  form.final_line_end = bytes.empty() || bytes.back() == '\n' || bytes.back() == '\r';
  lines = ToTexts(DecodeLines(bytes, Unmarked::kLatin1));
  return true;
}

// EncodeLines yields '\n' line ends, and a '\r' is put before each one when the file used CRLF.
// The reserve adds one byte per line for those '\r'.
std::string Encode(const std::vector<Text>& lines, const StoredForm& form) {
  const LineList stored = ToLines(lines);
  const std::string lf = EncodeLines(stored, IncludeWriteEncoding(form.format, stored));
  std::string bytes;
  bytes.reserve(lf.size() + (form.crlf ? lines.size() : 0));
  for (char c : lf) {
    if (c == '\n' && form.crlf) bytes += '\r';
    bytes += c;
  }
  // Takes the last line end back off (one byte, or two with CRLF) when the file had none. For
  // example, {"a","b"} with CRLF gives "a\r\nb".
  if (!form.final_line_end && !lines.empty()) {
    bytes.resize(bytes.size() - (form.crlf ? 2 : 1));
  }
  return bytes;
}

// An exact string match, so the paths on both sides must be spelled the same way (absolute paths
// here).
bool IsIn(const std::vector<std::string>& paths, const std::string& path) {
  return std::find(paths.begin(), paths.end(), path) != paths.end();
}

// The generation's order: the backup's earlier state into the history first, then the copies
// (so that a copy an earlier run made of an include file is kept before it is replaced), then
// this state into the history as well.
bool BackUp(const std::string& project_dir, const std::vector<MigratedFile>& files,
            std::vector<FsFailure>& failures, std::string& entry) {
  const std::string backup = project_dir + kBackupDirectory;
  std::vector<std::string> beside;
  for (const MigratedFile& file : files) {
    // Files directly in the project directory are backed up together under their names; any other
    // file goes through BackUpIncludeFile.
    if (DirectoryPart(file.path) == project_dir) beside.push_back(file.path);
  }
  if (!BackUpFiles(backup, beside, failures)) return false;
  bool ok = true;
  for (const MigratedFile& file : files) {
    // A failure does not stop the loop, so every include file that could not be copied is
    // reported.
    if (DirectoryPart(file.path) != project_dir && !BackUpIncludeFile(backup, file.path)) {
      failures.push_back({file.path, LastFsError()});
      ok = false;
    }
  }
  // The history entry is made only when every copy succeeded.
  return ok && KeepBackupHistory(backup, failures, &entry);
}

const char* KindName(PbAnyKind kind) {
  switch (kind) {
    case PbAnyKind::kWindow:
      return "window";
    case PbAnyKind::kGadget:
      return "gadget";
    case PbAnyKind::kMenu:
      return "menu";
    case PbAnyKind::kToolBar:
      return "toolbar";
    case PbAnyKind::kStatusBar:
      return "status bar";
    case PbAnyKind::kFont:
      return "font";
  }
  // Reached only for a value outside the enumerators.
  return "";
}

}  // namespace

std::vector<std::pair<PbAnyKind, size_t>> CountByKind(const std::vector<PbAnyObject>& objects) {
  // std::map orders by enum value, so the pairs come out in PbAnyKind order, and a kind with no
  // objects never gets an entry.
  std::map<PbAnyKind, size_t> counts;
  for (const PbAnyObject& object : objects) ++counts[object.kind];
  return {counts.begin(), counts.end()};
}

std::string PbAnyCountText(const std::vector<PbAnyObject>& objects) {
  std::string text;
  for (const auto& [kind, count] : CountByKind(objects)) {
    if (!text.empty()) text += ", ";
    // A count other than 1 adds "s": 3 gadgets give "3 gadgets" and 2 status bars give "2 status
    // bars", while 1 font stays "1 font".
    text += std::to_string(count) + " " + KindName(kind) + (count == 1 ? "" : "s");
  }
  return text;
}

const char* LeftReasonText(LeftReason reason) {
  switch (reason) {
    case LeftReason::kAssigned:
      return "the variable is assigned";
    case LeftReason::kAddress:
      return "its address is taken";
    case LeftReason::kDeclared:
      return "a declaration names it";
    case LeftReason::kShadowed:
      return "a parameter or local of the same name hides it";
    case LeftReason::kRepeated:
      return "the variable holds more than one object";
  }
  return "";
}

// The pointer points into migration.changed and lives only as long as it does.
const MigratedFile* FirstReadOnly(const ProjectMigration& migration) {
  for (const MigratedFile& file : migration.changed) {
    if (IsReadOnly(file.path)) return &file;
  }
  return nullptr;
}

MigrationWrite WriteMigration(const std::string& project_dir, const ProjectMigration& migration,
                              const std::vector<std::string>& common_files) {
  MigrationWrite result;
  // This check comes before the backup, so nothing on disk is touched; the failure carries no
  // error code.
  if (const MigratedFile* file = FirstReadOnly(migration)) {
    result.status = MigrationWriteStatus::kReadOnly;
    result.failures.push_back({file->path, {}});
    return result;
  }
  if (!BackUp(project_dir, migration.changed, result.failures, result.history_entry)) {
    result.status = MigrationWriteStatus::kBackUpFailed;
    return result;
  }
  std::vector<UnitFile> unit;
  // The first pass collects the user's files and the second the common files, so the unit replaces
  // the common files last.
  for (const bool common_pass : {false, true}) {
    for (const MigratedFile& file : migration.changed) {
      if (IsIn(common_files, file.path) == common_pass) {
        unit.push_back({file.path, file.old_bytes, file.bytes});
      }
    }
  }
  UnitResult replaced = ReplaceAsOneUnit(project_dir + kBackupDirectory, unit);
  result.written = std::move(replaced.replaced);
  result.not_put_back = std::move(replaced.not_put_back);
  result.cleanup = std::move(replaced.cleanup);
  switch (replaced.status) {
    case UnitStatus::kDone:
      // The status keeps its default, kWritten.
      return result;
    case UnitStatus::kNotStaged:
    case UnitStatus::kWriteFailed:
      result.status = MigrationWriteStatus::kWriteFailed;
      break;
    case UnitStatus::kChanged:
      result.status = MigrationWriteStatus::kChanged;
      break;
  }
  // Reached only for a failed unit, whose one failure is reported after any earlier ones.
  result.failures.push_back(replaced.failure);
  return result;
}

Recovery RecoverMigration(const std::string& project_dir, const WriteBoundary& boundary) {
  // The boundary is captured by reference and used only while RecoverUnit runs.
  return RecoverUnit(project_dir + kBackupDirectory,
                     [&boundary](const std::string& path) { return boundary.MayWrite(path); });
}

bool MigrationUnfinished(const std::string& project_dir) {
  return UnitUnfinished(project_dir + kBackupDirectory);
}

std::vector<std::string> UserFiles(const std::string& project_dir,
                                   const std::vector<std::string>& common_files,
                                   std::string& error) {
  std::vector<std::string> files;
  for (const char* name : kUserFileNames) files.push_back(project_dir + name);
  SourceModel model;
  // A failed scan records the error but still returns the list. MigrateProject stops on any error,
  // so the list is not used then.
  if (!ScanIncludeFiles(model, project_dir, U"Main.pb")) {
    error = "cannot read " + project_dir + "Main.pb: " + LastFsError().Reason();
  }
  for (const Text& include : model.ListIncludeFile) files.push_back(ToUtf8(include));
  std::vector<std::string> out;
  for (const std::string& file : files) {
    const std::string path = AbsolutePath(file);
    // Compared after AbsolutePath, so a file named twice (for example an include of a handler
    // file) appears once, and common files are left out.
    if (IsIn(common_files, path) || IsIn(out, path)) continue;
    // Only a file that is not there is skipped; one that cannot be looked at (no permission, a
    // link loop, an I/O error) might still use the variables the forms lose. A directory is
    // kept, so that reading it gives the reason.
    if (FileSize(path) == kPathMissing) {
      if (LastFsError().missing()) continue;
      // Only the first error is kept, so a Main.pb error set above is not replaced.
      if (error.empty()) error = "cannot read " + path + ": " + LastFsError().Reason();
      continue;
    }
    out.push_back(path);
  }
  return out;
}

ProjectMigration MigrateProject(const std::string& project_dir,
                                const std::vector<std::string>& common_files) {
  ProjectMigration result;
  std::vector<std::string> paths = common_files;
  const std::vector<std::string> user = UserFiles(project_dir, common_files, result.error);
  if (!result.error.empty()) return result;
  paths.insert(paths.end(), user.begin(), user.end());

  std::vector<MigrationSource> sources(paths.size());
  std::vector<StoredForm> forms(paths.size());
  std::vector<std::string> old_bytes(paths.size());
  for (size_t i = 0; i < paths.size(); ++i) {
    sources[i].path = FromUtf8(paths[i]);
    // Common files come first in paths, so an index below their count marks a common file.
    sources[i].common = i < common_files.size();
    if (ReadSource(paths[i], old_bytes[i], sources[i].lines, forms[i])) continue;
    if (sources[i].common) {
      result.error = "cannot read the common file " + paths[i] + ": " + LastFsError().Reason();
      return result;
    }
    // A user file that disappeared after UserFiles listed it is read as empty and goes on.
    if (!LastFsError().missing()) {
      result.error = "cannot read " + paths[i] + ": " + LastFsError().Reason();
      return result;
    }
  }
  Migration migration = MigratePbAny(sources);
  if (!migration.error.empty()) {
    result.error = ToUtf8(migration.error);
    return result;
  }
  // The left uses read sources[].lines before the loop below moves those lines away; use.line is
  // 1-based, hence the -1.
  for (const LeftUse& use : migration.left) {
    result.left.push_back(
        {paths[use.file], use.line, sources[use.file].lines[use.line - 1], use.reason});
  }
  for (size_t i = 0; i < paths.size(); ++i) {
    // Only files with changed lines are encoded and written.
    if (!migration.changed[i]) continue;
    MigratedFile file{paths[i],
                      std::move(sources[i].lines),
                      std::move(migration.lines[i]),
                      std::move(old_bytes[i]),
                      {}};
    file.bytes = Encode(file.new_lines, forms[i]);
    result.changed.push_back(std::move(file));
  }
  result.objects = std::move(migration.objects);
  return result;
}

}  // namespace corvane
