// The backup directory of a project and its history: the copies of the latest run's files in
// Backup/, the include files outside the copy in Backup/Includes/, and earlier states of both in
// Backup/History/<UTC yyyymmdd-hhmmss>[-n]/.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "analysis/run_log.h"
#include "platform/fs/fs.h"

namespace corvane {

inline constexpr char kBackupDirectory[] = "Backup";
inline constexpr char kBackupHistory[] = "History";
inline constexpr char kBackupIncludes[] = "Includes";
inline constexpr size_t kBackupHistoryKept = 20;
// The files of the project directory a run copies into Backup/.
inline constexpr char kBackupPattern[] = "*.pb*";

// Nothing below `backup_dir` is followed through a symlink: the folders Backup/, History/,
// Includes/ and the entries must be folders of their own (a symlink there is refused with
// kSymlinkRefused), a symlink among the copies is neither read nor written through, and pruning
// never enters one.

// Keeps the files now in `backup_dir` (its own files and those of its Includes/ folder) as a new
// history entry when they differ from the newest entry, then removes all but the newest
// kBackupHistoryKept entries. An empty backup makes no entry. False when the entry could not be
// made (it is then removed again), or the backup could not be listed; `failures` gets what failed.
// `entry` (when given) gets the path of the entry that holds the backup's state, new or the newest
// one already holding it ("" for an empty backup).
bool KeepBackupHistory(const std::string& backup_dir, std::vector<FsFailure>& failures,
                       std::string* entry = nullptr);

// Keeps the history, then copies each of `files` (full paths) into `backup_dir` under its file
// name; when the history cannot be kept, nothing is copied over the copies it failed to keep.
// False when any step failed; `failures` gets what failed.
bool BackUpFiles(const std::string& backup_dir, const std::vector<std::string>& files,
                 std::vector<FsFailure>& failures);

// The file name under Backup/Includes/ of the file at `absolute_path`: the path, its "." and ".."
// steps resolved, each step led by "_", with "%", "_" and ":" inside a step written as "%25",
// "%5F" and "%3A", so two paths never share a name and every name suits every file system
// ("/home/me/my_lib/x.pbi" gives "_home_me_my%5Flib_x.pbi", "C:/lib/x.pbi" "_C%3A_lib_x.pbi").
// A name too long for the file system keeps its end, after a hash of the whole.
std::string IncludeBackupName(const std::string& absolute_path);

// Copies the file at `path` (made absolute first) to `backup_dir`/Includes/ under its
// IncludeBackupName, creating that folder. False when it cannot.
bool BackUpIncludeFile(const std::string& backup_dir, const std::string& path);

// Which files the backup of a run holds in their state before the run.
struct BackupState {
  // A dry run changes no file, so every file counts as backed up.
  bool everything = false;
  // Full paths, sorted.
  std::vector<std::string> files = {};
  // Why a file is not held: by path where the copy itself failed, else the first failure.
  std::vector<FsFailure> failures = {};

  bool Holds(const std::string& path) const;
  // The reason a file that is not held has none.
  std::string WhyNotHeld(const std::string& path) const;
};

// Records that `file` is left as it is because no backup of it could be made (`reason`): a
// failure of the run and a note in the log.
void NoteNoBackup(const std::string& file, const std::string& reason, RunLog& log);

}  // namespace corvane
