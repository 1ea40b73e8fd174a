// The #PB_Any migration of a whole project: its common files and the user's own files (Main.pb,
// the handler files, the include files Main.pb names), read from disk and encoded for writing back
// in the format, line ends and byte order mark each had.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "analysis/write_boundary.h"
#include "generate/replace_unit.h"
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
  kWriteFailed,   // failures[0] could not be written (or staged); the files are put back
  kChanged,       // failures[0] changed since it was read; the files are put back
};

struct MigrationWrite {
  MigrationWriteStatus status = MigrationWriteStatus::kWritten;
  std::vector<std::string> written;  // in the order written, and still holding the new content
  std::vector<FsFailure> failures;
  // After kWriteFailed or kChanged: files that could not be put back (an error code 0: changed by
  // someone else meanwhile, and left as they were saved).
  std::vector<FsFailure> not_put_back;
  // Written, but the record of the unit could not be removed; the next run removes it.
  std::vector<FsFailure> cleanup;
  // The history entry that holds the files as they were before the migration.
  std::string history_entry;
};

// Writes the changed files of `migration` as one unit. The backup comes first, as a generation
// run makes it: the backup's earlier state goes into its history, then each file is copied into
// `project_dir`/Backup (the files of the project directory under their names, any other under
// Backup/Includes/), and that state is kept in the history too, so the files as they were stay
// there when the next run replaces the copies. Then the files are replaced as one unit
// (ReplaceAsOneUnit), the user's files first and the common files last; each must still hold what
// was read. The caller holds the project's lock and has recovered an unfinished migration.
MigrationWrite WriteMigration(const std::string& project_dir, const ProjectMigration& migration,
                              const std::vector<std::string>& common_files);

// Completes or rolls back a migration a killed process left unfinished (RecoverUnit).
// Only files `boundary` lets the run write are touched.
Recovery RecoverMigration(const std::string& project_dir, const WriteBoundary& boundary);
// True when a killed process left a migration unfinished.
bool MigrationUnfinished(const std::string& project_dir);

// The user's files of the project: Main.pb, the three handler files and the include files Main.pb
// names, those that exist, without the common files. `error` says why Main.pb could not be read
// for its include files (it is left alone when it could, or is missing).
std::vector<std::string> UserFiles(const std::string& project_dir,
                                   const std::vector<std::string>& common_files,
                                   std::string& error);

}  // namespace corvane
