// What a dry run (generate --check, --diff) found: the files whose bytes would change.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "analysis/write_boundary.h"
#include "platform/fs/write_recorder.h"

namespace corvane {

struct PendingChange {
  // The file, absolute.
  std::string path;
  // As the diff names it: relative to the project directory, or for a file outside the project
  // (links resolved) its real path.
  std::string name;
  bool outside = false;
  // The bytes on disk; nullopt for a file the run would create, or one that could not be read.
  std::optional<std::string> before;
  std::string after;
  // Why the file on disk could not be read for the comparison; empty when it was read or is
  // missing.
  std::string unreadable;
};

// The recorded files whose bytes differ from those on disk, and those that could not be read to
// compare: those inside the project directory `boundary` holds, then those outside it, each in
// the order they were written; Backup/ is never compared. Call it once the recorder is gone, so
// the disk is read.
std::vector<PendingChange> PendingChanges(const std::vector<RecordedFile>& recorded,
                                          const std::string& project_dir,
                                          const WriteBoundary& boundary);

// The line of a diff that begins the files outside the project.
inline constexpr char kOutsideSection[] =
    "# Outside the project (absolute paths): git apply --unsafe-paths -p0 --include='/*'";

// Names each change on `err` (as the user can open it from the current directory) and, with `diff`,
// prints a unified diff of each to `out`, those outside the project after kOutsideSection. Returns
// 0 when there is none, 1 otherwise, and 3 when a file could not be read to compare (said on `err`
// with the reason; it has no diff).
int ReportPendingChanges(const std::vector<PendingChange>& changes, bool diff, std::ostream& out,
                         std::ostream& err);

}  // namespace corvane
