// The toolkit in memory: every window, gadget, menu and bar is plain state a test can read back;
// user input is injected, and requesters take their answers from queues.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "platform/toolkit/toolkit.h"

namespace corvane {

enum class GadgetKind { kButton, kCheckBox, kText, kListView, kSplitter, kTree };

enum class MenuEntryKind { kTitle, kItem, kSeparator, kSubMenu, kEndSubMenu };

// One entry of a menu, in the order the menu was built.
struct MenuEntry {
  MenuEntryKind kind = MenuEntryKind::kItem;
  int item = -1;  // kItem only
  Text text;      // title, item or submenu text
  int image = kNoImage;
  bool check = false;  // a check item (MenuCheckItem)
  bool operator==(const MenuEntry&) const = default;
};

struct ToolBarEntry {
  bool separator = false;
  int button = -1;
  int image = kNoImage;
  Text tool_tip;
  bool operator==(const ToolBarEntry&) const = default;
};

// A message box as it was shown, with the answer it returned.
struct MessageRecord {
  Text title;
  Text text;
  MessageButtons buttons = MessageButtons::kOk;
  MessageResult result = MessageResult::kOk;
  ButtonLabels labels;
};

enum class RequesterKind { kInput, kOpenFile, kSaveFile };

// An input, open-file or save-file requester as it was shown.
struct RequesterRecord {
  RequesterKind kind = RequesterKind::kInput;
  Text title;
  Text message;       // input requester only
  Text default_text;  // default text or default path
  Text pattern;       // file requesters only
  bool multiple = false;
  FileOffer offered;  // open file requester only: the files it lists
};

// The screen a centred window is placed on.
inline constexpr int kHeadlessScreenWidth = 1920;
inline constexpr int kHeadlessScreenHeight = 1080;

// Waiting behaviour of WaitEvent on an empty queue: first the idle handler (if any) runs on the
// calling thread and may inject events; if the queue is still empty, WaitEvent waits up to the
// wait timeout for PostEvent from another thread and returns an event of kind kNone when none came.
// The default timeout is 0 (never block), so a test without a worker cannot hang; a test or front
// end that runs a worker sets kWaitForever (or a generous limit) so WaitEvent really blocks.
// An app loop that ignores kNone keeps polling; a test running such a loop ends it from the idle
// handler (for instance by clicking the main window's close box).
//
// A message box without a queued answer returns what dismissing it (close box, Esc) gives: OK for
// kOk, Cancel for kYesNo and kYesNoCancel. Any other requester without a queued answer counts as
// cancelled.
//
// PostEvent, WaitEvent and PollEvent are thread-safe; everything else belongs to the GUI thread.
class HeadlessToolkit : public Toolkit {
 public:
  static constexpr std::chrono::milliseconds kWaitForever = std::chrono::milliseconds::max();

  HeadlessToolkit() = default;
  HeadlessToolkit(const HeadlessToolkit&) = delete;
  HeadlessToolkit& operator=(const HeadlessToolkit&) = delete;

  // --- Toolkit.
  int OpenWindow(int number, int x, int y, int inner_width, int inner_height, const Text& title,
                 int flags, int parent = kNoParent) override;
  void CloseWindow(int window) override;
  bool IsWindow(int window) override;
  void DisableWindow(int window, bool disabled) override;
  bool IsWindowEnabled(int window) override;
  int WindowInnerWidth(int window) override;
  int WindowInnerHeight(int window) override;
  void SetWindowTitle(int window, const Text& title) override;
  Text GetWindowTitle(int window) override;
  void SetWindowMinimumSize(int window, int inner_width, int inner_height) override;
  WindowPlace GetWindowPlace(int window) override;
  void SetWindowPlace(int window, const WindowPlace& place) override;
  void SetDialogKeys(int window, int button) override;

  int ButtonGadget(int number, int window, int x, int y, int width, int height,
                   const Text& text) override;
  int CheckBoxGadget(int number, int window, int x, int y, int width, int height,
                     const Text& text) override;
  int TextGadget(int number, int window, int x, int y, int width, int height,
                 const Text& text) override;
  int ListViewGadget(int number, int window, int x, int y, int width, int height) override;
  int SplitterGadget(int number, int window, int x, int y, int width, int height, int first,
                     int second, int flags) override;
  void ResizeGadget(int gadget, int x, int y, int width, int height) override;
  Rect GadgetGeometry(int gadget) override;
  void DisableGadget(int gadget, bool disabled) override;
  bool IsGadgetEnabled(int gadget) override;
  void SetGadgetText(int gadget, const Text& text) override;
  Text GetGadgetText(int gadget) override;
  void SetCheckBoxState(int gadget, int state) override;
  int GetCheckBoxState(int gadget) override;
  void SetSplitterPosition(int gadget, int position) override;
  int GetSplitterPosition(int gadget) override;

  int TreeGadget(int number, int window, int x, int y, int width, int height) override;
  int AddTreeItem(int gadget, int parent, const Text& text) override;
  void RemoveTreeItem(int gadget, int item) override;
  void ClearTree(int gadget) override;
  int CountTreeItems(int gadget) override;
  Text GetTreeItemText(int gadget, int item) override;
  int GetTreeItemParent(int gadget, int item) override;
  int GetTreeSelected(int gadget) override;
  void SelectTreeItem(int gadget, int item) override;
  void ExpandTreeItem(int gadget, int item, bool expanded) override;
  bool IsTreeItemExpanded(int gadget, int item) override;

  void AppendListItem(int gadget, const Text& text) override;
  void InsertListItem(int gadget, int position, const Text& text) override;
  void RemoveListItem(int gadget, int position) override;
  void ClearList(int gadget) override;
  int CountListItems(int gadget) override;
  Text GetListItemText(int gadget, int position) override;
  void SetListItemText(int gadget, int position, const Text& text) override;
  std::vector<Text> GetListItems(int gadget) override;
  int GetListSelected(int gadget) override;
  void SelectListItem(int gadget, int position) override;

  int CreateImage(int number, int width, int height, std::span<const uint8_t> rgba) override;
  bool IsImage(int image) override;

  bool CreateImageMenu(int menu, int window) override;
  void MenuTitle(const Text& title) override;
  void MenuItem(int item, const Text& text, int image = kNoImage) override;
  void MenuBar() override;
  void MenuCheckItem(int item, const Text& text) override;
  void SetMenuItemState(int menu, int item, int state) override;
  int GetMenuItemState(int menu, int item) override;
  void OpenSubMenu(const Text& text, int image = kNoImage) override;
  void CloseSubMenu() override;
  void AddKeyboardShortcut(int window, int shortcut, int item) override;

  bool CreateToolBar(int toolbar, int window) override;
  void ToolBarImageButton(int button, int image) override;
  void ToolBarSeparator() override;
  void ToolBarToolTip(int toolbar, int button, const Text& text) override;

  bool CreateStatusBar(int statusbar, int window) override;
  void AddStatusBarField(int width) override;
  void StatusBarText(int statusbar, int field, const Text& text) override;
  Text GetStatusBarText(int statusbar, int field) override;

  int MenuBarHeight(int window) override;
  int ToolBarHeight(int toolbar) override;
  int StatusBarHeight(int statusbar) override;

  MessageResult MessageRequester(const Text& title, const Text& text, MessageButtons buttons,
                                 const ButtonLabels& labels = {}) override;
  Text InputRequester(const Text& title, const Text& message, const Text& default_text) override;
  void SetClipboardText(const Text& text) override { clipboard_ = text; }
  std::vector<Text> OpenFileRequester(const Text& title, const Text& default_path,
                                      const Text& pattern, bool multiple,
                                      const FileOffer& offered = {}) override;
  Text SaveFileRequester(const Text& title, const Text& default_path, const Text& pattern) override;

  void AddWindowTimer(int window, int timer, int milliseconds) override;
  void RemoveWindowTimer(int window, int timer) override;

  // Nothing on disk is watched: a test says what changed with ChangeInFolder.
  bool WatchFolders(int window, const std::vector<Text>& folders) override;

  // Timers run on the clock: WaitEvent reports a timer whose time has come when no other event
  // is queued. While a timer exists, a wait (kWaitForever too) ends after 10 ms at most, with the
  // timer's event or kNone.
  Event WaitEvent() override;
  bool PollEvent(Event& event) override;
  void PostEvent(const Event& event) override;
  void SetModalEventHandler(std::function<bool(const Event&)> wanted,
                            std::function<void(const Event&)> handle) override;

  // --- Driving: user input. Each returns false (and queues nothing) when the input could not
  // happen: the object does not exist, or it or its window is disabled.
  // A menu item of the window's menu.
  bool ChooseMenuItem(int window, int item);
  // kMenuQuit always, kMenuAbout / kMenuPreferences once added; reported to the window whose menu
  // added them (-1 when none did). Works while windows are disabled, as the macOS menu does.
  bool ChooseApplicationMenuItem(int item);
  bool ClickToolBarButton(int window, int button);
  // `shortcut` as for AddKeyboardShortcut.
  bool PressShortcut(int window, int shortcut);
  // Left click; a check box toggles its state first. Text labels and splitters report no clicks.
  bool ClickGadget(int gadget);
  // Selects the item first, then clicks or double-clicks the list view.
  bool ClickListItem(int gadget, int position);
  bool DoubleClickListItem(int gadget, int position);
  // Selects the tree item, then clicks or double-clicks the tree.
  bool ClickTreeItem(int gadget, int item);
  bool DoubleClickTreeItem(int gadget, int item);
  // Only windows with a close box.
  bool ClickCloseBox(int window);
  // Gives the window a new inner size (not below its minimum size) and reports it, resizable or
  // not.
  bool ResizeWindowByUser(int window, int inner_width, int inner_height);
  // Moves the window's frame to x, y on the screen, as dragging its title bar does.
  bool MoveWindowByUser(int window, int x, int y);
  // Enter or Esc in the window, as SetDialogKeys made them.
  bool PressEnter(int window);
  bool PressEscape(int window);

  // --- Driving: requester answers, used first in, first out, one queue per kind.
  void QueueMessageAnswer(MessageResult answer);
  // The next message box is answered with Return: its default button (No where the labels make
  // No the default, else Yes, or OK).
  void QueueMessageReturn();
  void QueueInputAnswer(const Text& answer);
  void QueueOpenAnswer(std::vector<Text> paths);
  void QueueSaveAnswer(const Text& path);
  // Answers queued but not used yet, all kinds together.
  int PendingAnswers() const;
  // The next requester of any kind stays open until `until` returns true (tested again after each
  // event and every few milliseconds) or `limit` has passed, as a person reading it would; events
  // posted meanwhile reach the modal event handler. Then it answers as usual.
  void HoldNextRequester(std::function<bool()> until, std::chrono::milliseconds limit);

  // --- Driving: waiting and failures.
  void SetIdleHandler(std::function<void()> handler);
  void SetWaitTimeout(std::chrono::milliseconds timeout);
  // The next OpenWindow / CreateImageMenu fails once.
  void FailNextOpenWindow() { fail_open_window_ = true; }
  void FailNextMenu() { fail_menu_ = true; }
  // The next WatchFolders fails once, as on a system that cannot watch folders.
  void FailNextFolderWatch() { fail_folder_watch_ = true; }
  // A file changed inside `folder`: each open window watching it gets its kFolderChanged event
  // (unless one is queued already). False when no window watches the folder.
  bool ChangeInFolder(const Text& folder);
  // Heights reported for existing bars (defaults 24, 28, 24).
  void SetBarHeights(int menu, int toolbar, int statusbar);

  // --- Reading back.
  bool HasWindowTimer(int window, int timer) const { return timers_.count({window, timer}) != 0; }
  // The timer's interval; 0 when there is no such timer.
  std::chrono::milliseconds WindowTimerInterval(int window, int timer) const {
    auto it = timers_.find({window, timer});
    return it == timers_.end() ? std::chrono::milliseconds(0) : it->second.interval;
  }
  // The folders the window watches (empty when none), as WatchFolders was given them.
  std::vector<Text> WatchedFolders(int window) const;
  std::vector<int> OpenWindows() const;
  Rect WindowGeometry(int window) const;  // x, y and inner size
  int WindowFlags(int window) const;
  int WindowParent(int window) const;
  bool IsGadget(int gadget) const;
  GadgetKind KindOfGadget(int gadget) const;
  int GadgetWindow(int gadget) const;
  std::pair<int, int> SplitterChildren(int gadget) const;
  int MenuOfWindow(int window) const;  // -1 for none
  std::vector<MenuEntry> MenuEntries(int menu) const;
  std::vector<MenuEntry> ApplicationMenuItems() const { return app_menu_; }
  std::vector<ToolBarEntry> ToolBarEntries(int toolbar) const;
  std::map<int, int> Shortcuts(int window) const;  // shortcut -> menu item
  std::vector<int> StatusBarFields(int statusbar) const;
  const std::vector<MessageRecord>& Messages() const { return messages_; }
  const std::vector<RequesterRecord>& Requesters() const { return requesters_; }
  // Events queued and not yet taken.
  int QueuedEvents();
  const Text& ClipboardText() const { return clipboard_; }
  // The item a list view last scrolled into view (by SelectListItem), -1 for none.
  int ListItemInView(int gadget) const;

 private:
  Text clipboard_;
  struct WindowState {
    Rect geometry;
    bool maximized = false;
    Text title;
    int flags = 0;
    int parent = kNoParent;
    bool enabled = true;
    std::map<int, int> shortcuts;
    int min_width = 0;
    int min_height = 0;
    int default_button = -1;  // -1: Enter and Esc do nothing
    bool dialog_keys = false;
  };
  struct GadgetState {
    GadgetKind kind = GadgetKind::kButton;
    int window = -1;
    Rect geometry;
    Text text;
    bool enabled = true;
    int state = 0;
    std::vector<Text> items;
    int selected = -1;
    int in_view = -1;
    int first = -1;
    int second = -1;
    int position = 0;
    bool vertical = false;     // a splitter with its parts side by side
    std::vector<int> parents;  // of a tree's items
    std::vector<char> expanded;
    int splitter = -1;  // the splitter holding this gadget
  };
  struct MenuState {
    int window = -1;
    std::vector<MenuEntry> entries;
    std::map<int, int> states;  // of the check items
  };
  struct TimerState {
    std::chrono::milliseconds interval{0};
    std::chrono::steady_clock::time_point due;
  };
  struct ToolBarState {
    int window = -1;
    std::vector<ToolBarEntry> entries;
  };
  struct StatusBarState {
    int window = -1;
    std::vector<int> widths;
    std::vector<Text> texts;
  };
  struct ImageState {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
  };

  WindowState* FindWindow(int window);
  const WindowState* FindWindow(int window) const;
  GadgetState* FindGadget(int gadget);
  const GadgetState* FindGadget(int gadget) const;
  GadgetState* FindGadget(int gadget, GadgetKind kind);
  GadgetState* FindItem(int gadget, int position);
  int CreateGadget(int number, int window, GadgetKind kind, Rect geometry, const Text& text);
  template <typename Map>
  static int ChooseNumber(int number, const Map& in_use, int& next_chosen);
  template <typename Map>
  static void EraseOfWindow(Map& objects, int window);
  void LayOutSplitter(const GadgetState& splitter);
  bool AcceptsInput(int window) const;
  bool AcceptsGadgetInput(int gadget) const;
  void PostToWindow(EventKind kind, int window, int object, int type);
  bool TakeModalEvent(Event& event);
  bool TakeTimerEvent(Event& event);
  void KeepRequesterOpen();

  std::map<int, WindowState> windows_;
  std::map<int, GadgetState> gadgets_;
  std::map<int, MenuState> menus_;
  std::map<int, ToolBarState> toolbars_;
  std::map<int, StatusBarState> statusbars_;
  std::map<int, ImageState> images_;
  std::map<std::pair<int, int>, TimerState> timers_;  // by window and timer
  std::map<int, std::vector<Text>> watched_folders_;  // by window
  bool fail_folder_watch_ = false;
  std::vector<MenuEntry> app_menu_;
  int app_menu_window_ = -1;
  int current_menu_ = -1;
  int current_toolbar_ = -1;
  int current_statusbar_ = -1;
  int next_window_ = kFirstChosenNumber;
  int next_gadget_ = kFirstChosenNumber;
  int next_image_ = kFirstChosenNumber;
  int menu_height_ = 24;
  int toolbar_height_ = 28;
  int statusbar_height_ = 24;
  bool fail_open_window_ = false;
  bool fail_menu_ = false;

  // An empty answer is Return: the box's default button.
  std::deque<std::optional<MessageResult>> message_answers_;
  std::deque<Text> input_answers_;
  std::deque<std::vector<Text>> open_answers_;
  std::deque<Text> save_answers_;
  std::vector<MessageRecord> messages_;
  std::vector<RequesterRecord> requesters_;

  std::function<bool(const Event&)> modal_wanted_;
  std::function<void(const Event&)> modal_handle_;
  std::function<bool()> hold_until_;
  std::chrono::milliseconds hold_limit_{0};

  std::function<void()> idle_handler_;
  std::chrono::milliseconds wait_timeout_{0};
  std::mutex queue_mutex_;
  std::condition_variable queue_cv_;
  std::deque<Event> queue_;
};

}  // namespace corvane
