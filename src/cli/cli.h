// corvane-cli: the generation run without a window.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "outcome/exit_status.h"

namespace corvane {

// Runs the command line `args` (without the program name). Standard output gets the run's log,
// standard error the messages for the user. Returns the exit status.
int CliMain(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace corvane
