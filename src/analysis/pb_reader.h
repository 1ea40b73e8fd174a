// Reading PureBasic source lines as the compiler splits them: string literals, comments,
// statements separated by ":", identifiers, declaration lists, call arguments, procedure heads,
// the keywords that open and close blocks, and the language's own constants. Every feature that
// reads PureBasic beyond the generation's own search rules reads it through here, so that a
// string, a comment or a procedure head means the same to all of them. Positions are 0-based.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <vector>

#include "analysis/scan.h"
#include "platform/text/text.h"

namespace corvane::pb {

// A stretch of a line: [begin, end), 0-based.
struct Span {
  size_t begin = 0;
  size_t end = 0;
};

// Whether a string literal with backslash escapes (~"...") starts at `i`.
inline bool StartsEscapedString(TextView line, size_t i) {
  return line[i] == U'~' && i + 1 < line.size() && line[i + 1] == U'"';
}

// Whether a string literal ("...", '...' or ~"...") starts at `i`.
inline bool StartsString(TextView line, size_t i) {
  const char32_t c = line[i];
  return c == U'"' || c == U'\'' || StartsEscapedString(line, i);
}

// Index just past the string literal that starts at `i`; "~" strings know backslash escapes.
size_t SkipString(TextView line, size_t i);

// Index of the ";" that starts the line's comment (outside strings), or the line's length.
size_t CodeEnd(TextView line);

// Calls `visit(Span)` for each statement of a line: split at ":" outside strings ("::" belongs
// to a module name), the comment left out; blanks around a statement are kept, empty ones too.
template <typename Visit>
void ForEachStatement(TextView line, Visit visit);

// The statements of a line, as ForEachStatement gives them.
std::vector<Span> Statements(TextView line);

// `span` without the blanks and tabs at both of its ends.
Span TrimSpan(TextView line, Span span);

// A blank or a tab.
inline bool IsBlank(char32_t c) { return c == U' ' || c == U'\t'; }

// The first index at or after `i` (below `end`) that holds no blank, or `end`.
inline size_t SkipBlanks(TextView line, size_t i, size_t end) {
  while (i < end && IsBlank(line[i])) ++i;
  return i;
}

// The index just after the last character before `i` that is no blank (0 when there is none).
inline size_t SkipBlanksBack(TextView line, size_t i) {
  while (i > 0 && IsBlank(line[i - 1])) --i;
  return i;
}

// End of the word (word characters) that starts at `i` (i itself when none does).
inline size_t WordEnd(TextView line, size_t i, size_t end) {
  while (i < end && IsWordChar(line[i])) ++i;
  return i;
}

// Whether an identifier (a word character that is not a digit) starts at `i`.
inline bool StartsIdentifier(TextView line, size_t i, size_t end) {
  return i < end && IsWordChar(line[i]) && !(line[i] >= U'0' && line[i] <= U'9');
}

// Calls `visit(begin, end)` for every identifier of line[begin, end) outside strings.
template <typename Visit>
void ForEachWord(TextView line, size_t begin, size_t end, Visit visit) {
  for (size_t i = begin; i < end;) {
    if (StartsString(line, i)) {
      i = SkipString(line, i);
    } else if (IsWordChar(line[i])) {
      const size_t stop = WordEnd(line, i, end);
      if (StartsIdentifier(line, i, end)) visit(i, stop);
      i = stop;
    } else {
      ++i;
    }
  }
}

// The first word of a statement in upper case, and where it ends.
Text FirstWord(TextView line, Span span, size_t* word_end = nullptr);

// Indices at which the top-level items of a comma-separated list in line[begin, end) start; a ","
// inside parentheses or strings does not separate.
std::vector<size_t> ListItems(TextView line, size_t begin, size_t end);

// The identifier an item of a declaration list declares: its first word after blanks (a "*"
// pointer is another name, and so gives none); npos when there is none.
size_t DeclaredNameAt(TextView line, size_t item, size_t end);

// Whether `word` equals `upper` (in upper case) without regard to case.
bool EqualsUpper(TextView word, TextView upper);

// Whether `word` is one of `words`.
bool OneOf(const Text& word, std::initializer_list<TextView> words);

// Tests of a statement's first word, in upper case: a procedure head, a Declare or Prototype, a
// declaration of locals (Protected, Static, Define), any declaration (also Global, Shared, Dim
// ...).
bool IsProcedureHead(const Text& first);

bool IsDeclareOrPrototype(const Text& first);

bool IsLocalDeclaration(const Text& first);

bool IsDeclaration(const Text& first);

bool IsGlobalDeclaration(const Text& first);

// Words of the language that can stand where a statement's variable would.
bool IsKeyword(const Text& upper);

// A line whose first character after blanks is ";".
bool IsCommentLine(TextView line);

// Where the list of a declaration statement begins: after its keyword and a ".type" suffix.
size_t DeclarationListBegin(TextView line, size_t keyword_end, size_t end);

// Index of the ")" that closes the "(" at `open`, or `end` when the statement lacks it.
size_t ClosingParen(TextView line, size_t open, size_t end);

// The argument list of a call whose "(" stands at `open`: commas inside strings and nested
// parentheses do not separate; a ";" outside a string begins a comment, which ends the line.
struct CallArguments {
  size_t close = TextView::npos;  // the call's own ")", npos when it has none
  std::vector<size_t> commas;     // the commas between its arguments
};
CallArguments ReadCallArguments(TextView line, size_t open);

// The text of a plain string literal ("..." without escapes) that starts at `at` and is closed;
// false for anything else. `end` gets the index just past it.
bool PlainString(TextView line, size_t at, TextView& text, size_t& end);

// ---- Names in code ----

// A letter or "_": a character that may begin an identifier.
inline bool IsWordStart(char32_t c) {
  return ((c | 0x20) >= U'a' && (c | 0x20) <= U'z') || c == U'_';
}

// End of a constant's name that starts at `at` (after its "#"): the word and a "$" after it.
inline size_t ConstantEnd(TextView line, size_t at, size_t end) {
  at = WordEnd(line, at, end);
  return at < end && line[at] == U'$' ? at + 1 : at;
}

// Calls `constant(begin, end)` for every constant line[begin, end) names ("#Name" or "#Name$",
// without the "#"; not "M::#Name") and `call(begin, end)` for every procedure it calls: a word
// followed by "(" that is not a member (\Name), a module's name (M::Name), a pointer, a typed
// name (x.Name) or a string function (Name$). Strings are skipped; a ";" is not looked for, so
// pass the code of a statement.
template <typename OnConstant, typename OnCall>
void ForEachUse(TextView line, size_t begin, size_t end, OnConstant constant, OnCall call);

// The language's own constants, which no program declares: #PB_..., #True, #False, #Null, #Pi,
// #E and the string constants (#CRLF$ ...). `name` without "#".
bool IsLanguageConstant(TextView name);

// ---- Procedure heads ----

enum class HeadKind : uint8_t {
  kNone,
  kProcedure,  // Procedure, ProcedureC, ProcedureDLL, ProcedureCDLL
  kDeclare,    // Declare, DeclareC, DeclareDLL, DeclareCDLL
  kPrototype,  // Prototype, PrototypeC
  kMacro,
};

// A word every procedure head and EndProcedure holds (any case): a line without it neither starts
// nor ends a procedure.
inline constexpr TextView kProcedureWord = U"PROCEDURE";

// What `word` (any case) begins: ProcedureReturn and every other word give kNone. Runs for every
// statement, so it turns most words away by their length and first letter.
HeadKind HeadKindOf(TextView word);

// A head statement: `Procedure[C][DLL][.type] Name(parameters)` and the same for the other kinds.
struct ProcedureHead {
  HeadKind kind = HeadKind::kNone;
  Span keyword;                 // "ProcedureC"
  Span type;                    // after the ".": "i", "s", a structure's name; empty when untyped
  Span name;                    // empty when the head names nothing
  Span parameters;              // inside the "(" and its ")"; empty when there is no closed list
  bool has_parameters = false;  // the name is followed by "(" ... ")"
  bool plain = false;           // the keyword has no C or DLL: "Procedure", "Declare" ...
};

// The name of the head statement `span` whose keyword ends at `keyword_end` (its ".type" is
// passed over): empty, at the first character after the blanks, when it names nothing.
Span HeadNameAt(TextView line, size_t keyword_end, size_t end);

// Reads the head that statement `span` of `line` starts with (blanks before it allowed); false
// when the statement is none.
bool ReadProcedureHead(TextView line, Span span, ProcedureHead& head);
// The same for the first statement of `line`.
bool ReadProcedureHead(TextView line, ProcedureHead& head);

// ---- Blocks ----

// The blocks of the language, each opened and closed by its own keywords.
enum class Block : uint8_t {
  kProcedure,
  kIf,
  kSelect,
  kFor,
  kWhile,
  kRepeat,
  kWith,
  kEnumeration,
  kDataSection,
  kStructure,
  kStructureUnion,
  kMacro,
  kModule,
  kDeclareModule,
  kCompilerIf,
  kCompilerSelect,
  kInterface,
  kImport,
};

// What a keyword does to its block. ProcedureReturn is a middle that may stand at any depth of a
// procedure.
enum class Role : uint8_t { kOpen, kMiddle, kClose, kProcedureReturn };

struct BlockKeyword {
  TextView upper;  // "ENDIF"
  TextView name;   // "EndIf", as a message names it
  Role role;
  Block block;
};

// The block keyword `word` is (any case), or nullptr.
const BlockKeyword* FindBlockKeyword(TextView word);

// How a message names the keyword that opens `block` ("If") and the one that closes it ("EndIf").
TextView OpenerOf(Block block);
TextView CloserOf(Block block);

// The statements that bring in other files.
enum class Directive : uint8_t { kNone, kIncludeFile, kXIncludeFile, kIncludePath };

// What `word` (any case) is of them.
Directive DirectiveOf(TextView word);

// ---- Statements and the block walk ----

// Where a statement stands, which decides what its words mean.
enum class Context : uint8_t {
  kCode,
  kMembers,      // Structure or Interface body: fields and methods, no calls
  kImports,      // Import body: each statement declares a library function
  kEnumeration,  // Enumeration body: each statement declares constants
  kMacroBody,    // Macro body: text for later expansion, where only its EndMacro counts
};

// One statement of a line, read.
struct Statement {
  TextView line;
  Span span;                              // without the blanks around it
  TextView code;                          // the text of `span`
  TextView word;                          // its first word (word characters), any case
  const BlockKeyword* keyword = nullptr;  // the block keyword `word` is, or nullptr
  ProcedureHead head;                     // head.kind is kNone when it is no head
  Context context = Context::kCode;       // where it stands, before its own keyword acts

  TextView Piece(Span piece) const { return line.substr(piece.begin, piece.end - piece.begin); }
  // Whether its keyword opens (or closes) `block`.
  bool Opens(Block block) const { return Is(block, Role::kOpen); }
  bool Closes(Block block) const { return Is(block, Role::kClose); }
  bool Is(Block block, Role role) const {
    return keyword != nullptr && keyword->block == block && keyword->role == role;
  }
};

// Whether `statement` begins the Default branch of a Select (not one of its Case branches).
bool IsSelectDefault(const Statement& statement);

// Reads statement `span` of `line` (blanks around it allowed) on its own: its context is kCode.
Statement ReadStatement(TextView line, Span span);

// Calls `visit(const Statement&)` for every statement of `line` that holds code, read on its own.
template <typename Visit>
void ForEachCodeStatement(TextView line, Visit visit);

// What the statements of a line do to procedures, whatever blocks stand around them: one of them
// is a procedure head (Procedure, ProcedureC ...), one of them is EndProcedure.
struct ProcedureBounds {
  bool starts = false;
  bool ends = false;
};
ProcedureBounds ProcedureBoundsOf(TextView line);

// What is wrong with the blocks of a file.
enum class BlockProblemKind : uint8_t {
  kWithout,           // an opener without its end, or an end without its opener
  kOutside,           // a middle (Else, Case, CompilerElse ...) outside its block
  kOutsideProcedure,  // ProcedureReturn outside a procedure
  kInsideProcedure,   // a procedure head inside a procedure
  kBranchesDiffer,    // the branches of a CompilerIf or CompilerSelect leave different blocks open
};

struct BlockProblem {
  BlockProblemKind kind;
  size_t line;       // as the caller numbers its lines
  TextView keyword;  // as the table of block keywords spells it ("If", "EndIf")
};

// Reads the statements of one file in order and keeps its blocks: which are open, where each
// statement stands, what does not balance. An end closes the innermost block of its kind (the
// blocks opened inside it and still open are problems); an end with nothing to close is a problem
// and otherwise ignored. Only one branch of a CompilerIf or CompilerSelect is compiled, so each
// branch starts from the blocks open before it and every branch must leave the same ones open. A
// macro body is text: only its EndMacro counts.
class BlockWalk {
 public:
  // Reads statement `span` of `line`, which holds code and has no blanks around it; `number`
  // names the line in the problems.
  Statement Read(TextView line, Span span, size_t number);

  // Reads every statement of `line` that holds code, calling `visit(const Statement&)` after each
  // has acted on the blocks.
  template <typename Visit>
  void ReadLine(TextView line, size_t number, Visit visit);

  // Ends the file: every block still open is a problem.
  void Finish();

  // Whether a procedure is open.
  bool InProcedure() const;
  // The CompilerIf and CompilerSelect blocks and the modules open.
  size_t Scopes() const;

  // The problems found so far, in the order of the lines; the caller may clear them.
  std::vector<BlockProblem>& problems() { return problems_; }

 private:
  struct OpenBlock {
    Block block;
    TextView word;
    size_t line;
  };
  struct CompilerBlock {
    Block block;
    TextView word;
    size_t line;
    std::vector<OpenBlock> before;                // the blocks open at its start
    std::optional<std::vector<OpenBlock>> after;  // those the first branch leaves open
    bool in_branch = false;  // CompilerSelect: false until its first CompilerCase
    bool has_else = false;   // a CompilerElse or CompilerDefault branch: no empty branch implied
  };

  Context ContextHere() const;
  void Balance(const BlockKeyword& keyword, size_t line);
  void BalanceCompiler(const BlockKeyword& keyword, size_t line);
  void EndBranch(CompilerBlock& open, size_t line);
  void Close(const BlockKeyword& keyword, size_t line);
  static bool SameBlocks(const std::vector<OpenBlock>& a, const std::vector<OpenBlock>& b);

  std::vector<OpenBlock> open_;
  std::vector<CompilerBlock> compiler_;
  std::vector<BlockProblem> problems_;
};

// ---- Templates ----

// One pass, as it runs for every line the compile check reads: most characters are above ";" and
// are none of the few that matter.
template <typename Visit>
void ForEachStatement(TextView line, Visit visit) {
  const size_t size = line.size();
  size_t begin = 0;
  size_t i = 0;
  while (i < size) {
    const char32_t c = line[i];
    if (c > U';' && c != U'~') {
      ++i;
    } else if (c == U';') {
      break;  // the comment
    } else if (StartsString(line, i)) {
      i = SkipString(line, i);
    } else if (c != U':') {
      ++i;
    } else if (i + 1 < size && line[i + 1] == U':') {
      i += 2;
    } else {
      visit(Span{begin, i});
      begin = ++i;
    }
  }
  visit(Span{begin, i});
}

template <typename OnConstant, typename OnCall>
void ForEachUse(TextView line, size_t begin, size_t end, OnConstant constant, OnCall call) {
  for (size_t i = begin; i < end;) {
    const char32_t c = line[i];
    if (IsWordChar(c)) {
      // Words are taken whole, so the character before one is never a word character.
      const char32_t before = i > begin ? line[i - 1] : U' ';
      const size_t stop = WordEnd(line, i, end);
      const size_t after = SkipBlanks(line, stop, end);
      // Members (\Name), modules (M::Name), pointers and typed names are not procedure calls.
      const bool qualified = before == U'\\' || before == U':' || before == U'*' || before == U'.';
      if (after < end && line[after] == U'(' && IsWordStart(c) && !qualified &&
          line[stop] != U'$') {
        call(i, stop);
      }
      i = stop;
    } else if (c == U'#') {
      const char32_t before = i > begin ? line[i - 1] : U' ';
      if (i + 1 < end && IsWordStart(line[i + 1]) && !IsWordChar(before) && before != U':') {
        const size_t stop = ConstantEnd(line, i + 1, end);
        constant(i + 1, stop);
        i = stop;
      } else {
        ++i;
      }
    } else if ((c == U'"' || c == U'\'' || c == U'~') && StartsString(line, i)) {
      i = std::min(SkipString(line, i), end);
    } else {
      ++i;
    }
  }
}

template <typename Visit>
void ForEachCodeStatement(TextView line, Visit visit) {
  ForEachStatement(line, [&](Span span) {
    span = TrimSpan(line, span);
    if (span.begin != span.end) visit(ReadStatement(line, span));
  });
}

template <typename Visit>
void BlockWalk::ReadLine(TextView line, size_t number, Visit visit) {
  ForEachStatement(line, [&](Span span) {
    span = TrimSpan(line, span);
    if (span.begin != span.end) visit(Read(line, span, number));
  });
}

}  // namespace corvane::pb
