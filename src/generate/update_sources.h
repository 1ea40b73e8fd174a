// Step 3 of a run: the backup of the project's sources, then the renames of ListReplace carried
// into Main.pb, the three handler files (in memory) and the user's include files (on disk).
#pragma once

#include <string>

#include "analysis/run_log.h"
#include "analysis/source_model.h"
#include "analysis/write_boundary.h"
#include "generate/backup.h"

namespace corvane {

// Keeps the copies of the previous run in the backup history, then copies every "*.pb*" file of
// `project_dir` (ending in "/") into its "Backup" directory; when the history cannot be kept, the
// copies it failed to keep are not overwritten. Logs "- Error CopyDirectory" when anything failed
// (each failure recorded), and a note for each file left out because no run reads it (not a
// regular file, too large). Returns the files the backup holds; a file it does not hold must not
// be changed by the run. While the changes are only recorded (a dry run: write_sink.h) it touches
// nothing and counts every file as held.
BackupState MakeBackup(const std::string& project_dir, RunLog& log);

// Each update below reaches Main.pb and the three handler files (their kept comment blocks
// included); UpdateIncludeFiles gives the include files all four.

// Window renames: handler-name prefixes and "#" + Old + "_" constant prefixes. Only the renamed
// window's names change: a name that begins with another old window's name + "_" (Window_0_Sub
// beside Window_0), or is that name, is the other window's.
void UpdatePrefixes(SourceModel& model);
// Handler procedure names of renamed menu items, gadgets and windows, as whole words.
void UpdateProcedures(SourceModel& model);
// "#" + Old as a whole word, for every record.
void UpdateConstants(SourceModel& model);
// Calls "Open_" + Old of renamed windows, as a whole word whatever the arguments.
void UpdateOpenWindow(SourceModel& model);
// Applies prefixes, procedures, constants and open calls to every include file and rewrites the
// files that changed, each first copied to Backup/Includes/ when it lies outside the "*.pb*" copy
// of `project_dir` (ending in "/"); a file whose backup (that copy, as `backup` of MakeBackup
// tells, or its own) did not succeed is left as it is. Without `backup` the "*.pb*" copy is taken
// as made. Logs each rewrite with the number of rules that changed it, and each failure. A
// missing include file outside `project_dir` is not created.
// With `boundary`, a changed file outside it is left as it is (a failure, with a note), and a
// missing one is created only inside the project.
void UpdateIncludeFiles(SourceModel& model, const std::string& project_dir, RunLog& log,
                        const BackupState* backup = nullptr,
                        const WriteBoundary* boundary = nullptr);

}  // namespace corvane
