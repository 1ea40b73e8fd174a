// The tree of the project's objects beside the common-file list: read on a thread of its own after
// each run and each change of the project (save, load, common files), filled in slices so that no
// event of the GUI thread takes long, and a double click opens an object or its handler in the
// editor.
#pragma once

#include <memory>

#include "app/app.h"

namespace corvane {

struct ObjectTreeView;

// The posted event type that says a reading has finished or a slice of items is due.
inline constexpr int kTreeSliceEvent = 1000;
// Items added to the tree per event.
inline constexpr int kTreeItemsPerSlice = 2000;

std::shared_ptr<ObjectTreeView> MakeObjectTreeView();

// Reads the tree again when the project, its common files or its saved state changed since the
// last reading (or `always`); never while a run is active.
void RefreshObjectTree(App& app, bool always = false);
// The tree gadget's events: the slices, and double clicks.
int ObjectTreeEvent(App& app, int event_type);
// Whether the last reading has been shown whole.
bool ObjectTreeShown(const App& app);

}  // namespace corvane
