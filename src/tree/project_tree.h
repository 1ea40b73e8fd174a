// The objects of a project's form code as a tree: each window with its menus and their items,
// toolbars and their buttons, status bars and gadgets, read as the generation's first step reads
// them (window prefixes included) but writing nothing; for each object where it is created and
// the handler procedure the generation gives it, and whether that procedure exists.
#pragma once

#include <string>
#include <vector>

#include "analysis/collect_objects.h"
#include "platform/text/line.h"
#include "platform/text/text.h"

namespace corvane {

// Where a name stands: a file (full path) and its 1-based line; empty path for none.
struct SourcePlace {
  std::string file;
  int line = 0;
};

struct TreeObject {
  ObjectKind kind = ObjectKind::kGadget;
  // The constant as the run collects it (window prefix included), without "#"; for an object
  // created with #PB_Any the variable it is stored in, as written.
  Text name;
  Text function;  // the creating function as written ("ButtonGadget")
  SourcePlace place;
  // The handler procedure's name ("EventGadget_Window_0_Button_3"); empty for an object that
  // gets none (menus, toolbars, status bars, text and frame gadgets). A window has two: its size
  // and its close handler.
  std::vector<Text> handlers;
  // Per handler: where it is defined; an empty file for one that does not exist yet.
  std::vector<SourcePlace> handler_places;
  bool pb_any = false;  // created with #PB_Any: it has no constant, and the run refuses it
  bool gone = false;    // a name of the last run that the form code no longer creates
  std::vector<TreeObject> children;
};

struct ProjectTree {
  // The windows in the order the form code opens them; objects created before any window come
  // under a window with an empty name.
  std::vector<TreeObject> windows;
  // Names of the last run that the form code no longer creates, flat.
  std::vector<TreeObject> gone;
  // The common files that could not be read, with the reason ("path: reason").
  std::vector<Text> unreadable;
  size_t object_count = 0;
};

// The names a run collected, by kind (its ListWindowID, ListMenuID, ...), for the gone marks.
struct CollectedNames {
  std::vector<Text> windows, menus, menu_items, status_bars, toolbars, gadgets;
};

struct TreeSources {
  std::string project_dir;                // ends in "/"; the handler files are read from it
  std::vector<std::string> common_files;  // full paths, in the project's order
  LineList user_gadgets;                  // the user gadget list's functions
  CollectedNames last_run;                // empty before the first run
};

// Reads the common files and the three handler files and builds the tree. Touches no file.
ProjectTree ReadProjectTree(const TreeSources& sources);

}  // namespace corvane
