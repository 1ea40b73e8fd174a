// A generation run: four steps on the worker thread, from the project's sources to the written
// files.
#pragma once

#include <string>
#include <vector>

#include "analysis/run_host.h"
#include "analysis/source_model.h"
#include "project/project_state.h"

namespace corvane {

struct RunContext {
  SourceModel& model;
  ProjectState& state;
  RunHost& host;
  // Files of the project that exist but could not be read in step 1 (full paths): the run holds a
  // template or nothing for them, so step 4 leaves them as they are.
  std::vector<std::string> kept_files = {};
};

// How a run ended: with "Ready." or "Cancel.", and every file operation that failed on the way.
struct RunResult {
  bool ready = false;
  std::vector<FileFailure> failures;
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

// The body of the worker thread: every step in order, ending the log with "Ready." or "Cancel."
// and an empty line.
RunResult GenerateThread(RunContext& run);

}  // namespace corvane
