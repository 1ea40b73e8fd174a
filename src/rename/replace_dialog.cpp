#include "rename/replace_dialog.h"

#include <algorithm>
#include <unordered_set>

#include "app/main_window.h"
#include "app/numbers.h"
#include "dialogs/info_licence.h"
#include "rename/constant_lists.h"
#include "rename/pair_text.h"

namespace corvane {

namespace {

constexpr TextView kReplaceTitle = U"Search and Replace";
constexpr TextView kTitleSeparator = U" - ";
constexpr TextView kUnboundQuestion = U"Some old constants not to bind! Continue?";

// Replies to the request the dialog was opened for: 0 goes on, 2 cancels the run.
constexpr int64_t kReplyContinue = 0;
constexpr int64_t kReplyCancel = 2;

constexpr int kReplaceWidth = 770;
constexpr int kReplaceHeight = 400;

void CreateReplaceGadgets(Toolkit& tk) {
  tk.TextGadget(kGadgetOldLabel, kWindowReplace, 10, 10, 130, 20, U"Old Entry");
  tk.TextGadget(kGadgetNewLabel, kWindowReplace, 220, 10, 120, 20, U"New Entry");
  tk.TextGadget(kGadgetTodoLabel, kWindowReplace, 430, 10, 110, 20, U"Todo List");
  tk.ListViewGadget(kGadgetOldList, kWindowReplace, 10, 30, 200, 320);
  tk.ListViewGadget(kGadgetNewList, kWindowReplace, 220, 30, 200, 320);
  tk.ListViewGadget(kGadgetTodoList, kWindowReplace, 430, 30, 330, 320);
  tk.ButtonGadget(kGadgetBind, kWindowReplace, 10, 360, 120, 30, U"Bind");
  tk.ButtonGadget(kGadgetRelease, kWindowReplace, 150, 360, 120, 30, U"Release");
  tk.ButtonGadget(kGadgetContinue, kWindowReplace, 640, 360, 120, 30, U"Continue");
  tk.TextGadget(kGadgetRecognisedLabel, kWindowReplace, 280, 365, 350, 20, Text());
}

bool ListHasItem(Toolkit& tk, int gadget, const Text& text) {
  const int count = tk.CountListItems(gadget);
  for (int i = 0; i < count; ++i) {
    if (tk.GetListItemText(gadget, i) == text) return true;
  }
  return false;
}

// The request the dialog answers gets exactly one reply: a late "Continue" or close box, between
// the reply and the worker's closing request, is held back.
void ReplyOnce(App& app, int64_t result) {
  if (app.pending_answered || app.PendingRequest == nullptr) return;
  app.pending_answered = true;
  ReplyGuiRequest(app.PendingRequest, result);
}

// Bind and Release serve their button (a click) and the lists (a double click) alike. The type
// alone does not name the gadget, so a list's single click must be held back by the handler table.
bool IsBindEvent(int event_type) {
  return event_type == kEventTypeLeftClick || event_type == kEventTypeLeftDoubleClick;
}

void AppendNonEmpty(Toolkit& tk, int gadget, const Text& name) {
  if (!name.empty()) tk.AppendListItem(gadget, name);
}

int FindListItem(Toolkit& tk, int gadget, const Text& text) {
  const int count = tk.CountListItems(gadget);
  for (int i = 0; i < count; ++i) {
    if (tk.GetListItemText(gadget, i) == text) return i;
  }
  return -1;
}

// Fills the three lists: the recognised renames go to the "Todo List", the other names to theirs.
// Returns how many renames were recognised.
size_t FillLists(App& app) {
  Toolkit& tk = app.tk;
  std::unordered_set<TextView> old_bound;
  std::unordered_set<TextView> new_bound;
  for (const ReplaceRecord& pair : app.model.ListRecognised) {
    old_bound.insert(pair.Old);
    new_bound.insert(pair.New);
    tk.AppendListItem(kGadgetTodoList, MakePairText(pair.Old, pair.New));
  }
  for (const Text& name : app.model.ListVanishedConst) {
    if (old_bound.count(name) == 0) tk.AppendListItem(kGadgetOldList, name);
  }
  for (const Text& name : app.model.ListAddedConst) {
    if (new_bound.count(name) == 0) tk.AppendListItem(kGadgetNewList, name);
  }
  return app.model.ListRecognised.size();
}

Text RecognisedText(size_t bound) {
  if (bound == 0) return U"No rename recognised in the form code";
  return Decimal(static_cast<int64_t>(bound)) + (bound == 1
                                                     ? U" rename recognised (same creation line)"
                                                     : U" renames recognised (same creation line)");
}

// The new names `old_name` most likely became, likeliest first.
NameList LikelyNewNames(const SourceModel& model, const Text& old_name) {
  NameList names;
  for (const ReplaceRecord& pair : model.ListRecognised) {
    if (pair.Old == old_name) names.push_back(pair.New);
  }
  for (const auto& [name, likely] : model.ListLikely) {
    if (name == old_name) names.insert(names.end(), likely.begin(), likely.end());
  }
  return names;
}

}  // namespace

void OpenReplaceDialog(App& app, int kind) {
  Toolkit& tk = app.tk;
  // Resizable, so that long prefixed names can be read whole in wider lists.
  const int flags = kWindowTitleBar | kWindowCloseBox | kWindowResizable | kWindowScreenCentered;
  if (tk.OpenWindow(kWindowReplace, 0, 0, kReplaceWidth, kReplaceHeight, Text(kReplaceTitle), flags,
                    kWindowMain) == kNoObject) {
    // Without the dialog nobody could answer: the worker would wait for good. Cancel the run.
    ReplyOnce(app, kReplyCancel);
    return;
  }
  CreateReplaceGadgets(tk);
  tk.SetWindowMinimumSize(kWindowReplace, kReplaceWidth, kReplaceHeight);
  tk.DisableWindow(kWindowMain, true);
  tk.SetWindowTitle(kWindowReplace, Text(kReplaceTitle) + Text(kTitleSeparator) + KindWord(kind));
  tk.SetGadgetText(kGadgetRecognisedLabel, RecognisedText(FillLists(app)));
}

int ResizeReplaceDialog(App& app) {
  Toolkit& tk = app.tk;
  const int width = std::max(tk.WindowInnerWidth(kWindowReplace), kReplaceWidth);
  const int height = std::max(tk.WindowInnerHeight(kWindowReplace), kReplaceHeight);
  // The three lists share the width as at the dialog's own size (200, 200, 330 of 730 pixels);
  // the labels stay above their lists, the buttons below them.
  const int lists = width - 40;
  const int old_width = lists * 200 / 730;
  const int new_width = old_width;
  const int todo_width = lists - old_width - new_width;
  const int list_height = height - 80;
  const int new_x = 10 + old_width + 10;
  const int todo_x = new_x + new_width + 10;
  tk.ResizeGadget(kGadgetOldLabel, 10, 10, 130, 20);
  tk.ResizeGadget(kGadgetNewLabel, new_x, 10, 120, 20);
  tk.ResizeGadget(kGadgetTodoLabel, todo_x, 10, 110, 20);
  tk.ResizeGadget(kGadgetOldList, 10, 30, old_width, list_height);
  tk.ResizeGadget(kGadgetNewList, new_x, 30, new_width, list_height);
  tk.ResizeGadget(kGadgetTodoList, todo_x, 30, todo_width, list_height);
  tk.ResizeGadget(kGadgetBind, 10, height - 40, 120, 30);
  tk.ResizeGadget(kGadgetRelease, 150, height - 40, 120, 30);
  tk.ResizeGadget(kGadgetContinue, width - 130, height - 40, 120, 30);
  tk.ResizeGadget(kGadgetRecognisedLabel, 280, height - 35, width - 420, 20);
  return 0;
}

void CloseReplaceDialog(App& app) {
  EnableMainWindow(app, kWindowReplace);
  app.tk.CloseWindow(kWindowReplace);
}

int BindSelected(App& app, int event_type) {
  if (!IsBindEvent(event_type)) return 0;
  Toolkit& tk = app.tk;
  const int old_index = tk.GetListSelected(kGadgetOldList);
  const int new_index = tk.GetListSelected(kGadgetNewList);
  if (old_index < 0 || new_index < 0) return 0;
  const Text entry = MakePairText(tk.GetListItemText(kGadgetOldList, old_index),
                                  tk.GetListItemText(kGadgetNewList, new_index));
  if (ListHasItem(tk, kGadgetTodoList, entry)) return 0;
  tk.AppendListItem(kGadgetTodoList, entry);
  tk.RemoveListItem(kGadgetOldList, old_index);
  tk.RemoveListItem(kGadgetNewList, new_index);
  return 0;
}

int OldNameEvent(App& app, int event_type) {
  if (event_type == kEventTypeLeftDoubleClick) return BindSelected(app, event_type);
  if (event_type != kEventTypeLeftClick) return 0;
  Toolkit& tk = app.tk;
  const int old_index = tk.GetListSelected(kGadgetOldList);
  if (old_index < 0) return 0;
  for (const Text& name :
       LikelyNewNames(app.model, tk.GetListItemText(kGadgetOldList, old_index))) {
    const int new_index = FindListItem(tk, kGadgetNewList, name);
    if (new_index < 0) continue;
    tk.SelectListItem(kGadgetNewList, new_index);
    break;
  }
  return 0;
}

int ReleaseSelected(App& app, int event_type) {
  if (!IsBindEvent(event_type)) return 0;
  Toolkit& tk = app.tk;
  const int index = tk.GetListSelected(kGadgetTodoList);
  if (index < 0) return 0;
  const NamePair pair = SplitPairText(tk.GetListItemText(kGadgetTodoList, index));
  AppendNonEmpty(tk, kGadgetOldList, pair.old_name);
  AppendNonEmpty(tk, kGadgetNewList, pair.new_name);
  tk.RemoveListItem(kGadgetTodoList, index);
  return 0;
}

int ContinueReplace(App& app, int event_type) {
  if (event_type != kEventTypeLeftClick) return 0;
  if (app.pending_answered) return 0;
  if (app.tk.CountListItems(kGadgetOldList) == 0) {
    ReplyOnce(app, kReplyContinue);
    return 0;
  }
  // Return presses No, which keeps the dialog open: Yes drops the names left unbound and cuts their
  // handlers loose.
  ButtonLabels no_default;
  no_default.no_is_default = true;
  switch (app.tk.MessageRequester(Text(kInfoTitle), Text(kUnboundQuestion),
                                  MessageButtons::kYesNoCancel, no_default)) {
    case MessageResult::kYes:
      ReplyOnce(app, kReplyContinue);
      break;
    case MessageResult::kCancel:
      ReplyOnce(app, kReplyCancel);
      break;
    default:  // No: the dialog stays open for more binding.
      break;
  }
  return 0;
}

int CancelReplace(App& app) {
  ReplyOnce(app, kReplyCancel);
  return 0;
}

std::vector<Text> TodoListItems(App& app) { return app.tk.GetListItems(kGadgetTodoList); }

}  // namespace corvane
