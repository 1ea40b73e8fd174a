// corvane-cli report: the project read as a run's first step reads it, writing nothing, and what
// the user should look at printed as "file:line: text".
#pragma once

#include <ostream>

#include "cli/command_line.h"

namespace corvane {

// Runs "report" on the project the command line names. Returns the exit status: 0 nothing to
// report, 1 something listed, 2 the project cannot be used, 3 a file of it cannot be read.
int ReportCommand(const ParsedCommand& parsed, std::ostream& out, std::ostream& err);

}  // namespace corvane
