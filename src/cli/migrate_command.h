// corvane-cli migrate: forms whose objects are created with #PB_Any become constants forms.
#pragma once

#include <ostream>

#include "cli/command_line.h"

namespace corvane {

// Runs "migrate" with what the command line gave: the project as the user named it (the project
// file, its directory or a source), --diff, --wait. Returns the exit status.
int MigrateCommand(const ParsedCommand& parsed, std::ostream& out, std::ostream& err);

}  // namespace corvane
