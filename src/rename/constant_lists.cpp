#include "rename/constant_lists.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "rename/pair_text.h"
#include "rename/recognise.h"

namespace corvane {
namespace {

constexpr TextView kPrefixEnd = U"_";

}  // namespace

const LineList& OldNamesOf(const SourceModel& model, int kind) {
  switch (kind) {
    case kKindWindow:
      return model.ListOldWindowID;
    case kKindMenu:
      return model.ListOldMenuID;
    case kKindMenuItem:
      return model.ListOldMenuItemID;
    case kKindStatusBar:
      return model.ListOldStatusBarID;
    case kKindToolBar:
      return model.ListOldToolBarID;
    default:
      return model.ListOldGadgetID;
  }
}

namespace {

// The names of this run of a kind from menus to toolbars.
const NameList& NewNamesOf(const SourceModel& model, int kind) {
  switch (kind) {
    case kKindMenu:
      return model.ListMenuID;
    case kKindMenuItem:
      return model.ListMenuItemID;
    case kKindStatusBar:
      return model.ListStatusBarID;
    default:
      return model.ListToolBarID;
  }
}

NameList NewNames(const SourceModel& model, int kind) {
  if (kind != kKindGadget) return NewNamesOf(model, kind);
  NameList names;
  names.reserve(model.ListGadgetID.size());
  for (const GadgetRecord& gadget : model.ListGadgetID) names.push_back(gadget.Name);
  return names;
}

// The length of the window prefix of an old name: the longest old window name that, followed by
// "_", begins it (Window_0_Sub_Ok is Window_0_Sub's beside Window_0). npos when none does.
size_t OwnerLength(const Text& name, const std::unordered_set<Text>& old_windows) {
  size_t owner = Text::npos;
  for (size_t end = name.find(kPrefixEnd); end != Text::npos;
       end = name.find(kPrefixEnd, end + 1)) {
    if (old_windows.count(name.substr(0, end)) != 0) owner = end;
  }
  return owner;
}

// Renames the window prefix of old names as the window pairs of `replace` say, record by record in
// list order: a name of the window Old begins with New + "_" afterwards, and a later record may
// rename it again. A name owned by an old window (OwnerLength) follows only that window's
// records; any other follows every record whose Old + "_" begins it. The records are indexed by
// Old + "_" so each name is looked up by its own "_"-ended beginnings instead of being tested
// against every window pair.
void FollowWindowRenames(const std::vector<ReplaceRecord>& replace, const NameList& old_windows,
                         NameList& names) {
  std::unordered_map<Text, std::vector<size_t>> by_prefix;
  for (size_t i = 0; i < replace.size(); ++i) {
    if (replace[i].Kind == kKindWindow) by_prefix[replace[i].Old + Text(kPrefixEnd)].push_back(i);
  }
  if (by_prefix.empty()) return;
  const std::unordered_set<Text> windows(old_windows.begin(), old_windows.end());
  for (Text& name : names) {
    size_t owner = OwnerLength(name, windows);
    for (size_t from = 0;;) {
      size_t next = replace.size();
      for (size_t end = name.find(kPrefixEnd); end != Text::npos;
           end = name.find(kPrefixEnd, end + 1)) {
        if (owner != Text::npos && end != owner) continue;
        const auto found = by_prefix.find(name.substr(0, end + 1));
        if (found == by_prefix.end()) continue;
        const auto first = std::lower_bound(found->second.begin(), found->second.end(), from);
        if (first != found->second.end()) next = std::min(next, *first);
      }
      if (next == replace.size()) break;
      const ReplaceRecord& record = replace[next];
      name = record.New + Text(kPrefixEnd) + name.substr(record.Old.size() + 1);
      if (owner != Text::npos) owner = record.New.size();
      from = next + 1;
    }
  }
}

bool RenamesAWindow(const std::vector<ReplaceRecord>& replace) {
  return std::any_of(replace.begin(), replace.end(),
                     [](const ReplaceRecord& record) { return record.Kind == kKindWindow; });
}

// Whether the names of `kind` are those of the previous run, in the same order.
bool KeepsEveryName(const SourceModel& model, int kind) {
  const LineList& old_names = OldNamesOf(model, kind);
  if (kind != kKindGadget) {
    const NameList& new_names = NewNamesOf(model, kind);
    return old_names.size() == new_names.size() &&
           std::equal(old_names.begin(), old_names.end(), new_names.begin(),
                      [](const Line& a, const Text& b) { return a == b; });
  }
  const std::vector<GadgetRecord>& gadgets = model.ListGadgetID;
  return old_names.size() == gadgets.size() &&
         std::equal(
             old_names.begin(), old_names.end(), gadgets.begin(),
             [](const Line& name, const GadgetRecord& gadget) { return name == gadget.Name; });
}

// Appends to `out` every name of `names` that equals none of `others` (exact comparison).
void AppendMissing(const NameList& names, const NameList& others, NameList& out) {
  if (names == others) return;  // the usual case of a run without renames
  std::unordered_set<TextView> present;
  present.reserve(others.size());
  for (const Text& other : others) present.insert(other);
  for (const Text& name : names) {
    if (present.count(name) == 0) out.push_back(name);
  }
}

// A "Todo List" item that does not name both sides is no pair (renaming to or from nothing would
// rewrite unrelated text) and gives false.
bool ParsePair(TextView item, int kind, ReplaceRecord& out) {
  NamePair pair = SplitPairText(item);
  out.Old = std::move(pair.old_name);
  out.New = std::move(pair.new_name);
  out.Kind = kind;
  return !out.Old.empty() && !out.New.empty();
}

// Appends the bound pairs of `todo` to ListReplace and the vanished names none of them binds to
// ListUnbound.
void ReadPairs(const std::vector<Text>& todo, int kind, SourceModel& model) {
  std::unordered_set<Text> bound;
  for (const Text& item : todo) {
    ReplaceRecord record;
    if (!ParsePair(item, kind, record)) continue;
    bound.insert(record.Old);
    model.ListReplace.push_back(std::move(record));
  }
  for (const Text& name : model.ListVanishedConst) {
    if (bound.count(name) == 0) model.ListUnbound.push_back({name, Text(), kind});
  }
}

// A window name as the window renames bound so far make it, record by record in order.
Text FollowWindowName(const std::vector<ReplaceRecord>& replace, Text window) {
  for (const ReplaceRecord& record : replace) {
    if (record.Kind == kKindWindow && record.Old == window) window = record.New;
  }
  return window;
}

// Fills ListRecognised and ListLikely for `kind` from the previous run's form code and this
// run's. The previous objects' names and windows first follow the window renames bound so far,
// as the vanished names did.
void Recognise(SourceModel& model, int kind, PreviousFormCode& previous) {
  const TextList& previous_lines = previous.Lines();
  if (previous_lines.empty()) return;
  std::vector<FormObject> old_objects =
      FormObjectsOf(previous_lines, kind, model.MapGadgetFunction);
  if (kind != kKindWindow && RenamesAWindow(model.ListReplace)) {
    NameList names;
    names.reserve(old_objects.size());
    for (const FormObject& object : old_objects) names.push_back(object.name);
    FollowWindowRenames(model.ListReplace, ToTexts(model.ListOldWindowID), names);
    for (size_t i = 0; i < old_objects.size(); ++i) {
      old_objects[i].name = std::move(names[i]);
      old_objects[i].window = FollowWindowName(model.ListReplace, old_objects[i].window);
    }
  }
  const std::vector<FormObject> new_objects =
      FormObjectsOf(model.LinesSource, kind, model.MapGadgetFunction);
  Recognition found =
      RecognisePairs(kind, old_objects, new_objects, model.ListVanishedConst, model.ListAddedConst);
  model.ListRecognised = std::move(found.pairs);
  model.ListLikely = std::move(found.likely);
}

// Fills ListVanishedConst and ListAddedConst for `kind`.
void PrepareLists(SourceModel& model, int kind) {
  model.ListVanishedConst.clear();
  model.ListAddedConst.clear();
  if (kind == kKindWindow) {
    model.ListReplace.clear();
    const NameList old_windows = ToTexts(model.ListOldWindowID);
    AppendMissing(old_windows, model.ListWindowID, model.ListVanishedConst);
    AppendMissing(model.ListWindowID, old_windows, model.ListAddedConst);
    return;
  }
  // The usual run renamed no window and kept every name: nothing vanished and nothing was added,
  // and the lists, a name for each object of the project, are not copied for it.
  if (!RenamesAWindow(model.ListReplace) && KeepsEveryName(model, kind)) {
    model.ListOldConst.clear();
    model.ListNewConst.clear();
    return;
  }
  model.ListOldConst = ToTexts(OldNamesOf(model, kind));
  model.ListNewConst = NewNames(model, kind);
  FollowWindowRenames(model.ListReplace, ToTexts(model.ListOldWindowID), model.ListOldConst);
  AppendMissing(model.ListOldConst, model.ListNewConst, model.ListVanishedConst);
  AppendMissing(model.ListNewConst, model.ListOldConst, model.ListAddedConst);
}

}  // namespace

Text KindWord(int kind) {
  static constexpr TextView kWords[] = {U"Window",    U"MenuBar", U"MenuItem",
                                        U"StatusBar", U"ToolBar", U"Gadget"};
  if (kind < kKindWindow || kind > kKindGadget) return Text();
  return Text(kWords[kind - kKindWindow]);
}

int CheckConstants(SourceModel& model, int kind, RunHost& host, PreviousFormCode* previous) {
  if (kind < kKindWindow || kind > kKindGadget) return 1;
  if (kind == kKindWindow) model.ListUnbound.clear();
  model.ListRecognised.clear();
  model.ListLikely.clear();
  PrepareLists(model, kind);
  if (model.ListVanishedConst.empty()) return 1;
  if (previous != nullptr && !model.ListAddedConst.empty()) Recognise(model, kind, *previous);
  if (host.OpenReplaceDialog(kind) == kReplaceCancel) {
    host.CloseReplaceDialog();
    return 0;
  }
  ReadPairs(host.ReadTodoList(), kind, model);
  host.CloseReplaceDialog();
  return 1;
}

}  // namespace corvane
