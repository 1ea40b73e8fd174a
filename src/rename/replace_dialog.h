// The search-and-replace dialog in which the user binds vanished names to new ones.
#pragma once

#include <vector>

#include "app/app.h"

namespace corvane {

// Opens window 2 for `kind`, filled from ListVanishedConst and ListAddedConst, with the renames of
// ListRecognised already in the "Todo List" and a line that says so; the request in
// app.PendingRequest stays unanswered until Continue or the close box.
void OpenReplaceDialog(App& app, int kind);
// Lays window 2 out at its inner size: the lists take the room, the buttons stay below them.
int ResizeReplaceDialog(App& app);
// Enables the main window and closes window 2.
void CloseReplaceDialog(App& app);
int BindSelected(App& app, int event_type);
// The old-name list: a double click binds; selecting a name selects its likeliest new name among
// those left (its recognised one, else the same function and window with the most arguments in
// common).
int OldNameEvent(App& app, int event_type);
int ReleaseSelected(App& app, int event_type);
int ContinueReplace(App& app, int event_type);
// The close box: replies 2 (cancel); the window stays until the worker closes it.
int CancelReplace(App& app);
// The items of the "Todo List", first to last.
std::vector<Text> TodoListItems(App& app);

}  // namespace corvane
