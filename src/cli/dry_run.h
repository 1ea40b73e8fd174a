// What a dry run (generate --check, --diff) found: the files whose bytes would change.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/fs/write_recorder.h"

namespace corvane {

struct PendingChange {
  // The file, absolute.
  std::string path;
  // Relative to the project directory ("../" where the file lies outside it), as the diff names it.
  std::string name;
  // The bytes on disk; nullopt for a file the run would create, or one that could not be read.
  std::optional<std::string> before;
  std::string after;
  // Why the file on disk could not be read for the comparison; empty when it was read or is
  // missing.
  std::string unreadable;
};

// The recorded files whose bytes differ from those on disk, and those that could not be read to
// compare, in the order they were written; Backup/ is never compared. Call it once the recorder
// is gone, so the disk is read.
std::vector<PendingChange> PendingChanges(const std::vector<RecordedFile>& recorded,
                                          const std::string& project_dir);

// Names each change on `err` (as the user can open it from the current directory) and, with `diff`,
// prints a unified diff of each to `out`. Returns 0 when there is none, 1 otherwise, and 3 when a
// file could not be read to compare (said on `err` with the reason; it has no diff).
int ReportPendingChanges(const std::vector<PendingChange>& changes, bool diff, std::ostream& out,
                         std::ostream& err);

}  // namespace corvane
