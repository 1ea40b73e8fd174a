// How a finished run is told outside its log, the same for corvane-cli and the desktop program's
// --generate: the exit status and the lines for standard error.
#pragma once

#include <string>
#include <vector>

#include "analysis/generation_run.h"

namespace corvane {

// The exit status of a run that wrote (or would have written) its files: 0 clean, 1 cancelled,
// 2 refused (a common file that the run writes), 3 failures (a file not read, backed up or
// written, or a written project that will not compile).
int RunExitStatus(const RunContext& run, const RunResult& result);

// What to do about a window opened with #PB_Any, for the project given as `project`.
std::string PbAnyHint(const std::string& project);
// The project that names one of the run's own files as a common file.
std::string CommonFileIsGeneratedMessage(const std::string& path);
// The written project read back with `problems` problems.
std::string ProjectProblemsMessage(size_t problems);

// The lines for standard error after a run (without the program's name), in the order corvane-cli
// prints them: why it stopped, each failed file, why it will not compile. `cancel_reason` is the
// log line that explains a "Cancel." ("" when none does).
std::vector<std::string> RunEndMessages(const RunContext& run, const RunResult& result,
                                        const std::string& project,
                                        const std::string& cancel_reason);

}  // namespace corvane
