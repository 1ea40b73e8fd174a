#include "cli/dry_run.h"

#include "analysis/exit_status.h"
#include "cli/unified_diff.h"
#include "cli/user_path.h"
#include "generate/backup.h"
#include "platform/fs/fs.h"
#include "platform/fs/path.h"

namespace corvane {

std::vector<PendingChange> PendingChanges(const std::vector<RecordedFile>& recorded,
                                          const std::string& project_dir) {
  std::vector<PendingChange> changes;
  for (const RecordedFile& file : recorded) {
    std::string name = RelativePath(file.path, project_dir);
    if (name.starts_with(std::string(kBackupDirectory) + "/")) continue;
    std::optional<std::string> before;
    std::string bytes, unreadable;
    if (ReadFileBytes(file.path, bytes)) {
      before = std::move(bytes);
    } else if (!LastFsError().missing()) {
      // Not a new file: one that is there but out of reach, which no diff can show.
      unreadable = LastFsError().Reason();
    }
    if (before == file.bytes) continue;
    changes.push_back(
        {file.path, std::move(name), std::move(before), file.bytes, std::move(unreadable)});
  }
  return changes;
}

int ReportPendingChanges(const std::vector<PendingChange>& changes, bool diff, std::ostream& out,
                         std::ostream& err) {
  bool failed = false;
  for (const PendingChange& change : changes) {
    if (!change.unreadable.empty()) {
      err << "corvane-cli: cannot read " << UserPath(change.path)
          << " to compare: " << change.unreadable << "\n";
      failed = true;
      continue;
    }
    err << "corvane-cli: would " << (change.before ? "change " : "create ") << UserPath(change.path)
        << "\n";
    if (diff) out << UnifiedDiff(change.name, change.before, change.after);
  }
  out.flush();
  if (failed) return kExitFailures;
  return changes.empty() ? kExitReady : kExitCancel;
}

}  // namespace corvane
