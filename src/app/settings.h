// The settings file "CV4.INI" and the user gadget list "UserList.INI", where FindSettingsPaths
// puts them (beside the executable for a portable installation, else the configuration directory).
#pragma once

#include "app/app.h"

namespace corvane {

// The status bar after a start without a project: what to do instead of a file that is not there.
inline constexpr TextView kNoProjectStatus =
    U"No project open: Project Load opens one, Common Add starts a new one";

// Reads the user gadget list (creating it), builds the key sets, opens the project named on the
// command line or the last one. Returns 1 when a project was opened.
int LoadSettings(App& app);
// Writes "Path" (Last, Project) and "Default" (the eight switches) into the settings file.
int SaveSettings(App& app);

}  // namespace corvane
