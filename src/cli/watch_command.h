// corvane-cli watch: a generation run, then another each time a form, the project file or the
// user gadget list is saved, until Ctrl-C or SIGTERM.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "cli/command_line.h"

namespace corvane {

// Runs "watch" with what the command line gave (the options of generate without --check, --diff
// and --quiet). Returns the exit status: 0 when stopped, 2 when the project cannot be found.
int WatchCommand(const ParsedCommand& parsed, std::ostream& out, std::ostream& err);

// The line printed after a run: the time, how the run ended, its notes and its exit status,
// from the run's log and status.
std::string WatchRunLine(const std::string& time, const std::string& log, int status);

}  // namespace corvane
