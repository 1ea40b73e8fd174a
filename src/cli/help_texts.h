// The --help texts of corvane-cli and its commands, written out as a person would read them.
#pragma once

#include <string>
#include <vector>

#include "cli/command_line.h"

namespace corvane {

// The program's help, listing each command with its synopsis and summary.
std::string MainHelp(const std::vector<CommandSpec>& commands);
std::string GenerateHelp();
std::string InitHelp();
std::string ReportHelp();
std::string MigrateHelp();
std::string WatchHelp();

}  // namespace corvane
