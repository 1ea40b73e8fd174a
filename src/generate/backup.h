// The backup directory of a project and its history: the copies of the latest run's files in
// Backup/, the include files outside the copy in Backup/Includes/, and earlier states of both in
// Backup/History/<UTC yyyymmdd-hhmmss>[-n]/.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/fs/fs.h"

namespace corvane {

inline constexpr char kBackupDirectory[] = "Backup";
inline constexpr char kBackupHistory[] = "History";
inline constexpr char kBackupIncludes[] = "Includes";
inline constexpr size_t kBackupHistoryKept = 20;

// Keeps the files now in `backup_dir` (its own files and those of its Includes/ folder) as a new
// history entry when they differ from the newest entry, then removes all but the newest
// kBackupHistoryKept entries. An empty backup makes no entry. False when the entry could not be
// made (it is then removed again); `failures` gets what failed.
bool KeepBackupHistory(const std::string& backup_dir, std::vector<FsFailure>& failures);

// Keeps the history, then copies each of `files` (full paths) into `backup_dir` under its file
// name. False when any step failed; `failures` gets what failed.
bool BackUpFiles(const std::string& backup_dir, const std::vector<std::string>& files,
                 std::vector<FsFailure>& failures);

// The file name under Backup/Includes/ of the file at `absolute_path`: the path, its "." and ".."
// steps resolved, with every "/" replaced by "_" ("/home/me/lib/x.pbi" gives
// "_home_me_lib_x.pbi").
std::string IncludeBackupName(const std::string& absolute_path);

// Copies the file at `path` (made absolute first) to `backup_dir`/Includes/ under its
// IncludeBackupName, creating that folder. False when it cannot.
bool BackUpIncludeFile(const std::string& backup_dir, const std::string& path);

}  // namespace corvane
