// The handler files EventMenu.pb, EventGadget.pb and EventWindow.pb: each operation appends the
// header to an empty list and an empty skeleton for every handler procedure not yet present.
// A procedure is present when some line of its list contains its head line exactly.
#pragma once

#include <unordered_map>
#include <vector>

#include "analysis/source_model.h"

namespace corvane {

// The handler names, shared with the dispatcher that calls them.
inline constexpr TextView kEventMenuPrefix = U"EventMenu_";
inline constexpr TextView kEventGadgetPrefix = U"EventGadget_";
inline constexpr TextView kEventSizePrefix = U"EventSize_";
inline constexpr TextView kEventExitPrefix = U"EventExit_";
inline constexpr TextView kGadgetParameters = U"(EventType)";

// A handler that the designer's event procedure wired: the lines it gets in place of the first
// blank line of its skeleton when it is appended.
struct WiredHandler {
  Text name;  // "EventGadget_Window_0_Button_0"
  std::vector<Text> body;
  bool appended = false;  // set when the run appended it with `body`
  bool existed = false;   // set when it was there already and so was left as it is
};

// The wired handlers, found by their names in upper case.
class HandlerWiring {
 public:
  // The handler named `name` (any case), added when it is new; `body` goes after what it holds.
  WiredHandler& Add(TextView name);
  WiredHandler* Find(TextView name);
  const WiredHandler* Find(TextView name) const;
  const std::vector<WiredHandler>& handlers() const { return handlers_; }

 private:
  std::vector<WiredHandler> handlers_;
  std::unordered_map<Text, size_t> by_name_;
};

// EventMenu_MacAbout, EventMenu_MacPreferences and EventMenu_MacQuit into LinesEventMenu. The
// caller runs it only when SwitchMacMenuEvents is on.
void AddMacMenuHandlers(SourceModel& model);

// EventMenu_<name>() for every ListMenuItemID element, into LinesEventMenu.
// A handler that `wiring` names gets its lines in place of the skeleton's blank line.
void AddMenuHandlers(SourceModel& model, HandlerWiring* wiring = nullptr);

// EventSize_<name>() for every ListWindowID element, into LinesEventWindow.
void AddSizeHandlers(SourceModel& model, HandlerWiring* wiring = nullptr);

// EventExit_<name>() for every ListWindowID element, into LinesEventWindow; the first window's
// procedure ends the program, the others close their window.
void AddExitHandlers(SourceModel& model);

// EventGadget_<Name>(EventType) for every gadget that is neither a text nor a frame gadget, into
// LinesEventGadget. A handler that `wiring` names gets its lines in place of the blank line before
// `Select EventType`.
void AddGadgetHandlers(SourceModel& model, HandlerWiring* wiring = nullptr);

// Puts the comment block kept aside at the end of each handler file back after the appended
// procedures, where the editor expects its options.
void PutBackCommentBlocks(SourceModel& model);

// False for text and frame gadgets, which get no handler procedure and no Select case.
bool HasGadgetHandler(const GadgetRecord& gadget);

// Appends the seven lines of a gadget handler that follow its head line; the same for every
// `gadget_function`.
void AddGadgetHandlerBody(TextList& lines, TextView gadget_function);

}  // namespace corvane
