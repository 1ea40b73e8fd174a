/*
 * Reads source lines for calls whose first argument is #PB_Any. NextConstantCall finds each
 * `Word(#Constant` call; FindPbAnyCreations keeps those naming #PB_ANY and records the plain
 * variable a statement assigns; CreatedKind maps a function name to an object kind through the
 * table or the "GADGET" ending. FindPbAnyGadgets walks the form lines with FollowWindowLines
 * keeping the window prefix, groups the gadgets by that prefix, and PbAnyGadgetNote turns one
 * group into a log note.
 */
#include "pbany/pb_any.h"

#include <algorithm>
#include <array>
#include <unordered_map>

#include "analysis/pb_reader.h"
#include "analysis/prefix.h"
#include "analysis/scan.h"

namespace corvane {

using namespace pb;

namespace {

// Compared with upper-cased text, so #PB_Any and #pb_any both match.
constexpr TextView kPbAny = U"#PB_ANY";

struct KindName {
  TextView function;
  PbAnyKind kind;
};

constexpr std::array<KindName, 8> kCreators = {{
    {U"OPENWINDOW", PbAnyKind::kWindow},
    {U"CREATEMENU", PbAnyKind::kMenu},
    {U"CREATEIMAGEMENU", PbAnyKind::kMenu},
    {U"CREATEPOPUPMENU", PbAnyKind::kMenu},
    {U"CREATEPOPUPIMAGEMENU", PbAnyKind::kMenu},
    {U"CREATETOOLBAR", PbAnyKind::kToolBar},
    {U"CREATESTATUSBAR", PbAnyKind::kStatusBar},
    {U"LOADFONT", PbAnyKind::kFont},
}};

constexpr TextView kGadgetSuffix = U"GADGET";
// Functions named "...Gadget" that work on a gadget instead of creating one.
constexpr std::array<TextView, 8> kGadgetUsers = {
    U"DISABLEGADGET", U"FREEGADGET",      U"HIDEGADGET",      U"ISGADGET",
    U"RESIZEGADGET",  U"SETACTIVEGADGET", U"GETACTIVEGADGET", U"EVENTGADGET"};

}  // namespace

std::optional<FirstArgumentCall> NextConstantCall(TextView line, size_t from, size_t end) {
  std::optional<FirstArgumentCall> found;
  ForEachWord(line, from, end, [&](size_t b, size_t e) {
    // The walk over words cannot stop early, so every word after the first match is passed over
    // here.
    if (found) return;
    const size_t paren = SkipBlanks(line, e, end);
    if (paren >= end || line[paren] != U'(') return;
    const size_t hash = SkipBlanks(line, paren + 1, end);
    if (hash >= end || line[hash] != U'#') return;
    const size_t argument_end = WordEnd(line, hash + 1, end);
    // A "#" with no word after it is no constant call.
    if (argument_end == hash + 1) return;
    found = FirstArgumentCall{b, e, hash, argument_end};
  });
  return found;
}

bool CreatedKind(TextView function, PbAnyKind& kind) {
  const Text upper = UpperCase(function);
  for (const KindName& row : kCreators) {
    if (upper == row.function) {
      kind = row.kind;
      return true;
    }
  }
  // Longer than the suffix, so "GADGET" alone is no creator; BUTTONGADGET gives kGadget, while
  // HIDEGADGET is in kGadgetUsers and gives false.
  if (upper.size() > kGadgetSuffix.size() && upper.ends_with(kGadgetSuffix) &&
      std::find(kGadgetUsers.begin(), kGadgetUsers.end(), TextView(upper)) == kGadgetUsers.end()) {
    kind = PbAnyKind::kGadget;
    return true;
  }
  return false;
}

std::vector<PbAnyCreation> FindPbAnyCreations(TextView line) {
  std::vector<PbAnyCreation> found;
  for (const Span& span : Statements(line)) {
    for (size_t from = span.begin;;) {
      const auto call = NextConstantCall(line, from, span.end);
      if (!call) break;
      // The search resumes after the argument, so every #PB_ANY call of a statement yields its own
      // entry.
      from = call->argument_end;
      if (UpperCase(line.substr(call->hash, call->argument_end - call->hash)) != kPbAny) continue;
      PbAnyCreation out;
      out.function_begin = call->function_begin;
      out.function =
          Text(line.substr(call->function_begin, call->function_end - call->function_begin));
      out.pb_any_begin = call->hash;
      out.pb_any_end = call->argument_end;
      // `Variable[.type] = Function(` as the whole statement names a plain variable.
      const size_t at = SkipBlanks(line, span.begin, span.end);
      if (StartsIdentifier(line, at, span.end)) {
        const size_t name_end = WordEnd(line, at, span.end);
        size_t next = name_end;
        if (next < span.end && line[next] == U'.') next = WordEnd(line, next + 1, span.end);
        next = SkipBlanks(line, next, span.end);
        // For "btn.i = ButtonGadget(#PB_Any, 1)" the name ends at 3, the "." skips "i", and the
        // blanks after "=" lead to function_begin, so `variable` is "btn"; "x = 1 +
        // ButtonGadget(#PB_Any" keeps it empty, and so does a first word that is a keyword.
        if (next < span.end && line[next] == U'=' &&
            SkipBlanks(line, next + 1, span.end) == call->function_begin &&
            !IsKeyword(UpperCase(line.substr(at, name_end - at)))) {
          out.variable_begin = at;
          out.variable = Text(line.substr(at, name_end - at));
        }
      }
      found.push_back(std::move(out));
    }
  }
  return found;
}

std::vector<PbAnyGadgets> FindPbAnyGadgets(const TextList& lines) {
  std::vector<PbAnyGadgets> found;
  std::unordered_map<Text, size_t> by_window;  // prefix to index into `found`
  KeySet named;                                // prefix and name, upper case: each named once
  Text prefix;
  Text text;
  for (const Line& stored : lines) {
    // Most lines create nothing with #PB_Any and are no window line that names a window; they are
    // passed over without being read further.
    const bool creates = LineHasNoCase(stored, U"#PB_ANY");
    // A line without #PB_ANY is still read when it may change the window prefix.
    if (!creates && !(MayFollowWindow(stored) && LineHasNoCase(stored, U"WINDOW"))) continue;
    stored.CopyTo(text);
    FollowWindowLines(text, prefix);
    if (!creates) continue;
    for (const PbAnyCreation& call : FindPbAnyCreations(text)) {
      PbAnyKind kind;
      if (!CreatedKind(call.function, kind) || kind != PbAnyKind::kGadget) continue;
      // Without an assigned variable the gadget is named by its function, such as "ButtonGadget".
      const Text& name = call.variable.empty() ? call.function : call.variable;
      // The key holds the prefix, so one name under two windows is kept once per window, and a
      // repeat under one window is dropped.
      if (!named.insert(UpperCase(prefix + name)).second) continue;
      const auto [at, added] = by_window.emplace(prefix, found.size());
      if (added) {
        // The prefix is the window's name and "_".
        found.push_back({prefix.empty() ? Text() : prefix.substr(0, prefix.size() - 1), {}});
      }
      found[at->second].gadgets.push_back(name);
    }
  }
  return found;
}

Text PbAnyGadgetNote(const PbAnyGadgets& found, TextView conversion) {
  Text note = U" -> Note: ";
  // With gadgets a and b of window W the note reads " -> Note: the gadgets a, b of #W are created
  // with #PB_Any, so the run gives them no constant and no handler; " then `conversion`.
  note += found.gadgets.size() == 1 ? U"the gadget " : U"the gadgets ";
  for (size_t i = 0; i < found.gadgets.size(); ++i) {
    note += (i == 0 ? U"" : U", ") + found.gadgets[i];
  }
  if (!found.window.empty()) note += U" of #" + found.window;
  note += found.gadgets.size() == 1 ? U" is" : U" are";
  note += U" created with #PB_Any, so the run gives ";
  note += found.gadgets.size() == 1 ? U"it" : U"them";
  note += U" no constant and no handler; ";
  note += conversion;
  return note;
}

}  // namespace corvane
