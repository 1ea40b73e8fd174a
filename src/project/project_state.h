// The project in hand: its file, its flags, the last requester directory and the eight switches
// (analysis/switches.h).
#pragma once

#include "analysis/switches.h"
#include "platform/text/text.h"

namespace corvane {

struct ProjectState {
  Text ProjectFile;
  int ProjectHasFile = 0;
  int ProjectSaved = 1;
  Text LastPath;
  Switches switches;
};

// The one project of the process.
ProjectState& GlobalProjectState();

}  // namespace corvane
