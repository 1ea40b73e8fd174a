#include "app/application.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <future>
#include <sstream>
#include <string>
#include <vector>

#include "app/arguments.h"
#include "app/main_window.h"
#include "app/settings.h"
#include "app_test_util.h"
#include "dialogs/info_licence.h"
#include "dialogs/start_dialog.h"
#include "platform/fs/fs.h"
#include "project/project_file.h"
#include "rename/replace_dialog.h"

namespace corvane {
namespace {

using namespace std::chrono_literals;
using testing::AppFixture;
using testing::Do;
using testing::Exists;
using testing::ReadBytes;
using testing::Step;
using testing::WriteBytes;

constexpr int kControl = kShortcutControl;

std::string Project(const std::string& files, const std::string& windows = "") {
  return "[FILES]\n" + files + "\n[SWITCH]\nParend=0\nUtf8=0\n\n[WINDOW]\n" + windows +
         "\n[MENU]\n\n[MENUITEM]\n\n[STATUSBAR]\n\n[TOOLBAR]\n\n[GADGET]\n\n";
}

// --- Start-up and settings.

TEST(StartUpTest, FirstStartInAnEmptyDirectory) {
  AppFixture f;
  f.Run({});
  EXPECT_EQ(f.exit_status, 0);
  EXPECT_EQ(ReadBytes(f.app.UserListFile), "[USERGADGET]\n");
  EXPECT_TRUE(f.model.ListUserGadget.empty());
  EXPECT_TRUE(f.model.MapKeyword.count(U"BUTTONGADGET"));
  // No file to show: the status bar and the log say what to do.
  EXPECT_EQ(f.Status(), kNoProjectStatus);
  EXPECT_EQ(f.Items(kGadgetLog).front(), U"No project is open.");
  EXPECT_EQ(f.tk.GetWindowTitle(kWindowMain), U"Corvane Sartel Version v5.20");
  EXPECT_EQ(f.state.ProjectFile, U"project.pbm");
  EXPECT_EQ(f.state.ProjectHasFile, 0);
  EXPECT_EQ(f.app.InfoText, ComposeInfoText());
  const Switches& s = f.state.switches;
  EXPECT_EQ((std::vector<int64_t>{s.SwitchParend, s.SwitchPBIgnore, s.SwitchMultilang,
                                  s.SwitchImageInclude, s.SwitchImageNull, s.SwitchUseCallFast,
                                  s.SwitchUtf8, s.SwitchMacMenuEvents}),
            (std::vector<int64_t>{1, 1, 0, 0, 0, 1, 1, 1}));
  EXPECT_EQ(ReadBytes(f.app.SettingsFile),
            "\xEF\xBB\xBF\n[Path]\nLast = \nProject = project.pbm\n[Default]\nParend = 1\n"
            "PB_Ignore = 1\nMultilang = 0\nImage_Include = 0\nImage_Null = 0\nUseCallFast = 1\n"
            "Utf8 = 1\nMacMenuEvents = 1\n[MainWindow]\nX = 560\nY = 240\nWidth = 800\n"
            "Height = 600\nMaximized = 0\nDivider = 191\n");
}

TEST(StartUpTest, UserGadgetNamesReachTheKeySets) {
  AppFixture f;
  WriteBytes(f.app.UserListFile, "[USERGADGET]\n  MyGadget \r\nOther\n\nAfterEmptyLine\n");
  f.Run({});
  EXPECT_EQ(ToTexts(f.model.ListUserGadget), (std::vector<Text>{U"MyGadget", U"Other"}));
  EXPECT_TRUE(IsKeyword(f.model, U"MYGADGET"));
  EXPECT_TRUE(IsGadgetFunction(f.model, U"OTHER"));
  EXPECT_FALSE(IsGadgetFunction(f.model, U"AFTEREMPTYLINE"));
}

TEST(StartUpTest, UnopenableUserGadgetListIsReportedAndTheStartGoesOn) {
  AppFixture f;
  f.app.UserListFile = f.dir / "UserList.INI.d";
  std::filesystem::create_directory(f.app.UserListFile);
  f.Run({});
  ASSERT_EQ(f.tk.Messages().size(), 1u);
  EXPECT_EQ(f.tk.Messages()[0].title, U"UserGadgetList");
  EXPECT_EQ(f.tk.Messages()[0].text, U"Error open file usergadgetlist " +
                                         FromUtf8(f.app.UserListFile) + U":\nIs a directory");
  EXPECT_TRUE(f.model.MapKeyword.count(U"BUTTONGADGET"));
  EXPECT_EQ(f.Status(), kNoProjectStatus);
}

struct ProjectChoiceCase {
  const char* name;
  const char* argument;  // "" none; otherwise a file name in the temp dir
  const char* expected;  // the project opened, "" for none
};

class ProjectChoiceTest : public ::testing::TestWithParam<ProjectChoiceCase> {};

TEST_P(ProjectChoiceTest, CommandLineWinsOverTheRememberedProject) {
  const ProjectChoiceCase& c = GetParam();
  AppFixture f;
  WriteBytes(f.dir / "named.pbm", Project("/src/Named.pb\n"));
  WriteBytes(f.dir / "last.pbm", Project("/src/Last.pb\n"));
  WriteBytes(f.dir / "empty.pbm", "");
  WriteBytes(f.app.SettingsFile, "[Path]\nLast = /last/dir/\nProject = " + (f.dir / "last.pbm") +
                                     "\n[Default]\nParend = 1\nUtf8 = 1\nMultilang = 1\n");
  if (*c.argument) f.app.arguments = {f.dir / c.argument};
  f.Run({});
  const Text expected = FromUtf8(f.dir / c.expected);
  EXPECT_EQ(f.state.ProjectFile, expected);
  EXPECT_EQ(f.Status(), expected);
  EXPECT_EQ(f.state.ProjectHasFile, 1);
  // The project's switches, not the defaults; switches it does not name stay 0.
  EXPECT_EQ(f.state.switches.SwitchParend, 0);
  EXPECT_EQ(f.state.switches.SwitchMultilang, 0);
  EXPECT_EQ(f.state.switches.SwitchUseCallFast, 0);
  EXPECT_TRUE(f.state.LastPath.empty());
  EXPECT_EQ(f.Items(kGadgetCommonFiles).size(), 1u);
  EXPECT_NE(ReadBytes(f.app.SettingsFile).find("Last = \n"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ProjectChoiceTest,
    ::testing::Values(ProjectChoiceCase{"CommandLine", "named.pbm", "named.pbm"},
                      ProjectChoiceCase{"Remembered", "", "last.pbm"},
                      ProjectChoiceCase{"EmptyArgument", "empty.pbm", "last.pbm"}),
    [](const auto& info) { return std::string(info.param.name); });

// A project named on the command line that is not there was passed over for the last project,
// which the user then took for the one named. The last project stays remembered for the next
// start.
TEST(StartUpTest, MissingCommandLineProjectIsSaidAndNoOtherIsOpened) {
  for (const char* name : {"nothing.pbm", "folder"}) {
    AppFixture f;
    std::filesystem::create_directory(f.dir / "folder");
    WriteBytes(f.dir / "last.pbm", Project("/src/Last.pb\n"));
    WriteBytes(f.app.SettingsFile, "[Path]\nProject = " + (f.dir / "last.pbm") + "\n");
    f.app.arguments = {f.dir / name};
    std::ostringstream err;
    TellMissingProject(f.app, err);
    EXPECT_EQ(err.str(),
              "corvane: cannot open the project " + (f.dir / name) + ": " +
                  (name == std::string("folder") ? "Is a directory" : "No such file or directory") +
                  "\n");
    f.Run({});
    EXPECT_EQ(f.state.ProjectHasFile, 0) << name;
    EXPECT_TRUE(f.Items(kGadgetCommonFiles).empty()) << name;
    ASSERT_EQ(f.tk.Messages().size(), 1u) << name;
    EXPECT_EQ(f.tk.Messages()[0].title, U"Error");
    EXPECT_EQ(
        f.tk.Messages()[0].text,
        U"Cannot open the project " + FromUtf8(f.dir / name) + U": " +
            (name == std::string("folder") ? U"Is a directory" : U"No such file or directory"));
    EXPECT_NE(ReadBytes(f.app.SettingsFile).find("Project = " + (f.dir / "last.pbm") + "\n"),
              std::string::npos)
        << name;
  }
}

TEST(StartUpTest, WithoutAProjectTheDefaultsAndLastPathAreRead) {
  AppFixture f;
  WriteBytes(f.app.SettingsFile,
             "[Path]\nLast = /last/dir/\nProject = " + (f.dir / "gone.pbm") +
                 "\n[Other]\nKeep = me\n[Default]\nParend = 0\nMultilang = 1\n");
  f.Run({});
  EXPECT_EQ(f.state.ProjectFile, U"project.pbm");
  EXPECT_EQ(f.state.LastPath, U"/last/dir/");
  EXPECT_EQ(f.state.switches.SwitchParend, 0);
  EXPECT_EQ(f.state.switches.SwitchMultilang, 1);
  EXPECT_EQ(f.state.switches.SwitchUtf8, 1);
  const std::string settings = ReadBytes(f.app.SettingsFile);
  EXPECT_NE(settings.find("Project = project.pbm\n[Other]\nKeep = me\n[Default]\n"),
            std::string::npos);
}

TEST(StartUpTest, MainWindowThatCannotOpenEndsAtOnce) {
  AppFixture f;
  f.tk.FailNextOpenWindow();
  f.Run({});
  EXPECT_NE(f.exit_status, 0);
  EXPECT_FALSE(Exists(f.app.UserListFile));
  EXPECT_FALSE(Exists(f.app.SettingsFile));
}

TEST(StartUpTest, MissingMenuLeavesTheRestOfTheWindow) {
  AppFixture f;
  f.tk.FailNextMenu();
  f.Run({});
  EXPECT_EQ(f.tk.MenuOfWindow(kWindowMain), -1);
  EXPECT_EQ(f.tk.ToolBarEntries(kMainToolBar).size(), 10u);
  EXPECT_TRUE(f.tk.IsGadget(kGadgetLog));
  EXPECT_EQ(f.Status(), kNoProjectStatus);
}

// --- The main window.

TEST(MainWindowTest, WindowMenuToolbarAndLayout) {
  AppFixture f;
  f.Run({});
  HeadlessToolkit& tk = f.tk;
  EXPECT_EQ(tk.GetWindowTitle(kWindowMain), U"Corvane Sartel Version v5.20");
  EXPECT_EQ(tk.WindowGeometry(kWindowMain), (Rect{560, 240, 800, 600}));
  EXPECT_EQ(tk.WindowFlags(kWindowMain), kWindowTitleBar | kWindowCloseBox | kWindowMinimize |
                                             kWindowMaximize | kWindowResizable |
                                             kWindowScreenCentered);
  EXPECT_EQ(tk.GetGadgetText(kGadgetCommand), U"CMD");
  EXPECT_FALSE(tk.IsGadgetEnabled(kGadgetCommand));
  EXPECT_EQ(tk.GadgetGeometry(kGadgetCommand), Rect{});

  using K = MenuEntryKind;
  const std::vector<MenuEntry> menu = {
      {K::kTitle, -1, U"&File", kNoImage},
      {K::kItem, 0, U"Project &New\tCtrl-N", 0},
      {K::kSeparator, -1, U"", kNoImage},
      {K::kItem, 1, U"Project &Load\tCtrl-L", 1},
      {K::kItem, 2, U"Project &Save\tCtrl-S", 2},
      {K::kItem, 3, U"Project Save &As", 3},
      {K::kSeparator, -1, U"", kNoImage},
      {K::kSubMenu, -1, U"&Preferences", 9},
      {K::kItem, 4, U"User&Gadget", 9},
      {K::kItem, 14, U"&Editor...", 9},
      {K::kEndSubMenu, -1, U"", kNoImage},
      {K::kSeparator, -1, U"", kNoImage},
      {K::kItem, 5, U"E&xit", 8},
      {K::kTitle, -1, U"&Action", kNoImage},
      {K::kItem, 6, U"Common &Add", 4},
      {K::kSeparator, -1, U"", kNoImage},
      {K::kItem, 7, U"Common &Delete", 5},
      {K::kItem, 8, U"Common &First File", 6},
      {K::kSeparator, -1, U"", kNoImage},
      {K::kItem, 9, U"&Start Generate", 7},
      {K::kItem, 13, U"&Watch Forms", kNoImage, true},
      {K::kSeparator, -1, U"", kNoImage},
      {K::kItem, 12, U"Convert #PB_Any Forms...", kNoImage},
      {K::kTitle, -1, U"&Log", kNoImage},
      {K::kItem, 15, U"&Copy Line\tCtrl-C", kNoImage},
      {K::kItem, 16, U"&Find...\tCtrl-F", kNoImage},
      {K::kTitle, -1, U"&?", kNoImage},
      {K::kItem, 10, U"&Info", 10},
      {K::kItem, 11, U"&Licence", 11},
  };
  ASSERT_EQ(tk.MenuOfWindow(kWindowMain), kMainMenu);
  EXPECT_EQ(tk.MenuEntries(kMainMenu), menu);
  EXPECT_EQ(tk.ApplicationMenuItems(), (std::vector<MenuEntry>{{K::kItem, kMenuAbout, U""},
                                                               {K::kItem, kMenuPreferences, U""}}));

  const std::vector<ToolBarEntry> toolbar = {
      {true, -1, kNoImage, U""},           {false, 0, 0, U"Project New"},
      {false, 1, 1, U"Project Load"},      {false, 2, 2, U"Project Save"},
      {true, -1, kNoImage, U""},           {false, 6, 4, U"Add Commonfile"},
      {false, 7, 5, U"Remove Commonfile"}, {false, 8, 6, U"Selected Commonfile as first"},
      {true, -1, kNoImage, U""},           {false, 9, 7, U"Generate"},
  };
  EXPECT_EQ(tk.ToolBarEntries(kMainToolBar), toolbar);
  EXPECT_EQ(tk.Shortcuts(kWindowMain), (std::map<int, int>{{kControl | 'N', 0},
                                                           {kControl | 'L', 1},
                                                           {kControl | 'S', 2},
                                                           {kControl | 'C', 15},
                                                           {kControl | 'F', 16}}));
  EXPECT_EQ(tk.StatusBarFields(kMainStatusBar), std::vector<int>{kFieldFullWidth});

  const int splitter = MainSplitter(f.app);
  EXPECT_GE(splitter, kFirstChosenNumber);
  EXPECT_EQ(tk.SplitterChildren(splitter), std::make_pair(f.app.upper_splitter, kGadgetLog));
  EXPECT_EQ(tk.GetSplitterPosition(splitter), 100);
  EXPECT_EQ(tk.GadgetGeometry(splitter), (Rect{0, 0, 800, 600 - 24 - 28 - 24}));
  // Above the log, the common-file list and the object tree side by side.
  EXPECT_EQ(tk.SplitterChildren(f.app.upper_splitter),
            std::make_pair(kGadgetCommonFiles, kGadgetObjectTree));
  EXPECT_EQ(tk.GadgetGeometry(kGadgetCommonFiles), (Rect{0, 0, 360, 100}));
  EXPECT_EQ(tk.GadgetGeometry(kGadgetObjectTree), (Rect{360, 0, 440, 100}));
}

// The divider keeps its share of the height (the one the user gave it last) through shrinking
// and growing; the window keeps a minimum size; the log shows its last line after each resize.
TEST(MainWindowTest, ResizeKeepsTheDividersShareAndTheLastLogLine) {
  AppFixture f;
  f.tk.SetBarHeights(0, 0, 24);  // macOS: menu bar and toolbar outside the inner area
  int splitter = -1;
  f.Run({
      Do([&] {
        splitter = MainSplitter(f.app);
        for (int i = 0; i < 50; ++i) AddLogLine(f.app, U"line " + Decimal(i));
        f.tk.SelectListItem(kGadgetLog, 0);  // the user looks at the first line
        f.tk.SelectListItem(kGadgetLog, -1);
        f.tk.ResizeWindowByUser(kWindowMain, 1000, 600 + 576);  // twice the splitter's height
      }),
      Do([&] {
        EXPECT_EQ(f.tk.GadgetGeometry(splitter), (Rect{0, 0, 1000, 1152}));
        EXPECT_EQ(f.tk.GetSplitterPosition(splitter), 200);
        EXPECT_EQ(f.tk.ListItemInView(kGadgetLog), f.tk.CountListItems(kGadgetLog) - 1);
        f.tk.ResizeWindowByUser(kWindowMain, 100, 50);  // below the minimum size
      }),
      Do([&] {
        EXPECT_EQ(f.tk.WindowInnerWidth(kWindowMain), 400);
        EXPECT_EQ(f.tk.WindowInnerHeight(kWindowMain), 240);
        EXPECT_EQ(f.tk.GetSplitterPosition(splitter), 38);  // 216 * 100 / 576, rounded
        f.tk.SetSplitterPosition(splitter, 108);            // the user drags it to half the height
        f.tk.ResizeWindowByUser(kWindowMain, 800, 600);
      }),
      Do([&] { EXPECT_EQ(f.tk.GetSplitterPosition(splitter), 288); }),
  });
}

// The window's place, size and divider are those of the last session; the fixed size, the centring
// and the divider at 100 pixels are those of a first start, and of a group that is not whole or
// holds what no window can have.
TEST(MainWindowTest, PlaceSizeAndDividerAreThoseOfTheLastSession) {
  const std::string settings = "\xEF\xBB\xBF\n[Path]\nLast = \n";
  struct Case {
    const char* what;
    std::string group;
    WindowPlace place;
    int divider;
  };
  const WindowPlace first{{560, 240, 800, 600}, false};
  const std::vector<Case> cases = {
      {"first start", "", first, 100},
      {"last session",
       "[MainWindow]\nX = 30\nY = 40\nWidth = 1000\nHeight = 700\nMaximized = 0\nDivider = 250\n",
       {{30, 40, 1000, 700}, false},
       156},  // a quarter of 700 - 76
      {"maximised",
       "[MainWindow]\nX=0\nY=0\nWidth=1920\nHeight=1000\nMaximized=1\nDivider=500\n",
       {{0, 0, 1920, 1000}, true},
       462},
      {"off every screen, below the minimum size",
       "[MainWindow]\nX = 5000\nY = -900\nWidth = 10\nHeight = 10\nMaximized = 0\nDivider = 0\n",
       {{560, 240, 400, 240}, false},
       0},
      {"a key missing", "[MainWindow]\nX = 30\nY = 40\nWidth = 1000\nHeight = 700\nDivider = 250\n",
       first, 100},
      {"not a number",
       "[MainWindow]\nX = 30\nY = 40\nWidth = 1000px\nHeight = 700\nMaximized = 0\n"
       "Divider = 250\n",
       first, 100},
      {"out of range",
       "[MainWindow]\nX = 30\nY = 40\nWidth = 0\nHeight = 700\nMaximized = 0\n"
       "Divider = 1001\n",
       first, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AppFixture f;
    WriteBytes(f.app.SettingsFile, settings + c.group);
    f.Run({Do([&] {
      EXPECT_EQ(f.tk.GetWindowPlace(kWindowMain), c.place);
      EXPECT_EQ(f.tk.GetSplitterPosition(MainSplitter(f.app)), c.divider);
    })});
  }
}

// What the user did to the window is written at the end and found at the next start.
TEST(MainWindowTest, MovedResizedAndDividedWindowIsRememberedBetweenStarts) {
  AppFixture f;
  f.Run({Do([&] {
           f.tk.MoveWindowByUser(kWindowMain, 100, 50);
           f.tk.ResizeWindowByUser(kWindowMain, 1200, 876);
         }),
         Do([&] { f.tk.SetSplitterPosition(MainSplitter(f.app), 200); })});
  const std::string written = ReadBytes(f.app.SettingsFile);
  EXPECT_NE(written.find("\n[Default]\n"), std::string::npos);
  EXPECT_TRUE(written.ends_with(
      "\n[MainWindow]\nX = 100\nY = 50\nWidth = 1200\nHeight = 876\nMaximized = 0\n"
      "Divider = 250\n"))
      << written;
  AppFixture next;
  next.app.SettingsFile = f.app.SettingsFile;
  next.Run({Do([&] {
    EXPECT_EQ(next.tk.GetWindowPlace(kWindowMain), (WindowPlace{{100, 50, 1200, 876}, false}));
    EXPECT_EQ(next.tk.GetSplitterPosition(MainSplitter(next.app)), 200);
  })});
}

TEST(MainWindowTest, AddLogLineLeavesNoLineSelected) {
  AppFixture f;
  f.Run({Do([&] {
    for (const char32_t* line : {U"one", U"", U"three"}) AddLogLine(f.app, Text(line));
  })});
  const std::vector<Text> log = f.Items(kGadgetLog);  // after the hint of a start without a project
  EXPECT_EQ(std::vector<Text>(log.end() - 3, log.end()),
            (std::vector<Text>{U"one", U"", U"three"}));
  EXPECT_EQ(f.tk.GetListSelected(kGadgetLog), -1);
}

// --- Dispatch.

TEST(DispatchTest, NumbersOutsideTheTablesAreIgnored) {
  AppFixture f;
  f.Run({Do([&] {
    for (int item : {-3, -2, -1, 17, kFirstChosenNumber}) MyEventMenu(f.app, item);
    for (int gadget : {-1, 25, 27, MainSplitter(f.app)}) MyEventGadget(f.app, gadget, 0);
    for (int window : {-1, 1, 2, 3, 4}) MyEventSize(f.app, window);
    for (int window : {-1, 4, kFirstChosenNumber}) MyEventExit(f.app, window);
  })});
  EXPECT_EQ(f.tk.OpenWindows(), std::vector<int>{kWindowMain});
  EXPECT_TRUE(f.tk.Messages().empty());
  EXPECT_TRUE(f.tk.Requesters().empty());
  EXPECT_EQ(f.tk.QueuedEvents(), 0);  // a direct call posts nothing; only the loop maps -3..-1
}

// The dialog lists bind and release on a double click only; the buttons on a click.
TEST(DispatchTest, ReplaceDialogListsActOnDoubleClickButtonsOnClick) {
  AppFixture f;
  f.Run({Do([&] {
    f.model.ListVanishedConst = {U"A", U"B"};
    f.model.ListAddedConst = {U"C", U"D"};
    OpenReplaceDialog(f.app, 6);
    f.tk.SelectListItem(kGadgetOldList, 0);
    f.tk.SelectListItem(kGadgetNewList, 1);
    MyEventGadget(f.app, kGadgetOldList, kEventTypeLeftClick);
    MyEventGadget(f.app, kGadgetNewList, kEventTypeLeftClick);
    MyEventGadget(f.app, kGadgetBind, kEventTypeLeftDoubleClick);
    EXPECT_TRUE(f.Items(kGadgetTodoList).empty());
    MyEventGadget(f.app, kGadgetNewList, kEventTypeLeftDoubleClick);
    EXPECT_EQ(f.Items(kGadgetTodoList), std::vector<Text>{U"A > D"});
    f.tk.SelectListItem(kGadgetTodoList, 0);
    MyEventGadget(f.app, kGadgetTodoList, kEventTypeLeftClick);
    EXPECT_EQ(f.Items(kGadgetTodoList).size(), 1u);
    MyEventGadget(f.app, kGadgetRelease, kEventTypeLeftClick);
    EXPECT_TRUE(f.Items(kGadgetTodoList).empty());
    CloseReplaceDialog(f.app);
  })});
}

TEST(DispatchTest, ApplicationMenuEntriesActLikeTheirItems) {
  {
    AppFixture f;  // About: the Info box
    f.Run({Do([&] { f.tk.ChooseApplicationMenuItem(kMenuAbout); })});
    ASSERT_EQ(f.tk.Messages().size(), 1u);
    EXPECT_EQ(f.tk.Messages()[0].text, f.app.InfoText);
  }
  {
    AppFixture f;  // Preferences: the user gadget window
    f.Run({Do([&] { f.tk.ChooseApplicationMenuItem(kMenuPreferences); })});
    EXPECT_TRUE(f.tk.IsWindow(kWindowUserGadget));
  }
  {
    AppFixture f;  // Quit: the quit request
    const size_t steps = f.Run({Do([&] { f.tk.ChooseApplicationMenuItem(kMenuQuit); }),
                                Do([] { ADD_FAILURE() << "still running after Quit"; })});
    EXPECT_EQ(steps, 1u);
    EXPECT_EQ(f.app.ExitApplication, 1);
  }
}

TEST(DispatchTest, ControlSOnAnUnsavedProjectOpensSaveAs) {
  AppFixture f;
  f.Run({Do([&] { f.tk.PressShortcut(kWindowMain, kControl | 'S'); })});
  ASSERT_EQ(f.tk.Requesters().size(), 1u);
  EXPECT_EQ(f.tk.Requesters()[0].title, U"Save project");
}

// --- Quitting.

struct QuitCase {
  const char* name;
  bool modified;
  bool named;
  std::vector<MessageResult> answers;
  bool quits;
  bool written;
};

class QuitTest : public ::testing::TestWithParam<QuitCase> {};

TEST_P(QuitTest, CloseBoxAsksOnlyForAModifiedProject) {
  const QuitCase& c = GetParam();
  AppFixture f;
  const std::string project = f.dir / "app.pbm";
  if (c.named) WriteBytes(project, Project("/src/Form.pb\n"));
  if (c.named) f.app.arguments = {project};
  const std::string before = ReadBytes(project);
  const size_t steps = f.Run({Do([&] {
                                if (!c.named) f.tk.AppendListItem(kGadgetCommonFiles, U"/a.pb");
                                if (c.modified) f.state.ProjectSaved = 0;
                                if (c.modified) f.state.switches.SwitchMultilang = 1;
                                for (MessageResult answer : c.answers) {
                                  f.tk.QueueMessageAnswer(answer);
                                }
                                f.tk.ClickCloseBox(kWindowMain);
                              }),
                              Do([] {})});
  EXPECT_EQ(steps, c.quits ? 1u : 2u);
  EXPECT_EQ(f.tk.Messages().size(), c.modified ? 1u : 0u);
  EXPECT_EQ(ReadBytes(project) != before, c.written);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, QuitTest,
    ::testing::Values(
        QuitCase{"Unchanged", false, true, {}, true, false},
        QuitCase{"ModifiedNo", true, true, {MessageResult::kNo}, true, false},
        QuitCase{"ModifiedYes", true, true, {MessageResult::kYes}, true, true},
        // Esc or the close box of the question: the program goes on as it was.
        QuitCase{"ModifiedClosed", true, true, {MessageResult::kCancel}, false, false},
        // Yes on an unnamed project opens save-as; cancelling it keeps running.
        QuitCase{"UnnamedSaveAsCancelled", true, false, {MessageResult::kYes}, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

// --- The request channel, GUI side: each request sent as the worker sends it.

class ChannelTest : public ::testing::Test {
 protected:
  ChannelTest() {
    OpenMainWindow(f.app);
    f.tk.AddStatusBarField(kFieldFullWidth);
    f.tk.SetWaitTimeout(5s);
  }

  // Sends the request from another thread and handles one event on this one. The result, or -1
  // when no reply came.
  int64_t Send(int type, intptr_t param) {
    auto reply =
        std::async(std::launch::async, [&] { return f.app.channel.SendGuiRequest(type, param); });
    DispatchEvent(f.app, f.tk.WaitEvent());
    if (reply.wait_for(5s) != std::future_status::ready) return -1;
    return reply.get();
  }

  AppFixture f;
};

TEST_F(ChannelTest, ImmediateRequestsAreDoneAndAnswered) {
  const Text line = U"- Load Files...";
  EXPECT_EQ(Send(RequestLog, reinterpret_cast<intptr_t>(&line)), 0);
  EXPECT_EQ(f.Items(kGadgetLog), std::vector<Text>{line});
  EXPECT_EQ(f.tk.GetListSelected(kGadgetLog), -1);

  f.tk.AppendListItem(kGadgetCommonFiles, U"/src/Form.pb");
  std::vector<Text> files;
  EXPECT_EQ(Send(RequestReadCommonFiles, reinterpret_cast<intptr_t>(&files)), 0);
  EXPECT_EQ(files, std::vector<Text>{U"/src/Form.pb"});

  WriteProjectRequest write{FromUtf8(f.dir / "run.pbm"), kWriteCurrentLists};
  f.model.ListWindowID = {U"Window_0"};
  EXPECT_EQ(Send(RequestWriteProject, reinterpret_cast<intptr_t>(&write)), 1);
  EXPECT_NE(ReadBytes(f.dir / "run.pbm").find("[WINDOW]\nWindow_0\n"), std::string::npos);

  f.tk.QueueSaveAnswer(FromUtf8(f.dir / "saved"));
  EXPECT_EQ(Send(RequestSaveProjectAs, 0), 1);
  EXPECT_EQ(f.state.ProjectFile, FromUtf8(f.dir / "saved.pbm"));
  EXPECT_EQ(Send(RequestSaveProjectAs, 0), 0);  // cancelled

  OpenStartDialog(f.app);
  EXPECT_FALSE(f.tk.IsWindowEnabled(kWindowMain));
  EXPECT_EQ(Send(RequestCloseStart, 0), 0);
  EXPECT_FALSE(f.tk.IsWindow(kWindowStart));
  EXPECT_TRUE(f.tk.IsWindowEnabled(kWindowMain));

  f.tk.DisableWindow(kWindowMain, true);
  EXPECT_EQ(Send(RequestEnableMain, 0), 0);
  EXPECT_TRUE(f.tk.IsWindowEnabled(kWindowMain));

  f.app.run_active = true;
  EXPECT_EQ(Send(RequestRunEnded, 0), 0);
  EXPECT_FALSE(f.app.run_active);
  EXPECT_TRUE(f.app.pending_answered);
}

TEST_F(ChannelTest, OpenReplaceWaitsForTheDialog) {
  f.model.ListVanishedConst = {U"Window_Old"};
  f.model.ListAddedConst = {U"Window_0"};
  auto reply = std::async(std::launch::async,
                          [&] { return f.app.channel.SendGuiRequest(RequestOpenReplace, 1); });
  DispatchEvent(f.app, f.tk.WaitEvent());
  EXPECT_EQ(reply.wait_for(50ms), std::future_status::timeout);
  EXPECT_TRUE(f.tk.IsWindow(kWindowReplace));
  EXPECT_FALSE(f.app.pending_answered);
  EXPECT_NE(f.app.PendingRequest, nullptr);
  CancelReplace(f.app);
  ASSERT_EQ(reply.wait_for(5s), std::future_status::ready);
  EXPECT_EQ(reply.get(), kReplaceCancel);
  EXPECT_EQ(Send(RequestCloseReplace, 0), 0);
  EXPECT_FALSE(f.tk.IsWindow(kWindowReplace));
  EXPECT_TRUE(f.tk.IsWindowEnabled(kWindowMain));
}

TEST_F(ChannelTest, StrayCommandEventsAreIgnored) {
  GuiRequest request;
  const Text line = U"never shown";
  request.Param = reinterpret_cast<intptr_t>(&line);
  for (int type : {kEventTypeLeftClick, 0x400, 0x40B}) {
    f.app.event_data = reinterpret_cast<intptr_t>(&request);
    EventGadget_Cmd(f.app, type);
  }
  f.app.event_data = 0;  // a request type without its record
  EventGadget_Cmd(f.app, RequestLog);
  EXPECT_TRUE(f.Items(kGadgetLog).empty());
  EXPECT_EQ(f.app.PendingRequest, nullptr);
  EXPECT_EQ(request.Result, 0);
}

// --- Whole runs on the real loop, with the worker thread.

class RunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string input = std::string(CORVANE_FIXTURES) + "/runs/first_run/input/";
    std::filesystem::copy_file(input + "Form.pb", f.dir / "Form.pb");
    f.app.arguments = {f.dir / "project.pbm"};
  }
  void UseProject(const std::string& windows) {
    WriteBytes(f.dir / "project.pbm", Project("Form.pb\n", windows));
  }

  bool RunFinished() {
    const std::vector<Text> log = f.Items(kGadgetLog);
    return !f.app.run_active && log.size() >= 2 && log.back().empty();
  }
  Step StartRun() {
    return Do([&] { ASSERT_TRUE(f.tk.ChooseMenuItem(kWindowMain, kMenuStartGenerate)); });
  }
  Step ClickStart() {
    return Do([&] {
      ASSERT_TRUE(f.tk.IsWindow(kWindowStart));
      ASSERT_TRUE(f.tk.ClickGadget(kGadgetStart));
    });
  }
  Step WaitForEnd() {
    return [&] { return RunFinished(); };
  }

  AppFixture f;
};

TEST_F(RunTest, StartGenerateRunsToReady) {
  UseProject("");
  f.Run({StartRun(), ClickStart(), WaitForEnd()});
  const std::vector<Text> log = f.Items(kGadgetLog);
  ASSERT_GE(log.size(), 3u);
  EXPECT_EQ(log.front(), U"Generate Code Step 1 ...");
  EXPECT_EQ(log[log.size() - 2], U"Ready.");
  EXPECT_EQ(f.tk.GetListSelected(kGadgetLog), -1);
  EXPECT_FALSE(f.tk.IsWindow(kWindowStart));
  EXPECT_TRUE(f.tk.IsWindowEnabled(kWindowMain));
  EXPECT_FALSE(f.app.run_active);
  EXPECT_TRUE(Exists(f.dir / "CommonFile.pb"));
  EXPECT_TRUE(Exists(f.dir / "EventGadget.pb"));
  EXPECT_NE(ReadBytes(f.dir / "project.pbm").find("[WINDOW]\nWindow_0\n"), std::string::npos);
  EXPECT_EQ(f.exit_status, 0);
}

TEST_F(RunTest, RunBlocksQuittingUntilItEnds) {
  // The old window name has vanished: the run waits in the search-and-replace dialog.
  UseProject("Window_Old\n");
  size_t info_before = 0;
  const size_t steps = f.Run({
      StartRun(),
      ClickStart(),
      [&] { return f.tk.IsWindow(kWindowReplace); },
      Do([&] {
        info_before = f.tk.Messages().size();
        // The main window is disabled; the application menu's Quit still arrives.
        EXPECT_TRUE(f.tk.ChooseApplicationMenuItem(kMenuQuit));
      }),
      Do([&] {
        EXPECT_EQ(f.app.ExitApplication, 0);
        ASSERT_EQ(f.tk.Messages().size(), info_before + 1);
        EXPECT_EQ(f.tk.Messages().back().title, U"Info");
        EXPECT_TRUE(f.app.run_active);
        f.tk.ClickCloseBox(kWindowReplace);  // cancels the run
      }),
      WaitForEnd(),
      Do([&] {
        EXPECT_EQ(f.Items(kGadgetLog).end()[-2], U"Cancel.");
        f.tk.ClickCloseBox(kWindowMain);  // given back: quits now
      }),
      Do([] { ADD_FAILURE() << "still running after the run ended"; }),
  });
  EXPECT_EQ(steps, 7u);
  EXPECT_EQ(f.app.ExitApplication, 1);
}

// --generate: no start dialog, the replace dialog when names vanished; a clean end quits at once
// with status 0.
TEST_F(RunTest, GenerateOptionAsksForTheBindingAndQuitsAfterACleanRun) {
  UseProject("Window_Old\n");
  f.app.generate_and_quit = true;
  const std::string settings = "[Path]\nLast = /kept/\n";
  WriteBytes(f.app.SettingsFile, settings);
  const size_t steps = f.Run({
      [&] { return f.tk.IsWindow(kWindowReplace); }, Do([&] {
        EXPECT_FALSE(f.tk.IsWindow(kWindowStart));
        f.tk.SelectListItem(kGadgetOldList, 0);
        f.tk.SelectListItem(kGadgetNewList, 0);
        f.tk.ClickGadget(kGadgetBind);
        f.tk.ClickGadget(kGadgetContinue);
      }),
      [] { return false; },  // the program quits by itself when the run ends
  });
  EXPECT_EQ(steps, 2u);
  EXPECT_EQ(f.exit_status, 0);
  EXPECT_EQ(f.Items(kGadgetLog).end()[-2], U"Ready.");
  EXPECT_TRUE(Exists(f.dir / "EventGadget.pb"));
  EXPECT_EQ(ReadBytes(f.app.SettingsFile), settings);
}

// A run that does not end clean keeps the window with its log open until the user closes it; the
// reason goes to standard error as corvane-cli gives it, and the status is corvane-cli's.
TEST(GenerateOptionTest, RunThatDoesNotEndCleanKeepsTheWindowOpen) {
  const struct {
    const char* name;
    std::string files;
    std::string windows;
    const char* read_only;  // a generated file that may not be written, or ""
    int status;
    std::string printed;  // what standard error begins with
    Text last_line;
  } cases[] = {
      {"cancelled", "Form.pb\n", "Window_Old\n", "", 1, "the run ended with \"Cancel.\"",
       U"Cancel."},
      {"failed write", "Form.pb\n", "", "EventGadget.pb", 3, "cannot write ", U"Ready."},
      {"unreadable common file", "Form.pb\nGone.pbf\n", "", "", 3, "cannot read ", U"Cancel."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    AppFixture f;
    std::filesystem::copy_file(std::string(CORVANE_FIXTURES) + "/runs/first_run/input/Form.pb",
                               f.dir / "Form.pb");
    WriteBytes(f.dir / "project.pbm", Project(c.files, c.windows));
    if (*c.read_only) {
      WriteBytes(f.dir / c.read_only, "; kept\n");
      std::filesystem::permissions(f.dir / c.read_only, std::filesystem::perms::owner_read);
    }
    f.app.arguments = {f.dir / "project.pbm"};
    f.app.generate_and_quit = true;
    std::vector<std::string> printed;
    f.app.PrintError = [&](const std::string& line) { printed.push_back(line); };
    const size_t steps = f.Run({
        [&] {
          if (f.tk.IsWindow(kWindowReplace)) f.tk.ClickCloseBox(kWindowReplace);
          const std::vector<Text> log = f.Items(kGadgetLog);
          return !f.app.run_active && log.size() >= 2 && log.back().empty();
        },
        Do([&] {
          EXPECT_EQ(f.app.ExitApplication, 0);
          EXPECT_TRUE(f.tk.IsWindowEnabled(kWindowMain));
          EXPECT_EQ(f.Items(kGadgetLog).end()[-2], c.last_line);
          ASSERT_FALSE(printed.empty());
          EXPECT_TRUE(printed.front().starts_with(c.printed)) << printed.front();
          f.tk.ClickCloseBox(kWindowMain);  // the user has read the log
        }),
        Do([] { ADD_FAILURE() << "still running after the close box"; }),
    });
    EXPECT_EQ(steps, 2u);
    EXPECT_EQ(f.exit_status, c.status);
  }
}

// What an IDE passes as "--generate %FILE": the current source, or nothing for a source never
// saved. Started as a tool, the program's box is all the user sees of a mistake.
TEST(GenerateOptionTest, TakesTheProjectBesideASourceAndSaysWhyNotInABox) {
  AppFixture f;
  WriteBytes(f.dir / "project.pbm", Project("Form.pb\n"));
  WriteBytes(f.dir / "Main.pb", "");
  std::filesystem::create_directory(f.dir / "empty");
  WriteBytes(f.dir / "empty/Main.pb", "");
  struct Case {
    std::vector<std::string> arguments;
    std::string mistake;  // "" when the option is taken
  };
  const std::string usage =
      "--generate takes one project: a .pbm file, its directory, or a saved source file beside it";
  const std::vector<Case> cases = {
      {{"--generate", f.dir / "Main.pb"}, ""},
      {{"--generate", f.dir.path()}, ""},
      {{"--generate", ""}, usage},
      {{"--generate"}, usage},
      {{"--generate", f.dir / "Main.pb", "extra"}, usage},
      {{"--generate", f.dir / "empty/Main.pb"}, "no project file (.pbm) in"},
  };
  for (const Case& c : cases) {
    AppFixture g;
    g.app.arguments = c.arguments;
    std::ostringstream err;
    EXPECT_EQ(TakeGenerateOption(g.app, err), c.mistake.empty()) << c.arguments.size();
    EXPECT_EQ(g.app.generate_and_quit, c.mistake.empty());
    if (c.mistake.empty()) {
      EXPECT_EQ(g.app.arguments, std::vector<std::string>{f.dir / "project.pbm"});
      EXPECT_EQ(err.str(), "");
      EXPECT_TRUE(g.tk.Messages().empty());
      continue;
    }
    EXPECT_TRUE(err.str().starts_with("corvane: " + c.mistake)) << err.str();
    ASSERT_EQ(g.tk.Messages().size(), 1u);
    EXPECT_EQ(g.tk.Messages()[0].title, U"Error");
    EXPECT_TRUE(g.tk.Messages()[0].text.starts_with(FromUtf8(c.mistake)));
  }
}

TEST_F(RunTest, GenerateOptionWithoutAReadableProjectEndsWithTwo) {
  f.app.arguments = {f.dir / "project.pbm"};  // never written
  f.app.generate_and_quit = true;
  EXPECT_EQ(f.Run({Do([] { ADD_FAILURE() << "the loop ran"; })}), 0u);
  EXPECT_EQ(f.exit_status, 2);
}

// Steps that wait for the first log line: the run is under way and has many requests to go, each
// one served between two steps.
TEST_F(RunTest, RefusalBoxLeftOpenDoesNotHoldTheRunUp) {
  UseProject("");
  bool ended_under_box = false;
  f.Run({StartRun(), ClickStart(), [&] { return !f.Items(kGadgetLog).empty(); }, Do([&] {
           ASSERT_TRUE(f.app.run_active);
           // The user leaves the refusal box open until the run has ended.
           f.tk.HoldNextRequester([&] { return ended_under_box = RunFinished(); },
                                  std::chrono::seconds(10));
           EXPECT_TRUE(f.tk.ChooseMenuItem(kWindowMain, kMenuProjectLoad));
         }),
         WaitForEnd()});
  ASSERT_EQ(f.tk.Messages().size(), 1u);
  EXPECT_EQ(f.tk.Messages()[0].text,
            U"A generation is running. Please wait until it has finished.");
  EXPECT_TRUE(ended_under_box);
  EXPECT_EQ(f.Items(kGadgetLog).end()[-2], U"Ready.");
}

TEST_F(RunTest, DialogOpenAtTheEndOfARunStaysModal) {
  UseProject("");
  f.Run({StartRun(), ClickStart(), [&] { return !f.Items(kGadgetLog).empty(); }, Do([&] {
           ASSERT_TRUE(f.app.run_active);
           EXPECT_TRUE(f.tk.ChooseMenuItem(kWindowMain, kMenuUserGadget));
         }),
         WaitForEnd(), Do([&] {
           EXPECT_TRUE(f.tk.IsWindow(kWindowUserGadget));
           EXPECT_FALSE(f.tk.IsWindowEnabled(kWindowMain));
           EXPECT_TRUE(f.tk.ClickCloseBox(kWindowUserGadget));
         }),
         Do([&] { EXPECT_TRUE(f.tk.IsWindowEnabled(kWindowMain)); })});
  EXPECT_EQ(f.Items(kGadgetLog).end()[-2], U"Ready.");
}

// Another process generating the project holds its lock: "Start" is refused with a message box,
// the start dialog stays open, and a click after the lock is free starts the run.
TEST_F(RunTest, RunIsRefusedWhileAnotherProcessHoldsTheProject) {
  UseProject("");
  DirectoryLock other;
  ASSERT_EQ(other.TryLock(f.dir.path()), DirectoryLock::Status::kLocked);
  f.Run({StartRun(), ClickStart(), Do([&] {
           ASSERT_EQ(f.tk.Messages().size(), 1u);
           EXPECT_EQ(f.tk.Messages()[0].title, U"Info");
           EXPECT_EQ(f.tk.Messages()[0].text,
                     U"Another program is generating this project. Please wait until it has "
                     U"finished.");
           EXPECT_FALSE(f.app.run_active);
           EXPECT_TRUE(f.Items(kGadgetLog).empty());
           EXPECT_TRUE(f.tk.IsGadgetEnabled(kGadgetStart));
           other.Unlock();
         }),
         ClickStart(), WaitForEnd()});
  EXPECT_EQ(f.Items(kGadgetLog).end()[-2], U"Ready.");
  EXPECT_EQ(f.tk.Messages().size(), 1u);
}

// A run that could not write a file ends with "Ready." and then one message box naming every
// such file and the reason.
TEST_F(RunTest, FailedFilesAreListedAfterReady) {
  UseProject("");
  for (const char* name : {"EventMain.pb", "CommonFile.pb"}) {
    WriteBytes(f.dir / name, "; kept\n");
    std::filesystem::permissions(f.dir / name, std::filesystem::perms::owner_read);
  }
  f.Run({StartRun(), ClickStart(), WaitForEnd()});
  EXPECT_EQ(f.Items(kGadgetLog).end()[-2], U"Ready.");
  ASSERT_EQ(f.tk.Messages().size(), 1u);
  EXPECT_EQ(f.tk.Messages()[0].title, U"Error");
  EXPECT_EQ(f.tk.Messages()[0].text, U"Not every file could be read or written:\ncannot write " +
                                         FromUtf8(f.dir / "CommonFile.pb") +
                                         U": Permission denied\ncannot write " +
                                         FromUtf8(f.dir / "EventMain.pb") + U": Permission denied");
  EXPECT_EQ(ReadBytes(f.dir / "EventMain.pb"), "; kept\n");
}

// A run that could not write Main.pb keeps the names of the last run, in the project file and in
// memory, so the next run compares with the same names; once Main.pb is written they move on.
TEST_F(RunTest, RunThatMissedMainKeepsTheLastNames) {
  UseProject("");
  WriteBytes(f.dir / "Main.pb", "; user code\n");
  std::filesystem::permissions(f.dir / "Main.pb", std::filesystem::perms::owner_read);
  const auto second_run_ended = [&] {
    const std::vector<Text> log = f.Items(kGadgetLog);
    return !f.app.run_active && std::count(log.begin(), log.end(), U"Ready.") == 2;
  };
  const size_t steps =
      f.Run({StartRun(), ClickStart(), WaitForEnd(), Do([&] {
               EXPECT_TRUE(f.model.ListOldWindowID.empty());
               EXPECT_NE(ReadBytes(f.dir / "project.pbm").find("[WINDOW]\n\n"), std::string::npos);
               std::filesystem::permissions(f.dir / "Main.pb", std::filesystem::perms::owner_all);
             }),
             StartRun(), ClickStart(), second_run_ended});
  EXPECT_EQ(steps, 7u);
  EXPECT_EQ(ToTexts(f.model.ListOldWindowID), std::vector<Text>{U"Window_0"});
  EXPECT_NE(ReadBytes(f.dir / "project.pbm").find("[WINDOW]\nWindow_0\n"), std::string::npos);
}

// A common file that cannot be read stops the run before any dialog (the old window name would
// have vanished) and before anything is written or backed up; a box says which file and why.
TEST_F(RunTest, UnreadableCommonFileStopsTheRunWithABox) {
  WriteBytes(f.dir / "project.pbm", Project("Form.pb\nGone.pbf\n", "Window_Gone\n"));
  f.Run({StartRun(), ClickStart(), WaitForEnd()});
  const std::string gone = f.dir / "Gone.pbf";
  const std::vector<Text> log = f.Items(kGadgetLog);
  ASSERT_GE(log.size(), 3u);
  EXPECT_EQ(log.end()[-3], U" -> Error: Cannot read common file " + FromUtf8(gone) +
                               U" / No such file or directory Stop!");
  EXPECT_EQ(log.end()[-2], U"Cancel.");
  EXPECT_FALSE(f.tk.IsWindow(kWindowReplace));
  ASSERT_EQ(f.tk.Messages().size(), 1u);
  EXPECT_EQ(f.tk.Messages()[0].title, U"Error");
  EXPECT_EQ(f.tk.Messages()[0].text, U"Cannot read the common file " + FromUtf8(gone) +
                                         U":\nNo such file or directory\n\nThe run stopped; no "
                                         U"file was changed.");
  EXPECT_FALSE(Exists(f.dir / "Backup"));
  EXPECT_FALSE(Exists(f.dir / "CommonFile.pb"));
  EXPECT_FALSE(Exists(f.dir / "Main.pb"));
  EXPECT_TRUE(f.tk.IsWindowEnabled(kWindowMain));
}

// The title marks unsaved changes; saving takes the mark away. The hint of a start without a
// project goes once the user adds a file.
TEST(MainWindowTest, TitleMarksUnsavedChangesAndTheStartHintGoes) {
  AppFixture f;
  const Text title = U"Corvane Sartel Version v5.20";
  f.Run({Do([&] {
           EXPECT_EQ(f.tk.GetWindowTitle(kWindowMain), title);
           EXPECT_FALSE(f.Items(kGadgetLog).empty());  // the hint
           f.tk.QueueOpenAnswer({FromUtf8(f.dir / "Form.pb")});
           EXPECT_TRUE(f.tk.ChooseMenuItem(kWindowMain, kMenuCommonAdd));
         }),
         Do([&] {
           EXPECT_EQ(f.tk.GetWindowTitle(kWindowMain), U"*" + title);
           EXPECT_TRUE(f.Items(kGadgetLog).empty());
           f.tk.QueueSaveAnswer(FromUtf8(f.dir / "app.pbm"));
           EXPECT_TRUE(f.tk.PressShortcut(kWindowMain, kControl | 'S'));
         }),
         Do([&] {
           EXPECT_EQ(f.tk.GetWindowTitle(kWindowMain), title);
           EXPECT_EQ(f.Status(), FromUtf8(f.dir / "app.pbm"));
         })});
}

// A written project that will not compile: the status bar and one box say how many problems the
// log lists. A name added to the user gadget list counts in the next run, which is clean and
// gives the status bar the project's path back.
TEST_F(RunTest, WillNotCompileIsToldAndTheUserGadgetListCountsAtOnce) {
  WriteBytes(f.dir / "Form.pb",
             "Enumeration FormWindow\n  #Window_0\nEndEnumeration\n"
             "Enumeration FormGadget\n  #Pick_0\nEndEnumeration\n"
             "Procedure ColorPickGadget(id, x, y, w, h)\n"
             "  ProcedureReturn ButtonGadget(id, x, y, w, h, \"Colour\")\nEndProcedure\n"
             "Procedure Open_Window_0()\n"
             "  OpenWindow(#Window_0, 0, 0, 200, 100, \"Pick\", #PB_Window_SystemMenu)\n"
             "  ColorPickGadget(#Pick_0, 10, 10, 80, 25)\nEndProcedure\n");
  UseProject("");
  const Text told = U"The written project will not compile: 1 problem, listed in the log.";
  const auto notes = [&] {
    const std::vector<Text> log = f.Items(kGadgetLog);
    return std::count_if(log.begin(), log.end(), [](const Text& line) {
      return line.starts_with(U" -> Note: will not compile: ");
    });
  };
  const auto second_run_ended = [&] {
    const std::vector<Text> log = f.Items(kGadgetLog);
    return !f.app.run_active && std::count(log.begin(), log.end(), U"Ready.") == 2;
  };
  f.tk.QueueInputAnswer(U"ColorPickGadget");
  f.Run({StartRun(), ClickStart(), WaitForEnd(), Do([&] {
           EXPECT_EQ(notes(), 1);
           EXPECT_EQ(f.Status(), told);
           ASSERT_EQ(f.tk.Messages().size(), 1u);
           EXPECT_EQ(f.tk.Messages()[0].title, U"Info");
           EXPECT_EQ(f.tk.Messages()[0].text, told);
           ASSERT_TRUE(f.tk.ChooseMenuItem(kWindowMain, kMenuUserGadget));
         }),
         Do([&] { ASSERT_TRUE(f.tk.ClickGadget(kGadgetUserAdd)); }),
         Do([&] { ASSERT_TRUE(f.tk.ClickGadget(kGadgetUserOk)); }), StartRun(), ClickStart(),
         second_run_ended});
  EXPECT_EQ(notes(), 1);
  EXPECT_EQ(f.tk.Messages().size(), 1u);
  EXPECT_EQ(f.Status(), FromUtf8(f.dir / "project.pbm"));
}

// A project whose include (named with ../) and handler file (a link) lie outside its folder, in
// two folders, both naming a gadget of the window the form no longer has.
class OutsideTest : public RunTest {
 protected:
  void SetUp() override {
#ifdef _WIN32
    GTEST_SKIP() << "symbolic links need a privilege on Windows that the tests do not have";
#endif
    std::filesystem::create_directories(f.dir / "project");
    std::filesystem::create_directories(f.dir / "shared");
    std::filesystem::create_directories(f.dir / "handlers");
    std::filesystem::copy_file(std::string(CORVANE_FIXTURES) + "/runs/first_run/input/Form.pb",
                               f.dir / "project/Form.pb");
    WriteBytes(project_file, Project("Form.pb\n", "Window_Old\n"));
    // A main program that includes the helpers after the common file.
    std::string main =
        ReadBytes(std::string(CORVANE_FIXTURES) + "/runs/rename_bound/input/Main.pb");
    const std::string named = "\"lib/Helpers.pbi\"";
    main.replace(main.find(named), named.size(), "\"../shared/Helpers.pbi\"");
    WriteBytes(f.dir / "project/Main.pb", main);
    WriteBytes(f.dir / "project/Untouched.pb", "; nothing to rename here\n");
    WriteBytes(include, kIncludeCode);
    WriteBytes(handlers, kHandlerCode);
    std::filesystem::create_symlink("../handlers/EventGadget.pb", f.dir / "project/EventGadget.pb");
    f.app.arguments = {project_file};
  }

  // Answers the search-and-replace dialog, when it asks, with the window of the form; true once
  // `runs` runs have ended.
  Step BindAndWaitForRuns(size_t runs) {
    return [this, runs] {
      if (f.tk.IsWindow(kWindowReplace)) {
        f.tk.SelectListItem(kGadgetOldList, 0);
        f.tk.SelectListItem(kGadgetNewList, 0);
        f.tk.ClickGadget(kGadgetBind);
        f.tk.ClickGadget(kGadgetContinue);
        return false;
      }
      const std::vector<Text> log = f.Items(kGadgetLog);
      return !f.app.run_active &&
             static_cast<size_t>(std::count(log.begin(), log.end(), U"Ready.")) == runs &&
             log.back().empty();
    };
  }
  // The messages that asked a question.
  std::vector<MessageRecord> Questions() {
    std::vector<MessageRecord> questions;
    for (const MessageRecord& message : f.tk.Messages()) {
      if (message.buttons == MessageButtons::kYesNo) questions.push_back(message);
    }
    return questions;
  }
  bool OutsideUnchanged() {
    return ReadBytes(include) == kIncludeCode && ReadBytes(handlers) == kHandlerCode;
  }
  size_t NotUpdatedNotes() {
    const std::vector<Text> log = f.Items(kGadgetLog);
    return static_cast<size_t>(std::count_if(log.begin(), log.end(), [](const Text& line) {
      return line.starts_with(U" -> Note: not updated, ");
    }));
  }

  static constexpr char kIncludeCode[] =
      "Procedure Helper()\n  SetGadgetText(#Window_Old_Text_0, \"x\")\nEndProcedure\n";
  static constexpr char kHandlerCode[] =
      "Procedure Handler()\n  SetGadgetText(#Window_Old_Text_0, \"y\")\nEndProcedure\n";
  const std::string project_file = f.dir / "project/project.pbm";
  const std::string include = f.dir / "shared/Helpers.pbi";
  const std::string handlers = f.dir / "handlers/EventGadget.pb";
};

// One question after the run names each file left alone and its real folder; a yes keeps the
// folders in the settings for this project, and the next run brings the renames there.
TEST_F(OutsideTest, QuestionNamesTheFilesAndYesLetsTheNextRunWriteThem) {
  f.tk.QueueMessageAnswer(MessageResult::kYes);
  f.Run({StartRun(), ClickStart(), BindAndWaitForRuns(1), Do([&] {
           EXPECT_TRUE(OutsideUnchanged());
           EXPECT_EQ(NotUpdatedNotes(), 2u);
           // The question alone: no box of failures says the same before it.
           ASSERT_EQ(f.tk.Messages().size(), 1u);
           ASSERT_EQ(Questions().size(), 1u);
           EXPECT_EQ(Questions()[0].text,
                     U"These files lie outside the project's folder and were not changed:\n" +
                         FromUtf8(f.dir / "project/../shared/Helpers.pbi") + U"\n" +
                         FromUtf8(f.dir / "project/EventGadget.pb") +
                         U"\n\nAllow this project to change files in these folders?\n" +
                         FromUtf8(f.dir / "shared/") + U"\n" + FromUtf8(f.dir / "handlers/") +
                         U"\n\nThe answer is kept in the settings; the next run brings the "
                         U"renames to them.");
           const std::string settings = ReadBytes(f.app.SettingsFile);
           EXPECT_TRUE(settings.ends_with("[AllowOutside]\nProject1 = " + project_file +
                                          "\nProject1Folder1 = " + (f.dir / "shared/") +
                                          "\nProject1Folder2 = " + (f.dir / "handlers/") + "\n"))
               << settings;
         }),
         StartRun(), ClickStart(), BindAndWaitForRuns(2)});
  EXPECT_EQ(f.tk.Messages().size(), 1u) << "the second run ended clean, without a box";
  const std::vector<Text> log = f.Items(kGadgetLog);
  const auto second = std::find(log.rbegin(), log.rend(), U"Generate Code Step 1 ...");
  EXPECT_TRUE(std::none_of(log.rbegin(), second, [](const Text& line) {
    return line.starts_with(U" -> Note: ");
  })) << "the second run's log has a note";
  EXPECT_EQ(NotUpdatedNotes(), 2u) << "only the first run's";
  for (const std::string& file : {include, handlers}) {
    const std::string written = ReadBytes(file);
    EXPECT_NE(written.find("#Window_0_Text_0"), std::string::npos) << written;
    EXPECT_EQ(written.find("#Window_Old"), std::string::npos) << written;
  }
  EXPECT_TRUE(std::filesystem::is_symlink(f.dir / "project/EventGadget.pb"));
  EXPECT_NE(ReadBytes(project_file).find("[WINDOW]\nWindow_0\n"), std::string::npos);
}

// No changes nothing and the next run asks again; a project file cannot allow a folder by
// carrying the settings' group.
TEST_F(OutsideTest, NoAndTheProjectFilesOwnGroupAllowNothing) {
  WriteBytes(project_file, ReadBytes(project_file) + "[AllowOutside]\nFolder1 = " +
                               (f.dir / "shared/") + "\nProject1 = " + project_file +
                               "\nProject1Folder1 = " + (f.dir / "handlers/") + "\n");
  f.tk.QueueMessageAnswer(MessageResult::kNo);
  f.tk.QueueMessageAnswer(MessageResult::kNo);
  f.Run({StartRun(), ClickStart(), BindAndWaitForRuns(1), StartRun(), ClickStart(),
         BindAndWaitForRuns(2)});
  EXPECT_TRUE(OutsideUnchanged());
  EXPECT_EQ(NotUpdatedNotes(), 4u);
  ASSERT_EQ(f.tk.Messages().size(), 2u);
  ASSERT_EQ(Questions().size(), 2u);
  EXPECT_EQ(Questions()[1].text, Questions()[0].text);
  EXPECT_EQ(ReadBytes(f.app.SettingsFile).find("AllowOutside"), std::string::npos);
}

TEST_F(RunTest, CommandsAreRefusedDuringARun) {
  UseProject("");
  f.Run({Do([&] {
    f.app.run_active = true;
    for (int item : {0, 1, 2, 3, 5, 6, 7, 8, 9}) MyEventMenu(f.app, item);
    MyEventExit(f.app, kWindowMain);
    StartGenerationRun(f.app);
    EXPECT_EQ(f.app.ExitApplication, 0);
    f.app.run_active = false;
  })});
  EXPECT_EQ(f.tk.Messages().size(), 11u);
  for (const MessageRecord& message : f.tk.Messages()) EXPECT_EQ(message.title, U"Info");
  EXPECT_TRUE(f.tk.Requesters().empty());
  EXPECT_EQ(f.tk.OpenWindows(), std::vector<int>{kWindowMain});
  // The project file's "Form.pb", as the list shows it: a full path.
  EXPECT_EQ(f.Items(kGadgetCommonFiles), std::vector<Text>{FromUtf8(f.dir / "Form.pb")});
  EXPECT_EQ(f.state.ProjectFile, FromUtf8(f.dir / "project.pbm"));
}

}  // namespace
}  // namespace corvane
