// The wx toolkit on a real display (Xvfb in CI): windows, bars, gadgets, list views, the event
// queue fed from wx handlers and from another thread, screenshots for a person to look at, and
// the toolkit contract shared with the headless toolkit.
#include "platform/toolkit/wx/wx_toolkit.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#ifndef _WIN32
#include <sys/wait.h>
#endif
#include <unistd.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/filedlg.h>
#include <wx/frame.h>
#include <wx/listbox.h>
#include <wx/menu.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/splitter.h>
#include <wx/timer.h>
#include <wx/toolbar.h>
#include <wx/treectrl.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "analysis/source_model.h"
#include "app/app.h"
#include "app/application.h"
#include "app/main_window.h"
#include "app/numbers.h"
#include "app/object_tree_view.h"
#include "platform/toolkit/toolkit_contract.h"
#include "project/project_state.h"
#include "test_util.h"

#ifdef __WXGTK__
#include "platform/toolkit/wx/gtk_file_chooser.h"
#endif
// Last: X11 defines short macros (None, Status, Bool).
#ifdef CORVANE_X11_SCREEN
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#endif

namespace corvane {
namespace {

// One toolkit for the whole program: wx starts once per process.
WxToolkit* g_toolkit = nullptr;

class WxEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0') return;
#ifndef _WIN32
    // GTK's file chooser keeps its settings; a test machine's session has no store for them.
    setenv("GSETTINGS_BACKEND", "memory", 0);
#endif
    static char name[] = "gui_test";
    static char* argv[] = {name, nullptr};
    static int argc = 1;
    toolkit_ = CreateWxToolkit(argc, argv);
    g_toolkit = static_cast<WxToolkit*>(toolkit_.get());
  }
  void TearDown() override {
    g_toolkit = nullptr;
    toolkit_.reset();
  }

 private:
  std::unique_ptr<Toolkit> toolkit_;
};

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new WxEnvironment);

// CORVANE_SCREENSHOT_DIR overrides the build's folder (a run as another user writes elsewhere).
std::string ScreenshotPath(const std::string& name) {
  const char* chosen = std::getenv("CORVANE_SCREENSHOT_DIR");
  const std::string dir = chosen != nullptr && *chosen != '\0' ? chosen : CORVANE_SCREENSHOTS;
  std::filesystem::create_directories(dir);
  return dir + "/" + name;
}

// The whole screen as a PNG: native message boxes and other processes' windows included.
#ifdef CORVANE_X11_SCREEN
// Read from the X server each time: a screen DC of wx on GTK keeps showing its first picture.
bool SaveScreenScreenshot(const std::string& name) {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return false;
  const Window root = DefaultRootWindow(display);
  XWindowAttributes attributes;
  XGetWindowAttributes(display, root, &attributes);
  XImage* picture =
      XGetImage(display, root, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
  bool saved = false;
  if (picture != nullptr) {
    // A colour's bits are spread by its mask; each is scaled to 8 bits.
    const auto channel = [](unsigned long pixel, unsigned long mask) {
      if (mask == 0) return static_cast<unsigned char>(0);
      const int shift = __builtin_ctzl(mask);
      const unsigned long top = mask >> shift;
      return static_cast<unsigned char>(((pixel & mask) >> shift) * 255 / top);
    };
    wxImage image(attributes.width, attributes.height);
    unsigned char* rgb = image.GetData();
    for (int y = 0; y < attributes.height; ++y) {
      for (int x = 0; x < attributes.width; ++x) {
        const unsigned long pixel = XGetPixel(picture, x, y);
        *rgb++ = channel(pixel, picture->red_mask);
        *rgb++ = channel(pixel, picture->green_mask);
        *rgb++ = channel(pixel, picture->blue_mask);
      }
    }
    XDestroyImage(picture);
    saved = image.SaveFile(wxString::FromUTF8(ScreenshotPath(name)), wxBITMAP_TYPE_PNG);
  }
  XCloseDisplay(display);
  return saved;
}
#else
bool SaveScreenScreenshot(const std::string& name) {
  wxScreenDC screen;
  const wxSize size = screen.GetSize();
  wxBitmap bitmap(size.x, size.y, 24);
  {
    wxMemoryDC memory(bitmap);
    memory.Blit(0, 0, size.x, size.y, &screen, 0, 0);
  }
  return bitmap.ConvertToImage().SaveFile(wxString::FromUTF8(ScreenshotPath(name)),
                                          wxBITMAP_TYPE_PNG);
}
#endif

constexpr int kTimeoutEvent = 0x7ffe;

// Waits for the first event `wanted` accepts, skipping others; a watchdog thread posts a marker
// event after `timeout`, so a missing event fails the test instead of hanging it.
Event WaitFor(WxToolkit& tk, const std::function<bool(const Event&)>& wanted,
              std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
  std::atomic<bool> done{false};
  std::thread watchdog([&] {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!done && std::chrono::steady_clock::now() < end) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (!done) tk.PostEvent({EventKind::kOther, -1, -1, kTimeoutEvent, 0});
  });
  Event event;
  for (;;) {
    event = tk.WaitEvent();
    if (wanted(event) || (event.kind == EventKind::kOther && event.type == kTimeoutEvent)) break;
  }
  done = true;
  watchdog.join();
  return event;
}

// Takes every event queued by now.
void Drain(WxToolkit& tk) {
  tk.ProcessPendingWork();
  Event ignored;
  while (tk.PollEvent(ignored)) {
  }
}

wxFrame* FrameTitled(const Text& title) {
  for (wxWindow* window : wxTopLevelWindows) {
    auto* frame = dynamic_cast<wxFrame*>(window);
    if (frame != nullptr && frame->IsShown() && frame->GetTitle() == ToUtf8(title)) return frame;
  }
  return nullptr;
}

// A 16 x 16 square of one colour with a transparent border.
std::vector<uint8_t> Square(uint8_t r, uint8_t g, uint8_t b) {
  std::vector<uint8_t> rgba;
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) {
      const bool border = x < 2 || y < 2 || x > 13 || y > 13;
      rgba.insert(rgba.end(), {r, g, b, static_cast<uint8_t>(border ? 0 : 255)});
    }
  }
  return rgba;
}

// Presses the keys of `answer` into the next requester once it has been open for a moment, as a
// person would; a wx timer runs inside the requester's own loop.
// Once the next requester has been open for a moment: a screenshot of the screen (when named),
// then `press` types into it through the X server, as a person's keyboard does.
void PressInNextRequester(WxToolkit& tk, std::function<void(wxUIActionSimulator&)> press,
                          const std::string& screenshot = "") {
  auto* timer = new wxTimer;
  auto open_ticks = std::make_shared<int>(0);
  timer->Bind(wxEVT_TIMER, [&tk, press, screenshot, timer, open_ticks](wxTimerEvent&) {
    if (!tk.IsRequesterOpen() || ++*open_ticks < 8) return;
    timer->Stop();
    if (!screenshot.empty()) {
      EXPECT_TRUE(SaveScreenScreenshot(screenshot));
    }
    wxUIActionSimulator keys;
    press(keys);
    wxTheApp->CallAfter([timer] { delete timer; });
  });
  timer->Start(50);
}

void AnswerBoxWithKeys(WxToolkit& tk, BoxAnswer answer) {
  PressInNextRequester(tk, [answer](wxUIActionSimulator& keys) {
    if (answer == BoxAnswer::kEscape) {
      keys.Char(WXK_ESCAPE);
    } else if (answer == BoxAnswer::kReturn) {
      keys.Char(WXK_RETURN);
    } else {
      keys.Char(answer == BoxAnswer::kYes ? 'y' : 'n', wxMOD_ALT);
    }
  });
}

class WxToolkitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (g_toolkit != nullptr) return;
    if (DisplayRequired()) FAIL() << "no display";
    GTEST_SKIP() << "no display";
  }
  void TearDown() override {
    if (g_toolkit == nullptr) return;
    for (int window : opened_) g_toolkit->CloseWindow(window);
    Drain(*g_toolkit);
  }
  int Open(int number, int width, int height, const Text& title, int flags, int parent = -1) {
    const int window = tk().OpenWindow(number, 10, 10, width, height, title, flags, parent);
    opened_.push_back(window);
    return window;
  }
  WxToolkit& tk() { return *g_toolkit; }

  std::vector<int> opened_;
};

constexpr int kMainFlags = kWindowTitleBar | kWindowCloseBox | kWindowMinimize | kWindowMaximize |
                           kWindowResizable | kWindowScreenCentered;

// The main window as the application builds it: menu with images and a submenu, toolbar, status
// bar, two lists in a splitter, shortcuts.
class MainWindowTest : public WxToolkitTest {
 protected:
  void SetUp() override {
    WxToolkitTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    const uint8_t colours[12][3] = {{250, 250, 250}, {230, 180, 40}, {130, 60, 170},
                                    {40, 160, 60},   {40, 180, 40},  {210, 40, 40},
                                    {40, 170, 90},   {200, 60, 60},  {150, 100, 50},
                                    {70, 120, 200},  {90, 160, 220}, {120, 50, 150}};
    for (int i = 0; i < 12; ++i) {
      const std::vector<uint8_t> pixels = Square(colours[i][0], colours[i][1], colours[i][2]);
      ASSERT_EQ(tk().CreateImage(i, 16, 16, pixels), i);
    }
    ASSERT_EQ(Open(0, 800, 600, U"Corvane Sartel Version v5.20", kMainFlags), 0);
    ASSERT_EQ(tk().ButtonGadget(0, 0, 0, 0, 0, 0, U"CMD"), 0);
    tk().DisableGadget(0, true);
    ASSERT_TRUE(tk().CreateImageMenu(0, 0));
    tk().MenuTitle(U"&File");
    tk().MenuItem(0, U"Project &New\tCtrl-N", 0);
    tk().MenuBar();
    tk().MenuItem(1, U"Project &Load\tCtrl-L", 1);
    tk().OpenSubMenu(U"&Preferences", 9);
    tk().MenuItem(4, U"User&Gadget", 9);
    tk().CloseSubMenu();
    tk().MenuItem(5, U"E&xit", 8);
    tk().MenuTitle(U"&Action");
    tk().MenuItem(9, U"&Start Generate", 7);
    tk().MenuItem(kMenuAbout, U"");
    tk().MenuItem(kMenuPreferences, U"");
    ASSERT_TRUE(tk().CreateStatusBar(0, 0));
    ASSERT_EQ(tk().ListViewGadget(1, 0, 0, 0, 800, 280), 1);
    ASSERT_EQ(tk().ListViewGadget(2, 0, 0, 280, 800, 280), 2);
    ASSERT_TRUE(tk().CreateToolBar(0, 0));
    tk().ToolBarSeparator();
    tk().ToolBarImageButton(0, 0);
    tk().ToolBarImageButton(1, 1);
    tk().ToolBarSeparator();
    tk().ToolBarImageButton(9, 7);
    tk().ToolBarToolTip(0, 9, U"Generate");
    tk().AddStatusBarField(kFieldFullWidth);
    splitter_ = tk().SplitterGadget(kAnyNumber, 0, 0, 0, 800, 600, 1, 2, kSplitterSeparator);
    tk().AddKeyboardShortcut(0, kShortcutControl | 'N', 0);
    tk().StatusBarText(0, 0, U"/home/user/project.pbm");
    frame_ = FrameTitled(U"Corvane Sartel Version v5.20");
    ASSERT_NE(frame_, nullptr);
  }

  // Delivers a menu command of the frame as wx would for a click or a key.
  void SendCommand(int command) {
    wxCommandEvent event(wxEVT_MENU, command);
    event.SetEventObject(frame_);
    frame_->GetEventHandler()->ProcessEvent(event);
  }

  bool IsMenuEvent(const Event& event, int item) {
    return event.kind == EventKind::kMenu && event.window == 0 && event.object == item;
  }

  int splitter_ = -1;
  wxFrame* frame_ = nullptr;
};

TEST_F(MainWindowTest, BuildsTheWindowWithBarsOutsideTheInnerArea) {
  tk().ProcessPendingWork();
  EXPECT_EQ(tk().GetWindowTitle(0), U"Corvane Sartel Version v5.20");
  EXPECT_EQ(tk().WindowInnerWidth(0), 800);
  EXPECT_EQ(tk().WindowInnerHeight(0), 600);
  EXPECT_EQ(tk().MenuBarHeight(0) + tk().ToolBarHeight(0) + tk().StatusBarHeight(0), 0);
  EXPECT_EQ(tk().GetStatusBarText(0, 0), U"/home/user/project.pbm");
  EXPECT_EQ(tk().GetStatusBarText(0, 1), U"");

  ASSERT_NE(frame_->GetMenuBar(), nullptr);
  EXPECT_EQ(frame_->GetMenuBar()->GetMenuCount(), 2u);
  EXPECT_EQ(frame_->GetMenuBar()->GetMenuLabel(0), "&File");
  const int user_gadget = frame_->GetMenuBar()->FindMenuItem("&File", "UserGadget");
  EXPECT_NE(user_gadget, wxNOT_FOUND);  // inside the submenu
  ASSERT_NE(frame_->GetToolBar(), nullptr);
  EXPECT_EQ(frame_->GetToolBar()->GetToolsCount(), 5u);
  EXPECT_EQ(frame_->GetToolBar()->GetToolShortHelp(frame_->GetToolBar()->GetToolByPos(4)->GetId()),
            "Generate");

  // The hidden command button never shows.
  EXPECT_FALSE(tk().IsGadgetEnabled(0));
  EXPECT_EQ(tk().GadgetGeometry(0), (Rect{0, 0, 0, 0}));

  // The splitter starts at half its height, the first list above the divider.
  EXPECT_EQ(tk().GetSplitterPosition(splitter_), 300);
  tk().SetSplitterPosition(splitter_, 100);
  tk().ProcessPendingWork();
  EXPECT_EQ(tk().GetSplitterPosition(splitter_), 100);
  EXPECT_EQ(tk().GadgetGeometry(1), (Rect{0, 0, 800, 100}));
  const Rect lower = tk().GadgetGeometry(2);
  EXPECT_GT(lower.y, 100);
  EXPECT_EQ(lower.y + lower.height, 600);

  // A taller splitter gives the room to the lower list; the upper one keeps its height.
  tk().ResizeGadget(splitter_, 0, 0, 800, 500);
  tk().ProcessPendingWork();
  EXPECT_EQ(tk().GadgetGeometry(1), (Rect{0, 0, 800, 100}));
  EXPECT_EQ(tk().GadgetGeometry(2).y + tk().GadgetGeometry(2).height, 500);
  tk().ResizeGadget(splitter_, 0, 0, 800, 600);

  for (int i = 0; i < 3; ++i) tk().AppendListItem(1, U"/home/user/form" + Decimal(i) + U".pb");
  for (const char32_t* line : {U"Generate Code Step 1 ...", U"- Load Main.pb", U"Ready.", U""}) {
    tk().AppendListItem(2, line);
  }
  tk().SelectListItem(1, 1);
  EXPECT_TRUE(tk().SaveWindowScreenshot(0, ScreenshotPath("toolkit_main_window.png")));
  EXPECT_GT(testing::ReadBytes(ScreenshotPath("toolkit_main_window.png")).size(), 1000u);
}

TEST_F(MainWindowTest, MenuToolbarAndShortcutReportTheirItemNumbers) {
  Drain(tk());
  wxMenuBar* bar = frame_->GetMenuBar();
  SendCommand(bar->FindMenuItem("&Action", "&Start Generate"));
  EXPECT_TRUE(
      IsMenuEvent(WaitFor(tk(), [](const Event& e) { return e.kind == EventKind::kMenu; }), 9));

  SendCommand(frame_->GetToolBar()->GetToolByPos(1)->GetId());  // the first button after the gap
  EXPECT_TRUE(
      IsMenuEvent(WaitFor(tk(), [](const Event& e) { return e.kind == EventKind::kMenu; }), 0));

  // The shortcut uses the same command as the menu item.
  const wxAcceleratorTable* accelerators = frame_->GetAcceleratorTable();
  ASSERT_TRUE(accelerators->IsOk());
  SendCommand(bar->FindMenuItem("&File", "UserGadget"));
  EXPECT_TRUE(
      IsMenuEvent(WaitFor(tk(), [](const Event& e) { return e.kind == EventKind::kMenu; }), 4));

  // The application-menu ids report as -3, -2, -1, also while the window is disabled.
  tk().DisableWindow(0, true);
  EXPECT_FALSE(tk().IsWindowEnabled(0));
  SendCommand(bar->FindMenuItem("&File", "E&xit"));  // an ordinary item: ignored now
  for (auto [command, item] :
       {std::pair{wxID_ABOUT, kMenuAbout}, std::pair{wxID_PREFERENCES, kMenuPreferences},
        std::pair{wxID_EXIT, kMenuQuit}}) {
    SendCommand(command);
    EXPECT_TRUE(
        IsMenuEvent(WaitFor(tk(), [](const Event& e) { return e.kind == EventKind::kMenu; }), item))
        << item;
  }
  tk().DisableWindow(0, false);
  EXPECT_TRUE(tk().IsWindowEnabled(0));
}

TEST_F(MainWindowTest, CloseBoxReportsAndKeepsTheWindow) {
  Drain(tk());
  frame_->Close();
  const Event event =
      WaitFor(tk(), [](const Event& e) { return e.kind != EventKind::kSizeWindow; });
  EXPECT_EQ(event.kind, EventKind::kCloseWindow);
  EXPECT_EQ(event.window, 0);
  EXPECT_TRUE(tk().IsWindow(0));
  EXPECT_TRUE(frame_->IsShown());

  // A disabled window ignores its close box.
  tk().DisableWindow(0, true);
  frame_->Close();
  Drain(tk());
  tk().PostEvent({EventKind::kOther, -1, -1, 1, 0});
  EXPECT_EQ(WaitFor(tk(), [](const Event& e) { return e.kind != EventKind::kSizeWindow; }).kind,
            EventKind::kOther);
  tk().DisableWindow(0, false);
}

TEST_F(WxToolkitTest, PostEventFromAnotherThreadWakesWaitEvent) {
  Drain(tk());
  for (int round = 0; round < 3; ++round) {
    std::thread worker([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
      tk().PostEvent({EventKind::kGadget, 0, 0, 0x404, 1234 + round});
    });
    const Event event = WaitFor(tk(), [](const Event& e) { return e.kind == EventKind::kGadget; });
    worker.join();
    EXPECT_EQ(event.kind, EventKind::kGadget);
    EXPECT_EQ(event.type, 0x404);
    EXPECT_EQ(event.data, 1234 + round);
  }
  // Many posts from several threads: none is lost, each thread's order is kept.
  std::vector<std::thread> workers;
  for (int t = 0; t < 4; ++t) {
    workers.emplace_back([&, t] {
      for (int i = 0; i < 250; ++i) tk().PostEvent({EventKind::kGadget, t, i, 0x404, 0});
    });
  }
  std::vector<int> next(4, 0);
  int received = 0;
  while (received < 1000) {
    const Event event = WaitFor(tk(), [](const Event& e) { return e.kind == EventKind::kGadget; });
    ASSERT_EQ(event.kind, EventKind::kGadget);
    EXPECT_EQ(event.object, next[event.window]++);
    ++received;
  }
  for (std::thread& worker : workers) worker.join();
}

TEST_F(WxToolkitTest, ListViewKeepsTheSelectionWithItsItem) {
  ASSERT_EQ(Open(kAnyNumber, 300, 200, U"Lists", kWindowTitleBar), kFirstChosenNumber);
  const int window = opened_.back();
  const int list = tk().ListViewGadget(kAnyNumber, window, 0, 0, 300, 200);
  ASSERT_GE(list, kFirstChosenNumber);
  for (const char32_t* item : {U"a", U"b", U"c"}) tk().AppendListItem(list, item);
  EXPECT_EQ(tk().GetListSelected(list), -1);

  tk().SelectListItem(list, 1);  // "b"
  tk().InsertListItem(list, 0, U"Datei überschreiben?");
  EXPECT_EQ(tk().GetListSelected(list), 2);
  tk().InsertListItem(list, 3, U"after");
  EXPECT_EQ(tk().GetListSelected(list), 2);
  tk().InsertListItem(list, 99, U"end");  // out of range appends
  tk().RemoveListItem(list, 0);
  EXPECT_EQ(tk().GetListSelected(list), 1);
  EXPECT_EQ(tk().GetListItems(list), (std::vector<Text>{U"a", U"b", U"after", U"c", U"end"}));
  tk().RemoveListItem(list, 1);  // the selected item
  EXPECT_EQ(tk().GetListSelected(list), -1);
  tk().RemoveListItem(list, 9);  // nothing there
  EXPECT_EQ(tk().CountListItems(list), 4);

  tk().SetListItemText(list, 0, U"ä€𝄞");
  EXPECT_EQ(tk().GetListItemText(list, 0), U"ä€𝄞");
  EXPECT_EQ(tk().GetListItemText(list, 4), U"");
  tk().SelectListItem(list, 3);
  EXPECT_EQ(tk().GetListSelected(list), 3);
  tk().SelectListItem(list, 4);  // out of range clears
  EXPECT_EQ(tk().GetListSelected(list), -1);
  tk().SelectListItem(list, 2);
  tk().SelectListItem(list, -1);
  EXPECT_EQ(tk().GetListSelected(list), -1);
  tk().ClearList(list);
  EXPECT_EQ(tk().CountListItems(list), 0);

  // Many lines, as a long log: each appended and shown at the end.
  for (int i = 0; i < 2000; ++i) {
    tk().AppendListItem(list, U"- line " + Decimal(i));
    tk().SelectListItem(list, i);
  }
  EXPECT_EQ(tk().GetListSelected(list), 1999);
  EXPECT_EQ(tk().GetListItems(list).size(), 2000u);
}

TEST_F(WxToolkitTest, GadgetsReportClicksOnlyWhileTheyAndTheirWindowAreEnabled) {
  const int window = Open(1, 320, 200, U"Start Generate", kWindowTitleBar | kWindowCloseBox);
  ASSERT_EQ(window, 1);
  ASSERT_EQ(tk().CheckBoxGadget(3, 1, 10, 10, 200, 20, U"Parend"), 3);
  ASSERT_EQ(tk().ButtonGadget(11, 1, 10, 100, 100, 30, U"Start"), 11);
  ASSERT_EQ(tk().TextGadget(12, 1, 10, 50, 200, 20, U"A & B"), 12);
  EXPECT_EQ(tk().GetGadgetText(12), U"A & B");
  tk().SetGadgetText(11, U"Go");
  EXPECT_EQ(tk().GetGadgetText(11), U"Go");
  EXPECT_EQ(tk().GadgetGeometry(11), (Rect{10, 100, 100, 30}));
  tk().SetCheckBoxState(3, 1);
  EXPECT_EQ(tk().GetCheckBoxState(3), 1);
  tk().SetCheckBoxState(3, 0);
  EXPECT_EQ(tk().GetCheckBoxState(3), 0);
  EXPECT_EQ(tk().GetCheckBoxState(11), 0);  // not a check box
  Drain(tk());

  wxFrame* frame = FrameTitled(U"Start Generate");
  ASSERT_NE(frame, nullptr);
  auto* box = dynamic_cast<wxCheckBox*>(wxWindow::FindWindowByLabel("Parend", frame));
  ASSERT_NE(box, nullptr);
  auto click = [&] {  // what a click does: the box toggles, then wx reports it
    box->SetValue(!box->GetValue());
    wxCommandEvent event(wxEVT_CHECKBOX, box->GetId());
    event.SetEventObject(box);
    box->GetEventHandler()->ProcessEvent(event);
  };
  auto is_gadget = [](const Event& e) { return e.kind == EventKind::kGadget; };
  click();
  Event event = WaitFor(tk(), is_gadget);
  EXPECT_EQ(event.kind, EventKind::kGadget);
  EXPECT_EQ(event.window, 1);
  EXPECT_EQ(event.object, 3);
  EXPECT_EQ(event.type, kEventTypeLeftClick);
  EXPECT_EQ(tk().GetCheckBoxState(3), 1);

  tk().DisableGadget(3, true);
  EXPECT_FALSE(tk().IsGadgetEnabled(3));
  click();
  tk().DisableGadget(3, false);
  tk().DisableWindow(1, true);
  click();
  EXPECT_TRUE(tk().IsGadgetEnabled(3));  // the gadget's own state
  tk().DisableWindow(1, false);
  tk().PostEvent({EventKind::kOther, -1, -1, 7, 0});
  event = WaitFor(tk(), [](const Event& e) { return e.kind != EventKind::kSizeWindow; });
  EXPECT_EQ(event.kind, EventKind::kOther);  // neither click came through

  tk().SetCheckBoxState(3, 0);
  EXPECT_TRUE(tk().SaveWindowScreenshot(1, ScreenshotPath("toolkit_gadgets.png")));
}

// The requester with an empty message ("Add Gadget"): its field keeps a margin from the top edge
// (see the screenshot); what is typed is the answer.
TEST_F(WxToolkitTest, InputRequesterWithoutAMessage) {
  PressInNextRequester(
      tk(),
      [](wxUIActionSimulator& keys) {
        keys.Text("MyChart");
        keys.Char(WXK_RETURN);
      },
      "input_requester.png");
  EXPECT_EQ(tk().InputRequester(U"Add Gadget", U"", U""), U"MyChart");
}

// A window is put where it was, at its size: the place the settings keep between starts.
TEST_F(WxToolkitTest, WindowPlaceIsTakenAsReported) {
  ASSERT_EQ(Open(0, 300, 200, U"Placed", kWindowTitleBar | kWindowResizable), 0);
  tk().SetWindowPlace(0, {{40, 50, 520, 410}, false});
  tk().ProcessPendingWork();
  const WindowPlace place = tk().GetWindowPlace(0);
  EXPECT_EQ(place.rect.width, 520);
  EXPECT_EQ(place.rect.height, 410);
  EXPECT_FALSE(place.maximized);
  tk().CloseWindow(0);
}

TEST_F(WxToolkitTest, NumbersWindowsAndMissingObjects) {
  ASSERT_EQ(Open(0, 200, 100, U"First", kWindowTitleBar), 0);
  ASSERT_EQ(Open(0, 220, 120, U"Second", kWindowTitleBar), 0);  // replaces the first
  EXPECT_EQ(tk().GetWindowTitle(0), U"Second");
  EXPECT_EQ(FrameTitled(U"First"), nullptr);
  tk().SetWindowTitle(0, U"Renamed");
  EXPECT_EQ(tk().GetWindowTitle(0), U"Renamed");
  EXPECT_EQ(tk().WindowInnerWidth(0), 220);

  // A child window closes with its parent.
  const int child = Open(kAnyNumber, 100, 80, U"Child", kWindowTitleBar, 0);
  ASSERT_GE(child, kFirstChosenNumber);
  const int button = tk().ButtonGadget(kAnyNumber, child, 0, 0, 50, 20, U"x");
  ASSERT_GE(button, kFirstChosenNumber);
  tk().CloseWindow(0);
  EXPECT_FALSE(tk().IsWindow(child));
  EXPECT_EQ(tk().GetGadgetText(button), U"");

  // Calls on numbers that name nothing do nothing.
  EXPECT_EQ(tk().ButtonGadget(5, 77, 0, 0, 10, 10, U"x"), kNoObject);
  EXPECT_FALSE(tk().CreateImageMenu(0, 77));
  EXPECT_FALSE(tk().CreateToolBar(0, 77));
  EXPECT_FALSE(tk().CreateStatusBar(0, 77));
  EXPECT_EQ(tk().OpenWindow(-5, 0, 0, 10, 10, U"x", 0), kNoObject);
  const std::vector<uint8_t> short_data(16 * 16 * 4 - 1);
  EXPECT_EQ(tk().CreateImage(kAnyNumber, 16, 16, short_data), kNoObject);
  EXPECT_FALSE(tk().IsImage(4711));
  EXPECT_EQ(tk().WindowInnerHeight(77), 0);
  EXPECT_EQ(tk().GetListSelected(77), -1);
  EXPECT_EQ(tk().GetSplitterPosition(77), 0);
  EXPECT_EQ(tk().GetStatusBarText(77, 0), U"");
  tk().MenuItem(1, U"no menu open");  // must not crash
  tk().ToolBarImageButton(1, 1);
  tk().AddStatusBarField(kFieldFullWidth);
  tk().CloseWindow(77);
}

// --- The shared toolkit contract. The player hands the controls what wx hands them for a click;
// a disabled control does not change, but its event is sent all the same, so the contract sees
// whether the toolkit itself ignores input to disabled windows and gadgets.

class WxPlayer : public ToolkitPlayer {
 public:
  explicit WxPlayer(WxToolkit& tk) : tk_(tk) {}
  Toolkit& tk() override { return tk_; }

  void ClickGadget(int gadget) override {
    wxWindow* control = tk_.ControlOfGadget(gadget);
    if (auto* box = dynamic_cast<wxCheckBox*>(control)) {
      if (box->IsEnabled()) box->SetValue(!box->GetValue());
      wxCommandEvent event(wxEVT_CHECKBOX, box->GetId());
      Send(box, event);
    } else if (dynamic_cast<wxButton*>(control) != nullptr) {
      wxCommandEvent event(wxEVT_BUTTON, control->GetId());
      Send(control, event);
    } else if (control != nullptr) {  // a label gets only the mouse
      for (wxEventType type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP}) {
        wxMouseEvent event(type);
        Send(control, event);
      }
    }
  }
  void ClickListItem(int gadget, int position, bool double_click) override {
    auto* list = dynamic_cast<wxListBox*>(tk_.ControlOfGadget(gadget));
    if (list == nullptr) return;
    if (list->IsEnabled()) list->SetSelection(position);
    wxCommandEvent event(double_click ? wxEVT_LISTBOX_DCLICK : wxEVT_LISTBOX, list->GetId());
    event.SetInt(position);
    Send(list, event);
  }
  // The item is selected as a click selects it (which reports the change), then activated.
  void ClickTreeItem(int gadget, int item, bool double_click) override {
    auto* tree = dynamic_cast<wxTreeCtrl*>(tk_.ControlOfGadget(gadget));
    if (tree == nullptr) return;
    tk_.SelectTreeItem(gadget, item);
    const wxTreeItemId id = tree->GetSelection();
    if (!id.IsOk()) return;
    wxTreeEvent changed(wxEVT_TREE_SEL_CHANGED, tree, id);
    Send(tree, changed);
    if (double_click) {
      wxTreeEvent activated(wxEVT_TREE_ITEM_ACTIVATED, tree, id);
      Send(tree, activated);
    }
  }
  void ChooseMenuItem(int window, int item) override {
    SendCommand(window, tk_.CommandOfItem(window, item));
  }
  void ClickToolBarButton(int window, int button) override {
    SendCommand(window, tk_.CommandOfItem(window, button));
  }
  void ChooseApplicationMenuItem(int window, int item) override {
    SendCommand(window, item == kMenuAbout         ? wxID_ABOUT
                        : item == kMenuPreferences ? wxID_PREFERENCES
                                                   : wxID_EXIT);
  }
  void ClickCloseBox(int window) override {
    if (wxWindow* frame = tk_.FrameOfWindow(window)) frame->Close();
  }
  void PressKey(int window, DialogKey key) override {
    wxWindow* frame = tk_.FrameOfWindow(window);
    if (frame == nullptr) return;
    wxKeyEvent event(wxEVT_CHAR_HOOK);
    event.m_keyCode = key == DialogKey::kEnter ? WXK_RETURN : WXK_ESCAPE;
    Send(frame, event);
  }
  // Real keys through the X server once the box is on screen: Alt+Y, Alt+N or Esc.
  void AnswerNextMessageBox(BoxAnswer answer) override { AnswerBoxWithKeys(tk_, answer); }
  void Settle() override { tk_.ProcessPendingWork(); }
  // The Windows cross build's wx is made without its file system watcher.
  bool WatchesFolders() const override { return wxUSE_FSWATCHER != 0; }

 private:
  static void Send(wxWindow* target, wxEvent& event) {
    event.SetEventObject(target);
    target->GetEventHandler()->ProcessEvent(event);
  }
  void SendCommand(int window, int command) {
    wxWindow* frame = tk_.FrameOfWindow(window);
    if (frame == nullptr || command == wxID_NONE) return;
    wxCommandEvent event(wxEVT_MENU, command);
    Send(frame, event);
  }

  WxToolkit& tk_;
};

std::unique_ptr<ToolkitPlayer> MakeWxPlayer() {
  if (g_toolkit == nullptr) return nullptr;
  return std::make_unique<WxPlayer>(*g_toolkit);
}

INSTANTIATE_TEST_SUITE_P(Wx, ToolkitContract, ::testing::Values(&MakeWxPlayer));

// --- The real program on the wx toolkit.

// Runs Main with the project in a temporary directory. A timer on the GUI thread plays the user:
// each step waits until its condition holds, then acts (screenshots, posted clicks). The program
// is ended after the last step, or after `limit` with a failure.
class AppOnWxTest : public WxToolkitTest {
 protected:
  using Step = std::function<bool()>;

  void SetUp() override {
    WxToolkitTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    const std::string input = std::string(CORVANE_FIXTURES) + "/runs/first_run/input/";
    std::filesystem::copy_file(input + "Form.pb", dir_ / "Form.pb");
    std::filesystem::copy_file(input + "project.pbm", dir_ / "project.pbm");
    app_ = std::make_unique<App>(tk(), model_, state_);
    app_->SettingsFile = dir_ / "CV4.INI";
    app_->UserListFile = dir_ / "UserList.INI";
    app_->arguments = {dir_ / "project.pbm"};
    opened_ = {kWindowMain};
  }

  // Remembers an old window name, so that the run asks to bind it in the search-and-replace dialog.
  void AddVanishedWindow(const std::string& name = "Window_Old") {
    std::string project = testing::ReadBytes(dir_ / "project.pbm");
    const std::string section = "[WINDOW]\n";
    project.insert(project.find(section) + section.size(), name + "\n");
    testing::WriteBytes(dir_ / "project.pbm", project);
  }

  int RunProgram(std::vector<Step> steps, std::chrono::seconds limit = std::chrono::seconds(60)) {
    size_t next = 0;
    bool busy = false;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    wxTimer timer;
    timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
      // Only while the program waits for input; screenshots pump the loop: no re-entry.
      if (busy || !tk().IsWaiting() || app_->ExitApplication == 1) return;
      busy = true;
      if (std::chrono::steady_clock::now() > deadline) {
        ADD_FAILURE() << "script stuck at step " << next;
        next = steps.size();
      } else if (next < steps.size() && steps[next]()) {
        ++next;
      }
      if (next == steps.size()) {
        app_->ExitApplication = 1;
        tk().PostEvent({EventKind::kOther, -1, -1, 0, 0});  // the loop ends after this event
      }
      busy = false;
    });
    timer.Start(50);
    const int status = Main(*app_);
    timer.Stop();
    return status;
  }

  Step WhenThen(std::function<bool()> condition, std::function<void()> action) {
    return [condition = std::move(condition), action = std::move(action)] {
      if (!condition()) return false;
      action();
      return true;
    };
  }
  // Once the window has been open for a moment, so that wx's loop has drawn it.
  Step Screenshot(int window, const std::string& name) {
    auto since = std::make_shared<std::chrono::steady_clock::time_point>();
    return WhenThen(
        [this, window, since] {
          if (!tk().IsWindow(window)) return false;
          const auto now = std::chrono::steady_clock::now();
          if (*since == std::chrono::steady_clock::time_point()) *since = now;
          return now - *since > std::chrono::milliseconds(400);
        },
        [this, window, name] {
          EXPECT_TRUE(tk().SaveWindowScreenshot(window, ScreenshotPath(name)));
        });
  }
  Step Post(Event event) {
    return [this, event] {
      tk().PostEvent(event);
      return true;
    };
  }
  Step MainWindowReady() {
    return [this] { return tk().IsWindow(kWindowMain) && tk().IsWindowEnabled(kWindowMain); };
  }
  Step RunEndedWith(const Text& last_line) {
    return [this, last_line] {
      const std::vector<Text> log = tk().GetListItems(kGadgetLog);
      return !app_->run_active && log.size() >= 2 && log.back().empty() &&
             log[log.size() - 2] == last_line;
    };
  }

  testing::TempDir dir_;
  SourceModel model_;
  ProjectState state_;
  std::unique_ptr<App> app_;  // made in SetUp, once the toolkit is known to exist
};

const Event kChooseStartGenerate{EventKind::kMenu, kWindowMain, kMenuStartGenerate, 0, 0};
const Event kClickStart{EventKind::kGadget, kWindowStart, kGadgetStart, kEventTypeLeftClick, 0};

TEST_F(AppOnWxTest, StartGenerateRunsToReadyAndWritesTheFiles) {
  const int status = RunProgram({
      MainWindowReady(),
      Screenshot(kWindowMain, "main_window.png"),
      [this] {
        EXPECT_EQ(tk().GetWindowTitle(kWindowMain), U"Corvane Sartel Version v5.20");
        const std::vector<Text> files = tk().GetListItems(kGadgetCommonFiles);
        EXPECT_EQ(files.size(), 1u);
        EXPECT_TRUE(!files.empty() && files[0].ends_with(U"Form.pb"));
        return true;
      },
      Post(kChooseStartGenerate),
      Screenshot(kWindowStart, "start_dialog.png"),
      Post(kClickStart),
      RunEndedWith(U"Ready."),
      Screenshot(kWindowMain, "main_window_after_run.png"),
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(tk().GetListSelected(kGadgetLog), -1);
  EXPECT_FALSE(tk().IsWindow(kWindowStart));
  EXPECT_TRUE(testing::Exists(dir_ / "CommonFile.pb"));
  EXPECT_TRUE(testing::Exists(dir_ / "EventMain.pb"));
  EXPECT_TRUE(testing::Exists(dir_ / "CV4.INI"));  // the settings are saved at the end
}

// The object tree beside the common-file list, with the first window open and its button
// selected, as the user sees it.
TEST_F(AppOnWxTest, ObjectTreeShowsTheFormBesideTheCommonFiles) {
  int items = 0;
  RunProgram({
      MainWindowReady(),
      [this] { return ObjectTreeShown(*app_) && tk().CountTreeItems(kGadgetObjectTree) > 0; },
      [this, &items] {
        items = tk().CountTreeItems(kGadgetObjectTree);
        tk().SetSplitterPosition(MainSplitter(*app_), 330);  // the user gives the tree room
        for (int i = 0; i < items; ++i) {
          if (tk().GetTreeItemText(kGadgetObjectTree, i).starts_with(U"#Window_0_Button_0")) {
            tk().SelectTreeItem(kGadgetObjectTree, i);
          }
        }
        return true;
      },
      Screenshot(kWindowMain, "main_window_tree.png"),
  });
  EXPECT_GT(items, 3);
  EXPECT_EQ(tk().GetTreeItemText(kGadgetObjectTree, 0), U"#Window_0  OpenWindow");
  EXPECT_GT(tk().GadgetGeometry(kGadgetObjectTree).x, tk().GadgetGeometry(kGadgetCommonFiles).x);
}

// 100 windows of 2,000 gadgets: the tree is read on its own thread and added in slices, so no
// event on the GUI thread takes 100 ms.
TEST_F(AppOnWxTest, LargeProjectTreeKeepsEveryEventShort) {
  std::string form;
  for (int w = 0; w < 100; ++w) {
    form += "OpenWindow(#Window_" + std::to_string(w) + ", 0, 0, 600, 400, \"W\")\n";
    for (int g = 0; g < 2000; ++g) {
      form += "ButtonGadget(#Button_" + std::to_string(g) + ", 1, 2, 3, 4, \"B\")\n";
    }
  }
  testing::WriteBytes(dir_ / "Big.pb", form);
  testing::WriteBytes(dir_ / "big.pbm", "[FILES]\nBig.pb\n");
  app_->arguments = {dir_ / "big.pbm"};
  // Each window: its item and two handlers; each gadget: its item and its handler.
  const int expected = 100 * 3 + 100 * 2000 * 2;
  const auto start = std::chrono::steady_clock::now();
  std::chrono::steady_clock::duration shown{};
  RunProgram({MainWindowReady(),
              [&] {
                if (!ObjectTreeShown(*app_) || tk().CountTreeItems(kGadgetObjectTree) != expected) {
                  return false;
                }
                shown = std::chrono::steady_clock::now() - start;
                return true;
              },
              Screenshot(kWindowMain, "main_window_tree_large.png"),
              [&] {
                // Read again, as after a run: the full tree is cleared and filled anew.
                RefreshObjectTree(*app_, /*always=*/true);
                return true;
              },
              [&] {
                return ObjectTreeShown(*app_) && tk().CountTreeItems(kGadgetObjectTree) == expected;
              }},
             std::chrono::seconds(300));
  const auto ms = [](auto duration) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(duration).count();
  };
  std::printf("object tree of %d items shown after %lld ms; longest GUI event %lld ms\n", expected,
              static_cast<long long>(ms(shown)), static_cast<long long>(ms(app_->longest_event)));
  RecordProperty("longest_event_ms", static_cast<int>(ms(app_->longest_event)));
  EXPECT_EQ(tk().CountTreeItems(kGadgetObjectTree), expected);
  EXPECT_LT(app_->longest_event, std::chrono::milliseconds(100));
}

TEST_F(AppOnWxTest, VanishedWindowOpensTheReplaceDialogAndItsCloseBoxCancels) {
  AddVanishedWindow();
  const int status = RunProgram({
      MainWindowReady(),
      Post(kChooseStartGenerate),
      [this] { return tk().IsWindow(kWindowStart); },
      Post(kClickStart),
      Screenshot(kWindowReplace, "replace_dialog.png"),
      Post({EventKind::kCloseWindow, kWindowReplace, -1, 0, 0}),
      RunEndedWith(U"Cancel."),
  });
  EXPECT_EQ(status, 0);
  EXPECT_FALSE(tk().IsWindow(kWindowReplace));
  EXPECT_TRUE(tk().IsWindowEnabled(kWindowMain));
  EXPECT_FALSE(testing::Exists(dir_ / "CommonFile.pb"));
}

// The program as an IDE's tool: the run starts at once, the dialog asks for the binding, and the
// program quits after "Ready." with status 0.
TEST_F(AppOnWxTest, GenerateOptionAsksForTheBindingThenQuitsWithZero) {
  AddVanishedWindow();
  app_->generate_and_quit = true;
  const auto click = [](int window, int gadget) {
    return Event{EventKind::kGadget, window, gadget, kEventTypeLeftClick, 0};
  };
  const int status = RunProgram({
      Screenshot(kWindowReplace, "generate_option_replace_dialog.png"),
      [this, click] {
        EXPECT_FALSE(tk().IsWindow(kWindowStart));
        tk().SelectListItem(kGadgetOldList, 0);
        tk().SelectListItem(kGadgetNewList, 0);
        tk().PostEvent(click(kWindowReplace, kGadgetBind));
        tk().PostEvent(click(kWindowReplace, kGadgetContinue));
        return true;
      },
      [] { return false; },  // the program quits by itself when the run ends
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(tk().GetListItems(kGadgetLog).end()[-2], U"Ready.");
  EXPECT_TRUE(testing::Exists(dir_ / "EventGadget.pb"));
  EXPECT_NE(testing::ReadBytes(dir_ / "project.pbm").find("[WINDOW]\nWindow_0\n"),
            std::string::npos);
}

// A designer form with a window opened with #PB_Any: the run stops and offers the conversion.
const std::string kPbAnyForm =
    "Global Window_0, Button_0\n"
    "Procedure OpenWindow_0(x = 0, y = 0, width = 300, height = 120)\n"
    "  Window_0 = OpenWindow(#PB_Any, x, y, width, height, \"Demo\", #PB_Window_SystemMenu)\n"
    "  Button_0 = ButtonGadget(#PB_Any, 10, 10, 80, 25, \"Copy\")\n"
    "EndProcedure\n";

// The conversion question as the box lays it out (see the screenshot); No leaves the forms alone
// and a note that points to the menu item.
TEST_F(AppOnWxTest, PbAnyQuestionIsLaidOutAndNoPointsToTheMenuItem) {
  testing::WriteBytes(dir_ / "Form.pb", kPbAnyForm);
  PressInNextRequester(
      tk(), [](wxUIActionSimulator& keys) { keys.Char('n', wxMOD_ALT); }, "pbany_question.png");
  const int status = RunProgram({
      MainWindowReady(),
      Post(kChooseStartGenerate),
      [this] { return tk().IsWindow(kWindowStart); },
      Post(kClickStart),
      [this] {
        const std::vector<Text> log = tk().GetListItems(kGadgetLog);
        return !app_->run_active && !log.empty() &&
               log.back().starts_with(U" -> Note: the forms stay as they are; \"Action > Convert");
      },
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(testing::ReadBytes(dir_ / "Form.pb"), kPbAnyForm);
}

// A pair wider than the "Todo List" shows whole in a tool tip while the mouse is on it (see the
// screenshot); a cleared log list keeps no horizontal scroll bar of its former lines (see the
// other one).
TEST_F(AppOnWxTest, LongTodoPairShowsWholeAndAClearedLogScrollsNoMore) {
  const std::string old_name = "Window_Main_Search_And_Replace_Options_Advanced_Settings";
  AddVanishedWindow(old_name);
  const Text pair = FromUtf8(old_name) + U" > Window_0";
  auto hovered = std::make_shared<std::chrono::steady_clock::time_point>();
  // Without a window manager the keys go to the window under the pointer: it goes back after.
  const wxPoint pointer = wxGetMousePosition();
  const int status = RunProgram({
      MainWindowReady(),
      Post(kChooseStartGenerate),
      [this] { return tk().IsWindow(kWindowStart); },
      Post(kClickStart),
      [this] { return tk().IsWindow(kWindowReplace) && tk().CountListItems(kGadgetOldList) > 0; },
      [this] {
        tk().SelectListItem(kGadgetOldList, 0);
        tk().SelectListItem(kGadgetNewList, 0);
        tk().PostEvent({EventKind::kGadget, kWindowReplace, kGadgetBind, kEventTypeLeftClick, 0});
        return true;
      },
      [this, hovered] {
        if (tk().CountListItems(kGadgetTodoList) != 1) return false;
        wxWindow* list = tk().ControlOfGadget(kGadgetTodoList);
        wxUIActionSimulator mouse;
        mouse.MouseMove(list->ClientToScreen(wxPoint(60, 6)));
        mouse.MouseMove(list->ClientToScreen(wxPoint(62, 8)));
        *hovered = std::chrono::steady_clock::now();
        return true;
      },
      [this, hovered, pair, pointer] {
        if (std::chrono::steady_clock::now() - *hovered < std::chrono::milliseconds(1500)) {
          return false;
        }
        EXPECT_TRUE(SaveScreenScreenshot("replace_dialog_long_pair.png"));
        EXPECT_EQ(tk().ControlOfGadget(kGadgetTodoList)->GetToolTipText().utf8_string(),
                  ToUtf8(pair));
        wxUIActionSimulator().MouseMove(pointer);
        return true;
      },
      Post({EventKind::kCloseWindow, kWindowReplace, -1, 0, 0}),
      RunEndedWith(U"Cancel."),
      [this] {
        tk().AppendListItem(kGadgetLog, Text(400, U'x'));
        return true;
      },
      Screenshot(kWindowMain, "log_long_line.png"),
      [this] {
        tk().ClearList(kGadgetLog);
        tk().AppendListItem(kGadgetLog, U"short");
        return true;
      },
      Screenshot(kWindowMain, "log_cleared.png"),
  });
  EXPECT_EQ(status, 0);
}

using Step = std::function<bool()>;

Step Do(std::function<void()> action) {
  return [action = std::move(action)] {
    action();
    return true;
  };
}

// Sends what the process writes to standard error into a file while it lives.
class CaptureStderr {
 public:
  explicit CaptureStderr(const std::string& path) : path_(path) {
    std::fflush(stderr);
    saved_ = dup(2);
    const int file = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(file, 2);
    close(file);
  }
  ~CaptureStderr() { Restore(); }
  // Ends the capture and returns what was written.
  std::string Restore() {
    if (saved_ >= 0) {
      std::fflush(stderr);
      dup2(saved_, 2);
      close(saved_);
      saved_ = -1;
    }
    return testing::ReadBytes(path_);
  }

 private:
  std::string path_;
  int saved_ = -1;
};

Step SettleThen(std::chrono::milliseconds wait, std::function<void()> action) {
  auto since = std::make_shared<std::chrono::steady_clock::time_point>();
  return [wait, since, action = std::move(action)] {
    const auto now = std::chrono::steady_clock::now();
    if (*since == std::chrono::steady_clock::time_point()) *since = now;
    if (now - *since < wait) return false;
    action();
    return true;
  };
}

// Run once by itself, and ten times in fresh processes by the next test: the inner area is exact
// however the window system and the toolbar's layout interleave.
TEST_F(AppOnWxTest, StartUpGivesTheExactInnerSize) {
  RunProgram({MainWindowReady(), SettleThen(std::chrono::milliseconds(500), [this] {
                EXPECT_EQ(tk().WindowInnerWidth(kWindowMain), 800);
                EXPECT_EQ(tk().WindowInnerHeight(kWindowMain), 600);
              })});
}

TEST(StartUpRepeatedTest, TenStartsAllGiveTheExactInnerSize) {
  if (g_toolkit == nullptr) GTEST_SKIP() << "no display";
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  testing::TempDir dir;
  int failed = 0;
  for (int start = 0; start < 10; ++start) {
    const std::string log = dir / ("start" + std::to_string(start) + ".log");
    const std::string command = "'" + self +
                                "' --gtest_filter=AppOnWxTest.StartUpGivesTheExactInnerSize >'" +
                                log + "' 2>&1";
    if (std::system(command.c_str()) != 0) {
      ++failed;
      ADD_FAILURE() << "start " << start << ":\n" << testing::ReadBytes(log);
    }
  }
  EXPECT_EQ(failed, 0);
}

// wx shows menu and tool help in the status bar; the project path stays there instead.
TEST_F(AppOnWxTest, StatusBarKeepsTheProjectPathUnderMenusAndTools) {
  RunProgram({MainWindowReady(), Do([this] {
                const Text path = tk().GetStatusBarText(kMainStatusBar, 0);
                ASSERT_TRUE(path.ends_with(U"project.pbm"));
                wxFrame* frame = FrameTitled(U"Corvane Sartel Version v5.20");
                ASSERT_NE(frame, nullptr);
                const int item = frame->GetMenuBar()->FindMenuItem("&File", "Project &New");
                ASSERT_NE(item, wxNOT_FOUND);
                wxMenuEvent highlight(wxEVT_MENU_HIGHLIGHT, item);
                frame->GetEventHandler()->ProcessEvent(highlight);
                EXPECT_EQ(tk().GetStatusBarText(kMainStatusBar, 0), path);
                frame->GetToolBar()->OnMouseEnter(item);
                EXPECT_EQ(tk().GetStatusBarText(kMainStatusBar, 0), path);
                frame->GetToolBar()->OnMouseEnter(wxID_ANY);
                EXPECT_EQ(tk().GetStatusBarText(kMainStatusBar, 0), path);
              })});
}

// "Watch Forms" checked: the real menu shows the mark, the status bar adds the count, and a save
// of the form by rename runs the generation without the start dialog.
TEST_F(AppOnWxTest, WatchFormsRunsOnASaveAndShowsItself) {
  const std::string form = dir_ / "Form.pb";
  const Text path = FromUtf8(dir_ / "project.pbm");
  RunProgram({
      MainWindowReady(),
      Post({EventKind::kMenu, kWindowMain, kMenuWatchForms, 0, 0}),
      [this, path] {
        return tk().GetStatusBarText(kMainStatusBar, 0) == path + U" (watching 1 form)";
      },
      Do([this] {
        wxFrame* frame = FrameTitled(U"Corvane Sartel Version v5.20");
        ASSERT_NE(frame, nullptr);
        const int item = frame->GetMenuBar()->FindMenuItem("&Action", "&Watch Forms");
        ASSERT_NE(item, wxNOT_FOUND);
        EXPECT_TRUE(frame->GetMenuBar()->FindItem(item)->IsChecked());
        EXPECT_EQ(tk().GetMenuItemState(kMainMenu, kMenuWatchForms), 1);
      }),
      Do([form] {
        testing::WriteBytes(form + ".new", testing::ReadBytes(form) + "; saved\n");
        std::filesystem::rename(form + ".new", form);
      }),
      RunEndedWith(U"Ready."),
      [this, path] {
        return tk().GetStatusBarText(kMainStatusBar, 0) == path + U" (watching 1 form)";
      },
      Screenshot(kWindowMain, "main_window_watching_forms.png"),
  });
  EXPECT_FALSE(tk().IsWindow(kWindowStart));
  EXPECT_TRUE(testing::Exists(dir_ / "CommonFile.pb"));
  EXPECT_NE(testing::ReadBytes(dir_ / "CV4.INI").find("[WatchForms]"), std::string::npos);
}

// The "Action" menu opened by a click on its title, for a person to see the mark. The menu's grab
// of the pointer and keys can outlast the test, so it runs in a process of its own.
TEST_F(AppOnWxTest, WatchFormsMenuShowsTheMark) {
  if (std::getenv("CORVANE_MENU_PICTURE") == nullptr) {
    GTEST_SKIP() << "run apart by gui_menu_picture_test";
  }
  const auto click_action_title = [this] {
    const wxPoint origin =
        FrameTitled(U"Corvane Sartel Version v5.20")->GetMenuBar()->GetScreenPosition();
    wxUIActionSimulator mouse;
    mouse.MouseMove(origin + wxPoint(67, 12));
    mouse.MouseClick();
  };
  const auto settle = [] {
    auto since = std::make_shared<std::chrono::steady_clock::time_point>();
    return [since] {
      const auto now = std::chrono::steady_clock::now();
      if (*since == std::chrono::steady_clock::time_point()) *since = now;
      return now - *since > std::chrono::milliseconds(600);
    };
  };
  RunProgram({
      MainWindowReady(),
      Post({EventKind::kMenu, kWindowMain, kMenuWatchForms, 0, 0}),
      [this] { return tk().GetMenuItemState(kMainMenu, kMenuWatchForms) == 1; },
      Do(click_action_title),
      settle(),
      Do([] { EXPECT_TRUE(SaveScreenScreenshot("watch_forms_menu.png")); }),
      Do(click_action_title),
      settle(),
  });
}

TEST_F(AppOnWxTest, StartDialogShowsWholeTextsAndPrintsNothing) {
  std::string printed;
  auto capture = std::make_shared<std::unique_ptr<CaptureStderr>>();
  RunProgram({
      MainWindowReady(),
      Do([this, capture] {
        *capture = std::make_unique<CaptureStderr>(dir_ / "stderr.txt");
        tk().PostEvent(kChooseStartGenerate);
      }),
      Screenshot(kWindowStart, "start_dialog_switches.png"),
      Do([&, capture] {
        printed = (*capture)->Restore();
        // Each box is as wide as its text needs; the second column starts right of the first.
        auto* box = dynamic_cast<wxCheckBox*>(
            FrameTitled(U"Start Generate")->FindWindowByLabel("First Window as Parend Window"));
        ASSERT_NE(box, nullptr);
        EXPECT_GE(box->GetSize().GetWidth(), box->GetBestSize().GetWidth());
        int first_column_right = 0;
        for (int gadget = 3; gadget <= 7; ++gadget) {
          const Rect r = tk().GadgetGeometry(gadget);
          first_column_right = std::max(first_column_right, r.x + r.width);
        }
        for (int gadget = 8; gadget <= 10; ++gadget) {
          EXPECT_GE(tk().GadgetGeometry(gadget).x, first_column_right) << gadget;
        }
        tk().PostEvent({EventKind::kCloseWindow, kWindowStart, -1, 0, 0});
      }),
  });
  EXPECT_EQ(printed, "");
}

TEST_F(AppOnWxTest, ReplaceDialogWithLongNamesStaysReadable) {
  const std::string first = "Window_Customer_Address_Details_Editor_1";
  const std::string second = "Window_Customer_Address_Details_Editor_2";
  ASSERT_EQ(first.size(), 40u);
  AddVanishedWindow(second);
  AddVanishedWindow(first);
  RunProgram({
      MainWindowReady(),
      Post(kChooseStartGenerate),
      [this] { return tk().IsWindow(kWindowStart); },
      Post(kClickStart),
      [this] { return tk().IsWindow(kWindowReplace); },
      Do([this] {
        // The first name bound: the "Todo List" and the old names each show a long name.
        tk().SelectListItem(kGadgetOldList, 0);
        tk().SelectListItem(kGadgetNewList, 0);
        tk().PostEvent({EventKind::kGadget, kWindowReplace, kGadgetBind, kEventTypeLeftClick, 0});
      }),
      [this] { return tk().CountListItems(kGadgetTodoList) == 1; },
      Screenshot(kWindowReplace, "replace_dialog_long_names.png"),
      Post({EventKind::kCloseWindow, kWindowReplace, -1, 0, 0}),
      RunEndedWith(U"Cancel."),
  });
  EXPECT_EQ(tk().GetListItems(kGadgetOldList), std::vector<Text>());  // closed with the run
  EXPECT_GT(testing::ReadBytes(ScreenshotPath("replace_dialog_long_names.png")).size(), 1000u);
}

// A second run after a rename in the form: the dialog opens with the rename already bound and a
// line saying so; selecting the name left selects its likeliest new name.
TEST_F(AppOnWxTest, ReplaceDialogOpensWithTheRecognisedRename) {
  const auto edit_form = [this] {
    std::string form = testing::ReadBytes(dir_ / "Form.pb");
    const auto replace = [&form](const std::string& from, const std::string& to) {
      form.replace(form.find(from), from.size(), to);
    };
    replace("#Button_0", "#Button_Ok");
    replace("TextGadget(#Text_0, 10, 10", "TextGadget(#Text_Name, 10, 14");
    testing::WriteBytes(dir_ / "Form.pb", form);
  };
  const int status = RunProgram({
      MainWindowReady(),
      Post(kChooseStartGenerate),
      [this] { return tk().IsWindow(kWindowStart); },
      Post(kClickStart),
      RunEndedWith(U"Ready."),
      Do(edit_form),
      Post(kChooseStartGenerate),
      [this] { return tk().IsWindow(kWindowStart); },
      Post(kClickStart),
      [this] { return tk().IsWindow(kWindowReplace); },
      Do([this] {
        EXPECT_EQ(tk().GetListItems(kGadgetTodoList),
                  std::vector<Text>{U"Window_0_Button_0 > Window_0_Button_Ok"});
        EXPECT_EQ(tk().GetListItems(kGadgetOldList), std::vector<Text>{U"Window_0_Text_0"});
        EXPECT_EQ(tk().GetGadgetText(kGadgetRecognisedLabel),
                  U"1 rename recognised (same creation line)");
        tk().SelectListItem(kGadgetOldList, 0);
        tk().PostEvent(
            {EventKind::kGadget, kWindowReplace, kGadgetOldList, kEventTypeLeftClick, 0});
      }),
      [this] { return tk().GetListSelected(kGadgetNewList) == 0; },
      Screenshot(kWindowReplace, "replace_dialog_recognised.png"),
      Post({EventKind::kCloseWindow, kWindowReplace, -1, 0, 0}),
      RunEndedWith(U"Cancel."),
  });
  EXPECT_EQ(status, 0);
  EXPECT_GT(testing::ReadBytes(ScreenshotPath("replace_dialog_recognised.png")).size(), 1000u);
}

#ifdef __WXGTK__
// The add dialog lists the project's forms but none of the files a run writes: GTK's chooser asks
// the program about each file.
TEST_F(AppOnWxTest, AddDialogLeavesOutTheFilesARunWrites) {
  for (const char* name : {"CommonFile.pb", "EventMain.pb", "Second.pbf"})
    testing::WriteBytes(dir_ / name, "; a form\n");
  // wx's file dialog on GTK is not among its top-level windows: the hook sees it open.
  struct OpenDialog : wxModalDialogHook {
    wxFileDialog* dialog = nullptr;
    int Enter(wxDialog* opened) override {
      dialog = dynamic_cast<wxFileDialog*>(opened);
      return wxID_NONE;
    }
    void Exit(wxDialog*) override { dialog = nullptr; }
  } open;
  open.Register();
  std::vector<std::pair<std::string, bool>> listed;
  auto* timer = new wxTimer;
  auto ticks = std::make_shared<int>(0);
  timer->Bind(wxEVT_TIMER, [&, timer, ticks](wxTimerEvent&) {
    wxFileDialog* dialog = open.dialog;
    if (dialog == nullptr || ++*ticks < 20) return;  // a second for GTK to read the folder
    timer->Stop();
    for (const char* name : {"Form.pb", "Second.pbf", "CommonFile.pb", "EventMain.pb"})
      listed.emplace_back(name, ChooserLists(dialog->GetHandle(), dir_ / name));
    EXPECT_TRUE(SaveScreenScreenshot("add_dialog.png"));
    dialog->EndModal(wxID_CANCEL);
    wxTheApp->CallAfter([timer] { delete timer; });
  });
  RunProgram({
      MainWindowReady(),
      Do([this, timer] {
        state_.LastPath = FromUtf8(dir_ / "");
        timer->Start(50);
      }),
      Post({EventKind::kMenu, kWindowMain, kMenuCommonAdd, 0, 0}),
      SettleThen(std::chrono::milliseconds(300), [] {}),
  });
  open.Unregister();
  EXPECT_EQ(listed, (std::vector<std::pair<std::string, bool>>{{"Form.pb", true},
                                                               {"Second.pbf", true},
                                                               {"CommonFile.pb", false},
                                                               {"EventMain.pb", false}}));
  EXPECT_EQ(tk().CountListItems(kGadgetCommonFiles), 1);  // cancelled: nothing added
}
#endif

// --- As a person meets the program: real keys through the X server, screenshots of the whole
// screen, and (started by tests/gui/user_session_test.sh) a window manager and a user that is not
// root. CORVANE_WINDOW_MANAGER says a window manager runs, so Alt+F4 closes the active window.

bool WindowManagerRuns() { return std::getenv("CORVANE_WINDOW_MANAGER") != nullptr; }

#ifndef _WIN32
// The desktop program started as a process of its own (fork and exec, POSIX only).

// Waits up to `limit` for the child to end; its exit status, or -1 when it is still running.
int WaitForExit(pid_t child, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  for (;;) {
    int status = 0;
    if (waitpid(child, &status, WNOHANG) == child)
      return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
    if (std::chrono::steady_clock::now() > end) return -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

void Pause(std::chrono::milliseconds wait) {
  const auto end = std::chrono::steady_clock::now() + wait;
  while (std::chrono::steady_clock::now() < end) {
    wxTheApp->Yield(true);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

// The desktop program as an IDE's tool, on a project whose second form is gone: the run stops
// before writing anything, a box names the file, the window stays with its log until the person
// closes it, standard error says why, and the exit status is 3.
TEST_F(WxToolkitTest, UserSessionGenerateThatStopsKeepsItsWindowAndSaysWhy) {
  testing::TempDir dir;
  std::filesystem::copy_file(std::string(CORVANE_FIXTURES) + "/runs/first_run/input/Form.pb",
                             dir / "Form.pb");
  testing::WriteBytes(dir / "project.pbm", "[FILES]\nForm.pb\nGone.pbf\n\n[SWITCH]\n\n[WINDOW]\n");
  const std::string errors = dir / "stderr.txt";
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const int file = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(file, 2);
    const std::string project = dir / "project.pbm";
    execl(CORVANE_DESKTOP, "corvane", "--generate", project.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  Pause(std::chrono::milliseconds(2500));
  EXPECT_TRUE(SaveScreenScreenshot("user_generate_stopped_box.png"));
  wxUIActionSimulator keys;
  keys.Char(WXK_RETURN);  // the box's OK
  Pause(std::chrono::milliseconds(1000));
  EXPECT_TRUE(SaveScreenScreenshot("user_generate_stopped_log.png"));
  EXPECT_EQ(WaitForExit(child, std::chrono::milliseconds(0)), -1) << "the window did not stay";
  if (WindowManagerRuns()) {
    keys.Char(WXK_F4, wxMOD_ALT);
  } else {
    kill(child, SIGTERM);  // what a window manager's close does without one: the quit request
  }
  int status = WaitForExit(child, std::chrono::seconds(10));
  if (status == -1) {
    kill(child, SIGKILL);
    status = WaitForExit(child, std::chrono::seconds(5));
    ADD_FAILURE() << "the close did not end the program";
  }
  EXPECT_EQ(status, 3);
  EXPECT_EQ(testing::ReadBytes(errors),
            "corvane: cannot read " + (dir / "Gone.pbf") + ": No such file or directory\n");
  EXPECT_FALSE(testing::Exists(dir / "Backup"));
  EXPECT_FALSE(testing::Exists(dir / "CommonFile.pb"));
}

#endif  // _WIN32

// Closing a modified project asks; Esc puts the question away and the program goes on as it was;
// "Don't Save" (Alt+D) quits without writing.
TEST_F(AppOnWxTest, UserSessionSaveQuestionEscCancelsAndDontSaveQuits) {
  const std::string project_before = testing::ReadBytes(dir_ / "project.pbm");
  const auto close_main = [this] {
    if (WindowManagerRuns()) {
      wxUIActionSimulator keys;
      keys.Char(WXK_F4, wxMOD_ALT);
    } else {
      tk().PostEvent({EventKind::kCloseWindow, kWindowMain, -1, 0, 0});
    }
  };
  const int status = RunProgram({
      MainWindowReady(), Do([this, close_main] {
        app_->state.switches.SwitchMultilang = 1;
        app_->state.ProjectSaved = 0;  // as a switch clicked in the start dialog leaves it
        ShowProjectModified(*app_);
        PressInNextRequester(
            tk(), [](wxUIActionSimulator& keys) { keys.Char(WXK_ESCAPE); },
            "user_save_question.png");
        close_main();
      }),
      SettleThen(std::chrono::milliseconds(800),
                 [this, close_main] {
                   EXPECT_EQ(app_->ExitApplication, 0) << "Esc went on with the quit";
                   EXPECT_EQ(tk().GetWindowTitle(kWindowMain), U"*Corvane Sartel Version v5.20");
                   EXPECT_TRUE(SaveScreenScreenshot("user_save_question_put_away.png"));
                   PressInNextRequester(
                       tk(), [](wxUIActionSimulator& keys) { keys.Char('d', wxMOD_ALT); });
                   close_main();
                 }),
      [] { return false; },  // "Don't Save" ends the program
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(app_->ExitApplication, 1);
  EXPECT_EQ(testing::ReadBytes(dir_ / "project.pbm"), project_before);
}

#ifndef _WIN32
// A project file the user may not read: the box names it and the system's reason, under its full
// title.
TEST_F(AppOnWxTest, UserSessionUnreadableProjectBoxNamesTheFileAndTheReason) {
  if (geteuid() == 0) GTEST_SKIP() << "root reads every file; run by user_session_test.sh";
  ASSERT_EQ(chmod((dir_ / "project.pbm").c_str(), 0), 0);
  PressInNextRequester(
      tk(), [](wxUIActionSimulator& keys) { keys.Char(WXK_RETURN); },
      "user_unreadable_project.png");
  RunProgram({MainWindowReady()});
  EXPECT_EQ(state_.ProjectHasFile, 0);
}

#endif  // _WIN32

// The start dialog answers Enter and Esc from the keyboard; the main window keeps the divider's
// share when it shrinks and grows; the search-and-replace dialog's lists grow with it.
TEST_F(AppOnWxTest, UserSessionKeysAndLayout) {
  AddVanishedWindow("Window_Customer_Address_Details_Editor_Old");
  wxUIActionSimulator keys;
  double share_before = 0;
  const auto share = [this] {
    const Rect r = tk().GadgetGeometry(MainSplitter(*app_));
    return static_cast<double>(tk().GetSplitterPosition(MainSplitter(*app_))) / r.height;
  };
  RunProgram({
      MainWindowReady(),
      Post(kChooseStartGenerate),
      SettleThen(std::chrono::milliseconds(600), [&] { keys.Char(WXK_ESCAPE); }),
      [this] { return !tk().IsWindow(kWindowStart); },
      Do([&] {
        share_before = share();
        FrameTitled(U"Corvane Sartel Version v5.20")->SetClientSize(520, 300);
      }),
      Screenshot(kWindowMain, "user_main_window_small.png"),
      Do([&] { FrameTitled(U"Corvane Sartel Version v5.20")->SetClientSize(1100, 800); }),
      SettleThen(std::chrono::milliseconds(600),
                 [&] {
                   EXPECT_NEAR(share(), share_before, 0.02);
                   EXPECT_GE(tk().WindowInnerWidth(kWindowMain), 1100);
                 }),
      Screenshot(kWindowMain, "user_main_window_large.png"),
      Post(kChooseStartGenerate),
      SettleThen(std::chrono::milliseconds(600), [&] { keys.Char(WXK_RETURN); }),
      [this] { return tk().IsWindow(kWindowReplace); },
      Do([&] { tk().FrameOfWindow(kWindowReplace)->SetClientSize(1150, 500); }),
      SettleThen(std::chrono::milliseconds(600),
                 [&] {
                   EXPECT_GT(tk().GadgetGeometry(kGadgetTodoList).width, 450);
                   EXPECT_TRUE(tk().SaveWindowScreenshot(
                       kWindowReplace, ScreenshotPath("user_replace_dialog_wide.png")));
                   tk().PostEvent({EventKind::kCloseWindow, kWindowReplace, -1, 0, 0});
                 }),
      RunEndedWith(U"Cancel."),
  });
}

// wx's own message dialog, built for being shown without a loop of its own.
class PictureOfBox : public wxGenericMessageDialog {
 public:
  explicit PictureOfBox(const wxMessageDialogBase& box)
      : wxGenericMessageDialog(nullptr, box.GetMessage(), box.GetCaption(),
                               box.GetMessageDialogStyle()) {
    DoCreateMsgdialog();
  }
};

// Answers the program's message boxes in turn, as a person would, after keeping a picture of each
// as `<name>_<n>.png`: the box is shown as wx's own message dialog with the same title, text and
// buttons (the native one runs a loop of the platform's that a test cannot reach into).
class MessageBoxPlayer : public wxModalDialogHook {
 public:
  MessageBoxPlayer(std::string name, std::vector<int> answers)
      : name_(std::move(name)), answers_(std::move(answers)) {
    Register();
  }
  ~MessageBoxPlayer() override { Unregister(); }

  struct Shown {
    std::string title;
    std::string text;
  };
  std::vector<Shown> shown;

 protected:
  int Enter(wxDialog* dialog) override {
    auto* box = dynamic_cast<wxMessageDialogBase*>(dialog);
    if (box == nullptr || shown.size() >= answers_.size()) return wxID_NONE;
    shown.push_back({box->GetCaption().utf8_string(), box->GetMessage().utf8_string()});
    Picture(*box, ScreenshotPath(name_ + "_" + std::to_string(shown.size()) + ".png"));
    return answers_[shown.size() - 1];
  }
  void Exit(wxDialog*) override {}

 private:
  static void Picture(const wxMessageDialogBase& box, const std::string& path) {
    PictureOfBox copy(box);
    copy.Show();
    for (int i = 0; i < 20; ++i) wxYield();
    const wxSize size = copy.GetClientSize();
    wxBitmap bitmap(size.x, size.y, 24);
    {
      wxMemoryDC memory(bitmap);
      wxClientDC source(&copy);
      memory.Blit(0, 0, size.x, size.y, &source, 0, 0);
    }
    EXPECT_TRUE(bitmap.ConvertToImage().SaveFile(wxString::FromUTF8(path), wxBITMAP_TYPE_PNG));
    copy.Hide();
  }

  std::string name_;
  std::vector<int> answers_;
};

// A run that stops on a window opened with #PB_Any offers the conversion; Yes converts the form
// and runs again, and the log says what was converted.
TEST_F(AppOnWxTest, PbAnyStopOffersTheConversionAndYesRunsAgain) {
  testing::WriteBytes(dir_ / "Form.pb",
                      "Global Window_0, Button_0\n"
                      "Procedure Open_Window_0()\n"
                      "  Window_0 = OpenWindow(#PB_Any, 0, 0, 300, 120, \"Demo\")\n"
                      "  Button_0 = ButtonGadget(#PB_Any, 10, 10, 80, 25, \"OK\")\n"
                      "EndProcedure\n");
  MessageBoxPlayer boxes("convert_question", {wxID_YES});
  const int status = RunProgram({
      MainWindowReady(),
      Post(kChooseStartGenerate),
      [this] { return tk().IsWindow(kWindowStart); },
      Post(kClickStart),
      [this] {
        const std::vector<Text> log = tk().GetListItems(kGadgetLog);
        return std::count(log.begin(), log.end(), U"Ready.") == 1 && !app_->run_active;
      },
      Screenshot(kWindowMain, "main_window_after_conversion.png"),
  });
  EXPECT_EQ(status, 0);
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].title, "Frage");
  EXPECT_EQ(boxes.shown[0].text.rfind("#PB_Any-Formulare in Konstanten umwandeln?", 0), 0u);
  const std::vector<Text> log = tk().GetListItems(kGadgetLog);
  EXPECT_NE(
      std::find(log.begin(), log.end(), U" -> Note: converted: " + FromUtf8(dir_ / "Form.pb")),
      log.end());
  EXPECT_NE(testing::ReadBytes(dir_ / "Form.pb").find("OpenWindow(#Window_0,"), std::string::npos);
  EXPECT_TRUE(testing::Exists(dir_ / "Backup/Form.pb"));
  EXPECT_TRUE(testing::Exists(dir_ / "EventGadget.pb"));
}

// An include outside the project that the run would rename in: after the run one question names
// it and its folder; No leaves it as it was.
TEST_F(AppOnWxTest, FileOutsideTheProjectIsNamedInOneQuestion) {
  testing::TempDir outside;
  const std::string code =
      "Procedure Helper()\n  SetGadgetText(#Window_Old_Text_0, \"x\")\nEndProcedure\n";
  testing::WriteBytes(outside / "Helpers.pbi", code);
  std::string main =
      testing::ReadBytes(std::string(CORVANE_FIXTURES) + "/runs/rename_bound/input/Main.pb");
  const std::string named = "\"lib/Helpers.pbi\"";
  main.replace(main.find(named), named.size(), "\"" + (outside / "Helpers.pbi") + "\"");
  testing::WriteBytes(dir_ / "Main.pb", main);
  testing::WriteBytes(dir_ / "Untouched.pb", "; nothing to rename here\n");
  AddVanishedWindow();
  const auto click = [](int window, int gadget) {
    return Event{EventKind::kGadget, window, gadget, kEventTypeLeftClick, 0};
  };
  MessageBoxPlayer boxes("outside_question", {wxID_NO});
  RunProgram({
      MainWindowReady(),
      Post(kChooseStartGenerate),
      [this] { return tk().IsWindow(kWindowStart); },
      Post(kClickStart),
      [this, click] {
        if (!tk().IsWindow(kWindowReplace)) return false;
        tk().SelectListItem(kGadgetOldList, 0);
        tk().SelectListItem(kGadgetNewList, 0);
        tk().PostEvent(click(kWindowReplace, kGadgetBind));
        tk().PostEvent(click(kWindowReplace, kGadgetContinue));
        return true;
      },
      RunEndedWith(U"Ready."),
  });
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].text.rfind(
                "These files lie outside the project's folder and were not changed:\n" +
                    (outside / "Helpers.pbi") +
                    "\n\nAllow this project to change files in this "
                    "folder?\n" +
                    outside.path() + "\n",
                0),
            0u)
      << boxes.shown[0].text;
  EXPECT_EQ(testing::ReadBytes(outside / "Helpers.pbi"), code);
}

// A written project that will not compile: the box and the status bar say so.
TEST_F(AppOnWxTest, WillNotCompileIsToldInABoxAndTheStatusBar) {
  // ColorPickGadget is not on the user gadget list, so #Pick_0 is never declared.
  testing::WriteBytes(dir_ / "Form.pb",
                      "Enumeration FormWindow\n  #Window_0\nEndEnumeration\n"
                      "Enumeration FormGadget\n  #Pick_0\nEndEnumeration\n"
                      "Procedure ColorPickGadget(id, x, y, w, h)\n"
                      "  ProcedureReturn ButtonGadget(id, x, y, w, h, \"Colour\")\nEndProcedure\n"
                      "Procedure Open_Window_0()\n"
                      "  OpenWindow(#Window_0, 0, 0, 200, 100, \"Pick\")\n"
                      "  ColorPickGadget(#Pick_0, 10, 10, 80, 25)\nEndProcedure\n");
  MessageBoxPlayer boxes("will_not_compile", {wxID_OK});
  RunProgram({
      MainWindowReady(),
      Post(kChooseStartGenerate),
      [this] { return tk().IsWindow(kWindowStart); },
      Post(kClickStart),
      RunEndedWith(U"Ready."),
      Screenshot(kWindowMain, "main_window_will_not_compile.png"),
  });
  ASSERT_EQ(boxes.shown.size(), 1u);
  const Text status = tk().GetStatusBarText(kMainStatusBar, 0);
  EXPECT_TRUE(status.starts_with(U"The written project will not compile: ")) << ToUtf8(status);
  EXPECT_EQ(boxes.shown[0].text, ToUtf8(status));
}

}  // namespace
}  // namespace corvane
