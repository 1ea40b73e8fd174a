#include "generate/rename_rules.h"

#include <algorithm>
#include <functional>

#include "analysis/scan.h"

namespace corvane {
namespace {

bool IsWord(TextView text) { return std::all_of(text.begin(), text.end(), IsWordChar); }

// Whether `line` holds, at the 0-based `at`, `name` (upper case) as a whole name or followed by
// "_".
bool StartsWithName(TextView line, size_t at, const Text& name) {
  const size_t end = at + name.size();
  return HasNoCaseAt(line, name, at + 1) &&
         (end == line.size() || line[end] == U'_' || !IsWordChar(line[end]));
}

bool StartsWithOneOf(TextView line, size_t at, const std::vector<Text>& names) {
  return std::any_of(names.begin(), names.end(),
                     [&](const Text& name) { return StartsWithName(line, at, name); });
}

// The word run that starts at the 0-based `at`, in upper case.
Text UpperWordAt(TextView line, size_t at) {
  size_t end = at;
  while (end < line.size() && IsWordChar(line[end])) ++end;
  return UpperCase(line.substr(at, end - at));
}

}  // namespace

size_t RenameRules::KeyHash::operator()(const Key& key) const {
  const size_t kind = key.lead * 2 + (key.how == Replace::kPlainPrefix ? 1 : 0);
  return std::hash<Text>()(key.name) ^ (kind * 0x9E3779B97F4A7C15ULL);
}

void RenameRules::Add(const RenameRule& rule) {
  const size_t number = rules_.size();
  const Text lead(rule.lead);
  const Text tail(rule.tail);
  rules_.push_back({lead + Text(rule.old_name) + tail,
                    lead + Text(rule.new_name) + tail,
                    rule.how,
                    lead.size(),
                    {},
                    {},
                    rule.old_names});
  Rule& added = rules_.back();
  if (rule.foreign != nullptr) {
    for (const Text& name : *rule.foreign) added.foreign.push_back(UpperCase(name));
  }
  const Text new_upper = UpperCase(rule.new_name);
  if (rule.how == Replace::kPlainPrefix &&
      new_upper.starts_with(UpperCase(rule.old_name) + Text(rule.tail))) {
    added.renamed = new_upper;
  }
  if (!IsWord(rule.old_name)) {
    unindexed_.push_back(number);
    return;
  }
  index_[Key{LeadNumber(rule.lead), rule.how, UpperCase(rule.old_name)}].push_back(number);
  longest_ = std::max(longest_, rule.old_name.size());
}

// Whether the name at the 0-based `name_at` reads the rule's new name (alone or followed by "_")
// and is no name of the last run: a rename an earlier run made.
bool RenameRules::AlreadyRenamed(const Rule& rule, TextView line, size_t name_at) const {
  if (rule.renamed.empty() || !StartsWithName(line, name_at, rule.renamed)) return false;
  return rule.old_names == nullptr || !rule.old_names->contains(UpperWordAt(line, name_at));
}

Text RenameRules::Replaced(const Rule& rule, const Text& line) const {
  if (rule.how == Replace::kWholeWord) return ReplaceWord(line, rule.search, rule.replacement);
  if (rule.foreign.empty() && rule.renamed.empty()) {
    return ReplaceNoCase(line, rule.search, rule.replacement);
  }
  return ReplaceNoCaseIf(line, rule.search, rule.replacement, [&](size_t at) {
    const size_t name_at = at + rule.lead_size;
    return !StartsWithOneOf(line, name_at, rule.foreign) && !AlreadyRenamed(rule, line, name_at);
  });
}

size_t RenameRules::ApplyTo(Text& line, std::vector<bool>* changed_rules) const {
  if (rules_.empty()) return 0;
  size_t changes = 0;
  std::vector<size_t> candidates;
  Candidates(line, 0, candidates);
  for (size_t i = 0; i < candidates.size();) {
    const size_t number = candidates[i];
    const Rule& rule = rules_[number];
    if (FindNoCase(line, rule.search, 1) == 0) {
      ++i;
      continue;
    }
    Text changed = Replaced(rule, line);
    if (changed == line) {
      ++i;
      continue;
    }
    line = std::move(changed);
    ++changes;
    if (changed_rules != nullptr) (*changed_rules)[number] = true;
    // The new text may hold names that later rules rename.
    Candidates(line, number + 1, candidates);
    i = 0;
  }
  return changes;
}

size_t RenameRules::ApplyToLines(LineList& lines) const {
  if (rules_.empty()) return 0;
  size_t changes = 0;
  Text buffer;
  for (Line& stored : lines) {
    changes += EditLine(stored, buffer, [this](Text& line) { return ApplyTo(line); });
  }
  return changes;
}

size_t RenameRules::ApplyToLinesCountingRules(LineList& lines) const {
  if (rules_.empty()) return 0;
  std::vector<bool> changed(rules_.size(), false);
  Text buffer;
  for (Line& stored : lines) {
    EditLine(stored, buffer, [&](Text& line) { return ApplyTo(line, &changed); });
  }
  return static_cast<size_t>(std::count(changed.begin(), changed.end(), true));
}

size_t RenameRules::LeadNumber(TextView lead) {
  const Text upper = UpperCase(lead);
  const auto found = std::find(leads_.begin(), leads_.end(), upper);
  if (found != leads_.end()) return static_cast<size_t>(found - leads_.begin());
  leads_.push_back(upper);
  return leads_.size() - 1;
}

void RenameRules::Collect(const Key& key, size_t from, std::vector<size_t>& out) const {
  const auto found = index_.find(key);
  if (found == index_.end()) return;
  for (size_t number : found->second) {
    if (number >= from) out.push_back(number);
  }
}

// Walks the word run that starts at the 0-based `start` and collects the rules keyed by its
// "_"-ended beginnings (plain prefixes) and by the whole run (whole words).
void RenameRules::CollectRun(TextView line, size_t start, size_t lead, size_t from,
                             std::vector<size_t>& out) const {
  Key& key = key_;
  key.lead = lead;
  key.name.clear();
  for (size_t i = start;; ++i) {
    if (i == line.size() || !IsWordChar(line[i])) {
      key.how = Replace::kWholeWord;
      Collect(key, from, out);
      return;
    }
    if (line[i] == U'_') {
      key.how = Replace::kPlainPrefix;
      Collect(key, from, out);
    }
    // No key is longer than the longest Old, which bounds the walk.
    if (key.name.size() >= longest_) return;
    key.name.push_back(UpperChar(line[i]));
  }
}

// The numbers (at least `from`, ascending) of the rules that may change `line`.
void RenameRules::Candidates(TextView line, size_t from, std::vector<size_t>& out) const {
  out.clear();
  for (size_t lead = 0; lead < leads_.size(); ++lead) {
    const Text& text = leads_[lead];
    for (size_t at = FindNoCase(line, text, 1); at != 0; at = FindNoCase(line, text, at + 1)) {
      CollectRun(line, at - 1 + text.size(), lead, from, out);
    }
  }
  for (size_t number : unindexed_) {
    if (number >= from) out.push_back(number);
  }
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
}

}  // namespace corvane
