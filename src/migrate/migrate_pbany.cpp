#include "migrate/migrate_pbany.h"

#include <algorithm>
#include <utility>

#include "analysis/pb_reader.h"
#include "analysis/scan.h"
#include "migrate/pbany_steps.h"

namespace corvane {

using namespace pb;

namespace {

// Whether the word at line[b, e) of a statement ending at `end` names something else than a
// variable: a constant, pointer, field, type, string variable or module member, or a procedure,
// array or list.
bool IsOtherName(TextView line, size_t b, size_t e, size_t end) {
  const char32_t prev = b > 0 ? line[b - 1] : U' ';
  const char32_t next = e < end ? line[e] : U' ';
  if (prev == U'#' || prev == U'*' || prev == U'\\' || prev == U'.' || prev == U'$' ||
      next == U'$' || next == U'\\') {
    return true;
  }
  if (prev == U':' && b >= 2 && line[b - 2] == U':') return true;
  const size_t after = SkipBlanks(line, e, end);
  return after < end && line[after] == U'(';
}

// Whether a parameter's first word (upper case) makes it a collection: no plain variable.
bool IsCollection(const Text& keyword) { return OneOf(keyword, {U"LIST", U"ARRAY", U"MAP"}); }

}  // namespace

// ---- Uses ----

UseRewriter::UseRewriter(PbAnyNames names, UpperNameSet repeated)
    : names_(std::move(names)), repeated_(std::move(repeated)) {}

void UseRewriter::Bind(TextView variable, TextView constant) {
  names_[UpperCase(variable)] = Text(constant);
}

Text UseRewriter::Rewrite(TextView line, std::vector<LeftInLine>& left) {
  Text out;
  out.reserve(line.size() + 8);
  size_t copied = 0;
  blocks_.ReadLine(line, 0, [&](const Statement& statement) {
    out.append(line.substr(copied, statement.span.begin - copied));
    RewriteStatement(statement, out, left);
    copied = statement.span.end;
  });
  blocks_.problems().clear();  // the rewriter reads the blocks, it does not judge them
  out.append(line.substr(copied));
  return out;
}

void UseRewriter::RewriteStatement(const Statement& statement, Text& out,
                                   std::vector<LeftInLine>& left) {
  const HeadKind head = statement.head.kind;
  if (head == HeadKind::kDeclare || head == HeadKind::kPrototype) {
    out.append(statement.code);
    return;
  }
  Declared declared;
  if (head == HeadKind::kProcedure) {
    declared = ReadParameters(statement);
  } else {
    size_t word_end = 0;
    const Text first = FirstWord(statement.line, statement.span, &word_end);
    if (IsDeclaration(first)) declared = ReadDeclaration(statement, first, word_end);
  }
  RewriteWords(statement, declared, out, left);
}

// A procedure's parameters hide the variables of their names in its body.
UseRewriter::Declared UseRewriter::ReadParameters(const Statement& statement) {
  locals_.clear();
  Declared declared{{}, true};
  const ProcedureHead& head = statement.head;
  if (!head.has_parameters) return declared;
  const TextView line = statement.line;
  const size_t close = head.parameters.end;
  for (size_t item : ListItems(line, head.parameters.begin, close)) {
    const size_t at = DeclaredNameAt(line, item, close);
    if (at == TextView::npos) continue;
    const Text keyword = UpperCase(line.substr(at, WordEnd(line, at, close) - at));
    if (IsCollection(keyword)) continue;
    declared.at.push_back(at);
    locals_.insert(keyword);
  }
  return declared;
}

UseRewriter::Declared UseRewriter::ReadDeclaration(const Statement& statement, const Text& first,
                                                   size_t word_end) {
  const TextView line = statement.line;
  const size_t end = statement.span.end;
  Declared declared;
  for (size_t item : ListItems(line, DeclarationListBegin(line, word_end, end), end)) {
    const size_t at = DeclaredNameAt(line, item, end);
    if (at != TextView::npos) declared.at.push_back(at);
  }
  declared.local = blocks_.InProcedure() && IsLocalDeclaration(first);
  if (declared.local) {
    for (size_t at : declared.at)
      locals_.insert(UpperCase(line.substr(at, WordEnd(line, at, end) - at)));
  }
  return declared;
}

void UseRewriter::RewriteWords(const Statement& statement, const Declared& declared, Text& out,
                               std::vector<LeftInLine>& left) {
  const TextView line = statement.line;
  const size_t end = statement.span.end;
  size_t copied = statement.span.begin;
  const BlockKeyword* before = nullptr;  // the keyword of the previous word
  ForEachWord(line, statement.span.begin, end, [&](size_t b, size_t e) {
    const TextView word = line.substr(b, e - b);
    const BlockKeyword* keyword = FindBlockKeyword(word);
    const BlockKeyword* previous = std::exchange(before, keyword);
    const auto found = names_.find(UpperCase(word));
    if (found == names_.end() || IsOtherName(line, b, e, end)) return;
    if (const auto reason = LeftBecause(statement, b, e, found->first, declared, previous)) {
      left.push_back({*reason, found->first});
      return;
    }
    out.append(line.substr(copied, b - copied));
    out.push_back(U'#');
    out.append(found->second);
    copied = e;
  });
  out.append(line.substr(copied, end - copied));
}

std::optional<LeftReason> UseRewriter::LeftBecause(const Statement& statement, size_t b, size_t e,
                                                   const Text& upper, const Declared& declared,
                                                   const BlockKeyword* before) const {
  const TextView line = statement.line;
  const size_t end = statement.span.end;
  if (std::binary_search(declared.at.begin(), declared.at.end(), b)) {
    return declared.local ? LeftReason::kShadowed : LeftReason::kDeclared;
  }
  if (b > 0 && line[b - 1] == U'@') return LeftReason::kAddress;
  if (blocks_.InProcedure() && locals_.count(upper) != 0) return LeftReason::kShadowed;
  if (repeated_.count(upper) != 0) return LeftReason::kRepeated;
  // The statement's target, or a For loop's counter.
  const bool counter =
      before != nullptr && before->block == Block::kFor && before->role == Role::kOpen;
  const bool assigned_target = b == statement.span.begin || counter;
  const size_t after = SkipBlanks(line, e, end);
  const char32_t next = e < end ? line[e] : U' ';
  if (next == U'.' || (assigned_target && after < end && line[after] == U'=')) {
    return LeftReason::kAssigned;
  }
  return std::nullopt;
}

// ---- The whole migration ----

namespace pbany {
namespace {

// Replaces the creations of line `i` of file `f` (objects [first, next)) with their constants.
void ConvertCreations(const MigrationState& state, size_t first, size_t next, Text& line) {
  // From the right, so that the positions of the creations to the left stay valid.
  for (size_t k = next; k > first; --k) {
    const PbAnyCreation& call = state.creations[k - 1].call;
    line = line.substr(0, call.variable_begin) +
           line.substr(call.function_begin, call.pb_any_begin - call.function_begin) + U"#" +
           state.result.objects[k - 1].constant + line.substr(call.pb_any_end);
  }
}

bool IsGlobalLine(TextView line) { return IsGlobalDeclaration(FirstWord(line, {0, line.size()})); }

// The uses left in line `i` of file `f`: the line is noted for the user, and the variables stay.
void NoteLeftUses(MigrationState& state, size_t f, size_t i, const std::vector<LeftInLine>& left) {
  state.result.left.push_back({f, i + 1, left.front().reason});
  for (const LeftInLine& use : left) {
    if (use.reason != LeftReason::kShadowed) state.still_needed.insert(use.variable);
  }
}

void RewriteFile(MigrationState& state, size_t f) {
  const MigrationSource& file = state.files[f];
  const std::vector<PbAnyObject>& objects = state.result.objects;
  UseRewriter rewriter(file.common ? state.first_names : state.user_names,
                       file.common ? UpperNameSet{} : state.repeated);
  std::vector<Text>& out = state.result.lines[f];
  out.reserve(file.lines.size());
  size_t next = 0;
  while (next < objects.size() && objects[next].file != f) ++next;
  for (size_t i = 0; i < file.lines.size(); ++i) {
    Text line = file.lines[i];
    if (IsCommentLine(line)) {
      out.push_back(std::move(line));
      continue;
    }
    const size_t first = next;
    while (next < objects.size() && objects[next].file == f && objects[next].line == i) ++next;
    ConvertCreations(state, first, next, line);
    for (size_t k = first; k < next; ++k) rewriter.Bind(objects[k].variable, objects[k].constant);
    std::vector<LeftInLine> left;
    out.push_back(rewriter.Rewrite(line, left));
    // A form's Global lines are settled when the form is finished.
    if (!left.empty() && !(file.common && IsGlobalLine(line))) NoteLeftUses(state, f, i, left);
  }
}

// `line` with every call or mention of the procedure `upper` renamed `name`; false when it has
// none.
bool RenameWord(Text& line, const Text& upper, const Text& name) {
  Text out;
  size_t copied = 0;
  ForEachWord(line, 0, CodeEnd(line), [&](size_t b, size_t e) {
    if (UpperCase(TextView(line).substr(b, e - b)) != upper) return;
    out.append(line, copied, b - copied);
    out.append(name);
    copied = e;
  });
  if (copied == 0) return false;
  out.append(line, copied);
  line = std::move(out);
  return true;
}

// The form designer of old opened a window in "Init" + window; today's opens it in "Open" +
// window, the name the generation looks for. Calls follow, in every file.
void RenameInitProcedures(MigrationState& state, size_t f) {
  for (const Creation& creation : state.creations) {
    if (creation.kind != PbAnyKind::kWindow) continue;
    if (creation.procedure != U"INIT" + UpperCase(creation.call.variable)) continue;
    const Text open = U"Open" + creation.call.variable;
    if (state.words.count(UpperCase(open)) != 0) continue;  // taken: the generation will say so
    for (Text& line : state.result.lines[f]) RenameWord(line, creation.procedure, open);
  }
}

// Rewrites the forms, then the user's files, whose names follow the windows of the forms.
void RewriteFiles(MigrationState& state) {
  const std::vector<MigrationSource>& files = state.files;
  for (size_t f = 0; f < files.size(); ++f) {
    if (files[f].common) RewriteFile(state, f);
  }
  NameUsesInUserFiles(state);
  for (size_t f = 0; f < files.size(); ++f) {
    if (!files[f].common) RewriteFile(state, f);
  }
  std::stable_sort(state.result.left.begin(), state.result.left.end(),
                   [](const LeftUse& a, const LeftUse& b) { return a.file < b.file; });
}

}  // namespace
}  // namespace pbany

Migration MigratePbAny(const std::vector<MigrationSource>& files) {
  pbany::MigrationState state(files);
  Migration& result = state.result;
  result.lines.resize(files.size());
  result.changed.assign(files.size(), false);
  if (!pbany::FindCreations(state) || state.creations.empty() || !pbany::NameConstants(state)) {
    return std::move(result);
  }
  pbany::RewriteFiles(state);
  for (size_t f = 0; f < files.size(); ++f) {
    if (files[f].common) pbany::FinishForm(state, f);
    pbany::RenameInitProcedures(state, f);
    result.changed[f] = result.lines[f] != files[f].lines;
  }
  return std::move(result);
}

}  // namespace corvane
