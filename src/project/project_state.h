// The project in hand: its file, its flags, the last requester directory and the eight switches
// (analysis/switches.h).
#pragma once

#include <string>

#include "analysis/switches.h"
#include "platform/text/text.h"

namespace corvane {

struct ProjectState {
  Text ProjectFile;
  int ProjectHasFile = 0;
  int ProjectSaved = 1;
  Text LastPath;
  Switches switches;
  // Why the last write of the project file failed (the operating system's words).
  std::string LastWriteError;
};

// The one project of the process.
ProjectState& GlobalProjectState();

}  // namespace corvane
