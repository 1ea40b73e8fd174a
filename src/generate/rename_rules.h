// Ordered renames of identifiers inside source lines, looked up through an index so that a file of
// a million lines is not searched once per rename.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/text/line.h"
#include "platform/text/text.h"

namespace corvane {

// A plain replacement of the rule's text wherever it stands (prefixes), or ReplaceWord.
enum class Replace { kPlainPrefix, kWholeWord };

// "lead + old_name + tail" becomes "lead + new_name + tail", letter case ignored in the search.
struct RenameRule {
  TextView lead;
  TextView old_name;
  TextView tail;
  TextView new_name;
  Replace how;
  // For a plain prefix: longer names that begin with old_name + "_" but are names of their own
  // (other windows); an occurrence whose name after the lead is one of them, alone or followed
  // by "_", is left alone.
  const std::vector<Text>* foreign = nullptr;
  // For a plain prefix whose new_name begins with old_name + "_" (Win to Win_Main): an occurrence
  // whose name after the lead already reads new_name, alone or followed by "_", was renamed by an
  // earlier run and is left alone, so that repeating the rename changes nothing; unless that whole
  // name is one of `old_names` (upper case), the names of the last run, which are still to rename.
  // The set is looked up, not copied: it must outlive the rules.
  const std::unordered_set<Text>* old_names = nullptr;
};

// An ordered list of renames, applied to a line in the order they were added; a later rule sees
// what the earlier ones wrote (A -> B, then B -> C). Rules are indexed by the identifier after
// their lead: a plain prefix can only match where a word run after the lead continues with Old +
// "_", a whole word only where that run is Old. A rule whose Old holds non-word characters is not
// indexed and is tried on every line.
class RenameRules {
 public:
  void Add(const RenameRule& rule);
  bool empty() const { return rules_.empty(); }

  // Applies every rule to `line`; returns the number of rules whose replacement changed it.
  // `changed`, when given, gets true at the number of each such rule.
  size_t ApplyTo(Text& line, std::vector<bool>* changed = nullptr) const;
  // Applies the rules to every line; returns the number of line changes (per rule).
  size_t ApplyToLines(LineList& lines) const;
  // Applies the rules to every line; returns the number of rules that changed at least one line.
  size_t ApplyToLinesCountingRules(LineList& lines) const;

 private:
  struct Rule {
    Text search;
    Text replacement;
    Replace how;
    size_t lead_size = 0;
    std::vector<Text> foreign;  // upper case
    Text renamed;               // upper case new name when it begins with the old one + "_"
    const std::unordered_set<Text>* old_names = nullptr;
  };

  bool AlreadyRenamed(const Rule& rule, TextView line, size_t name_at) const;

  Text Replaced(const Rule& rule, const Text& line) const;

  // What the index is keyed by: the lead (by number), the kind of rule and Old in upper case.
  struct Key {
    size_t lead = 0;
    Replace how = Replace::kWholeWord;
    Text name;
    bool operator==(const Key& other) const = default;
  };
  struct KeyHash {
    size_t operator()(const Key& key) const;
  };

  size_t LeadNumber(TextView lead);
  void Collect(const Key& key, size_t from, std::vector<size_t>& out) const;
  void CollectRun(TextView line, size_t start, size_t lead, size_t from,
                  std::vector<size_t>& out) const;
  void Candidates(TextView line, size_t from, std::vector<size_t>& out) const;

  std::vector<Rule> rules_;
  std::vector<Text> leads_;  // upper case
  std::unordered_map<Key, std::vector<size_t>, KeyHash> index_;
  std::vector<size_t> unindexed_;
  size_t longest_ = 0;
  mutable Key key_;  // scratch for the lookups, kept to spare an allocation per line
};

}  // namespace corvane
