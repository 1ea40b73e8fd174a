// The last action of step 4: writes every generated file of the run into the project directory.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "analysis/run_log.h"
#include "analysis/source_loading.h"
#include "analysis/source_model.h"
#include "analysis/switches.h"
#include "analysis/write_boundary.h"
#include "generate/backup.h"

namespace corvane {

// What the run knows of the files before it writes them (full paths).
struct WritePlan {
  // Files that exist but could not be read: what the run holds for them is no replacement, so
  // they are not written at all.
  std::vector<std::string> kept;
  // Files missing when the run loaded its sources: each is only created, and a file that has
  // appeared there since is left as it is (a failure).
  std::vector<std::string> missing;
  // When given, an existing file it does not hold is not changed (a failure).
  const BackupState* backup = nullptr;
  // When given, the files the run read: each is replaced only while it still holds what was read.
  const std::vector<SourceRead>* read = nullptr;
  // When given, a file whose real path lies outside it is not written (a failure), and a missing
  // one there is not created.
  const WriteBoundary* boundary = nullptr;
};

// The words of the note for a file that changed after the run read it (see LeaveNotUpdated).
inline constexpr TextView kChangedDuringRun = U"changed during the run; run again";

// How ReplaceIfStillAsRead ended.
enum class Replacement { kWritten, kChanged, kFailed };

// Replaces the file at `path` with what `produce` makes (WriteFileAtomicStream with `target`),
// but only while the file still holds what the run read (`read`, when given), checked just before
// the write, so that a save made meanwhile by the user's editor or by another run is kept.
// kChanged when the file holds anything else or cannot be read back (a file that is gone is
// written); kFailed (LastFsError says why) when the write itself failed.
Replacement ReplaceIfStillAsRead(const std::string& path, const FileStamp* read,
                                 const std::function<bool(const ByteSink&)>& produce,
                                 WriteTarget target);

// Writes Main.pb, CommonFile.pb, EventMain.pb, EventMenu.pb, EventGadget.pb, EventWindow.pb and,
// with SwitchMultilang, LoadLanguage.pb and Catalog into `project_dir` (ending in "/"), in
// WriteFormat, logging one line per file. A failed file is reported (and recorded as a failure of
// the run) and skipped. Main.pb and the handler files are written through a symlink to the file
// it names; the files the run makes alone (CommonFile.pb, EventMain.pb, LoadLanguage.pb, Catalog)
// never are: such a symlink is a failure, and the file it names is left alone. A file of
// `plan.read` that changed since it was read is left as it is, with a note (LeaveNotUpdated). A
// link that leads outside the project is followed only into a folder the user allowed.
void WriteGeneratedFiles(SourceModel& model, const Switches& switches,
                         const std::string& project_dir, RunLog& log, const WritePlan& plan = {});

}  // namespace corvane
