#include "cli/migrate_command.h"

#include <algorithm>
#include <map>

#include "analysis/exit_status.h"
#include "analysis/source_model.h"
#include "cli/dry_run.h"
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
  return "";
}

// "1 window, 3 gadgets, 1 font"
std::string CountText(const std::vector<PbAnyObject>& objects) {
  std::map<PbAnyKind, size_t> counts;
  for (const PbAnyObject& object : objects) ++counts[object.kind];
  std::string text;
  for (const auto& [kind, count] : counts) {
    if (!text.empty()) text += ", ";
    text += std::to_string(count) + " " + KindName(kind) + (count == 1 ? "" : "s");
  }
  return text;
}

// Copies the files about to change into the project's Backup directory, after keeping its
// earlier state in the history: the files of the project directory under their names, any other
// under Backup/Includes/, as a generation run backs them up.
bool BackUp(const std::string& project_dir, const std::vector<MigratedFile>& files,
            std::ostream& err) {
  const std::string backup = project_dir + kBackupDirectory;
  std::vector<std::string> beside;
  std::vector<FsFailure> failures;
  bool ok = true;
  for (const MigratedFile& file : files) {
    if (DirectoryPart(file.path) == project_dir) {
      beside.push_back(file.path);
    } else if (!BackUpIncludeFile(backup, file.path)) {
      failures.push_back({file.path, LastFsError()});
      ok = false;
    }
  }
  ok = BackUpFiles(backup, beside, failures) && ok;
  for (const FsFailure& failure : failures) {
    err << "corvane-cli: cannot back up " << UserPath(failure.path) << " into " << UserPath(backup)
        << ": " << failure.error.Reason() << "; nothing was changed\n";
  }
  return ok;
}

// The user's files first, the common files last: when a write fails, running the command again
// still finds the variables in the forms not yet written.
bool WriteAll(const std::vector<MigratedFile>& files, const std::vector<std::string>& common,
              std::ostream& out, std::ostream& err) {
  for (int common_pass = 0; common_pass < 2; ++common_pass) {
    for (const MigratedFile& file : files) {
      const bool is_common = std::find(common.begin(), common.end(), file.path) != common.end();
      if (is_common != (common_pass == 1)) continue;
      if (!WriteFileAtomic(file.path, file.bytes)) {
        err << "corvane-cli: cannot write " << UserPath(file.path) << ": " << LastFsError().Reason()
            << "; the files before it are written, their old versions are in " << kBackupDirectory
            << "/\n";
        return false;
      }
      out << " -> Write File " << file.path << "\n";
    }
  }
  return true;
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
  (diff ? err : out) << "Migrate to constants: " << CountText(migration.objects) << ".\n";
  if (diff) {
    for (const MigratedFile& file : migration.changed) {
      out << UnifiedDiff(RelativePath(file.path, project_dir), file.old_bytes, file.bytes);
    }
  } else {
    for (const MigratedFile& file : migration.changed) {
      if (IsReadOnly(file.path)) {
        err << "corvane-cli: cannot write " << UserPath(file.path)
            << ": the file is read-only; nothing was changed\n";
        return kExitUsage;
      }
    }
    if (!BackUp(project_dir, migration.changed, err)) return kExitFailures;
    if (!WriteAll(migration.changed, common, out, err)) return kExitFailures;
  }
  ReportLeft(migration.left, err);
  return migration.left.empty() ? kExitReady : kExitFailures;
}

}  // namespace corvane
