#include "analysis/prefix.h"

#include <algorithm>
#include <array>
#include <vector>

#include "analysis/collect_objects.h"
#include "analysis/pb_reader.h"
#include "analysis/scan.h"

namespace corvane {
namespace {

constexpr TextView kPbAnyError = U" -> Error: Find OpenWindow with '#PB_Any', Not supported. Stop!";

constexpr TextView kOpenWindow = U"OPENWINDOW(#";
constexpr TextView kUseGadgetList = U"USEGADGETLIST(";
constexpr TextView kWindowId = U"WINDOWID(";
constexpr TextView kBarCreators[] = {U"CREATETOOLBAR(", U"CREATESTATUSBAR("};
constexpr TextView kListOrField[] = {U"CREATEGADGETLIST(", U"ADDSTATUSBARFIELD("};
constexpr TextView kHeightCalls[] = {U"TOOLBARHEIGHT(", U"STATUSBARHEIGHT("};
constexpr TextView kSecondArgumentCalls[] = {U"BALLOONTIP(", U"TOOLBARTOOLTIP(",
                                             U"DISABLETOOLBARBUTTON(", U"GETTOOLBARBUTTONSTATE(",
                                             U"SETTOOLBARBUTTONSTATE("};
constexpr TextView kChildCalls[] = {U"SPLITTERGADGET(", U"MDIGADGET("};
constexpr TextView kKeyboardShortcut = U"ADDKEYBOARDSHORTCUT(";

// The last column at which a ";" makes the whole line a comment for this pass.
constexpr size_t kCommentColumns = 9;
// Commas between the splitter or MDI keyword and its child arguments.
constexpr int kCommasBeforeChildren = 5;

// 1-based position of `what` at or after `start` (letter case respected), 0 when absent.
size_t FindText(TextView line, TextView what, size_t start = 1) {
  if (start < 1) start = 1;
  if (start > line.size()) return 0;
  const size_t at = line.find(what, start - 1);
  return at == TextView::npos ? 0 : at + 1;
}

// Whether "PB_Any" stands as a whole word at the 0-based index `at` of the line, letter case
// ignored.
bool IsPbAnyAt(TextView text, size_t at) {
  constexpr TextView kPbAny = U"PB_ANY";
  if (at >= text.size() || !HasNoCaseAt(text, kPbAny, at + 1)) return false;
  return at + kPbAny.size() == text.size() || !IsWordChar(text[at + kPbAny.size()]);
}

// A line of LinesSource being prefixed. Keywords are written in upper case and found with letter
// case ignored.
//
// A line is asked for some twenty keywords, and all of them but "#PB_" end in a "(" (or "(#").
// A line holds few "(", so their places are noted once and a keyword is looked for only where
// its "(" stands, instead of reading the whole line for each keyword.
class SourceLine {
 public:
  explicit SourceLine(Text& text) : text_(text) { NoteParens(); }

  TextView text() const { return text_; }
  // Position of the upper-case `keyword`, letter case of the line ignored; 0 when absent.
  size_t FindKeyword(TextView keyword, size_t start = 1) const {
    const size_t paren = ParenOf(keyword);
    if (paren == TextView::npos) return FindNoCase(text_, keyword, start);
    for (const size_t at : parens_) {
      if (at < paren) continue;
      const size_t position = at - paren + 1;
      if (position >= start && HasNoCaseAt(text_, keyword, position)) return position;
    }
    return 0;
  }
  // Position of `what` (punctuation such as "(", "," or "(#"), 0 when absent.
  size_t Find(TextView what, size_t start = 1) const { return FindText(text_, what, start); }
  // Inserts the prefix after the first `position` characters of the line (just after a "#"),
  // unless #PB_Any stands there: an object created with it has no constant to make unique.
  void InsertPrefixAfter(size_t position, const Text& prefix) {
    if (position > text_.size() || IsPbAnyAt(text_, position)) return;
    text_.insert(position, prefix);
    // The "#" behind the prefix move by its length.
    for (size_t i = 0; i < prefixed_count_; ++i) {
      prefixed_[i] += prefixed_[i] >= position ? prefix.size() : 0;
    }
    if (prefixed_count_ < prefixed_.size()) prefixed_[prefixed_count_++] = position - 1;
    if (prefix.find(U'(') != Text::npos) {
      NoteParens();
      return;
    }
    // The "(" behind the prefix move by its length.
    for (size_t& at : parens_) at += at >= position ? prefix.size() : 0;
  }
  // The same for an identifier argument of a call (the "#" at `position`), which gets the prefix
  // only when it is a plain name: `#Band0 + i` names no one object and stays as written.
  void PrefixArgumentAt(size_t position, const Text& prefix) {
    if (IsPlainArgumentAt(text_, position)) InsertPrefixAfter(position, prefix);
  }
  // Whether the rules have prefixed the "#" at the 0-based index `hash`.
  bool IsPrefixed(size_t hash) const {
    const auto end = prefixed_.begin() + prefixed_count_;
    return std::find(prefixed_.begin(), end, hash) != end;
  }

 private:
  // Where the "(" of a keyword stands: last, or before the "#" of "(#"; npos for one without.
  static size_t ParenOf(TextView keyword) {
    if (keyword.ends_with(U'(')) return keyword.size() - 1;
    return keyword.ends_with(U"(#") ? keyword.size() - 2 : TextView::npos;
  }

  void NoteParens() {
    parens_.clear();
    for (size_t at = text_.find(U'('); at != Text::npos; at = text_.find(U'(', at + 1)) {
      parens_.push_back(at);
    }
  }

  // Whether the argument whose name starts at the 0-based index `at` is a name alone: word
  // characters, then only blanks up to the "," or ")" that ends it, a comment or the end of the
  // statement or line.
  static bool IsPlainArgumentAt(TextView text, size_t at) {
    if (at > text.size()) return false;
    size_t end = at;
    while (end < text.size() && (IsWordChar(text[end]) || text[end] >= 0x80)) ++end;
    if (!IsPlainName(text.substr(at, end - at))) return false;
    end = pb::SkipBlanks(text, end, text.size());
    if (end == text.size()) return true;
    const char32_t next = text[end];
    if (next == U':') return end + 1 == text.size() || text[end + 1] != U':';
    return next == U',' || next == U')' || next == U';';
  }

  Text& text_;
  std::vector<size_t> parens_;  // 0-based places of the line's "("
  // 0-based places of the "#" the rules prefixed: a line gets at most a dozen (two height calls,
  // the first call, five second arguments, four children), and the deferred names never count.
  std::array<size_t, 16> prefixed_{};
  size_t prefixed_count_ = 0;
};

// Comment filter: only a ";" in the first nine columns excludes the line; one at column 10 or later
// does not, and the text after it is processed like any other.
bool IsCommentLine(const SourceLine& line) {
  const size_t semicolon = line.Find(U";");
  return semicolon >= 1 && semicolon <= kCommentColumns;
}

enum class WindowOpening { kNone, kNamed, kPbAny };

// An OpenWindow line names the window from the first "(" of the line to its first ",".
WindowOpening SetPrefixFromOpenWindow(const SourceLine& line, Text& prefix) {
  if (line.FindKeyword(kOpenWindow) == 0) return WindowOpening::kNone;
  const Text id = IdentifierBetween(line.text(), line.Find(U"(") + 2, line.Find(U","));
  if (UpperCase(id) == U"PB_ANY") return WindowOpening::kPbAny;
  // A window written as an expression (`#Win + i`) has no constant: its objects keep their
  // names rather than take a prefix that names nothing.
  prefix = IsPlainName(id) ? id + U"_" : Text();
  return WindowOpening::kNamed;
}

// The prefix of the window a gadget list or bar names; a window argument that is no plain name
// (`WindowID(GetActiveWindow())`) names no window we know, and the prefix in force stays.
void SetPrefixToWindow(TextView id, Text& prefix) {
  if (IsPlainName(id)) prefix = Text(id) + U"_";
}

// UseGadgetList(WindowID(#Win)) switches to the window Win. A call without WindowID (such
// as restoring a saved gadget list) names no window and leaves the prefix as it is.
bool SetPrefixFromGadgetList(const SourceLine& line, Text& prefix) {
  if (line.FindKeyword(kUseGadgetList) == 0) return false;
  const size_t window_id = line.FindKeyword(kWindowId);
  if (window_id != 0) {
    const size_t paren = line.Find(U"(", window_id);
    SetPrefixToWindow(IdentifierView(line.text(), paren + 2, line.Find(U")")), prefix);
  }
  return true;
}

// CreateToolBar and CreateStatusBar take their window from the second "(" of the line
// (the one of the WindowID argument) to the first ")". Without a second "(" there is no window.
void SetPrefixFromBarCreation(const SourceLine& line, Text& prefix) {
  for (TextView keyword : kBarCreators) {
    if (line.FindKeyword(keyword) == 0) continue;
    const size_t second_paren = line.Find(U"(", line.Find(U"(") + 1);
    if (second_paren == 0) continue;
    SetPrefixToWindow(IdentifierView(line.text(), second_paren + 2, line.Find(U")")), prefix);
  }
}

// Lines that create a gadget list or add a status-bar field are left alone.
bool IsGadgetListOrStatusField(const SourceLine& line) {
  for (TextView keyword : kListOrField) {
    if (line.FindKeyword(keyword) != 0) return true;
  }
  return false;
}

// Position of the "(" that ends `keyword`'s first occurrence, 0 when the line lacks it.
size_t KeywordParen(const SourceLine& line, TextView keyword) {
  const size_t at = line.FindKeyword(keyword);
  return at == 0 ? 0 : at + keyword.size() - 1;
}

// Height calls: ToolBarHeight(#T) and StatusBarHeight(#S); a line holding both gets both prefixed.
void PrefixHeightCalls(SourceLine& line, const Text& prefix) {
  for (TextView keyword : kHeightCalls) {
    const size_t paren = KeywordParen(line, keyword);
    if (paren != 0 && line.Find(U"#", paren + 1) == paren + 1) {
      line.PrefixArgumentAt(paren + 1, prefix);
    }
  }
}

// Whether the "(" at `paren` is that of a height call, whose "#" PrefixHeightCalls has prefixed.
bool IsPrefixedHeightCall(const SourceLine& line, size_t paren) {
  for (TextView keyword : kHeightCalls) {
    if (KeywordParen(line, keyword) == paren) return true;
  }
  return false;
}

// The function name in front of a call: from the last blank before the "(#" (else the last tab,
// else the start of the line) up to it, blanks and then tabs removed. So x=ButtonGadget(#B is not a
// known call.
TextView FunctionNameBefore(TextView line, size_t call) {
  size_t from = 0;
  if (call > 1) {
    from = FindReverse(line, U" ", call - 1);
    if (from == 0) from = FindReverse(line, U"\t", call - 1);
  }
  if (from == 0) from = 1;
  return TrimView(TrimView(line.substr(from - 1, call - from), U" "), U"\t");
}

// The first call with an identifier argument; only the first "(#" of the line is looked at, so
// SetGadgetText(#A, GetGadgetText(#B)) prefixes #A alone.
// `name` is a buffer for the upper-case name, kept from line to line.
void PrefixFirstCall(SourceLine& line, const Text& prefix, const SourceModel& model, Text& name) {
  const size_t call = line.Find(U"(#");
  if (call == 0 || IsPrefixedHeightCall(line, call)) return;
  UpperCaseInto(FunctionNameBefore(line.text(), call), name);  // the keywords are in upper case
  if (IsKeyword(model, name)) line.PrefixArgumentAt(call + 1, prefix);
}

// Second arguments: the "#" after the first "," of ToolBarToolTip(#T, #Item, ...) and its
// relatives; each such call on the line gets its second argument prefixed.
void PrefixSecondArguments(SourceLine& line, const Text& prefix) {
  for (TextView keyword : kSecondArgumentCalls) {
    const size_t at = line.FindKeyword(keyword);
    if (at == 0) continue;
    const size_t comma = line.Find(U",", at);
    const size_t hash = comma == 0 ? 0 : line.Find(U"#", comma + 1);
    if (hash != 0) line.PrefixArgumentAt(hash, prefix);
  }
}

// Splitter and MDI children of one keyword: the first "#" after the fifth comma, then the first "#"
// after the next comma. The second search starts at the beginning of the line when the first found
// no "#"; a line with fewer than five commas after the keyword has no first "#".
void PrefixChildArguments(SourceLine& line, TextView keyword, const Text& prefix) {
  const size_t at = line.FindKeyword(keyword);
  if (at == 0) return;
  size_t comma = at;
  for (int i = 0; i < kCommasBeforeChildren && comma != 0; ++i) {
    comma = line.Find(U",", comma + 1);
  }
  const size_t first_hash = comma == 0 ? 0 : line.Find(U"#", comma + 1);
  if (first_hash != 0) line.PrefixArgumentAt(first_hash, prefix);
  const size_t next_comma = line.Find(U",", first_hash == 0 ? 1 : first_hash);
  const size_t second_hash = next_comma == 0 ? 0 : line.Find(U"#", next_comma + 1);
  if (second_hash != 0) line.PrefixArgumentAt(second_hash, prefix);
}

void PrefixSplitterAndMdiChildren(SourceLine& line, const Text& prefix) {
  for (TextView keyword : kChildCalls) PrefixChildArguments(line, keyword, prefix);
}

// A "#" constant whose prefix waits for the objects of the whole form code, as only they say
// which of its names are objects of the window whose prefix is in force:
// - the third argument of AddKeyboardShortcut gets the prefix when it is a menu item (or toolbar
//   button) of that window; any other constant is an event of the user's own, declared by the
//   user;
// - a further "#" name of a line, one the rules left alone (GadgetWidth(#Container) in a
//   ResizeGadget line, BindGadgetEvent(#Track, ...)), gets the prefix when it is one of that
//   window's menus, menu items, status bars, toolbars or gadgets. Windows, images, fonts and the
//   user's other constants stay as they are.
struct DeferredName {
  enum class Kind : uint8_t { kShortcut, kObject };
  size_t line = 0;      // index into LinesSource
  size_t position = 0;  // 1-based position of the "#"
  Text prefix;
  Text name;  // the constant's name, upper case
  Kind kind = Kind::kObject;
};

// AddKeyboardShortcut(#Window, Keys, #MenuItem): the constant after the second ","; the language's
// own #PB_ constants are never a menu item.
bool FindShortcutTarget(const SourceLine& line, DeferredName& target) {
  const size_t at = line.FindKeyword(kKeyboardShortcut);
  if (at == 0) return false;
  const size_t first_comma = line.Find(U",", at);
  const size_t comma = first_comma == 0 ? 0 : line.Find(U",", first_comma + 1);
  if (comma == 0) return false;
  size_t hash = comma + 1;
  while (hash <= line.text().size() && line.text()[hash - 1] == U' ') ++hash;
  if (line.Find(U"#", hash) != hash || line.FindKeyword(U"#PB_", hash) == hash) return false;
  size_t end = hash;
  while (end < line.text().size() && IsWordChar(line.text()[end])) ++end;
  target.position = hash;
  target.name = UpperCase(line.text().substr(hash, end - hash));
  target.kind = DeferredName::Kind::kShortcut;
  return true;
}

// Whether `name` is the window whose prefix ("Win_") is `prefix`, letter case ignored.
bool IsWindowOf(const Text& prefix, TextView name) {
  return name.size() + 1 == prefix.size() && HasNoCaseAt(prefix, name, 1);
}

// Whether the line holds a "#" that the rules did not prefix.
bool HasUnprefixedHash(const SourceLine& line) {
  const TextView text = line.text();
  for (size_t at = text.find(U'#'); at != TextView::npos; at = text.find(U'#', at + 1)) {
    if (!line.IsPrefixed(at)) return true;
  }
  return false;
}

// The "#" names of the line's code (strings and the comment left out) that the rules did not
// prefix, but for the one at the 0-based index `skip`, the language's own constants and the window
// of the prefix (WindowID(#Win) of a menu or bar line), which no object is.
void NoteFurtherNames(const SourceLine& line, size_t skip, const Text& prefix, size_t index,
                      std::vector<DeferredName>& deferred) {
  if (!HasUnprefixedHash(line)) return;  // most lines: their one "#" is prefixed
  const TextView text = line.text();
  pb::ForEachUse(
      text, 0, pb::CodeEnd(text),
      [&](size_t begin, size_t end) {
        const size_t hash = begin - 1;
        if (hash == skip || line.IsPrefixed(hash) || text[end - 1] == U'$') return;
        const TextView name = text.substr(begin, end - begin);
        if (pb::IsLanguageConstant(name) || IsWindowOf(prefix, name)) return;
        deferred.push_back({index, hash + 1, prefix, UpperCase(name), DeferredName::Kind::kObject});
      },
      [](size_t, size_t) {});
}

// The menu items and toolbar buttons of the form code, prefixed, in upper case: the identifier of
// each line that the object collection takes as one.
KeySet MenuItemNames(const TextList& lines) {
  constexpr TextView kItemKeys[] = {U"MENUITEM(#", U"TOOLBARSTANDARDBUTTON(#",
                                    U"TOOLBARIMAGEBUTTON(#"};
  KeySet names;
  Text text;
  for (const Line& stored : lines) {
    for (TextView key : kItemKeys) {
      if (!LineHasNoCase(stored, key)) continue;
      stored.CopyTo(text);
      const TextView id = IdentifierView(text, FindText(text, U"(") + 2, FindText(text, U","));
      names.insert(UpperCase(id));
      break;
    }
  }
  return names;
}

// The objects the collection will take from the prefixed form code but its windows, in upper
// case.
KeySet ObjectNames(const SourceModel& model) {
  KeySet names;
  ObjectLineReader reader(model);
  ObjectLine object;
  Text text;
  for (const Line& stored : model.LinesSource) {
    if (!LineHasNoCase(stored, U"(#")) continue;
    stored.CopyTo(text);
    if (!reader.Read(text, object) || object.kind == ObjectKind::kWindow) continue;
    if (IsPlainName(object.id) && !IsPbAnyName(object.id)) names.insert(UpperCase(object.id));
  }
  return names;
}

bool HasKind(const std::vector<DeferredName>& deferred, DeferredName::Kind kind) {
  return std::any_of(deferred.begin(), deferred.end(),
                     [kind](const DeferredName& name) { return name.kind == kind; });
}

// Inserts the prefixes that the deferred names qualify for, from the right end of each line to its
// left, so that each position still holds its "#" when its turn comes.
void PrefixDeferredNames(SourceModel& model, std::vector<DeferredName>& deferred) {
  TextList& lines = model.LinesSource;
  if (deferred.empty()) return;
  using Kind = DeferredName::Kind;
  const KeySet items = HasKind(deferred, Kind::kShortcut) ? MenuItemNames(lines) : KeySet();
  const KeySet objects = HasKind(deferred, Kind::kObject) ? ObjectNames(model) : KeySet();
  std::erase_if(deferred, [&](const DeferredName& name) {
    const KeySet& names = name.kind == Kind::kShortcut ? items : objects;
    return names.count(UpperCase(name.prefix) + name.name) == 0;
  });
  // Stable: the names are noted line by line, so this orders each line's names alone.
  std::stable_sort(deferred.begin(), deferred.end(),
                   [](const DeferredName& a, const DeferredName& b) {
                     return a.line != b.line ? a.line < b.line : a.position > b.position;
                   });
  Text text;
  for (size_t i = 0; i < deferred.size();) {
    const size_t line = deferred[i].line;
    EditLine(lines[line], text, [&](Text& edited) {
      SourceLine source(edited);
      for (; i < deferred.size() && deferred[i].line == line; ++i) {
        source.InsertPrefixAfter(deferred[i].position, deferred[i].prefix);
      }
    });
  }
}

// The state of the pass from line to line.
struct PassState {
  Text prefix;
  Text name;  // a buffer for the upper-case function name
  size_t line = 0;
  std::vector<DeferredName> deferred;
};

// The object rules for a line that opens no window and selects no gadget list. The deferred names
// come last, so no later rule moves the positions they record.
void PrefixObjectLine(SourceLine& line, PassState& state, const SourceModel& model) {
  Text& prefix = state.prefix;
  SetPrefixFromBarCreation(line, prefix);
  if (IsGadgetListOrStatusField(line)) return;
  PrefixHeightCalls(line, prefix);
  PrefixFirstCall(line, prefix, model, state.name);
  PrefixSecondArguments(line, prefix);
  PrefixSplitterAndMdiChildren(line, prefix);
  if (prefix.empty()) return;
  DeferredName shortcut;
  const bool has_shortcut = FindShortcutTarget(line, shortcut);
  NoteFurtherNames(line, has_shortcut ? shortcut.position - 1 : TextView::npos, prefix, state.line,
                   state.deferred);
  if (has_shortcut) {
    shortcut.line = state.line;
    shortcut.prefix = prefix;
    state.deferred.push_back(std::move(shortcut));
  }
}

// Every rule for one line; false when the line opens a window with #PB_Any.
bool PrefixLine(SourceLine& line, PassState& state, const SourceModel& model) {
  Text& prefix = state.prefix;
  if (IsCommentLine(line)) return true;
  switch (SetPrefixFromOpenWindow(line, prefix)) {
    case WindowOpening::kPbAny:
      return false;
    case WindowOpening::kNamed:
      return true;
    case WindowOpening::kNone:
      break;
  }
  if (SetPrefixFromGadgetList(line, prefix)) return true;
  PrefixObjectLine(line, state, model);
  return true;
}

}  // namespace

TextView IdentifierView(TextView line, size_t first, size_t stop) {
  if (first < 1) first = 1;
  if (first > line.size()) return TextView();
  const size_t end = stop >= first ? stop : line.size() + 1;
  return TrimView(line.substr(first - 1, end - first));
}

Text IdentifierBetween(TextView line, size_t first, size_t stop) {
  return Text(IdentifierView(line, first, stop));
}

bool MayFollowWindow(const Line& line) {
  if (LineHasNoCase(line, kOpenWindow) || LineHasNoCase(line, kUseGadgetList)) return true;
  for (TextView keyword : kBarCreators) {
    if (LineHasNoCase(line, keyword)) return true;
  }
  return false;
}

void FollowWindowLines(TextView text, Text& prefix) {
  Text copy(text);
  SourceLine line(copy);
  if (IsCommentLine(line)) return;
  Text named = prefix;
  if (SetPrefixFromOpenWindow(line, named) == WindowOpening::kNamed ||
      SetPrefixFromGadgetList(line, named)) {
    prefix = std::move(named);
    return;
  }
  SetPrefixFromBarCreation(line, prefix);
}

// The prefix carries from line to line, across the end of one common file into the next, until a
// window line sets another one.
bool PrefixIdentifiers(SourceModel& model, RunLog& log) {
  PassState state;
  Text buffer;
  for (Line& stored : model.LinesSource) {
    const bool named = EditLine(stored, buffer, [&](Text& text) {
      SourceLine line(text);
      return PrefixLine(line, state, model);
    });
    if (!named) {
      log.WriteLog(Text(kPbAnyError));
      return false;
    }
    ++state.line;
  }
  PrefixDeferredNames(model, state.deferred);
  return true;
}

}  // namespace corvane
