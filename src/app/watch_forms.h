// "Action" > "Watch Forms": while it is checked, saving a common file starts a run with the
// project's switches and no start dialog. The choice is kept per project in the settings file, in
// a group of its own after the program's other groups:
//
//   [WatchForms]
//   Project1 = /home/me/app/app.pbm
//   Project1Watch = 1
//
// The folders of the forms are watched through the toolkit; on a change, and on a slow timer for
// systems whose watcher stays silent, the forms are looked at (their size, time and identity), so
// a designer's save by rename counts as much as one in place. Until the change has settled they
// are looked at often; a run starts once they have been quiet for a moment, and the run's own
// writes start nothing. Where folders cannot be watched, the forms are looked at often all along.
#pragma once

#include <memory>
#include <string>

#include "app/app.h"

namespace corvane {

inline constexpr TextView kWatchFormsMenuText = U"&Watch Forms";

// At start-up, once the settings are read: the timer, and the check mark of the project.
void StartFormWatch(App& app);
// The menu item: turns watching on or off for the current project and keeps the choice.
int ToggleWatchForms(App& app);
// The timer's tick, or a change in a watched folder: follows a change of project, keeps the
// status bar, starts a run when due.
void OnWatchTimer(App& app);
// A run (any run) starts or has ended: what the forms hold then, and which changes were its own.
void WatchRunStarting(App& app);
void WatchRunEnded(App& app);

// Whether watching is on for `project_file` in the settings file; false when nothing is kept.
bool WatchedInSettings(const std::string& settings_file, const std::string& project_file);
// Keeps `on` for `project_file`. False when the settings file cannot be written.
bool RememberWatch(const std::string& settings_file, const std::string& project_file, bool on);

}  // namespace corvane
