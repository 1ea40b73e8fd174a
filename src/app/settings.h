// The settings file "CV4.INI" and the user gadget list "UserList.INI", where FindSettingsPaths
// puts them (beside the executable for a portable installation, else the configuration directory).
#pragma once

#include <functional>

#include "app/app.h"

namespace corvane {

// The status bar after a start without a project: what to do instead of a file that is not there.
inline constexpr TextView kNoProjectStatus =
    U"No project open: Project Load opens one, Common Add starts a new one";

// Reads the user gadget list (creating it), builds the key sets, opens the project named on the
// command line or the last one. Returns 1 when a project was opened.
int LoadSettings(App& app);
// Writes "Path" (Last, Project) and "Default" (the eight switches) into the settings file, then,
// while the main window is open, its place in a group of its own after them:
//
//   [MainWindow]
//   X = 120
//   Y = 80
//   Width = 1000
//   Height = 700
//   Maximized = 0
//   Divider = 250
//
// (X and Y the frame's top left on the screen, the inner size, the divider's share of the lists'
// height in thousandths).
int SaveSettings(App& app);

// Writes one of our own groups after the program's: saves the program's groups first (so ours
// follow them in the file), then calls `write`; when `write` fails, a box names the settings file
// and the system's reason. Returns what `write` returned.
bool SaveOwnGroup(App& app, const std::function<bool()>& write);

// Puts the main window where the settings say it was when the program last ended; returns the
// divider's share (0 to 1), or -1 on a first start or when the group is incomplete or out of
// range, which leaves the window centred at its first size.
double RestoreMainWindowPlace(App& app);

}  // namespace corvane
