// The boundary of what a run writes: the project directory as it really is (links resolved), and
// the folders outside it that the user, never the project, allowed.
#pragma once

#include <string>
#include <vector>

#include "analysis/run_log.h"

namespace corvane {

// The CV4.INI group that lists the allowed folders.
inline constexpr char kAllowOutsideGroup[] = "AllowOutside";

class WriteBoundary {
 public:
  // No boundary: every file may be written (passes run on their own, tests).
  WriteBoundary() = default;
  // The project directory `project_dir` and the folders `allowed` (any spelling: each is taken by
  // its real path). In a dry run an existing file outside is only recorded, so it may be shown.
  WriteBoundary(const std::string& project_dir, const std::vector<std::string>& allowed,
                bool dry_run = false);

  // True when the file at `path` lies in the project directory or below it, links resolved.
  bool Inside(const std::string& path) const;
  // True when the run may change the existing file at `path`: inside, or in an allowed folder.
  bool MayWrite(const std::string& path) const;
  // True when the run may create a missing file at `path`: only inside the project.
  bool MayCreate(const std::string& path) const { return Inside(path); }
  // The real folder that holds the file at `path` (ending in "/").
  static std::string RealFolder(const std::string& path);

 private:
  bool active_ = false;
  bool dry_run_ = false;
  std::string project_;               // real path, ending in "/"
  std::vector<std::string> allowed_;  // real paths
};

// Leaves `file` as it is (LeaveNotUpdated) because its real path lies outside the project: the
// note names the folder and what allows it, or says that a missing file is not created there.
void NoteOutsideProject(const std::string& file, bool missing, RunLog& log);

// What allows writing in `folder`, for messages: the option and the setting.
std::string AllowOutsideHint(const std::string& folder);

// The files among `paths` the boundary does not let a run change (a missing file outside
// counts: it is never created), in order.
std::vector<std::string> FilesOutside(const WriteBoundary& boundary,
                                      const std::vector<std::string>& paths);

}  // namespace corvane
