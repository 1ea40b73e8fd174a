// Declaring a migrated form's new constants: its Global lines lose the migrated variables, and
// the constants join the designer's enumerations (FormWindow, FormGadget ...).
#include <algorithm>
#include <array>
#include <optional>
#include <unordered_map>

#include "analysis/pb_reader.h"
#include "migrate/pbany_steps.h"

namespace corvane::pbany {
namespace {

using pb::Span;

// The enumerations the form designer declares its constants in, in the order it writes them;
// kinds without a designer enumeration of their own get one named like the others.
struct Enumeration {
  TextView name;
  std::optional<PbAnyKind> kind;
};

constexpr std::array<Enumeration, 8> kEnumerations = {{
    {U"FormWindow", PbAnyKind::kWindow},
    {U"FormGadget", PbAnyKind::kGadget},
    {U"FormMenu", std::nullopt},
    {U"FormMenuBar", PbAnyKind::kMenu},
    {U"FormToolBar", PbAnyKind::kToolBar},
    {U"FormStatusBar", PbAnyKind::kStatusBar},
    {U"FormImage", std::nullopt},
    {U"FormFont", PbAnyKind::kFont},
}};

size_t EnumerationRank(PbAnyKind kind) {
  for (size_t i = 0; i < kEnumerations.size(); ++i) {
    if (kEnumerations[i].kind == kind) return i;
  }
  return 0;
}

// The rank of the designer enumeration an "Enumeration Name" statement opens, or nothing.
std::optional<size_t> DesignerRank(const pb::Statement& statement) {
  const TextView line = statement.line;
  const size_t at =
      pb::SkipBlanks(line, statement.span.begin + statement.word.size(), statement.span.end);
  const Text name = UpperCase(line.substr(at, pb::WordEnd(line, at, statement.span.end) - at));
  for (size_t rank = 0; rank < kEnumerations.size(); ++rank) {
    if (name == UpperCase(kEnumerations[rank].name)) return rank;
  }
  return std::nullopt;
}

// A designer enumeration of a form: opened by the first statement of its head line.
struct FormEnumeration {
  size_t rank = 0;
  size_t head = 0;  // line of "Enumeration"
  size_t end = 0;   // line of "EndEnumeration"
};

std::vector<FormEnumeration> FindEnumerations(const std::vector<Text>& lines) {
  std::vector<FormEnumeration> found;
  std::optional<FormEnumeration> open;
  pb::BlockWalk blocks;
  for (size_t i = 0; i < lines.size(); ++i) {
    bool first = true;
    blocks.ReadLine(lines[i], i, [&](const pb::Statement& statement) {
      if (statement.context == pb::Context::kMacroBody) return;
      if (first && statement.Opens(pb::Block::kEnumeration)) {
        if (const std::optional<size_t> rank = DesignerRank(statement)) open = {*rank, i, 0};
      } else if (open && statement.Closes(pb::Block::kEnumeration)) {
        found.push_back({open->rank, open->head, i});
        open.reset();
      }
      first = false;
    });
  }
  return found;
}

// The constant a member line of an enumeration declares, without "#"; empty when none.
Text MemberName(TextView line) {
  const size_t at = pb::SkipBlanks(line, 0, line.size());
  if (at >= line.size() || line[at] != U'#') return {};
  return Text(line.substr(at + 1, pb::WordEnd(line, at + 1, line.size()) - at - 1));
}

// The creation a statement makes with a constant: `Function(#Name, ...` as the statement itself
// or after an "If".
bool FindConstantCreation(TextView line, Span span, PbAnyKind& kind, Text& name) {
  const pb::Statement statement = pb::ReadStatement(line, span);
  size_t from = span.begin;
  if (statement.Opens(pb::Block::kIf)) from = statement.span.begin + statement.word.size();
  const auto call = NextConstantCall(line, from, span.end);
  if (!call || pb::SkipBlanks(line, from, span.end) != call->function_begin) return false;
  if (!CreatedKind(line.substr(call->function_begin, call->function_end - call->function_begin),
                   kind)) {
    return false;
  }
  name = Text(line.substr(call->hash + 1, call->argument_end - call->hash - 1));
  return UpperCase(U"#" + name) != U"#PB_ANY";
}

struct FileEdits {
  explicit FileEdits(size_t lines)
      : dropped(lines, false), replaced(lines), inserted_before(lines + 1) {}

  std::vector<bool> dropped;
  std::vector<std::optional<std::vector<Text>>> replaced;  // lines standing for one line
  std::vector<std::vector<Text>> inserted_before;          // index lines.size() = at the end
};

std::vector<Text> Apply(const std::vector<Text>& lines, const FileEdits& edits) {
  std::vector<Text> out;
  out.reserve(lines.size() + 16);
  for (size_t i = 0; i <= lines.size(); ++i) {
    for (const Text& line : edits.inserted_before[i]) out.push_back(line);
    if (i == lines.size()) break;
    if (edits.dropped[i]) continue;
    if (edits.replaced[i]) {
      for (const Text& line : *edits.replaced[i]) out.push_back(line);
    } else {
      out.push_back(lines[i]);
    }
  }
  return out;
}

bool IsBlankLine(TextView line) { return pb::SkipBlanks(line, 0, line.size()) == line.size(); }

// The items of a Global line that stay, trimmed; false when none is dropped.
bool KeptItems(const MigrationState& state, TextView line, size_t list, Span span,
               std::vector<Text>& kept) {
  const std::vector<size_t> items = pb::ListItems(line, list, span.end);
  bool dropped_any = false;
  for (size_t k = 0; k < items.size(); ++k) {
    const size_t stop = k + 1 < items.size() ? items[k + 1] - 1 : span.end;
    const size_t at = pb::DeclaredNameAt(line, items[k], stop);
    if (at != TextView::npos &&
        state.Migrated(UpperCase(line.substr(at, pb::WordEnd(line, at, stop) - at)))) {
      dropped_any = true;
      continue;
    }
    kept.push_back(Trim(line.substr(items[k], stop - items[k]), U" \t"));
  }
  return dropped_any;
}

// The Global line with the `kept` items only, its comment and further statements after them.
Text RebuiltGlobalLine(TextView line, size_t list, Span span, const std::vector<Text>& kept) {
  Text rebuilt(line.substr(0, list));
  if (!kept.empty()) rebuilt += U" ";
  for (size_t k = 0; k < kept.size(); ++k) rebuilt += (k ? U", " : U"") + kept[k];
  if (kept.empty()) rebuilt = Text(line.substr(0, pb::SkipBlanks(line, 0, line.size())));
  Text rest(line.substr(span.end));
  if (!rest.empty() && !rebuilt.empty() && !pb::IsBlank(rebuilt.back()) && rest[0] == U';') {
    rebuilt += U" ";
  }
  return rebuilt + rest;
}

void DropFromGlobalLine(const MigrationState& state, const std::vector<Text>& lines, size_t i,
                        FileEdits& edits) {
  const TextView line = lines[i];
  const Span span = pb::Statements(line).front();
  size_t word_end = 0;
  pb::FirstWord(line, span, &word_end);
  const size_t list = pb::DeclarationListBegin(line, word_end, span.end);
  std::vector<Text> kept;
  if (!KeptItems(state, line, list, span, kept)) return;
  if (kept.empty() && span.end == line.size()) {
    edits.dropped[i] = true;
    // The blank line that separated it goes with it.
    if (i + 1 < lines.size() && IsBlankLine(lines[i + 1]) &&
        (i == 0 || IsBlankLine(lines[i - 1]))) {
      edits.dropped[i + 1] = true;
    }
    return;
  }
  edits.replaced[i] = std::vector<Text>{RebuiltGlobalLine(line, list, span, kept)};
}

// What the first statement of a line begins, for the place of new enumerations.
struct FirstStatement {
  bool code = false;    // a procedure, declaration, prototype or enumeration
  bool global = false;  // a Global declaration
};

FirstStatement ReadFirstStatement(const pb::Statement& statement) {
  const pb::HeadKind head = statement.head.kind;
  FirstStatement first;
  first.code = head == pb::HeadKind::kProcedure || head == pb::HeadKind::kDeclare ||
               head == pb::HeadKind::kPrototype || statement.Opens(pb::Block::kEnumeration);
  first.global = pb::IsGlobalDeclaration(pb::FirstWord(statement.line, statement.span));
  return first;
}

// Removes migrated variables from the Global lines outside procedures; returns the line after
// the last Global line in front of the first procedure (the place for new enumerations), or
// the first procedure's line when there is none.
size_t DropGlobals(const MigrationState& state, size_t f, FileEdits& edits) {
  const std::vector<Text>& lines = state.result.lines[f];
  pb::BlockWalk blocks;
  size_t first_code = lines.size(), after_globals = 0;
  bool have_globals = false;
  for (size_t i = 0; i < lines.size(); ++i) {
    const bool creates_outside = !blocks.InProcedure() && state.LineCreates(f, i);
    std::optional<FirstStatement> first;
    blocks.ReadLine(lines[i], i, [&](const pb::Statement& statement) {
      if (!first) first = ReadFirstStatement(statement);
    });
    if ((first && first->code) || creates_outside) first_code = std::min(first_code, i);
    if (blocks.InProcedure() || !first || !first->global) continue;
    if (i < first_code) {
      have_globals = true;
      after_globals = i + 1;
    }
    DropFromGlobalLine(state, lines, i, edits);
  }
  return have_globals ? after_globals : first_code;
}

// The members of an enumeration: each line's constant (upper case) and the line.
struct Members {
  std::vector<std::pair<Text, Text>> lines;  // in order
  std::unordered_map<Text, Text> by_name;
};

Members ReadMembers(const std::vector<Text>& lines, const FormEnumeration& block) {
  Members members;
  for (size_t i = block.head + 1; i < block.end; ++i) {
    members.lines.emplace_back(UpperCase(MemberName(lines[i])), lines[i]);
    members.by_name.emplace(members.lines.back().first, lines[i]);
  }
  return members;
}

// Appends to `out` the member line of each constant of `kind` the file creates, in the order of
// creation: a new constant's, or an existing member's; `placed` gets their names.
void PlaceCreated(const std::vector<Text>& lines, PbAnyKind kind, const UpperNameSet& added,
                  const Members& members, std::vector<Text>& out, UpperNameSet& placed) {
  for (const Text& line : lines) {
    for (const Span& span : pb::Statements(line)) {
      PbAnyKind created;
      Text name;
      if (!FindConstantCreation(line, span, created, name) || created != kind) continue;
      const Text upper = UpperCase(name);
      if (placed.count(upper) != 0) continue;
      if (added.count(upper) != 0) {
        out.push_back(U"  #" + name);
        placed.insert(upper);
      } else if (const auto member = members.by_name.find(upper); member != members.by_name.end()) {
        out.push_back(member->second);
        placed.insert(upper);
      }
    }
  }
}

// The existing enumeration with the new constants among its members, all in the order of
// creation; members the file does not create keep their place after them.
std::vector<Text> MergedBlock(const std::vector<Text>& lines, const FormEnumeration& block,
                              PbAnyKind kind, const std::vector<Text>& added) {
  const Members members = ReadMembers(lines, block);
  UpperNameSet added_upper;
  for (const Text& name : added) added_upper.insert(UpperCase(name));
  std::vector<Text> out = {lines[block.head]};
  UpperNameSet placed;
  PlaceCreated(lines, kind, added_upper, members, out, placed);
  for (const auto& [member, text] : members.lines) {
    if (member.empty() || placed.count(member) == 0) out.push_back(text);
  }
  out.push_back(lines[block.end]);
  return out;
}

// Where a new enumeration of `rank` goes: before a later designer enumeration, after an earlier
// one, else at `anchor` with one blank line on either side, counting the lines that stay.
size_t PlaceNewBlock(const std::vector<Text>& lines, const std::vector<FormEnumeration>& blocks,
                     size_t rank, size_t anchor, const FileEdits& edits, std::vector<Text>& block) {
  const FormEnumeration* later = nullptr;
  const FormEnumeration* earlier = nullptr;
  for (const FormEnumeration& other : blocks) {
    if (other.rank > rank && later == nullptr) later = &other;
    if (other.rank < rank) earlier = &other;
  }
  if (later != nullptr) {
    block.push_back(U"");
    return later->head;
  }
  if (earlier != nullptr) {
    block.insert(block.begin(), U"");
    return earlier->end + 1;
  }
  size_t before = anchor;
  while (before > 0 && edits.dropped[before - 1]) --before;
  size_t after = anchor;
  while (after < lines.size() && edits.dropped[after]) ++after;
  if (before > 0 && !IsBlankLine(lines[before - 1])) block.insert(block.begin(), U"");
  if (after == lines.size() || !IsBlankLine(lines[after])) block.push_back(U"");
  return anchor;
}

// The constants of the objects of `kind` file `f` creates, in the order of creation.
std::vector<Text> ConstantsOfKind(const MigrationState& state, size_t f, PbAnyKind kind) {
  std::vector<Text> constants;
  for (const PbAnyObject& object : state.result.objects) {
    if (object.file == f && object.kind == kind) constants.push_back(object.constant);
  }
  return constants;
}

const FormEnumeration* LastOfRank(const std::vector<FormEnumeration>& blocks, size_t rank) {
  const FormEnumeration* last = nullptr;
  for (const FormEnumeration& block : blocks) {
    if (block.rank == rank) last = &block;
  }
  return last;
}

void DeclareConstants(const MigrationState& state, size_t f, size_t anchor, FileEdits& edits) {
  const std::vector<Text>& lines = state.result.lines[f];
  const std::vector<FormEnumeration> blocks = FindEnumerations(lines);
  for (const Enumeration& enumeration : kEnumerations) {
    if (!enumeration.kind) continue;
    const std::vector<Text> added = ConstantsOfKind(state, f, *enumeration.kind);
    if (added.empty()) continue;
    const size_t rank = EnumerationRank(*enumeration.kind);
    if (const FormEnumeration* own = LastOfRank(blocks, rank)) {
      edits.replaced[own->head] = MergedBlock(lines, *own, *enumeration.kind, added);
      for (size_t i = own->head + 1; i <= own->end; ++i) edits.dropped[i] = true;
      continue;
    }
    std::vector<Text> block = {U"Enumeration " + Text(enumeration.name)};
    for (const Text& name : added) block.push_back(U"  #" + name);
    block.push_back(U"EndEnumeration");
    const size_t at = PlaceNewBlock(lines, blocks, rank, anchor, edits, block);
    auto& before = edits.inserted_before[at];
    before.insert(before.end(), block.begin(), block.end());
  }
}

}  // namespace

void FinishForm(MigrationState& state, size_t f) {
  const std::vector<Text>& lines = state.result.lines[f];
  FileEdits edits(lines.size());
  const size_t anchor = DropGlobals(state, f, edits);
  DeclareConstants(state, f, anchor, edits);
  state.result.lines[f] = Apply(lines, edits);
}

}  // namespace corvane::pbany
