#include "cli/migrate_command.h"

#include <utility>

#include "analysis/exit_status.h"
#include "analysis/source_model.h"
#include "analysis/write_boundary.h"
#include "cli/dry_run.h"
#include "cli/generate_command.h"
#include "cli/unified_diff.h"
#include "cli/user_path.h"
#include "generate/backup.h"
#include "migrate/migrate_project.h"
#include "platform/fs/fs.h"
#include "project/find_project.h"
#include "project/project_file.h"
#include "project/project_lock.h"
#include "project/project_state.h"

namespace corvane {
namespace {

// The project's common files as absolute paths; false when the project file cannot be read.
bool ReadCommonFiles(const std::string& project, std::vector<std::string>& files) {
  if (FileSize(project) < 0) return false;
  PlainProjectHost host;
  SourceModel model;
  ProjectState state;
  if (!ReadProject(host, model, state, FromUtf8(project))) return false;
  for (const Text& item : host.files) {
    if (!item.empty()) files.push_back(ToUtf8(item));
  }
  return true;
}

// Backs the changed files up and writes them, saying on standard error what failed. Returns
// kExitReady, or the exit status of the failure.
int Write(const std::string& project_dir, const ProjectMigration& migration,
          const std::vector<std::string>& common, std::ostream& out, std::ostream& err) {
  const MigrationWrite write = WriteMigration(project_dir, migration, common);
  for (const std::string& path : write.written) out << " -> Write File " << path << "\n";
  switch (write.status) {
    case MigrationWriteStatus::kWritten:
      return kExitReady;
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
          << "; the files before it are written, their old versions are in " << kBackupDirectory
          << "/\n";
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
  const FoundProject found = FindProject(parsed.arguments.front());
  if (found.path.empty()) {
    err << "corvane-cli: " << found.error << "\n";
    return kExitUsage;
  }
  const std::string& project = found.path;
  // Held to the end: a generation on the project waits until the files are migrated.
  DirectoryLock lock;
  if (!LockProject(DirectoryPart(project), wait_seconds, lock, err, "corvane-cli",
                   UserPath(DirectoryPart(project)))) {
    return kExitUsage;
  }
  std::vector<std::string> common;
  if (!ReadCommonFiles(project, common)) {
    err << "corvane-cli: cannot read the project file " << UserPath(project) << "\n";
    return kExitUsage;
  }
  const std::string project_dir = DirectoryPart(project);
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
  const WriteBoundary boundary(project_dir,
                               AllowedOutside(parsed.Values("--allow-outside"), project));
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
