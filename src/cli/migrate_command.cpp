#include "cli/migrate_command.h"

#include <utility>

#include "analysis/source_model.h"
#include "analysis/write_boundary.h"
#include "cli/dry_run.h"
#include "cli/generate_command.h"
#include "cli/unified_diff.h"
#include "cli/user_path.h"
#include "generate/backup.h"
#include "migrate/migrate_project.h"
#include "outcome/exit_status.h"
#include "platform/fs/fs.h"
#include "project/project_file.h"
#include "project/project_lock.h"
#include "project/project_state.h"

namespace corvane {
namespace {

// The files a failed migration could not put back as they were.
void ReportNotPutBack(const MigrationWrite& write, std::ostream& err) {
  for (const FsFailure& failure : write.not_put_back) {
    if (failure.error.code == 0) {
      err << "corvane-cli: " << UserPath(failure.path)
          << " changed during the run; it stays as it was saved\n";
    } else {
      err << "corvane-cli: cannot put back " << UserPath(failure.path) << ": "
          << failure.error.Reason() << "; the next run completes or rolls back the migration\n";
    }
  }
}

// Backs the changed files up and writes them, saying on standard error what failed. Returns
// kExitReady, or the exit status of the failure.
int Write(const std::string& project_dir, const ProjectMigration& migration,
          const std::vector<std::string>& common, std::ostream& out, std::ostream& err) {
  const MigrationWrite write = WriteMigration(project_dir, migration, common);
  for (const std::string& path : write.written) out << " -> Write File " << path << "\n";
  ReportNotPutBack(write, err);
  switch (write.status) {
    case MigrationWriteStatus::kWritten:
      for (const FsFailure& failure : write.cleanup) {
        err << "corvane-cli: cannot remove " << UserPath(failure.path) << ": "
            << failure.error.Reason() << "; the next run removes it\n";
      }
      return write.cleanup.empty() ? kExitReady : kExitFailures;
    case MigrationWriteStatus::kReadOnly:
      err << "corvane-cli: cannot write " << UserPath(write.failures.front().path)
          << ": the file is read-only; nothing was changed\n";
      return kExitUsage;
    case MigrationWriteStatus::kBackUpFailed:
      for (const FsFailure& failure : write.failures) {
        err << "corvane-cli: cannot back up " << UserPath(failure.path) << " into "
            << UserPath(project_dir + kBackupDirectory) << ": " << failure.error.Reason()
            << "; nothing was changed\n";
      }
      return kExitFailures;
    case MigrationWriteStatus::kWriteFailed:
      err << "corvane-cli: cannot write " << UserPath(write.failures.front().path) << ": "
          << write.failures.front().error.Reason()
          << (write.not_put_back.empty() ? "; nothing was changed\n"
                                         : "; the other files are put back\n");
      return kExitFailures;
    case MigrationWriteStatus::kChanged:
      out << " -> Note: not updated, " << write.failures.front().path
          << " changed during the run; run again\n";
      err << "corvane-cli: " << UserPath(write.failures.front().path)
          << " changed during the run; nothing was migrated, run again\n";
      return kExitFailures;
  }
  return kExitFailures;
}

// A migration changes its files as one: when one of them lies outside the project in a folder
// the user did not allow, none is changed. Returns kExitFailures after naming each such file, else
// kExitReady.
int RefuseOutside(const WriteBoundary& boundary, const ProjectMigration& migration,
                  std::ostream& out, std::ostream& err) {
  std::vector<std::string> paths;
  for (const MigratedFile& file : migration.changed) paths.push_back(file.path);
  const std::vector<std::string> outside = FilesOutside(boundary, paths);
  for (const std::string& path : outside) {
    const std::string folder = WriteBoundary::RealFolder(path);
    out << " -> Note: not updated, " << path << " is outside the project (in " << folder << "); "
        << AllowOutsideHint(folder) << "\n";
    err << "corvane-cli: cannot write " << UserPath(path) << ": outside the project; nothing was "
        << "changed\n";
  }
  return outside.empty() ? kExitReady : kExitFailures;
}

// The diff of every changed file: those inside the project relative to it, then those outside it
// under their real paths.
void PrintDiff(const WriteBoundary& boundary, const std::string& project_dir,
               const ProjectMigration& migration, std::ostream& out) {
  for (const bool outside : {false, true}) {
    bool first = true;
    for (const MigratedFile& file : migration.changed) {
      if (boundary.Inside(file.path) == outside) continue;
      if (outside && std::exchange(first, false)) out << kOutsideSection << "\n";
      out << (outside
                  ? UnifiedDiff(RealPath(file.path), file.old_bytes, file.bytes,
                                DiffNames::kAbsolute)
                  : UnifiedDiff(RelativePath(file.path, project_dir), file.old_bytes, file.bytes));
    }
  }
}

void ReportLeft(const std::vector<LeftUseLine>& left, std::ostream& err) {
  for (const LeftUseLine& use : left) {
    err << UserPath(use.path) << ":" << use.line << ": " << ToUtf8(Trim(use.text, U" \t")) << "\n";
  }
  if (left.empty()) return;
  err << "corvane-cli: " << left.size() << (left.size() == 1 ? " line uses" : " lines use")
      << " an old variable where it cannot be replaced safely (assigned, address taken, a local "
         "of the same name, or a variable that held more than one object): convert "
      << (left.size() == 1 ? "it" : "them") << " by hand\n";
}

}  // namespace

int MigrateCommand(const ParsedCommand& parsed, std::ostream& out, std::ostream& err) {
  const bool diff = parsed.Has("--diff");
  const int wait_seconds =
      parsed.Has("--wait") ? std::stoi(parsed.Value("--wait")) : kDefaultLockWaitSeconds;
  // Held to the end: a generation on the project waits until the files are migrated.
  DirectoryLock lock;
  SourceModel model;
  ProjectState state;
  PlainProjectHost host;
  if (const int status =
          ReadProjectFile(parsed.arguments.front(), model, state, host, err, &lock, wait_seconds)) {
    return status;
  }
  // The project's common files as absolute paths.
  std::vector<std::string> common;
  for (const Text& item : host.files) {
    if (!item.empty()) common.push_back(ToUtf8(item));
  }
  const std::string project_dir = DirectoryPart(ToUtf8(state.ProjectFile));
  // A migration a killed run left unfinished is completed or rolled back first; a diff, which
  // changes nothing, only says so.
  if (MigrationUnfinished(project_dir) && diff) {
    err << "corvane-cli: " << UnfinishedUnitMessage(UserPath(project_dir)) << "\n";
    return kExitUsage;
  }
  const WriteBoundary boundary(
      project_dir, AllowedOutside(parsed.Values("--allow-outside"), ToUtf8(state.ProjectFile)));
  const Recovery recovery = RecoverMigration(project_dir, boundary);
  for (const std::string& note : RecoveryNotes(recovery)) out << note << "\n";
  if (recovery.outcome == RecoveryOutcome::kFailed) {
    err << "corvane-cli: the unfinished migration of " << UserPath(project_dir)
        << " could not be completed or rolled back; nothing else was changed\n";
    return kExitFailures;
  }
  const ProjectMigration migration = MigrateProject(project_dir, common);
  if (!migration.error.empty()) {
    err << "corvane-cli: " << migration.error << "\n";
    return kExitUsage;
  }
  if (migration.objects.empty()) {
    out << "Nothing to migrate: no window, gadget, menu, toolbar, status bar or font of the "
           "common files is created with #PB_Any.\n";
    return kExitReady;
  }
  // A diff on standard output stays a clean patch.
  (diff ? err : out) << "Migrate to constants: " << PbAnyCountText(migration.objects) << ".\n";
  if (diff) {
    PrintDiff(boundary, project_dir, migration, out);
  } else {
    if (const int status = RefuseOutside(boundary, migration, out, err)) return status;
    if (const int status = Write(project_dir, migration, common, out, err)) return status;
  }
  ReportLeft(migration.left, err);
  return migration.left.empty() ? kExitReady : kExitFailures;
}

}  // namespace corvane
