// A generation run: four steps, from the project's sources to the written files. This is the one
// file of analysis/ that calls every subsystem (collect/, generate/, rename/ and the project file);
// the other analysis files stand on analysis/, platform/ and the templates only. It talks to its
// front end only through RunHost.
#pragma once

#include <string>
#include <vector>

#include "analysis/run_host.h"
#include "analysis/source_loading.h"
#include "analysis/source_model.h"
#include "analysis/write_boundary.h"
#include "check/project_check.h"
#include "collect/form_conversion.h"
#include "generate/backup.h"
#include "project/project_state.h"

namespace corvane {

// Why a run stopped, where a front end can say more than the log line does.
enum class StopReason {
  kNone,
  kPbAnyWindow,
  // A common file could not be read (RunContext::stop_file, and a recorded failure).
  kCommonFileUnreadable,
  // A common file is one of the files the run writes (RunContext::stop_file).
  kCommonFileIsGenerated,
  // A migration a killed process left unfinished could not be completed or rolled back (a
  // recorded failure); the run touched nothing else.
  kUnfinishedMigration,
};

struct RunContext {
  SourceModel& model;
  ProjectState& state;
  RunHost& host;
  StopReason stop = StopReason::kNone;
  // The common file that stopped the run, for the two common-file reasons.
  std::string stop_file = {};
  // The note that followed the error which stopped step 1 on a repeated window, menu, status bar
  // or toolbar: where the forms create it (empty when not found). Front ends repeat it at the end.
  Text stop_note = {};
  // Files of the project that exist but could not be read in step 1 (full paths): the run holds a
  // template or nothing for them, so step 4 leaves them as they are.
  std::vector<std::string> kept_files = {};
  // Files of the project missing in step 1 (full paths): step 4 creates them, but never over a
  // file that appeared meanwhile.
  std::vector<std::string> missing_files = {};
  // The files step 1 read, with what they held: step 4 replaces only what it read.
  std::vector<SourceRead> read_files = {};
  // What the project file held when the run began (size kPathMissing when it was not read): it is
  // saved at the end only while it still holds that.
  FileStamp project_read = {};
  // What the backup of step 3 holds; step 4 changes no existing file it does not hold.
  BackupState backup = {};
  // Folders outside the project that the user allowed the run to write in (never the project).
  std::vector<std::string> allowed_outside = {};
  // Where steps 3 and 4 may write: made in step 3 from the project directory and allowed_outside.
  WriteBoundary boundary = {};
  // Problems found in the written project that keep it from compiling (each one a note in the
  // log); a front end reports a run with any as finished with failures.
  size_t project_problems = 0;
  // What the common files declare themselves, as step 1 read them.
  std::vector<CommonFileNames> common_names = {};
  // The designer's event procedures of the form files, and the procedures the common files define
  // or declare (upper case): step 4 carries their wiring into the handlers it appends.
  std::vector<LeftOutProcedure> designer_events = {};
  KeySet common_procedures = {};
};

// How a run ended: with "Ready." or "Cancel.", why it stopped, every file operation that failed on
// the way, and how many problems keep the written project from compiling.
struct RunResult {
  bool ready = false;
  StopReason stop = StopReason::kNone;
  std::vector<FileFailure> failures;
  size_t project_problems = 0;
};

// The directory of the current project file, absolute, with a trailing "/".
std::string ProjectDirectory(const ProjectState& state);

// Load and analyse; false stops the run.
bool GenerateStep1(RunContext& run);
// Compare the constants with the previous run and bind renames; false stops the run.
bool GenerateStep2(RunContext& run);
// Backup and updates of the existing sources.
void GenerateStep3(RunContext& run);
// Generate, write the files, save the project.
void GenerateStep4(RunContext& run);

// The whole run, on the desktop program's worker thread or corvane-cli's one thread: every step in
// order, ending the log with "Ready." or "Cancel." and an empty line; then the run's working text
// is freed (ReleaseRunText).
RunResult GenerateThread(RunContext& run);

}  // namespace corvane
