#include "migrate/migrate_pbany.h"

#include <algorithm>
#include <utility>

#include "analysis/pb_reader.h"
#include "analysis/scan.h"
#include "migrate/pbany_steps.h"

namespace corvane {

using namespace pb;
using pbany::UpperWordAt;

namespace {

// A constant (#), pointer (*), field (\ or .) or string variable ($): no plain variable.
bool HasOtherNameMark(TextView line, size_t b, size_t e, size_t end) {
  const char32_t prev = b > 0 ? line[b - 1] : U' ';
  const char32_t next = e < end ? line[e] : U' ';
  return TextView(U"#*\\.$").find(prev) != TextView::npos || next == U'$' || next == U'\\';
}

// A module's member: Module::Name.
bool IsModuleMember(TextView line, size_t b) {
  return b >= 2 && line[b - 1] == U':' && line[b - 2] == U':';
}

// A procedure, array or list: the name is followed by "(".
bool IsCalled(TextView line, size_t e, size_t end) {
  const size_t after = SkipBlanks(line, e, end);
  return after < end && line[after] == U'(';
}

// Whether the word at line[b, e) of a statement ending at `end` names something else than a
// variable.
bool IsOtherName(TextView line, size_t b, size_t e, size_t end) {
  return HasOtherNameMark(line, b, e, end) || IsModuleMember(line, b) || IsCalled(line, e, end);
}

// Whether a parameter's first word (upper case) makes it a collection: no plain variable.
bool IsCollection(const Text& keyword) { return OneOf(keyword, {U"LIST", U"ARRAY", U"MAP"}); }

// Where the parameter at `item` names a plain variable, or npos.
size_t PlainParameterAt(TextView line, size_t item, size_t close) {
  const size_t at = DeclaredNameAt(line, item, close);
  if (at == TextView::npos || IsCollection(UpperWordAt(line, at, close))) return TextView::npos;
  return at;
}

// The positions of the names a declaration statement declares, in line order.
std::vector<size_t> DeclaredNames(const Statement& statement, size_t word_end) {
  const TextView line = statement.line;
  const size_t end = statement.span.end;
  std::vector<size_t> names;
  for (size_t item : ListItems(line, DeclarationListBegin(line, word_end, end), end)) {
    const size_t at = DeclaredNameAt(line, item, end);
    if (at != TextView::npos) names.push_back(at);
  }
  return names;
}

// Whether `word` opens a For loop: the word after it is the loop's counter.
bool OpensFor(TextView word) {
  const BlockKeyword* keyword = FindBlockKeyword(word);
  return keyword != nullptr && keyword->block == Block::kFor && keyword->role == Role::kOpen;
}

// Whether the use at line[b, e) is assigned: typed (Name.l), or the statement's target or a For
// loop's counter given a value.
bool IsAssigned(const Statement& statement, size_t b, size_t e, bool counter) {
  const TextView line = statement.line;
  const size_t end = statement.span.end;
  if (e < end && line[e] == U'.') return true;
  const size_t after = SkipBlanks(line, e, end);
  return (b == statement.span.begin || counter) && after < end && line[after] == U'=';
}

// Copies a line into `out` with some of its words replaced, from left to right.
class WordSplice {
 public:
  WordSplice(TextView line, size_t from, Text& out) : line_(line), out_(out), copied_(from) {}

  // Copies the line up to `b` and passes over line[b, e): the caller appends what stands there.
  Text& Replace(size_t b, size_t e) {
    out_.append(line_.substr(copied_, b - copied_));
    copied_ = e;
    replaced_ = true;
    return out_;
  }
  // Copies the rest of the line up to `end`.
  void Finish(size_t end) { out_.append(line_.substr(copied_, end - copied_)); }
  bool replaced() const { return replaced_; }

 private:
  TextView line_;
  Text& out_;
  size_t copied_;
  bool replaced_ = false;
};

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
  // A declared procedure's or a prototype's parameters hide nothing and use nothing.
  const HeadKind head = statement.head.kind;
  if (head == HeadKind::kDeclare || head == HeadKind::kPrototype) {
    out.append(statement.code);
    return;
  }
  RewriteWords(statement, DeclaredBy(statement), out, left);
}

// The names a procedure head or a declaration declares; nothing for other statements.
UseRewriter::Declared UseRewriter::DeclaredBy(const Statement& statement) {
  if (statement.head.kind == HeadKind::kProcedure) return ReadParameters(statement);
  size_t word_end = 0;
  const Text first = FirstWord(statement.line, statement.span, &word_end);
  if (!IsDeclaration(first)) return {};
  return ReadDeclaration(statement, first, word_end);
}

// A procedure's parameters hide the variables of their names in its body.
UseRewriter::Declared UseRewriter::ReadParameters(const Statement& statement) {
  locals_.clear();
  Declared declared{{}, true};
  if (!statement.head.has_parameters) return declared;
  const Span list = statement.head.parameters;
  for (size_t item : ListItems(statement.line, list.begin, list.end)) {
    const size_t at = PlainParameterAt(statement.line, item, list.end);
    if (at == TextView::npos) continue;
    declared.at.push_back(at);
    locals_.insert(UpperWordAt(statement.line, at, list.end));
  }
  return declared;
}

// A local declaration (Protected, Static, Define) inside a procedure hides the variables of its
// names there.
UseRewriter::Declared UseRewriter::ReadDeclaration(const Statement& statement, const Text& first,
                                                   size_t word_end) {
  Declared declared{DeclaredNames(statement, word_end),
                    blocks_.InProcedure() && IsLocalDeclaration(first)};
  if (!declared.local) return declared;
  for (size_t at : declared.at) locals_.insert(UpperWordAt(statement.line, at, statement.span.end));
  return declared;
}

void UseRewriter::RewriteWords(const Statement& statement, const Declared& declared, Text& out,
                               std::vector<LeftInLine>& left) {
  const TextView line = statement.line;
  const size_t end = statement.span.end;
  WordSplice splice(line, statement.span.begin, out);
  bool after_for = false;
  ForEachWord(line, statement.span.begin, end, [&](size_t b, size_t e) {
    const TextView word = line.substr(b, e - b);
    const bool counter = std::exchange(after_for, OpensFor(word));
    const auto found = names_.find(UpperCase(word));
    if (found == names_.end() || IsOtherName(line, b, e, end)) return;
    if (const auto reason = LeftBecause(statement, b, e, found->first, declared, counter)) {
      left.push_back({*reason, found->first});
    } else {
      splice.Replace(b, e).append(U"#").append(found->second);
    }
  });
  splice.Finish(end);
}

std::optional<LeftReason> UseRewriter::LeftBecause(const Statement& statement, size_t b, size_t e,
                                                   const Text& upper, const Declared& declared,
                                                   bool counter) const {
  if (std::binary_search(declared.at.begin(), declared.at.end(), b)) {
    return declared.local ? LeftReason::kShadowed : LeftReason::kDeclared;
  }
  if (b > 0 && statement.line[b - 1] == U'@') return LeftReason::kAddress;
  if (blocks_.InProcedure() && locals_.count(upper) != 0) return LeftReason::kShadowed;
  if (repeated_.count(upper) != 0) return LeftReason::kRepeated;
  if (IsAssigned(statement, b, e, counter)) return LeftReason::kAssigned;
  return std::nullopt;
}

// ---- The whole migration ----

namespace pbany {
namespace {

// `line` with the creation `call` made with the constant: "Var = F(#PB_Any" becomes
// "F(#Constant".
Text WithConstant(const Text& line, const PbAnyCreation& call, const Text& constant) {
  return line.substr(0, call.variable_begin) +
         line.substr(call.function_begin, call.pb_any_begin - call.function_begin) + U"#" +
         constant + line.substr(call.pb_any_end);
}

// Replaces the creations of a line (objects [first, next)) with their constants.
void ConvertCreations(const MigrationState& state, size_t first, size_t next, Text& line) {
  // From the right, so that the positions of the creations to the left stay valid.
  for (size_t k = next; k > first; --k) {
    line = WithConstant(line, state.creations[k - 1].call, state.result.objects[k - 1].constant);
  }
}

// From their creation on, the variables of objects [first, next) stand for their constants.
void BindObjects(const MigrationState& state, size_t first, size_t next, UseRewriter& rewriter) {
  const std::vector<PbAnyObject>& objects = state.result.objects;
  for (size_t k = first; k < next; ++k) rewriter.Bind(objects[k].variable, objects[k].constant);
}

bool IsGlobalLine(TextView line) { return IsGlobalDeclaration(FirstWord(line, {0, line.size()})); }

// The uses left in line `i` of file `f`: the line is noted for the user, and the variables stay.
void NoteLeftUses(MigrationState& state, size_t f, size_t i, const std::vector<LeftInLine>& left) {
  state.result.left.push_back({f, i + 1, left.front().reason});
  for (const LeftInLine& use : left) {
    if (use.reason != LeftReason::kShadowed) state.still_needed.insert(use.variable);
  }
}

// A form names the constants as it creates them; the user's files name them as the run will
// declare them, and leave the uses of a variable that more than one creation assigns.
UseRewriter RewriterFor(const MigrationState& state, const MigrationSource& file) {
  if (file.common) return UseRewriter(state.first_names, {});
  return UseRewriter(state.user_names, state.repeated);
}

// The first object of file `f`, or the end.
size_t FirstObjectOf(const std::vector<PbAnyObject>& objects, size_t f) {
  size_t next = 0;
  while (next < objects.size() && objects[next].file != f) ++next;
  return next;
}

// Line `i` of file `f`, which creates objects [first, next), with its creations and uses
// converted.
Text RewriteLine(MigrationState& state, size_t f, size_t i, size_t first, size_t next,
                 UseRewriter& rewriter) {
  Text line = state.files[f].lines[i];
  ConvertCreations(state, first, next, line);
  BindObjects(state, first, next, rewriter);
  std::vector<LeftInLine> left;
  Text out = rewriter.Rewrite(line, left);
  // A form's Global lines are settled when the form is finished.
  if (!left.empty() && !(state.files[f].common && IsGlobalLine(line))) {
    NoteLeftUses(state, f, i, left);
  }
  return out;
}

void RewriteFile(MigrationState& state, size_t f) {
  const std::vector<Text>& lines = state.files[f].lines;
  UseRewriter rewriter = RewriterFor(state, state.files[f]);
  std::vector<Text>& out = state.result.lines[f];
  out.reserve(lines.size());
  size_t next = FirstObjectOf(state.result.objects, f);
  for (size_t i = 0; i < lines.size(); ++i) {
    if (IsCommentLine(lines[i])) {
      out.push_back(lines[i]);
      continue;
    }
    const size_t first = std::exchange(next, state.LineObjectsEnd(f, i, next));
    out.push_back(RewriteLine(state, f, i, first, next, rewriter));
  }
}

// `line` with every call or mention of the procedure `upper` renamed `name`; false when it has
// none.
bool RenameWord(Text& line, const Text& upper, const Text& name) {
  Text out;
  WordSplice splice(line, 0, out);
  ForEachWord(line, 0, CodeEnd(line), [&](size_t b, size_t e) {
    if (UpperCase(TextView(line).substr(b, e - b)) == upper) splice.Replace(b, e).append(name);
  });
  if (!splice.replaced()) return false;
  splice.Finish(line.size());
  line = std::move(out);
  return true;
}

// The form designer of old opened a window in "Init" + window; today's opens it in "Open" +
// window, the name the generation looks for. Nothing when the creation's procedure keeps its
// name.
std::optional<Text> OpenName(const MigrationState& state, const Creation& creation) {
  if (creation.kind != PbAnyKind::kWindow) return std::nullopt;
  if (creation.procedure != U"INIT" + UpperCase(creation.call.variable)) return std::nullopt;
  Text open = U"Open" + creation.call.variable;
  // A name taken already stays: the generation will say so.
  if (state.words.count(UpperCase(open)) != 0) return std::nullopt;
  return open;
}

// Renames the Init procedures of the forms in file `f`, and the calls to them.
void RenameInitProcedures(MigrationState& state, size_t f) {
  for (const Creation& creation : state.creations) {
    const std::optional<Text> open = OpenName(state, creation);
    if (!open) continue;
    for (Text& line : state.result.lines[f]) RenameWord(line, creation.procedure, *open);
  }
}

void RewriteFilesWhere(MigrationState& state, bool common) {
  for (size_t f = 0; f < state.files.size(); ++f) {
    if (state.files[f].common == common) RewriteFile(state, f);
  }
}

// Rewrites the forms, then the user's files, whose names follow the windows of the forms.
void RewriteFiles(MigrationState& state) {
  RewriteFilesWhere(state, true);
  NameUsesInUserFiles(state);
  RewriteFilesWhere(state, false);
  std::stable_sort(state.result.left.begin(), state.result.left.end(),
                   [](const LeftUse& a, const LeftUse& b) { return a.file < b.file; });
}

// Declares the forms' constants, renames the Init procedures, and notes the files that changed.
void FinishFiles(MigrationState& state) {
  for (size_t f = 0; f < state.files.size(); ++f) {
    if (state.files[f].common) FinishForm(state, f);
    RenameInitProcedures(state, f);
    state.result.changed[f] = state.result.lines[f] != state.files[f].lines;
  }
}

}  // namespace
}  // namespace pbany

Migration MigratePbAny(const std::vector<MigrationSource>& files) {
  pbany::MigrationState state(files);
  if (pbany::FindCreations(state) && !state.creations.empty() && pbany::NameConstants(state)) {
    pbany::RewriteFiles(state);
    pbany::FinishFiles(state);
  }
  return std::move(state.result);
}

}  // namespace corvane
