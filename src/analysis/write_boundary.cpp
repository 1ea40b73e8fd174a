/*
 * Decides which files a run may write. The constructor resolves the project directory and each
 * allowed folder to a real path. Inside tests a file's resolved path against the project. MayWrite
 * also accepts existing files in allowed folders, or any existing file in a dry run. FilesOutside
 * and NoteOutsideProject turn those answers into lists and log notes.
 */
#include "analysis/write_boundary.h"

#include "platform/fs/fs.h"
#include "platform/fs/path.h"

namespace corvane {

namespace {

// The real path of a folder, ending in "/"; "" when it cannot be resolved (a link loop).
std::string RealDirectory(const std::string& dir) {
  std::string real = RealPath(dir);
  // An empty result gets no slash, so "" still marks a folder that could not be resolved.
  if (!real.empty() && real.back() != '/') real += '/';
  return real;
}

}  // namespace

WriteBoundary::WriteBoundary(const std::string& project_dir,
                             const std::vector<std::string>& allowed, bool dry_run)
    : active_(true), dry_run_(dry_run), project_(RealDirectory(project_dir)) {
  for (const std::string& folder : allowed) {
    const std::string real = RealDirectory(folder);
    // A folder that cannot be resolved is dropped, so it allows nothing.
    if (!real.empty()) allowed_.push_back(real);
  }
}

bool WriteBoundary::Inside(const std::string& path) const {
  if (!active_) return true;
  const std::string real = RealPath(path);
  // An unresolved file or project counts as outside.
  return !real.empty() && !project_.empty() && PathIsWithin(real, project_);
}

bool WriteBoundary::MayWrite(const std::string& path) const {
  if (Inside(path)) return true;
  // A missing file outside is refused even in a dry run, since only the project may gain new
  // files.
  if (FileSize(path) == kPathMissing) return false;
  if (dry_run_) return true;
  const std::string real = RealPath(path);
  if (real.empty()) return false;
  for (const std::string& folder : allowed_) {
    if (PathIsWithin(real, folder)) return true;
  }
  return false;
}

std::string WriteBoundary::RealFolder(const std::string& path) {
  const std::string real = RealPath(path);
  // A path that cannot be resolved, such as a missing file, takes its folder from the spelling
  // given.
  return real.empty() ? DirectoryPart(path) : DirectoryPart(real);
}

std::string AllowOutsideHint(const std::string& folder) {
  return "--allow-outside " + folder + " or the [" + kAllowOutsideGroup + "] group of CV4.INI " +
         "allows that folder";
}

void NoteOutsideProject(const std::string& file, bool missing, RunLog& log) {
  const std::string folder = WriteBoundary::RealFolder(file);
  // A missing file gets no hint, because allowing a folder never lets a file be created there.
  if (missing) {
    LeaveNotUpdated(log, file,
                    FromUtf8("is missing and would be created outside the project (in " + folder +
                             "); a missing file is created only inside the project"));
    return;
  }
  LeaveNotUpdated(
      log, file,
      FromUtf8("is outside the project (in " + folder + "); " + AllowOutsideHint(folder)));
}

std::vector<std::string> FilesOutside(const WriteBoundary& boundary,
                                      const std::vector<std::string>& paths) {
  std::vector<std::string> outside;
  for (const std::string& path : paths) {
    // Paths keep their order, and a repeated path appears once for each time it is given.
    if (!boundary.MayWrite(path)) outside.push_back(path);
  }
  return outside;
}

}  // namespace corvane
