// The start dialog, the user gadget window, the Info box and the licence window on the headless
// toolkit: clicks are injected, requesters answered from queues, state read back.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <vector>

#include "app/app.h"
#include "app/numbers.h"
#include "dialogs/info_licence.h"
#include "dialogs/start_dialog.h"
#include "dialogs/user_gadget_dialog.h"
#include "platform/toolkit/headless/headless_toolkit.h"
#include "rename/replace_dialog.h"
#include "test_util.h"

namespace corvane {
namespace {

using testing::Exists;
using testing::ReadBytes;
using testing::TempDir;

// One row of the layout a dialog must show: its gadget number, kind, rectangle and caption.
// ExpectGadgets ignores `text` for list views.
struct ExpectedGadget {
  int number;
  GadgetKind kind;
  Rect geometry;
  const char* text;
};

// Each test gets a fresh headless toolkit, model, project state and an App built on the first
// three. The members are declared in the order they are initialised, so tk, model and state exist
// before app's constructor receives them. Moving `app` above them would hand it unconstructed
// objects.
class DialogsTest : public ::testing::Test {
 protected:
  DialogsTest() : app(tk, model, state) {
    // The main window, its disabled command button and the log list give the dialogs a parent to
    // disable and give RequestLog a list gadget to fill.
    tk.OpenWindow(kWindowMain, 0, 0, 800, 600, U"Main", kWindowTitleBar | kWindowCloseBox);
    tk.ButtonGadget(kGadgetCommand, kWindowMain, 0, 0, 0, 0, U"CMD");
    tk.DisableGadget(kGadgetCommand, true);
    tk.ListViewGadget(kGadgetLog, kWindowMain, 0, 30, 800, 500);
  }

  // Delivers the queued events to the dialogs' handlers, as the handler table does.
  void Pump() {
    // Pump drains the queue until PollEvent reports nothing left. Close events go to the matching
    // window's close handler and gadget events to RouteGadget; any other kind is dropped.
    Event event;
    while (tk.PollEvent(event)) {
      if (event.kind == EventKind::kCloseWindow) {
        if (event.window == kWindowStart) CloseStartWindow(app);
        if (event.window == kWindowUserGadget) CloseUserGadgetWindow(app);
      } else if (event.kind == EventKind::kGadget) {
        RouteGadget(event.object, event.type);
      }
    }
  }

  void RouteGadget(int gadget, int type) {
    // The switch check boxes form an inclusive number range, so one handler serves all of them and
    // receives the gadget number to tell them apart.
    if (gadget >= kGadgetFirstSwitch && gadget <= kGadgetLastSwitch)
      SwitchBoxClick(app, gadget, type);
    if (gadget == kGadgetStart) StartButtonClick(app, type);
    if (gadget == kGadgetUserList) UserGadgetEdit(app, type);
    if (gadget == kGadgetUserAdd) UserGadgetAdd(app, type);
    if (gadget == kGadgetUserDel) UserGadgetDelete(app, type);
    if (gadget == kGadgetUserOk) SaveUserGadgets(app, type);
  }

  // ExpectGadgets asserts that each gadget exists before reading its window, kind, geometry and
  // caption, so a missing number stops at that row rather than reading toolkit data for a gadget
  // that is not there.
  void ExpectGadgets(const std::vector<ExpectedGadget>& gadgets, int window) {
    for (const ExpectedGadget& g : gadgets) {
      SCOPED_TRACE(g.number);
      ASSERT_TRUE(tk.IsGadget(g.number));
      EXPECT_EQ(tk.GadgetWindow(g.number), window);
      EXPECT_EQ(tk.KindOfGadget(g.number), g.kind);
      EXPECT_EQ(tk.GadgetGeometry(g.number), g.geometry);
      if (g.kind != GadgetKind::kListView) {
        EXPECT_EQ(tk.GetGadgetText(g.number), T(g.text));
      }
    }
  }

  Switches& switches() { return state.switches; }

  HeadlessToolkit tk;
  SourceModel model;
  ProjectState state;
  App app;
};

// --- Start dialog.

constexpr int kDialogFlags = kWindowTitleBar | kWindowCloseBox | kWindowScreenCentered;

TEST_F(DialogsTest, StartDialogShowsTheSwitchesAsTheyAre) {
  // Both image switches on, as a project file may carry them: the exclusion is for clicks only.
  const std::array<int64_t, 8> values = {1, 0, 0, 1, 1, 0, 1, 0};
  // Each kSwitchTable entry holds a pointer to a Switches member, so values[i] lands in the field
  // entry i names. For example, values[0] = 1 sets the switch shown on the first check box.
  for (size_t i = 0; i < values.size(); ++i) switches().*kSwitchTable[i].member = values[i];
  OpenStartDialog(app);

  EXPECT_EQ(tk.GetWindowTitle(kWindowStart), U"Start Generate");
  EXPECT_EQ(tk.WindowGeometry(kWindowStart).width, 600);
  EXPECT_EQ(tk.WindowGeometry(kWindowStart).height, 200);
  EXPECT_EQ(tk.WindowFlags(kWindowStart), kDialogFlags);
  EXPECT_EQ(tk.WindowParent(kWindowStart), kWindowMain);
  // While the start dialog is open the main window is disabled, and closing the dialog must enable
  // it again.
  EXPECT_FALSE(tk.IsWindowEnabled(kWindowMain));
  ExpectGadgets({{3, GadgetKind::kCheckBox, {10, 10, 210, 20}, "First Window as Parend Window"},
                 {4, GadgetKind::kCheckBox, {10, 40, 210, 20}, "Windowposition Auto"},
                 {5, GadgetKind::kCheckBox, {10, 70, 210, 20}, "Multi Language"},
                 {6, GadgetKind::kCheckBox, {10, 100, 210, 20}, "Images Include"},
                 {7, GadgetKind::kCheckBox, {10, 130, 210, 20}, "ImageGadget set Zero"},
                 {8, GadgetKind::kCheckBox, {230, 10, 210, 20}, "Call Event Fast"},
                 {9, GadgetKind::kCheckBox, {230, 40, 210, 20}, "Fileformat UTF8"},
                 {10, GadgetKind::kCheckBox, {230, 70, 210, 20}, "MacOS MenuEvents"},
                 {11, GadgetKind::kButton, {10, 160, 120, 30}, "Start"}},
                kWindowStart);
  // Check box kGadgetFirstSwitch + i shows values[i], so the table's order and the gadget
  // numbering must agree.
  for (size_t i = 0; i < values.size(); ++i) {
    EXPECT_EQ(tk.GetCheckBoxState(kGadgetFirstSwitch + static_cast<int>(i)), values[i]) << i;
  }
}

// Enter is "Start", Esc the close box.
TEST_F(DialogsTest, StartDialogAnswersEnterAndEsc) {
  OpenStartDialog(app);
  // PressEnter and PressEscape only queue events. The loop below reads them back without Pump, so
  // the dialog's handlers never run and the raw events can be compared.
  EXPECT_TRUE(tk.PressEnter(kWindowStart));
  EXPECT_TRUE(tk.PressEscape(kWindowStart));
  std::vector<std::pair<EventKind, int>> reported;
  Event event;
  while (tk.PollEvent(event)) {
    if (event.window == kWindowStart) reported.emplace_back(event.kind, event.object);
  }
  // Enter arrives as a gadget event from kGadgetStart, and Esc as a close event whose object is
  // -1.
  EXPECT_EQ(reported, (std::vector<std::pair<EventKind, int>>{{EventKind::kGadget, kGadgetStart},
                                                              {EventKind::kCloseWindow, -1}}));
}

TEST_F(DialogsTest, CloseBoxKeepsClickedSwitchesAndMarksTheProjectModified) {
  OpenStartDialog(app);
  // Other event types than a left click change nothing.
  SwitchBoxClick(app, 3, kEventTypeLeftDoubleClick);
  // A double click leaves ProjectSaved at the 1 it starts with.
  EXPECT_EQ(state.ProjectSaved, 1);

  ASSERT_TRUE(tk.ClickGadget(3));   // Parend on
  ASSERT_TRUE(tk.ClickGadget(10));  // MacOS MenuEvents on
  ASSERT_TRUE(tk.ClickGadget(10));  // ... and off again
  // Clicks are only queued; the switches and ProjectSaved change when Pump delivers them.
  Pump();
  EXPECT_EQ(switches().SwitchParend, 1);
  EXPECT_EQ(switches().SwitchMacMenuEvents, 0);
  // Ticking gadget 10 twice leaves its switch at 0, yet the project still counts as modified,
  // because each left click marks it.
  EXPECT_EQ(state.ProjectSaved, 0);

  ASSERT_TRUE(tk.ClickCloseBox(kWindowStart));
  Pump();
  EXPECT_FALSE(tk.IsWindow(kWindowStart));
  EXPECT_TRUE(tk.IsWindowEnabled(kWindowMain));
  EXPECT_EQ(switches().SwitchParend, 1);
  // The close box keeps what the clicks set and does not restore the earlier switches.
  EXPECT_EQ(state.ProjectSaved, 0);
}

TEST_F(DialogsTest, ImageBoxesExcludeEachOtherOnlyWhenTicked) {
  struct Case {
    int64_t include, null;
    int click;
    int64_t want_include, want_null;
  };
  // Trace of the first row: with include 0 and null 1, ticking gadget 6 sets include to 1 and
  // clears null. In the third row both are 1; clicking 6 unticks include, and null stays 1.
  const Case cases[] = {
      {0, 1, 6, 1, 0},  // ticking "Images Include" clears "ImageGadget set Zero"
      {1, 0, 7, 0, 1},  // and the reverse
      {1, 1, 6, 0, 1},  // clearing one leaves the other as it is
      {1, 1, 7, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.click);
    switches().SwitchImageInclude = c.include;
    switches().SwitchImageNull = c.null;
    // The dialog is reopened for each row, so its check boxes start from that row's switches. The
    // CloseStartWindow call at the end of the loop re-enables the main window first.
    OpenStartDialog(app);
    ASSERT_TRUE(tk.ClickGadget(c.click));
    Pump();
    EXPECT_EQ(switches().SwitchImageInclude, c.want_include);
    EXPECT_EQ(switches().SwitchImageNull, c.want_null);
    EXPECT_EQ(tk.GetCheckBoxState(6), c.want_include);
    EXPECT_EQ(tk.GetCheckBoxState(7), c.want_null);
    CloseStartWindow(app);
  }
}

TEST_F(DialogsTest, StartCannotBeClickedTwice) {
  // A run is under way (its first request not handled yet): the click starts nothing more, and
  // the button takes no second click.
  app.run_active = true;
  OpenStartDialog(app);
  ASSERT_TRUE(tk.ClickGadget(kGadgetStart));
  Pump();
  // The click disables Start. The disabled button then refuses a second click, and the empty queue
  // shows that nothing was posted for a run.
  EXPECT_FALSE(tk.IsGadgetEnabled(kGadgetStart));
  EXPECT_FALSE(tk.ClickGadget(kGadgetStart));
  EXPECT_EQ(tk.QueuedEvents(), 0);  // no worker posted a request
  EXPECT_TRUE(tk.IsWindow(kWindowStart));
}

// --- User gadget window.

class UserGadgetTest : public DialogsTest {
 protected:
  UserGadgetTest() {
    // Ok writes into the temporary directory, and the model's two names seed the list.
    app.UserListFile = dir / "UserList.INI";
    model.ListUserGadget = {U"MyButton", U"MyCanvas"};
  }
  // Items reads the window's list gadget, not the model, so edits are visible here before Ok takes
  // them over.
  std::vector<Text> Items() { return tk.GetListItems(kGadgetUserList); }

  TempDir dir;
};

TEST_F(UserGadgetTest, OpensAsChildWindowWithTheNames) {
  OpenUserGadgetList(app);
  EXPECT_EQ(tk.GetWindowTitle(kWindowUserGadget), U"UserGadget");
  EXPECT_EQ(tk.WindowGeometry(kWindowUserGadget).width, 220);
  EXPECT_EQ(tk.WindowGeometry(kWindowUserGadget).height, 400);
  EXPECT_EQ(tk.WindowFlags(kWindowUserGadget), kDialogFlags);
  EXPECT_EQ(tk.WindowParent(kWindowUserGadget), kWindowMain);
  EXPECT_FALSE(tk.IsWindowEnabled(kWindowMain));
  ExpectGadgets({{21, GadgetKind::kListView, {0, 0, 220, 350}, ""},
                 {22, GadgetKind::kButton, {10, 360, 60, 30}, "Add"},
                 {23, GadgetKind::kButton, {80, 360, 60, 30}, "Del"},
                 {24, GadgetKind::kButton, {150, 360, 60, 30}, "Ok"}},
                kWindowUserGadget);
  EXPECT_EQ(Items(), (std::vector<Text>{U"MyButton", U"MyCanvas"}));
}

TEST_F(UserGadgetTest, AddEditAndDeleteWorkOnTheWindowsList) {
  OpenUserGadgetList(app);
  // Each queued answer serves one input requester. With the queue empty the next requester counts
  // as cancelled, which is what the second Add relies on.
  tk.QueueInputAnswer(U" my gadget ");  // taken unchanged, blanks and all
  tk.ClickGadget(kGadgetUserAdd);
  tk.ClickGadget(kGadgetUserAdd);  // cancelled: nothing added
  Pump();
  EXPECT_EQ(Items(), (std::vector<Text>{U"MyButton", U"MyCanvas", U" my gadget "}));
  ASSERT_GE(tk.Requesters().size(), 1u);
  EXPECT_EQ(tk.Requesters()[0].title, U"Add Gadget");
  EXPECT_EQ(tk.Requesters()[0].message, U"");
  EXPECT_EQ(tk.Requesters()[0].default_text, U"");

  tk.QueueInputAnswer(U"MyPanel");
  // Requester 2 is this Edit, prefilled with the item's old name; requester 3 is the cancelled
  // Edit of item 0.
  tk.DoubleClickListItem(kGadgetUserList, 1);
  Pump();
  tk.DoubleClickListItem(kGadgetUserList, 0);  // cancelled: the name stays
  Pump();
  EXPECT_EQ(Items(), (std::vector<Text>{U"MyButton", U"MyPanel", U" my gadget "}));
  EXPECT_EQ(tk.Requesters()[2].title, U"Edit Gadget");
  EXPECT_EQ(tk.Requesters()[2].default_text, U"MyCanvas");
  EXPECT_EQ(tk.Requesters()[3].default_text, U"MyButton");

  // Delete works on the selected item, so a click must select the item first.
  tk.ClickListItem(kGadgetUserList, 0);
  tk.ClickGadget(kGadgetUserDel);
  Pump();
  EXPECT_EQ(Items(), (std::vector<Text>{U"MyPanel", U" my gadget "}));
  // Without a selection, Del and Edit do nothing.
  tk.ClickGadget(kGadgetUserDel);
  Pump();
  UserGadgetEdit(app, kEventTypeLeftDoubleClick);
  EXPECT_EQ(Items().size(), 2u);
  // Del and Edit without a selection open no requester, so the count stays at 4.
  EXPECT_EQ(tk.Requesters().size(), 4u);
  // Nothing of it reaches the names before "Ok".
  EXPECT_EQ(ToTexts(model.ListUserGadget), (std::vector<Text>{U"MyButton", U"MyCanvas"}));
}

TEST_F(UserGadgetTest, OkWritesTheFileAndTakesTheListOver) {
  struct Case {
    std::vector<Text> names;
    std::string bytes;
  };
  // The literal is split before "e" because a hex escape swallows every hex digit that follows it,
  // and "e" is a hex digit. The expected file is the header line followed by each name, each
  // ending in a line feed; an empty list writes the header alone.
  const Case cases[] = {
      {{U"MyButton", U"Grüße"},
       "[USERGADGET]\nMyButton\nGr\xC3\xBC\xC3\x9F"
       "e\n"},
      {{}, "[USERGADGET]\n"},
  };
  for (const Case& c : cases) {
    // ToLines turns the case's names into the model's list form, and ToTexts below turns them back
    // for comparison.
    model.ListUserGadget = ToLines(c.names);
    OpenUserGadgetList(app);
    tk.ClickGadget(kGadgetUserOk);
    Pump();
    EXPECT_EQ(ReadBytes(app.UserListFile), c.bytes);
    EXPECT_EQ(ToTexts(model.ListUserGadget), c.names);
    EXPECT_FALSE(tk.IsWindow(kWindowUserGadget));
    EXPECT_TRUE(tk.IsWindowEnabled(kWindowMain));
  }
}

TEST_F(UserGadgetTest, CloseBoxDropsTheChanges) {
  OpenUserGadgetList(app);
  tk.QueueInputAnswer(U"MyPanel");
  tk.ClickGadget(kGadgetUserAdd);
  // The close box discards the window's list. The model keeps its names, no file is written, and
  // reopening shows the model's names again.
  tk.ClickCloseBox(kWindowUserGadget);
  Pump();
  EXPECT_FALSE(tk.IsWindow(kWindowUserGadget));
  EXPECT_TRUE(tk.IsWindowEnabled(kWindowMain));
  EXPECT_EQ(ToTexts(model.ListUserGadget), (std::vector<Text>{U"MyButton", U"MyCanvas"}));
  EXPECT_FALSE(Exists(app.UserListFile));
  OpenUserGadgetList(app);
  EXPECT_EQ(Items(), (std::vector<Text>{U"MyButton", U"MyCanvas"}));
}

TEST_F(UserGadgetTest, FileThatCannotBeWrittenGivesTheMessageAndStillCloses) {
  // The directory does not exist, so writing the list fails.
  app.UserListFile = dir / "missing/UserList.INI";
  OpenUserGadgetList(app);
  tk.QueueInputAnswer(U"MyPanel");
  tk.ClickGadget(kGadgetUserAdd);
  tk.ClickGadget(kGadgetUserOk);
  Pump();
  ASSERT_EQ(tk.Messages().size(), 1u);
  EXPECT_EQ(tk.Messages()[0].title, U"Save UserGadget");
  EXPECT_EQ(tk.Messages()[0].text, U"Cannot write the user gadget list " +
                                       FromUtf8(app.UserListFile) +
                                       U":\nNo such file or directory");
  // The failed write still hands the edited list to the model and still closes the window; only
  // the message box reports the error, with the path and the system's error text.
  EXPECT_EQ(ToTexts(model.ListUserGadget),
            (std::vector<Text>{U"MyButton", U"MyCanvas", U"MyPanel"}));
  EXPECT_FALSE(tk.IsWindow(kWindowUserGadget));
  EXPECT_TRUE(tk.IsWindowEnabled(kWindowMain));
}

// --- Info and licence.

std::vector<Text> SplitAtLineFeeds(const Text& text) {
  // Starting with one empty line means N line feeds give N + 1 entries: an empty text yields one
  // empty entry and a trailing line feed yields a trailing empty one. Only '\n' splits, so a '\r'
  // would stay inside a line.
  std::vector<Text> lines(1);
  for (char32_t c : text) {
    if (c == U'\n') {
      lines.emplace_back();
    } else {
      lines.back().push_back(c);
    }
  }
  return lines;
}

TEST_F(DialogsTest, InfoBoxShowsProductRevisionAndNotice) {
  app.InfoText = ComposeInfoText();
  const std::vector<Text> lines = SplitAtLineFeeds(app.InfoText);
  // The Info text must be exactly four lines: product, revision, a blank line and a notice that is
  // not empty.
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], U"Corvane Sartel Version v5.20");
  EXPECT_EQ(lines[1], U"Rev. 398323");
  EXPECT_EQ(lines[2], U"");
  EXPECT_FALSE(lines[3].empty());

  ShowInfo(app);
  ASSERT_EQ(tk.Messages().size(), 1u);
  EXPECT_EQ(tk.Messages()[0].title, U"Info");
  EXPECT_EQ(tk.Messages()[0].text, app.InfoText);
  EXPECT_EQ(tk.Messages()[0].buttons, MessageButtons::kOk);
}

// ShowLicence runs its own event loop and returns only when its window closes, so the tests act
// from the toolkit's idle handler while that loop waits.
class LicenceTest : public DialogsTest {
 protected:
  // Runs ShowLicence; `step` is called each time its loop waits, with the licence window's
  // number and its list's number, and the count of waits so far.
  void RunLicence(std::function<void(int window, int list, int wait)> step) {
    int waits = 0;
    // The handler captures the local `waits` by reference. It is removed once ShowLicence returns,
    // so no later idle call reaches the finished local.
    tk.SetIdleHandler([&] {
      const int window = LicenceWindow();
      step(window, LicenceList(window), waits++);
    });
    ShowLicence(app, kWindowMain);
    tk.SetIdleHandler(nullptr);
  }

  // The licence window takes a number from kFirstChosenNumber upward, while the fixed dialogs sit
  // below it. The function returns the first such open window, or -1 if there is none.
  int LicenceWindow() {
    for (int window : tk.OpenWindows()) {
      if (window >= kFirstChosenNumber) return window;
    }
    return -1;
  }
  int LicenceList(int window) {
    // Only the ten numbers from kFirstChosenNumber are searched for a gadget on that window; the
    // result is -1 if none is found.
    for (int gadget = kFirstChosenNumber; gadget < kFirstChosenNumber + 10; ++gadget) {
      if (tk.IsGadget(gadget) && tk.GadgetWindow(gadget) == window) return gadget;
    }
    return -1;
  }
};

TEST_F(LicenceTest, ShowsTheThirtyFourLinesUntilItsCloseBox) {
  RunLicence([&](int window, int list, int wait) {
    if (wait == 0) {
      ASSERT_NE(window, -1);
      EXPECT_EQ(tk.GetWindowTitle(window), U"Licence");
      EXPECT_EQ(tk.WindowFlags(window), kDialogFlags | kWindowResizable);
      EXPECT_EQ(tk.WindowParent(window), kNoParent);
      EXPECT_FALSE(tk.IsWindowEnabled(kWindowMain));
      const std::vector<Text> items = tk.GetListItems(list);
      EXPECT_EQ(items.size(), 34u);
      for (const Text& item : items) EXPECT_EQ(item.find_first_of(U"\r\n"), Text::npos);
      EXPECT_EQ(tk.GadgetGeometry(list), (Rect{0, 0, 600, 480}));
      // A click on the (disabled) main window's menu is swallowed; a resize takes the text along.
      tk.ResizeWindowByUser(window, 900, 700);
      // The main window is disabled, so this Info menu event must not reach ShowInfo. The empty
      // message list checked after the run proves it was swallowed.
      tk.PostEvent({EventKind::kMenu, kWindowMain, kMenuInfo, 0, 0});
    } else {
      // On the second wait the list has followed the user's resize to the new window size.
      EXPECT_EQ(tk.GadgetGeometry(list), (Rect{0, 0, 900, 700}));
      tk.ClickCloseBox(window);
    }
  });
  EXPECT_TRUE(tk.Messages().empty());
  EXPECT_TRUE(tk.IsWindowEnabled(kWindowMain));
  // After the close, only the main window is still open.
  EXPECT_EQ(tk.OpenWindows(), (std::vector<int>{kWindowMain}));
}

// Esc closes it as it closes the program's dialogs; Enter, with no button to press, does nothing.
TEST_F(LicenceTest, EscClosesIt) {
  RunLicence([&](int window, int, int wait) {
    if (wait == 0) {
      // The licence window has no button, so Enter is refused.
      EXPECT_FALSE(tk.PressEnter(window));
    } else {
      EXPECT_TRUE(tk.IsWindow(window));
      EXPECT_TRUE(tk.PressEscape(window));
    }
  });
  EXPECT_TRUE(tk.IsWindowEnabled(kWindowMain));
  EXPECT_EQ(tk.OpenWindows(), (std::vector<int>{kWindowMain}));
}

TEST_F(LicenceTest, RequestOfARunningGenerationIsHandledNotSwallowed) {
  const Text line = U"Generate Code Step 1 ...";
  GuiRequest request;
  request.Result = -1;
  // Param carries the address of the line to log. Result stays at -1 until the request has been
  // handled.
  request.Param = reinterpret_cast<intptr_t>(&line);
  RunLicence([&](int window, int, int wait) {
    if (wait == 0) {
      app.PostRequest(RequestLog, &request);
    } else {
      tk.ClickCloseBox(window);
    }
  });
  // The licence loop handled the request: Result became 0 and the line reached the main log.
  EXPECT_EQ(request.Result, 0);
  EXPECT_EQ(tk.GetListItems(kGadgetLog), (std::vector<Text>{line}));
  EXPECT_TRUE(tk.IsWindowEnabled(kWindowMain));
}

TEST_F(LicenceTest, ReplaceDialogOpenedMeanwhileKeepsTheMainWindowDisabled) {
  model.ListVanishedConst = {U"A"};
  model.ListAddedConst = {U"B"};
  GuiRequest request;
  request.Result = -1;
  request.Param = 6;
  RunLicence([&](int window, int, int wait) {
    if (wait == 0) {
      app.PostRequest(RequestOpenReplace, &request);
    } else {
      // The replace dialog that was opened by the request outlives the licence window.
      EXPECT_TRUE(tk.IsWindow(kWindowReplace));
      tk.ClickCloseBox(window);
    }
  });
  EXPECT_EQ(request.Result, -1);  // pending until the dialog answers
  EXPECT_TRUE(tk.IsWindow(kWindowReplace));
  // The replace dialog still holds the main window, so closing the licence must not re-enable it.
  // Result stays -1 until the dialog answers.
  EXPECT_FALSE(tk.IsWindowEnabled(kWindowMain));
  CancelReplace(app);
  // Cancelling the dialog sets Result to 2.
  EXPECT_EQ(request.Result, 2);
}

TEST_F(LicenceTest, ReplaceDialogOpenedMeanwhileTakesItsClicks) {
  model.ListVanishedConst = {U"A"};
  model.ListAddedConst = {U"B"};
  GuiRequest request;
  request.Result = -1;
  request.Param = 6;
  RunLicence([&](int window, int, int wait) {
    if (wait == 0) {
      app.PostRequest(RequestOpenReplace, &request);
    } else if (wait == 1) {
      ASSERT_TRUE(tk.IsWindow(kWindowReplace));
      // The old name is selected, then the new one; Bind pairs them and Continue answers the
      // request.
      EXPECT_TRUE(tk.ClickListItem(kGadgetOldList, 0));
      EXPECT_TRUE(tk.ClickListItem(kGadgetNewList, 0));
      EXPECT_TRUE(tk.ClickGadget(kGadgetBind));
      EXPECT_TRUE(tk.ClickGadget(kGadgetContinue));
    } else {
      tk.ClickCloseBox(window);
    }
  });
  EXPECT_EQ(request.Result, 0);
  EXPECT_EQ(tk.GetListItems(kGadgetTodoList), (std::vector<Text>{U"A > B"}));
  EXPECT_FALSE(tk.IsWindowEnabled(kWindowMain));  // the dialog still holds it
}

TEST_F(LicenceTest, WindowThatCannotOpenGivesTheOwnerBack) {
  // The next OpenWindow fails. The idle handler would post a close and set `waited` if ShowLicence
  // ever waited.
  tk.FailNextOpenWindow();
  bool waited = false;
  tk.SetIdleHandler([&] {
    waited = true;
    tk.PostEvent({EventKind::kCloseWindow, kFirstChosenNumber, -1, 0, 0});
  });
  ShowLicence(app, kWindowMain);
  // ShowLicence returns without waiting and enables the owner window again.
  EXPECT_FALSE(waited);
  EXPECT_TRUE(tk.IsWindowEnabled(kWindowMain));
  EXPECT_EQ(tk.OpenWindows(), (std::vector<int>{kWindowMain}));
}

}  // namespace
}  // namespace corvane
