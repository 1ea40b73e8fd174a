// The GUI toolkit the application is written against: windows, gadgets, menus, toolbars, status
// bars, images and requesters addressed by number, and one event queue. Implemented in memory
// (headless/) and on wxWidgets (wx/); nothing here names a widget library.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "platform/text/text.h"

namespace corvane {

// Passed instead of a fixed number: the toolkit chooses one that collides with no fixed number
// (chosen numbers are 100000 or more) and returns it.
inline constexpr int kAnyNumber = -1;
// Returned by the creating calls when the object could not be created.
inline constexpr int kNoObject = -1;
// "No parent window" for OpenWindow.
inline constexpr int kNoParent = -1;
// "No image" for menu items and submenus.
inline constexpr int kNoImage = -1;
// The first number the toolkit chooses by itself.
inline constexpr int kFirstChosenNumber = 100000;

// Window flags, combined with |.
inline constexpr int kWindowTitleBar = 1 << 0;
inline constexpr int kWindowCloseBox = 1 << 1;
inline constexpr int kWindowMinimize = 1 << 2;
inline constexpr int kWindowMaximize = 1 << 3;
inline constexpr int kWindowResizable = 1 << 4;
// Centred on the screen; x and y are then ignored.
inline constexpr int kWindowScreenCentered = 1 << 5;

// Splitter flag: the divider is drawn as a separator line.
inline constexpr int kSplitterSeparator = 1 << 0;
// Splitter flag: the parts lie side by side, `first` on the left; the divider position is then
// the width of the first part (and starts at half the width).
inline constexpr int kSplitterVertical = 1 << 1;

// The parent of a tree's top-level items.
inline constexpr int kTreeRoot = -1;

// The macOS application-menu entries, reported as menu items with these numbers. The toolkit
// reports Quit by itself; About and Preferences exist once MenuItem has been called with them.
inline constexpr int kMenuAbout = -3;
inline constexpr int kMenuPreferences = -2;
inline constexpr int kMenuQuit = -1;

// Keyboard shortcut: kShortcutControl | an upper-case ASCII letter ('A' to 'Z'). The Control key
// is meant on every platform, also on macOS.
inline constexpr int kShortcutControl = 1 << 16;

// Status-bar field width that takes the whole width.
inline constexpr int kFieldFullWidth = -1;

// Gadget event types.
inline constexpr int kEventTypeLeftClick = 0;
inline constexpr int kEventTypeLeftDoubleClick = 2;

enum class EventKind {
  kNone,  // no event (a headless toolkit with nothing left to deliver)
  kMenu,  // menu item, toolbar button or keyboard shortcut; object = item number
  kGadget,
  kSizeWindow,
  kCloseWindow,
  kRepaint,
  kMoveWindow,
  kActivateWindow,
  kTimer,          // a window's timer; object = timer number
  kFolderChanged,  // something changed in a folder the window watches (see WatchFolders)
  kOther,
};

struct Event {
  EventKind kind = EventKind::kNone;
  int window = -1;
  int object = -1;  // menu item or gadget number
  int type = 0;     // gadget event type, or the type of a posted custom request
  intptr_t data = 0;
};

enum class MessageButtons { kOk, kYesNo, kYesNoCancel };
// A box closed without a button (close box, Esc) answers kOk for kOk and kCancel for the others.
enum class MessageResult { kOk, kYes, kNo, kCancel };

// Words for the Yes and No buttons that say what each does ("Save", "Don't Save"), shown where the
// toolkit can put them on the buttons without changing the question; "" keeps Yes or No.
// `no_is_default` makes No the button that Return presses (Yes is otherwise), for a question whose
// Yes discards something.
struct ButtonLabels {
  Text yes;
  Text no;
  bool no_is_default = false;
};

// Whether a file requester lists the file at a full path; called on the GUI thread while the
// requester is open.
using FileOffer = std::function<bool(const Text& path)>;

struct Rect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool operator==(const Rect&) const = default;
};

// Where a window is: `rect` holds the top left of its frame on the screen and its inner size.
struct WindowPlace {
  Rect rect;
  bool maximized = false;
  bool operator==(const WindowPlace&) const = default;
};

// All calls but PostEvent belong to the GUI thread. Calls on a number that names no object of the
// right kind do nothing and return 0, -1, false or an empty text.
class Toolkit {
 public:
  virtual ~Toolkit() = default;

  // --- Windows. Opening a fixed number that is open already replaces that window.
  // Returns the window's number, or kNoObject when it could not be opened.
  virtual int OpenWindow(int number, int x, int y, int inner_width, int inner_height,
                         const Text& title, int flags, int parent = kNoParent) = 0;
  // Closes the window with its child windows, gadgets, menu, toolbar and status bar.
  virtual void CloseWindow(int window) = 0;
  virtual bool IsWindow(int window) = 0;
  // A disabled window ignores input (clicks, menus, shortcuts, close box).
  virtual void DisableWindow(int window, bool disabled) = 0;
  virtual bool IsWindowEnabled(int window) = 0;
  virtual int WindowInnerWidth(int window) = 0;
  virtual int WindowInnerHeight(int window) = 0;
  virtual void SetWindowTitle(int window, const Text& title) = 0;
  virtual Text GetWindowTitle(int window) = 0;
  // The smallest inner size the user can give the window.
  virtual void SetWindowMinimumSize(int window, int inner_width, int inner_height) = 0;
  // The window's place on the screen, its inner size and whether it is maximised.
  virtual WindowPlace GetWindowPlace(int window) = 0;
  // Moves and sizes the window (not below its minimum size), maximised when `place` says so. A
  // place where no screen shows the top of the window leaves the window where it is, sized.
  virtual void SetWindowPlace(int window, const WindowPlace& place) = 0;
  // The keys of a dialog: Enter clicks `button` (reported as its left click while the button and
  // the window are enabled; kNoObject for none), Esc reports the window's close box (when it has
  // one).
  virtual void SetDialogKeys(int window, int button) = 0;

  // --- Gadgets. Numbers are program-wide; a fixed number in use already replaces that gadget.
  // Each returns the gadget's number, or kNoObject when `window` is not open.
  virtual int ButtonGadget(int number, int window, int x, int y, int width, int height,
                           const Text& text) = 0;
  virtual int CheckBoxGadget(int number, int window, int x, int y, int width, int height,
                             const Text& text) = 0;
  virtual int TextGadget(int number, int window, int x, int y, int width, int height,
                         const Text& text) = 0;
  // A single-column list view.
  virtual int ListViewGadget(int number, int window, int x, int y, int width, int height) = 0;
  // A splitter holding `first` (top) and `second` (bottom); the divider position is the height of
  // the first part and starts at half the height.
  virtual int SplitterGadget(int number, int window, int x, int y, int width, int height, int first,
                             int second, int flags) = 0;

  // The parts of a splitter are placed by the splitter; resizing one does nothing.
  virtual void ResizeGadget(int gadget, int x, int y, int width, int height) = 0;
  // Position inside the window and size.
  virtual Rect GadgetGeometry(int gadget) = 0;
  virtual void DisableGadget(int gadget, bool disabled) = 0;
  virtual bool IsGadgetEnabled(int gadget) = 0;
  // Text of a button, check box or text label.
  virtual void SetGadgetText(int gadget, const Text& text) = 0;
  virtual Text GetGadgetText(int gadget) = 0;

  // Check box: 0 unchecked, 1 checked.
  virtual void SetCheckBoxState(int gadget, int state) = 0;
  virtual int GetCheckBoxState(int gadget) = 0;

  // Splitter divider position in pixels.
  virtual void SetSplitterPosition(int gadget, int position) = 0;
  virtual int GetSplitterPosition(int gadget) = 0;

  // --- List view items, 0-based. An insert before or a removal before the selected item moves
  // the selection with its item; removing the selected item leaves no selection.
  virtual void AppendListItem(int gadget, const Text& text) = 0;
  // A position outside 0..count appends.
  virtual void InsertListItem(int gadget, int position, const Text& text) = 0;
  virtual void RemoveListItem(int gadget, int position) = 0;
  virtual void ClearList(int gadget) = 0;
  virtual int CountListItems(int gadget) = 0;
  virtual Text GetListItemText(int gadget, int position) = 0;
  virtual void SetListItemText(int gadget, int position, const Text& text) = 0;
  // All items, first to last.
  virtual std::vector<Text> GetListItems(int gadget) = 0;
  // The selected item, -1 for none.
  virtual int GetListSelected(int gadget) = 0;
  // Selects an item and scrolls it into view; -1 or a position out of range clears the selection.
  virtual void SelectListItem(int gadget, int position) = 0;

  // --- Tree gadget: items with a text under a parent item. Items are numbered 0, 1, ... in the
  // order they were added, for the life of the tree's contents (ClearTree starts again at 0).
  // Selecting an item reports a left click, double-clicking it (or Enter) a left double click.
  virtual int TreeGadget(int number, int window, int x, int y, int width, int height) = 0;
  // Adds an item as the last child of `parent` (kTreeRoot for the top level), collapsed. Returns
  // its number, or -1 when `parent` names no item.
  virtual int AddTreeItem(int gadget, int parent, const Text& text) = 0;
  // Removes the item with everything under it; their numbers name no item afterwards, the
  // others keep theirs. (A large tree is emptied a part at a time this way.)
  virtual void RemoveTreeItem(int gadget, int item) = 0;
  virtual void ClearTree(int gadget) = 0;
  // The numbers given out since the tree was last cleared, removed items included.
  virtual int CountTreeItems(int gadget) = 0;
  virtual Text GetTreeItemText(int gadget, int item) = 0;
  // The parent's number, kTreeRoot for a top-level item (and for no item).
  virtual int GetTreeItemParent(int gadget, int item) = 0;
  // The selected item, -1 for none.
  virtual int GetTreeSelected(int gadget) = 0;
  // Selects the item, expanding its parents and scrolling it into view; -1 clears the selection.
  // Reports no event.
  virtual void SelectTreeItem(int gadget, int item) = 0;
  virtual void ExpandTreeItem(int gadget, int item, bool expanded) = 0;
  virtual bool IsTreeItemExpanded(int gadget, int item) = 0;

  // --- Images: `rgba` holds width * height pixels of 4 bytes (R, G, B, A), row by row.
  // Returns the image's number, or kNoObject when the data does not fit the size.
  virtual int CreateImage(int number, int width, int height, std::span<const uint8_t> rgba) = 0;
  virtual bool IsImage(int image) = 0;

  // --- Menu bar with images. The calls after CreateImageMenu build that menu, in order.
  // Returns false when the menu could not be created.
  virtual bool CreateImageMenu(int menu, int window) = 0;
  virtual void MenuTitle(const Text& title) = 0;
  // kMenuAbout and kMenuPreferences become the application-menu entries instead.
  virtual void MenuItem(int item, const Text& text, int image = kNoImage) = 0;
  virtual void MenuBar() = 0;  // a separator
  // An item that shows a check mark while its state is 1 (0 when created). Choosing it reports
  // the item; the program sets the state itself.
  virtual void MenuCheckItem(int item, const Text& text) = 0;
  virtual void SetMenuItemState(int menu, int item, int state) = 0;
  virtual int GetMenuItemState(int menu, int item) = 0;
  virtual void OpenSubMenu(const Text& text, int image = kNoImage) = 0;
  virtual void CloseSubMenu() = 0;
  // Control+letter raises a menu event for `item` in `window`.
  virtual void AddKeyboardShortcut(int window, int shortcut, int item) = 0;

  // --- Toolbar of image buttons; each button reports as the menu item of its number.
  virtual bool CreateToolBar(int toolbar, int window) = 0;
  virtual void ToolBarImageButton(int button, int image) = 0;
  virtual void ToolBarSeparator() = 0;
  virtual void ToolBarToolTip(int toolbar, int button, const Text& text) = 0;

  // --- Status bar; the field calls after CreateStatusBar add to that bar.
  virtual bool CreateStatusBar(int statusbar, int window) = 0;
  virtual void AddStatusBarField(int width) = 0;
  virtual void StatusBarText(int statusbar, int field, const Text& text) = 0;
  virtual Text GetStatusBarText(int statusbar, int field) = 0;

  // Heights inside the window's inner area; 0 for a bar that lies outside it or does not exist.
  virtual int MenuBarHeight(int window) = 0;
  virtual int ToolBarHeight(int toolbar) = 0;
  virtual int StatusBarHeight(int statusbar) = 0;

  // --- Requesters, modal.
  // The box is at least as wide as its title needs.
  virtual MessageResult MessageRequester(const Text& title, const Text& text,
                                         MessageButtons buttons,
                                         const ButtonLabels& labels = {}) = 0;
  // The text entered; empty when cancelled.
  virtual Text InputRequester(const Text& title, const Text& message, const Text& default_text) = 0;
  // `pattern` is "Label|*.ext|Label|*.ext..."; its first pair is selected. Returns the chosen
  // paths (one unless `multiple`), empty when cancelled. Files whose full path `offered` turns
  // down are not listed where the platform's dialog lets a program filter its files; a typed
  // name still reaches the caller, who checks the choice again.
  virtual std::vector<Text> OpenFileRequester(const Text& title, const Text& default_path,
                                              const Text& pattern, bool multiple,
                                              const FileOffer& offered = {}) = 0;
  // The chosen path; empty when cancelled.
  virtual Text SaveFileRequester(const Text& title, const Text& default_path,
                                 const Text& pattern) = 0;

  // --- Clipboard: replaces its contents with `text`.
  virtual void SetClipboardText(const Text& text) = 0;

  // --- Timers. Every `milliseconds` while the window is open, an event of kind kTimer for
  // `window` with object `timer` (one at a time: a tick not yet taken is not queued again).
  // Adding a timer that exists restarts it.
  virtual void AddWindowTimer(int window, int timer, int milliseconds) = 0;
  virtual void RemoveWindowTimer(int window, int timer) = 0;

  // --- Folder watch. While the window is open, a file created, written, renamed or removed
  // directly inside one of `folders` raises an event of kind kFolderChanged for `window` (one at a
  // time: a change while one is in the queue adds nothing). Which file changed is not said; the
  // program looks at its files itself. A new list replaces the window's last one; an empty list
  // ends the watch. Returns false (and watches nothing) when the window is not open or the folders
  // cannot be watched here; the program must then look at its files on a timer. Even when it
  // returns true, some file systems (network folders, emulated ones) report nothing, so a slow
  // timer should stay as a safety net.
  virtual bool WatchFolders(int window, const std::vector<Text>& folders) = 0;

  // --- Events.
  // Blocks until the next event and returns it (the headless toolkit documents when it returns
  // an event of kind kNone instead).
  virtual Event WaitEvent() = 0;
  // Takes the next event if there is one; never blocks.
  virtual bool PollEvent(Event& event) = 0;
  // Queues an event; callable from any thread, wakes WaitEvent.
  virtual void PostEvent(const Event& event) = 0;
  // While a requester is open (message box, input or file requester), each queued event that
  // `wanted` accepts is taken out of the queue and passed to `handle` on the GUI thread; the
  // others wait for WaitEvent. `wanted` is called with the queue locked: a plain test of the
  // event, nothing else. Empty functions (the default) take nothing.
  virtual void SetModalEventHandler(std::function<bool(const Event&)> wanted,
                                    std::function<void(const Event&)> handle) = 0;
};

}  // namespace corvane
