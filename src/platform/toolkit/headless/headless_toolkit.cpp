/*
 * Keeps every window, gadget, menu, toolbar, status bar, image and timer as plain state in maps
 * keyed by number, and drives the program through one event queue instead of a screen. Objects get
 * numbers from ChooseNumber. Menus, toolbars and status bars are filled through a "current" number
 * that their Create call sets. Closing a window erases everything it owns. The user-input methods
 * (Click…, Press…, …ByUser) check that the target accepts input, change state the way a user
 * would, and post the matching event; WaitEvent and PollEvent take events back off the queue, and
 * due timers are found only when WaitEvent asks. Requesters return answers queued in advance,
 * oldest first, and record what they were asked. A hold set by HoldNextRequester lets the next
 * requester run queued modal events before it returns. The queue is guarded by queue_mutex_, and
 * queue_cv_ wakes the waiter.
 */
#include "platform/toolkit/headless/headless_toolkit.h"

#include <algorithm>

namespace corvane {

// --- Lookup and numbering.

HeadlessToolkit::WindowState* HeadlessToolkit::FindWindow(int window) {
  // A missing number gives nullptr; every caller below uses that as its "no such object" test.
  auto it = windows_.find(window);
  return it == windows_.end() ? nullptr : &it->second;
}

const HeadlessToolkit::WindowState* HeadlessToolkit::FindWindow(int window) const {
  auto it = windows_.find(window);
  return it == windows_.end() ? nullptr : &it->second;
}

HeadlessToolkit::GadgetState* HeadlessToolkit::FindGadget(int gadget) {
  auto it = gadgets_.find(gadget);
  return it == gadgets_.end() ? nullptr : &it->second;
}

const HeadlessToolkit::GadgetState* HeadlessToolkit::FindGadget(int gadget) const {
  auto it = gadgets_.find(gadget);
  return it == gadgets_.end() ? nullptr : &it->second;
}

// A gadget of another kind counts as absent, so for example SetCheckBoxState on a button does
// nothing.
HeadlessToolkit::GadgetState* HeadlessToolkit::FindGadget(int gadget, GadgetKind kind) {
  GadgetState* state = FindGadget(gadget);
  return state != nullptr && state->kind == kind ? state : nullptr;
}

// The list view `gadget` when `position` names one of its items.
HeadlessToolkit::GadgetState* HeadlessToolkit::FindItem(int gadget, int position) {
  // Returns the list itself, not the item; callers index items with the position this has already
  // range-checked. With 3 items, positions 0 to 2 pass and 3 or -1 give nullptr.
  GadgetState* list = FindGadget(gadget, GadgetKind::kListView);
  if (list == nullptr || position < 0 || position >= static_cast<int>(list->items.size())) {
    return nullptr;
  }
  return list;
}

// A fixed number is used as given; kAnyNumber takes the next free number of the chosen range.
template <typename Map>
int HeadlessToolkit::ChooseNumber(int number, const Map& in_use, int& next_chosen) {
  // Example: next_chosen is 5 and numbers 5 and 6 are in use, so this returns 7 and leaves
  // next_chosen at 8. A number freed below next_chosen is not handed out again by kAnyNumber, and
  // a fixed number is returned even when it is in use.
  if (number != kAnyNumber) return number;
  while (in_use.count(next_chosen) != 0) ++next_chosen;
  return next_chosen++;
}

template <typename Map>
void HeadlessToolkit::EraseOfWindow(Map& objects, int window) {
  // Works on any of the maps whose values carry a `window` field, erasing every entry owned by
  // that window.
  std::erase_if(objects, [window](const auto& entry) { return entry.second.window == window; });
}

// --- Windows.

int HeadlessToolkit::OpenWindow(int number, int x, int y, int inner_width, int inner_height,
                                const Text& title, int flags, int parent) {
  // A one-shot failure: only the next open fails, and the flag clears itself.
  if (fail_open_window_) {
    fail_open_window_ = false;
    return kNoObject;
  }
  // Any number below kAnyNumber is refused.
  if (number < kAnyNumber) return kNoObject;
  number = ChooseNumber(number, windows_, next_window_);
  // Reusing an open number closes the old window first, and with it its children, gadgets, bars,
  // timers and watched folders, so the new window starts with fresh state.
  if (IsWindow(number)) CloseWindow(number);
  // Centers the inner size on the screen, replacing the given x and y; for a screen 800 wide and a
  // window 200 wide, x becomes 300.
  if ((flags & kWindowScreenCentered) != 0) {
    x = (kHeadlessScreenWidth - inner_width) / 2;
    y = (kHeadlessScreenHeight - inner_height) / 2;
  }
  // A parent that is not open at this moment is stored as kNoParent.
  const int open_parent = IsWindow(parent) ? parent : kNoParent;  // a closed one is none
  // The entry was just erased or never existed, so operator[] builds a default state; fields not
  // set below keep their defaults.
  WindowState& window = windows_[number];
  window.geometry = {x, y, inner_width, inner_height};
  window.title = title;
  window.flags = flags;
  window.parent = open_parent;
  return number;
}

void HeadlessToolkit::CloseWindow(int window) {
  // Erasing before the recursion means a second visit to the same number returns at once, and an
  // unknown window changes nothing.
  if (windows_.erase(window) == 0) return;
  // Child windows close with their parent.
  std::vector<int> children;
  for (const auto& [number, other] : windows_) {
    if (other.parent == window) children.push_back(number);
  }
  for (int child : children) CloseWindow(child);
  EraseOfWindow(gadgets_, window);
  EraseOfWindow(menus_, window);
  EraseOfWindow(toolbars_, window);
  EraseOfWindow(statusbars_, window);
  // Timers are keyed by the pair (window, timer), so only the window half is matched.
  std::erase_if(timers_, [window](const auto& timer) { return timer.first.first == window; });
  watched_folders_.erase(window);
  // When the current menu, toolbar or status bar belonged to the closed window, the number resets
  // to -1. Later MenuItem, ToolBarImageButton or AddStatusBarField calls then do nothing instead
  // of filling a bar that is gone.
  if (menus_.count(current_menu_) == 0) current_menu_ = -1;
  if (toolbars_.count(current_toolbar_) == 0) current_toolbar_ = -1;
  if (statusbars_.count(current_statusbar_) == 0) current_statusbar_ = -1;
}

bool HeadlessToolkit::IsWindow(int window) { return FindWindow(window) != nullptr; }

void HeadlessToolkit::DisableWindow(int window, bool disabled) {
  if (WindowState* state = FindWindow(window)) state->enabled = !disabled;
}

bool HeadlessToolkit::IsWindowEnabled(int window) {
  const WindowState* state = FindWindow(window);
  return state != nullptr && state->enabled;
}

int HeadlessToolkit::WindowInnerWidth(int window) {
  const WindowState* state = FindWindow(window);
  return state == nullptr ? 0 : state->geometry.width;
}

int HeadlessToolkit::WindowInnerHeight(int window) {
  const WindowState* state = FindWindow(window);
  return state == nullptr ? 0 : state->geometry.height;
}

void HeadlessToolkit::SetWindowTitle(int window, const Text& title) {
  if (WindowState* state = FindWindow(window)) state->title = title;
}

Text HeadlessToolkit::GetWindowTitle(int window) {
  const WindowState* state = FindWindow(window);
  return state == nullptr ? Text() : state->title;
}

void HeadlessToolkit::SetWindowMinimumSize(int window, int inner_width, int inner_height) {
  WindowState* state = FindWindow(window);
  if (state == nullptr) return;
  // Negative minimums are stored as 0; SetWindowPlace and ResizeWindowByUser raise sizes to these.
  state->min_width = std::max(inner_width, 0);
  state->min_height = std::max(inner_height, 0);
}

WindowPlace HeadlessToolkit::GetWindowPlace(int window) {
  const WindowState* state = FindWindow(window);
  return state == nullptr ? WindowPlace() : WindowPlace{state->geometry, state->maximized};
}

void HeadlessToolkit::SetWindowPlace(int window, const WindowPlace& place) {
  WindowState* state = FindWindow(window);
  if (state == nullptr) return;
  // The position is taken only when the top edge lies within the screen height and the window
  // overlaps it horizontally. With r.y = -5 the old x and y stay, but the size and the maximized
  // flag are still applied.
  const Rect& r = place.rect;
  // The top of the window, where its title bar is, must lie on the one screen.
  if (r.y >= 0 && r.y < kHeadlessScreenHeight && r.x < kHeadlessScreenWidth && r.x + r.width > 0) {
    state->geometry.x = r.x;
    state->geometry.y = r.y;
  }
  // A size below the minimum is raised to it.
  state->geometry.width = std::max(r.width, state->min_width);
  state->geometry.height = std::max(r.height, state->min_height);
  state->maximized = place.maximized;
  // A size event is posted even when nothing changed.
  PostToWindow(EventKind::kSizeWindow, window, -1, 0);
}

void HeadlessToolkit::SetDialogKeys(int window, int button) {
  WindowState* state = FindWindow(window);
  if (state == nullptr) return;
  // Enables PressEnter and PressEscape for this window; the button is checked only when Enter is
  // pressed.
  state->dialog_keys = true;
  state->default_button = button;
}

// --- Gadgets.

int HeadlessToolkit::CreateGadget(int number, int window, GadgetKind kind, Rect geometry,
                                  const Text& text) {
  // The window must be open, and numbers below kAnyNumber are refused.
  if (!IsWindow(window) || number < kAnyNumber) return kNoObject;
  number = ChooseNumber(number, gadgets_, next_gadget_);
  // A fixed number that names an existing gadget is overwritten with a fresh state, whatever
  // window it had.
  GadgetState& gadget = gadgets_[number] = GadgetState();
  gadget.kind = kind;
  gadget.window = window;
  gadget.geometry = geometry;
  gadget.text = text;
  return number;
}

int HeadlessToolkit::ButtonGadget(int number, int window, int x, int y, int width, int height,
                                  const Text& text) {
  return CreateGadget(number, window, GadgetKind::kButton, {x, y, width, height}, text);
}

int HeadlessToolkit::CheckBoxGadget(int number, int window, int x, int y, int width, int height,
                                    const Text& text) {
  return CreateGadget(number, window, GadgetKind::kCheckBox, {x, y, width, height}, text);
}

int HeadlessToolkit::TextGadget(int number, int window, int x, int y, int width, int height,
                                const Text& text) {
  return CreateGadget(number, window, GadgetKind::kText, {x, y, width, height}, text);
}

int HeadlessToolkit::ListViewGadget(int number, int window, int x, int y, int width, int height) {
  return CreateGadget(number, window, GadgetKind::kListView, {x, y, width, height}, Text());
}

int HeadlessToolkit::SplitterGadget(int number, int window, int x, int y, int width, int height,
                                    int first, int second, int flags) {
  number = CreateGadget(number, window, GadgetKind::kSplitter, {x, y, width, height}, Text());
  if (number == kNoObject) return kNoObject;
  GadgetState& splitter = gadgets_[number];
  splitter.first = first;
  splitter.second = second;
  splitter.vertical = (flags & kSplitterVertical) != 0;
  // The divider starts in the middle: a vertical splitter 300 wide gets position 150.
  splitter.position = (splitter.vertical ? width : height) / 2;
  // The children are linked only when both exist, differ and lie in the splitter's window;
  // otherwise they stay free, though the layout below still places whichever of them exist.
  GadgetState* top = FindGadget(first);
  GadgetState* bottom = FindGadget(second);
  if (top != nullptr && bottom != nullptr && top != bottom && top->window == window &&
      bottom->window == window) {
    // A linked child's `splitter` field makes ResizeGadget leave it alone.
    top->splitter = bottom->splitter = number;
  }
  LayOutSplitter(splitter);
  return number;
}

// The first child takes the part above (left of) the divider, the second the rest; a splitter
// among the parts lays its own parts out again.
void HeadlessToolkit::LayOutSplitter(const GadgetState& splitter) {
  // Example: a vertical splitter at {10, 20, 300, 100} with p = 150 gives the first part {10, 20,
  // 150, 100} and the second part {160, 20, 150, 100}.
  const Rect& area = splitter.geometry;
  const int p = splitter.position;
  if (GadgetState* first = FindGadget(splitter.first)) {
    first->geometry = splitter.vertical ? Rect{area.x, area.y, p, area.height}
                                        : Rect{area.x, area.y, area.width, p};
    // A nested splitter is laid out again only when it is linked as a part, after its divider is
    // clamped to the room its new geometry leaves.
    if (first->kind == GadgetKind::kSplitter && first->splitter != -1) {
      first->position = std::min(first->position, first->vertical ? p : first->geometry.height);
      LayOutSplitter(*first);
    }
  }
  if (GadgetState* second = FindGadget(splitter.second)) {
    second->geometry = splitter.vertical ? Rect{area.x + p, area.y, area.width - p, area.height}
                                         : Rect{area.x, area.y + p, area.width, area.height - p};
    if (second->kind == GadgetKind::kSplitter && second->splitter != -1) {
      const int room = second->vertical ? second->geometry.width : second->geometry.height;
      second->position = std::min(second->position, room);
      LayOutSplitter(*second);
    }
  }
}

void HeadlessToolkit::ResizeGadget(int gadget, int x, int y, int width, int height) {
  GadgetState* state = FindGadget(gadget);
  // A linked part's geometry belongs to its splitter, so resizing it directly is ignored. Negative
  // sizes become 0.
  if (state == nullptr || state->splitter != -1) return;  // the splitter places its parts
  state->geometry = {x, y, std::max(width, 0), std::max(height, 0)};
  // A resized splitter keeps its divider inside its new extent and then places its parts again.
  if (state->kind == GadgetKind::kSplitter) {
    state->position =
        std::min(state->position, state->vertical ? state->geometry.width : state->geometry.height);
    LayOutSplitter(*state);
  }
}

Rect HeadlessToolkit::GadgetGeometry(int gadget) {
  const GadgetState* state = FindGadget(gadget);
  return state == nullptr ? Rect() : state->geometry;
}

void HeadlessToolkit::DisableGadget(int gadget, bool disabled) {
  if (GadgetState* state = FindGadget(gadget)) state->enabled = !disabled;
}

bool HeadlessToolkit::IsGadgetEnabled(int gadget) {
  const GadgetState* state = FindGadget(gadget);
  return state != nullptr && state->enabled;
}

void HeadlessToolkit::SetGadgetText(int gadget, const Text& text) {
  if (GadgetState* state = FindGadget(gadget)) state->text = text;
}

Text HeadlessToolkit::GetGadgetText(int gadget) {
  const GadgetState* state = FindGadget(gadget);
  return state == nullptr ? Text() : state->text;
}

void HeadlessToolkit::SetCheckBoxState(int gadget, int state) {
  // Any nonzero state is stored as checked; GetCheckBoxState returns 0 or 1.
  if (GadgetState* box = FindGadget(gadget, GadgetKind::kCheckBox)) box->state = state != 0;
}

int HeadlessToolkit::GetCheckBoxState(int gadget) {
  const GadgetState* box = FindGadget(gadget, GadgetKind::kCheckBox);
  return box == nullptr ? 0 : box->state;
}

void HeadlessToolkit::SetSplitterPosition(int gadget, int position) {
  GadgetState* splitter = FindGadget(gadget, GadgetKind::kSplitter);
  if (splitter == nullptr) return;
  // Example: a vertical splitter 300 wide given 400 gets 300, and given -10 gets 0.
  splitter->position = std::clamp(
      position, 0, splitter->vertical ? splitter->geometry.width : splitter->geometry.height);
  LayOutSplitter(*splitter);
}

int HeadlessToolkit::GetSplitterPosition(int gadget) {
  const GadgetState* splitter = FindGadget(gadget, GadgetKind::kSplitter);
  return splitter == nullptr ? 0 : splitter->position;
}

// --- Trees.

int HeadlessToolkit::TreeGadget(int number, int window, int x, int y, int width, int height) {
  return CreateGadget(number, window, GadgetKind::kTree, {x, y, width, height}, Text());
}

namespace {

// A removed item keeps its place with this parent.
constexpr int kRemovedItem = -2;

// A removed item keeps its index with kRemovedItem as its parent, so the indices after it stay
// valid and this test turns it away.
bool IsTreeItem(const std::vector<int>& parents, int item) {
  return item >= 0 && item < static_cast<int>(parents.size()) && parents[item] != kRemovedItem;
}

}  // namespace

int HeadlessToolkit::AddTreeItem(int gadget, int parent, const Text& text) {
  GadgetState* tree = FindGadget(gadget, GadgetKind::kTree);
  // An item's index is its place in the three parallel vectors. A parent must already exist, so it
  // always has a smaller index than its children, which RemoveTreeItem relies on.
  if (tree == nullptr || (parent != kTreeRoot && !IsTreeItem(tree->parents, parent))) return -1;
  tree->items.push_back(text);
  tree->parents.push_back(parent);
  tree->expanded.push_back(0);
  return static_cast<int>(tree->items.size()) - 1;
}

void HeadlessToolkit::RemoveTreeItem(int gadget, int item) {
  GadgetState* tree = FindGadget(gadget, GadgetKind::kTree);
  if (tree == nullptr || !IsTreeItem(tree->parents, item)) return;
  // Children come after their parents: one pass down from the item finds them all.
  std::vector<char> gone(tree->parents.size(), 0);
  // Example: item 0 is a root, 1 is a child of 0, 2 is a child of 1, and 3 is another root.
  // Removing 0 marks 0, then 1 (parent 0 gone), then 2 (parent 1 gone), and skips 3. One pass from
  // the item is enough because children follow their parents.
  gone[item] = 1;
  for (size_t i = item; i < tree->parents.size(); ++i) {
    const int parent = tree->parents[i];
    // A negative parent, the removed marker included, is never marked gone, so such an item is
    // skipped.
    if (i != static_cast<size_t>(item) && (parent < 0 || !gone[parent])) continue;
    gone[i] = 1;
    tree->parents[i] = kRemovedItem;
    // The text is emptied and a selection on the item is dropped; the slot stays, and
    // CountTreeItems still counts it.
    tree->items[i].clear();
    if (tree->selected == static_cast<int>(i)) tree->selected = -1;
  }
}

void HeadlessToolkit::ClearTree(int gadget) {
  if (GadgetState* tree = FindGadget(gadget, GadgetKind::kTree)) {
    // Unlike RemoveTreeItem, this drops every slot, so numbering starts at 0 again.
    tree->items.clear();
    tree->parents.clear();
    tree->expanded.clear();
    tree->selected = -1;
  }
}

int HeadlessToolkit::CountTreeItems(int gadget) {
  const GadgetState* tree = FindGadget(gadget, GadgetKind::kTree);
  return tree == nullptr ? 0 : static_cast<int>(tree->items.size());
}

Text HeadlessToolkit::GetTreeItemText(int gadget, int item) {
  const GadgetState* tree = FindGadget(gadget, GadgetKind::kTree);
  return tree == nullptr || !IsTreeItem(tree->parents, item) ? Text() : tree->items[item];
}

int HeadlessToolkit::GetTreeItemParent(int gadget, int item) {
  const GadgetState* tree = FindGadget(gadget, GadgetKind::kTree);
  return tree == nullptr || !IsTreeItem(tree->parents, item) ? kTreeRoot : tree->parents[item];
}

int HeadlessToolkit::GetTreeSelected(int gadget) {
  const GadgetState* tree = FindGadget(gadget, GadgetKind::kTree);
  return tree == nullptr ? -1 : tree->selected;
}

void HeadlessToolkit::SelectTreeItem(int gadget, int item) {
  GadgetState* tree = FindGadget(gadget, GadgetKind::kTree);
  if (tree == nullptr) return;
  if (!IsTreeItem(tree->parents, item)) {
    tree->selected = -1;
    return;
  }
  tree->selected = item;
  // Selecting an item expands all its ancestors up to the root. Ancestors of a live item are live,
  // because removal takes the descendants too.
  for (int up = tree->parents[item]; up != kTreeRoot; up = tree->parents[up]) {
    tree->expanded[up] = 1;
  }
}

void HeadlessToolkit::ExpandTreeItem(int gadget, int item, bool expanded) {
  GadgetState* tree = FindGadget(gadget, GadgetKind::kTree);
  if (tree != nullptr && IsTreeItem(tree->parents, item)) tree->expanded[item] = expanded ? 1 : 0;
}

bool HeadlessToolkit::IsTreeItemExpanded(int gadget, int item) {
  const GadgetState* tree = FindGadget(gadget, GadgetKind::kTree);
  return tree != nullptr && IsTreeItem(tree->parents, item) && tree->expanded[item] != 0;
}

bool HeadlessToolkit::ClickTreeItem(int gadget, int item) {
  // AcceptsGadgetInput comes first: it proves the gadget exists, so the at() calls that follow
  // cannot throw.
  if (!AcceptsGadgetInput(gadget) || !IsTreeItem(gadgets_.at(gadget).parents, item) ||
      gadgets_.at(gadget).kind != GadgetKind::kTree) {
    return false;
  }
  SelectTreeItem(gadget, item);
  PostToWindow(EventKind::kGadget, gadgets_.at(gadget).window, gadget, kEventTypeLeftClick);
  return true;
}

bool HeadlessToolkit::DoubleClickTreeItem(int gadget, int item) {
  // Queues the left click from ClickTreeItem and then a double click, two events in that order,
  // unlike DoubleClickListItem.
  if (!ClickTreeItem(gadget, item)) return false;
  PostToWindow(EventKind::kGadget, gadgets_.at(gadget).window, gadget, kEventTypeLeftDoubleClick);
  return true;
}

// --- List views.

void HeadlessToolkit::AppendListItem(int gadget, const Text& text) {
  if (GadgetState* list = FindGadget(gadget, GadgetKind::kListView)) list->items.push_back(text);
}

void HeadlessToolkit::InsertListItem(int gadget, int position, const Text& text) {
  GadgetState* list = FindGadget(gadget, GadgetKind::kListView);
  if (list == nullptr) return;
  const int count = static_cast<int>(list->items.size());
  // A position out of range appends: with 3 items, position 7 becomes 3.
  if (position < 0 || position > count) position = count;
  list->items.insert(list->items.begin() + position, text);
  // The selection follows its item: with item 2 selected, inserting at 1 moves the selection to 3.
  // No selection (-1) is never shifted.
  if (list->selected >= position) ++list->selected;
}

void HeadlessToolkit::RemoveListItem(int gadget, int position) {
  GadgetState* list = FindItem(gadget, position);
  if (list == nullptr) return;
  list->items.erase(list->items.begin() + position);
  // Removing the selected item clears the selection, and one above it moves down by one; in_view
  // is left as it was.
  if (list->selected == position) {
    list->selected = -1;
  } else if (list->selected > position) {
    --list->selected;
  }
}

void HeadlessToolkit::ClearList(int gadget) {
  if (GadgetState* list = FindGadget(gadget, GadgetKind::kListView)) {
    list->items.clear();
    list->selected = -1;
    // The item last brought into view is forgotten too.
    list->in_view = -1;
  }
}

int HeadlessToolkit::CountListItems(int gadget) {
  const GadgetState* list = FindGadget(gadget, GadgetKind::kListView);
  return list == nullptr ? 0 : static_cast<int>(list->items.size());
}

Text HeadlessToolkit::GetListItemText(int gadget, int position) {
  const GadgetState* list = FindItem(gadget, position);
  return list == nullptr ? Text() : list->items[position];
}

void HeadlessToolkit::SetListItemText(int gadget, int position, const Text& text) {
  if (GadgetState* list = FindItem(gadget, position)) list->items[position] = text;
}

std::vector<Text> HeadlessToolkit::GetListItems(int gadget) {
  const GadgetState* list = FindGadget(gadget, GadgetKind::kListView);
  return list == nullptr ? std::vector<Text>() : list->items;
}

int HeadlessToolkit::GetListSelected(int gadget) {
  const GadgetState* list = FindGadget(gadget, GadgetKind::kListView);
  return list == nullptr ? -1 : list->selected;
}

void HeadlessToolkit::SelectListItem(int gadget, int position) {
  GadgetState* list = FindGadget(gadget, GadgetKind::kListView);
  if (list == nullptr) return;
  // Only an existing position is selected; anything else clears the selection.
  list->selected = FindItem(gadget, position) != nullptr ? position : -1;
  // in_view changes only on a valid selection, so clearing the selection keeps the last item
  // shown.
  if (list->selected >= 0) list->in_view = position;
}

// --- Images.

int HeadlessToolkit::CreateImage(int number, int width, int height, std::span<const uint8_t> rgba) {
  // The pixel data must be exactly width × height × 4 bytes, computed in size_t; a 2 × 3 image
  // needs 24.
  if (width <= 0 || height <= 0 || number < kAnyNumber ||
      rgba.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4) {
    return kNoObject;
  }
  number = ChooseNumber(number, images_, next_image_);
  // The pixel bytes are copied into the toolkit's own vector.
  images_[number] = {width, height, std::vector<uint8_t>(rgba.begin(), rgba.end())};
  return number;
}

bool HeadlessToolkit::IsImage(int image) { return images_.count(image) != 0; }

// --- Menus.

bool HeadlessToolkit::CreateImageMenu(int menu, int window) {
  // A one-shot failure that also clears when the window is missing.
  if (fail_menu_ || !IsWindow(window)) {
    fail_menu_ = false;
    return false;
  }
  // The window's old menu goes first, so each window keeps at most one menu. MenuOfWindow depends
  // on this.
  EraseOfWindow(menus_, window);  // a window has one menu bar
  menus_[menu] = MenuState{window, {}, {}};
  current_menu_ = menu;
  return true;
}

void HeadlessToolkit::MenuTitle(const Text& title) {
  auto it = menus_.find(current_menu_);
  if (it != menus_.end())
    it->second.entries.push_back({MenuEntryKind::kTitle, -1, title, kNoImage});
}

void HeadlessToolkit::MenuItem(int item, const Text& text, int image) {
  auto it = menus_.find(current_menu_);
  if (it == menus_.end()) return;
  // About and Preferences go to the application menu instead of this menu, and the window current
  // at that moment receives their events through ChooseApplicationMenuItem. ChooseMenuItem never
  // finds them.
  if (item == kMenuAbout || item == kMenuPreferences) {
    app_menu_.push_back({MenuEntryKind::kItem, item, text, image});
    app_menu_window_ = it->second.window;
    return;
  }
  it->second.entries.push_back({MenuEntryKind::kItem, item, text, image});
}

void HeadlessToolkit::MenuCheckItem(int item, const Text& text) {
  auto it = menus_.find(current_menu_);
  if (it == menus_.end()) return;
  it->second.entries.push_back({MenuEntryKind::kItem, item, text, kNoImage, true});
  // Only items registered here have a state: SetMenuItemState ignores any other item, and
  // GetMenuItemState reports 0 for it.
  it->second.states[item] = 0;
}

void HeadlessToolkit::SetMenuItemState(int menu, int item, int state) {
  auto it = menus_.find(menu);
  if (it == menus_.end() || it->second.states.count(item) == 0) return;
  // The state is stored as 0 or 1.
  it->second.states[item] = state != 0 ? 1 : 0;
}

int HeadlessToolkit::GetMenuItemState(int menu, int item) {
  auto it = menus_.find(menu);
  if (it == menus_.end()) return 0;
  auto state = it->second.states.find(item);
  return state == it->second.states.end() ? 0 : state->second;
}

void HeadlessToolkit::MenuBar() {
  auto it = menus_.find(current_menu_);
  if (it != menus_.end())
    it->second.entries.push_back({MenuEntryKind::kSeparator, -1, Text(), kNoImage});
}

void HeadlessToolkit::OpenSubMenu(const Text& text, int image) {
  auto it = menus_.find(current_menu_);
  if (it != menus_.end()) {
    // Submenus live in the same flat entry list, bracketed by this entry and CloseSubMenu's end
    // marker.
    it->second.entries.push_back({MenuEntryKind::kSubMenu, -1, text, image});
  }
}

void HeadlessToolkit::CloseSubMenu() {
  auto it = menus_.find(current_menu_);
  if (it != menus_.end())
    it->second.entries.push_back({MenuEntryKind::kEndSubMenu, -1, Text(), kNoImage});
}

void HeadlessToolkit::AddKeyboardShortcut(int window, int shortcut, int item) {
  // A second shortcut with the same key replaces the item it sends.
  if (WindowState* state = FindWindow(window)) state->shortcuts[shortcut] = item;
}

// --- Toolbar and status bar.

bool HeadlessToolkit::CreateToolBar(int toolbar, int window) {
  if (!IsWindow(window)) return false;
  // Unlike menus, other toolbars of the window stay, so a window can have several, and
  // ClickToolBarButton searches them all.
  toolbars_[toolbar] = ToolBarState{window, {}};
  current_toolbar_ = toolbar;
  return true;
}

void HeadlessToolkit::ToolBarImageButton(int button, int image) {
  auto it = toolbars_.find(current_toolbar_);
  if (it != toolbars_.end()) it->second.entries.push_back({false, button, image, Text()});
}

void HeadlessToolkit::ToolBarSeparator() {
  auto it = toolbars_.find(current_toolbar_);
  if (it != toolbars_.end()) it->second.entries.push_back({true, -1, kNoImage, Text()});
}

void HeadlessToolkit::ToolBarToolTip(int toolbar, int button, const Text& text) {
  auto it = toolbars_.find(toolbar);
  if (it == toolbars_.end()) return;
  for (ToolBarEntry& entry : it->second.entries) {
    // Every entry with this button number gets the tip.
    if (!entry.separator && entry.button == button) entry.tool_tip = text;
  }
}

bool HeadlessToolkit::CreateStatusBar(int statusbar, int window) {
  if (!IsWindow(window)) return false;
  statusbars_[statusbar] = StatusBarState{window, {}, {}};
  current_statusbar_ = statusbar;
  return true;
}

void HeadlessToolkit::AddStatusBarField(int width) {
  auto it = statusbars_.find(current_statusbar_);
  if (it == statusbars_.end()) return;
  // Widths and texts grow together, so a field index names both; a new field's text is empty.
  it->second.widths.push_back(width);
  it->second.texts.emplace_back();
}

void HeadlessToolkit::StatusBarText(int statusbar, int field, const Text& text) {
  auto it = statusbars_.find(statusbar);
  if (it == statusbars_.end() || field < 0 || field >= static_cast<int>(it->second.texts.size())) {
    return;
  }
  it->second.texts[field] = text;
}

Text HeadlessToolkit::GetStatusBarText(int statusbar, int field) {
  auto it = statusbars_.find(statusbar);
  if (it == statusbars_.end() || field < 0 || field >= static_cast<int>(it->second.texts.size())) {
    return Text();
  }
  return it->second.texts[field];
}

int HeadlessToolkit::MenuBarHeight(int window) {
  // Zero when the bar is absent, else the height set by SetBarHeights.
  return MenuOfWindow(window) == -1 ? 0 : menu_height_;
}

int HeadlessToolkit::ToolBarHeight(int toolbar) {
  return toolbars_.count(toolbar) == 0 ? 0 : toolbar_height_;
}

int HeadlessToolkit::StatusBarHeight(int statusbar) {
  return statusbars_.count(statusbar) == 0 ? 0 : statusbar_height_;
}

// --- Requesters.

namespace {

// What closing the box without pressing a button gives.
MessageResult DismissedAnswer(MessageButtons buttons) {
  // Used when no answer is queued: an OK box gives kOk, every other box gives kCancel.
  return buttons == MessageButtons::kOk ? MessageResult::kOk : MessageResult::kCancel;
}

template <typename T>
T TakeAnswer(std::deque<T>& answers) {
  // An empty queue gives a default answer: an empty Text, or an empty path list.
  if (answers.empty()) return T();
  T answer = std::move(answers.front());
  answers.pop_front();
  return answer;
}

}  // namespace

MessageResult HeadlessToolkit::MessageRequester(const Text& title, const Text& text,
                                                MessageButtons buttons,
                                                const ButtonLabels& labels) {
  // A held requester first runs the modal events it waits for, and only then takes its answer.
  KeepRequesterOpen();
  MessageResult result = DismissedAnswer(buttons);
  // Three cases. With nothing queued, the box counts as dismissed. An explicit answer is used as
  // given. A queued nullopt from QueueMessageReturn acts as pressing Return, giving kOk for an OK
  // box, or kNo or kYes by labels.no_is_default.
  if (!message_answers_.empty()) {
    const std::optional<MessageResult> answer = TakeAnswer(message_answers_);
    if (answer) {
      result = *answer;
    } else if (buttons == MessageButtons::kOk) {
      result = MessageResult::kOk;
    } else {
      result = labels.no_is_default ? MessageResult::kNo : MessageResult::kYes;
    }
  }
  // Every box is recorded with the result it returned.
  messages_.push_back({title, text, buttons, result, labels});
  return result;
}

Text HeadlessToolkit::InputRequester(const Text& title, const Text& message,
                                     const Text& default_text) {
  KeepRequesterOpen();
  requesters_.push_back({RequesterKind::kInput, title, message, default_text, Text(), false, {}});
  return TakeAnswer(input_answers_);
}

std::vector<Text> HeadlessToolkit::OpenFileRequester(const Text& title, const Text& default_path,
                                                     const Text& pattern, bool multiple,
                                                     const FileOffer& offered) {
  KeepRequesterOpen();
  requesters_.push_back(
      {RequesterKind::kOpenFile, title, Text(), default_path, pattern, multiple, offered});
  std::vector<Text> paths = TakeAnswer(open_answers_);
  // A single-choice requester returns only the first queued path.
  if (!multiple && paths.size() > 1) paths.resize(1);
  return paths;
}

Text HeadlessToolkit::SaveFileRequester(const Text& title, const Text& default_path,
                                        const Text& pattern) {
  KeepRequesterOpen();
  requesters_.push_back(
      {RequesterKind::kSaveFile, title, Text(), default_path, pattern, false, {}});
  return TakeAnswer(save_answers_);
}

// Queues a nullopt, which MessageRequester answers with the box's default button.
void HeadlessToolkit::QueueMessageReturn() { message_answers_.push_back(std::nullopt); }

void HeadlessToolkit::QueueMessageAnswer(MessageResult answer) {
  message_answers_.push_back(answer);
}
void HeadlessToolkit::QueueInputAnswer(const Text& answer) { input_answers_.push_back(answer); }
void HeadlessToolkit::QueueOpenAnswer(std::vector<Text> paths) {
  open_answers_.push_back(std::move(paths));
}
void HeadlessToolkit::QueueSaveAnswer(const Text& path) { save_answers_.push_back(path); }

// The answers still waiting across the four queues, so a caller can check that every one was used.
int HeadlessToolkit::PendingAnswers() const {
  return static_cast<int>(message_answers_.size() + input_answers_.size() + open_answers_.size() +
                          save_answers_.size());
}

// --- Events.

void HeadlessToolkit::AddWindowTimer(int window, int timer, int milliseconds) {
  // An unknown window or a non-positive interval adds nothing. Adding the same (window, timer)
  // again replaces it, and the first tick comes one interval from now.
  if (FindWindow(window) == nullptr || milliseconds <= 0) return;
  const std::chrono::milliseconds interval(milliseconds);
  timers_[{window, timer}] = {interval, std::chrono::steady_clock::now() + interval};
}

void HeadlessToolkit::RemoveWindowTimer(int window, int timer) { timers_.erase({window, timer}); }

bool HeadlessToolkit::WatchFolders(int window, const std::vector<Text>& folders) {
  // The old list goes first, so a failed watch leaves the window watching nothing.
  watched_folders_.erase(window);
  if (FindWindow(window) == nullptr) return false;
  // A one-shot failure: exchange reads the flag and clears it in one step.
  if (std::exchange(fail_folder_watch_, false)) return false;
  // An empty list just stops watching.
  if (!folders.empty()) watched_folders_[window] = folders;
  return true;
}

std::vector<Text> HeadlessToolkit::WatchedFolders(int window) const {
  auto it = watched_folders_.find(window);
  return it == watched_folders_.end() ? std::vector<Text>{} : it->second;
}

bool HeadlessToolkit::ChangeInFolder(const Text& folder) {
  bool watched = false;
  for (const auto& [window, folders] : watched_folders_) {
    // Folders must match exactly as Text.
    if (std::find(folders.begin(), folders.end(), folder) == folders.end()) continue;
    watched = true;
    std::lock_guard lock(queue_mutex_);
    // At most one folder event per window waits in the queue; further changes fold into it.
    const bool queued = std::any_of(queue_.begin(), queue_.end(), [window](const Event& event) {
      return event.kind == EventKind::kFolderChanged && event.window == window;
    });
    if (queued) continue;
    queue_.push_back(Event{EventKind::kFolderChanged, window, -1, 0, 0});
    queue_cv_.notify_one();
  }
  // True when any window watches the folder, even if its event was already queued.
  return watched;
}

bool HeadlessToolkit::TakeTimerEvent(Event& event) {
  const auto now = std::chrono::steady_clock::now();
  for (auto& [key, timer] : timers_) {
    // Timers are tried in map order, by window and then by timer number, and only the first due
    // one fires per call.
    if (timer.due > now) continue;
    // The next tick counts from now, not from the old due time, so a timer 300 ms late fires once,
    // not several times.
    timer.due = now + timer.interval;
    event = Event{EventKind::kTimer, key.first, key.second, 0, 0};
    return true;
  }
  return false;
}

Event HeadlessToolkit::WaitEvent() {
  Event event;
  // Queued events come first, then a due timer; the idle handler runs only when both gave nothing,
  // once per call.
  if (PollEvent(event) || TakeTimerEvent(event)) return event;
  if (idle_handler_) {
    idle_handler_();
    if (PollEvent(event)) return event;
  }
  std::unique_lock lock(queue_mutex_);
  auto ready = [this] { return !queue_.empty(); };
  // Blocks with no limit only when there is no timeout and no timer. With timers, the wait lasts
  // at most 10 ms, so timers are checked often; a 50 ms timeout still waits 10 ms.
  if (wait_timeout_ == kWaitForever && timers_.empty()) {
    queue_cv_.wait(lock, ready);
  } else if (!queue_cv_.wait_for(lock,
                                 timers_.empty()
                                     ? wait_timeout_
                                     : std::min(wait_timeout_, std::chrono::milliseconds(10)),
                                 ready)) {
    // On timeout the lock is released before timers are checked. With no timer due, a default
    // Event is returned.
    lock.unlock();
    if (TakeTimerEvent(event)) return event;
    return Event();
  }
  // The wait predicate held under the lock, so the queue is not empty here.
  event = queue_.front();
  queue_.pop_front();
  return event;
}

bool HeadlessToolkit::PollEvent(Event& event) {
  std::lock_guard lock(queue_mutex_);
  if (queue_.empty()) return false;
  event = queue_.front();
  queue_.pop_front();
  return true;
}

void HeadlessToolkit::PostEvent(const Event& event) {
  // Notified under the lock: once the GUI thread can take the event (and the program may end),
  // the posting thread no longer touches the toolkit.
  std::lock_guard lock(queue_mutex_);
  queue_.push_back(event);
  queue_cv_.notify_one();
}

void HeadlessToolkit::SetModalEventHandler(std::function<bool(const Event&)> wanted,
                                           std::function<void(const Event&)> handle) {
  modal_wanted_ = std::move(wanted);
  modal_handle_ = std::move(handle);
}

bool HeadlessToolkit::TakeModalEvent(Event& event) {
  std::lock_guard lock(queue_mutex_);
  if (!modal_wanted_ || !modal_handle_) return false;
  // Takes the first wanted event out of order; the rest keep their order.
  auto it = std::find_if(queue_.begin(), queue_.end(), modal_wanted_);
  if (it == queue_.end()) return false;
  event = *it;
  queue_.erase(it);
  return true;
}

void HeadlessToolkit::HoldNextRequester(std::function<bool()> until,
                                        std::chrono::milliseconds limit) {
  // The hold applies only to the next requester; KeepRequesterOpen takes it out before it runs.
  hold_until_ = std::move(until);
  hold_limit_ = limit;
}

// The requester is "on screen" until the hold's condition holds; events posted meanwhile reach
// the modal handler as they would under a real box.
void HeadlessToolkit::KeepRequesterOpen() {
  if (!hold_until_) return;
  // Moving the hold out first makes it one-shot, so a requester opened by the modal handler is not
  // held as well.
  const std::function<bool()> until = std::move(hold_until_);
  hold_until_ = nullptr;
  const auto deadline = std::chrono::steady_clock::now() + hold_limit_;
  // The limit ends the hold even if the condition never becomes true.
  while (!until() && std::chrono::steady_clock::now() < deadline) {
    Event event;
    if (TakeModalEvent(event)) {
      modal_handle_(event);
      continue;
    }
    std::unique_lock lock(queue_mutex_);
    // Sleeps until a post arrives or 5 ms pass; the loop checks everything again, so an early wake
    // does no harm.
    queue_cv_.wait_for(lock, std::chrono::milliseconds(5));
  }
}

int HeadlessToolkit::QueuedEvents() {
  std::lock_guard lock(queue_mutex_);
  return static_cast<int>(queue_.size());
}

void HeadlessToolkit::SetIdleHandler(std::function<void()> handler) {
  idle_handler_ = std::move(handler);
}

void HeadlessToolkit::SetWaitTimeout(std::chrono::milliseconds timeout) { wait_timeout_ = timeout; }

void HeadlessToolkit::SetBarHeights(int menu, int toolbar, int statusbar) {
  menu_height_ = menu;
  toolbar_height_ = toolbar;
  statusbar_height_ = statusbar;
}

// --- User input.

bool HeadlessToolkit::AcceptsInput(int window) const {
  const WindowState* state = FindWindow(window);
  return state != nullptr && state->enabled;
}

bool HeadlessToolkit::AcceptsGadgetInput(int gadget) const {
  const GadgetState* state = FindGadget(gadget);
  // A gadget takes input only when it is enabled and its window exists and is enabled; a parent
  // window is not checked.
  return state != nullptr && state->enabled && AcceptsInput(state->window);
}

void HeadlessToolkit::PostToWindow(EventKind kind, int window, int object, int type) {
  // The last event field is always 0.
  PostEvent({kind, window, object, type, 0});
}

bool HeadlessToolkit::ChooseMenuItem(int window, int item) {
  const int menu = MenuOfWindow(window);
  if (menu == -1 || !AcceptsInput(window)) return false;
  const std::vector<MenuEntry>& entries = menus_.at(menu).entries;
  // Only plain items of the window's menu match, including those inside submenus, since these lie
  // in the same flat list; titles, separators and application menu items do not match.
  const bool present = std::any_of(entries.begin(), entries.end(), [item](const MenuEntry& e) {
    return e.kind == MenuEntryKind::kItem && e.item == item;
  });
  if (present) PostToWindow(EventKind::kMenu, window, item, 0);
  return present;
}

bool HeadlessToolkit::ChooseApplicationMenuItem(int item) {
  // Quit is always accepted, and the event goes to the window recorded by MenuItem. No
  // AcceptsInput check is made here.
  const bool present =
      item == kMenuQuit || std::any_of(app_menu_.begin(), app_menu_.end(),
                                       [item](const MenuEntry& e) { return e.item == item; });
  if (present) PostToWindow(EventKind::kMenu, app_menu_window_, item, 0);
  return present;
}

bool HeadlessToolkit::ClickToolBarButton(int window, int button) {
  if (!AcceptsInput(window)) return false;
  // Searches every toolbar of the window for the first matching button.
  for (const auto& [number, toolbar] : toolbars_) {
    if (toolbar.window != window) continue;
    for (const ToolBarEntry& entry : toolbar.entries) {
      if (!entry.separator && entry.button == button) {
        PostToWindow(EventKind::kMenu, window, button, 0);
        return true;
      }
    }
  }
  return false;
}

bool HeadlessToolkit::PressShortcut(int window, int shortcut) {
  if (!AcceptsInput(window)) return false;
  // AcceptsInput proved the window exists, so at() cannot throw.
  const std::map<int, int>& shortcuts = windows_.at(window).shortcuts;
  auto it = shortcuts.find(shortcut);
  if (it == shortcuts.end()) return false;
  PostToWindow(EventKind::kMenu, window, it->second, 0);
  return true;
}

bool HeadlessToolkit::ClickGadget(int gadget) {
  if (!AcceptsGadgetInput(gadget)) return false;
  GadgetState& state = gadgets_.at(gadget);
  // Text and splitter gadgets take no clicks.
  if (state.kind == GadgetKind::kText || state.kind == GadgetKind::kSplitter) return false;
  // The box is toggled before the event is posted, so the handler reads the new state.
  if (state.kind == GadgetKind::kCheckBox) state.state = !state.state;
  PostToWindow(EventKind::kGadget, state.window, gadget, kEventTypeLeftClick);
  return true;
}

bool HeadlessToolkit::ClickListItem(int gadget, int position) {
  if (!AcceptsGadgetInput(gadget) || FindItem(gadget, position) == nullptr) return false;
  SelectListItem(gadget, position);
  PostToWindow(EventKind::kGadget, gadgets_.at(gadget).window, gadget, kEventTypeLeftClick);
  return true;
}

bool HeadlessToolkit::DoubleClickListItem(int gadget, int position) {
  if (!AcceptsGadgetInput(gadget) || FindItem(gadget, position) == nullptr) return false;
  SelectListItem(gadget, position);
  PostToWindow(EventKind::kGadget, gadgets_.at(gadget).window, gadget, kEventTypeLeftDoubleClick);
  return true;
}

bool HeadlessToolkit::ClickCloseBox(int window) {
  // Needs an enabled window that was opened with kWindowCloseBox.
  if (!AcceptsInput(window) || (windows_.at(window).flags & kWindowCloseBox) == 0) return false;
  PostToWindow(EventKind::kCloseWindow, window, -1, 0);
  return true;
}

bool HeadlessToolkit::ResizeWindowByUser(int window, int inner_width, int inner_height) {
  if (!AcceptsInput(window)) return false;
  WindowState& state = windows_.at(window);
  // Unlike SetWindowPlace, only the size changes, raised to the minimum.
  state.geometry.width = std::max(inner_width, state.min_width);
  state.geometry.height = std::max(inner_height, state.min_height);
  PostToWindow(EventKind::kSizeWindow, window, -1, 0);
  return true;
}

bool HeadlessToolkit::MoveWindowByUser(int window, int x, int y) {
  if (!AcceptsInput(window)) return false;
  // The position is taken with no screen check.
  windows_.at(window).geometry.x = x;
  windows_.at(window).geometry.y = y;
  PostToWindow(EventKind::kMoveWindow, window, -1, 0);
  return true;
}

bool HeadlessToolkit::PressEnter(int window) {
  if (!AcceptsInput(window) || !windows_.at(window).dialog_keys) return false;
  const int button = windows_.at(window).default_button;
  // The default button must be an enabled gadget of the same window, of any kind; otherwise Enter
  // does nothing.
  if (!AcceptsGadgetInput(button) || gadgets_.at(button).window != window) return false;
  PostToWindow(EventKind::kGadget, window, button, kEventTypeLeftClick);
  return true;
}

bool HeadlessToolkit::PressEscape(int window) {
  if (!AcceptsInput(window) || !windows_.at(window).dialog_keys) return false;
  // Escape acts as the close box, so it also needs kWindowCloseBox.
  return ClickCloseBox(window);
}

// --- Reading back.

int HeadlessToolkit::ListItemInView(int gadget) const {
  const GadgetState* list = FindGadget(gadget);
  // -1 when the gadget is missing, is no list view, or no item has been shown.
  return list == nullptr || list->kind != GadgetKind::kListView ? -1 : list->in_view;
}

std::vector<int> HeadlessToolkit::OpenWindows() const {
  std::vector<int> numbers;
  for (const auto& [number, window] : windows_) numbers.push_back(number);
  return numbers;
}

Rect HeadlessToolkit::WindowGeometry(int window) const {
  const WindowState* state = FindWindow(window);
  return state == nullptr ? Rect() : state->geometry;
}

int HeadlessToolkit::WindowFlags(int window) const {
  const WindowState* state = FindWindow(window);
  return state == nullptr ? 0 : state->flags;
}

int HeadlessToolkit::WindowParent(int window) const {
  const WindowState* state = FindWindow(window);
  return state == nullptr ? kNoParent : state->parent;
}

bool HeadlessToolkit::IsGadget(int gadget) const { return FindGadget(gadget) != nullptr; }

GadgetKind HeadlessToolkit::KindOfGadget(int gadget) const {
  const GadgetState* state = FindGadget(gadget);
  // A missing gadget reports kButton, so only IsGadget tells absence apart.
  return state == nullptr ? GadgetKind::kButton : state->kind;
}

int HeadlessToolkit::GadgetWindow(int gadget) const {
  const GadgetState* state = FindGadget(gadget);
  return state == nullptr ? -1 : state->window;
}

std::pair<int, int> HeadlessToolkit::SplitterChildren(int gadget) const {
  const GadgetState* state = FindGadget(gadget);
  if (state == nullptr || state->kind != GadgetKind::kSplitter) return {-1, -1};
  return {state->first, state->second};
}

int HeadlessToolkit::MenuOfWindow(int window) const {
  // CreateImageMenu keeps at most one menu per window, so the first match is the only one.
  for (const auto& [number, menu] : menus_) {
    if (menu.window == window) return number;
  }
  return -1;
}

std::vector<MenuEntry> HeadlessToolkit::MenuEntries(int menu) const {
  auto it = menus_.find(menu);
  return it == menus_.end() ? std::vector<MenuEntry>() : it->second.entries;
}

std::vector<ToolBarEntry> HeadlessToolkit::ToolBarEntries(int toolbar) const {
  auto it = toolbars_.find(toolbar);
  return it == toolbars_.end() ? std::vector<ToolBarEntry>() : it->second.entries;
}

std::map<int, int> HeadlessToolkit::Shortcuts(int window) const {
  const WindowState* state = FindWindow(window);
  return state == nullptr ? std::map<int, int>() : state->shortcuts;
}

std::vector<int> HeadlessToolkit::StatusBarFields(int statusbar) const {
  auto it = statusbars_.find(statusbar);
  return it == statusbars_.end() ? std::vector<int>() : it->second.widths;
}

}  // namespace corvane
