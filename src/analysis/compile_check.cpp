#include "analysis/compile_check.h"

#include <cstdint>
#include <deque>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "analysis/scan.h"
#include "platform/fs/fs.h"
#include "platform/fs/path.h"
#include "platform/text/textfile.h"

namespace corvane {
namespace {

using Kind = CompileProblemKind;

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

// Replaces `code` with the code of `line`: the comment cut off at the first ";" outside a literal,
// and the inside of string and character literals blanked (quotes kept), so that positions still
// match the line and no search below meets the text of a literal. ~"..." strings know the escape
// \". One pass over the line's characters, read in place. Returns whether the code holds a ":",
// so that a line without one need not be searched for statements again.
bool CodeOf(const Line& line, Text& code) {
  code.resize(line.size());
  bool colon = false;
  const size_t size = line.ReadChars([&code, &colon](const auto& chars) {
    char32_t* out = code.data();
    size_t i = 0;
    while (i < chars.size()) {
      const char32_t c = chars[i];
      if (c == U';') return i;
      colon |= c == U':';
      out[i++] = c;
      if (c != U'"' && c != U'\'') continue;
      const bool escapes = c == U'"' && i > 1 && chars[i - 2] == U'~';
      for (; i < chars.size() && chars[i] != c; ++i) {
        if (escapes && chars[i] == U'\\' && i + 1 < chars.size()) out[i++] = U' ';
        out[i] = U' ';
      }
      if (i < chars.size()) out[i++] = c;  // the closing quote
    }
    return i;
  });
  code.resize(size);
  return colon;
}

// A line that is blank or only a comment holds no statement; read in place, as such lines are
// many and need no copy.
bool HoldsNoCode(const Line& line) {
  return line.ReadChars([](const auto& chars) {
    size_t i = 0;
    while (i < chars.size() && IsBlank(chars[i])) ++i;
    return i == chars.size() || chars[i] == U';';
  });
}

// Calls `part(statement)` for each statement of a line of code, split at ":" ("::" of a module
// name does not split), each without surrounding blanks and tabs; empty ones are left out.
// `code` without surrounding blanks and tabs.
TextView TrimBlanks(TextView code) {
  size_t first = 0;
  size_t last = code.size();
  while (first < last && IsBlank(code[first])) ++first;
  while (last > first && IsBlank(code[last - 1])) --last;
  return code.substr(first, last - first);
}

template <typename Part>
void ForEachStatement(TextView code, Part part) {
  size_t start = 0;
  for (size_t i = 0;; ++i) {
    while (i < code.size() && code[i] != U':') ++i;
    if (i + 1 < code.size() && code[i + 1] == U':') {
      ++i;
      continue;
    }
    const TextView statement = TrimBlanks(code.substr(start, i - start));
    if (!statement.empty()) part(statement);
    if (i >= code.size()) return;
    start = i + 1;
  }
}

// `word` equals `upper` (in upper case) without regard to case.
bool EqualsUpper(TextView word, TextView upper) {
  if (word.size() != upper.size()) return false;
  for (size_t i = 0; i < word.size(); ++i) {
    if (UpperChar(word[i]) != upper[i]) return false;
  }
  return true;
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

// The keyword `word` is, in any case, or nullptr. Most statements start with a word that is no
// keyword, so the words are first sorted by length.
const Keyword* FindKeyword(TextView word) {
  constexpr size_t kLongest = 17;  // COMPILERENDSELECT
  struct ByLength {
    std::vector<const Keyword*> lists[kLongest + 1];
    ByLength() {
      for (const Keyword& keyword : kKeywords) lists[keyword.upper.size()].push_back(&keyword);
    }
  };
  static const ByLength by_length;
  if (word.size() > kLongest) return nullptr;
  for (const Keyword* keyword : by_length.lists[word.size()]) {
    if (EqualsUpper(word, keyword->upper)) return keyword;
  }
  return nullptr;
}

// Words that name a procedure or macro right after them (with an optional ".type").
enum class Head : uint8_t { kNone, kProcedure, kDeclare, kMacro, kPrototype };

// The words are views with their sizes known at compile time: this runs for every statement.
Head HeadOf(TextView word) {
  using namespace std::string_view_literals;
  static constexpr TextView kProcedures[] = {U"PROCEDURE"sv, U"PROCEDUREC"sv, U"PROCEDUREDLL"sv,
                                             U"PROCEDURECDLL"sv};
  static constexpr TextView kDeclares[] = {U"DECLARE"sv, U"DECLAREC"sv, U"DECLAREDLL"sv,
                                           U"DECLARECDLL"sv};
  if (word.size() < 5 || word.size() > 13) return Head::kNone;  // MACRO .. PROCEDURECDLL
  switch (UpperChar(word[0])) {
    case U'P':
      for (const TextView head : kProcedures) {
        if (EqualsUpper(word, head)) return Head::kProcedure;
      }
      if (EqualsUpper(word, U"PROTOTYPE"sv) || EqualsUpper(word, U"PROTOTYPEC"sv)) {
        return Head::kPrototype;
      }
      return Head::kNone;
    case U'D':
      for (const TextView head : kDeclares) {
        if (EqualsUpper(word, head)) return Head::kDeclare;
      }
      return Head::kNone;
    case U'M':
      return EqualsUpper(word, U"MACRO"sv) ? Head::kMacro : Head::kNone;
    default:
      return Head::kNone;
  }
}

// A set of names with a few flags each, compared without regard to case. The names code can
// spell are ASCII (word characters and "$"), so the keys are kept in upper case, one byte per
// character, in one pool; a name with any other character is never named by code and is not
// kept (nor is one past 4 GiB of names). No lookup allocates.
class NameTable {
 public:
  explicit NameTable(size_t expected = 0) { Reserve(expected); }

  // Makes room for `count` names without growing.
  void Reserve(size_t count) {
    size_t capacity = 16;
    while (capacity < count * 2) capacity *= 2;
    if (capacity > slots_.size()) Rehash(capacity);
    entries_.reserve(count);
  }

  // The flags of `name`, or nullptr when it is not in the table. Valid until the next Add.
  uint8_t* Find(TextView name) {
    uint32_t hash = 0;
    if (!HashOf(name, hash)) return nullptr;
    const Slot& slot = SlotFor(name, hash);
    return slot.entry != 0 ? &entries_[slot.entry - 1].flags : nullptr;
  }

  // The flags of `name` (none for a new one), which is added when it is new; nullptr for a name
  // code cannot spell. Valid until the next Add.
  uint8_t* Add(TextView name) {
    const uint32_t entry = AddEntry(name);
    return entry != 0 ? &FlagsAt(entry) : nullptr;
  }

  // The same as the 1-based number of the name's entry (0 for a name code cannot spell), which
  // stays valid as names are added.
  uint32_t AddEntry(TextView name) {
    uint32_t hash = 0;
    if (!HashOf(name, hash) || pool_.size() + name.size() > UINT32_MAX ||
        entries_.size() + 1 >= UINT32_MAX) {
      return 0;
    }
    Slot* slot = &SlotFor(name, hash);
    if (slot->entry != 0) return slot->entry;
    if ((entries_.size() + 1) * 2 > slots_.size()) {
      Rehash(slots_.size() * 2);
      slot = &SlotFor(name, hash);
    }
    entries_.push_back(
        {static_cast<uint32_t>(pool_.size()), static_cast<uint32_t>(name.size()), 0});
    for (const char32_t c : name) pool_.push_back(static_cast<char>(UpperChar(c)));
    *slot = {hash, static_cast<uint32_t>(entries_.size())};
    return slot->entry;
  }

  // The flags of an entry AddEntry gave.
  uint8_t& FlagsAt(uint32_t entry) { return entries_[entry - 1].flags; }

 private:
  // The slots are small, so that more of them stay in the cache; the entries are in the order the
  // names were added, which is mostly the order they are met again.
  struct Slot {
    uint32_t hash = 0;
    uint32_t entry = 0;  // 1-based; 0: empty
  };
  struct Entry {
    uint32_t offset;  // in pool_
    uint32_t size;
    uint8_t flags;
  };

  static bool HashOf(TextView name, uint32_t& hash) {
    if (name.size() > UINT32_MAX) return false;
    // A short chain per character, then a full mix, so that similar names spread over the slots.
    uint64_t h = name.size();
    for (const char32_t c : name) {
      if (c >= 0x80) return false;
      h = h * 31 + UpperChar(c);
    }
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdULL;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ULL;
    h ^= h >> 33;
    hash = static_cast<uint32_t>(h);
    return true;
  }

  bool Matches(const Slot& slot, TextView name, uint32_t hash) const {
    if (slot.hash != hash) return false;
    const Entry& entry = entries_[slot.entry - 1];
    if (entry.size != name.size()) return false;
    const char* key = pool_.data() + entry.offset;
    for (size_t i = 0; i < name.size(); ++i) {
      if (static_cast<char32_t>(key[i]) != UpperChar(name[i])) return false;
    }
    return true;
  }

  // The slot that holds `name`, or the empty one where it belongs.
  Slot& SlotFor(TextView name, uint32_t hash) {
    const size_t mask = slots_.size() - 1;
    for (size_t at = hash & mask;; at = (at + 1) & mask) {
      Slot& slot = slots_[at];
      if (slot.entry == 0 || Matches(slot, name, hash)) return slot;
    }
  }

  void Rehash(size_t capacity) {
    std::vector<Slot> old(capacity);
    old.swap(slots_);
    const size_t mask = capacity - 1;
    for (const Slot& slot : old) {
      if (slot.entry == 0) continue;
      size_t at = slot.hash & mask;
      while (slots_[at].entry != 0) at = (at + 1) & mask;
      slots_[at] = slot;
    }
  }

  std::vector<Slot> slots_;
  std::vector<Entry> entries_;
  std::string pool_;
};

// Flags of a procedure's or a constant's name.
constexpr uint8_t kRequired = 0x01;  // the caller's: must be declared before use
constexpr uint8_t kProgram = 0x02;   // defined or declared somewhere in the program
constexpr uint8_t kDefined = 0x04;   // defined or declared so far
constexpr uint8_t kBody = 0x08;      // defined with a body outside compiler blocks and modules
constexpr uint8_t kReported = 0x10;  // each missing name is reported once
constexpr uint8_t kSeen = 0x20;      // listed already

// Where a statement stands, which decides what its words mean.
enum class Context : uint8_t {
  kCode,
  kMembers,      // Structure or Interface body: fields and methods, no calls
  kImports,      // Import body: each statement declares a library function
  kEnumeration,  // Enumeration body: each statement declares constants
};

struct Statement {
  TextView code;
  TextView word;  // its first word
  Context context;
  // Inside a CompilerIf or CompilerSelect, or a Module (of its file or an includer): a procedure
  // defined here may share its name with another one.
  bool scoped;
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
  // What a walk over the program does with each statement.
  enum class Pass : uint8_t {
    kCheck,         // balance blocks, follow includes, note declarations and uses of names
    kDeclarations,  // list the names declared (one file)
    kCalls,         // list the procedures called (one file)
  };

  Checker(const LineSource& source, const CompileCheckOptions& options) : source_(source) {
    procedures_.Reserve(options.procedures.size());
    constants_.Reserve(options.constants.size() + options.constant_views.size());
    for (const Text& name : options.procedures) Mark(procedures_.Add(name), kRequired);
    for (const Text& name : options.constants) Mark(constants_.Add(name), kRequired);
    for (const TextView name : options.constant_views) Mark(constants_.Add(name), kRequired);
  }

  std::vector<CompileProblem> Run(const std::string& main_path) {
    main_dir_ = DirectoryPart(main_path);
    const LineList* lines = Lines(main_path);
    if (lines == nullptr) {
      Report(main_path, 0, Kind::kInclude, "cannot be read");
      return std::move(problems_);
    }
    // One walk: each name's first use before its declaration is noted as it comes, and whether
    // that is a problem (and which) is decided once every declaration of the program is known.
    Walk(Pass::kCheck, main_path, *lines);
    for (NameEvent& event : name_events_) {
      if (event.kind == NameEvent::kTwice) {
        Report(event.file, event.line, Kind::kProcedure,
               ToUtf8(event.name) + "() is defined twice");
        continue;
      }
      const bool constant = event.kind == NameEvent::kConstant;
      const uint8_t* flags = (constant ? constants_ : procedures_).Find(event.name);
      if (flags == nullptr || (*flags & (kRequired | kProgram)) == 0) continue;
      const bool program = (*flags & kProgram) != 0;
      if (constant) {
        Report(event.file, event.line, Kind::kConstant,
               "#" + ToUtf8(event.name) +
                   (program ? " is named before it is declared" : " is named but never declared"));
      } else {
        Report(event.file, event.line, Kind::kProcedure,
               ToUtf8(event.name) + (program ? "() is called before it is defined or declared"
                                             : "() is called but never defined or declared"));
      }
    }
    return std::move(problems_);
  }

  // The names `lines` declare on their own (include files are not followed).
  DeclaredNames Declarations(const LineList& lines) {
    Walk(Pass::kDeclarations, {}, lines);
    return std::move(declared_names_);
  }

  // The procedures `lines` call, in the order of their first call.
  std::vector<Text> Calls(const LineList& lines) {
    Walk(Pass::kCalls, {}, lines);
    return std::move(called_);
  }

 private:
  static void Mark(uint8_t* flags, uint8_t flag) {
    if (flags != nullptr) *flags |= flag;
  }

  // The lines of `path`, or nullptr when it cannot be read; each path is asked for once (a file
  // included many times is read once).
  const LineList* Lines(const std::string& path) {
    const auto [known, added] = lines_.try_emplace(path, nullptr);
    if (added) known->second = source_(path);
    return known->second;
  }

  void Report(const std::string& file, size_t line, Kind kind, std::string text) {
    problems_.push_back({file, line, kind, std::move(text)});
  }

  void Walk(Pass pass, const std::string& main_path, const LineList& lines) {
    pass_ = pass;
    include_dir_ = main_dir_;
    includes_ = 0;
    included_.clear();
    outer_scopes_ = 0;
    ReadFile(main_path, lines);
  }

  // Walks one file: balances its blocks and follows its includes where they stand, handing each
  // statement on in compile order.
  void ReadFile(const std::string& path, const LineList& lines) {
    open_files_.push_back(path);
    Blocks blocks;
    Text code;  // one buffer for the file: an include inside a line has its own
    for (size_t n = 0; n < lines.size(); ++n) {
      if (HoldsNoCode(lines[n])) continue;
      const bool colon = CodeOf(lines[n], code);
      const auto read = [&](TextView statement) {
        ReadStatement(path, lines[n], n + 1, statement, statement.data() - code.data(), blocks);
      };
      if (colon) {
        ForEachStatement(code, read);
      } else if (const TextView statement = TrimBlanks(code); !statement.empty()) {
        read(statement);
      }
    }
    for (const OpenBlock& open : blocks.open) ReportOpen(path, open.line, open.word, open.block);
    for (const CompilerBlock& open : blocks.compiler) {
      ReportOpen(path, open.line, open.word, open.block);
    }
    open_files_.pop_back();
  }

  // `at` is where the statement starts in `source`, the line as written (with its literals).
  void ReadStatement(const std::string& path, const Line& source, size_t line, TextView code,
                     size_t at, Blocks& blocks) {
    std::vector<OpenBlock>& stack = blocks.open;
    const TextView word = code.substr(0, WordEnd(code, 0));
    const Keyword* keyword = FindKeyword(word);
    if (!stack.empty() && stack.back().block == Block::kMacro) {
      // A macro body is text for later expansion; only its end counts here.
      if (keyword != nullptr && keyword->block == Block::kMacro && keyword->role == Role::kClose) {
        stack.pop_back();
      }
      return;
    }
    using namespace std::string_view_literals;
    const bool include = EqualsUpper(word, U"INCLUDEFILE"sv);
    const bool xinclude = !include && EqualsUpper(word, U"XINCLUDEFILE"sv);
    if (include || xinclude || EqualsUpper(word, U"INCLUDEPATH"sv)) {
      const Text argument = LiteralArgument(source.text().substr(at, code.size()));
      if (include || xinclude) {
        const size_t scopes = ScopesOf(blocks);
        outer_scopes_ += scopes;
        Include(path, line, argument, xinclude);
        outer_scopes_ -= scopes;
      } else {
        const std::string dir = ToUtf8(argument);
        include_dir_ = CompletePath(main_dir_, dir);
        if (!include_dir_.empty() && include_dir_.back() != '/') include_dir_ += '/';
      }
      return;
    }
    const Context context = ContextOf(stack);
    if (keyword != nullptr) {
      if (keyword->block == Block::kCompilerIf || keyword->block == Block::kCompilerSelect) {
        BalanceCompiler(*keyword, path, line, blocks);
      } else {
        Balance(*keyword, path, line, stack);
      }
    }
    const Statement statement{code, word, context, outer_scopes_ + ScopesOf(blocks) > 0};
    switch (pass_) {
      case Pass::kCheck:
        CheckStatement(statement, path, line);
        return;
      case Pass::kDeclarations:
        ForEachDeclaration(statement, [this](TextView name, bool constant) {
          uint8_t* flags = (constant ? constants_ : procedures_).Add(name);
          if (flags != nullptr && (*flags & kSeen) == 0) {
            *flags |= kSeen;
            (constant ? declared_names_.constants : declared_names_.procedures)
                .push_back(Text(name));
          }
        });
        return;
      case Pass::kCalls:
        ListCalls(statement);
        return;
    }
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
    const std::string path = CompletePath(include_dir_, ToUtf8(name));
    const bool seen = !included_.insert(path).second;
    if (once && seen) return;
    for (const std::string& open : open_files_) {
      if (open == path) {
        Report(from, line, Kind::kInclude, path + " includes itself");
        return;
      }
    }
    const LineList* lines = Lines(path);
    if (lines == nullptr) {
      Report(from, line, Kind::kInclude, path + " cannot be read");
      return;
    }
    ReadFile(path, *lines);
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
  // declares.
  template <typename Found>
  static void ForEachDeclaration(const Statement& statement, Found found) {
    size_t rest = 0;
    if (statement.context == Context::kImports) {
      found(statement.word, false);
      return;
    }
    const Head head = HeadOf(statement.word);
    if (head != Head::kNone && head != Head::kPrototype) {
      const TextView name = HeadName(statement.code, rest);
      if (!name.empty()) found(name, false);
      return;
    }
    const TextView constant = DeclaredConstant(statement, rest);
    if (!constant.empty()) found(constant, true);
  }

  // Notes the definitions and declarations of a statement and the uses of names in it.
  void CheckStatement(const Statement& statement, const std::string& file, size_t line) {
    const TextView code = statement.code;
    size_t rest = 0;
    if (statement.context == Context::kImports) {
      Mark(procedures_.Add(statement.word), kProgram | kDefined);
      return;
    }
    const Head head = HeadOf(statement.word);
    if (head == Head::kPrototype) {
      CheckUses(code, file, line, /*calls=*/false);
      return;
    }
    if (head != Head::kNone) {
      const TextView name = HeadName(code, rest);
      uint8_t* flags = name.empty() ? nullptr : procedures_.Add(name);
      if (flags != nullptr) {
        // Only one branch of a compiler block is compiled (a procedure defined in each of them,
        // one per operating system, is defined once), and each module has names of its own.
        if (head == Head::kProcedure && !statement.scoped) {
          if ((*flags & kBody) != 0) {
            name_events_.push_back({NameEvent::kTwice, Text(name), file, line});
          }
          *flags |= kBody;
        }
        *flags |= kProgram | kDefined;
      }
      CheckUses(code.substr(rest), file, line, /*calls=*/true);
      return;
    }
    const TextView constant = DeclaredConstant(statement, rest);
    const uint32_t entry = constant.empty() ? 0 : constants_.AddEntry(constant);
    if (entry != 0) constants_.FlagsAt(entry) |= kProgram;
    CheckUses(code.substr(rest), file, line, statement.context != Context::kMembers);
    // Declared after its own line's uses: "#A = #A + 1" names #A before it is declared.
    if (entry != 0) constants_.FlagsAt(entry) |= kDefined;
  }

  // The first call of each procedure, for Calls.
  void ListCalls(const Statement& statement) {
    if (statement.context == Context::kImports || statement.context == Context::kMembers) return;
    TextView code = statement.code;
    if (HeadOf(statement.word) != Head::kNone) {
      size_t rest = 0;
      HeadName(code, rest);
      code = code.substr(rest);
    }
    ForEachUse(
        code, true, [](TextView) {},
        [&](TextView name) {
          uint8_t* flags = procedures_.Add(name);
          if (flags != nullptr && (*flags & kSeen) == 0) {
            *flags |= kSeen;
            called_.push_back(Text(name));
          }
        });
  }

  // Reports the calls of known procedures and the names of known constants in `code` that are
  // not defined or declared yet (each name once).
  void CheckUses(TextView code, const std::string& file, size_t line, bool calls) {
    ForEachUse(
        code, calls, [&](TextView name) { CheckConstant(name, file, line); },
        [&](TextView name) { CheckCall(name, file, line); });
  }

  // Notes the first use of a name not defined or declared at that point; the end of the walk
  // knows whether it is a name that must be.
  void CheckCall(TextView name, const std::string& file, size_t line) {
    NoteUse(procedures_.Add(name), NameEvent::kCall, name, file, line);
  }

  void CheckConstant(TextView name, const std::string& file, size_t line) {
    NoteUse(constants_.Add(name), NameEvent::kConstant, name, file, line);
  }

  void NoteUse(uint8_t* flags, uint8_t kind, TextView name, const std::string& file, size_t line) {
    if (flags == nullptr || (*flags & (kDefined | kReported)) != 0) return;
    *flags |= kReported;
    name_events_.push_back({kind, Text(name), file, line});
  }

  // A name problem in compile order, or what may be one.
  struct NameEvent {
    enum : uint8_t { kTwice, kCall, kConstant };
    uint8_t kind;
    Text name;
    std::string file;
    size_t line;
  };

  static constexpr size_t kMaxIncludes = 10000;

  const LineSource& source_;
  Pass pass_ = Pass::kCheck;
  // The compiler blocks and modules open in the files that include the one being read.
  size_t outer_scopes_ = 0;
  size_t includes_ = 0;
  std::string main_dir_;
  std::string include_dir_;
  std::vector<std::string> open_files_;
  std::unordered_set<std::string> included_;
  std::unordered_map<std::string, const LineList*> lines_;  // every file asked for
  // Every name the caller requires or the program declares, and what is known of it.
  NameTable procedures_;
  NameTable constants_;
  std::vector<NameEvent> name_events_;
  DeclaredNames declared_names_;
  std::vector<Text> called_;
  std::vector<CompileProblem> problems_;
};

}  // namespace

std::vector<CompileProblem> CheckCompile(const std::string& main_path, const LineSource& source,
                                         const CompileCheckOptions& options) {
  return Checker(source, options).Run(main_path);
}

std::vector<CompileProblem> CheckCompile(const std::string& main_path, const SourceReader& read,
                                         const CompileCheckOptions& options) {
  std::deque<LineList> kept;
  const LineSource source = [&](const std::string& path) -> const LineList* {
    LineList lines;
    if (!read(path, lines)) return nullptr;
    return &kept.emplace_back(std::move(lines));
  };
  return CheckCompile(main_path, source, options);
}

std::vector<CompileProblem> CheckCompileOnDisk(const std::string& main_path,
                                               const CompileCheckOptions& options) {
  const SourceReader read = [](const std::string& path, LineList& lines) {
    if (FileSize(path) < 0) return false;  // missing, or a directory
    TextFile file;
    if (!ReadTextFile(path, file)) return false;
    lines = std::move(file.lines);
    return true;
  };
  return CheckCompile(main_path, read, options);
}

namespace {
const LineSource kNoFiles = [](const std::string&) -> const LineList* { return nullptr; };
}  // namespace

DeclaredNames NamesDeclaredIn(const LineList& lines) {
  return Checker(kNoFiles, {}).Declarations(lines);
}

std::vector<Text> ProceduresCalledIn(const LineList& lines) {
  return Checker(kNoFiles, {}).Calls(lines);
}

std::vector<TextView> ProjectConstantViews(const SourceModel& model) {
  std::vector<TextView> names;
  names.reserve(model.ListWindowID.size() + model.ListMenuID.size() + model.ListMenuItemID.size() +
                model.ListStatusBarID.size() + model.ListToolBarID.size() +
                model.ListGadgetID.size() + model.ListFont.size() + model.ListImage.size());
  for (const NameList* list : {&model.ListWindowID, &model.ListMenuID, &model.ListMenuItemID,
                               &model.ListStatusBarID, &model.ListToolBarID}) {
    names.insert(names.end(), list->begin(), list->end());
  }
  for (const GadgetRecord& gadget : model.ListGadgetID) names.push_back(gadget.Name);
  auto without_hash = [](TextView name) { return name.starts_with(U'#') ? name.substr(1) : name; };
  for (const FontRecord& font : model.ListFont) names.push_back(without_hash(font.Name));
  for (const ImageRecord& image : model.ListImage) names.push_back(without_hash(image.Name));
  return names;
}

std::vector<Text> ProjectConstants(const SourceModel& model) {
  const std::vector<TextView> views = ProjectConstantViews(model);
  return {views.begin(), views.end()};
}

std::vector<Text> ConstantsNamedIn(const LineList& lines) {
  std::vector<Text> names;
  NameTable seen;
  Text code;
  for (const Line& stored : lines) {
    CodeOf(stored, code);
    for (size_t i = 0; i + 1 < code.size(); ++i) {
      const char32_t before = i > 0 ? code[i - 1] : U' ';
      if (code[i] != U'#' || !IsWordStart(code[i + 1]) || IsWordChar(before) || before == U':') {
        continue;
      }
      size_t end = WordEnd(code, i + 1);
      if (end < code.size() && code[end] == U'$') ++end;
      const TextView name = TextView(code).substr(i + 1, end - i - 1);
      uint8_t* flags = seen.Add(name);
      if (flags != nullptr && (*flags & kSeen) == 0) {
        *flags |= kSeen;
        names.push_back(Text(name));
      }
      i = end - 1;
    }
  }
  return names;
}

std::string FormatCompileProblem(const CompileProblem& problem) {
  return problem.file + ":" + std::to_string(problem.line) + ": " + problem.text;
}

}  // namespace corvane
