/*
 * Reads PureBasic source text character by character. It skips string literals, finds where a
 * comment begins, splits argument and declaration lists, and recognises procedure heads and block
 * keywords by comparing case-insensitively with upper-case tables. ReadStatement combines these
 * into one Statement for a span of a line. BlockWalk takes statements through Read in line order
 * and keeps two stacks: one of open blocks and one of compiler conditionals. It records each
 * imbalance as a problem, and Finish, called after the last line, reports the blocks never closed.
 */
#include "analysis/pb_reader.h"

#include <algorithm>
#include <string_view>

namespace corvane::pb {

// Returns the index just past the literal that starts at `i`, or the line's size when it is not
// closed. A leading '~' makes it a double-quoted literal in which a backslash hides the next
// character: for ~"a\"b" at 0 the scan steps over the escaped quote at 4 and returns 7.
size_t SkipString(TextView line, size_t i) {
  bool escapes = false;
  char32_t quote = line[i];
  if (quote == U'~') {
    escapes = true;
    quote = U'"';
    ++i;
  }
  for (++i; i < line.size(); ++i) {
    if (escapes && line[i] == U'\\') {
      ++i;
    } else if (line[i] == quote) {
      return i + 1;
    }
  }
  return line.size();
}

// The first ';' outside any string, so a ';' inside a literal is not taken for a comment; the
// line's size when there is none.
size_t CodeEnd(TextView line) {
  for (size_t i = 0; i < line.size();) {
    if (StartsString(line, i)) {
      i = SkipString(line, i);
    } else if (line[i] == U';') {
      return i;
    } else {
      ++i;
    }
  }
  return line.size();
}

std::vector<Span> Statements(TextView line) {
  std::vector<Span> spans;
  ForEachStatement(line, [&spans](Span span) { spans.push_back(span); });
  return spans;
}

// An all-blank span ends up empty and not inverted, since end never moves below begin.
Span TrimSpan(TextView line, Span span) {
  span.begin = SkipBlanks(line, span.begin, span.end);
  while (span.end > span.begin && IsBlank(line[span.end - 1])) --span.end;
  return span;
}

// Empty when no identifier starts after the blanks; `*word_end` then gets the position of the
// first non-blank.
Text FirstWord(TextView line, Span span, size_t* word_end) {
  const size_t at = SkipBlanks(line, span.begin, span.end);
  const size_t stop = StartsIdentifier(line, at, span.end) ? WordEnd(line, at, span.end) : at;
  if (word_end != nullptr) *word_end = stop;
  return UpperCase(line.substr(at, stop - at));
}

// Start offsets of the comma-separated items, the first being begin itself; commas inside strings,
// parentheses or brackets do not split. For a, f(b,c), d from 0 the result is {0, 2, 10}, and an
// offset may still point at a blank.
std::vector<size_t> ListItems(TextView line, size_t begin, size_t end) {
  std::vector<size_t> items = {begin};
  int depth = 0;
  for (size_t i = begin; i < end;) {
    if (StartsString(line, i)) {
      i = SkipString(line, i);
      continue;
    }
    if (line[i] == U'(' || line[i] == U'[') ++depth;
    // A stray closer at depth 0 is ignored, so the depth never goes negative and later commas
    // still split.
    if ((line[i] == U')' || line[i] == U']') && depth > 0) --depth;
    if (line[i] == U',' && depth == 0) items.push_back(i + 1);
    ++i;
  }
  return items;
}

size_t DeclaredNameAt(TextView line, size_t item, size_t end) {
  const size_t at = SkipBlanks(line, item, end);
  return StartsIdentifier(line, at, end) ? at : TextView::npos;
}

// Only `word` is upper-cased, so `upper` must already be in upper case to match.
bool EqualsUpper(TextView word, TextView upper) {
  if (word.size() != upper.size()) return false;
  for (size_t i = 0; i < word.size(); ++i) {
    if (UpperChar(word[i]) != upper[i]) return false;
  }
  return true;
}

// An exact comparison: callers pass words already upper-cased, as FirstWord returns them.
bool OneOf(const Text& word, std::initializer_list<TextView> words) {
  return std::find(words.begin(), words.end(), TextView(word)) != words.end();
}

bool IsProcedureHead(const Text& first) { return HeadKindOf(first) == HeadKind::kProcedure; }

bool IsDeclareOrPrototype(const Text& first) {
  const HeadKind kind = HeadKindOf(first);
  return kind == HeadKind::kDeclare || kind == HeadKind::kPrototype;
}

bool IsLocalDeclaration(const Text& first) {
  return OneOf(first, {U"PROTECTED", U"STATIC", U"DEFINE"});
}

bool IsDeclaration(const Text& first) {
  return IsLocalDeclaration(first) ||
         OneOf(first, {U"GLOBAL", U"SHARED", U"THREADED", U"DIM", U"REDIM", U"NEWLIST", U"NEWMAP"});
}

bool IsGlobalDeclaration(const Text& first) { return first == U"GLOBAL"; }

// `upper` must already be upper case, since OneOf compares exactly; the head words are matched in
// any case through HeadKindOf.
bool IsKeyword(const Text& upper) {
  return IsDeclaration(upper) || IsProcedureHead(upper) || IsDeclareOrPrototype(upper) ||
         OneOf(upper, {U"IF", U"ELSEIF", U"WHILE", U"UNTIL", U"CASE", U"FOR", U"FOREACH",
                       U"PROCEDURERETURN", U"RETURN", U"NOT", U"AND", U"OR", U"XOR", U"DEBUG"});
}

// True only when the first non-blank character is ';'. A blank line, or code before the comment,
// gives false.
bool IsCommentLine(TextView line) {
  const size_t at = SkipBlanks(line, 0, line.size());
  return at < line.size() && line[at] == U';';
}

// Skips a type suffix after the keyword. In Global.i a the list begins just past the i; without a
// suffix it begins at keyword_end, and blanks are left to the caller.
size_t DeclarationListBegin(TextView line, size_t keyword_end, size_t end) {
  size_t at = keyword_end;
  if (at < end && line[at] == U'.') at = WordEnd(line, at + 1, end);
  return at;
}

// Expects the '(' at `open`; returns `end` when no matching ')' comes before it.
size_t ClosingParen(TextView line, size_t open, size_t end) {
  int depth = 0;
  for (size_t i = open; i < end;) {
    if (StartsString(line, i)) {
      i = SkipString(line, i);
      continue;
    }
    if (line[i] == U'(') ++depth;
    if (line[i] == U')' && --depth == 0) return i;
    ++i;
  }
  return end;
}

// Collects commas at depth 0 and sets `close` at the matching ')'. A ';' outside strings starts a
// comment and ends the scan, leaving `close` untouched when the call is not closed on the line.
CallArguments ReadCallArguments(TextView line, size_t open) {
  CallArguments call;
  int depth = 0;
  for (size_t i = open + 1; i < line.size();) {
    const char32_t c = line[i];
    if (StartsString(line, i)) {
      i = SkipString(line, i);
      continue;
    }
    if (c == U';') break;
    if (c == U'(') ++depth;
    if (c == U')') {
      if (depth == 0) {
        call.close = i;
        break;
      }
      --depth;
    }
    if (c == U',' && depth == 0) call.commas.push_back(i);
    ++i;
  }
  return call;
}

// Reads a double-quoted literal without escapes: `text` gets what lies between the quotes and
// `end` the index past them. False when no '"' stands at `at`, or when the literal runs unclosed
// to the line's end.
bool PlainString(TextView line, size_t at, TextView& text, size_t& end) {
  if (at >= line.size() || line[at] != U'"') return false;
  end = SkipString(line, at);
  if (end - at < 2 || line[end - 1] != U'"') return false;  // not closed
  text = line.substr(at + 1, end - at - 2);
  return true;
}

bool IsLanguageConstant(TextView name) {
  using namespace std::string_view_literals;
  // Names counted as constants besides the PB_ family, in upper case.
  static constexpr TextView kOwn[] = {
      U"TRUE"sv, U"FALSE"sv, U"NULL"sv,    U"PI"sv,           U"E"sv,    U"TAB$"sv,   U"CR$"sv,
      U"LF$"sv,  U"CRLF$"sv, U"DQUOTE$"sv, U"DOUBLEQUOTE$"sv, U"ESC$"sv, U"EMPTY$"sv, U"NUL$"sv};
  if (HasNoCaseAt(name, U"PB_", 1)) return true;
  for (const TextView own : kOwn) {
    if (name.size() == own.size() && HasNoCaseAt(name, own, 1)) return true;
  }
  return false;
}

// Words shorter than MACRO or longer than PROCEDURECDLL are turned away at once, and the first
// letter picks the only table that can match. DeclareModule fits the lengths but matches nothing,
// so it is kNone.
HeadKind HeadKindOf(TextView word) {
  using namespace std::string_view_literals;
  static constexpr TextView kProcedures[] = {U"PROCEDURE"sv, U"PROCEDUREC"sv, U"PROCEDUREDLL"sv,
                                             U"PROCEDURECDLL"sv};
  static constexpr TextView kDeclares[] = {U"DECLARE"sv, U"DECLAREC"sv, U"DECLAREDLL"sv,
                                           U"DECLARECDLL"sv};
  if (word.size() < 5 || word.size() > 13) return HeadKind::kNone;  // MACRO .. PROCEDURECDLL
  switch (UpperChar(word[0])) {
    case U'P':
      for (const TextView head : kProcedures) {
        if (EqualsUpper(word, head)) return HeadKind::kProcedure;
      }
      if (EqualsUpper(word, U"PROTOTYPE"sv) || EqualsUpper(word, U"PROTOTYPEC"sv)) {
        return HeadKind::kPrototype;
      }
      return HeadKind::kNone;
    case U'D':
      for (const TextView head : kDeclares) {
        if (EqualsUpper(word, head)) return HeadKind::kDeclare;
      }
      return HeadKind::kNone;
    case U'M':
      return EqualsUpper(word, U"MACRO"sv) ? HeadKind::kMacro : HeadKind::kNone;
    default:
      return HeadKind::kNone;
  }
}

namespace {

// The size of "Procedure", "Declare", "Prototype" and "Macro": the keywords without C or DLL.
size_t PlainKeywordSize(HeadKind kind) {
  switch (kind) {
    case HeadKind::kDeclare:
      return 7;
    case HeadKind::kMacro:
      return 5;
    default:
      // Procedure and Prototype both have nine letters.
      return 9;
  }
}

}  // namespace

// An optional .type suffix and blanks are skipped first. When no identifier follows, the span is
// empty and sits at the first non-blank.
Span HeadNameAt(TextView line, size_t keyword_end, size_t end) {
  size_t at = keyword_end;
  if (at < end && line[at] == U'.') at = WordEnd(line, at + 1, end);
  at = SkipBlanks(line, at, end);
  return {at, StartsIdentifier(line, at, end) ? WordEnd(line, at, end) : at};
}

// Leaves `head` untouched when the first word is no head keyword. For Procedure.s Name(a, b) from
// 0: keyword {0,9}, plain, type {10,11}, name {12,16}, parameters {17,21}. Without a name or a
// closed '(' the parameters stay an empty span at the name's end.
bool ReadProcedureHead(TextView line, Span span, ProcedureHead& head) {
  const size_t at = SkipBlanks(line, span.begin, span.end);
  size_t next = WordEnd(line, at, span.end);
  const HeadKind kind = HeadKindOf(line.substr(at, next - at));
  if (kind == HeadKind::kNone) return false;
  head = ProcedureHead{};
  head.kind = kind;
  head.keyword = {at, next};
  // Only the bare keyword has its plain length, so ProcedureDLL (12) or DeclareC (8) is not plain.
  head.plain = next - at == PlainKeywordSize(kind);
  head.type = {next, next};
  if (next < span.end && line[next] == U'.')
    head.type = {next + 1, WordEnd(line, next + 1, span.end)};
  head.name = HeadNameAt(line, next, span.end);
  head.parameters = {head.name.end, head.name.end};
  const size_t open = SkipBlanks(line, head.name.end, span.end);
  if (head.name.end > head.name.begin && open < span.end && line[open] == U'(') {
    const size_t close = ClosingParen(line, open, span.end);
    if (close < span.end) {
      head.parameters = {open + 1, close};
      head.has_parameters = true;
    }
  }
  return true;
}

// Only the line's first statement is read, so later statements on the line cannot be taken for
// parameters. With no statement reported, the whole line is used.
bool ReadProcedureHead(TextView line, ProcedureHead& head) {
  // Most lines begin with another word; they are turned away before their statements are read.
  const size_t at = SkipBlanks(line, 0, line.size());
  if (HeadKindOf(line.substr(at, WordEnd(line, at, line.size()) - at)) == HeadKind::kNone) {
    return false;
  }
  size_t end = line.size();
  bool first = true;
  ForEachStatement(line, [&](Span span) {
    if (first) end = span.end;
    first = false;
  });
  return ReadProcedureHead(line, {0, end}, head);
}

namespace {

// The opening and closing spelling of one block kind.
struct BlockNames {
  TextView open;
  TextView close;
};

// Indexed by Block.
constexpr BlockNames kBlockNames[] = {
    {U"Procedure", U"EndProcedure"},
    {U"If", U"EndIf"},
    {U"Select", U"EndSelect"},
    {U"For", U"Next"},
    {U"While", U"Wend"},
    {U"Repeat", U"Until"},
    {U"With", U"EndWith"},
    {U"Enumeration", U"EndEnumeration"},
    {U"DataSection", U"EndDataSection"},
    {U"Structure", U"EndStructure"},
    {U"StructureUnion", U"EndStructureUnion"},
    {U"Macro", U"EndMacro"},
    {U"Module", U"EndModule"},
    {U"DeclareModule", U"EndDeclareModule"},
    {U"CompilerIf", U"CompilerEndIf"},
    {U"CompilerSelect", U"CompilerEndSelect"},
    {U"Interface", U"EndInterface"},
    {U"Import", U"EndImport"},
};

// Each entry pairs an upper-case form for matching with the spelling used in problems, plus a role
// and a block. ForEver closes a Repeat as Until does; ProcedureReturn has a role of its own
// because it opens and closes nothing.
constexpr BlockKeyword kBlockKeywords[] = {
    {U"PROCEDURE", U"Procedure", Role::kOpen, Block::kProcedure},
    {U"PROCEDUREC", U"ProcedureC", Role::kOpen, Block::kProcedure},
    {U"PROCEDUREDLL", U"ProcedureDLL", Role::kOpen, Block::kProcedure},
    {U"PROCEDURECDLL", U"ProcedureCDLL", Role::kOpen, Block::kProcedure},
    {U"ENDPROCEDURE", U"EndProcedure", Role::kClose, Block::kProcedure},
    {U"PROCEDURERETURN", U"ProcedureReturn", Role::kProcedureReturn, Block::kProcedure},
    {U"IF", U"If", Role::kOpen, Block::kIf},
    {U"ELSEIF", U"ElseIf", Role::kMiddle, Block::kIf},
    {U"ELSE", U"Else", Role::kMiddle, Block::kIf},
    {U"ENDIF", U"EndIf", Role::kClose, Block::kIf},
    {U"SELECT", U"Select", Role::kOpen, Block::kSelect},
    {U"CASE", U"Case", Role::kMiddle, Block::kSelect},
    {U"DEFAULT", U"Default", Role::kMiddle, Block::kSelect},
    {U"ENDSELECT", U"EndSelect", Role::kClose, Block::kSelect},
    {U"FOR", U"For", Role::kOpen, Block::kFor},
    {U"FOREACH", U"ForEach", Role::kOpen, Block::kFor},
    {U"NEXT", U"Next", Role::kClose, Block::kFor},
    {U"WHILE", U"While", Role::kOpen, Block::kWhile},
    {U"WEND", U"Wend", Role::kClose, Block::kWhile},
    {U"REPEAT", U"Repeat", Role::kOpen, Block::kRepeat},
    {U"UNTIL", U"Until", Role::kClose, Block::kRepeat},
    {U"FOREVER", U"ForEver", Role::kClose, Block::kRepeat},
    {U"WITH", U"With", Role::kOpen, Block::kWith},
    {U"ENDWITH", U"EndWith", Role::kClose, Block::kWith},
    {U"ENUMERATION", U"Enumeration", Role::kOpen, Block::kEnumeration},
    {U"ENUMERATIONBINARY", U"EnumerationBinary", Role::kOpen, Block::kEnumeration},
    {U"ENDENUMERATION", U"EndEnumeration", Role::kClose, Block::kEnumeration},
    {U"DATASECTION", U"DataSection", Role::kOpen, Block::kDataSection},
    {U"ENDDATASECTION", U"EndDataSection", Role::kClose, Block::kDataSection},
    {U"STRUCTURE", U"Structure", Role::kOpen, Block::kStructure},
    {U"ENDSTRUCTURE", U"EndStructure", Role::kClose, Block::kStructure},
    {U"STRUCTUREUNION", U"StructureUnion", Role::kOpen, Block::kStructureUnion},
    {U"ENDSTRUCTUREUNION", U"EndStructureUnion", Role::kClose, Block::kStructureUnion},
    {U"MACRO", U"Macro", Role::kOpen, Block::kMacro},
    {U"ENDMACRO", U"EndMacro", Role::kClose, Block::kMacro},
    {U"MODULE", U"Module", Role::kOpen, Block::kModule},
    {U"ENDMODULE", U"EndModule", Role::kClose, Block::kModule},
    {U"DECLAREMODULE", U"DeclareModule", Role::kOpen, Block::kDeclareModule},
    {U"ENDDECLAREMODULE", U"EndDeclareModule", Role::kClose, Block::kDeclareModule},
    {U"COMPILERIF", U"CompilerIf", Role::kOpen, Block::kCompilerIf},
    {U"COMPILERELSEIF", U"CompilerElseIf", Role::kMiddle, Block::kCompilerIf},
    {U"COMPILERELSE", U"CompilerElse", Role::kMiddle, Block::kCompilerIf},
    {U"COMPILERENDIF", U"CompilerEndIf", Role::kClose, Block::kCompilerIf},
    {U"COMPILERSELECT", U"CompilerSelect", Role::kOpen, Block::kCompilerSelect},
    {U"COMPILERCASE", U"CompilerCase", Role::kMiddle, Block::kCompilerSelect},
    {U"COMPILERDEFAULT", U"CompilerDefault", Role::kMiddle, Block::kCompilerSelect},
    {U"COMPILERENDSELECT", U"CompilerEndSelect", Role::kClose, Block::kCompilerSelect},
    {U"INTERFACE", U"Interface", Role::kOpen, Block::kInterface},
    {U"ENDINTERFACE", U"EndInterface", Role::kClose, Block::kInterface},
    {U"IMPORT", U"Import", Role::kOpen, Block::kImport},
    {U"IMPORTC", U"ImportC", Role::kOpen, Block::kImport},
    {U"ENDIMPORT", U"EndImport", Role::kClose, Block::kImport},
};

}  // namespace

// Most statements start with a word that is no keyword, so the keywords are first sorted by
// length.
const BlockKeyword* FindBlockKeyword(TextView word) {
  // Must be at least the longest upper form in kBlockKeywords, or filling the lists would index
  // past them.
  constexpr size_t kLongest = 17;  // COMPILERENDSELECT
  struct ByLength {
    std::vector<const BlockKeyword*> lists[kLongest + 1];
    ByLength() {
      for (const BlockKeyword& keyword : kBlockKeywords) {
        lists[keyword.upper.size()].push_back(&keyword);
      }
    }
  };
  // Built once, on first use; a length no keyword has meets an empty list.
  static const ByLength by_length;
  if (word.size() > kLongest) return nullptr;
  for (const BlockKeyword* keyword : by_length.lists[word.size()]) {
    if (EqualsUpper(word, keyword->upper)) return keyword;
  }
  return nullptr;
}

Directive DirectiveOf(TextView word) {
  using namespace std::string_view_literals;
  if (EqualsUpper(word, U"INCLUDEFILE"sv)) return Directive::kIncludeFile;
  if (EqualsUpper(word, U"XINCLUDEFILE"sv)) return Directive::kXIncludeFile;
  if (EqualsUpper(word, U"INCLUDEPATH"sv)) return Directive::kIncludePath;
  return Directive::kNone;
}

// Relies on kBlockNames listing its entries in the order of Block.
TextView OpenerOf(Block block) { return kBlockNames[static_cast<size_t>(block)].open; }

TextView CloserOf(Block block) { return kBlockNames[static_cast<size_t>(block)].close; }

// Both a keyword and a head are looked up: a Procedure or Macro line fills both, a Declare or
// Prototype line fills only the head.
Statement ReadStatement(TextView line, Span span) {
  Statement statement;
  statement.line = line;
  statement.span = TrimSpan(line, span);
  const size_t begin = statement.span.begin;
  statement.code = line.substr(begin, statement.span.end - begin);
  statement.word = line.substr(begin, WordEnd(line, begin, statement.span.end) - begin);
  statement.keyword = FindBlockKeyword(statement.word);
  if (HeadKindOf(statement.word) != HeadKind::kNone) {
    ReadProcedureHead(line, statement.span, statement.head);
  }
  return statement;
}

// Case and Default share the middle role of Select; only the upper form tells them apart.
bool IsSelectDefault(const Statement& statement) {
  return statement.Is(Block::kSelect, Role::kMiddle) && statement.keyword->upper == U"DEFAULT";
}

// A line may both start and end a procedure. Only Procedure heads count, not Declare, Prototype or
// Macro.
ProcedureBounds ProcedureBoundsOf(TextView line) {
  ProcedureBounds bounds;
  ForEachCodeStatement(line, [&bounds](const Statement& statement) {
    if (statement.head.kind == HeadKind::kProcedure) bounds.starts = true;
    if (statement.Closes(Block::kProcedure)) bounds.ends = true;
  });
  return bounds;
}

// ---- The block walk ----

Statement BlockWalk::Read(TextView line, Span span, size_t number) {
  Statement statement = ReadStatement(line, span);
  const BlockKeyword* keyword = statement.keyword;
  // Inside a macro nothing is balanced: every statement is body, and only EndMacro pops the macro,
  // so keywords in the body cannot unbalance the walk.
  if (!open_.empty() && open_.back().block == Block::kMacro) {
    statement.context = Context::kMacroBody;
    if (statement.Closes(Block::kMacro)) open_.pop_back();
    return statement;
  }
  // Taken before this statement's keyword is applied, so a Structure line reads as code and its
  // EndStructure as members.
  statement.context = ContextHere();
  if (keyword == nullptr) return statement;
  if (keyword->block == Block::kCompilerIf || keyword->block == Block::kCompilerSelect) {
    BalanceCompiler(*keyword, number);
  } else {
    Balance(*keyword, number);
  }
  return statement;
}

// Each block still open is reported at its opening line. Both stacks are then empty, so a second
// call reports nothing.
void BlockWalk::Finish() {
  for (const OpenBlock& open : open_) {
    problems_.push_back({BlockProblemKind::kWithout, open.line, open.word});
  }
  for (const CompilerBlock& open : compiler_) {
    problems_.push_back({BlockProblemKind::kWithout, open.line, open.word});
  }
  open_.clear();
  compiler_.clear();
}

// Looks at every open block, so a ProcedureReturn inside an If of a procedure still counts.
bool BlockWalk::InProcedure() const {
  for (const OpenBlock& open : open_) {
    if (open.block == Block::kProcedure) return true;
  }
  return false;
}

size_t BlockWalk::Scopes() const {
  size_t scopes = compiler_.size();
  for (const OpenBlock& open : open_) scopes += open.block == Block::kModule ? 1 : 0;
  return scopes;
}

// Only the innermost block decides: an If inside a Structure gives kCode.
Context BlockWalk::ContextHere() const {
  if (open_.empty()) return Context::kCode;
  switch (open_.back().block) {
    case Block::kStructure:
    case Block::kStructureUnion:
    case Block::kInterface:
      return Context::kMembers;
    case Block::kImport:
      return Context::kImports;
    case Block::kEnumeration:
      return Context::kEnumeration;
    default:
      return Context::kCode;
  }
}

void BlockWalk::Balance(const BlockKeyword& keyword, size_t line) {
  switch (keyword.role) {
    case Role::kOpen:
      // A nested procedure is reported but still pushed, so its EndProcedure finds it.
      if (keyword.block == Block::kProcedure && InProcedure()) {
        problems_.push_back({BlockProblemKind::kInsideProcedure, line, keyword.name});
      }
      open_.push_back({keyword.block, keyword.name, line});
      return;
    case Role::kMiddle:
      // A middle keyword must sit directly in its own block; Else with a For innermost is
      // reported, and the stack is unchanged.
      if (open_.empty() || open_.back().block != keyword.block) {
        problems_.push_back({BlockProblemKind::kOutside, line, keyword.name});
      }
      return;
    case Role::kProcedureReturn:
      if (!InProcedure()) {
        problems_.push_back({BlockProblemKind::kOutsideProcedure, line, keyword.name});
      }
      return;
    case Role::kClose:
      Close(keyword, line);
      return;
  }
}

void BlockWalk::BalanceCompiler(const BlockKeyword& keyword, size_t line) {
  if (keyword.role == Role::kOpen) {
    // Saves open_ as it was before the conditional. A CompilerIf line starts its first branch at
    // once, while a CompilerSelect branch starts only at its first CompilerCase.
    compiler_.push_back({keyword.block, keyword.name, line, open_, std::nullopt,
                         keyword.block == Block::kCompilerIf, false});
    return;
  }
  if (compiler_.empty() || compiler_.back().block != keyword.block) {
    const BlockProblemKind kind =
        keyword.role == Role::kClose ? BlockProblemKind::kWithout : BlockProblemKind::kOutside;
    problems_.push_back({kind, line, keyword.name});
    return;
  }
  CompilerBlock& open = compiler_.back();
  // The branch that just ended is compared with the first, and the next branch starts again from
  // the state before the conditional.
  if (open.in_branch) EndBranch(open, line);
  open.in_branch = true;
  open_ = open.before;
  if (keyword.upper == U"COMPILERELSE" || keyword.upper == U"COMPILERDEFAULT") {
    open.has_else = true;
  }
  if (keyword.role != Role::kClose) return;
  // Without an else branch, compiling none of the branches is one of the possibilities.
  if (!open.has_else && open.after && !SameBlocks(*open.after, open.before)) {
    problems_.push_back({BlockProblemKind::kBranchesDiffer, line, open.word});
  }
  // The walk goes on with what the first branch left open. For CompilerIf A, If x, CompilerElse,
  // If y, CompilerEndIf, both branches leave one If, so nothing is reported and that If stays
  // open.
  if (open.after) open_ = std::move(*open.after);
  compiler_.pop_back();
}

// Compares what a branch leaves open with the first branch; every branch must agree.
void BlockWalk::EndBranch(CompilerBlock& open, size_t line) {
  if (!open.after) {
    open.after = open_;
  } else if (!SameBlocks(*open.after, open_)) {
    problems_.push_back({BlockProblemKind::kBranchesDiffer, line, open.word});
  }
}

// Searches outward for the innermost block of the keyword's kind. Blocks still open inside it are
// reported at their own lines and dropped: with Procedure at 1, If at 2 and For at 3, an
// EndProcedure reports the If and the For and empties the stack.
void BlockWalk::Close(const BlockKeyword& keyword, size_t line) {
  size_t at = open_.size();
  while (at > 0 && open_[at - 1].block != keyword.block) --at;
  if (at == 0) {
    problems_.push_back({BlockProblemKind::kWithout, line, keyword.name});
    return;
  }
  for (size_t i = at; i < open_.size(); ++i) {
    problems_.push_back({BlockProblemKind::kWithout, open_[i].line, open_[i].word});
  }
  open_.resize(at - 1);
}

// Compares block kinds in order only; lines and spellings may differ.
bool BlockWalk::SameBlocks(const std::vector<OpenBlock>& a, const std::vector<OpenBlock>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i].block != b[i].block) return false;
  }
  return true;
}

}  // namespace corvane::pb
