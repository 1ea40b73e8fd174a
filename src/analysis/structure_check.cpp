#include "analysis/structure_check.h"

#include <cstdint>
#include <optional>
#include <unordered_set>

#include "analysis/scan.h"
#include "platform/fs/fs.h"
#include "platform/text/textfile.h"

namespace corvane {
namespace {

using Kind = StructureProblemKind;

bool IsWordStart(char32_t c) {
  return (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z') || c == U'_';
}
bool IsBlank(char32_t c) { return c == U' ' || c == U'\t'; }

size_t WordEnd(TextView text, size_t at) {
  while (at < text.size() && IsWordChar(text[at])) ++at;
  return at;
}

size_t SkipBlanks(TextView text, size_t at) {
  while (at < text.size() && IsBlank(text[at])) ++at;
  return at;
}

// The code of a line: the comment cut off at the first ";" outside a literal, and the inside of
// string and character literals blanked (quotes kept), so that positions still match the line and
// no search below meets the text of a literal. ~"..." strings know the escape \".
Text CodeOf(TextView line) {
  Text code(line);
  size_t i = 0;
  while (i < code.size()) {
    const char32_t c = code[i];
    if (c == U';') {
      code.resize(i);
      break;
    }
    if (c == U'"' || c == U'\'') {
      const bool escapes = c == U'"' && i > 0 && code[i - 1] == U'~';
      for (++i; i < code.size() && code[i] != c; ++i) {
        if (escapes && code[i] == U'\\' && i + 1 < code.size()) code[i++] = U' ';
        code[i] = U' ';
      }
    }
    ++i;
  }
  return code;
}

// The statements of a line of code, split at ":" ("::" of a module name does not split), each
// without surrounding blanks and tabs; empty ones are left out.
std::vector<TextView> SplitStatements(TextView code) {
  std::vector<TextView> parts;
  size_t start = 0;
  for (size_t i = 0; i <= code.size(); ++i) {
    if (i < code.size() && code[i] == U':' && i + 1 < code.size() && code[i + 1] == U':') {
      ++i;
      continue;
    }
    if (i < code.size() && code[i] != U':') continue;
    TextView part = TrimView(code.substr(start, i - start), U" \t");
    if (!part.empty()) parts.push_back(part);
    start = i + 1;
  }
  return parts;
}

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

struct BlockNames {
  TextView open;
  TextView close;
};

// Indexed by Block: how a message names the block's start and its end.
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

const BlockNames& NamesOf(Block block) { return kBlockNames[static_cast<size_t>(block)]; }

enum class Role : uint8_t { kOpen, kMiddle, kClose, kProcedureReturn };

struct Keyword {
  TextView upper;
  TextView name;
  Role role;
  Block block;
};

constexpr Keyword kKeywords[] = {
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

const Keyword* FindKeyword(TextView upper) {
  for (const Keyword& keyword : kKeywords) {
    if (keyword.upper == upper) return &keyword;
  }
  return nullptr;
}

// Words that name a procedure or macro right after them (with an optional ".type").
enum class Head : uint8_t { kNone, kProcedure, kDeclare, kMacro, kPrototype };

Head HeadOf(TextView upper) {
  if (upper == U"PROCEDURE" || upper == U"PROCEDUREC" || upper == U"PROCEDUREDLL" ||
      upper == U"PROCEDURECDLL") {
    return Head::kProcedure;
  }
  if (upper == U"DECLARE" || upper == U"DECLAREC" || upper == U"DECLAREDLL" ||
      upper == U"DECLARECDLL") {
    return Head::kDeclare;
  }
  if (upper == U"MACRO") return Head::kMacro;
  if (upper == U"PROTOTYPE" || upper == U"PROTOTYPEC") return Head::kPrototype;
  return Head::kNone;
}

// Where a statement stands, which decides what its words mean.
enum class Context : uint8_t {
  kCode,
  kMembers,      // Structure or Interface body: fields and methods, no calls
  kImports,      // Import body: each statement declares a library function
  kEnumeration,  // Enumeration body: each statement declares constants
};

struct Statement {
  uint32_t file;
  uint32_t line;
  Context context;
  Text code;
  // Inside a CompilerIf or CompilerSelect, or a Module (of its file or an includer): a procedure
  // defined here may share its name with another one.
  bool scoped = false;
};

struct OpenBlock {
  Block block;
  TextView word;
  size_t line;
};

bool SameBlocks(const std::vector<OpenBlock>& a, const std::vector<OpenBlock>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i].block != b[i].block) return false;
  }
  return true;
}

// A CompilerIf or CompilerSelect: only one branch is compiled, so each branch starts from the
// blocks open before it, and a branch may close a block opened outside it (a Repeat ended by
// ForEver on one system and by Until on another).
struct CompilerBlock {
  Block block;
  TextView word;
  size_t line;
  std::vector<OpenBlock> before;                // the blocks open at its start
  std::optional<std::vector<OpenBlock>> after;  // those the first branch leaves open
  bool in_branch = false;  // CompilerSelect: false until its first CompilerCase
  bool has_else = false;   // a CompilerElse or CompilerDefault branch: no empty branch implied
};

struct Blocks {
  std::vector<OpenBlock> open;
  std::vector<CompilerBlock> compiler;
};

bool IsAbsolute(std::string_view path) {
  if (!path.empty() && (path[0] == '/' || path[0] == '\\')) return true;
  return path.size() > 2 && path[1] == ':' && (path[2] == '/' || path[2] == '\\');
}

// The path of an IncludeFile-like statement when it is one string literal, else nothing (a path
// built from constants is not followed).
Text LiteralArgument(TextView statement) {
  const size_t open = SkipBlanks(statement, WordEnd(statement, 0));
  if (open >= statement.size() || statement[open] != U'"') return {};
  const size_t close = statement.find(U'"', open + 1);
  if (close == TextView::npos || SkipBlanks(statement, close + 1) != statement.size()) return {};
  return Text(statement.substr(open + 1, close - open - 1));
}

// Calls `constant(name)` for every constant `code` names and, when `calls` is set,
// `call(name)` for every procedure it calls: a word followed by "(" that is not a member, a
// module's name, a pointer, a typed name or a string function ("Name$(").
template <typename OnConstant, typename OnCall>
void ForEachUse(TextView code, bool calls, OnConstant constant, OnCall call) {
  for (size_t i = 0; i < code.size(); ++i) {
    const char32_t before = i > 0 ? code[i - 1] : U' ';
    if (code[i] == U'#' && i + 1 < code.size() && IsWordStart(code[i + 1]) && !IsWordChar(before) &&
        before != U':') {
      size_t end = WordEnd(code, i + 1);
      if (end < code.size() && code[end] == U'$') ++end;
      constant(code.substr(i + 1, end - i - 1));
      i = end - 1;
      continue;
    }
    if (!IsWordStart(code[i]) || IsWordChar(before)) continue;
    const size_t end = WordEnd(code, i);
    const size_t after = SkipBlanks(code, end);
    // Members (\Name), modules (M::Name), pointers and typed names are not procedure calls.
    const bool qualified = before == U'\\' || before == U':' || before == U'*' || before == U'.';
    if (calls && !qualified && after < code.size() && code[after] == U'(' &&
        (end >= code.size() || code[end] != U'$')) {
      call(code.substr(i, end - i));
    }
    i = end - 1;
  }
}

class Checker {
 public:
  Checker(const SourceReader& read, const StructureCheckOptions& options) : read_(read) {
    for (const Text& name : options.procedures) procedures_.insert(UpperCase(name));
    for (const Text& name : options.constants) constants_.insert(UpperCase(name));
  }

  std::vector<StructureProblem> Run(const std::string& main_path) {
    main_dir_ = DirectoryPart(main_path);
    include_dir_ = main_dir_;
    LineList lines;
    if (!read_(main_path, lines)) {
      Report(main_path, 0, Kind::kInclude, "cannot be read");
      return std::move(problems_);
    }
    ReadFile(main_path, lines);
    CollectNames();
    CheckNames();
    return std::move(problems_);
  }

  // The names `lines` declares on their own (include files are not followed).
  DeclaredNames Declarations(const LineList& lines) {
    ReadFile({}, lines);
    DeclaredNames names;
    KeySet constants, procedures;
    ForEachDeclaration([&](TextView name, bool constant) {
      std::vector<Text>& list = constant ? names.constants : names.procedures;
      if ((constant ? constants : procedures).insert(UpperCase(name)).second) {
        list.push_back(Text(name));
      }
    });
    return names;
  }

  // The procedures `lines` call, in the order of their first call.
  std::vector<Text> Calls(const LineList& lines) {
    ReadFile({}, lines);
    std::vector<Text> names;
    KeySet seen;
    for (const Statement& statement : statements_) {
      TextView code = statement.code;
      size_t rest = 0;
      if (statement.context == Context::kImports || statement.context == Context::kMembers) {
        continue;
      }
      if (HeadOf(UpperCase(code.substr(0, WordEnd(code, 0)))) != Head::kNone) {
        HeadName(code, rest);
        code = code.substr(rest);
      }
      ForEachUse(
          code, true, [](TextView) {},
          [&](TextView name) {
            if (seen.insert(UpperCase(name)).second) names.push_back(Text(name));
          });
    }
    return names;
  }

 private:
  void Report(const std::string& file, size_t line, Kind kind, std::string text) {
    problems_.push_back({file, line, kind, std::move(text)});
  }

  // Walks one file: balances its blocks, follows its includes where they stand, and records its
  // statements in compile order.
  void ReadFile(const std::string& path, const LineList& lines) {
    const auto file = static_cast<uint32_t>(files_.size());
    files_.push_back(path);
    open_files_.push_back(path);
    Blocks blocks;
    Text line;
    for (size_t n = 0; n < lines.size(); ++n) {
      lines[n].CopyTo(line);
      const Text code = CodeOf(line);
      for (TextView statement : SplitStatements(code)) {
        const TextView original =
            TextView(line).substr(statement.data() - code.data(), statement.size());
        ReadStatement(file, n + 1, statement, original, blocks);
      }
    }
    for (const OpenBlock& open : blocks.open) ReportOpen(path, open.line, open.word, open.block);
    for (const CompilerBlock& open : blocks.compiler) {
      ReportOpen(path, open.line, open.word, open.block);
    }
    open_files_.pop_back();
  }

  void ReadStatement(uint32_t file, size_t line, TextView statement, TextView original,
                     Blocks& blocks) {
    std::vector<OpenBlock>& stack = blocks.open;
    const Text upper = UpperCase(statement.substr(0, WordEnd(statement, 0)));
    const Keyword* keyword = FindKeyword(upper);
    if (!stack.empty() && stack.back().block == Block::kMacro) {
      // A macro body is text for later expansion; only its end counts here.
      if (keyword != nullptr && keyword->block == Block::kMacro && keyword->role == Role::kClose) {
        stack.pop_back();
      }
      return;
    }
    if (upper == U"INCLUDEFILE" || upper == U"XINCLUDEFILE") {
      const size_t scopes = ScopesOf(blocks);
      outer_scopes_ += scopes;
      Include(files_[file], line, LiteralArgument(original), upper == U"XINCLUDEFILE");
      outer_scopes_ -= scopes;
      return;
    }
    if (upper == U"INCLUDEPATH") {
      const std::string dir = ToUtf8(LiteralArgument(original));
      include_dir_ = IsAbsolute(dir) ? dir : main_dir_ + dir;
      if (!include_dir_.empty() && include_dir_.back() != '/') include_dir_ += '/';
      return;
    }
    const Context context = ContextOf(stack);
    if (keyword != nullptr) {
      if (keyword->block == Block::kCompilerIf || keyword->block == Block::kCompilerSelect) {
        BalanceCompiler(*keyword, files_[file], line, blocks);
      } else {
        Balance(*keyword, files_[file], line, stack);
      }
    }
    statements_.push_back({file, static_cast<uint32_t>(line), context, Text(statement),
                           outer_scopes_ + ScopesOf(blocks) > 0});
  }

  // The compiler blocks and modules open in a file.
  static size_t ScopesOf(const Blocks& blocks) {
    size_t scopes = blocks.compiler.size();
    for (const OpenBlock& open : blocks.open) scopes += open.block == Block::kModule ? 1 : 0;
    return scopes;
  }

  static Context ContextOf(const std::vector<OpenBlock>& stack) {
    if (stack.empty()) return Context::kCode;
    switch (stack.back().block) {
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

  void Balance(const Keyword& keyword, const std::string& file, size_t line,
               std::vector<OpenBlock>& stack) {
    switch (keyword.role) {
      case Role::kOpen:
        if (keyword.block == Block::kProcedure && InProcedure(stack)) {
          Report(file, line, Kind::kBlock, ToUtf8(keyword.name) + " inside a procedure");
        }
        stack.push_back({keyword.block, keyword.name, line});
        return;
      case Role::kMiddle:
        if (stack.empty() || stack.back().block != keyword.block) {
          Report(file, line, Kind::kBlock,
                 ToUtf8(keyword.name) + " outside " + ToUtf8(NamesOf(keyword.block).open));
        }
        return;
      case Role::kProcedureReturn:
        if (!InProcedure(stack)) {
          Report(file, line, Kind::kBlock, ToUtf8(keyword.name) + " outside a procedure");
        }
        return;
      case Role::kClose:
        Close(keyword, file, line, stack);
        return;
    }
  }

  void ReportOpen(const std::string& file, size_t line, TextView word, Block block) {
    Report(file, line, Kind::kBlock, ToUtf8(word) + " without " + ToUtf8(NamesOf(block).close));
  }

  void BalanceCompiler(const Keyword& keyword, const std::string& file, size_t line,
                       Blocks& blocks) {
    std::vector<CompilerBlock>& compiler = blocks.compiler;
    if (keyword.role == Role::kOpen) {
      compiler.push_back({keyword.block, keyword.name, line, blocks.open, std::nullopt,
                          keyword.block == Block::kCompilerIf, false});
      return;
    }
    const char* missing = keyword.role == Role::kClose ? " without " : " outside ";
    if (compiler.empty() || compiler.back().block != keyword.block) {
      Report(file, line, Kind::kBlock,
             ToUtf8(keyword.name) + missing + ToUtf8(NamesOf(keyword.block).open));
      return;
    }
    CompilerBlock& open = compiler.back();
    if (open.in_branch) EndBranch(open, file, line, blocks.open);
    open.in_branch = true;
    blocks.open = open.before;
    if (keyword.upper == U"COMPILERELSE" || keyword.upper == U"COMPILERDEFAULT") {
      open.has_else = true;
    }
    if (keyword.role != Role::kClose) return;
    // Without an else branch, compiling none of the branches is one of the possibilities.
    if (!open.has_else && open.after && !SameBlocks(*open.after, open.before)) {
      Report(file, line, Kind::kBlock, ToUtf8(open.word) + " branches leave different blocks open");
    }
    if (open.after) blocks.open = std::move(*open.after);
    compiler.pop_back();
  }

  // Compares what a branch leaves open with the first branch; every branch must agree.
  void EndBranch(CompilerBlock& open, const std::string& file, size_t line,
                 const std::vector<OpenBlock>& left) {
    if (!open.after) {
      open.after = left;
    } else if (!SameBlocks(*open.after, left)) {
      Report(file, line, Kind::kBlock, ToUtf8(open.word) + " branches leave different blocks open");
    }
  }

  static bool InProcedure(const std::vector<OpenBlock>& stack) {
    for (const OpenBlock& open : stack) {
      if (open.block == Block::kProcedure) return true;
    }
    return false;
  }

  // An end closes the innermost block of its kind; blocks opened inside that one and still open
  // are reported. An end with no such block open is reported and otherwise ignored.
  void Close(const Keyword& keyword, const std::string& file, size_t line,
             std::vector<OpenBlock>& stack) {
    size_t at = stack.size();
    while (at > 0 && stack[at - 1].block != keyword.block) --at;
    if (at == 0) {
      Report(file, line, Kind::kBlock,
             ToUtf8(keyword.name) + " without " + ToUtf8(NamesOf(keyword.block).open));
      return;
    }
    for (size_t i = at; i < stack.size(); ++i) {
      Report(file, stack[i].line, Kind::kBlock,
             ToUtf8(stack[i].word) + " without " + ToUtf8(NamesOf(stack[i].block).close));
    }
    stack.resize(at - 1);
  }

  void Include(const std::string& from, size_t line, const Text& name, bool once) {
    if (name.empty()) return;
    // Files that include each other many times over multiply; a real program stays far below.
    if (++includes_ > kMaxIncludes) {
      if (includes_ == kMaxIncludes + 1) {
        Report(
            from, line, Kind::kInclude,
            "more than " + std::to_string(kMaxIncludes) + " include files: not followed further");
      }
      return;
    }
    const std::string relative = ToUtf8(name);
    const std::string path = IsAbsolute(relative) ? relative : include_dir_ + relative;
    const bool seen = !included_.insert(path).second;
    if (once && seen) return;
    for (const std::string& open : open_files_) {
      if (open == path) {
        Report(from, line, Kind::kInclude, path + " includes itself");
        return;
      }
    }
    LineList lines;
    if (!read_(path, lines)) {
      Report(from, line, Kind::kInclude, path + " cannot be read");
      return;
    }
    ReadFile(path, lines);
  }

  // The name a head statement defines, and where the text after it begins.
  static TextView HeadName(TextView statement, size_t& rest) {
    size_t at = WordEnd(statement, 0);
    if (at < statement.size() && statement[at] == U'.') at = WordEnd(statement, at + 1);
    at = SkipBlanks(statement, at);
    const size_t end = WordEnd(statement, at);
    rest = end;
    return statement.substr(at, end - at);
  }

  // The constant a statement declares ("#Name = ...", or "#Name" in an enumeration), or nothing.
  static TextView DeclaredConstant(const Statement& statement, size_t& rest) {
    const TextView code = statement.code;
    if (code.size() < 2 || code[0] != U'#' || !IsWordStart(code[1])) return {};
    size_t end = WordEnd(code, 1);
    if (end < code.size() && code[end] == U'$') ++end;
    const size_t after = SkipBlanks(code, end);
    const bool assigns = after < code.size() && code[after] == U'=';
    if (!assigns && (statement.context != Context::kEnumeration || after != code.size())) return {};
    rest = assigns ? after + 1 : after;
    return code.substr(1, end - 1);
  }

  // Calls `found(name, constant)` for every procedure, macro or constant a statement defines or
  // declares, in compile order.
  template <typename Found>
  void ForEachDeclaration(Found found) const {
    for (const Statement& statement : statements_) {
      const TextView code = statement.code;
      size_t rest = 0;
      if (statement.context == Context::kImports) {
        found(code.substr(0, WordEnd(code, 0)), false);
        continue;
      }
      const Head head = HeadOf(UpperCase(code.substr(0, WordEnd(code, 0))));
      if (head != Head::kNone && head != Head::kPrototype) {
        const TextView name = HeadName(code, rest);
        if (!name.empty()) found(name, false);
        continue;
      }
      const TextView constant = DeclaredConstant(statement, rest);
      if (!constant.empty()) found(constant, true);
    }
  }

  // First pass: every procedure, macro and constant the program defines or declares anywhere.
  void CollectNames() {
    ForEachDeclaration([this](TextView name, bool constant) {
      if (constant) {
        constants_.insert(UpperCase(name));
        program_constants_.insert(UpperCase(name));
      } else {
        AddProcedure(name);
      }
    });
  }

  void AddProcedure(TextView name) {
    procedures_.insert(UpperCase(name));
    program_procedures_.insert(UpperCase(name));
  }

  // Second pass, in compile order: every name the first pass found must be defined or declared
  // before it is used.
  void CheckNames() {
    for (const Statement& statement : statements_) {
      const TextView code = statement.code;
      const std::string& file = files_[statement.file];
      size_t rest = 0;
      if (statement.context == Context::kImports) {
        defined_.insert(UpperCase(code.substr(0, WordEnd(code, 0))));
        continue;
      }
      const Head head = HeadOf(UpperCase(code.substr(0, WordEnd(code, 0))));
      if (head == Head::kPrototype) {
        CheckUses(code, file, statement.line, /*calls=*/false);
        continue;
      }
      if (head != Head::kNone) {
        const Text name = UpperCase(HeadName(code, rest));
        // Only one branch of a compiler block is compiled (a procedure defined in each of them,
        // one per operating system, is defined once), and each module has names of its own.
        if (head == Head::kProcedure && !name.empty() && !statement.scoped &&
            !bodies_.insert(name).second) {
          Report(file, statement.line, Kind::kProcedure,
                 ToUtf8(HeadName(code, rest)) + "() is defined twice");
        }
        defined_.insert(name);
        CheckUses(code.substr(rest), file, statement.line, /*calls=*/true);
        continue;
      }
      const TextView constant = DeclaredConstant(statement, rest);
      CheckUses(code.substr(rest), file, statement.line, statement.context != Context::kMembers);
      if (!constant.empty()) declared_.insert(UpperCase(constant));
    }
  }

  // Reports the calls of known procedures and the names of known constants in `code` that are
  // not defined or declared yet (each name once).
  void CheckUses(TextView code, const std::string& file, size_t line, bool calls) {
    ForEachUse(
        code, calls, [&](TextView name) { CheckConstant(name, file, line); },
        [&](TextView name) { CheckCall(name, file, line); });
  }

  void CheckCall(TextView name, const std::string& file, size_t line) {
    const Text key = UpperCase(name);
    if (!procedures_.count(key) || defined_.count(key) ||
        !reported_procedures_.insert(key).second) {
      return;
    }
    Report(file, line, Kind::kProcedure,
           ToUtf8(name) + (program_procedures_.count(key) != 0
                               ? "() is called before it is defined or declared"
                               : "() is called but never defined or declared"));
  }

  void CheckConstant(TextView name, const std::string& file, size_t line) {
    const Text key = UpperCase(name);
    if (!constants_.count(key) || declared_.count(key) || !reported_constants_.insert(key).second) {
      return;
    }
    Report(file, line, Kind::kConstant,
           "#" + ToUtf8(name) +
               (program_constants_.count(key) != 0 ? " is named before it is declared"
                                                   : " is named but never declared"));
  }

  static constexpr size_t kMaxIncludes = 10000;

  // The compiler blocks and modules open in the files that include the one being read.
  size_t outer_scopes_ = 0;

  const SourceReader& read_;
  size_t includes_ = 0;
  std::string main_dir_;
  std::string include_dir_;
  std::vector<std::string> files_;
  std::vector<std::string> open_files_;
  std::unordered_set<std::string> included_;
  std::vector<Statement> statements_;
  KeySet procedures_;  // required by the caller or defined/declared somewhere
  KeySet constants_;
  KeySet program_procedures_;  // defined/declared somewhere in the program
  KeySet program_constants_;
  KeySet defined_;              // defined or declared so far
  KeySet bodies_;               // defined with a body outside compiler blocks and modules so far
  KeySet declared_;             // constants declared so far
  KeySet reported_procedures_;  // each missing name is reported once
  KeySet reported_constants_;
  std::vector<StructureProblem> problems_;
};

}  // namespace

std::vector<StructureProblem> CheckProgramStructure(const std::string& main_path,
                                                    const SourceReader& read,
                                                    const StructureCheckOptions& options) {
  return Checker(read, options).Run(main_path);
}

std::vector<StructureProblem> CheckProgramStructureOnDisk(const std::string& main_path,
                                                          const StructureCheckOptions& options) {
  const SourceReader read = [](const std::string& path, LineList& lines) {
    if (FileSize(path) < 0) return false;  // missing, or a directory
    TextFile file;
    if (!ReadTextFile(path, file)) return false;
    lines = std::move(file.lines);
    return true;
  };
  return CheckProgramStructure(main_path, read, options);
}

DeclaredNames NamesDeclaredIn(const LineList& lines) {
  const SourceReader none = [](const std::string&, LineList&) { return false; };
  return Checker(none, {}).Declarations(lines);
}

std::vector<Text> ProceduresCalledIn(const LineList& lines) {
  const SourceReader none = [](const std::string&, LineList&) { return false; };
  return Checker(none, {}).Calls(lines);
}

std::vector<Text> ProjectConstants(const SourceModel& model) {
  std::vector<Text> names;
  for (const NameList* list : {&model.ListWindowID, &model.ListMenuID, &model.ListMenuItemID,
                               &model.ListStatusBarID, &model.ListToolBarID}) {
    names.insert(names.end(), list->begin(), list->end());
  }
  for (const GadgetRecord& gadget : model.ListGadgetID) names.push_back(gadget.Name);
  auto without_hash = [](const Text& name) {
    return name.starts_with(U'#') ? name.substr(1) : name;
  };
  for (const FontRecord& font : model.ListFont) names.push_back(without_hash(font.Name));
  for (const ImageRecord& image : model.ListImage) names.push_back(without_hash(image.Name));
  return names;
}

std::vector<Text> ConstantsNamedIn(const LineList& lines) {
  std::vector<Text> names;
  KeySet seen;
  Text line;
  for (const Line& stored : lines) {
    stored.CopyTo(line);
    const Text code = CodeOf(line);
    for (size_t i = 0; i + 1 < code.size(); ++i) {
      const char32_t before = i > 0 ? code[i - 1] : U' ';
      if (code[i] != U'#' || !IsWordStart(code[i + 1]) || IsWordChar(before) || before == U':') {
        continue;
      }
      size_t end = WordEnd(code, i + 1);
      if (end < code.size() && code[end] == U'$') ++end;
      const Text name = code.substr(i + 1, end - i - 1);
      if (seen.insert(UpperCase(name)).second) names.push_back(name);
      i = end - 1;
    }
  }
  return names;
}

std::string FormatStructureProblem(const StructureProblem& problem) {
  return problem.file + ":" + std::to_string(problem.line) + ": " + problem.text;
}

}  // namespace corvane
