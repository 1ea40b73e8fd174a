// Declaring a migrated form's new constants: its Global lines lose the migrated variables, and
// the constants join the designer's enumerations (FormWindow, FormGadget ...).
#include <algorithm>
#include <array>
#include <optional>
#include <unordered_map>
#include <utility>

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

// The name (upper case) an "Enumeration Name" statement gives.
Text EnumerationName(const pb::Statement& statement) {
  const TextView line = statement.line;
  const size_t end = statement.span.end;
  return UpperWordAt(line, pb::SkipBlanks(line, statement.span.begin + statement.word.size(), end),
                     end);
}

// The rank of the designer enumeration an "Enumeration Name" statement opens, or nothing.
std::optional<size_t> DesignerRank(const pb::Statement& statement) {
  const Text name = EnumerationName(statement);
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

// Follows a form's statements through its designer enumerations.
struct EnumerationFinder {
  // Reads the statement of line `i`; `first`: it is the line's first.
  void Read(const pb::Statement& statement, size_t i, bool first) {
    if (first && statement.Opens(pb::Block::kEnumeration)) {
      if (const std::optional<size_t> rank = DesignerRank(statement)) open = {*rank, i, 0};
    } else if (open && statement.Closes(pb::Block::kEnumeration)) {
      found.push_back({open->rank, open->head, i});
      open.reset();
    }
  }

  std::vector<FormEnumeration> found;
  std::optional<FormEnumeration> open;
};

std::vector<FormEnumeration> FindEnumerations(const std::vector<Text>& lines) {
  EnumerationFinder finder;
  pb::BlockWalk blocks;
  for (size_t i = 0; i < lines.size(); ++i) {
    bool first = true;
    blocks.ReadLine(lines[i], i, [&](const pb::Statement& statement) {
      // A macro body's text is no statement of the form, nor is it the line's first.
      if (statement.context == pb::Context::kMacroBody) return;
      finder.Read(statement, i, std::exchange(first, false));
    });
  }
  return finder.found;
}

// The constant a member line of an enumeration declares, without "#"; empty when none.
Text MemberName(TextView line) {
  const size_t at = pb::SkipBlanks(line, 0, line.size());
  if (at >= line.size() || line[at] != U'#') return {};
  return Text(line.substr(at + 1, pb::WordEnd(line, at + 1, line.size()) - at - 1));
}

// The member line that declares a new constant.
Text NewMember(const Text& constant) { return U"  #" + constant; }

// Where the call of statement `span` begins: after an "If", or at the statement itself.
size_t CallFrom(TextView line, Span span) {
  const pb::Statement statement = pb::ReadStatement(line, span);
  if (!statement.Opens(pb::Block::kIf)) return span.begin;
  return statement.span.begin + statement.word.size();
}

// The creation a statement makes with a constant: `Function(#Name, ...` as the statement itself
// or after an "If".
bool FindConstantCreation(TextView line, Span span, PbAnyKind& kind, Text& name) {
  const size_t from = CallFrom(line, span);
  const auto call = NextConstantCall(line, from, span.end);
  if (!call || pb::SkipBlanks(line, from, span.end) != call->function_begin) return false;
  const TextView function =
      line.substr(call->function_begin, call->function_end - call->function_begin);
  if (!CreatedKind(function, kind)) return false;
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

void Append(std::vector<Text>& out, const std::vector<Text>& lines) {
  out.insert(out.end(), lines.begin(), lines.end());
}

// Appends what stands for line `i`: nothing when it is dropped, else its replacement or itself.
void AppendEdited(std::vector<Text>& out, const std::vector<Text>& lines, size_t i,
                  const FileEdits& edits) {
  if (edits.dropped[i]) return;
  if (edits.replaced[i]) {
    Append(out, *edits.replaced[i]);
  } else {
    out.push_back(lines[i]);
  }
}

std::vector<Text> Apply(const std::vector<Text>& lines, const FileEdits& edits) {
  std::vector<Text> out;
  out.reserve(lines.size() + 16);
  for (size_t i = 0; i < lines.size(); ++i) {
    Append(out, edits.inserted_before[i]);
    AppendEdited(out, lines, i, edits);
  }
  Append(out, edits.inserted_before[lines.size()]);
  return out;
}

bool IsBlankLine(TextView line) { return pb::SkipBlanks(line, 0, line.size()) == line.size(); }

// Whether the item at line[item, stop) of a Global line declares a migrated variable.
bool DeclaresMigrated(const MigrationState& state, TextView line, size_t item, size_t stop) {
  const size_t at = pb::DeclaredNameAt(line, item, stop);
  return at != TextView::npos && state.Migrated(UpperWordAt(line, at, stop));
}

// The items of a Global line that stay, trimmed; false when none is dropped.
bool KeptItems(const MigrationState& state, TextView line, size_t list, Span span,
               std::vector<Text>& kept) {
  const std::vector<size_t> items = pb::ListItems(line, list, span.end);
  bool dropped_any = false;
  for (size_t k = 0; k < items.size(); ++k) {
    const size_t stop = k + 1 < items.size() ? items[k + 1] - 1 : span.end;
    if (DeclaresMigrated(state, line, items[k], stop)) {
      dropped_any = true;
    } else {
      kept.push_back(Trim(line.substr(items[k], stop - items[k]), U" \t"));
    }
  }
  return dropped_any;
}

// The declaration's keyword with the `kept` items, or only the line's indentation when none is.
Text KeptDeclaration(TextView line, size_t list, const std::vector<Text>& kept) {
  if (kept.empty()) return Text(line.substr(0, pb::SkipBlanks(line, 0, line.size())));
  Text rebuilt(line.substr(0, list));
  rebuilt += U" ";
  for (size_t k = 0; k < kept.size(); ++k) rebuilt += (k ? U", " : U"") + kept[k];
  return rebuilt;
}

// The Global line with the `kept` items only, its comment and further statements after them.
Text RebuiltGlobalLine(TextView line, size_t list, Span span, const std::vector<Text>& kept) {
  Text rebuilt = KeptDeclaration(line, list, kept);
  Text rest(line.substr(span.end));
  // A comment stays apart from the items.
  if (!rest.empty() && !rebuilt.empty() && !pb::IsBlank(rebuilt.back()) && rest[0] == U';') {
    rebuilt += U" ";
  }
  return rebuilt + rest;
}

// Where the names of declaration statement `span` begin.
size_t DeclarationList(TextView line, Span span) {
  size_t word_end = 0;
  pb::FirstWord(line, span, &word_end);
  return pb::DeclarationListBegin(line, word_end, span.end);
}

// Drops line `i`, and the blank line that separated it with it.
void DropLine(const std::vector<Text>& lines, size_t i, FileEdits& edits) {
  edits.dropped[i] = true;
  if (i + 1 < lines.size() && IsBlankLine(lines[i + 1]) && (i == 0 || IsBlankLine(lines[i - 1]))) {
    edits.dropped[i + 1] = true;
  }
}

// Drops the migrated variables from Global line `i`, and the line when nothing else is on it.
void DropFromGlobalLine(const MigrationState& state, const std::vector<Text>& lines, size_t i,
                        FileEdits& edits) {
  const TextView line = lines[i];
  const Span span = pb::Statements(line).front();
  const size_t list = DeclarationList(line, span);
  std::vector<Text> kept;
  if (!KeptItems(state, line, list, span, kept)) return;
  if (kept.empty() && span.end == line.size()) {
    DropLine(lines, i, edits);
  } else {
    edits.replaced[i] = std::vector<Text>{RebuiltGlobalLine(line, list, span, kept)};
  }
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

// Reads `line` into `blocks`: what its first statement begins, or nothing when it has none.
std::optional<FirstStatement> ReadLineStart(pb::BlockWalk& blocks, TextView line, size_t i) {
  std::optional<FirstStatement> first;
  blocks.ReadLine(line, i, [&](const pb::Statement& statement) {
    if (!first) first = ReadFirstStatement(statement);
  });
  return first;
}

// The place for new enumerations: after the last Global line in front of the first code, or at
// the first code when there is none.
struct NewBlockAnchor {
  explicit NewBlockAnchor(size_t lines) : first_code(lines) {}

  void SeeCode(size_t i) { first_code = std::min(first_code, i); }
  void SeeGlobal(size_t i) {
    if (i >= first_code) return;
    have_globals = true;
    after_globals = i + 1;
  }
  size_t At() const { return have_globals ? after_globals : first_code; }

  size_t first_code;
  size_t after_globals = 0;
  bool have_globals = false;
};

// Removes migrated variables from the Global lines outside procedures; returns the place for
// new enumerations. An object created outside procedures counts as code.
size_t DropGlobals(const MigrationState& state, size_t f, FileEdits& edits) {
  const std::vector<Text>& lines = state.result.lines[f];
  pb::BlockWalk blocks;
  NewBlockAnchor anchor(lines.size());
  for (size_t i = 0; i < lines.size(); ++i) {
    const bool creates_outside = !blocks.InProcedure() && state.LineCreates(f, i);
    const std::optional<FirstStatement> first = ReadLineStart(blocks, lines[i], i);
    if ((first && first->code) || creates_outside) anchor.SeeCode(i);
    if (blocks.InProcedure() || !first || !first->global) continue;
    anchor.SeeGlobal(i);
    DropFromGlobalLine(state, lines, i, edits);
  }
  return anchor.At();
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

// An existing enumeration being merged with new constants.
struct Merge {
  UpperNameSet added;  // the new constants, upper case
  Members members;
  std::vector<Text> out;
  UpperNameSet placed;  // the constants whose member lines are in `out`
};

UpperNameSet UpperNames(const std::vector<Text>& names) {
  UpperNameSet upper;
  for (const Text& name : names) upper.insert(UpperCase(name));
  return upper;
}

// The member line of constant `name` (`upper`): a new constant's or an existing member's;
// nothing when it is neither.
std::optional<Text> MemberLine(const Merge& merge, const Text& name, const Text& upper) {
  if (merge.added.count(upper) != 0) return NewMember(name);
  const auto member = merge.members.by_name.find(upper);
  if (member == merge.members.by_name.end()) return std::nullopt;
  return member->second;
}

// Appends the member line of constant `name`, once.
void PlaceMember(Merge& merge, const Text& name) {
  const Text upper = UpperCase(name);
  if (merge.placed.count(upper) != 0) return;
  std::optional<Text> line = MemberLine(merge, name, upper);
  if (!line) return;
  merge.out.push_back(std::move(*line));
  merge.placed.insert(upper);
}

// Appends the member line of each constant of `kind` the file creates, in the order of creation.
void PlaceCreated(const std::vector<Text>& lines, PbAnyKind kind, Merge& merge) {
  for (const Text& line : lines) {
    for (const Span& span : pb::Statements(line)) {
      PbAnyKind created;
      Text name;
      if (FindConstantCreation(line, span, created, name) && created == kind) {
        PlaceMember(merge, name);
      }
    }
  }
}

// The existing enumeration with the new constants among its members, all in the order of
// creation; members the file does not create keep their place after them.
std::vector<Text> MergedBlock(const std::vector<Text>& lines, const FormEnumeration& block,
                              PbAnyKind kind, const std::vector<Text>& added) {
  Merge merge{UpperNames(added), ReadMembers(lines, block), {lines[block.head]}, {}};
  PlaceCreated(lines, kind, merge);
  for (const auto& [member, text] : merge.members.lines) {
    if (member.empty() || merge.placed.count(member) == 0) merge.out.push_back(text);
  }
  merge.out.push_back(lines[block.end]);
  return std::move(merge.out);
}

// A new designer enumeration `name` declaring `added`.
std::vector<Text> NewBlock(TextView name, const std::vector<Text>& added) {
  std::vector<Text> block = {U"Enumeration " + Text(name)};
  for (const Text& constant : added) block.push_back(NewMember(constant));
  block.push_back(U"EndEnumeration");
  return block;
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

const FormEnumeration* FirstAfterRank(const std::vector<FormEnumeration>& blocks, size_t rank) {
  for (const FormEnumeration& block : blocks) {
    if (block.rank > rank) return &block;
  }
  return nullptr;
}

const FormEnumeration* LastBeforeRank(const std::vector<FormEnumeration>& blocks, size_t rank) {
  const FormEnumeration* last = nullptr;
  for (const FormEnumeration& block : blocks) {
    if (block.rank < rank) last = &block;
  }
  return last;
}

// Declares the new constants of one form in its designer enumerations.
class ConstantDeclarer {
 public:
  // `anchor`: the place for a new enumeration when the form has no designer enumeration.
  ConstantDeclarer(const std::vector<Text>& lines, size_t anchor, FileEdits& edits)
      : lines_(lines), blocks_(FindEnumerations(lines)), anchor_(anchor), edits_(edits) {}

  // Declares `added` in the last enumeration of its kind, or in a new one.
  void Declare(const Enumeration& enumeration, const std::vector<Text>& added) {
    const size_t rank = EnumerationRank(*enumeration.kind);
    if (const FormEnumeration* own = LastOfRank(blocks_, rank)) {
      MergeInto(*own, *enumeration.kind, added);
    } else {
      AddBlock(NewBlock(enumeration.name, added), rank);
    }
  }

 private:
  void MergeInto(const FormEnumeration& own, PbAnyKind kind, const std::vector<Text>& added) {
    edits_.replaced[own.head] = MergedBlock(lines_, own, kind, added);
    for (size_t i = own.head + 1; i <= own.end; ++i) edits_.dropped[i] = true;
  }

  void AddBlock(std::vector<Text> block, size_t rank) {
    std::vector<Text>& before = edits_.inserted_before[PlaceNewBlock(rank, block)];
    before.insert(before.end(), block.begin(), block.end());
  }

  // Where a new enumeration of `rank` goes: before a later designer enumeration, after an
  // earlier one, else at the anchor; `block` gets the blank lines that separate it.
  size_t PlaceNewBlock(size_t rank, std::vector<Text>& block) const {
    if (const FormEnumeration* later = FirstAfterRank(blocks_, rank)) {
      block.push_back(U"");
      return later->head;
    }
    if (const FormEnumeration* earlier = LastBeforeRank(blocks_, rank)) {
      block.insert(block.begin(), U"");
      return earlier->end + 1;
    }
    SeparateAtAnchor(block);
    return anchor_;
  }

  // One blank line on either side of a block at the anchor, counting the lines that stay.
  void SeparateAtAnchor(std::vector<Text>& block) const {
    const size_t before = StayingBefore(anchor_);
    const size_t after = StayingFrom(anchor_);
    if (before > 0 && !IsBlankLine(lines_[before - 1])) block.insert(block.begin(), U"");
    if (after == lines_.size() || !IsBlankLine(lines_[after])) block.push_back(U"");
  }

  // The end of the staying lines before line `i`.
  size_t StayingBefore(size_t i) const {
    while (i > 0 && edits_.dropped[i - 1]) --i;
    return i;
  }

  // The first staying line from line `i` on, or the end.
  size_t StayingFrom(size_t i) const {
    while (i < lines_.size() && edits_.dropped[i]) ++i;
    return i;
  }

  const std::vector<Text>& lines_;
  const std::vector<FormEnumeration> blocks_;
  const size_t anchor_;
  FileEdits& edits_;
};

void DeclareConstants(const MigrationState& state, size_t f, size_t anchor, FileEdits& edits) {
  ConstantDeclarer declarer(state.result.lines[f], anchor, edits);
  for (const Enumeration& enumeration : kEnumerations) {
    if (!enumeration.kind) continue;
    const std::vector<Text> added = ConstantsOfKind(state, f, *enumeration.kind);
    if (!added.empty()) declarer.Declare(enumeration, added);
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
