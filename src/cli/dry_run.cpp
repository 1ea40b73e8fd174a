#include "cli/dry_run.h"

#include "cli/unified_diff.h"
#include "cli/user_path.h"
#include "generate/backup.h"
#include "platform/fs/fs.h"

namespace corvane {

std::string RelativePath(const std::string& path, const std::string& dir) {
  if (path.starts_with(dir)) return path.substr(dir.size());
  // The common leading directories, then one "../" for each directory of `dir` left over.
  size_t common = 0;
  for (size_t i = 0; i < path.size() && i < dir.size() && path[i] == dir[i]; ++i) {
    if (path[i] == '/') common = i + 1;
  }
  std::string up;
  for (size_t i = common; i < dir.size(); ++i) {
    if (dir[i] == '/') up += "../";
  }
  return up + path.substr(common);
}

std::vector<PendingChange> PendingChanges(const std::vector<RecordedFile>& recorded,
                                          const std::string& project_dir) {
  std::vector<PendingChange> changes;
  for (const RecordedFile& file : recorded) {
    std::string name = RelativePath(file.path, project_dir);
    if (name.starts_with(std::string(kBackupDirectory) + "/")) continue;
    std::optional<std::string> before;
    std::string bytes;
    if (FileSize(file.path) >= 0 && ReadFileBytes(file.path, bytes)) before = std::move(bytes);
    if (before == file.bytes) continue;
    changes.push_back({file.path, std::move(name), std::move(before), file.bytes});
  }
  return changes;
}

int ReportPendingChanges(const std::vector<PendingChange>& changes, bool diff, std::ostream& out,
                         std::ostream& err) {
  for (const PendingChange& change : changes) {
    err << "corvane-cli: would " << (change.before ? "change " : "create ") << UserPath(change.path)
        << "\n";
    if (diff) out << UnifiedDiff(change.name, change.before, change.after);
  }
  out.flush();
  return changes.empty() ? 0 : 1;
}

}  // namespace corvane
