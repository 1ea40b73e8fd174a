// The #PB_Any migration of a whole project: its common files and the user's own files (Main.pb,
// the handler files, the include files Main.pb names), read from disk and encoded for writing back
// in the format, line ends and byte order mark each had.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "migrate/migrate_pbany.h"
#include "platform/fs/fs.h"

namespace corvane {

struct MigratedFile {
  std::string path;
  std::vector<Text> old_lines;
  std::vector<Text> new_lines;
  std::string old_bytes;  // the content on disk
  std::string bytes;      // the new content, encoded
};

struct LeftUseLine {
  std::string path;
  size_t line = 0;  // 1-based
  Text text;        // the line as it stands
  LeftReason reason = LeftReason::kAssigned;
};

struct ProjectMigration {
  std::vector<MigratedFile> changed;  // only files whose lines changed
  std::vector<LeftUseLine> left;
  std::vector<PbAnyObject> objects;
  std::string error;  // why the project cannot be migrated; nothing should then be written
};

// Migrates the project in `project_dir` (ending in "/") whose common files are `common_files`
// (absolute paths). Nothing is written. A common file or a user file that is there but cannot be
// read is an error (the forms would lose variables that file still uses); a missing user file is
// skipped.
ProjectMigration MigrateProject(const std::string& project_dir,
                                const std::vector<std::string>& common_files);

// How many objects there are of each kind, in the order of PbAnyKind; kinds without any left out.
std::vector<std::pair<PbAnyKind, size_t>> CountByKind(const std::vector<PbAnyObject>& objects);
// "1 window, 3 gadgets, 1 font".
std::string PbAnyCountText(const std::vector<PbAnyObject>& objects);

// Why a use was left, for a person: "the variable is assigned".
const char* LeftReasonText(LeftReason reason);

// The first changed file that is read-only, or nullptr when every one may be written.
const MigratedFile* FirstReadOnly(const ProjectMigration& migration);

enum class MigrationWriteStatus {
  kWritten,       // every changed file is backed up and written
  kReadOnly,      // failures[0] names a read-only file; nothing was changed
  kBackUpFailed,  // failures name what could not be backed up; nothing was changed
  kWriteFailed,   // failures[0] could not be written; the files in `written` were
};

struct MigrationWrite {
  MigrationWriteStatus status = MigrationWriteStatus::kWritten;
  std::vector<std::string> written;  // in the order written
  std::vector<FsFailure> failures;
};

// Writes the changed files of `migration` as a generation run treats the project's sources: each
// is copied into `project_dir`/Backup first (the files of the project directory under their
// names, after keeping the backup's earlier state in its history; any other under
// Backup/Includes/), then replaced atomically. The user's files are written first and the common
// files last, so that after a failed write the forms still hold the variables and a second try
// finds them. The caller holds the project's lock.
MigrationWrite WriteMigration(const std::string& project_dir, const ProjectMigration& migration,
                              const std::vector<std::string>& common_files);

// The user's files of the project: Main.pb, the three handler files and the include files Main.pb
// names, those that exist, without the common files. `error` says why Main.pb could not be read
// for its include files (it is left alone when it could, or is missing).
std::vector<std::string> UserFiles(const std::string& project_dir,
                                   const std::vector<std::string>& common_files,
                                   std::string& error);

}  // namespace corvane
