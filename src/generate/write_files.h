// The last action of step 4: writes every generated file of the run into the project directory.
#pragma once

#include <string>
#include <vector>

#include "analysis/run_log.h"
#include "analysis/source_model.h"
#include "analysis/switches.h"

namespace corvane {

// Writes Main.pb, CommonFile.pb, EventMain.pb, EventMenu.pb, EventGadget.pb, EventWindow.pb and,
// with SwitchMultilang, LoadLanguage.pb and Catalog into `project_dir` (ending in "/"), in
// WriteFormat, logging one line per file. A failed file is reported (and recorded as a failure of
// the run) and skipped. The files named in `kept` (full paths) are not written at all: they exist
// but could not be read, so what the run holds for them is no replacement.
void WriteGeneratedFiles(SourceModel& model, const Switches& switches,
                         const std::string& project_dir, RunLog& log,
                         const std::vector<std::string>& kept = {});

}  // namespace corvane
