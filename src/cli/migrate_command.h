// corvane-cli migrate: forms whose objects are created with #PB_Any become constants forms.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace corvane {

// Runs "migrate PROJECT [--diff]" (`args` starts with "migrate"). Returns the exit status.
int MigrateCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace corvane
