/*
 * Builds and keeps up the main window. OpenMainWindow creates the window, a hidden disabled
 * command button, the image menu, the status bar, the common-files list, the log list and the
 * object tree. CreateMainToolBar gives its buttons the menu item numbers, so a click reaches the
 * same handler as the menu item. ResizeMain fits the splitter between the bars and carries its
 * share across resizes in app.splitter_share and app.splitter_position. The other helpers write
 * the title, status bar, log and boxes, and EnableMainWindow enables the main window again once no
 * dialog is left open.
 */
#include "app/main_window.h"

#include <algorithm>

#include "app/convert_forms.h"
#include "app/numbers.h"
#include "app/watch_forms.h"

namespace corvane {

namespace {

constexpr int kMainWidth = 800;
constexpr int kMainHeight = 600;
constexpr int kListHeight = 280;
// Small enough for any screen, large enough that the toolbar, the two lists and the status bar
// stay usable.
constexpr int kMainMinimumWidth = 400;
constexpr int kMainMinimumHeight = 240;
constexpr TextView kModifiedMark = U"*";
constexpr int kMainFlags = kWindowTitleBar | kWindowCloseBox | kWindowMinimize | kWindowMaximize |
                           kWindowResizable | kWindowScreenCentered;

// The icons the menu and the toolbar show.
constexpr int kImageNew = 0;
constexpr int kImageLoad = 1;
constexpr int kImageSave = 2;
constexpr int kImageSaveAs = 3;
constexpr int kImageAdd = 4;
constexpr int kImageDelete = 5;
constexpr int kImageFirst = 6;
constexpr int kImageGenerate = 7;
constexpr int kImageExit = 8;
constexpr int kImagePreferences = 9;
constexpr int kImageInfo = 10;
constexpr int kImageLicence = 11;

// An icon that could not be created is left out rather than named, so the item shows no picture.
int Icon(App& app, int image) { return app.tk.IsImage(image) ? image : kNoImage; }

void CreateFileMenu(App& app) {
  Toolkit& tk = app.tk;
  tk.MenuTitle(U"&File");
  tk.MenuItem(kMenuProjectNew, U"Project &New\tCtrl-N", Icon(app, kImageNew));
  tk.MenuBar();
  tk.MenuItem(kMenuProjectLoad, U"Project &Load\tCtrl-L", Icon(app, kImageLoad));
  tk.MenuItem(kMenuProjectSave, U"Project &Save\tCtrl-S", Icon(app, kImageSave));
  tk.MenuItem(kMenuProjectSaveAs, U"Project Save &As", Icon(app, kImageSaveAs));
  tk.MenuBar();
  tk.OpenSubMenu(U"&Preferences", Icon(app, kImagePreferences));
  tk.MenuItem(kMenuUserGadget, U"User&Gadget", Icon(app, kImagePreferences));
  tk.MenuItem(kMenuEditor, U"&Editor...", Icon(app, kImagePreferences));
  tk.CloseSubMenu();
  tk.MenuBar();
  tk.MenuItem(kMenuExit, U"E&xit", Icon(app, kImageExit));
}

void CreateActionMenu(App& app) {
  Toolkit& tk = app.tk;
  tk.MenuTitle(U"&Action");
  tk.MenuItem(kMenuCommonAdd, U"Common &Add", Icon(app, kImageAdd));
  tk.MenuBar();
  tk.MenuItem(kMenuCommonDelete, U"Common &Delete", Icon(app, kImageDelete));
  tk.MenuItem(kMenuCommonFirst, U"Common &First File", Icon(app, kImageFirst));
  tk.MenuBar();
  tk.MenuItem(kMenuStartGenerate, U"&Start Generate", Icon(app, kImageGenerate));
  // The watch item is a check item and has no icon.
  tk.MenuCheckItem(kMenuWatchForms, Text(kWatchFormsMenuText));
  tk.MenuBar();
  tk.MenuItem(kMenuConvertForms, Text(kConvertFormsMenuText));
}

void CreateLogMenu(App& app) {
  Toolkit& tk = app.tk;
  tk.MenuTitle(U"&Log");
  tk.MenuItem(kMenuLogCopy, U"&Copy Line\tCtrl-C");
  tk.MenuItem(kMenuLogFind, U"&Find...\tCtrl-F");
}

void CreateHelpMenu(App& app) {
  Toolkit& tk = app.tk;
  tk.MenuTitle(U"&?");
  tk.MenuItem(kMenuInfo, U"&Info", Icon(app, kImageInfo));
  tk.MenuItem(kMenuLicence, U"&Licence", Icon(app, kImageLicence));
}

}  // namespace

int OpenMainWindow(App& app) {
  Toolkit& tk = app.tk;
  // When the window cannot be opened no gadget, menu or bar is created.
  if (tk.OpenWindow(kWindowMain, 0, 0, kMainWidth, kMainHeight, Text(kMainTitle), kMainFlags) ==
      kNoObject) {
    return 0;
  }
  tk.SetWindowMinimumSize(kWindowMain, kMainMinimumWidth, kMainMinimumHeight);
  // A zero-size button: it serves the worker's request channel and is disabled so the user cannot
  // press it.
  tk.ButtonGadget(kGadgetCommand, kWindowMain, 0, 0, 0, 0, U"CMD");
  tk.DisableGadget(kGadgetCommand, true);
  // The four menus are only built when the menu itself was created.
  if (tk.CreateImageMenu(kMainMenu, kWindowMain)) {
    CreateFileMenu(app);
    CreateActionMenu(app);
    CreateLogMenu(app);
    CreateHelpMenu(app);
  }
  tk.CreateStatusBar(kMainStatusBar, kWindowMain);
  // Starting geometry only; ResizeMain later sizes the splitter to the window.
  tk.ListViewGadget(kGadgetCommonFiles, kWindowMain, 0, 0, kMainWidth, kListHeight);
  tk.ListViewGadget(kGadgetLog, kWindowMain, 0, kListHeight, kMainWidth, kListHeight);
  tk.TreeGadget(kGadgetObjectTree, kWindowMain, kMainWidth / 2, 0, kMainWidth / 2, kListHeight);
  return 0;
}

int CreateMainToolBar(App& app) {
  Toolkit& tk = app.tk;
  // Without a toolbar no button or tooltip is added.
  if (!tk.CreateToolBar(kMainToolBar, kWindowMain)) return 0;
  tk.ToolBarSeparator();
  // Buttons carry menu item numbers, so their tooltips below are looked up by those numbers too.
  tk.ToolBarImageButton(kMenuProjectNew, Icon(app, kImageNew));
  tk.ToolBarImageButton(kMenuProjectLoad, Icon(app, kImageLoad));
  tk.ToolBarImageButton(kMenuProjectSave, Icon(app, kImageSave));
  tk.ToolBarSeparator();
  tk.ToolBarImageButton(kMenuCommonAdd, Icon(app, kImageAdd));
  tk.ToolBarImageButton(kMenuCommonDelete, Icon(app, kImageDelete));
  tk.ToolBarImageButton(kMenuCommonFirst, Icon(app, kImageFirst));
  tk.ToolBarSeparator();
  tk.ToolBarImageButton(kMenuStartGenerate, Icon(app, kImageGenerate));
  tk.ToolBarToolTip(kMainToolBar, kMenuProjectNew, U"Project New");
  tk.ToolBarToolTip(kMainToolBar, kMenuProjectLoad, U"Project Load");
  tk.ToolBarToolTip(kMainToolBar, kMenuProjectSave, U"Project Save");
  tk.ToolBarToolTip(kMainToolBar, kMenuCommonAdd, U"Add Commonfile");
  tk.ToolBarToolTip(kMainToolBar, kMenuCommonDelete, U"Remove Commonfile");
  tk.ToolBarToolTip(kMainToolBar, kMenuCommonFirst, U"Selected Commonfile as first");
  tk.ToolBarToolTip(kMainToolBar, kMenuStartGenerate, U"Generate");
  return 0;
}

int ResizeMain(App& app) {
  Toolkit& tk = app.tk;
  const int splitter = MainSplitter(app);
  const int bars = tk.MenuBarHeight(kWindowMain) + tk.StatusBarHeight(kMainStatusBar) +
                   tk.ToolBarHeight(kMainToolBar);
  // Clamped at 0 when the bars are taller than the window's inside.
  const int height = std::max(0, tk.WindowInnerHeight(kWindowMain) - bars);
  // The share is taken anew only when the divider is not where it was last put (the user dragged
  // it): a divider squeezed by a small window gets its share back when the window grows again.
  const int old_height = tk.GadgetGeometry(splitter).height;
  const int position = tk.GetSplitterPosition(splitter);
  // With an old height of 400 and the divider at 100, the share is 0.25; a window grown to 600
  // then puts it at 150.
  if (old_height > 0 && (app.splitter_share < 0 || position != app.splitter_position)) {
    app.splitter_share = static_cast<double>(position) / old_height;
  }
  tk.ResizeGadget(splitter, 0, 0, tk.WindowInnerWidth(kWindowMain), height);
  if (app.splitter_share >= 0 && height > 0) {
    // Adding 0.5 rounds to the nearest pixel: 0.25 × 437 = 109.25 gives 109.
    tk.SetSplitterPosition(splitter, static_cast<int>(app.splitter_share * height + 0.5));
    // The position is read back, as the toolkit may not take the one asked for; storing what it
    // took keeps the next comparison from seeing a drag that never happened.
    app.splitter_position = tk.GetSplitterPosition(splitter);
  }
  // A resize can move the log's view, so its last line is brought back into view.
  ShowLastLogLine(app);
  return 0;
}

void ShowProjectModified(App& app) {
  // An unsaved project (ProjectSaved 0) gets "*" before the title.
  const Text title =
      app.state.ProjectSaved == 0 ? Text(kModifiedMark) + Text(kMainTitle) : Text(kMainTitle);
  // The title is only set when it differs from the current one.
  if (app.tk.GetWindowTitle(kWindowMain) != title) app.tk.SetWindowTitle(kWindowMain, title);
}

void ClearStartHint(App& app) {
  // The log is cleared only while the start hint is in it, and only once.
  if (!app.start_hint_shown) return;
  app.start_hint_shown = false;
  app.tk.ClearList(kGadgetLog);
}

void ShowLastLogLine(App& app) {
  Toolkit& tk = app.tk;
  const int count = tk.CountListItems(kGadgetLog);
  if (count == 0) return;
  // Selecting the last row brings it forward; selecting -1 then leaves no row selected.
  tk.SelectListItem(kGadgetLog, count - 1);
  tk.SelectListItem(kGadgetLog, -1);
}

int SetStatusText(App& app, const Text& text) {
  app.tk.StatusBarText(kMainStatusBar, 0, text);
  return 0;
}

int ShowMessage(App& app, const Text& title, const Text& text) {
  app.tk.MessageRequester(title, text, MessageButtons::kOk);
  return 0;
}

int AddLogLine(App& app, const Text& text) {
  app.tk.AppendListItem(kGadgetLog, text);
  ShowLastLogLine(app);
  return 0;
}

void EnableMainWindow(App& app, int closing) {
  // The closing dialog still exists while it closes, so it is skipped; any other open dialog keeps
  // the main window disabled, and licence_window may be kNoObject.
  for (int dialog : {kWindowStart, kWindowReplace, kWindowUserGadget, app.licence_window}) {
    if (dialog != closing && dialog != kNoObject && app.tk.IsWindow(dialog)) return;
  }
  app.tk.DisableWindow(kWindowMain, false);
}

int MainSplitter(const App& app) { return app.main_splitter; }

}  // namespace corvane
