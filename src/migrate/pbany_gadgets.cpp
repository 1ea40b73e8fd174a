/*
 * Groups the gadgets that form code creates with #PB_Any by the window prefix in effect when they
 * are reached, and words a note for each group. FindPbAnyGadgets reads the lines in order, keeping
 * the prefix that FollowWindowLines updates. PbAnyGadgetNote turns one group into a sentence that
 * ends with the caller's conversion text.
 */
#include "migrate/pbany_gadgets.h"

#include <unordered_map>

#include "analysis/prefix.h"
#include "analysis/scan.h"
#include "migrate/migrate_pbany.h"

namespace corvane {

std::vector<PbAnyGadgets> FindPbAnyGadgets(const TextList& lines) {
  std::vector<PbAnyGadgets> found;
  std::unordered_map<Text, size_t> by_window;  // prefix to index into `found`
  KeySet named;                                // prefix and name, upper case: each named once
  Text prefix;
  Text text;
  for (const Line& stored : lines) {
    // Most lines create nothing with #PB_Any; they are passed over without being read further.
    const bool creates = LineHasNoCase(stored, U"#PB_ANY");
    // Window lines are still read when they create nothing, so the prefix keeps following the
    // windows.
    if (!creates && !LineHasNoCase(stored, U"WINDOW")) continue;
    stored.CopyTo(text);
    FollowWindowLines(text, prefix);
    if (!creates) continue;
    for (const PbAnyCreation& call : FindPbAnyCreations(text)) {
      PbAnyKind kind;
      if (!CreatedKind(call.function, kind) || kind != PbAnyKind::kGadget) continue;
      const Text& name = call.variable.empty() ? call.function : call.variable;
      // Names are compared upper case together with their prefix, so a gadget created twice under
      // one window is listed once.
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
  // The wording switches between singular and plural on the gadget count.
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
