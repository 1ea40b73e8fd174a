/*
 * Lets the user keep the list of user gadget names in a window of its own, over a disabled main
 * window. Opening fills the list gadget from the model's ListUserGadget. Add, double-click edit
 * and Del change only the gadget's rows; only Ok copies those rows back into the model, writes
 * them to the user list file and closes the window. Closing the window any other way drops the
 * edits, and every close goes through CloseUserGadgetWindow, which enables the main window again.
 */
#include "dialogs/user_gadget_dialog.h"

#include <string>

#include "app/main_window.h"
#include "app/numbers.h"
#include "platform/fs/fs.h"
#include "platform/text/textfile.h"
#include "project/project_file.h"
#include "project/user_gadget_list.h"

namespace corvane {

namespace {

constexpr TextView kUserGadgetTitle = U"UserGadget";
constexpr TextView kAddTitle = U"Add Gadget";
constexpr TextView kEditTitle = U"Edit Gadget";
constexpr TextView kSaveFailedTitle = U"Save UserGadget";

void CreateUserGadgetGadgets(Toolkit& tk) {
  tk.ListViewGadget(kGadgetUserList, kWindowUserGadget, 0, 0, 220, 350);
  tk.ButtonGadget(kGadgetUserAdd, kWindowUserGadget, 10, 360, 60, 30, U"Add");
  tk.ButtonGadget(kGadgetUserDel, kWindowUserGadget, 80, 360, 60, 30, U"Del");
  tk.ButtonGadget(kGadgetUserOk, kWindowUserGadget, 150, 360, 60, 30, U"Ok");
}

}  // namespace

int OpenUserGadgetList(App& app) {
  Toolkit& tk = app.tk;
  const int flags = kWindowTitleBar | kWindowCloseBox | kWindowScreenCentered;
  if (tk.OpenWindow(kWindowUserGadget, 0, 0, 220, 400, Text(kUserGadgetTitle), flags,
                    kWindowMain) == kNoObject) {
    return 0;
  }
  CreateUserGadgetGadgets(tk);
  // The main window stays disabled until CloseUserGadgetWindow runs, so the list cannot be opened
  // twice.
  tk.DisableWindow(kWindowMain, true);
  for (const Line& name : app.model.ListUserGadget) tk.AppendListItem(kGadgetUserList, name.text());
  return 0;
}

int UserGadgetEdit(App& app, int event_type) {
  if (event_type != kEventTypeLeftDoubleClick) return 0;
  Toolkit& tk = app.tk;
  const int selected = tk.GetListSelected(kGadgetUserList);
  // A negative index means no row is selected, so there is nothing to edit.
  if (selected < 0) return 0;
  const Text answer =
      tk.InputRequester(Text(kEditTitle), Text(), tk.GetListItemText(kGadgetUserList, selected));
  // An empty answer, also a cancelled requester, keeps the name.
  if (!answer.empty()) tk.SetListItemText(kGadgetUserList, selected, answer);
  return 0;
}

int UserGadgetAdd(App& app, int event_type) {
  if (event_type != kEventTypeLeftClick) return 0;
  const Text answer = app.tk.InputRequester(Text(kAddTitle), Text(), Text());
  if (!answer.empty()) app.tk.AppendListItem(kGadgetUserList, answer);
  return 0;
}

int UserGadgetDelete(App& app, int event_type) {
  if (event_type != kEventTypeLeftClick) return 0;
  const int selected = app.tk.GetListSelected(kGadgetUserList);
  if (selected >= 0) app.tk.RemoveListItem(kGadgetUserList, selected);
  return 0;
}

int SaveUserGadgets(App& app, int event_type) {
  if (event_type != kEventTypeLeftClick) return 0;
  // The model takes the rows in their order on screen, before the write, so a failed write still
  // leaves them in the model.
  app.model.ListUserGadget = ToLines(app.tk.GetListItems(kGadgetUserList));
  if (!WriteFileAtomic(app.UserListFile, EncodeLines(UserGadgetFileLines(app.model.ListUserGadget),
                                                     WriteEncoding::kUtf8))) {
    // The list keeps its new content all the same; only the file is as it was.
    ShowMessage(app, Text(kSaveFailedTitle),
                FileErrorMessage(U"Cannot write the user gadget list", app.UserListFile,
                                 LastFsError().Reason()));
  }
  // The window closes whether or not the file was written; the message above is the only sign of a
  // failure.
  return CloseUserGadgetWindow(app);
}

int CloseUserGadgetWindow(App& app) {
  EnableMainWindow(app, kWindowUserGadget);
  app.tk.CloseWindow(kWindowUserGadget);
  return 0;
}

}  // namespace corvane
