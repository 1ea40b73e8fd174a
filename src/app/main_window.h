// The main window: menus, toolbar, the two lists, the status bar, and the small display routines.
#pragma once

#include "app/app.h"

namespace corvane {

inline constexpr TextView kMainTitle = U"Corvane Sartel Version v5.20";

int OpenMainWindow(App& app);
int CreateMainToolBar(App& app);
// Lays the splitter out over the inner area minus the menu, toolbar and status bar heights; the
// divider keeps its share of the height (the one the user last gave it) and the log shows its
// last line.
int ResizeMain(App& app);
// The title, marked while the project has unsaved changes.
void ShowProjectModified(App& app);
// Scrolls the log list to its last line, leaving no line selected.
void ShowLastLogLine(App& app);
// Empties the log list when it holds the hint of a start without a project.
void ClearStartHint(App& app);
int SetStatusText(App& app, const Text& text);
int ShowMessage(App& app, const Text& title, const Text& text);
// Appends a log line, selects it (scrolling it into view) and clears the selection again.
int AddLogLine(App& app, const Text& text);
// Enables the main window unless a dialog other than `closing` still holds it disabled (start
// dialog, search-and-replace dialog, user gadget window, licence window): a modal dialog stays
// modal whatever ends around it.
void EnableMainWindow(App& app, int closing = kNoObject);
// The splitter's number (chosen by the toolkit).
int MainSplitter(const App& app);

}  // namespace corvane
