#include "rename/recognise.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "analysis/scan.h"
#include "platform/fs/fs.h"
#include "platform/text/textfile.h"
#include "rename/constant_lists.h"

namespace corvane {
namespace {

constexpr TextView kCall = U"(#";
constexpr TextView kCommonFileHeader = U"; Corvane Commonfile (Do Not Edit - Allways Overwrite)";
constexpr TextView kLoadLanguageInclude = U"IncludeFile \"LoadLanguage.pb\"";
// The sections before the form code end with a separator block each: the header's, the
// constants' and the resources'.
constexpr int kSeparatorsBeforeFormCode = 3;
// Stand for the masked name and its window's name.
constexpr char32_t kNameMark = U'\x01';
constexpr char32_t kWindowMark = U'\x02';
constexpr char32_t kFieldEnd = U'\x03';
// The candidates kept for a vanished name, and the size of a group beyond which they are taken in
// list order rather than compared argument by argument.
constexpr size_t kLikelyKept = 8;
constexpr size_t kLikelyCompared = 64;
// Rounds of pairing: each may pair lines that name objects the rounds before paired.
constexpr int kRounds = 4;

// The creating keywords, as object collection reads them: the first whose keyword a line holds
// decides its kind.
struct CreationRule {
  TextView keyword;  // upper case, ends with "(#"
  int kind;
};
constexpr CreationRule kRules[] = {
    {U"OPENWINDOW(#", kKindWindow},
    {U"CREATEMENU(#", kKindMenu},
    {U"CREATEPOPUPMENU(#", kKindMenu},
    {U"CREATEIMAGEMENU(#", kKindMenu},
    {U"CREATEPOPUPIMAGEMENU(#", kKindMenu},
    {U"MENUITEM(#", kKindMenuItem},
    {U"CREATESTATUSBAR(#", kKindStatusBar},
    {U"CREATETOOLBAR(#", kKindToolBar},
    {U"TOOLBARSTANDARDBUTTON(#", kKindMenuItem},
    {U"TOOLBARIMAGEBUTTON(#", kKindMenuItem},
};

struct Creation {
  int kind = 0;
  Text function;
  size_t name_begin = 0;  // the identifier's span in the line
  size_t name_end = 0;
};

bool IsPbAny(TextView name) {
  constexpr TextView kPbAny = U"PB_ANY";
  return name.size() == kPbAny.size() && HasNoCaseAt(name, kPbAny, 1);
}

// The span of the identifier after the "(#" at `call`: up to the next "," or ")", blanks trimmed.
bool ReadName(TextView line, size_t call, Creation& out) {
  size_t begin = call + kCall.size();
  size_t end = line.find_first_of(U",)", begin);
  if (end == TextView::npos) end = line.size();
  while (begin < end && line[begin] == U' ') ++begin;
  while (end > begin && line[end - 1] == U' ') --end;
  if (begin == end || IsPbAny(line.substr(begin, end - begin))) return false;
  out.name_begin = begin;
  out.name_end = end;
  return true;
}

// Whether `line` creates an object, and which.
bool ReadCreation(TextView line, const KeySet& gadget_functions, Creation& out) {
  const size_t first = line.find(kCall);
  if (first == TextView::npos) return false;
  for (const CreationRule& rule : kRules) {
    const size_t head = rule.keyword.size() - kCall.size();
    for (size_t call = first; call != TextView::npos; call = line.find(kCall, call + 1)) {
      if (call < head || !HasNoCaseAt(line, rule.keyword, call - head + 1)) continue;
      out.kind = rule.kind;
      out.function = Text(rule.keyword.substr(0, head));
      return ReadName(line, call, out);
    }
  }
  // A gadget: the whole text before the first "(#" is the name of a gadget function.
  const Text function = UpperCase(TrimView(TrimView(line.substr(0, first), U" "), U"\t"));
  if (gadget_functions.find(function) == gadget_functions.end()) return false;
  out.kind = kKindGadget;
  out.function = function;
  return ReadName(line, first, out);
}

// Replaces every "#" + `name` in `line` that is a whole word by "#" + `mark`.
void MaskReferences(Text& line, const Text& name, char32_t mark) {
  const Text reference = U"#" + name;
  for (size_t at = line.find(reference); at != Text::npos; at = line.find(reference, at)) {
    const size_t end = at + reference.size();
    if (end < line.size() && IsWordChar(line[end])) {
      at = end;
      continue;
    }
    line.replace(at + 1, name.size(), 1, mark);
    at += 2;
  }
}

// `line` with the created name masked, and every other "#" + name of it (a call that follows on
// the same line, `: SetGadgetState(#Name, 0)`) and of its window as a whole word.
Text MaskedLine(TextView line, const Creation& creation, const Text& window) {
  const Text name(line.substr(creation.name_begin, creation.name_end - creation.name_begin));
  Text masked(line.substr(0, creation.name_begin));
  masked += kNameMark;
  masked += line.substr(creation.name_end);
  MaskReferences(masked, name, kNameMark);
  if (!window.empty()) MaskReferences(masked, window, kWindowMark);
  return masked;
}

// `key` with every "#" + name that `renamed` holds as "#" + its new name.
Text RenameReferences(const Text& key, const std::unordered_map<Text, Text>& renamed) {
  if (key.find(U'#') == Text::npos) return key;
  Text out;
  out.reserve(key.size());
  for (size_t at = 0; at < key.size();) {
    if (key[at] != U'#') {
      out += key[at++];
      continue;
    }
    size_t end = at + 1;
    while (end < key.size() && IsWordChar(key[end])) ++end;
    const auto found = renamed.find(key.substr(at + 1, end - at - 1));
    out += U'#';
    out += found == renamed.end() ? key.substr(at + 1, end - at - 1) : found->second;
    at = end;
  }
  return out;
}

// The comma-separated parts of a key, for comparing two objects argument by argument.
std::vector<TextView> Arguments(TextView key) {
  std::vector<TextView> parts;
  size_t start = 0;
  for (size_t comma = key.find(U','); comma != TextView::npos; comma = key.find(U',', start)) {
    parts.push_back(key.substr(start, comma - start));
    start = comma + 1;
  }
  parts.push_back(key.substr(start));
  return parts;
}

size_t CommonArguments(const std::vector<TextView>& a, const std::vector<TextView>& b) {
  size_t common = 0;
  for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) common += a[i] == b[i] ? 1 : 0;
  return common;
}

}  // namespace

std::vector<FormObject> FormObjectsOf(const TextList& lines, int kind,
                                      const KeySet& gadget_functions) {
  std::vector<FormObject> objects;
  std::unordered_map<Text, size_t> index;  // upper-case name: its place in `objects`
  Text window;
  Text line;
  for (const Line& stored : lines) {
    stored.CopyTo(line);
    Creation creation;
    if (!ReadCreation(line, gadget_functions, creation)) continue;
    const Text name = line.substr(creation.name_begin, creation.name_end - creation.name_begin);
    if (creation.kind == kKindWindow) window = name;
    if (creation.kind != kind) continue;
    const Text& owner = kind == kKindWindow ? Text() : window;
    Text masked = MaskedLine(line, creation, owner);
    const auto [found, added] = index.try_emplace(UpperCase(name), objects.size());
    if (!added) {
      objects[found->second].key += U'\n';
      objects[found->second].key += masked;
      continue;
    }
    objects.push_back({name, name, creation.function, owner, std::move(masked)});
  }
  return objects;
}

TextList FormCodeSection(const TextList& common_file) {
  TextList section;
  if (common_file.empty() || common_file.front() != kCommonFileHeader) return section;
  size_t at = 1;
  for (int separators = 0; at < common_file.size() && separators < kSeparatorsBeforeFormCode;
       ++at) {
    if (common_file[at] == kSeparatorLine) ++separators;
  }
  // The separator block's empty line, then the LoadLanguage include with a block of its own.
  if (at < common_file.size() && common_file[at].empty()) ++at;
  if (at + 2 < common_file.size() && common_file[at] == kLoadLanguageInclude &&
      common_file[at + 2] == kSeparatorLine) {
    at += 4;
  }
  section.assign(
      common_file.begin() + static_cast<std::ptrdiff_t>(std::min(at, common_file.size())),
      common_file.end());
  return section;
}

const TextList& PreviousFormCode::Lines() {
  if (read_) return lines_;
  read_ = true;
  TextFile file;
  if (FileSize(path_) < 0 || !ReadTextFile(path_, file)) return lines_;
  lines_ = FormCodeSection(file.lines);
  return lines_;
}

Recognition RecognisePairs(int kind, const std::vector<FormObject>& previous,
                           const std::vector<FormObject>& current, const NameList& vanished,
                           const NameList& added) {
  Recognition result;
  std::unordered_map<TextView, const FormObject*> old_objects;
  for (const FormObject& object : previous) old_objects.try_emplace(object.name, &object);
  std::unordered_map<TextView, const FormObject*> new_objects;
  for (const FormObject& object : current) new_objects.try_emplace(object.name, &object);
  std::vector<const FormObject*> olds;  // of the vanished names, in their order
  for (const Text& name : vanished) {
    const auto found = old_objects.find(name);
    if (found != old_objects.end()) olds.push_back(found->second);
  }
  std::vector<const FormObject*> news;
  for (const Text& name : added) {
    const auto found = new_objects.find(name);
    if (found != new_objects.end()) news.push_back(found->second);
  }
  struct Group {
    size_t old_count = 0;
    size_t new_count = 0;
    const FormObject* added = nullptr;
  };
  // A round pairs the objects whose key, with the window's name after it, is one old and one new
  // object's. A later round renames in the old keys the names paired so far, so that a line that
  // names a renamed object (a splitter and its two gadgets) can be paired too.
  std::vector<bool> old_paired(olds.size(), false);
  std::unordered_set<const FormObject*> new_paired;
  std::unordered_map<Text, Text> renamed;  // old name as written: new name
  std::vector<std::pair<size_t, ReplaceRecord>> found;
  for (int round = 0; round < kRounds; ++round) {
    std::unordered_map<Text, Group> groups;
    std::vector<Text> keys(olds.size());
    for (size_t i = 0; i < olds.size(); ++i) {
      if (old_paired[i]) continue;
      keys[i] = (round == 0 ? olds[i]->key : RenameReferences(olds[i]->key, renamed)) + kFieldEnd +
                olds[i]->window;
      ++groups[keys[i]].old_count;
    }
    for (const FormObject* object : news) {
      if (new_paired.count(object) != 0) continue;
      Group& group = groups[object->key + kFieldEnd + object->window];
      ++group.new_count;
      group.added = object;
    }
    const size_t before = found.size();
    for (size_t i = 0; i < olds.size(); ++i) {
      if (old_paired[i]) continue;
      const Group& group = groups[keys[i]];
      if (group.old_count != 1 || group.new_count != 1) continue;
      old_paired[i] = true;
      new_paired.insert(group.added);
      renamed[olds[i]->written] = group.added->name;
      found.emplace_back(i, ReplaceRecord{olds[i]->name, group.added->name, kind});
    }
    if (found.size() == before) break;
  }
  std::sort(found.begin(), found.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  for (auto& [index, pair] : found) result.pairs.push_back(std::move(pair));
  std::unordered_set<TextView> paired;
  for (const FormObject* object : new_paired) paired.insert(object->name);
  std::vector<const FormObject*> left;
  for (size_t i = 0; i < olds.size(); ++i) {
    if (!old_paired[i]) left.push_back(olds[i]);
  }
  // The likeliest new names of the rest: same function and window, most arguments in common.
  std::unordered_map<Text, std::vector<const FormObject*>> by_place;
  for (const Text& name : added) {
    const auto found = new_objects.find(name);
    if (found == new_objects.end() || paired.count(name) != 0) continue;
    by_place[found->second->function + kFieldEnd + found->second->window].push_back(found->second);
  }
  for (const FormObject* object : left) {
    const auto place = by_place.find(object->function + kFieldEnd + object->window);
    if (place == by_place.end()) continue;
    std::vector<const FormObject*> candidates = place->second;
    if (candidates.size() <= kLikelyCompared) {
      const std::vector<TextView> own = Arguments(object->key);
      std::vector<std::pair<size_t, const FormObject*>> scored;
      for (const FormObject* candidate : candidates) {
        scored.emplace_back(CommonArguments(own, Arguments(candidate->key)), candidate);
      }
      std::stable_sort(scored.begin(), scored.end(),
                       [](const auto& a, const auto& b) { return a.first > b.first; });
      for (size_t i = 0; i < scored.size(); ++i) candidates[i] = scored[i].second;
    }
    NameList names;
    for (size_t i = 0; i < candidates.size() && i < kLikelyKept; ++i) {
      names.push_back(candidates[i]->name);
    }
    result.likely.emplace_back(object->name, std::move(names));
  }
  return result;
}

}  // namespace corvane
