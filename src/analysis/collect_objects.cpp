#include "analysis/collect_objects.h"

#include <array>
#include <vector>

#include "analysis/flat_index.h"
#include "analysis/prefix.h"
#include "analysis/scan.h"
#include "platform/text/textfile.h"

namespace corvane {
namespace {

constexpr TextView kWindowDuplicate = U" -> Error: Find duplicate WindowID(#";
constexpr TextView kMenuDuplicate = U" -> Error: Find duplicate MenuID(#";
constexpr TextView kStatusBarDuplicate = U" -> Error: Find duplicate StatusBarID(#";
constexpr TextView kToolBarDuplicate = U" -> Error: Find duplicate ToolBarID(#";
constexpr TextView kStopTail = U"). Stop!";
constexpr TextView kMenuItemDuplicate = U" -> Warning: Find duplicate MenuItemID(#";
constexpr TextView kByMenuItemTail = U") by MenuItem.";
constexpr TextView kByToolbarButtonTail = U") by ToolbarButton.";

constexpr TextView kGadgetCall = U"(#";

constexpr TextView kNotePrefix = U" -> Note: ";
// More places than this are counted, not named.
constexpr size_t kPlacesNamed = 2;

constexpr TextView kNotPlainHead = U" -> Note: the ";
constexpr TextView kNotPlainTail =
    U" is not a plain name, so the run gives it no constant and no handler; its line stays as "
    U"written";

enum ListIndex { kWindows, kMenus, kMenuItems, kStatusBars, kToolBars, kListCount };

// One row of the line rules: a line holding one of the keywords (the second may be empty) creates
// an object of `kind`.
struct ObjectRule {
  TextView keyword;
  TextView other_keyword;
  ObjectKind kind;
};

// In order: the first rule whose keyword a line contains decides for that line.
constexpr ObjectRule kObjectRules[] = {
    {U"OPENWINDOW(#", U"", ObjectKind::kWindow},
    {U"CREATEMENU(#", U"CREATEPOPUPMENU(#", ObjectKind::kMenu},
    {U"CREATEIMAGEMENU(#", U"CREATEPOPUPIMAGEMENU(#", ObjectKind::kMenu},
    {U"MENUITEM(#", U"", ObjectKind::kMenuItem},
    {U"CREATESTATUSBAR(#", U"", ObjectKind::kStatusBar},
    {U"CREATETOOLBAR(#", U"", ObjectKind::kToolBar},
    {U"TOOLBARSTANDARDBUTTON(#", U"TOOLBARIMAGEBUTTON(#", ObjectKind::kToolBarButton},
};

// What a kind goes to and how a repeat is met: head + identifier + tail, then stop or go on.
struct KindRule {
  ListIndex list;
  bool stops_on_repeat;
  TextView message_head;
  TextView message_tail;
  TextView noun;  // how a note names the kind
};

KindRule RuleOf(ObjectKind kind) {
  switch (kind) {
    case ObjectKind::kWindow:
      return {kWindows, true, kWindowDuplicate, kStopTail, U"window"};
    case ObjectKind::kMenu:
      return {kMenus, true, kMenuDuplicate, kStopTail, U"menu"};
    case ObjectKind::kMenuItem:
      return {kMenuItems, false, kMenuItemDuplicate, kByMenuItemTail, U"menu item"};
    case ObjectKind::kStatusBar:
      return {kStatusBars, true, kStatusBarDuplicate, kStopTail, U"status bar"};
    case ObjectKind::kToolBar:
      return {kToolBars, true, kToolBarDuplicate, kStopTail, U"toolbar"};
    case ObjectKind::kToolBarButton:
      return {kMenuItems, false, kMenuItemDuplicate, kByToolbarButtonTail, U"toolbar button"};
    case ObjectKind::kGadget:
      break;
  }
  return {kListCount, false, U"", U"", U"gadget"};
}

// Every keyword ends with "(#", so a line holds a keyword exactly when one of its "(#" is preceded
// by the rest of the keyword: the line is searched once for "(#" instead of once per keyword.
constexpr bool AllKeywordsEndWithCall() {
  for (const ObjectRule& rule : kObjectRules) {
    if (!rule.keyword.ends_with(kGadgetCall)) return false;
    if (!rule.other_keyword.empty() && !rule.other_keyword.ends_with(kGadgetCall)) return false;
  }
  return true;
}
static_assert(AllKeywordsEndWithCall());

// Whether the line holds `keyword`, letter case ignored. `calls` holds the 0-based positions of
// every "(#", where any keyword ends.
bool ContainsKeyword(TextView line, const std::vector<size_t>& calls, TextView keyword) {
  if (keyword.empty()) return false;
  const size_t head = keyword.size() - kGadgetCall.size();
  for (size_t call : calls) {
    if (call >= head && HasNoCaseAt(line, keyword, call - head + 1)) return true;
  }
  return false;
}

bool MatchesRule(TextView line, const std::vector<size_t>& calls, const ObjectRule& rule) {
  return ContainsKeyword(line, calls, rule.keyword) ||
         ContainsKeyword(line, calls, rule.other_keyword);
}

// 1-based position of the first `what`, 0 when absent.
size_t FindFirst(TextView line, TextView what) {
  const size_t at = line.find(what);
  return at == TextView::npos ? 0 : at + 1;
}

// The identifier of a line: from the second character after the first "(" (skipping "(#") up to
// the first ","; a menu line without "," ends it at the first ")".
TextView LineIdentifier(TextView line, bool is_menu) {
  size_t stop = FindFirst(line, U",");
  if (is_menu && stop == 0) stop = FindFirst(line, U")");
  return IdentifierView(line, FindFirst(line, U"(") + 2, stop);
}

// An identifier list with the upper-case forms of its elements, so that the duplicate check is a
// hash lookup while the list keeps the order of first appearance.
class IdentifierList {
 public:
  explicit IdentifierList(NameList& items) : items_(&items) {
    for (const Text& item : items) seen_.insert(UpperCase(item));
  }
  // Appends `id` unless an equal identifier (letter case ignored) is present; true when appended.
  bool Add(const Text& id) {
    if (!seen_.insert(UpperCase(id)).second) return false;
    items_->push_back(id);
    return true;
  }

 private:
  NameList* items_;
  KeySet seen_;
};

class ObjectCollector {
 public:
  ObjectCollector(SourceModel& model, RunLog& log)
      : model_(model),
        log_(log),
        reader_(model),
        lists_{IdentifierList(model.ListWindowID), IdentifierList(model.ListMenuID),
               IdentifierList(model.ListMenuItemID), IdentifierList(model.ListStatusBarID),
               IdentifierList(model.ListToolBarID)} {
    // A gadget is looked up by its name, letter case ignored, among those of ListGadgetID.
    gadgets_.Reserve(model.ListGadgetID.size() + model.LinesSource.size());
    for (size_t i = 0; i < model.ListGadgetID.size(); ++i) {
      const TextView name = model.ListGadgetID[i].Name;
      if (FindGadget(name) == FlatIndex::kNone) gadgets_.Add(HashNoCase(name), i);
    }
  }

  // False when the line repeats an identifier that stops the run.
  bool CollectLine(TextView line) {
    ObjectLine object;
    if (!reader_.Read(line, object) || IsPbAnyName(object.id)) return true;
    const KindRule rule = RuleOf(object.kind);
    if (!IsPlainName(object.id)) {
      NoteNotPlain(rule, object.id);
      return true;
    }
    if (object.kind == ObjectKind::kGadget) {
      CollectGadget(object);
      return true;
    }
    const Text id(object.id);
    if (lists_[rule.list].Add(id)) return true;
    log_.WriteLog(Text(rule.message_head) + id + Text(rule.message_tail));
    if (!rule.stops_on_repeat) return true;
    repeated_kind_ = object.kind;
    repeated_id_ = id;
    return false;
  }

  // The object whose repetition stopped the collection.
  ObjectKind RepeatedKind() const { return repeated_kind_; }
  const Text& RepeatedId() const { return repeated_id_; }

 private:
  void CollectGadget(const ObjectLine& object) {
    if (FindGadget(object.id) != FlatIndex::kNone) return;
    gadgets_.Add(HashNoCase(object.id), model_.ListGadgetID.size());
    model_.ListGadgetID.push_back(GadgetRecord{Text(object.id), Text(object.function)});
  }

  // An identifier written as an expression (`#Band0 + i` in a loop) names no one constant: it
  // would become an enumeration entry and a handler name that do not compile. Each is named once.
  void NoteNotPlain(const KindRule& rule, TextView id) {
    Text note = Text(kNotPlainHead) + Text(rule.noun) + U" #" + Text(id) + Text(kNotPlainTail);
    if (noted_.insert(note).second) log_.WriteLog(note);
  }

  static uint32_t HashNoCase(TextView name) { return FlatIndex::HashOf(name, UpperChar); }

  // The gadget of ListGadgetID named `name` (letter case ignored), or FlatIndex::kNone.
  size_t FindGadget(TextView name) const {
    return gadgets_.Find(HashNoCase(name), [&](size_t at) {
      const TextView other = model_.ListGadgetID[at].Name;
      return other.size() == name.size() && (name.empty() || HasNoCaseAt(other, name, 1));
    });
  }

  SourceModel& model_;
  RunLog& log_;
  ObjectLineReader reader_;
  std::array<IdentifierList, kListCount> lists_;
  FlatIndex gadgets_;  // the places of ListGadgetID's gadgets
  KeySet noted_;       // the notes written
  ObjectKind repeated_kind_ = ObjectKind::kGadget;
  Text repeated_id_;
};

bool IsCommentLine(TextView line) {
  const TextView code = TrimView(line, U" \t");
  return !code.empty() && code.front() == U';';
}

bool SameNameNoCase(TextView a, TextView b) {
  return a.size() == b.size() && (a.empty() || HasNoCaseAt(a, b, 1));
}

}  // namespace

bool ObjectLineReader::Read(TextView line, ObjectLine& object) {
  calls_.clear();
  for (size_t at = line.find(kGadgetCall); at != TextView::npos;
       at = line.find(kGadgetCall, at + 1)) {
    calls_.push_back(at);
  }
  if (calls_.empty()) return false;  // no keyword, no gadget call
  for (const ObjectRule& rule : kObjectRules) {
    if (!MatchesRule(line, calls_, rule)) continue;
    object.kind = rule.kind;
    object.id = LineIdentifier(line, rule.kind == ObjectKind::kMenu);
    object.function = TextView();
    return true;
  }
  // A gadget line is a call of a gadget-creating function that stands alone on the line: the whole
  // text before the first "(#", blanks and then tabs removed, must be the function name. Blanks
  // inside a tab indentation therefore stay and the line is no gadget line.
  UpperCaseInto(line.substr(0, calls_.front()), upper_);
  const TextView function = TrimView(TrimView(upper_, U" "), U"\t");
  if (!IsGadgetFunction(model_, function)) return false;
  object.kind = ObjectKind::kGadget;
  object.id = IdentifierView(line, FindFirst(line, U"(") + 2, FindFirst(line, U","));
  object.function = function;
  return true;
}

bool IsPlainName(TextView id) {
  if (id.empty() || (id.front() >= U'0' && id.front() <= U'9')) return false;
  for (char32_t c : id) {
    if (!IsWordChar(c) && c < 0x80) return false;
  }
  return true;
}

bool IsPbAnyName(TextView id) {
  constexpr TextView kPbAny = U"PB_ANY";
  return id.size() == kPbAny.size() && HasNoCaseAt(id, kPbAny, 1);
}

std::vector<CreatingPlace> FindCreatingLines(const SourceModel& model, ObjectKind kind,
                                             TextView id) {
  std::vector<CreatingPlace> places;
  ObjectLineReader reader(model);
  ObjectLine object;
  Text text;
  for (const Text& path : model.ListCommonFile) {
    TextFile file;
    if (!ReadTextFile(ToUtf8(path), file)) continue;
    for (size_t i = 0; i < file.lines.size(); ++i) {
      file.lines[i].CopyTo(text);
      if (IsCommentLine(text) || !reader.Read(text, object)) continue;
      if (object.kind == kind && SameNameNoCase(object.id, id)) places.push_back({path, i + 1});
    }
  }
  return places;
}

Text RepeatedObjectNote(ObjectKind kind, TextView id, const std::vector<CreatingPlace>& places) {
  if (places.empty()) return Text();
  auto place = [](const CreatingPlace& at) {
    return at.path + U":" + Decimal(static_cast<int64_t>(at.line));
  };
  Text note =
      U"the " + Text(RuleOf(kind).noun) + U" #" + Text(id) + U" is created in " + place(places[0]);
  if (places.size() > 1) note += U" and again in " + place(places[1]);
  if (places.size() > kPlacesNamed) {
    note += U" (and in " + Decimal(static_cast<int64_t>(places.size() - kPlacesNamed)) +
            (places.size() - kPlacesNamed == 1 ? U" more line)" : U" more lines)");
  }
  return note;
}

bool CollectObjects(SourceModel& model, RunLog& log, Text* repeated_note) {
  // A line adds at most one gadget, so neither the list nor its index grows step by step.
  model.ListGadgetID.reserve(model.ListGadgetID.size() + model.LinesSource.size());
  ObjectCollector collector(model, log);
  Text line;
  for (const Line& stored : model.LinesSource) {
    stored.CopyTo(line);
    if (collector.CollectLine(line)) continue;
    // The error names the identifier only; which forms hold it is told by the lines that create it.
    const Text note = RepeatedObjectNote(
        collector.RepeatedKind(), collector.RepeatedId(),
        FindCreatingLines(model, collector.RepeatedKind(), collector.RepeatedId()));
    if (!note.empty()) log.WriteLog(Text(kNotePrefix) + note);
    if (repeated_note != nullptr) *repeated_note = note;
    return false;
  }
  return true;
}

}  // namespace corvane
