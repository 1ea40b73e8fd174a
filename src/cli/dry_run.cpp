/*
 * Compares a dry run's recorded writes with the disk. PendingChanges reads each recorded file and
 * keeps those whose bytes would differ or that could not be read, and ReportPendingChanges names
 * them, prints their diffs and turns the outcome into an exit status.
 */
#include "cli/dry_run.h"

#include <algorithm>

#include "cli/unified_diff.h"
#include "cli/user_path.h"
#include "generate/backup.h"
#include "outcome/exit_status.h"
#include "platform/fs/fs.h"
#include "platform/fs/path.h"

namespace corvane {

std::vector<PendingChange> PendingChanges(const std::vector<RecordedFile>& recorded,
                                          const std::string& project_dir,
                                          const WriteBoundary& boundary) {
  std::vector<PendingChange> changes;
  for (const RecordedFile& file : recorded) {
    std::string name = RelativePath(file.path, project_dir);
    // Matched on the path relative to the project directory, so only the project's own backup
    // directory is skipped.
    if (name.starts_with(std::string(kBackupDirectory) + "/")) continue;
    const bool outside = !boundary.Inside(file.path);
    if (outside) name = RealPath(file.path);
    std::optional<std::string> before;
    std::string bytes, unreadable;
    if (ReadFileBytes(file.path, bytes)) {
      before = std::move(bytes);
    } else if (!LastFsError().missing()) {
      // Not a new file: one that is there but out of reach, which no diff can show.
      unreadable = LastFsError().Reason();
    }
    // A missing or unreadable file has no before, so it never equals the recorded bytes and is
    // always kept.
    if (before == file.bytes) continue;
    changes.push_back({file.path, std::move(name), outside, std::move(before), file.bytes,
                       std::move(unreadable)});
  }
  // stable_partition moves outside files last while keeping write order within each group.
  std::stable_partition(changes.begin(), changes.end(),
                        [](const PendingChange& change) { return !change.outside; });
  return changes;
}

int ReportPendingChanges(const std::vector<PendingChange>& changes, bool diff, std::ostream& out,
                         std::ostream& err) {
  bool failed = false;
  bool outside = false;
  for (const PendingChange& change : changes) {
    // The section line is printed once, before the first outside change, and only with diffs.
    if (change.outside && !outside && diff) out << kOutsideSection << "\n";
    outside = change.outside;
    if (!change.unreadable.empty()) {
      err << "corvane-cli: cannot read " << UserPath(change.path)
          << " to compare: " << change.unreadable << "\n";
      failed = true;
      continue;
    }
    err << "corvane-cli: would " << (change.before ? "change " : "create ")
        << (change.outside ? change.name + ", outside the project" : UserPath(change.path)) << "\n";
    if (diff) {
      out << UnifiedDiff(change.name, change.before, change.after,
                         change.outside ? DiffNames::kAbsolute : DiffNames::kRelative);
    }
  }
  out.flush();
  if (failed) return kExitFailures;
  // An unreadable file outranks the rest, so the status is kExitFailures even when other files
  // would change.
  return changes.empty() ? kExitReady : kExitCancel;
}

}  // namespace corvane
