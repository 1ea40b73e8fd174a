// The search-and-replace dialog on the headless toolkit, answering a request record of its own so
// that every reply (and every reply held back) can be read from the record.
#include "rename/replace_dialog.h"

#include <gtest/gtest.h>

#include <vector>

#include "app/app.h"
#include "app/numbers.h"
#include "platform/toolkit/headless/headless_toolkit.h"

namespace corvane {
namespace {

// Sentinel that `Open` writes into the record, so a test can tell "no reply yet" (-1) apart from
// the replies 0 and 2 that the dialog gives.
constexpr int64_t kNoReply = -1;

class ReplaceDialogTest : public ::testing::Test {
 protected:
  // `app` is declared after `tk`, `model` and `state`, so these are built before it. The main
  // window is opened first because the dialog is parented to it and disables it.
  ReplaceDialogTest() : app(tk, model, state) {
    tk.OpenWindow(kWindowMain, 0, 0, 800, 600, U"Main", kWindowTitleBar | kWindowCloseBox);
    model.ListVanishedConst = {U"A", U"B"};
    model.ListAddedConst = {U"C", U"D"};
  }

  // What the request channel does on RequestOpenReplace before it opens the dialog.
  void Open(int kind = 6) {
    // Resetting the record and `pending_answered` on each call lets one fixture open the dialog
    // several times in a loop, with each case starting unanswered.
    request.Result = kNoReply;
    app.PendingRequest = &request;
    app.pending_answered = false;
    OpenReplaceDialog(app, kind);
  }

  // Delivers the queued events to the dialog's handlers, as the handler table does.
  void Pump() {
    Event event;
    while (tk.PollEvent(event)) {
      // A close-box click on the dialog is routed to `CancelReplace`, which answers the record
      // with 2 but leaves the window open.
      if (event.kind == EventKind::kCloseWindow && event.window == kWindowReplace) {
        CancelReplace(app);
      } else if (event.kind == EventKind::kGadget) {
        // Every event on the old-name list goes only to `OldNameEvent`, whatever its type. So a
        // double-click there must bind through that handler, not through the branches below.
        if (event.object == kGadgetOldList) {
          OldNameEvent(app, event.type);
          continue;
        }
        const bool list = event.object >= kGadgetOldList && event.object <= kGadgetTodoList;
        if (list && event.type != kEventTypeLeftDoubleClick) continue;
        // Button events pass with any type. `BindSelected` and the other handlers check the type
        // themselves, as the ignored-type case below shows.
        if (event.object == kGadgetNewList || event.object == kGadgetBind) {
          BindSelected(app, event.type);
        }
        if (event.object == kGadgetTodoList || event.object == kGadgetRelease) {
          ReleaseSelected(app, event.type);
        }
        if (event.object == kGadgetContinue) ContinueReplace(app, event.type);
      }
    }
  }

  // Each helper reads the list's current items from the toolkit, in display order.
  std::vector<Text> Old() { return tk.GetListItems(kGadgetOldList); }
  std::vector<Text> New() { return tk.GetListItems(kGadgetNewList); }
  std::vector<Text> Todo() { return tk.GetListItems(kGadgetTodoList); }

  // `position` counts from 0 within the list's current items.
  void Select(int gadget, int position) { tk.SelectListItem(gadget, position); }

  HeadlessToolkit tk;
  SourceModel model;
  ProjectState state;
  App app;
  // The record that `app.PendingRequest` points to while the dialog is open. It lives as long as
  // the fixture.
  GuiRequest request;
};

using Texts = std::vector<Text>;

TEST_F(ReplaceDialogTest, OpensWithTheNamesAndTheLayout) {
  Open();
  // 770 x 400 is the first size. `ListsGrowWithTheWindow` shows the window never shrinks below it.
  EXPECT_EQ(tk.WindowGeometry(kWindowReplace).width, 770);
  EXPECT_EQ(tk.WindowGeometry(kWindowReplace).height, 400);
  EXPECT_EQ(tk.WindowFlags(kWindowReplace),
            kWindowTitleBar | kWindowCloseBox | kWindowResizable | kWindowScreenCentered);
  EXPECT_EQ(tk.WindowParent(kWindowReplace), kWindowMain);
  // The dialog is modal: the main window stays disabled until the dialog is closed.
  EXPECT_FALSE(tk.IsWindowEnabled(kWindowMain));
  struct Expected {
    int number;
    Rect geometry;
    const char32_t* text;
  };
  // Columns start at x = 10, 220 and 430, each 10 pixels past the previous list's right edge. The
  // button row sits 10 pixels below the lists.
  const Expected gadgets[] = {
      {12, {10, 10, 130, 20}, U"Old Entry"},
      {13, {220, 10, 120, 20}, U"New Entry"},
      {14, {430, 10, 110, 20}, U"Todo List"},
      {15, {10, 30, 200, 320}, U""},
      {16, {220, 30, 200, 320}, U""},
      {17, {430, 30, 330, 320}, U""},
      {18, {10, 360, 120, 30}, U"Bind"},
      {19, {150, 360, 120, 30}, U"Release"},
      {20, {640, 360, 120, 30}, U"Continue"},
      {25, {280, 365, 350, 20}, U"No rename recognised in the form code"},
  };
  for (const Expected& g : gadgets) {
    SCOPED_TRACE(g.number);
    EXPECT_EQ(tk.GadgetWindow(g.number), kWindowReplace);
    EXPECT_EQ(tk.GadgetGeometry(g.number), g.geometry);
    EXPECT_EQ(tk.GetGadgetText(g.number), g.text);
  }
  EXPECT_EQ(Old(), (Texts{U"A", U"B"}));
  EXPECT_EQ(New(), (Texts{U"C", U"D"}));
  EXPECT_TRUE(Todo().empty());
  EXPECT_EQ(request.Result, kNoReply);  // opening does not reply
}

// Long prefixed names need room: the lists grow with the window, the buttons stay below them;
// the window does not get smaller than its first size.
TEST_F(ReplaceDialogTest, ListsGrowWithTheWindow) {
  Open();
  // Worked example at 1500 x 700. List height is 700 - 80 = 620, and list space is 1500 - 40 =
  // 1460, twice the first 730. Each list therefore doubles: 400, 400, 660. Buttons drop to y = 700
  // - 40 = 660, Continue moves to x = 1500 - 130 = 1370, and the label fills 1370 - 10 - 280 =
  // 1080.
  tk.ResizeWindowByUser(kWindowReplace, 1500, 700);
  ResizeReplaceDialog(app);
  EXPECT_EQ(tk.GadgetGeometry(kGadgetOldList), (Rect{10, 30, 400, 620}));
  EXPECT_EQ(tk.GadgetGeometry(kGadgetNewList), (Rect{420, 30, 400, 620}));
  EXPECT_EQ(tk.GadgetGeometry(kGadgetTodoList), (Rect{830, 30, 660, 620}));
  EXPECT_EQ(tk.GadgetGeometry(kGadgetNewLabel).x, 420);
  EXPECT_EQ(tk.GadgetGeometry(kGadgetTodoLabel).x, 830);
  EXPECT_EQ(tk.GadgetGeometry(kGadgetBind), (Rect{10, 660, 120, 30}));
  EXPECT_EQ(tk.GadgetGeometry(kGadgetContinue), (Rect{1370, 660, 120, 30}));
  EXPECT_EQ(tk.GadgetGeometry(kGadgetRecognisedLabel), (Rect{280, 665, 1080, 20}));
  // A size below the first is not kept: every geometry returns to its first value.
  tk.ResizeWindowByUser(kWindowReplace, 300, 200);
  ResizeReplaceDialog(app);
  EXPECT_EQ(tk.WindowGeometry(kWindowReplace).width, 770);
  EXPECT_EQ(tk.GadgetGeometry(kGadgetTodoList), (Rect{430, 30, 330, 320}));
  EXPECT_EQ(tk.GadgetGeometry(kGadgetContinue), (Rect{640, 360, 120, 30}));
}

TEST_F(ReplaceDialogTest, TitleNamesTheKind) {
  const std::pair<int, const char32_t*> cases[] = {
      {1, U"Search and Replace - Window"},   {2, U"Search and Replace - MenuBar"},
      {3, U"Search and Replace - MenuItem"}, {4, U"Search and Replace - StatusBar"},
      {5, U"Search and Replace - ToolBar"},  {6, U"Search and Replace - Gadget"},
  };
  for (const auto& [kind, title] : cases) {
    // Kinds 1 to 6 each pick a title suffix, and `Open` is reopened per case with the same record
    // reset.
    Open(kind);
    EXPECT_EQ(tk.GetWindowTitle(kWindowReplace), title);
  }
}

TEST_F(ReplaceDialogTest, BindTakesBothSelections) {
  Open();
  Select(kGadgetOldList, 0);
  Select(kGadgetNewList, 1);
  tk.ClickGadget(kGadgetBind);
  Pump();
  // Old position 0 is A and new position 1 is D. The pair is written "old > new", and both names
  // leave their lists.
  EXPECT_EQ(Todo(), (Texts{U"A > D"}));
  EXPECT_EQ(Old(), (Texts{U"B"}));
  EXPECT_EQ(New(), (Texts{U"C"}));
  EXPECT_EQ(TodoListItems(app), (Texts{U"A > D"}));
}

TEST_F(ReplaceDialogTest, DoubleClickInEitherListBinds) {
  for (int list : {kGadgetOldList, kGadgetNewList}) {
    SCOPED_TRACE(list);
    Open();
    Select(kGadgetOldList, 1);
    Select(kGadgetNewList, 0);
    // The double-clicked item is the one already selected in that list, so both routes bind B with
    // C.
    tk.DoubleClickListItem(list, list == kGadgetOldList ? 1 : 0);
    Pump();
    EXPECT_EQ(Todo(), (Texts{U"B > C"}));
    EXPECT_EQ(Old(), (Texts{U"A"}));
    EXPECT_EQ(New(), (Texts{U"D"}));
  }
}

TEST_F(ReplaceDialogTest, BindWithoutBothSelectionsOrTwiceChangesNothing) {
  // Duplicate names check that binding removes one entry, not every equal one.
  model.ListVanishedConst = {U"A", U"A"};
  model.ListAddedConst = {U"D", U"D"};
  Open();
  BindSelected(app, kEventTypeLeftClick);
  Select(kGadgetOldList, 0);
  // With only the old list selected, nothing is bound.
  BindSelected(app, kEventTypeLeftClick);
  EXPECT_TRUE(Todo().empty());
  Select(kGadgetNewList, 0);
  BindSelected(app, kEventTypeLeftClick);
  ASSERT_EQ(Todo(), (Texts{U"A > D"}));
  // The same pair once more: already bound, both names stay where they are.
  Select(kGadgetOldList, 0);
  Select(kGadgetNewList, 0);
  BindSelected(app, kEventTypeLeftClick);
  EXPECT_EQ(Todo(), (Texts{U"A > D"}));
  EXPECT_EQ(Old(), (Texts{U"A"}));
  EXPECT_EQ(New(), (Texts{U"D"}));
  // Other event types are ignored.
  BindSelected(app, 1);
  EXPECT_EQ(Old(), (Texts{U"A"}));
}

TEST_F(ReplaceDialogTest, ReleaseAppendsTheNamesAtTheEnd) {
  for (bool double_click : {false, true}) {
    SCOPED_TRACE(double_click);
    Open();
    Select(kGadgetOldList, 0);
    Select(kGadgetNewList, 1);
    BindSelected(app, kEventTypeLeftClick);
    ReleaseSelected(app, kEventTypeLeftClick);  // no selection in the Todo List: nothing
    ASSERT_EQ(Todo(), (Texts{U"A > D"}));
    if (double_click) {
      tk.DoubleClickListItem(kGadgetTodoList, 0);
    } else {
      tk.ClickListItem(kGadgetTodoList, 0);
      tk.ClickGadget(kGadgetRelease);
    }
    Pump();
    EXPECT_TRUE(Todo().empty());
    // Released names are appended at the end of their lists rather than restored to their old
    // places: A now follows B. D lands after C, which only here matches the first order.
    EXPECT_EQ(Old(), (Texts{U"B", U"A"}));
    EXPECT_EQ(New(), (Texts{U"C", U"D"}));
  }
}

TEST_F(ReplaceDialogTest, ContinueWithEverythingBoundRepliesAtOnce) {
  // With a single old name bound, no old name is left unbound. Continue therefore replies 0
  // without asking.
  model.ListVanishedConst = {U"A"};
  Open();
  Select(kGadgetOldList, 0);
  Select(kGadgetNewList, 0);
  tk.ClickGadget(kGadgetBind);
  tk.ClickGadget(kGadgetContinue);
  Pump();
  EXPECT_EQ(request.Result, 0);
  EXPECT_TRUE(app.pending_answered);
  EXPECT_TRUE(tk.Messages().empty());
  EXPECT_TRUE(tk.IsWindow(kWindowReplace));  // the worker closes it after reading the pairs
  EXPECT_EQ(TodoListItems(app), (Texts{U"A > C"}));
}

TEST_F(ReplaceDialogTest, ContinueWithUnboundNamesAsks) {
  struct Case {
    MessageResult answer;
    int64_t result;
  };
  // Yes replies 0 and Cancel replies 2. No gives no reply, so the dialog stays open for more
  // binding.
  const Case cases[] = {
      {MessageResult::kYes, 0},
      {MessageResult::kNo, kNoReply},
      {MessageResult::kCancel, 2},
  };
  for (const Case& c : cases) {
    Open();
    // Messages accumulate across loop iterations, so each case counts from the number shown before
    // it.
    const size_t shown = tk.Messages().size();
    tk.QueueMessageAnswer(c.answer);
    tk.ClickGadget(kGadgetContinue);
    Pump();
    ASSERT_EQ(tk.Messages().size(), shown + 1);
    const MessageRecord& question = tk.Messages().back();
    EXPECT_EQ(question.title, U"Info");
    EXPECT_EQ(question.text, U"Some old constants not to bind! Continue?");
    EXPECT_EQ(question.buttons, MessageButtons::kYesNoCancel);
    // Return must not drop the names: No keeps the dialog open.
    EXPECT_TRUE(question.labels.no_is_default);
    EXPECT_EQ(request.Result, c.result);
    // `pending_answered` becomes true exactly when a reply was written.
    EXPECT_EQ(app.pending_answered, c.result != kNoReply);
    EXPECT_EQ(Old(), (Texts{U"A", U"B"}));
    EXPECT_TRUE(tk.IsWindow(kWindowReplace));
  }  // Return presses No: the names stay for binding.
  Open();
  // Return takes the default button, and the question makes No the default.
  tk.QueueMessageReturn();
  tk.ClickGadget(kGadgetContinue);
  Pump();
  EXPECT_EQ(tk.Messages().back().result, MessageResult::kNo);
  EXPECT_EQ(request.Result, kNoReply);
}

// The renames the form code shows wait in the "Todo List"; the user releases any that is wrong,
// and selecting an old name selects its likeliest new one.
TEST_F(ReplaceDialogTest, RecognisedRenamesArePreBoundAndLikelyNamesSelected) {
  model.ListVanishedConst = {U"A", U"B", U"E"};
  model.ListAddedConst = {U"C", U"D", U"F", U"G"};
  model.ListRecognised = {{U"A", U"D", 6}, {U"E", U"F", 6}};
  model.ListLikely = {{U"B", {U"G", U"C"}}};
  Open();
  EXPECT_EQ(Todo(), (Texts{U"A > D", U"E > F"}));
  EXPECT_EQ(Old(), (Texts{U"B"}));
  EXPECT_EQ(New(), (Texts{U"C", U"G"}));
  // With two recognised renames the label reads "2 renames"; with one it reads "1 rename", as
  // checked at the end.
  EXPECT_EQ(tk.GetGadgetText(kGadgetRecognisedLabel), U"2 renames recognised (same creation line)");
  tk.ClickListItem(kGadgetOldList, 0);
  Pump();
  EXPECT_EQ(tk.GetListSelected(kGadgetNewList), 1);  // G, the likeliest
  // A released pair's old name selects its recognised new name again.
  Select(kGadgetTodoList, 0);
  tk.ClickGadget(kGadgetRelease);
  Pump();
  // Releasing "A > D" appends A to the old list and D to the new list.
  EXPECT_EQ(Old(), (Texts{U"B", U"A"}));
  EXPECT_EQ(New(), (Texts{U"C", U"G", U"D"}));
  tk.ClickListItem(kGadgetOldList, 1);
  Pump();
  // A, now at old position 1, selects D at new position 2, its recognised partner.
  EXPECT_EQ(tk.GetListSelected(kGadgetNewList), 2);
  // Selecting B and pressing Bind binds it to the name selected for it.
  tk.ClickListItem(kGadgetOldList, 0);
  Pump();
  tk.ClickGadget(kGadgetBind);
  Pump();
  // Bind uses B's selected likely name G, and the new pair follows "E > F".
  EXPECT_EQ(TodoListItems(app), (Texts{U"E > F", U"B > G"}));
  model.ListRecognised = {{U"A", U"D", 6}};
  Open();
  EXPECT_EQ(tk.GetGadgetText(kGadgetRecognisedLabel), U"1 rename recognised (same creation line)");
}

TEST_F(ReplaceDialogTest, CloseBoxCancelsButLeavesTheWindowToTheWorker) {
  Open();
  tk.ClickCloseBox(kWindowReplace);
  Pump();
  // The close box replies 2, but the window stays until the worker calls `CloseReplaceDialog`,
  // which also re-enables the main window.
  EXPECT_EQ(request.Result, 2);
  EXPECT_TRUE(tk.IsWindow(kWindowReplace));
  CloseReplaceDialog(app);
  EXPECT_FALSE(tk.IsWindow(kWindowReplace));
  EXPECT_TRUE(tk.IsWindowEnabled(kWindowMain));
}

TEST_F(ReplaceDialogTest, DialogThatCannotOpenCancelsTheRunInsteadOfHanging) {
  // When the window cannot open, the record is answered with 2 at once and the main window stays
  // enabled.
  tk.FailNextOpenWindow();
  Open();
  EXPECT_FALSE(tk.IsWindow(kWindowReplace));
  EXPECT_EQ(request.Result, 2);
  EXPECT_TRUE(app.pending_answered);
  EXPECT_TRUE(tk.IsWindowEnabled(kWindowMain));
}

// Between a reply and the worker's closing request, neither "Continue" nor the close box may
// answer the record again (it no longer exists once the worker woke).
TEST_F(ReplaceDialogTest, NoSecondReplyAfterTheFirst) {
  for (bool first_by_close_box : {false, true}) {
    SCOPED_TRACE(first_by_close_box);
    // An empty old list makes Continue reply at once, so both branches give a first reply without
    // a question.
    model.ListVanishedConst = {};
    Open();
    if (first_by_close_box) {
      tk.ClickCloseBox(kWindowReplace);
    } else {
      tk.ClickGadget(kGadgetContinue);
    }
    Pump();
    ASSERT_NE(request.Result, kNoReply);
    // Clearing `Result` makes any second write visible.
    request.Result = kNoReply;
    tk.ClickGadget(kGadgetContinue);
    tk.ClickCloseBox(kWindowReplace);
    Pump();
    EXPECT_EQ(request.Result, kNoReply);
    EXPECT_TRUE(tk.Messages().empty());
  }
}

TEST_F(ReplaceDialogTest, LateContinueWithUnboundNamesDoesNotAskAgain) {
  Open();
  tk.ClickCloseBox(kWindowReplace);
  Pump();
  // The first reply came from the close box. A later Continue, even with A and B unbound, shows no
  // question and writes nothing.
  request.Result = kNoReply;
  tk.QueueMessageAnswer(MessageResult::kYes);
  tk.ClickGadget(kGadgetContinue);
  Pump();
  EXPECT_EQ(request.Result, kNoReply);
  EXPECT_TRUE(tk.Messages().empty());
}

}  // namespace
}  // namespace corvane
