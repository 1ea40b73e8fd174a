#include "app/object_tree_view.h"

#include <algorithm>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "app/main_window.h"
#include "app/numbers.h"
#include "app/open_in_editor.h"
#include "platform/fs/fs.h"
#include "tree/project_tree.h"

namespace corvane {

// What a double click on an item opens.
struct ItemTarget {
  SourcePlace place;
  Text missing;  // said in the status bar when there is nothing to open
};

struct ObjectTreeView {
  ~ObjectTreeView() {
    if (reader.joinable()) reader.join();
    if (trash.joinable()) trash.join();
  }

  // Items still to add: a flat list in the order they go in, with their parents' positions in it.
  struct Row {
    int parent = -1;  // index into rows, -1 for the top level
    Text text;
    ItemTarget target;
    bool expand = false;
  };

  // The reading on its thread; `pending` holds the rows it made, under the lock.
  std::thread reader;
  std::mutex lock;
  std::unique_ptr<std::vector<Row>> pending;
  // Frees what a large tree leaves behind (hundreds of thousands of texts), off the GUI thread.
  std::thread trash;
  bool in_flight = false;  // a reading started and not yet taken (GUI thread only)
  bool again = false;      // the project changed while a reading was under way
  Text read_key;           // what the last reading was started for

  std::vector<Row> rows;
  std::vector<int> item_of_row;
  size_t next_row = 0;
  std::vector<ItemTarget> targets;  // by item number
  // The top-level items shown, with how many items each holds; those of the tree being replaced
  // are removed a slice at a time before the new items go in.
  std::vector<std::pair<int, size_t>> tops;
  std::vector<std::pair<int, size_t>> old_tops;
};

namespace {

Text KindWord(ObjectKind kind) {
  switch (kind) {
    case ObjectKind::kWindow:
      return U"window";
    case ObjectKind::kMenu:
      return U"menu";
    case ObjectKind::kMenuItem:
      return U"menu item";
    case ObjectKind::kStatusBar:
      return U"status bar";
    case ObjectKind::kToolBar:
      return U"toolbar";
    case ObjectKind::kToolBarButton:
      return U"toolbar button";
    case ObjectKind::kGadget:
      return U"gadget";
  }
  return Text();
}

bool IsGadgetWithoutHandler(const TreeObject& object) {
  return object.kind == ObjectKind::kGadget && object.handlers.empty() && !object.pb_any;
}

Text ObjectText(const TreeObject& object) {
  Text text = object.name.empty() ? Text(U"(before any window)")
                                  : (object.pb_any ? object.name : U"#" + object.name);
  if (!object.function.empty()) text += U"  " + object.function;
  if (object.pb_any) text += U"  [#PB_Any: no constant, no handler]";
  if (IsGadgetWithoutHandler(object)) text += U"  [gets no handler]";
  return text;
}

using Rows = std::vector<ObjectTreeView::Row>;

// Windows are shown open while the tree is small; a large one opens a window at a time, as the
// user chooses, since opening thousands of items at once holds the GUI up.
constexpr size_t kOpenWindowsUpTo = 5000;

void AddRows(Rows& rows, const TreeObject& object, int parent) {
  const int row = static_cast<int>(rows.size());
  rows.push_back(
      {parent, ObjectText(object), {object.place, Text()}, object.kind == ObjectKind::kWindow});
  for (size_t i = 0; i < object.handlers.size(); ++i) {
    const SourcePlace& place = object.handler_places[i];
    const bool exists = !place.file.empty();
    Text text = U"-> " + object.handlers[i] + U"()";
    if (!exists) text += U"  [not written yet: the next run adds it]";
    const Text missing =
        exists ? Text() : object.handlers[i] + U" is not written yet; the next run adds it.";
    rows.push_back({row, text, {place, missing}, false});
  }
  for (const TreeObject& child : object.children) AddRows(rows, child, row);
}

Rows BuildRows(const ProjectTree& tree) {
  Rows rows;
  for (const Text& unreadable : tree.unreadable) {
    rows.push_back({-1, U"Cannot read " + unreadable, {}, false});
  }
  for (const TreeObject& window : tree.windows) AddRows(rows, window, -1);
  if (!tree.gone.empty()) {
    const int row = static_cast<int>(rows.size());
    rows.push_back(
        {-1,
         U"Gone since the last run (" + Decimal(static_cast<int64_t>(tree.gone.size())) + U")",
         {},
         true});
    for (const TreeObject& gone : tree.gone) {
      rows.push_back({row,
                      U"#" + gone.name + U"  " + KindWord(gone.kind) + U"  [gone]",
                      {{}, U"#" + gone.name + U" is no longer in the form code."},
                      false});
    }
  }
  if (rows.empty()) rows.push_back({-1, U"No window in the common files.", {}, false});
  if (rows.size() > kOpenWindowsUpTo) {
    for (ObjectTreeView::Row& row : rows) row.expand = false;
  }
  return rows;
}

// What the tree is read from now: the project, its common files, whether it is saved.
Text ReadKey(App& app) {
  Text key = app.state.ProjectFile + U"\n" + Decimal(app.state.ProjectSaved);
  for (const Text& file : app.tk.GetListItems(kGadgetCommonFiles)) key += U"\n" + file;
  return key;
}

TreeSources Sources(App& app) {
  TreeSources sources;
  const std::string project = AbsolutePath(ToUtf8(app.state.ProjectFile));
  sources.project_dir = DirectoryPart(project);
  for (const Text& file : app.tk.GetListItems(kGadgetCommonFiles)) {
    sources.common_files.push_back(ResolvePath(sources.project_dir, ToUtf8(file)));
  }
  sources.user_gadgets = app.model.ListUserGadget;
  const SourceModel& m = app.model;
  sources.last_run.windows = m.ListWindowID;
  sources.last_run.menus = m.ListMenuID;
  sources.last_run.menu_items = m.ListMenuItemID;
  sources.last_run.status_bars = m.ListStatusBarID;
  sources.last_run.toolbars = m.ListToolBarID;
  for (const GadgetRecord& gadget : m.ListGadgetID) sources.last_run.gadgets.push_back(gadget.Name);
  return sources;
}

// The rows and targets go to a thread of their own to be freed.
void Discard(ObjectTreeView& view, Rows&& rows, std::vector<ItemTarget>&& targets) {
  if (view.trash.joinable()) view.trash.join();
  view.trash = std::thread([rows = std::move(rows), targets = std::move(targets)]() mutable {
    Rows().swap(rows);
    std::vector<ItemTarget>().swap(targets);
  });
}

void PostSlice(App& app) {
  Event event;
  event.kind = EventKind::kGadget;
  event.window = kWindowMain;
  event.object = kGadgetObjectTree;
  event.type = kTreeSliceEvent;
  app.tk.PostEvent(event);
}

// Adds the next slice of items; posts the next slice while some are left.
void AddSlice(App& app, ObjectTreeView& view) {
  if (!view.old_tops.empty()) {
    size_t removed = 0;
    while (!view.old_tops.empty() && removed < static_cast<size_t>(kTreeItemsPerSlice)) {
      app.tk.RemoveTreeItem(kGadgetObjectTree, view.old_tops.back().first);
      removed += view.old_tops.back().second;
      view.old_tops.pop_back();
    }
    PostSlice(app);
    return;
  }
  if (view.next_row == 0) app.tk.ClearTree(kGadgetObjectTree);
  const size_t end = std::min(view.rows.size(), view.next_row + kTreeItemsPerSlice);
  for (; view.next_row < end; ++view.next_row) {
    const ObjectTreeView::Row& row = view.rows[view.next_row];
    const int parent = row.parent < 0 ? kTreeRoot : view.item_of_row[row.parent];
    const int item = app.tk.AddTreeItem(kGadgetObjectTree, parent, row.text);
    view.item_of_row[view.next_row] = item;
    if (row.parent < 0) {
      view.tops.push_back({item, 1});
    } else if (!view.tops.empty()) {
      ++view.tops.back().second;  // rows come in depth-first order
    }
    if (item >= static_cast<int>(view.targets.size())) view.targets.resize(item + 1);
    if (item >= 0) view.targets[item] = row.target;
  }
  if (view.next_row < view.rows.size()) {
    PostSlice(app);
    return;
  }
  // Windows open once their items are in: expanding before would show each slice being added.
  for (size_t i = 0; i < view.rows.size(); ++i) {
    if (view.rows[i].expand && view.item_of_row[i] >= 0) {
      app.tk.ExpandTreeItem(kGadgetObjectTree, view.item_of_row[i], true);
    }
  }
  Discard(view, std::move(view.rows), {});
  view.rows.clear();
  view.item_of_row.clear();
  view.next_row = 0;
}

void TakeReading(App& app, ObjectTreeView& view) {
  std::unique_ptr<Rows> rows;
  {
    std::lock_guard guard(view.lock);
    rows = std::move(view.pending);
  }
  if (rows == nullptr) return;
  view.in_flight = false;
  view.old_tops.insert(view.old_tops.end(), view.tops.begin(), view.tops.end());
  view.tops.clear();
  Discard(view, {}, std::move(view.targets));
  view.targets.clear();
  view.rows = std::move(*rows);
  view.item_of_row.assign(view.rows.size(), -1);
  view.next_row = 0;
  AddSlice(app, view);
}

void OpenTarget(App& app, const ItemTarget& target) {
  if (!target.place.file.empty()) {
    OpenInEditor(app, target.place.file, target.place.line);
  } else if (!target.missing.empty()) {
    SetStatusText(app, target.missing);
  }
}

}  // namespace

std::shared_ptr<ObjectTreeView> MakeObjectTreeView() { return std::make_shared<ObjectTreeView>(); }

void RefreshObjectTree(App& app, bool always) {
  ObjectTreeView* view = app.tree_view.get();
  if (view == nullptr || app.run_active || !app.tk.IsWindow(kWindowMain)) return;
  const Text key = ReadKey(app);
  if (!always && key == view->read_key) return;
  view->read_key = key;
  // One reading at a time: while one is under way, the next starts once its result is in, so
  // the GUI thread never waits for a reading.
  if (view->in_flight) {
    view->again = true;
    return;
  }
  if (app.state.ProjectHasFile == 0 && app.tk.CountListItems(kGadgetCommonFiles) == 0) {
    // An empty reading: the items shown go a slice at a time, as for any other.
    std::lock_guard guard(view->lock);
    view->pending = std::make_unique<Rows>();
    view->in_flight = true;
    PostSlice(app);
    return;
  }
  if (view->reader.joinable()) view->reader.join();  // it has ended: its result is taken
  TreeSources sources = Sources(app);
  view->in_flight = true;
  App* const shared = &app;
  view->reader = std::thread([view, shared, sources = std::move(sources)] {
    auto rows = std::make_unique<Rows>(BuildRows(ReadProjectTree(sources)));
    {
      std::lock_guard guard(view->lock);
      view->pending = std::move(rows);
    }
    PostSlice(*shared);
  });
}

int ObjectTreeEvent(App& app, int event_type) {
  ObjectTreeView* view = app.tree_view.get();
  if (view == nullptr) return 0;
  if (event_type == kTreeSliceEvent) {
    bool newer = false;
    {
      std::lock_guard guard(view->lock);
      newer = view->pending != nullptr;
    }
    // A newer reading replaces the one being added; a slice of that one still due then finds
    // nothing left to add.
    if (newer) {
      TakeReading(app, *view);
      if (std::exchange(view->again, false)) RefreshObjectTree(app, /*always=*/true);
    } else if (!view->rows.empty() || !view->old_tops.empty()) {
      AddSlice(app, *view);
    }
    return 0;
  }
  if (event_type != kEventTypeLeftDoubleClick) return 0;
  const int item = app.tk.GetTreeSelected(kGadgetObjectTree);
  if (item >= 0 && item < static_cast<int>(view->targets.size())) {
    OpenTarget(app, view->targets[item]);
  }
  return 0;
}

bool ObjectTreeShown(const App& app) {
  const ObjectTreeView* view = app.tree_view.get();
  return view == nullptr || (!view->in_flight && view->rows.empty() && view->old_tops.empty());
}

}  // namespace corvane
