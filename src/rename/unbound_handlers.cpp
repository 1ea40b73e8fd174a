/*
 * Writes a note for each handler procedure whose window, menu item or gadget vanished and was left
 * unbound. It returns at once unless ListUnbound holds a record of one of those three kinds.
 * Otherwise it reads the procedure heads of the three handler line lists into maps keyed by
 * upper-case name, and gathers this run's object names as upper-case sets. It then looks up the
 * handler name built from each qualifying unbound record in the map for its kind. Notes come out
 * in the order of ListUnbound.
 */
#include "rename/unbound_handlers.h"

#include <unordered_map>
#include <unordered_set>

#include "analysis/file_names.h"
#include "analysis/pb_reader.h"
#include "generate/handlers.h"
#include "rename/constant_lists.h"

namespace corvane {
namespace {

// The procedures a handler list defines: upper-case name to the name as written.
using Procedures = std::unordered_map<Text, Text>;

// Only heads that ReadProcedureHead accepts as kProcedure count. try_emplace keeps the first
// spelling when two heads differ only in letter case.
Procedures ProceduresOf(const TextList& lines) {
  Procedures found;
  Text line;
  for (const Line& stored : lines) {
    // One buffer is reused for every line, so each line is copied into it rather than building a
    // new text.
    stored.CopyTo(line);
    pb::ProcedureHead head;
    if (!pb::ReadProcedureHead(line, head) || head.kind != pb::HeadKind::kProcedure) continue;
    const Text name = line.substr(head.name.begin, head.name.end - head.name.begin);
    if (!name.empty()) found.try_emplace(UpperCase(name), name);
  }
  return found;
}

// Names are upper-cased so that later lookups ignore letter case, matching the keys of
// ProceduresOf.
std::unordered_set<Text> UpperNames(const NameList& names) {
  std::unordered_set<Text> set;
  for (const Text& name : names) set.insert(UpperCase(name));
  return set;
}

}  // namespace

std::vector<Text> UnboundHandlerNotes(const SourceModel& model) {
  std::vector<Text> notes;
  bool any = false;
  for (const ReplaceRecord& record : model.ListUnbound) {
    any = any || record.Kind == kKindWindow || record.Kind == kKindMenuItem ||
          record.Kind == kKindGadget;
  }
  // Without a window, menu item or gadget record no note can arise, so the three handler lists are
  // never scanned.
  if (!any) return notes;
  const Procedures window_procedures = ProceduresOf(model.LinesEventWindow);
  const Procedures menu_procedures = ProceduresOf(model.LinesEventMenu);
  const Procedures gadget_procedures = ProceduresOf(model.LinesEventGadget);
  const std::unordered_set<Text> windows = UpperNames(model.ListWindowID);
  const std::unordered_set<Text> menu_items = UpperNames(model.ListMenuItemID);
  std::unordered_set<Text> gadgets;
  for (const GadgetRecord& gadget : model.ListGadgetID) gadgets.insert(UpperCase(gadget.Name));

  // Pairs a name prefix with the procedure map to search and the file name printed in the note.
  struct Handler {
    TextView prefix;
    const Procedures* procedures;
    const char* file;
  };
  for (const ReplaceRecord& record : model.ListUnbound) {
    std::vector<Handler> handlers;
    const std::unordered_set<Text>* objects = nullptr;
    TextView word;
    if (record.Kind == kKindWindow) {
      // A window has two handlers in the same file, so one unbound window can yield two notes,
      // size first.
      handlers = {{kEventSizePrefix, &window_procedures, kEventWindowFileName},
                  {kEventExitPrefix, &window_procedures, kEventWindowFileName}};
      objects = &windows;
      word = U"window";
    } else if (record.Kind == kKindMenuItem) {
      handlers = {{kEventMenuPrefix, &menu_procedures, kEventMenuFileName}};
      objects = &menu_items;
      word = U"menu item";
    } else if (record.Kind == kKindGadget) {
      handlers = {{kEventGadgetPrefix, &gadget_procedures, kEventGadgetFileName}};
      objects = &gadgets;
      word = U"gadget";
    } else {
      continue;
    }
    // A name that differs from an object of this run only in letter case still names its
    // handler: PureBasic reads names case-blind.
    if (objects->count(UpperCase(record.Old)) != 0) continue;
    for (const Handler& handler : handlers) {
      // The handler prefix is joined to the old name and upper-cased for the lookup, while the
      // note prints found->second, the name as the handler file spells it.
      const auto found = handler.procedures->find(UpperCase(Text(handler.prefix) + record.Old));
      if (found == handler.procedures->end()) continue;
      notes.push_back(U" -> Note: " + found->second + U" in " + FromUtf8(handler.file) +
                      U" is left without its " + Text(word) + U" (" + record.Old +
                      U" vanished unbound); its code stays, but nothing calls it now");
    }
  }
  return notes;
}

}  // namespace corvane
