/*
 * Holds a shared contract that any toolkit must meet, run through a ToolkitPlayer that supplies
 * the toolkit and plays user input on it. SetUp builds the player from the test parameter, and
 * when none can start it fails under CI and skips elsewhere; windows opened through Open are
 * closed again in TearDown. TakeReported posts a marker event and drains the queue up to it,
 * keeping only input kinds, so each check sees exactly what the preceding input produced.
 * BuildDialog prepares the standard dialog that many tests drive. The tests cover input reports,
 * disabled state, message box answers, list and tree edits, numbering, splitters, timers,
 * cross-thread posting and folder watching.
 */
#include "toolkit_contract.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string_view>
#include <thread>

#include "test_util.h"

namespace corvane {

// Returns true when CI is set to anything other than the empty text, "false" or "0": "true" or "1"
// give true, and an unset variable gives false.
bool DisplayRequired() {
  const char* ci = std::getenv("CI");
  if (ci == nullptr) return false;
  const std::string_view value(ci);
  return !value.empty() && value != "false" && value != "0";
}

// gtest finds these PrintTo overloads by argument-dependent lookup in corvane and uses them to
// show Reported and Rect values in failure messages.
void PrintTo(const Reported& reported, std::ostream* out) {
  *out << "{kind " << static_cast<int>(reported.kind) << ", window " << reported.window
       << ", object " << reported.object << ", type " << reported.type << "}";
}

void PrintTo(const Rect& rect, std::ostream* out) {
  *out << "{" << rect.x << ", " << rect.y << ", " << rect.width << ", " << rect.height << "}";
}

namespace {

// The event type of the sentinel event posted by TakeReported and by the timer, cross-thread and
// watchdog code. It is matched only together with kind kOther.
constexpr int kMarker = 0x7ffd;

// Decides which kinds count as reported input. Timer, size, folder and none events are dropped, so
// a check does not depend on when a timer fires.
bool IsInput(const Event& event) {
  switch (event.kind) {
    case EventKind::kMenu:
    case EventKind::kGadget:
    case EventKind::kCloseWindow:
    case EventKind::kOther:
      return true;
    default:
      return false;
  }
}

// Drops the event's data, which the comparisons never check.
Reported Of(const Event& event) { return {event.kind, event.window, event.object, event.type}; }

}  // namespace

// The parameter is a factory, and a null player means the toolkit could not start. Under CI that
// is a failure, elsewhere the test is skipped; FAIL returns from SetUp, so the skip is not reached
// after it.
void ToolkitContract::SetUp() {
  player_ = GetParam()();
  if (player_ != nullptr) return;
  if (DisplayRequired()) FAIL() << "the toolkit cannot start: no display";
  GTEST_SKIP() << "the toolkit cannot start: no display";
}

// There is nothing to undo when SetUp found no player. Every number Open recorded is closed,
// including failed or already closed ones, since CloseWindow on a missing number does nothing (see
// 77 below). Settle and the PollEvent loop then drain, without blocking, whatever the closes
// queued.
void ToolkitContract::TearDown() {
  if (player_ == nullptr) return;
  for (int window : opened_) tk().CloseWindow(window);
  player_->Settle();
  Event ignored;
  while (tk().PollEvent(ignored)) {
  }
}

// Every window opens at 10, 10. The returned number is recorded even when it is kNoObject, so
// TearDown tries to close everything this fixture opened.
int ToolkitContract::Open(int number, int width, int height, const Text& title, int flags,
                          int parent) {
  const int window = tk().OpenWindow(number, 10, 10, width, height, title, flags, parent);
  opened_.push_back(window);
  return window;
}

// Input reaches the queue while it is played, so a marker posted now comes after all of it.
std::vector<Reported> ToolkitContract::TakeReported() {
  tk().PostEvent({EventKind::kOther, -1, -1, kMarker, 0});
  std::vector<Reported> reported;
  for (;;) {
    const Event event = tk().WaitEvent();
    if (event.kind == EventKind::kNone) break;  // cannot happen while the marker is queued
    // The marker must be recognised here before IsInput runs, because kind kOther counts as input
    // there.
    if (event.kind == EventKind::kOther && event.type == kMarker) break;
    // Only input kinds are kept, and timer or other non-input events queued meanwhile are skipped.
    if (IsInput(event)) reported.push_back(Of(event));
  }
  return reported;
}

namespace {

// A window without kWindowCloseBox reports no close-box click, as a test below checks, so dialogs
// that must report closing use this pair.
constexpr int kDialogFlags = kWindowTitleBar | kWindowCloseBox;

// Numbers of the dialog most tests use.
constexpr int kDialog = 1;
constexpr int kCheckBox = 11;
constexpr int kButton = 12;
constexpr int kList = 13;
constexpr int kLabel = 14;
// The menu item and the toolbar button both report as kMenu with their number as object, so
// distinct numbers 5 and 6 keep the two cases apart.
constexpr int kMenuItem = 5;
constexpr int kToolButton = 6;

}  // namespace

// A dialog with every kind of input the app reads: check box, button, list, text label, a menu
// item and a toolbar button.
void ToolkitContract::BuildDialog() {
  // Each creation must return the fixed number it asked for. An ASSERT here ends only BuildDialog,
  // which is why callers wrap it in ASSERT_NO_FATAL_FAILURE.
  ASSERT_EQ(Open(kDialog, 400, 300, U"Contract", kDialogFlags), kDialog);
  ASSERT_EQ(tk().CheckBoxGadget(kCheckBox, kDialog, 10, 10, 200, 24, U"Parend"), kCheckBox);
  ASSERT_EQ(tk().ButtonGadget(kButton, kDialog, 10, 40, 100, 30, U"Start"), kButton);
  ASSERT_EQ(tk().ListViewGadget(kList, kDialog, 10, 80, 200, 120), kList);
  ASSERT_EQ(tk().TextGadget(kLabel, kDialog, 10, 210, 200, 20, U"A & B"), kLabel);
  for (const char32_t* item : {U"a", U"b"}) tk().AppendListItem(kList, item);
  ASSERT_TRUE(tk().CreateImageMenu(0, kDialog));
  tk().MenuTitle(U"&File");
  tk().MenuItem(kMenuItem, U"&Load");
  // 16x16 pixels at four bytes each, so the data fits exactly. The toolkit chooses the image's
  // number.
  const std::vector<uint8_t> pixels(16 * 16 * 4, 200);
  const int image = tk().CreateImage(kAnyNumber, 16, 16, pixels);
  ASSERT_NE(image, kNoObject);
  ASSERT_TRUE(tk().CreateToolBar(0, kDialog));
  tk().ToolBarImageButton(kToolButton, image);
  // Settle followed by TakeReported discards anything that building the dialog queued, so each
  // test starts from an empty report.
  player_->Settle();
  TakeReported();
}

namespace {

// Each case plays one input and must yield exactly that one report, with the dialog's number as
// window and the gadget, menu item or button number as object.
TEST_P(ToolkitContract, InputIsReportedWithItsWindowAndNumber) {
  ASSERT_NO_FATAL_FAILURE(BuildDialog());
  const struct {
    const char* input;
    std::function<void()> play;
    Reported expected;
  } cases[] = {
      {"check box",
       [this] { user().ClickGadget(kCheckBox); },
       {EventKind::kGadget, kDialog, kCheckBox, kEventTypeLeftClick}},
      {"button",
       [this] { user().ClickGadget(kButton); },
       {EventKind::kGadget, kDialog, kButton, kEventTypeLeftClick}},
      {"list item",
       [this] { user().ClickListItem(kList, 1, false); },
       {EventKind::kGadget, kDialog, kList, kEventTypeLeftClick}},
      {"list item twice",
       [this] { user().ClickListItem(kList, 0, true); },
       {EventKind::kGadget, kDialog, kList, kEventTypeLeftDoubleClick}},
      {"menu item",
       [this] { user().ChooseMenuItem(kDialog, kMenuItem); },
       {EventKind::kMenu, kDialog, kMenuItem, 0}},
      {"toolbar button",
       [this] { user().ClickToolBarButton(kDialog, kToolButton); },
       {EventKind::kMenu, kDialog, kToolButton, 0}},
      {"close box",
       [this] { user().ClickCloseBox(kDialog); },
       {EventKind::kCloseWindow, kDialog, -1, 0}},
  };
  for (const auto& c : cases) {
    c.play();
    EXPECT_EQ(TakeReported(), std::vector<Reported>{c.expected}) << c.input;
  }
  // The check box toggled before it reported; the list selected the item clicked last; the close
  // box only reports, the window stays until the app closes it.
  EXPECT_EQ(tk().GetCheckBoxState(kCheckBox), 1);
  // The last list input was the double click on item 0, so the selection is 0 and not 1.
  EXPECT_EQ(tk().GetListSelected(kList), 0);
  EXPECT_TRUE(tk().IsWindow(kDialog));

  // A text label reports no clicks; a window without a close box reports no close.
  user().ClickGadget(kLabel);
  ASSERT_EQ(Open(2, 200, 100, U"No close box", kWindowTitleBar), 2);
  user().ClickCloseBox(2);
  EXPECT_EQ(TakeReported(), std::vector<Reported>{});
  EXPECT_TRUE(tk().IsWindow(2));
}

TEST_P(ToolkitContract, DialogKeysClickTheDefaultButtonAndReportTheCloseBox) {
  ASSERT_NO_FATAL_FAILURE(BuildDialog());
  user().PressKey(kDialog, DialogKey::kEnter);  // before SetDialogKeys: nothing
  user().PressKey(kDialog, DialogKey::kEscape);
  EXPECT_EQ(TakeReported(), std::vector<Reported>{});
  // SetDialogKeys makes Enter click kButton and makes Escape report a close for the dialog, in the
  // order the keys were pressed.
  tk().SetDialogKeys(kDialog, kButton);
  user().PressKey(kDialog, DialogKey::kEnter);
  user().PressKey(kDialog, DialogKey::kEscape);
  EXPECT_EQ(TakeReported(),
            (std::vector<Reported>{{EventKind::kGadget, kDialog, kButton, kEventTypeLeftClick},
                                   {EventKind::kCloseWindow, kDialog, -1, 0}}));
  // A disabled button or window takes no key.
  tk().DisableGadget(kButton, true);
  user().PressKey(kDialog, DialogKey::kEnter);
  tk().DisableGadget(kButton, false);
  tk().DisableWindow(kDialog, true);
  user().PressKey(kDialog, DialogKey::kEnter);
  user().PressKey(kDialog, DialogKey::kEscape);
  tk().DisableWindow(kDialog, false);
  EXPECT_EQ(TakeReported(), std::vector<Reported>{});
  EXPECT_TRUE(tk().IsWindow(kDialog));
}

// Yes and No are answers; a box closed without one (Esc, close box) is Cancel, so that a question
// put away never counts as No.
TEST_P(ToolkitContract, YesNoBoxClosedWithoutAnAnswerIsCancel) {
  const struct {
    BoxAnswer answer;
    MessageResult expected;
  } cases[] = {{BoxAnswer::kYes, MessageResult::kYes},
               {BoxAnswer::kNo, MessageResult::kNo},
               {BoxAnswer::kEscape, MessageResult::kCancel}};
  for (const auto& c : cases) {
    // Each answer is arranged before its box is shown, and the value cast to int names the failing
    // case.
    user().AnswerNextMessageBox(c.answer);
    EXPECT_EQ(tk().MessageRequester(U"Frage", U"Aktuelles Projekt speichern?",
                                    MessageButtons::kYesNo, {U"&Yes", U"&No"}),
              c.expected)
        << static_cast<int>(c.answer);
  }
  // An OK box closed with Esc gives kOk and not kCancel; only the question boxes above turn a box
  // put away into Cancel.
  user().AnswerNextMessageBox(BoxAnswer::kEscape);
  EXPECT_EQ(tk().MessageRequester(U"Info", U"Done.", MessageButtons::kOk), MessageResult::kOk);
}

// Return presses the default button: Yes, or No for a question whose Yes discards something.
TEST_P(ToolkitContract, ReturnPressesYesOrTheDefaultNo) {
  for (const bool no_is_default : {false, true}) {
    // Default labels, with only no_is_default varied: false expects kYes and true expects kNo.
    ButtonLabels labels;
    labels.no_is_default = no_is_default;
    user().AnswerNextMessageBox(BoxAnswer::kReturn);
    EXPECT_EQ(tk().MessageRequester(U"Info", U"Some old constants not to bind! Continue?",
                                    MessageButtons::kYesNoCancel, labels),
              no_is_default ? MessageResult::kNo : MessageResult::kYes);
  }
}

TEST_P(ToolkitContract, DisabledWindowOrGadgetIgnoresInput) {
  ASSERT_NO_FATAL_FAILURE(BuildDialog());
  // With the window disabled, every input below is refused, yet each gadget keeps its own enabled
  // state.
  tk().DisableWindow(kDialog, true);
  EXPECT_FALSE(tk().IsWindowEnabled(kDialog));
  EXPECT_TRUE(tk().IsGadgetEnabled(kButton));  // the gadget's own state
  const std::pair<const char*, std::function<void()>> inputs[] = {
      {"check box", [this] { user().ClickGadget(kCheckBox); }},
      {"button", [this] { user().ClickGadget(kButton); }},
      {"list item", [this] { user().ClickListItem(kList, 1, false); }},
      {"list item twice", [this] { user().ClickListItem(kList, 1, true); }},
      {"menu item", [this] { user().ChooseMenuItem(kDialog, kMenuItem); }},
      {"toolbar button", [this] { user().ClickToolBarButton(kDialog, kToolButton); }},
      {"close box", [this] { user().ClickCloseBox(kDialog); }},
  };
  for (const auto& [input, play] : inputs) {
    play();
    EXPECT_EQ(TakeReported(), std::vector<Reported>{}) << input;
  }
  // The refused clicks changed nothing: the check box stays off and no list item is selected.
  EXPECT_EQ(tk().GetCheckBoxState(kCheckBox), 0);
  EXPECT_EQ(tk().GetListSelected(kList), -1);

  // A dialog over the disabled window takes input: every dialog of the app works so.
  ASSERT_EQ(Open(2, 200, 100, U"Dialog", kDialogFlags, kDialog), 2);
  EXPECT_TRUE(tk().IsWindowEnabled(2));
  user().ClickCloseBox(2);
  EXPECT_EQ(TakeReported(), (std::vector<Reported>{{EventKind::kCloseWindow, 2, -1, 0}}));

  // The application menu's Quit still works, as the macOS menu does while a dialog is open.
  user().ChooseApplicationMenuItem(kDialog, kMenuQuit);
  const std::vector<Reported> quit = TakeReported();
  ASSERT_EQ(quit.size(), 1u);
  EXPECT_EQ(quit[0].kind, EventKind::kMenu);
  EXPECT_EQ(quit[0].object, kMenuQuit);

  // Enabled again, the window takes input; a disabled gadget in it still ignores its own.
  tk().DisableWindow(kDialog, false);
  EXPECT_TRUE(tk().IsWindowEnabled(kDialog));
  // The window is enabled but these three gadgets are not, so of the four inputs only the menu
  // item reports.
  for (int gadget : {kCheckBox, kButton, kList}) tk().DisableGadget(gadget, true);
  EXPECT_FALSE(tk().IsGadgetEnabled(kCheckBox));
  user().ClickGadget(kCheckBox);
  user().ClickGadget(kButton);
  user().ClickListItem(kList, 0, false);
  user().ChooseMenuItem(kDialog, kMenuItem);
  EXPECT_EQ(TakeReported(), (std::vector<Reported>{{EventKind::kMenu, kDialog, kMenuItem, 0}}));
  EXPECT_EQ(tk().GetCheckBoxState(kCheckBox), 0);
  EXPECT_EQ(tk().GetListSelected(kList), -1);
  tk().DisableGadget(kButton, false);
  user().ClickGadget(kButton);
  EXPECT_EQ(TakeReported(),
            (std::vector<Reported>{{EventKind::kGadget, kDialog, kButton, kEventTypeLeftClick}}));
}

// Each step applies an edit, then checks the whole list, its count, the selection and the selected
// item's text. Trace: inserting at the selected position 2 pushes b to 3 and the selection with
// it. Edits after the selection leave it alone, and removing the selected item clears the
// selection to -1.
TEST_P(ToolkitContract, ListSelectionFollowsItsItem) {
  ASSERT_EQ(Open(0, 300, 200, U"Lists", kWindowTitleBar), 0);
  const int list = tk().ListViewGadget(kAnyNumber, 0, 0, 0, 300, 200);
  ASSERT_GE(list, kFirstChosenNumber);
  for (const char32_t* item : {U"a", U"b", U"c"}) tk().AppendListItem(list, item);
  EXPECT_EQ(tk().GetListSelected(list), -1);
  tk().SelectListItem(list, 1);

  using Items = std::vector<Text>;
  const struct {
    const char* edit;
    std::function<void(Toolkit&)> apply;
    Items items;
    int selected;
  } steps[] = {
      {"insert before the selection", [&](Toolkit& t) { t.InsertListItem(list, 0, U"x"); },
       Items{U"x", U"a", U"b", U"c"}, 2},
      {"insert after it", [&](Toolkit& t) { t.InsertListItem(list, 3, U"y"); },
       Items{U"x", U"a", U"b", U"y", U"c"}, 2},
      {"insert at its place", [&](Toolkit& t) { t.InsertListItem(list, 2, U"z"); },
       Items{U"x", U"a", U"z", U"b", U"y", U"c"}, 3},
      {"insert out of range appends",
       [&](Toolkit& t) {
         // Both 99 (past the end) and -1 append, in call order.
         t.InsertListItem(list, 99, U"e");
         t.InsertListItem(list, -1, U"f");
       },
       Items{U"x", U"a", U"z", U"b", U"y", U"c", U"e", U"f"}, 3},
      {"remove before it", [&](Toolkit& t) { t.RemoveListItem(list, 0); },
       Items{U"a", U"z", U"b", U"y", U"c", U"e", U"f"}, 2},
      {"remove after it", [&](Toolkit& t) { t.RemoveListItem(list, 5); },
       Items{U"a", U"z", U"b", U"y", U"c", U"f"}, 2},
      {"remove out of range",
       [&](Toolkit& t) {
         // With six items, position 6 is already past the end, so neither remove does anything.
         t.RemoveListItem(list, 6);
         t.RemoveListItem(list, -1);
       },
       Items{U"a", U"z", U"b", U"y", U"c", U"f"}, 2},
      {"new text for it", [&](Toolkit& t) { t.SetListItemText(list, 2, U"ä€𝄞"); },
       Items{U"a", U"z", U"ä€𝄞", U"y", U"c", U"f"}, 2},
      {"new text out of range", [&](Toolkit& t) { t.SetListItemText(list, 6, U"no"); },
       Items{U"a", U"z", U"ä€𝄞", U"y", U"c", U"f"}, 2},
      {"remove it", [&](Toolkit& t) { t.RemoveListItem(list, 2); },
       Items{U"a", U"z", U"y", U"c", U"f"}, -1},
      {"insert without a selection", [&](Toolkit& t) { t.InsertListItem(list, 0, U"w"); },
       Items{U"w", U"a", U"z", U"y", U"c", U"f"}, -1},
      {"select out of range",
       [&](Toolkit& t) {
         t.SelectListItem(list, 1);
         // Selecting a missing position clears the selection made one call earlier.
         t.SelectListItem(list, 6);
       },
       Items{U"w", U"a", U"z", U"y", U"c", U"f"}, -1},
      {"select -1",
       [&](Toolkit& t) {
         t.SelectListItem(list, 2);
         t.SelectListItem(list, -1);
       },
       Items{U"w", U"a", U"z", U"y", U"c", U"f"}, -1},
      {"append after the selected last item",
       [&](Toolkit& t) {
         t.SelectListItem(list, 5);
         // Appending after the selected last item leaves the selection on position 5.
         t.AppendListItem(list, U"g");
       },
       Items{U"w", U"a", U"z", U"y", U"c", U"f", U"g"}, 5},
      {"clear", [&](Toolkit& t) { t.ClearList(list); }, Items{}, -1},
  };
  for (const auto& step : steps) {
    step.apply(tk());
    EXPECT_EQ(tk().GetListItems(list), step.items) << step.edit;
    EXPECT_EQ(tk().CountListItems(list), static_cast<int>(step.items.size())) << step.edit;
    EXPECT_EQ(tk().GetListSelected(list), step.selected) << step.edit;
    if (step.selected >= 0) {
      // Reading the text at the selected position checks that the selection points at the right
      // item and not only at a plausible number.
      EXPECT_EQ(tk().GetListItemText(list, step.selected), step.items[step.selected]) << step.edit;
    }
  }
}

TEST_P(ToolkitContract, WindowsNumbersAndMissingObjects) {
  // Two windows opened with kAnyNumber get different numbers, both at or above kFirstChosenNumber.
  const int chosen = Open(kAnyNumber, 200, 100, U"Chosen", kWindowTitleBar);
  EXPECT_GE(chosen, kFirstChosenNumber);
  EXPECT_NE(Open(kAnyNumber, 200, 100, U"Chosen too", kWindowTitleBar), chosen);

  // A fixed number in use replaces that window, its gadgets with it.
  ASSERT_EQ(Open(2, 200, 100, U"First", kWindowTitleBar), 2);
  ASSERT_EQ(tk().ButtonGadget(20, 2, 0, 0, 50, 20, U"old"), 20);
  ASSERT_EQ(Open(2, 220, 120, U"Second", kWindowTitleBar), 2);
  EXPECT_EQ(tk().GetWindowTitle(2), U"Second");
  EXPECT_EQ(tk().WindowInnerWidth(2), 220);
  EXPECT_EQ(tk().WindowInnerHeight(2), 120);
  // Gadget 20 went with the replaced window, so reading its text gives the empty text.
  EXPECT_EQ(tk().GetGadgetText(20), U"");
  tk().SetWindowTitle(2, U"Datei überschreiben?");
  EXPECT_EQ(tk().GetWindowTitle(2), U"Datei überschreiben?");

  // Gadget numbers are program-wide: the same number in another window replaces the gadget.
  ASSERT_EQ(Open(4, 200, 100, U"Other", kWindowTitleBar), 4);
  ASSERT_EQ(tk().ButtonGadget(21, 2, 0, 0, 50, 20, U"in 2"), 21);
  ASSERT_EQ(tk().TextGadget(21, 4, 0, 0, 50, 20, U"in 4"), 21);
  EXPECT_EQ(tk().GetGadgetText(21), U"in 4");

  // A child window closes with its parent, and every gadget of both goes.
  ASSERT_EQ(Open(3, 100, 80, U"Child", kWindowTitleBar, 2), 3);
  ASSERT_EQ(tk().ListViewGadget(22, 3, 0, 0, 100, 80), 22);
  tk().AppendListItem(22, U"item");
  // Window 3 is a child of 2, so it closes too and takes list 22 with it. Gadget 21 was replaced
  // by the text gadget in window 4, so it survives.
  tk().CloseWindow(2);
  EXPECT_FALSE(tk().IsWindow(2));
  EXPECT_FALSE(tk().IsWindow(3));
  EXPECT_EQ(tk().CountListItems(22), 0);
  EXPECT_EQ(tk().GetGadgetText(21), U"in 4");  // it moved to window 4, which stays
  // A parent that is not open is none: the window stays when a window of that number closes.
  ASSERT_EQ(Open(5, 100, 80, U"Orphan", kWindowTitleBar, 6), 5);
  ASSERT_EQ(Open(6, 100, 80, U"Later", kWindowTitleBar), 6);
  tk().CloseWindow(6);
  EXPECT_TRUE(tk().IsWindow(5));

  // Calls on numbers that name nothing do nothing.
  EXPECT_EQ(tk().ButtonGadget(23, 77, 0, 0, 10, 10, U"x"), kNoObject);
  EXPECT_EQ(tk().ListViewGadget(kAnyNumber, 77, 0, 0, 10, 10), kNoObject);
  EXPECT_FALSE(tk().CreateImageMenu(0, 77));
  EXPECT_FALSE(tk().CreateToolBar(0, 77));
  EXPECT_FALSE(tk().CreateStatusBar(0, 77));
  EXPECT_EQ(tk().OpenWindow(-5, 0, 0, 10, 10, U"x", 0), kNoObject);
  // The data is one byte short of the 1024 that a 16x16 image needs, so creation fails.
  const std::vector<uint8_t> short_data(16 * 16 * 4 - 1);
  EXPECT_EQ(tk().CreateImage(kAnyNumber, 16, 16, short_data), kNoObject);
  EXPECT_FALSE(tk().IsImage(4711));
  EXPECT_FALSE(tk().IsWindowEnabled(77));
  EXPECT_FALSE(tk().IsGadgetEnabled(77));
  EXPECT_EQ(tk().WindowInnerHeight(77), 0);
  EXPECT_EQ(tk().GetWindowTitle(77), U"");
  EXPECT_EQ(tk().GetListSelected(77), -1);
  EXPECT_EQ(tk().GetListItemText(77, 0), U"");
  EXPECT_EQ(tk().GetSplitterPosition(77), 0);
  EXPECT_EQ(tk().GetStatusBarText(77, 0), U"");
  // Gadget 21 is now a text gadget, so the check-box read gives 0.
  EXPECT_EQ(tk().GetCheckBoxState(21), 0);  // not a check box
  EXPECT_EQ(tk().GadgetGeometry(77), Rect());
  // No menu, toolbar or status bar is being built in this test, so these three calls must do
  // nothing.
  tk().MenuItem(1, U"no menu open");
  tk().ToolBarImageButton(1, 1);
  tk().AddStatusBarField(kFieldFullWidth);
  tk().CloseWindow(77);
}

TEST_P(ToolkitContract, GadgetAndStatusBarStateReadsBack) {
  ASSERT_EQ(Open(0, 400, 300, U"State", kWindowTitleBar), 0);
  ASSERT_EQ(tk().ButtonGadget(30, 0, 10, 100, 100, 30, U"Start"), 30);
  ASSERT_EQ(tk().CheckBoxGadget(31, 0, 10, 10, 200, 24, U"Utf8"), 31);
  ASSERT_EQ(tk().TextGadget(32, 0, 10, 50, 200, 20, U"A & B"), 32);
  // Texts round-trip for all three gadget kinds: an ampersand, non-ASCII text with a character
  // outside the Basic Multilingual Plane, and the empty text.
  for (int gadget : {30, 31, 32}) {
    for (const char32_t* text : {U"A & B", U"ä€𝄞", U""}) {
      tk().SetGadgetText(gadget, text);
      EXPECT_EQ(tk().GetGadgetText(gadget), text) << gadget;
    }
  }
  // Any state other than 0 reads back as 1, so setting 2 gives 1.
  for (auto [set, read] : {std::pair{1, 1}, std::pair{0, 0}, std::pair{2, 1}}) {
    tk().SetCheckBoxState(31, set);
    EXPECT_EQ(tk().GetCheckBoxState(31), read) << set;
  }
  tk().DisableGadget(30, true);
  EXPECT_FALSE(tk().IsGadgetEnabled(30));
  tk().DisableGadget(30, false);
  EXPECT_TRUE(tk().IsGadgetEnabled(30));

  // Settle runs first, because a toolkit may apply positions and sizes only later.
  player_->Settle();
  EXPECT_EQ(tk().GadgetGeometry(30), (Rect{10, 100, 100, 30}));
  tk().ResizeGadget(30, 20, 120, 80, 25);
  player_->Settle();
  EXPECT_EQ(tk().GadgetGeometry(30), (Rect{20, 120, 80, 25}));
  tk().ResizeGadget(30, 5, 6, -10, -1);  // a negative size is none
  player_->Settle();
  EXPECT_EQ(tk().GadgetGeometry(30), (Rect{5, 6, 0, 0}));

  ASSERT_TRUE(tk().CreateStatusBar(0, 0));
  tk().AddStatusBarField(kFieldFullWidth);
  tk().StatusBarText(0, 0, U"/home/user/project.pbm");
  tk().StatusBarText(0, 1, U"no such field");
  EXPECT_EQ(tk().GetStatusBarText(0, 0), U"/home/user/project.pbm");
  EXPECT_EQ(tk().GetStatusBarText(0, 1), U"");
  EXPECT_EQ(tk().WindowInnerWidth(0), 400);
  EXPECT_EQ(tk().WindowInnerHeight(0), 300);
}

// The main window's two lists: the first part above the divider, the second below it to the
// splitter's bottom edge (a toolkit may draw a sash between them).
TEST_P(ToolkitContract, SplitterPlacesItsParts) {
  // Trace: the splitter is 400x300 at y 20, so the divider starts at 300 / 2 = 150 and the bottom
  // edge is at 20 + 300 = 320. Resized to 360 high, the bottom moves to 380 while the divider
  // stays at 100.
  ASSERT_EQ(Open(0, 500, 420, U"Splitter", kWindowTitleBar | kWindowResizable), 0);
  ASSERT_EQ(tk().ListViewGadget(40, 0, 0, 0, 10, 10), 40);
  ASSERT_EQ(tk().ListViewGadget(41, 0, 0, 0, 10, 10), 41);
  const int splitter = tk().SplitterGadget(kAnyNumber, 0, 0, 20, 400, 300, 40, 41, 0);
  ASSERT_GE(splitter, kFirstChosenNumber);
  // The first part must fill exactly from the top to the divider. The second part only has to
  // start at or below the divider, leaving room for a sash, and must end at the bottom edge.
  auto expect_parts = [&](int position, int bottom, const char* when) {
    player_->Settle();
    EXPECT_EQ(tk().GetSplitterPosition(splitter), position) << when;
    EXPECT_EQ(tk().GadgetGeometry(40), (Rect{0, 20, 400, position})) << when;
    const Rect second = tk().GadgetGeometry(41);
    EXPECT_EQ(second.x, 0) << when;
    EXPECT_EQ(second.width, 400) << when;
    EXPECT_GE(second.y, 20 + position) << when;
    EXPECT_EQ(second.y + second.height, bottom) << when;
  };
  expect_parts(150, 320, "at the start: half the height");
  tk().SetSplitterPosition(splitter, 100);
  expect_parts(100, 320, "moved");
  tk().ResizeGadget(splitter, 0, 20, 400, 360);
  expect_parts(100, 380, "taller: the second part takes the room");
  tk().ResizeGadget(40, 0, 0, 50, 50);  // the splitter places its parts, not the caller
  expect_parts(100, 380, "a part resized");
}

// Side by side: the first part on the left, the divider the width of the first part.
TEST_P(ToolkitContract, VerticalSplitterHoldsATreeBesideAList) {
  ASSERT_EQ(Open(0, 500, 420, U"Tree", kWindowTitleBar | kWindowResizable), 0);
  ASSERT_EQ(tk().ListViewGadget(40, 0, 0, 0, 10, 10), 40);
  ASSERT_EQ(tk().TreeGadget(41, 0, 0, 0, 10, 10), 41);
  const int splitter =
      tk().SplitterGadget(kAnyNumber, 0, 0, 20, 400, 300, 40, 41, kSplitterVertical);
  ASSERT_GE(splitter, kFirstChosenNumber);
  player_->Settle();
  // Side by side, the divider starts at half the width, 400 / 2 = 200, and the first part keeps
  // the full height of 300.
  EXPECT_EQ(tk().GetSplitterPosition(splitter), 200);
  EXPECT_EQ(tk().GadgetGeometry(40), (Rect{0, 20, 200, 300}));
  tk().SetSplitterPosition(splitter, 150);
  player_->Settle();
  const Rect tree = tk().GadgetGeometry(41);
  // The tree starts at or to the right of 150 and ends at the splitter's right edge, 400.
  EXPECT_GE(tree.x, 150);
  EXPECT_EQ(tree.x + tree.width, 400);
  EXPECT_EQ(tree.y, 20);
  tk().SetSplitterPosition(splitter, 320);  // more than the splitter is high
  player_->Settle();
  // For a vertical splitter the bound is the width, 400, so 320 is kept.
  EXPECT_EQ(tk().GetSplitterPosition(splitter), 320);
}

TEST_P(ToolkitContract, TreeItemsParentsSelectionAndInput) {
  ASSERT_EQ(Open(0, 400, 300, U"Tree", kWindowTitleBar), 0);
  const int tree = tk().TreeGadget(kAnyNumber, 0, 0, 0, 400, 300);
  ASSERT_GE(tree, kFirstChosenNumber);
  // Items get indexes in the order they are added, whatever their parent: 0, 1, 2 and 3 here.
  EXPECT_EQ(tk().AddTreeItem(tree, kTreeRoot, U"#Window_0  OpenWindow"), 0);
  EXPECT_EQ(tk().AddTreeItem(tree, 0, U"#Window_0_Button_0  ButtonGadget"), 1);
  EXPECT_EQ(tk().AddTreeItem(tree, 1, U"-> EventGadget_Window_0_Button_0()"), 2);
  EXPECT_EQ(tk().AddTreeItem(tree, kTreeRoot, U"#Window_1  OpenWindow"), 3);
  // A parent that is not an item, or a number that names no tree, gives -1 and adds nothing, so
  // the count stays 4.
  EXPECT_EQ(tk().AddTreeItem(tree, 9, U"no such parent"), -1);
  EXPECT_EQ(tk().AddTreeItem(kAnyNumber, kTreeRoot, U"no tree"), -1);
  EXPECT_EQ(tk().CountTreeItems(tree), 4);
  EXPECT_EQ(tk().GetTreeItemText(tree, 1), U"#Window_0_Button_0  ButtonGadget");
  EXPECT_EQ(tk().GetTreeItemText(tree, 4), U"");
  EXPECT_EQ(tk().GetTreeItemParent(tree, 2), 1);
  EXPECT_EQ(tk().GetTreeItemParent(tree, 3), kTreeRoot);
  EXPECT_EQ(tk().GetTreeSelected(tree), -1);
  EXPECT_FALSE(tk().IsTreeItemExpanded(tree, 0));

  // The program's own selection opens the way to the item and reports nothing.
  tk().SelectTreeItem(tree, 2);
  player_->Settle();
  EXPECT_EQ(tk().GetTreeSelected(tree), 2);
  // Selecting item 2 expanded both of its ancestors, 0 and 1.
  EXPECT_TRUE(tk().IsTreeItemExpanded(tree, 0));
  EXPECT_TRUE(tk().IsTreeItemExpanded(tree, 1));
  EXPECT_EQ(TakeReported(), std::vector<Reported>{});
  tk().ExpandTreeItem(tree, 1, false);
  EXPECT_FALSE(tk().IsTreeItemExpanded(tree, 1));

  // The user's click and double click report, with the item selected.
  user().ClickTreeItem(tree, 3, false);
  EXPECT_EQ(tk().GetTreeSelected(tree), 3);
  EXPECT_EQ(TakeReported(),
            (std::vector<Reported>{{EventKind::kGadget, 0, tree, kEventTypeLeftClick}}));
  // A double click reports a click first and then the double click.
  user().ClickTreeItem(tree, 0, true);
  EXPECT_EQ(tk().GetTreeSelected(tree), 0);
  EXPECT_EQ(TakeReported(),
            (std::vector<Reported>{{EventKind::kGadget, 0, tree, kEventTypeLeftClick},
                                   {EventKind::kGadget, 0, tree, kEventTypeLeftDoubleClick}}));

  // Clearing empties the tree and its selection, and indexes start again at 0.
  tk().ClearTree(tree);
  EXPECT_EQ(tk().CountTreeItems(tree), 0);
  EXPECT_EQ(tk().GetTreeSelected(tree), -1);
  EXPECT_EQ(tk().AddTreeItem(tree, kTreeRoot, U"again"), 0);
  EXPECT_EQ(TakeReported(), std::vector<Reported>{});
}

TEST_P(ToolkitContract, CheckItemStateAndWindowTimer) {
  ASSERT_EQ(Open(kDialog, 300, 200, U"Timer", kDialogFlags), kDialog);
  ASSERT_TRUE(tk().CreateImageMenu(0, kDialog));
  tk().MenuTitle(U"&Action");
  tk().MenuItem(kMenuItem, U"&Plain");
  tk().MenuCheckItem(kMenuItem + 1, U"&Watch");
  // A check item starts unchecked.
  EXPECT_EQ(tk().GetMenuItemState(0, kMenuItem + 1), 0);
  tk().SetMenuItemState(0, kMenuItem + 1, 1);
  EXPECT_EQ(tk().GetMenuItemState(0, kMenuItem + 1), 1);
  tk().SetMenuItemState(0, kMenuItem, 1);
  EXPECT_EQ(tk().GetMenuItemState(0, kMenuItem), 0) << "a plain item has no check mark";

  // Ticks arrive on their own; after the timer is removed, only the marker posted later does.
  tk().AddWindowTimer(kDialog, 3, 30);
  int ticks = 0;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  // Waits at most five seconds for two ticks and skips any other event.
  while (ticks < 2 && std::chrono::steady_clock::now() < end) {
    const Event event = tk().WaitEvent();
    if (event.kind != EventKind::kTimer) continue;
    EXPECT_EQ(Of(event), (Reported{EventKind::kTimer, kDialog, 3, 0}));
    ++ticks;
  }
  EXPECT_EQ(ticks, 2);
  tk().RemoveWindowTimer(kDialog, 3);
  // The marker comes later from another thread, so the loop below keeps waiting through any late
  // tick until the marker arrives.
  std::thread marker([this] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    tk().PostEvent({EventKind::kOther, -1, -1, kMarker, 0});
  });
  int late = 0;
  for (;;) {
    const Event event = tk().WaitEvent();
    if (event.kind == EventKind::kOther && event.type == kMarker) break;
    // A tick queued before the removal may still come; none is made after it.
    if (event.kind == EventKind::kTimer) ++late;
  }
  marker.join();
  // At most one tick queued before the removal may still come through.
  EXPECT_LE(late, 1);
}

TEST_P(ToolkitContract, PostEventFromOtherThreadsWakesWaitEventInOrder) {
  // Each of four threads posts 100 events, with its own index as window and its running count as
  // object. Order is checked per thread, because threads interleave.
  constexpr int kThreads = 4;
  constexpr int kEach = 100;
  std::vector<std::thread> workers;
  for (int t = 0; t < kThreads; ++t) {
    workers.emplace_back([this, t] {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      for (int i = 0; i < kEach; ++i) tk().PostEvent({EventKind::kGadget, t, i, 0x404, 1234});
    });
  }
  // A watchdog ends the wait with a marker if events are lost, instead of a hang.
  std::atomic<bool> done{false};
  // Ends a wait for lost events after ten seconds by posting the marker. It polls done every 5 ms,
  // so it stops soon after the loop finishes.
  std::thread watchdog([&] {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done && std::chrono::steady_clock::now() < end) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (!done) tk().PostEvent({EventKind::kOther, -1, -1, kMarker, 0});
  });
  std::vector<int> next(kThreads, 0);
  int received = 0;
  while (received < kThreads * kEach) {
    const Event event = tk().WaitEvent();
    if (event.kind == EventKind::kOther && event.type == kMarker) break;
    if (event.kind != EventKind::kGadget) continue;
    ASSERT_EQ(event.data, 1234);
    // next holds each thread's expected count, so a lost, doubled or reordered event from one
    // thread fails here.
    EXPECT_EQ(event.object, next[event.window]++);
    ++received;
  }
  // Set before the join, so the watchdog exits without posting its marker.
  done = true;
  watchdog.join();
  for (std::thread& worker : workers) worker.join();
  EXPECT_EQ(received, kThreads * kEach);
}

}  // namespace

}  // namespace corvane

namespace corvane {
namespace {

// Counts the window's folder-change events for `span`, stopping early once `enough` came.
int FolderEvents(Toolkit& tk, int window, std::chrono::milliseconds span, int enough) {
  int changes = 0;
  const auto end = std::chrono::steady_clock::now() + span;
  // Callers pass enough = 99 to drain for the whole span, and 1 to stop at the first change.
  while (changes < enough && std::chrono::steady_clock::now() < end) {
    const Event event = tk.WaitEvent();  // the window's timer wakes the wait
    // Only folder events for this window count; timer ticks and other events just end one wait.
    if (event.kind == EventKind::kFolderChanged && event.window == window) ++changes;
  }
  return changes;
}

}  // namespace

// The saves a designer makes (a new file renamed over the old one, a file truncated and written
// again) are reported for the window watching the folder, and nothing else is.
TEST_P(ToolkitContract, FolderWatch) {
  using std::chrono::milliseconds;
  // Two temporary folders: one watched, and one that shows changes elsewhere are not reported.
  testing::TempDir watched;
  testing::TempDir other;
  const std::string form = watched / "form.pbf";
  testing::WriteBytes(form, "first");
  const Text folder = FromUtf8(watched.path());
  // Watching folders for a window that is not yet open is refused.
  EXPECT_FALSE(tk().WatchFolders(kDialog, {folder})) << "no such window";

  ASSERT_EQ(Open(kDialog, 300, 200, U"Watch", kDialogFlags), kDialog);
  // A player whose toolkit does not watch folders must still refuse the watch, and the test ends
  // there.
  if (!user().WatchesFolders()) {
    EXPECT_FALSE(tk().WatchFolders(kDialog, {folder})) << "the program must poll instead";
    return;
  }
  // A timer keeps WaitEvent waking, so FolderEvents gets to check its deadline.
  tk().AddWindowTimer(kDialog, 3, 50);
  ASSERT_TRUE(tk().WatchFolders(kDialog, {folder}));
  // The count of 99 is not expected within 200 ms. This call only drains what starting the watch
  // may give, so none of it is counted for the first save.
  FolderEvents(tk(), kDialog, milliseconds(200), 99);  // whatever the start of the watch gives

  testing::WriteBytes(form + ".new", "renamed");
  std::filesystem::rename(testing::FsPath(form + ".new"), testing::FsPath(form));
  // Tells the player about the change; the headless player injects it through ChangeInFolder.
  user().FolderChanged(folder);
  EXPECT_GE(FolderEvents(tk(), kDialog, milliseconds(5000), 1), 1) << "a save by rename";

  FolderEvents(tk(), kDialog, milliseconds(200), 99);
  testing::WriteBytes(form, "truncated");
  user().FolderChanged(folder);
  EXPECT_GE(FolderEvents(tk(), kDialog, milliseconds(5000), 1), 1) << "a save by truncation";

  FolderEvents(tk(), kDialog, milliseconds(200), 99);
  testing::WriteBytes(other / "form.pbf", "elsewhere");
  user().FolderChanged(FromUtf8(other.path()));
  EXPECT_EQ(FolderEvents(tk(), kDialog, milliseconds(400), 1), 0) << "a folder not watched";

  // An empty folder list ends the watch and is accepted.
  ASSERT_TRUE(tk().WatchFolders(kDialog, {}));
  testing::WriteBytes(form, "after the watch");
  user().FolderChanged(folder);
  EXPECT_EQ(FolderEvents(tk(), kDialog, milliseconds(400), 1), 0) << "the watch has ended";
  // Removes the timer that kept the waits waking during the watch.
  tk().RemoveWindowTimer(kDialog, 3);
}

}  // namespace corvane
