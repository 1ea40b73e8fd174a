#include "platform/toolkit/wx/wx_toolkit.h"

#include <errno.h>
#include <signal.h>
#include <stdlib.h>
#include <wx/accel.h>
#include <wx/app.h>
#include <wx/bitmap.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/clipbrd.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/dialog.h>
#include <wx/display.h>
#include <wx/evtloop.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/fswatcher.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/listbox.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/splitter.h>
#include <wx/stattext.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/toolbar.h>
#include <wx/treectrl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <unordered_map>

#ifdef __WXGTK__
#include <dlfcn.h>

#include "platform/toolkit/wx/gtk_file_chooser.h"
#endif

namespace corvane {

namespace {

wxString ToWx(const Text& text) { return wxString::FromUTF8(ToUtf8(text)); }
Text FromWx(const wxString& text) { return FromUtf8(std::string(text.utf8_str())); }

// The application object wx needs; it runs no loop of its own and parses no command line.
class ToolkitApp : public wxApp {
 public:
  bool OnInit() override { return true; }
};

enum class Kind { kButton, kCheckBox, kText, kListView, kSplitter, kTree };

}  // namespace

struct WindowRecord {
  wxFrame* frame = nullptr;
  wxPanel* panel = nullptr;  // parent of the gadgets, fills the inner area
  int flags = 0;
  int parent = kNoParent;
  std::map<int, int> command_of_item;  // menu item -> wx command id
  std::unordered_map<int, int> item_of_command;
  std::map<int, int> shortcuts;  // kShortcutControl | letter -> menu item
  // The inner size the bars were added around, and the bars' height then.
  wxSize kept_inner = wxDefaultSize;
  int kept_bars = 0;
  // Check boxes widened to show their whole text: the right edge asked for and the one given.
  std::vector<std::pair<int, int>> widened;
  // SetDialogKeys: Enter clicks default_button, Esc reports the close box.
  bool dialog_keys = false;
  int default_button = -1;
};

struct GadgetRecord {
  Kind kind = Kind::kButton;
  int window = -1;
  wxWindow* control = nullptr;
  int splitter = -1;  // the splitter holding this gadget, -1 when it lies in the window itself
  Text text;
  // A tree's items by number, and their parents' numbers.
  std::vector<wxTreeItemId> tree_items = {};
  std::vector<int> tree_parents = {};
};

struct MenuRecord {
  int window = -1;
  wxMenuBar* bar = nullptr;
  std::vector<wxMenu*> open;  // the current title's menu, then the open submenus
};

struct ToolBarRecord {
  int window = -1;
  wxToolBar* bar = nullptr;
  std::map<int, int> command_of_button;
};

struct StatusBarRecord {
  int window = -1;
  wxStatusBar* bar = nullptr;
  std::vector<int> widths;
};

struct WxState {
  std::map<int, WindowRecord> windows;
  std::map<int, GadgetRecord> gadgets;
  std::map<int, MenuRecord> menus;
  std::map<int, ToolBarRecord> toolbars;
  std::map<int, StatusBarRecord> statusbars;
  std::map<int, wxBitmap> images;
  std::unordered_map<wxWindow*, int> window_of_frame;
  std::unordered_map<wxWindow*, int> gadget_of_control;
  int current_menu = -1;
  int current_toolbar = -1;
  int current_statusbar = -1;
  int app_menu_window = -1;
  int next_window = kFirstChosenNumber;
  int next_gadget = kFirstChosenNumber;
  int next_image = kFirstChosenNumber;
  int next_command = wxID_HIGHEST + 1;

  std::unique_ptr<wxEventLoopBase> loop;
  bool in_run = false;  // inside WaitEvent's run of the loop (not a modal dialog's)
  bool exit_scheduled = false;

  std::mutex queue_mutex;
  std::deque<Event> queue;
  // The windows' timers, by window and timer, and those with a tick in the queue (under the
  // queue's lock), which are not queued again.
  std::map<std::pair<int, int>, std::unique_ptr<wxTimer>> timers;
  std::set<std::pair<int, int>> timers_queued;
  // The windows' folder watchers, and the windows with a change in the queue (under its lock).
#if wxUSE_FSWATCHER
  std::map<int, std::unique_ptr<wxFileSystemWatcher>> watchers;
#endif
  std::set<int> folders_queued;

  // Events served while a requester's own loop runs (see SetModalEventHandler).
  std::function<bool(const Event&)> modal_wanted;
  std::function<void(const Event&)> modal_handle;
  int modal_depth = 0;
};

namespace {

// A fixed number is used as given; kAnyNumber takes the next free number of the chosen range.
template <typename Map>
int ChooseNumber(int number, const Map& in_use, int& next_chosen) {
  if (number != kAnyNumber) return number;
  while (in_use.count(next_chosen) != 0) ++next_chosen;
  return next_chosen++;
}

long FrameStyle(int flags, bool has_parent) {
  long style = 0;
  if (flags & kWindowTitleBar) style |= wxCAPTION | wxSYSTEM_MENU;
  if (flags & kWindowCloseBox) style |= wxCLOSE_BOX | wxSYSTEM_MENU;
  if (flags & kWindowMinimize) style |= wxMINIMIZE_BOX;
  if (flags & kWindowMaximize) style |= wxMAXIMIZE_BOX;
  if (flags & kWindowResizable) style |= wxRESIZE_BORDER;
  if (has_parent) style |= wxFRAME_FLOAT_ON_PARENT;
  return style;
}

// The application-menu entries have wx's own ids, which the macOS port moves into its app menu.
int AppMenuCommand(int item) {
  switch (item) {
    case kMenuAbout:
      return wxID_ABOUT;
    case kMenuPreferences:
      return wxID_PREFERENCES;
    case kMenuQuit:
      return wxID_EXIT;
    default:
      return wxID_NONE;
  }
}

int AppMenuItem(int command) {
  switch (command) {
    case wxID_ABOUT:
      return kMenuAbout;
    case wxID_PREFERENCES:
      return kMenuPreferences;
    case wxID_EXIT:
      return kMenuQuit;
    default:
      return 0;
  }
}

// On macOS "Ctrl" in a menu text means the Command key; the hint names the real Control key.
wxString MenuLabel(const Text& text) {
  wxString label = ToWx(text);
#ifdef __WXOSX__
  label.Replace("\tCtrl-", "\tRawCtrl-");
  label.Replace("\tCtrl+", "\tRawCtrl+");
#endif
  return label;
}

// The wanted events queued now, each taken out before its handler runs (which may open a requester
// of its own and so come back here).
void ServeModalEvents(WxState& s) {
  for (;;) {
    Event event;
    {
      std::lock_guard lock(s.queue_mutex);
      if (!s.modal_wanted || !s.modal_handle) return;
      auto it = std::find_if(s.queue.begin(), s.queue.end(), s.modal_wanted);
      if (it == s.queue.end()) return;
      event = *it;
      s.queue.erase(it);
    }
    s.modal_handle(event);
  }
}

// Marks a requester as open; events posted before it opened are looked at once it runs.
class ModalScope {
 public:
  explicit ModalScope(WxState& s) : s_(s) {
    ++s_.modal_depth;
    wxTheApp->QueueEvent(new wxThreadEvent(wxEVT_THREAD));
  }
  ~ModalScope() { --s_.modal_depth; }
  ModalScope(const ModalScope&) = delete;
  ModalScope& operator=(const ModalScope&) = delete;

 private:
  WxState& s_;
};

}  // namespace

// --- Start and end.

namespace {

// The toolkit that a termination signal goes to (there is one per process).
WxToolkit* g_signal_target = nullptr;
int g_quit_window = -1;

#ifdef __UNIX__
// Called by wx from its loop, not in signal context.
void QuitOnSignal(int) {
  if (g_signal_target != nullptr)
    g_signal_target->PostEvent({EventKind::kMenu, g_quit_window, kMenuQuit, 0, 0});
}
#endif

}  // namespace

std::string DisplayProblem(int argc, char** argv) {
#ifdef __WXGTK__
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = getenv(name);
    if (value != nullptr && *value != '\0') return "";
  }
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--display" || arg.starts_with("--display=")) return "";
  }
  return "no display to open a window on (neither DISPLAY nor WAYLAND_DISPLAY is set)";
#else
  (void)argc;
  (void)argv;
  return "";
#endif
}

namespace {

// What wx logs while it starts, kept as text. Without it wx keeps its messages for a message box
// that would show at the next start that succeeds (one more try), or loses them when none does.
// wx deletes the log target once it has started, so the text lives outside it.
class StartLog : public wxLog {
 public:
  explicit StartLog(std::string& text) : text_(text) {}

 protected:
  void DoLogRecord(wxLogLevel level, const wxString& message, const wxLogRecordInfo&) override {
    if (level > wxLOG_Warning) return;
    if (!text_.empty()) text_ += "; ";
    text_ += message.utf8_str().data();
  }

 private:
  std::string& text_;
};

#ifdef __WXGTK__
// GDK, loaded with wx, looked up in the running program (the build needs no GTK headers).
template <typename F>
F GdkFunction(const char* name) {
  return reinterpret_cast<F>(dlsym(RTLD_DEFAULT, name));
}

// True when GTK has its display open.
bool GdkHasDisplay() {
  auto get_default = GdkFunction<void* (*)()>("gdk_display_get_default");
  return get_default != nullptr && get_default() != nullptr;
}

// The display GTK opens: that of --display, else DISPLAY's (an X display; "" when none).
std::string XDisplayName() {
  auto arg_name = GdkFunction<const char* (*)()>("gdk_get_display_arg_name");
  const char* name = arg_name != nullptr ? arg_name() : nullptr;
  if (name == nullptr) name = getenv("DISPLAY");
  return name != nullptr ? name : "";
}

// Why the X display `name` cannot be opened, as the system tells it; "" when it opens now. GTK
// keeps no reason, so the connection is made once more here with Xlib (loaded with GDK).
std::string XDisplayError(const std::string& name) {
  auto open = GdkFunction<void* (*)(const char*)>("XOpenDisplay");
  auto close = GdkFunction<int (*)(void*)>("XCloseDisplay");
  if (open == nullptr || close == nullptr) return "";
  errno = 0;
  void* display = open(name.c_str());
  const int error = errno;
  if (display != nullptr) {
    close(display);
    return "";
  }
  return error != 0 ? strerror(error) : "the X server refused the connection";
}
#endif

}  // namespace

std::unique_ptr<Toolkit> CreateWxToolkit(int& argc, char** argv, std::string* problem) {
#ifdef __WXGTK__
  // GTK's overlay scroll bars show only under the mouse, so a list whose items are cut off at its
  // right edge would not say so; plain scroll bars do (unless the user chose otherwise).
  setenv("GTK_OVERLAY_SCROLLING", "0", 0);
#endif
  // An X server that has just lost its last client resets itself, and drops the connections that
  // arrive meanwhile (xvfb-run's server, started without -noreset, does so between two programs).
  // A display that could not be opened is tried again a few times before the start fails.
  constexpr int kTries = 4;
  std::string messages;
  bool started = false;
  for (int attempt = 1; attempt <= kTries; ++attempt) {
    if (attempt > 1) std::this_thread::sleep_for(std::chrono::milliseconds(25 << attempt));
    messages.clear();
    delete wxLog::SetActiveTarget(new StartLog(messages));
    wxApp::SetInstance(new ToolkitApp);
    started = wxEntryStart(argc, argv);  // on success wx deletes the log target; else it is ours
    if (started) break;
    delete wxLog::SetActiveTarget(nullptr);
#ifdef __WXGTK__
    if (GdkHasDisplay()) break;  // something else failed: another try would fail alike
    if (attempt < kTries) continue;
    if (problem != nullptr) {
      const std::string name = XDisplayName();
      const char* wayland = getenv("WAYLAND_DISPLAY");
      const std::string reason = name.empty() ? "" : XDisplayError(name);
      *problem = "cannot open the display";
      if (!name.empty() || wayland != nullptr) *problem += " " + (name.empty() ? wayland : name);
      if (!reason.empty()) *problem += ": " + reason;
      *problem += " (tried " + std::to_string(kTries) + " times)";
    }
    return nullptr;
#else
    break;
#endif
  }
  if (!started) {
    if (problem != nullptr) {
      *problem = "the GUI toolkit did not start";
      if (!messages.empty()) *problem += ": " + messages;
    }
    return nullptr;
  }
  if (!wxTheApp->CallOnInit()) {
    wxEntryCleanup();
    if (problem != nullptr) *problem = "the GUI toolkit did not start its application";
    return nullptr;
  }
  wxInitAllImageHandlers();
  return std::make_unique<WxToolkit>();
}

WxToolkit::WxToolkit() : s_(std::make_unique<WxState>()) {
  // A failed check inside wx is our fault, told on standard error; never a box that stops the
  // program until someone answers it.
  wxSetAssertHandler([](const wxString& file, int line, const wxString& function,
                        const wxString& condition, const wxString& message) {
    std::fprintf(stderr, "corvane: wxWidgets check failed in %s (%s:%d): %s %s\n",
                 function.utf8_str().data(), file.utf8_str().data(), line,
                 condition.utf8_str().data(), message.utf8_str().data());
  });
  s_->loop = std::make_unique<wxGUIEventLoop>();
  wxTheApp->SetExitOnFrameDelete(false);
  // PostEvent's wake-up, delivered on the GUI thread, also inside a requester's loop.
  wxTheApp->Bind(wxEVT_THREAD, [this](wxThreadEvent&) {
    if (s_->modal_depth > 0) ServeModalEvents(*s_);
    if (s_->in_run && s_->loop->IsRunning() && !s_->exit_scheduled) {
      s_->exit_scheduled = true;
      s_->loop->ScheduleExit();
    }
  });
  // On macOS the application menu sends its entries to the application when no frame takes them.
  wxTheApp->Bind(wxEVT_MENU, [this](wxCommandEvent& event) {
    const int item = AppMenuItem(event.GetId());
    if (item == 0) return event.Skip();
    PostEvent({EventKind::kMenu, s_->app_menu_window, item, 0, 0});
  });
  // A session that ends or a terminal's Control+C asks the program to quit as its Quit entry
  // would, so that the program saves what it keeps.
  g_signal_target = this;
#ifdef __UNIX__
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) wxTheApp->SetSignalHandler(signal, QuitOnSignal);
#endif
}

WxToolkit::~WxToolkit() {
#ifdef __UNIX__
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) wxTheApp->SetSignalHandler(signal, SIG_DFL);
#endif
  g_signal_target = nullptr;
  std::vector<int> open;
  for (const auto& [number, window] : s_->windows) open.push_back(number);
  for (int number : open) CloseWindow(number);
  s_->loop.reset();
  wxEntryCleanup();
}

// --- Events.

namespace {

// Lets wx handle what is pending now (layout, drawing, input: input only reaches our queue).
// Nothing happens inside WaitEvent's run of the loop: a nested run there stops GTK's drawing.
void DispatchPending(WxState& s) {
  if (s.in_run) return;
  wxEventLoopActivator activate(s.loop.get());
  while (s.loop->Pending()) s.loop->Dispatch();
  s.loop->ProcessIdle();
}

}  // namespace

bool WxToolkit::PollEvent(Event& event) {
  std::lock_guard lock(s_->queue_mutex);
  if (s_->queue.empty()) return false;
  event = s_->queue.front();
  s_->queue.pop_front();
  if (event.kind == EventKind::kTimer) s_->timers_queued.erase({event.window, event.object});
  if (event.kind == EventKind::kFolderChanged) s_->folders_queued.erase(event.window);
  return true;
}

namespace {

WindowRecord* FindWindowRecord(WxState& s, int window);

// A window's timer: each tick is queued as an event, unless the last one is still waiting.
class WindowTimer : public wxTimer {
 public:
  WindowTimer(WxToolkit& toolkit, WxState& state, int window, int timer)
      : toolkit_(toolkit), state_(state), key_(window, timer) {}
  void Notify() override {
    {
      std::lock_guard lock(state_.queue_mutex);
      if (!state_.timers_queued.insert(key_).second) return;
    }
    toolkit_.PostEvent({EventKind::kTimer, key_.first, key_.second, 0, 0});
  }

 private:
  WxToolkit& toolkit_;
  WxState& state_;
  std::pair<int, int> key_;
};

}  // namespace

void WxToolkit::AddWindowTimer(int window, int timer, int milliseconds) {
  if (FindWindowRecord(*s_, window) == nullptr || milliseconds <= 0) return;
  auto& slot = s_->timers[{window, timer}];
  slot = std::make_unique<WindowTimer>(*this, *s_, window, timer);
  slot->Start(milliseconds);
}

void WxToolkit::RemoveWindowTimer(int window, int timer) { s_->timers.erase({window, timer}); }

// One watcher per window, made when first needed: on Unix it joins the event loop that is active
// when it is made, so ours is made active for that moment. Its reports come through wx's loop;
// every kind (a change, and also a warning such as a lost event) is passed on as a change, so
// that the program looks at its files rather than miss one.
bool WxToolkit::WatchFolders(int window, const std::vector<Text>& folders) {
#if wxUSE_FSWATCHER
  // Reading a file is no change: a run reads the forms.
  constexpr int kFolderEvents = wxFSW_EVENT_CREATE | wxFSW_EVENT_DELETE | wxFSW_EVENT_RENAME |
                                wxFSW_EVENT_MODIFY | wxFSW_EVENT_WARNING | wxFSW_EVENT_ERROR;
  s_->watchers.erase(window);
  if (FindWindowRecord(*s_, window) == nullptr) return false;
  if (folders.empty()) return true;
  std::optional<wxEventLoopActivator> activate;
  if (wxEventLoopBase::GetActive() == nullptr) activate.emplace(s_->loop.get());
  wxLogNull quiet;  // a folder that cannot be watched is our answer, not a box for the user
  auto watcher = std::make_unique<wxFileSystemWatcher>();
  for (const Text& folder : folders) {
    if (!watcher->Add(wxFileName::DirName(ToWx(folder)), kFolderEvents)) return false;
  }
  watcher->Bind(wxEVT_FSWATCHER, [this, window](wxFileSystemWatcherEvent&) {
    {
      std::lock_guard lock(s_->queue_mutex);
      if (!s_->folders_queued.insert(window).second) return;
    }
    PostEvent({EventKind::kFolderChanged, window, -1, 0, 0});
  });
  s_->watchers[window] = std::move(watcher);
  return true;
#else
  (void)window;
  (void)folders;
  return false;
#endif
}

// Only our queue and wx's thread-safe event posting are touched, so any thread may call this.
void WxToolkit::PostEvent(const Event& event) {
  {
    std::lock_guard lock(s_->queue_mutex);
    s_->queue.push_back(event);
  }
  if (wxTheApp != nullptr) wxTheApp->QueueEvent(new wxThreadEvent(wxEVT_THREAD));
}

// wx's loop runs until a handler or a post has queued an event: the wake-up handler ends it. A post
// between the check and the start of the loop is not lost: its wake-up is processed inside.
Event WxToolkit::WaitEvent() {
  Event event;
  while (!PollEvent(event)) {
    s_->exit_scheduled = false;
    s_->in_run = true;
    s_->loop->Run();
    s_->in_run = false;
  }
  return event;
}

void WxToolkit::SetModalEventHandler(std::function<bool(const Event&)> wanted,
                                     std::function<void(const Event&)> handle) {
  std::lock_guard lock(s_->queue_mutex);
  s_->modal_wanted = std::move(wanted);
  s_->modal_handle = std::move(handle);
}

bool WxToolkit::IsWaiting() const { return s_->in_run; }

bool WxToolkit::IsRequesterOpen() const { return s_->modal_depth > 0; }

void WxToolkit::ProcessPendingWork() {
  for (int round = 0; round < 20 && !s_->in_run; ++round) {
    DispatchPending(*s_);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

// --- Windows.

namespace {

WindowRecord* FindWindowRecord(WxState& s, int window) {
  auto it = s.windows.find(window);
  return it == s.windows.end() ? nullptr : &it->second;
}

GadgetRecord* FindGadgetRecord(WxState& s, int gadget) {
  auto it = s.gadgets.find(gadget);
  return it == s.gadgets.end() ? nullptr : &it->second;
}

GadgetRecord* FindGadgetRecord(WxState& s, int gadget, Kind kind) {
  GadgetRecord* record = FindGadgetRecord(s, gadget);
  return record != nullptr && record->kind == kind ? record : nullptr;
}

wxListBox* FindList(WxState& s, int gadget) {
  GadgetRecord* record = FindGadgetRecord(s, gadget, Kind::kListView);
  return record == nullptr ? nullptr : static_cast<wxListBox*>(record->control);
}

// The list when `position` names one of its items.
wxListBox* FindListItem(WxState& s, int gadget, int position) {
  wxListBox* list = FindList(s, gadget);
  if (list == nullptr || position < 0 || position >= static_cast<int>(list->GetCount())) {
    return nullptr;
  }
  return list;
}

bool AcceptsInput(WxState& s, int window) {
  WindowRecord* record = FindWindowRecord(s, window);
  return record != nullptr && record->frame->IsEnabled();
}

// The heights of the frame's menu bar, toolbar and status bar together.
int BarsHeight(wxFrame* frame) {
  int height = 0;
  for (wxWindow* bar :
       {static_cast<wxWindow*>(frame->GetMenuBar()), static_cast<wxWindow*>(frame->GetToolBar()),
        static_cast<wxWindow*>(frame->GetStatusBar())}) {
    if (bar != nullptr) height += bar->GetSize().GetHeight();
  }
  return height;
}

// Adding a bar to a frame takes its room from the inner area; the window grows back to the inner
// size it had.
template <typename AddBar>
void KeepInnerSize(WxState& s, wxFrame* frame, AddBar add_bar) {
  const wxSize inner = frame->GetClientSize();
  add_bar();
  DispatchPending(s);  // the bar's height is known once wx has laid it out
  frame->SetClientSize(inner);
  auto it = s.window_of_frame.find(frame);
  if (it == s.window_of_frame.end()) return;
  WindowRecord& record = s.windows.at(it->second);
  record.kept_inner = inner;
  record.kept_bars = BarsHeight(frame);
}

// A bar's height may settle only well after it was added (GTK lays a toolbar out late, at times
// after the window is on screen); its room then comes from outside the inner area as well, and the
// window gets back the inner size its bars were added around. The frame's own size is no guide:
// it lags behind what was asked for.
void RestoreKeptInnerSize(WxState& s, wxFrame* frame) {
  auto it = s.window_of_frame.find(frame);
  if (it == s.window_of_frame.end()) return;
  WindowRecord& record = s.windows.at(it->second);
  if (record.kept_inner == wxDefaultSize) return;
  const int bars = BarsHeight(frame);
  if (bars == record.kept_bars) return;
  record.kept_bars = bars;
  // Not now: GTK drops a resize asked for while it hands out sizes.
  const wxSize inner = record.kept_inner;
  frame->CallAfter([frame, inner] { frame->SetClientSize(inner); });
}

void FollowBarHeight(WxState& s, wxFrame* frame, wxWindow* bar) {
  if (bar == nullptr) return;
  bar->Bind(wxEVT_SIZE, [&s, frame](wxSizeEvent& event) {
    event.Skip();
    RestoreKeptInnerSize(s, frame);
  });
}

// Drops the records of the window's objects; the controls go with the frame.
template <typename Map>
void EraseOfWindow(Map& objects, int window) {
  std::erase_if(objects, [window](const auto& entry) { return entry.second.window == window; });
}

}  // namespace

int WxToolkit::OpenWindow(int number, int x, int y, int inner_width, int inner_height,
                          const Text& title, int flags, int parent) {
  if (number < kAnyNumber) return kNoObject;
  number = ChooseNumber(number, s_->windows, s_->next_window);
  if (IsWindow(number)) CloseWindow(number);
  WindowRecord* parent_record = FindWindowRecord(*s_, parent);
  wxFrame* frame =
      new wxFrame(parent_record == nullptr ? nullptr : parent_record->frame, wxID_ANY, ToWx(title),
                  wxPoint(x, y), wxDefaultSize, FrameStyle(flags, parent_record != nullptr));
  WindowRecord& record = s_->windows[number] = WindowRecord();
  record.frame = frame;
#ifdef __WXMSW__
  // The program icon of the executable's resources, where it has one (named to come first there,
  // so that Explorer shows it too).
  {
    wxLogNull quiet;
    wxIcon icon;
    if (icon.LoadFile("aaaa", wxBITMAP_TYPE_ICO_RESOURCE, 16, 16)) frame->SetIcon(icon);
  }
#endif
  record.panel = new wxPanel(frame);
  record.flags = flags;
  record.parent = parent_record == nullptr ? kNoParent : parent;
  s_->window_of_frame[frame] = number;
  frame->SetClientSize(std::max(inner_width, 0), std::max(inner_height, 0));
  if (flags & kWindowScreenCentered) frame->CentreOnScreen();

  frame->Bind(wxEVT_CLOSE_WINDOW, [this, frame](wxCloseEvent& event) {
    // The app decides what a close box does; the window stays until CloseWindow.
    if (event.CanVeto()) event.Veto();
    auto it = s_->window_of_frame.find(frame);
    if (it == s_->window_of_frame.end() || !AcceptsInput(*s_, it->second)) return;
    if (s_->windows.at(it->second).flags & kWindowCloseBox) {
      PostEvent({EventKind::kCloseWindow, it->second, -1, 0, 0});
    }
  });
  frame->Bind(wxEVT_SIZE, [this, frame](wxSizeEvent& event) {
    event.Skip();  // the frame still lays out its inner panel
    RestoreKeptInnerSize(*s_, frame);
    auto it = s_->window_of_frame.find(frame);
    if (it != s_->window_of_frame.end()) PostEvent({EventKind::kSizeWindow, it->second, -1, 0, 0});
  });
  frame->Bind(wxEVT_CHAR_HOOK, [this, frame](wxKeyEvent& event) { OnDialogKey(frame, event); });
  frame->Bind(wxEVT_MENU, [this, frame](wxCommandEvent& event) {
    auto it = s_->window_of_frame.find(frame);
    if (it == s_->window_of_frame.end()) return;
    const int window = it->second;
    if (const int app_item = AppMenuItem(event.GetId()); app_item != 0) {
      // The application menu works while windows are disabled, as on macOS.
      PostEvent({EventKind::kMenu, window, app_item, 0, 0});
      return;
    }
    const WindowRecord& record = s_->windows.at(window);
    auto command = record.item_of_command.find(event.GetId());
    if (command == record.item_of_command.end() || !AcceptsInput(*s_, window)) return;
    PostEvent({EventKind::kMenu, window, command->second, 0, 0});
  });
  frame->Show();
  return number;
}

void WxToolkit::CloseWindow(int window) {
  WindowRecord* record = FindWindowRecord(*s_, window);
  if (record == nullptr) return;
  // wx destroys child frames with their parent; their records go first.
  std::vector<int> children;
  for (const auto& [number, other] : s_->windows) {
    if (other.parent == window) children.push_back(number);
  }
  for (int child : children) CloseWindow(child);

  wxFrame* frame = s_->windows.at(window).frame;
  for (const auto& [number, gadget] : s_->gadgets) {
    if (gadget.window == window) s_->gadget_of_control.erase(gadget.control);
  }
  EraseOfWindow(s_->gadgets, window);
  EraseOfWindow(s_->menus, window);
  EraseOfWindow(s_->toolbars, window);
  EraseOfWindow(s_->statusbars, window);
  std::erase_if(s_->timers, [window](const auto& timer) { return timer.first.first == window; });
#if wxUSE_FSWATCHER
  s_->watchers.erase(window);
#endif
  if (s_->menus.count(s_->current_menu) == 0) s_->current_menu = -1;
  if (s_->toolbars.count(s_->current_toolbar) == 0) s_->current_toolbar = -1;
  if (s_->statusbars.count(s_->current_statusbar) == 0) s_->current_statusbar = -1;
  if (s_->app_menu_window == window) s_->app_menu_window = -1;
  s_->window_of_frame.erase(frame);
  s_->windows.erase(window);
  frame->Hide();  // wx deletes the frame later; it disappears now
  frame->Destroy();
}

bool WxToolkit::IsWindow(int window) { return FindWindowRecord(*s_, window) != nullptr; }

void WxToolkit::DisableWindow(int window, bool disabled) {
  if (WindowRecord* record = FindWindowRecord(*s_, window)) record->frame->Enable(!disabled);
}

bool WxToolkit::IsWindowEnabled(int window) { return AcceptsInput(*s_, window); }

int WxToolkit::WindowInnerWidth(int window) {
  WindowRecord* record = FindWindowRecord(*s_, window);
  return record == nullptr ? 0 : record->frame->GetClientSize().GetWidth();
}

int WxToolkit::WindowInnerHeight(int window) {
  WindowRecord* record = FindWindowRecord(*s_, window);
  return record == nullptr ? 0 : record->frame->GetClientSize().GetHeight();
}

void WxToolkit::SetWindowTitle(int window, const Text& title) {
  if (WindowRecord* record = FindWindowRecord(*s_, window)) record->frame->SetTitle(ToWx(title));
}

Text WxToolkit::GetWindowTitle(int window) {
  WindowRecord* record = FindWindowRecord(*s_, window);
  return record == nullptr ? Text() : FromWx(record->frame->GetTitle());
}

void WxToolkit::SetWindowMinimumSize(int window, int inner_width, int inner_height) {
  if (WindowRecord* record = FindWindowRecord(*s_, window)) {
    record->frame->SetMinClientSize(wxSize(std::max(inner_width, 0), std::max(inner_height, 0)));
  }
}

WindowPlace WxToolkit::GetWindowPlace(int window) {
  WindowRecord* record = FindWindowRecord(*s_, window);
  if (record == nullptr) return WindowPlace();
  const wxPoint at = record->frame->GetPosition();
  const wxSize inner = record->frame->GetClientSize();
  return {{at.x, at.y, inner.GetWidth(), inner.GetHeight()}, record->frame->IsMaximized()};
}

void WxToolkit::SetWindowPlace(int window, const WindowPlace& place) {
  WindowRecord* record = FindWindowRecord(*s_, window);
  if (record == nullptr) return;
  wxFrame* frame = record->frame;
  const Rect& r = place.rect;
  // A screen that was there when the place was taken may be gone: the title bar must stay
  // reachable, near its left end or its middle.
  if (wxDisplay::GetFromPoint(wxPoint(r.x + 40, r.y + 10)) != wxNOT_FOUND ||
      wxDisplay::GetFromPoint(wxPoint(r.x + r.width / 2, r.y + 10)) != wxNOT_FOUND) {
    frame->Move(r.x, r.y);
  }
  const wxSize minimum = frame->GetMinClientSize();
  const wxSize inner(std::max(r.width, minimum.GetWidth()),
                     std::max(r.height, minimum.GetHeight()));
  frame->SetClientSize(inner);
  if (record->kept_inner != wxDefaultSize) record->kept_inner = inner;
  if (place.maximized) frame->Maximize(true);
}

void WxToolkit::SetDialogKeys(int window, int button) {
  WindowRecord* record = FindWindowRecord(*s_, window);
  if (record == nullptr) return;
  record->dialog_keys = true;
  record->default_button = button;
  GadgetRecord* gadget = FindGadgetRecord(*s_, button, Kind::kButton);
  if (gadget != nullptr && gadget->window == window) {
    static_cast<wxButton*>(gadget->control)->SetDefault();
  }
}

void WxToolkit::OnDialogKey(wxWindow* frame, wxKeyEvent& event) {
  auto it = s_->window_of_frame.find(frame);
  if (it == s_->window_of_frame.end()) {
    event.Skip();
    return;
  }
  const int window = it->second;
  const WindowRecord& record = s_->windows.at(window);
  const int key = event.GetKeyCode();
  const bool enter = key == WXK_RETURN || key == WXK_NUMPAD_ENTER;
  if (!record.dialog_keys || event.HasAnyModifiers() || (!enter && key != WXK_ESCAPE)) {
    event.Skip();
    return;
  }
  if (!AcceptsInput(*s_, window)) return;
  if (enter) {
    GadgetRecord* button = FindGadgetRecord(*s_, record.default_button, Kind::kButton);
    if (button != nullptr && button->window == window && button->control->IsEnabled()) {
      PostEvent({EventKind::kGadget, window, record.default_button, kEventTypeLeftClick, 0});
    }
  } else if (record.flags & kWindowCloseBox) {
    PostEvent({EventKind::kCloseWindow, window, -1, 0, 0});
  }
}

// --- Gadgets.

namespace {

// The item under the mouse as the list's tool tip when it is wider than the list, so that a long
// name can be read whole.
void ShowItemTextAsToolTip(wxListBox* list) {
  list->Bind(wxEVT_MOTION, [list](wxMouseEvent& event) {
    event.Skip();
    const int item = list->HitTest(event.GetPosition());
    wxString tip;
    if (item != wxNOT_FOUND) {
      const wxString text = list->GetString(item);
      if (list->GetTextExtent(text).GetWidth() > list->GetClientSize().GetWidth() - 8) tip = text;
    }
    if (tip != list->GetToolTipText()) {
      if (tip.empty()) {
        list->UnsetToolTip();
      } else {
        list->SetToolTip(tip);
      }
    }
  });
}

// A check box narrower than its text (fonts differ between systems) gets the width it needs.
void WidenToBestSize(WindowRecord& window, wxWindow* box) {
  const wxRect rect = box->GetRect();
  const int best = box->GetBestSize().GetWidth();
  if (rect.width <= 0 || best <= rect.width) return;
  box->SetSize(rect.x, rect.y, best, rect.height);
  window.widened.emplace_back(rect.x + rect.width, rect.x + best);
}

// A gadget placed right of a widened check box moves right by as much, so that the columns of a
// dialog keep clear of each other.
int ShiftRightOfWidened(const WindowRecord& window, int x) {
  int shift = 0;
  for (const auto& [asked, given] : window.widened) {
    if (x >= asked) shift = std::max(shift, given - asked);
  }
  return shift;
}

// A control of zero width or height never shows (the hidden command button).
void ShowIfSized(wxWindow* control, int width, int height) {
  control->Show(width > 0 && height > 0);
}

wxWindow* MakeControl(Kind kind, wxWindow* parent, wxPoint pos, wxSize size, const Text& text) {
  switch (kind) {
    case Kind::kButton:
      return new wxButton(parent, wxID_ANY, ToWx(text), pos, size);
    case Kind::kCheckBox:
      return new wxCheckBox(parent, wxID_ANY, ToWx(text), pos, size);
    case Kind::kText: {
      auto* label = new wxStaticText(parent, wxID_ANY, wxString(), pos, size);
      label->SetLabelText(ToWx(text));  // shown as written, no mnemonics
      return label;
    }
    case Kind::kListView:
      // Items wider than the list scroll sideways instead of being cut off.
      return new wxListBox(parent, wxID_ANY, pos, size, 0, nullptr,
                           wxLB_SINGLE | wxLB_NEEDED_SB | wxLB_HSCROLL);
    case Kind::kTree: {
      auto* tree = new wxTreeCtrl(parent, wxID_ANY, pos, size,
                                  wxTR_DEFAULT_STYLE | wxTR_HIDE_ROOT | wxTR_SINGLE);
      tree->AddRoot(wxString());
      return tree;
    }
    case Kind::kSplitter:
      break;
  }
  return nullptr;
}

}  // namespace

int WxToolkit::CreateGadget(int number, int window, int kind, int x, int y, int width, int height,
                            const Text& text) {
  WindowRecord* owner = FindWindowRecord(*s_, window);
  if (owner == nullptr || number < kAnyNumber) return kNoObject;
  number = ChooseNumber(number, s_->gadgets, s_->next_gadget);
  RemoveGadget(number);
  const Kind gadget_kind = static_cast<Kind>(kind);
  x += ShiftRightOfWidened(*owner, x);
  const wxSize size(std::max(width, 0), std::max(height, 0));
  wxWindow* control = MakeControl(gadget_kind, owner->panel, wxPoint(x, y), size, text);
  if (control == nullptr) {
    control = new wxSplitterWindow(owner->panel, wxID_ANY, wxPoint(x, y), size, 0);
  }
  control->SetSize(x, y, size.GetWidth(), size.GetHeight());
  control->SetMinSize(wxDefaultSize);  // the creation size is no lower limit (splitter parts)
  ShowIfSized(control, size.GetWidth(), size.GetHeight());
  if (gadget_kind == Kind::kCheckBox) WidenToBestSize(*owner, control);
  s_->gadgets[number] = GadgetRecord{gadget_kind, window, control, -1, text};
  s_->gadget_of_control[control] = number;
  BindGadgetEvents(control, kind);
  return number;
}

// A gadget number in use again: the old control goes.
void WxToolkit::RemoveGadget(int gadget) {
  GadgetRecord* record = FindGadgetRecord(*s_, gadget);
  if (record == nullptr) return;
  s_->gadget_of_control.erase(record->control);
  wxWindow* control = record->control;
  s_->gadgets.erase(gadget);
  if (auto* splitter = dynamic_cast<wxSplitterWindow*>(control->GetParent())) {
    if (splitter->IsSplit()) splitter->Unsplit(control);
  }
  control->Destroy();
}

void WxToolkit::PostGadgetEvent(wxWindow* control, int type) {
  auto it = s_->gadget_of_control.find(control);
  if (it == s_->gadget_of_control.end()) return;
  const GadgetRecord& record = s_->gadgets.at(it->second);
  if (!record.control->IsThisEnabled() || !AcceptsInput(*s_, record.window)) return;
  PostEvent({EventKind::kGadget, record.window, it->second, type, 0});
}

void WxToolkit::BindGadgetEvents(wxWindow* control, int kind) {
  auto left_click = [this, control](wxCommandEvent&) {
    PostGadgetEvent(control, kEventTypeLeftClick);
  };
  switch (static_cast<Kind>(kind)) {
    case Kind::kButton:
      control->Bind(wxEVT_BUTTON, left_click);
      break;
    case Kind::kCheckBox:
      control->Bind(wxEVT_CHECKBOX, left_click);
      break;
    case Kind::kListView:
      ShowItemTextAsToolTip(static_cast<wxListBox*>(control));
      control->Bind(wxEVT_LISTBOX, left_click);
      control->Bind(wxEVT_LISTBOX_DCLICK, [this, control](wxCommandEvent&) {
        PostGadgetEvent(control, kEventTypeLeftDoubleClick);
      });
      break;
    case Kind::kTree:
      // Only a change the user makes reports: the program's own SelectTreeItem does not.
      control->Bind(wxEVT_TREE_SEL_CHANGED, [this, control](wxTreeEvent&) {
        if (!selecting_tree_) PostGadgetEvent(control, kEventTypeLeftClick);
      });
      control->Bind(wxEVT_TREE_ITEM_ACTIVATED, [this, control](wxTreeEvent&) {
        PostGadgetEvent(control, kEventTypeLeftDoubleClick);
      });
      break;
    case Kind::kText:
    case Kind::kSplitter:
      break;
  }
}

int WxToolkit::ButtonGadget(int number, int window, int x, int y, int width, int height,
                            const Text& text) {
  return CreateGadget(number, window, static_cast<int>(Kind::kButton), x, y, width, height, text);
}

int WxToolkit::CheckBoxGadget(int number, int window, int x, int y, int width, int height,
                              const Text& text) {
  return CreateGadget(number, window, static_cast<int>(Kind::kCheckBox), x, y, width, height, text);
}

int WxToolkit::TextGadget(int number, int window, int x, int y, int width, int height,
                          const Text& text) {
  return CreateGadget(number, window, static_cast<int>(Kind::kText), x, y, width, height, text);
}

int WxToolkit::ListViewGadget(int number, int window, int x, int y, int width, int height) {
  return CreateGadget(number, window, static_cast<int>(Kind::kListView), x, y, width, height,
                      Text());
}

// The two gadgets move into the splitter, the first on top; the divider starts at half the height.
int WxToolkit::SplitterGadget(int number, int window, int x, int y, int width, int height,
                              int first, int second, int flags) {
  const int style = wxSP_LIVE_UPDATE | ((flags & kSplitterSeparator) ? wxSP_3DSASH : wxSP_NOBORDER);
  number =
      CreateGadget(number, window, static_cast<int>(Kind::kSplitter), x, y, width, height, Text());
  if (number == kNoObject) return kNoObject;
  auto* splitter = static_cast<wxSplitterWindow*>(s_->gadgets.at(number).control);
  splitter->SetWindowStyleFlag(style);
  splitter->SetSashGravity(0.0);     // a taller splitter gives the room to the second part
  splitter->SetMinimumPaneSize(50);  // each part stays usable, whatever the divider does
  GadgetRecord* top = FindGadgetRecord(*s_, first);
  GadgetRecord* bottom = FindGadgetRecord(*s_, second);
  if (top == nullptr || bottom == nullptr || top == bottom || top->window != window ||
      bottom->window != window) {
    return number;  // nothing to split; the splitter stays empty
  }
  for (GadgetRecord* part : {top, bottom}) {
    part->control->Reparent(splitter);
    part->control->Show();
    part->splitter = number;
  }
  if (flags & kSplitterVertical) {
    splitter->SplitVertically(top->control, bottom->control, std::max(width, 0) / 2);
  } else {
    splitter->SplitHorizontally(top->control, bottom->control, std::max(height, 0) / 2);
  }
  return number;
}

void WxToolkit::ResizeGadget(int gadget, int x, int y, int width, int height) {
  GadgetRecord* record = FindGadgetRecord(*s_, gadget);
  if (record == nullptr || record->splitter != -1) return;  // the splitter places its parts
  width = std::max(width, 0);
  height = std::max(height, 0);
  record->control->SetSize(x, y, width, height);
  ShowIfSized(record->control, width, height);
}

Rect WxToolkit::GadgetGeometry(int gadget) {
  GadgetRecord* record = FindGadgetRecord(*s_, gadget);
  if (record == nullptr) return Rect();
  const wxRect rect = record->control->GetRect();
  Rect geometry{rect.x, rect.y, rect.width, rect.height};
  if (record->splitter != -1) {  // positions inside the splitter, made relative to the window
    const Rect outer = GadgetGeometry(record->splitter);
    geometry.x += outer.x;
    geometry.y += outer.y;
  }
  return geometry;
}

void WxToolkit::DisableGadget(int gadget, bool disabled) {
  if (GadgetRecord* record = FindGadgetRecord(*s_, gadget)) record->control->Enable(!disabled);
}

bool WxToolkit::IsGadgetEnabled(int gadget) {
  GadgetRecord* record = FindGadgetRecord(*s_, gadget);
  return record != nullptr && record->control->IsThisEnabled();
}

void WxToolkit::SetGadgetText(int gadget, const Text& text) {
  GadgetRecord* record = FindGadgetRecord(*s_, gadget);
  if (record == nullptr) return;
  record->text = text;
  if (record->kind == Kind::kText) {
    static_cast<wxStaticText*>(record->control)->SetLabelText(ToWx(text));
  } else if (record->kind == Kind::kButton || record->kind == Kind::kCheckBox) {
    record->control->SetLabel(ToWx(text));
  }
}

Text WxToolkit::GetGadgetText(int gadget) {
  GadgetRecord* record = FindGadgetRecord(*s_, gadget);
  return record == nullptr ? Text() : record->text;
}

void WxToolkit::SetCheckBoxState(int gadget, int state) {
  if (GadgetRecord* box = FindGadgetRecord(*s_, gadget, Kind::kCheckBox)) {
    static_cast<wxCheckBox*>(box->control)->SetValue(state != 0);
  }
}

int WxToolkit::GetCheckBoxState(int gadget) {
  GadgetRecord* box = FindGadgetRecord(*s_, gadget, Kind::kCheckBox);
  return box != nullptr && static_cast<wxCheckBox*>(box->control)->GetValue() ? 1 : 0;
}

void WxToolkit::SetSplitterPosition(int gadget, int position) {
  GadgetRecord* record = FindGadgetRecord(*s_, gadget, Kind::kSplitter);
  if (record == nullptr) return;
  auto* splitter = static_cast<wxSplitterWindow*>(record->control);
  const wxSize size = splitter->GetSize();
  const int room =
      splitter->GetSplitMode() == wxSPLIT_VERTICAL ? size.GetWidth() : size.GetHeight();
  splitter->SetSashPosition(std::clamp(position, 0, room));
}

int WxToolkit::GetSplitterPosition(int gadget) {
  GadgetRecord* record = FindGadgetRecord(*s_, gadget, Kind::kSplitter);
  return record == nullptr ? 0 : static_cast<wxSplitterWindow*>(record->control)->GetSashPosition();
}

// --- List views. The selection is moved by hand, so it follows its item on every port.

namespace {

void SelectAndShow(wxListBox* list, int position) {
  if (position < 0 || position >= static_cast<int>(list->GetCount())) {
    const int selected = list->GetSelection();
    if (selected != wxNOT_FOUND) list->Deselect(selected);
    return;
  }
  list->SetSelection(position);
  list->EnsureVisible(position);
}

// GTK's list keeps the width of its widest item when the items are gone, and with it a horizontal
// scroll bar over nothing: its column is sized anew. GTK is looked up in the running program, as
// for the file chooser, so the build needs no GTK headers.
void FitColumnToItems([[maybe_unused]] wxListBox* list) {
#ifdef __WXGTK__
  using Autosize = void (*)(void*);
  static const auto autosize =
      reinterpret_cast<Autosize>(dlsym(RTLD_DEFAULT, "gtk_tree_view_columns_autosize"));
  if (autosize != nullptr && list->m_treeview != nullptr) autosize(list->m_treeview);
#endif
}

}  // namespace

void WxToolkit::AppendListItem(int gadget, const Text& text) {
  if (wxListBox* list = FindList(*s_, gadget)) list->Append(ToWx(text));
}

void WxToolkit::InsertListItem(int gadget, int position, const Text& text) {
  wxListBox* list = FindList(*s_, gadget);
  if (list == nullptr) return;
  const int count = static_cast<int>(list->GetCount());
  if (position < 0 || position > count) position = count;
  const int selected = list->GetSelection();
  list->Insert(ToWx(text), position);
  if (selected != wxNOT_FOUND) list->SetSelection(selected >= position ? selected + 1 : selected);
}

void WxToolkit::RemoveListItem(int gadget, int position) {
  wxListBox* list = FindListItem(*s_, gadget, position);
  if (list == nullptr) return;
  const int selected = list->GetSelection();
  list->Delete(position);
  FitColumnToItems(list);
  if (selected == wxNOT_FOUND || selected == position) {
    SelectAndShow(list, -1);
  } else {
    list->SetSelection(selected > position ? selected - 1 : selected);
  }
}

// --- Trees.

namespace {

wxTreeCtrl* FindTree(WxState& s, int gadget) {
  GadgetRecord* record = FindGadgetRecord(s, gadget, Kind::kTree);
  return record == nullptr ? nullptr : static_cast<wxTreeCtrl*>(record->control);
}

// The number of a tree item, kept with it so that the selection's number is found at once.
class TreeItemNumber : public wxTreeItemData {
 public:
  explicit TreeItemNumber(int number) : number_(number) {}
  int number() const { return number_; }

 private:
  int number_;
};

bool IsTreeItem(const GadgetRecord& record, int item) {
  return item >= 0 && item < static_cast<int>(record.tree_items.size()) &&
         record.tree_items[item].IsOk();
}

}  // namespace

int WxToolkit::TreeGadget(int number, int window, int x, int y, int width, int height) {
  return CreateGadget(number, window, static_cast<int>(Kind::kTree), x, y, width, height, Text());
}

int WxToolkit::AddTreeItem(int gadget, int parent, const Text& text) {
  GadgetRecord* record = FindGadgetRecord(*s_, gadget, Kind::kTree);
  if (record == nullptr || (parent != kTreeRoot && !IsTreeItem(*record, parent))) return -1;
  auto* tree = static_cast<wxTreeCtrl*>(record->control);
  const wxTreeItemId under = parent == kTreeRoot ? tree->GetRootItem() : record->tree_items[parent];
  const int number = static_cast<int>(record->tree_items.size());
  record->tree_items.push_back(
      tree->AppendItem(under, ToWx(text), -1, -1, new TreeItemNumber(number)));
  record->tree_parents.push_back(parent);
  return static_cast<int>(record->tree_items.size()) - 1;
}

void WxToolkit::RemoveTreeItem(int gadget, int item) {
  GadgetRecord* record = FindGadgetRecord(*s_, gadget, Kind::kTree);
  if (record == nullptr || !IsTreeItem(*record, item)) return;
  auto* tree = static_cast<wxTreeCtrl*>(record->control);
  selecting_tree_ = true;
  tree->Delete(record->tree_items[item]);
  selecting_tree_ = false;
  // Children come after their parents: one pass down from the item finds them all.
  std::vector<char> gone(record->tree_items.size(), 0);
  gone[item] = 1;
  record->tree_items[item] = wxTreeItemId();
  for (size_t i = item + 1; i < record->tree_items.size(); ++i) {
    const int parent = record->tree_parents[i];
    if (parent < 0 || !gone[parent]) continue;
    gone[i] = 1;
    record->tree_items[i] = wxTreeItemId();
  }
}

void WxToolkit::ClearTree(int gadget) {
  GadgetRecord* record = FindGadgetRecord(*s_, gadget, Kind::kTree);
  if (record == nullptr) return;
  auto* tree = static_cast<wxTreeCtrl*>(record->control);
  selecting_tree_ = true;
  tree->DeleteChildren(tree->GetRootItem());
  selecting_tree_ = false;
  record->tree_items.clear();
  record->tree_parents.clear();
}

int WxToolkit::CountTreeItems(int gadget) {
  GadgetRecord* record = FindGadgetRecord(*s_, gadget, Kind::kTree);
  return record == nullptr ? 0 : static_cast<int>(record->tree_items.size());
}

Text WxToolkit::GetTreeItemText(int gadget, int item) {
  GadgetRecord* record = FindGadgetRecord(*s_, gadget, Kind::kTree);
  if (record == nullptr || !IsTreeItem(*record, item)) return Text();
  return FromWx(FindTree(*s_, gadget)->GetItemText(record->tree_items[item]));
}

int WxToolkit::GetTreeItemParent(int gadget, int item) {
  GadgetRecord* record = FindGadgetRecord(*s_, gadget, Kind::kTree);
  return record == nullptr || !IsTreeItem(*record, item) ? kTreeRoot : record->tree_parents[item];
}

int WxToolkit::GetTreeSelected(int gadget) {
  GadgetRecord* record = FindGadgetRecord(*s_, gadget, Kind::kTree);
  if (record == nullptr) return -1;
  auto* tree = static_cast<wxTreeCtrl*>(record->control);
  const wxTreeItemId selected = tree->GetSelection();
  if (!selected.IsOk()) return -1;
  const auto* number = dynamic_cast<const TreeItemNumber*>(tree->GetItemData(selected));
  return number == nullptr ? -1 : number->number();
}

void WxToolkit::SelectTreeItem(int gadget, int item) {
  GadgetRecord* record = FindGadgetRecord(*s_, gadget, Kind::kTree);
  if (record == nullptr) return;
  auto* tree = static_cast<wxTreeCtrl*>(record->control);
  selecting_tree_ = true;
  if (IsTreeItem(*record, item)) {
    tree->EnsureVisible(record->tree_items[item]);
    tree->SelectItem(record->tree_items[item]);
  } else {
    tree->UnselectAll();
  }
  selecting_tree_ = false;
}

void WxToolkit::ExpandTreeItem(int gadget, int item, bool expanded) {
  GadgetRecord* record = FindGadgetRecord(*s_, gadget, Kind::kTree);
  if (record == nullptr || !IsTreeItem(*record, item)) return;
  auto* tree = static_cast<wxTreeCtrl*>(record->control);
  if (expanded) {
    tree->Expand(record->tree_items[item]);
  } else {
    tree->Collapse(record->tree_items[item]);
  }
}

bool WxToolkit::IsTreeItemExpanded(int gadget, int item) {
  GadgetRecord* record = FindGadgetRecord(*s_, gadget, Kind::kTree);
  return record != nullptr && IsTreeItem(*record, item) &&
         static_cast<wxTreeCtrl*>(record->control)->IsExpanded(record->tree_items[item]);
}

void WxToolkit::ClearList(int gadget) {
  wxListBox* list = FindList(*s_, gadget);
  if (list == nullptr) return;
  list->Clear();
  FitColumnToItems(list);
}

int WxToolkit::CountListItems(int gadget) {
  wxListBox* list = FindList(*s_, gadget);
  return list == nullptr ? 0 : static_cast<int>(list->GetCount());
}

Text WxToolkit::GetListItemText(int gadget, int position) {
  wxListBox* list = FindListItem(*s_, gadget, position);
  return list == nullptr ? Text() : FromWx(list->GetString(position));
}

void WxToolkit::SetListItemText(int gadget, int position, const Text& text) {
  if (wxListBox* list = FindListItem(*s_, gadget, position)) list->SetString(position, ToWx(text));
}

std::vector<Text> WxToolkit::GetListItems(int gadget) {
  std::vector<Text> items;
  wxListBox* list = FindList(*s_, gadget);
  if (list == nullptr) return items;
  const wxArrayString strings = list->GetStrings();
  items.reserve(strings.size());
  for (const wxString& item : strings) items.push_back(FromWx(item));
  return items;
}

int WxToolkit::GetListSelected(int gadget) {
  wxListBox* list = FindList(*s_, gadget);
  return list == nullptr ? -1 : list->GetSelection();
}

void WxToolkit::SelectListItem(int gadget, int position) {
  if (wxListBox* list = FindList(*s_, gadget)) SelectAndShow(list, position);
}

// --- Images.

int WxToolkit::CreateImage(int number, int width, int height, std::span<const uint8_t> rgba) {
  if (width <= 0 || height <= 0 || number < kAnyNumber ||
      rgba.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4) {
    return kNoObject;
  }
  number = ChooseNumber(number, s_->images, s_->next_image);
  wxImage image(width, height, false);
  image.InitAlpha();
  unsigned char* rgb = image.GetData();
  unsigned char* alpha = image.GetAlpha();
  for (size_t pixel = 0; pixel < rgba.size() / 4; ++pixel) {
    rgb[pixel * 3] = rgba[pixel * 4];
    rgb[pixel * 3 + 1] = rgba[pixel * 4 + 1];
    rgb[pixel * 3 + 2] = rgba[pixel * 4 + 2];
    alpha[pixel] = rgba[pixel * 4 + 3];
  }
  s_->images[number] = wxBitmap(image, 32);
  return number;
}

bool WxToolkit::IsImage(int image) { return s_->images.count(image) != 0; }

// --- Menus.

namespace {

// The command id of a menu item in a window, shared by its menu entry, toolbar button and shortcut.
int CommandOf(WxState& s, WindowRecord& window, int item) {
  if (const int app_command = AppMenuCommand(item); app_command != wxID_NONE) return app_command;
  auto it = window.command_of_item.find(item);
  if (it != window.command_of_item.end()) return it->second;
  const int command = s.next_command++;
  window.command_of_item[item] = command;
  window.item_of_command[command] = item;
  return command;
}

wxMenu* CurrentMenu(WxState& s) {
  auto it = s.menus.find(s.current_menu);
  if (it == s.menus.end() || it->second.open.empty()) return nullptr;
  return it->second.open.back();
}

const wxBitmap* ImageOf(WxState& s, int image) {
  auto it = s.images.find(image);
  return it == s.images.end() ? nullptr : &it->second;
}

}  // namespace

bool WxToolkit::CreateImageMenu(int menu, int window) {
  WindowRecord* record = FindWindowRecord(*s_, window);
  if (record == nullptr) return false;
  EraseOfWindow(s_->menus, window);  // a window has one menu bar
  auto* bar = new wxMenuBar;
  KeepInnerSize(*s_, record->frame,
                [&] { record->frame->SetMenuBar(bar); });  // deletes an older bar
  FollowBarHeight(*s_, record->frame, bar);
  s_->menus[menu] = MenuRecord{window, bar, {}};
  s_->current_menu = menu;
  return true;
}

void WxToolkit::MenuTitle(const Text& title) {
  auto it = s_->menus.find(s_->current_menu);
  if (it == s_->menus.end()) return;
  auto* menu = new wxMenu;
  it->second.bar->Append(menu, ToWx(title));
  it->second.open = {menu};
}

void WxToolkit::MenuItem(int item, const Text& text, int image) {
  wxMenu* menu = CurrentMenu(*s_);
  if (menu == nullptr) return;
  const int window = s_->menus.at(s_->current_menu).window;
  if (item == kMenuAbout || item == kMenuPreferences) {
    s_->app_menu_window = window;
    g_quit_window = window;
#ifdef __WXOSX__
    // The macOS port moves these ids into the application menu; elsewhere there is no such menu.
    menu->Append(AppMenuCommand(item), MenuLabel(text));
#endif
    return;
  }
  auto* entry = new wxMenuItem(menu, CommandOf(*s_, s_->windows.at(window), item), MenuLabel(text));
  if (const wxBitmap* bitmap = ImageOf(*s_, image)) entry->SetBitmap(*bitmap);
  menu->Append(entry);
}

void WxToolkit::MenuCheckItem(int item, const Text& text) {
  wxMenu* menu = CurrentMenu(*s_);
  if (menu == nullptr) return;
  const int window = s_->menus.at(s_->current_menu).window;
  menu->AppendCheckItem(CommandOf(*s_, s_->windows.at(window), item), MenuLabel(text));
}

namespace {

// The entry of `item` in `menu`, nullptr when there is none.
wxMenuItem* FindMenuEntry(WxState& s, int menu, int item) {
  auto it = s.menus.find(menu);
  if (it == s.menus.end() || it->second.bar == nullptr) return nullptr;
  WindowRecord* window = FindWindowRecord(s, it->second.window);
  if (window == nullptr) return nullptr;
  auto command = window->command_of_item.find(item);
  if (command == window->command_of_item.end()) return nullptr;
  return it->second.bar->FindItem(command->second);
}

}  // namespace

void WxToolkit::SetMenuItemState(int menu, int item, int state) {
  wxMenuItem* entry = FindMenuEntry(*s_, menu, item);
  if (entry != nullptr && entry->IsCheckable()) entry->Check(state != 0);
}

int WxToolkit::GetMenuItemState(int menu, int item) {
  wxMenuItem* entry = FindMenuEntry(*s_, menu, item);
  return entry != nullptr && entry->IsCheckable() && entry->IsChecked() ? 1 : 0;
}

void WxToolkit::MenuBar() {
  if (wxMenu* menu = CurrentMenu(*s_)) menu->AppendSeparator();
}

void WxToolkit::OpenSubMenu(const Text& text, int image) {
  wxMenu* menu = CurrentMenu(*s_);
  if (menu == nullptr) return;
  auto* submenu = new wxMenu;
  auto* entry = new wxMenuItem(menu, wxID_ANY, MenuLabel(text), wxString(), wxITEM_NORMAL, submenu);
  if (const wxBitmap* bitmap = ImageOf(*s_, image)) entry->SetBitmap(*bitmap);
  menu->Append(entry);
  s_->menus.at(s_->current_menu).open.push_back(submenu);
}

void WxToolkit::CloseSubMenu() {
  auto it = s_->menus.find(s_->current_menu);
  if (it != s_->menus.end() && it->second.open.size() > 1) it->second.open.pop_back();
}

// Raw Control, so that macOS takes the Control key and not Command.
void WxToolkit::AddKeyboardShortcut(int window, int shortcut, int item) {
  WindowRecord* record = FindWindowRecord(*s_, window);
  const int letter = shortcut & ~kShortcutControl;
  if (record == nullptr || (shortcut & kShortcutControl) == 0 || letter < 'A' || letter > 'Z') {
    return;
  }
  record->shortcuts[shortcut] = item;
  std::vector<wxAcceleratorEntry> entries;
  for (const auto& [key, target] : record->shortcuts) {
    entries.emplace_back(wxACCEL_RAW_CTRL, key & ~kShortcutControl,
                         CommandOf(*s_, *record, target));
  }
  record->frame->SetAcceleratorTable(
      wxAcceleratorTable(static_cast<int>(entries.size()), entries.data()));
}

// --- Toolbar and status bar.

bool WxToolkit::CreateToolBar(int toolbar, int window) {
  WindowRecord* record = FindWindowRecord(*s_, window);
  if (record == nullptr) return false;
  EraseOfWindow(s_->toolbars, window);  // a frame has one toolbar
  wxToolBar* bar = nullptr;
  KeepInnerSize(*s_, record->frame, [&] {
    delete record->frame->GetToolBar();
    record->frame->SetToolBar(nullptr);
    bar = record->frame->CreateToolBar(wxTB_HORIZONTAL | wxTB_FLAT);
  });
  FollowBarHeight(*s_, record->frame, bar);
  s_->toolbars[toolbar] = ToolBarRecord{window, bar, {}};
  s_->current_toolbar = toolbar;
  return bar != nullptr;
}

void WxToolkit::ToolBarImageButton(int button, int image) {
  auto it = s_->toolbars.find(s_->current_toolbar);
  if (it == s_->toolbars.end()) return;
  ToolBarRecord& toolbar = it->second;
  const int command = CommandOf(*s_, s_->windows.at(toolbar.window), button);
  const wxBitmap* bitmap = ImageOf(*s_, image);
  wxFrame* frame = s_->windows.at(toolbar.window).frame;
  KeepInnerSize(*s_, frame, [&] {
    toolbar.bar->AddTool(command, wxString(), bitmap != nullptr ? *bitmap : wxNullBitmap);
    toolbar.bar->Realize();
  });
  toolbar.command_of_button[button] = command;
}

void WxToolkit::ToolBarSeparator() {
  auto it = s_->toolbars.find(s_->current_toolbar);
  if (it == s_->toolbars.end()) return;
  KeepInnerSize(*s_, s_->windows.at(it->second.window).frame, [&] {
    it->second.bar->AddSeparator();
    it->second.bar->Realize();
  });
}

void WxToolkit::ToolBarToolTip(int toolbar, int button, const Text& text) {
  auto it = s_->toolbars.find(toolbar);
  if (it == s_->toolbars.end()) return;
  auto command = it->second.command_of_button.find(button);
  if (command != it->second.command_of_button.end()) {
    it->second.bar->SetToolShortHelp(command->second, ToWx(text));
  }
}

bool WxToolkit::CreateStatusBar(int statusbar, int window) {
  WindowRecord* record = FindWindowRecord(*s_, window);
  if (record == nullptr) return false;
  EraseOfWindow(s_->statusbars, window);  // a frame has one status bar
  wxStatusBar* bar = nullptr;
  KeepInnerSize(*s_, record->frame, [&] {
    delete record->frame->GetStatusBar();
    record->frame->SetStatusBar(nullptr);
    bar = record->frame->CreateStatusBar(1);
  });
  // wx shows the help of a highlighted menu item or tool in the status bar, and the text it held
  // (the project path) would be lost; tool tips still show.
  record->frame->SetStatusBarPane(-1);
  FollowBarHeight(*s_, record->frame, bar);
  s_->statusbars[statusbar] = StatusBarRecord{window, bar, {}};
  s_->current_statusbar = statusbar;
  return bar != nullptr;
}

// wx's field width -1 takes the remaining width, as kFieldFullWidth does.
void WxToolkit::AddStatusBarField(int width) {
  auto it = s_->statusbars.find(s_->current_statusbar);
  if (it == s_->statusbars.end()) return;
  StatusBarRecord& record = it->second;
  record.widths.push_back(width == kFieldFullWidth ? -1 : width);
  record.bar->SetFieldsCount(static_cast<int>(record.widths.size()), record.widths.data());
}

void WxToolkit::StatusBarText(int statusbar, int field, const Text& text) {
  auto it = s_->statusbars.find(statusbar);
  if (it == s_->statusbars.end() || field < 0 ||
      field >= static_cast<int>(it->second.widths.size())) {
    return;
  }
  it->second.bar->SetStatusText(ToWx(text), field);
}

Text WxToolkit::GetStatusBarText(int statusbar, int field) {
  auto it = s_->statusbars.find(statusbar);
  if (it == s_->statusbars.end() || field < 0 ||
      field >= static_cast<int>(it->second.widths.size())) {
    return Text();
  }
  return FromWx(it->second.bar->GetStatusText(field));
}

// wx frames keep their menu bar, toolbar and status bar outside the inner area.
int WxToolkit::MenuBarHeight(int) { return 0; }
int WxToolkit::ToolBarHeight(int) { return 0; }
int WxToolkit::StatusBarHeight(int) { return 0; }

// --- Requesters.

namespace {

long MessageStyle(MessageButtons buttons) {
  switch (buttons) {
    case MessageButtons::kYesNo:
      return wxYES_NO;
    case MessageButtons::kYesNoCancel:
      return wxYES_NO | wxCANCEL;
    case MessageButtons::kOk:
      break;
  }
  return wxOK;
}

// Closing the box without a button (close box, Esc) gives Cancel, or OK for a box with only OK.
MessageResult MessageAnswer(int answer, MessageButtons buttons) {
  switch (answer) {
    case wxID_YES:
      return MessageResult::kYes;
    case wxID_NO:
      return MessageResult::kNo;
    case wxID_OK:
      return MessageResult::kOk;
  }
  return buttons == MessageButtons::kOk ? MessageResult::kOk : MessageResult::kCancel;
}

// A message box is as wide as its text: a short text under a long title would cut the title
// off. The text's longest line is widened with blanks to the title's length.
Text TextFittingTitle(const Text& text, const Text& title) {
  size_t longest = 0;
  size_t start = 0;
  while (start <= text.size()) {
    const size_t end = std::min(text.find(U'\n', start), text.size());
    longest = std::max(longest, end - start);
    start = end + 1;
  }
  // Title bars use a larger, bold font; the blanks are narrower than letters, so a margin.
  const size_t wanted = title.size() * 2 + 8;
  if (longest >= wanted) return text;
  return text + U"\n" + Text(wanted, U' ');
}

wxString Wildcard(const Text& pattern) {
  return pattern.empty() ? wxString(wxFileSelectorDefaultWildcardStr) : ToWx(pattern);
}

void SplitDefaultPath(const Text& path, wxString& directory, wxString& file) {
  const size_t slash = path.find_last_of(U"/\\");
  if (slash == Text::npos) {
    file = ToWx(path);
    return;
  }
  directory = ToWx(path.substr(0, slash + 1));
  file = ToWx(path.substr(slash + 1));
}

}  // namespace

MessageResult WxToolkit::MessageRequester(const Text& title, const Text& text,
                                          MessageButtons buttons, const ButtonLabels& labels) {
  const long no_default = buttons != MessageButtons::kOk && labels.no_is_default ? wxNO_DEFAULT : 0;
  wxMessageDialog dialog(nullptr, ToWx(TextFittingTitle(text, title)), ToWx(title),
                         MessageStyle(buttons) | no_default);
  if (buttons != MessageButtons::kOk && (!labels.yes.empty() || !labels.no.empty())) {
    dialog.SetYesNoLabels(labels.yes.empty() ? wxMessageDialog::ButtonLabel(wxID_YES)
                                             : wxMessageDialog::ButtonLabel(ToWx(labels.yes)),
                          labels.no.empty() ? wxMessageDialog::ButtonLabel(wxID_NO)
                                            : wxMessageDialog::ButtonLabel(ToWx(labels.no)));
  }
  ModalScope open(*s_);
  return MessageAnswer(dialog.ShowModal(), buttons);
}

// A dialog of its own rather than wx's text entry dialog, which puts the field against the top edge
// when there is no message: every side of the field gets a margin, with or without one.
Text WxToolkit::InputRequester(const Text& title, const Text& message, const Text& default_text) {
  constexpr int kMargin = 12;
  constexpr int kFieldWidth = 300;
  wxDialog dialog(nullptr, wxID_ANY, ToWx(title));
  auto* column = new wxBoxSizer(wxVERTICAL);
  if (!message.empty()) {
    auto* label = new wxStaticText(&dialog, wxID_ANY, wxString());
    label->SetLabelText(ToWx(message));
    column->Add(label, 0, wxLEFT | wxRIGHT | wxTOP, kMargin);
  }
  auto* field = new wxTextCtrl(&dialog, wxID_ANY, ToWx(default_text), wxDefaultPosition,
                               wxSize(kFieldWidth, -1));
  column->Add(field, 0, wxEXPAND | wxALL, kMargin);
  if (wxSizer* buttons = dialog.CreateSeparatedButtonSizer(wxOK | wxCANCEL)) {
    column->Add(buttons, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, kMargin);
  }
  dialog.SetSizerAndFit(column);
  dialog.CentreOnScreen();
  field->SetFocus();
  field->SelectAll();
  ModalScope open(*s_);
  return dialog.ShowModal() == wxID_OK ? FromWx(field->GetValue()) : Text();
}

void WxToolkit::SetClipboardText(const Text& text) {
  if (!wxTheClipboard->Open()) return;
  wxTheClipboard->SetData(new wxTextDataObject(ToWx(text)));
  // Kept after the program ends where the system allows it.
  wxTheClipboard->Flush();
  wxTheClipboard->Close();
}

// Only GTK's chooser lets a program leave files out of its list; elsewhere every file of the
// pattern is listed.
std::vector<Text> WxToolkit::OpenFileRequester(const Text& title, const Text& default_path,
                                               const Text& pattern, bool multiple,
                                               const FileOffer& offered) {
  wxString directory, file;
  SplitDefaultPath(default_path, directory, file);
  long style = wxFD_OPEN | wxFD_FILE_MUST_EXIST | (multiple ? wxFD_MULTIPLE : 0);
  wxFileDialog dialog(nullptr, ToWx(title), directory, file, Wildcard(pattern), style);
  ModalScope open(*s_);
  dialog.SetFilterIndex(0);
#ifdef __WXGTK__
  if (offered) {
    OfferOnlyInChooser(dialog.GetHandle(),
                       [offered](const std::string& path) { return offered(FromUtf8(path)); });
  }
#endif
  std::vector<Text> chosen;
  if (dialog.ShowModal() != wxID_OK) return chosen;
  wxArrayString paths;
  dialog.GetPaths(paths);
  for (const wxString& path : paths) chosen.push_back(FromWx(path));
  if (!multiple && chosen.size() > 1) chosen.resize(1);
  return chosen;
}

// The app asks about overwriting by itself, so the requester does not.
Text WxToolkit::SaveFileRequester(const Text& title, const Text& default_path,
                                  const Text& pattern) {
  wxString directory, file;
  SplitDefaultPath(default_path, directory, file);
  wxFileDialog dialog(nullptr, ToWx(title), directory, file, Wildcard(pattern), wxFD_SAVE);
  ModalScope open(*s_);
  dialog.SetFilterIndex(0);
  return dialog.ShowModal() == wxID_OK ? FromWx(dialog.GetPath()) : Text();
}

// --- Test access.

wxWindow* WxToolkit::FrameOfWindow(int window) {
  WindowRecord* record = FindWindowRecord(*s_, window);
  return record == nullptr ? nullptr : record->frame;
}

wxWindow* WxToolkit::ControlOfGadget(int gadget) {
  GadgetRecord* record = FindGadgetRecord(*s_, gadget);
  return record == nullptr ? nullptr : record->control;
}

int WxToolkit::CommandOfItem(int window, int item) {
  WindowRecord* record = FindWindowRecord(*s_, window);
  if (record == nullptr) return wxID_NONE;
  auto it = record->command_of_item.find(item);
  return it == record->command_of_item.end() ? wxID_NONE : it->second;
}

// --- Screenshots.

// Each part (menu bar, toolbar, inner area, status bar) is copied from its own window, at its
// place in the frame; GTK gives a window's drawing only through that window.
bool WxToolkit::SaveWindowScreenshot(int window, const std::string& png_path) {
  WindowRecord* record = FindWindowRecord(*s_, window);
  if (record == nullptr) return false;
  ProcessPendingWork();
  wxFrame* frame = record->frame;
  const wxSize size = frame->GetSize();
  if (size.x <= 0 || size.y <= 0) return false;
  wxBitmap bitmap(size.x, size.y, 24);
  {
    wxMemoryDC memory(bitmap);
    memory.SetBackground(*wxWHITE_BRUSH);
    memory.Clear();
    const wxPoint origin = frame->GetScreenPosition();
    for (wxWindow* part :
         {static_cast<wxWindow*>(frame->GetMenuBar()), static_cast<wxWindow*>(frame->GetToolBar()),
          static_cast<wxWindow*>(record->panel), static_cast<wxWindow*>(frame->GetStatusBar())}) {
      if (part == nullptr || !part->IsShown()) continue;
      const wxPoint at = part->GetScreenPosition() - origin;
      const wxSize part_size = part->GetSize();
      wxWindowDC source(part);
      memory.Blit(at.x, at.y, part_size.x, part_size.y, &source, 0, 0);
    }
  }
  return bitmap.ConvertToImage().SaveFile(wxString::FromUTF8(png_path), wxBITMAP_TYPE_PNG);
}

}  // namespace corvane
