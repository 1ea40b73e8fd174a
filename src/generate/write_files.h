// The last action of step 4: writes every generated file of the run into the project directory.
#pragma once

#include <string>
#include <vector>

#include "analysis/run_log.h"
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
  // When given, a file whose real path lies outside it is not written (a failure), and a missing
  // one there is not created.
  const WriteBoundary* boundary = nullptr;
};

// Writes Main.pb, CommonFile.pb, EventMain.pb, EventMenu.pb, EventGadget.pb, EventWindow.pb and,
// with SwitchMultilang, LoadLanguage.pb and Catalog into `project_dir` (ending in "/"), in
// WriteFormat, logging one line per file. A failed file is reported (and recorded as a failure of
// the run) and skipped. Main.pb and the handler files are written through a symlink to the file
// it names; the files the run makes alone (CommonFile.pb, EventMain.pb, LoadLanguage.pb, Catalog)
// never are: such a symlink is a failure, and the file it names is left alone. A link that leads
// outside the project is followed only into a folder the user allowed.
void WriteGeneratedFiles(SourceModel& model, const Switches& switches,
                         const std::string& project_dir, RunLog& log, const WritePlan& plan = {});

}  // namespace corvane
