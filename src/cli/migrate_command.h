// corvane-cli migrate: forms whose objects are created with #PB_Any become constants forms.
#pragma once

#include <ostream>
#include <string>

#include "cli/cli.h"

namespace corvane {

struct MigrateArgs {
  std::string project;  // as the user named it: the project file, its directory or a source
  bool diff = false;
  int wait_seconds = kDefaultLockWaitSeconds;
};

// Runs "migrate". Returns the exit status.
int MigrateCommand(const MigrateArgs& args, std::ostream& out, std::ostream& err);

}  // namespace corvane
