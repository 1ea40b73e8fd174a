#include "check/compile_check.h"

#include <cstdint>
#include <deque>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "analysis/flat_index.h"
#include "analysis/pb_reader.h"
#include "analysis/scan.h"
#include "platform/fs/fs.h"
#include "platform/fs/path.h"
#include "platform/text/textfile.h"

namespace corvane {
namespace {

using Kind = CompileProblemKind;
using pb::BlockKeyword;
using pb::Context;
using pb::HeadKind;
using pb::Role;
using pb::Span;
using pb::Statement;

// A line that is blank or only a comment holds no statement; read in place, as such lines are
// many and need no copy.
bool HoldsNoCode(const Line& line) {
  return line.ReadChars([](const auto& chars) {
    size_t i = 0;
    while (i < chars.size() && pb::IsBlank(chars[i])) ++i;
    return i == chars.size() || chars[i] == U';';
  });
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
    index_.Reserve(count);
    entries_.reserve(count);
  }

  // The flags of `name`, or nullptr when it is not in the table. Valid until the next Add.
  uint8_t* Find(TextView name) {
    uint32_t hash = 0;
    if (!HashOf(name, hash)) return nullptr;
    const size_t at = EntryOf(name, hash);
    return at != FlatIndex::kNone ? &entries_[at].flags : nullptr;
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
    const size_t at = EntryOf(name, hash);
    if (at != FlatIndex::kNone) return static_cast<uint32_t>(at + 1);
    index_.Add(hash, entries_.size());
    entries_.push_back(
        {static_cast<uint32_t>(pool_.size()), static_cast<uint32_t>(name.size()), 0});
    next_ = entries_.size();
    const size_t offset = pool_.size();
    pool_.resize(offset + name.size());
    for (size_t i = 0; i < name.size(); ++i) {
      pool_[offset + i] = static_cast<char>(UpperChar(name[i]));
    }
    return static_cast<uint32_t>(entries_.size());
  }

  // The flags of an entry AddEntry gave.
  uint8_t& FlagsAt(uint32_t entry) { return entries_[entry - 1].flags; }

  bool empty() const { return entries_.empty(); }

 private:
  // The entries are in the order the names were added, which is mostly the order they are met
  // again.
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

  bool Holds(size_t at, TextView name) const {
    const Entry& entry = entries_[at];
    if (entry.size != name.size()) return false;
    const char* key = pool_.data() + entry.offset;
    for (size_t i = 0; i < name.size(); ++i) {
      if (static_cast<char32_t>(key[i]) != UpperChar(name[i])) return false;
    }
    return true;
  }

  // The 0-based entry of `name`, or FlatIndex::kNone. Names are mostly met in the order they were
  // added, or again right after, so the entry after the last one found and that one are tried
  // first: they lie beside each other, while the index's slot lies anywhere in a table that
  // outgrows the caches on large programs.
  size_t EntryOf(TextView name, uint32_t hash) {
    if (next_ < entries_.size() && Holds(next_, name)) return next_++;
    if (next_ > 0 && Holds(next_ - 1, name)) return next_ - 1;
    const size_t at = index_.Find(hash, [&](size_t at) { return Holds(at, name); });
    if (at != FlatIndex::kNone) next_ = at + 1;
    return at;
  }

  FlatIndex index_;
  std::vector<Entry> entries_;
  std::string pool_;
  size_t next_ = 0;  // the entry after the last one found
};

// Flags of a procedure's or a constant's name.
constexpr uint8_t kRequired = 0x01;  // the caller's: must be declared before use
constexpr uint8_t kProgram = 0x02;   // defined or declared somewhere in the program
constexpr uint8_t kDefined = 0x04;   // defined or declared so far
constexpr uint8_t kBody = 0x08;      // defined with a body outside compiler blocks and modules
constexpr uint8_t kReported = 0x10;  // each missing name is reported once
constexpr uint8_t kSeen = 0x20;      // listed already

// The path of an IncludeFile-like statement when it is one string literal, else nothing (a path
// built from constants is not followed).
Text LiteralArgument(TextView statement) {
  const size_t size = statement.size();
  const size_t open = pb::SkipBlanks(statement, pb::WordEnd(statement, 0, size), size);
  TextView path;
  size_t end = 0;
  if (!pb::PlainString(statement, open, path, end) ||
      pb::SkipBlanks(statement, end, size) != size) {
    return {};
  }
  return Text(path);
}

// The name a head statement defines (it may be empty), in its code.
Span HeadName(const Statement& statement) {
  const Span name = statement.head.name;
  return {name.begin - statement.span.begin, name.end - statement.span.begin};
}

// The constant a statement declares ("#Name = ...", or "#Name" in an enumeration), or nothing;
// `rest` gets where the text after the declaration begins.
TextView DeclaredConstant(const Statement& statement, size_t& rest) {
  const TextView code = statement.code;
  if (code.size() < 2 || code[0] != U'#' || !pb::IsWordStart(code[1])) return {};
  const size_t end = pb::ConstantEnd(code, 1, code.size());
  const size_t after = pb::SkipBlanks(code, end, code.size());
  const bool assigns = after < code.size() && code[after] == U'=';
  if (!assigns && (statement.context != Context::kEnumeration || after != code.size())) return {};
  rest = assigns ? after + 1 : after;
  return code.substr(1, end - 1);
}

// Calls `constant(name)` for every constant `code` names and, when `calls` is set, `call(name)`
// for every procedure it calls.
template <typename OnConstant, typename OnCall>
void ForEachUse(TextView code, bool calls, OnConstant constant, OnCall call) {
  pb::ForEachUse(
      code, 0, code.size(), [&](size_t b, size_t e) { constant(code.substr(b, e - b)); },
      [&](size_t b, size_t e) {
        if (calls) call(code.substr(b, e - b));
      });
}

// One walk over a program in compile order: from its main file through its include files where
// they stand, the blocks of each file balanced on the way. Hands every statement, with where it
// stands, to `visitor.Visit(statement, scopes, file, line)` (scopes: how many CompilerIf,
// CompilerSelect and Module blocks, of its file or an includer, stand around it; inside one a
// procedure may share its name with another), and notes the problems of blocks and include
// files.
template <typename Visitor>
class ProgramWalk {
 public:
  ProgramWalk(const LineSource& source, Visitor& visitor) : source_(source), visitor_(visitor) {}

  // Walks the program whose main file is `main_path`.
  std::vector<CompileProblem> Run(const std::string& main_path) {
    main_dir_ = DirectoryPart(main_path);
    include_dir_ = main_dir_;
    const LineList* lines = Lines(main_path);
    if (lines == nullptr) {
      Report(main_path, 0, Kind::kUnreadable, "");
      return std::move(problems_);
    }
    Walk(main_path, *lines);
    return std::move(problems_);
  }

  // Walks `lines` as a main file of its own, its include files not followed.
  void RunOn(const LineList& lines) { Walk({}, lines); }

 private:
  // A file being read: where its reading stands, so that an include file is read in its place
  // without a call deeper per file (a chain of thousands of files keeps the stack flat).
  struct Frame {
    std::string path;
    const LineList* lines = nullptr;
    size_t scopes = 0;             // what the file added to outer_scopes_ for the one it includes
    size_t next = 0;               // the index of the next line to read
    size_t line = 0;               // the 1-based number of the line being read
    Text text;                     // that line
    std::vector<Span> statements;  // those of its statements still to read after an include
    size_t statement = 0;          // the next of them to read
    pb::BlockWalk blocks;
  };

  // The lines of `path`, or nullptr when it cannot be read; each path is asked for once (a file
  // included many times is read once).
  const LineList* Lines(const std::string& path) {
    const auto [known, added] = lines_.try_emplace(path, nullptr);
    if (added) known->second = source_(path);
    return known->second;
  }

  void Report(const std::string& file, size_t line, Kind kind, TextView name) {
    problems_.push_back({file, line, kind, ToUtf8(name)});
  }
  void Report(const std::string& file, size_t line, Kind kind, std::string name) {
    problems_.push_back({file, line, kind, std::move(name)});
  }

  // Starts reading a file where the file that includes it stands, with `scopes` compiler blocks
  // and modules open there.
  void Open(const std::string& path, const LineList& lines, size_t scopes) {
    open_files_.insert(path);
    outer_scopes_ += scopes;
    Frame& frame = frames_.emplace_back();
    frame.path = path;
    frame.lines = &lines;
    frame.scopes = scopes;
  }

  // Walks the files from `path` on: balances the blocks of each and follows its includes where
  // they stand, handing each statement on in compile order.
  void Walk(const std::string& path, const LineList& lines) {
    Open(path, lines, 0);
    while (!frames_.empty()) {
      Frame& frame = frames_.back();
      if (frame.statement < frame.statements.size()) {
        const Span span = frame.statements[frame.statement++];
        ReadStatement(frame, span);  // may open a file
        continue;
      }
      const LineList& all = *frame.lines;
      while (frame.next < all.size() && HoldsNoCode(all[frame.next])) ++frame.next;
      if (frame.next == all.size()) {
        Close(frame);
        continue;
      }
      frame.line = frame.next + 1;
      all[frame.next++].CopyTo(frame.text);
      const TextView text = frame.text;
      frame.statements.clear();
      frame.statement = 0;
      // Statements are read as they come; once one opens an include file, the rest of the line
      // waits until that file has been read.
      const size_t depth = frames_.size();
      pb::ForEachStatement(text, [&](Span span) {
        span = pb::TrimSpan(text, span);
        if (span.begin == span.end) return;
        if (frames_.size() != depth) {
          frame.statements.push_back(span);
        } else {
          ReadStatement(frame, span);
        }
      });
    }
  }

  // Ends reading the innermost file: what is still open in it is reported.
  void Close(Frame& frame) {
    frame.blocks.Finish();
    TakeProblems(frame);
    outer_scopes_ -= frame.scopes;
    open_files_.erase(frame.path);
    frames_.pop_back();
  }

  void ReadStatement(Frame& frame, Span span) {
    const Statement statement = frame.blocks.Read(frame.text, span, frame.line);
    TakeProblems(frame);
    if (statement.context == Context::kMacroBody) return;
    const pb::Directive directive = pb::DirectiveOf(statement.word);
    if (directive == pb::Directive::kIncludePath) {
      include_dir_ = CompletePath(main_dir_, ToUtf8(LiteralArgument(statement.code)));
      if (!include_dir_.empty() && include_dir_.back() != '/') include_dir_ += '/';
      return;
    }
    if (directive != pb::Directive::kNone) {
      Include(frame.path, frame.line, LiteralArgument(statement.code),
              directive == pb::Directive::kXIncludeFile, frame.blocks.Scopes());
      return;
    }
    visitor_.Visit(statement, outer_scopes_ + frame.blocks.Scopes(), frame.path, frame.line);
  }

  // Reports the problems the blocks of `frame` have found.
  void TakeProblems(Frame& frame) {
    std::vector<pb::BlockProblem>& found = frame.blocks.problems();
    for (const pb::BlockProblem& problem : found) {
      Report(frame.path, problem.line, KindOf(problem.kind), problem.keyword);
    }
    found.clear();
  }

  static Kind KindOf(pb::BlockProblemKind kind) {
    switch (kind) {
      case pb::BlockProblemKind::kWithout:
        return Kind::kWithout;
      case pb::BlockProblemKind::kOutside:
        return Kind::kOutside;
      case pb::BlockProblemKind::kOutsideProcedure:
        return Kind::kOutsideProcedure;
      case pb::BlockProblemKind::kInsideProcedure:
        return Kind::kInsideProcedure;
      case pb::BlockProblemKind::kBranchesDiffer:
        return Kind::kBranchesDiffer;
    }
    return Kind::kWithout;
  }

  // Opens the file an include names, to be read before the rest of the including file; `scopes`
  // compiler blocks and modules are open where it stands.
  void Include(const std::string& from, size_t line, const Text& name, bool once, size_t scopes) {
    if (name.empty()) return;
    if (++includes_ > kMaxIncludeFiles) {
      if (includes_ == kMaxIncludeFiles + 1) Report(from, line, Kind::kTooManyIncludes, "");
      return;
    }
    const std::string path = CompletePath(include_dir_, ToUtf8(name));
    const bool seen = !included_.insert(path).second;
    if (once && seen) return;
    if (open_files_.count(path) != 0) {
      Report(from, line, Kind::kIncludesItself, path);
      return;
    }
    const LineList* lines = Lines(path);
    if (lines == nullptr) {
      Report(from, line, Kind::kUnreadable, path);
      return;
    }
    Open(path, *lines, scopes);
  }

  const LineSource& source_;
  Visitor& visitor_;
  // The compiler blocks and modules open in the files that include the one being read.
  size_t outer_scopes_ = 0;
  size_t includes_ = 0;
  std::string main_dir_;
  std::string include_dir_;
  std::deque<Frame> frames_;  // the file being read last; a deque keeps each frame in place
  std::unordered_set<std::string> open_files_;
  std::unordered_set<std::string> included_;
  std::unordered_map<std::string, const LineList*> lines_;  // every file asked for
  std::vector<CompileProblem> problems_;
};

// The names a program uses before (or without) their definition or declaration. Each name's first
// use before its declaration is noted as it comes, and whether that is a problem (and which) is
// decided once every declaration of the program is known.
class NameCheck {
 public:
  // The required names are kept aside: they matter only for the few names used before (or
  // without) a declaration, and a large project requires a name for each of its objects.
  explicit NameCheck(const CompileCheckOptions& options) : options_(options) {
    procedures_.Reserve(options.procedures.size());
    constants_.Reserve(options.constants.size() + options.constant_views.size());
  }

  // Notes the definitions and declarations of a statement and the uses of names in it; `scopes`
  // compiler blocks and modules stand around it.
  void Visit(const Statement& statement, size_t scopes, const std::string& file, size_t line) {
    const TextView code = statement.code;
    const bool scoped = scopes > 0;
    if (statement.Opens(pb::Block::kEnumeration)) {
      enumerated_.clear();
      enumeration_scopes_ = scopes;
    }
    if (statement.context == Context::kImports) {
      Mark(procedures_.Add(statement.word), kProgram | kDefined);
      return;
    }
    const HeadKind head = statement.head.kind;
    if (head == HeadKind::kPrototype) {
      CheckUses(code, file, line, /*calls=*/false);
      return;
    }
    if (head != HeadKind::kNone) {
      const Span at = HeadName(statement);
      const TextView name = code.substr(at.begin, at.end - at.begin);
      uint8_t* flags = name.empty() ? nullptr : procedures_.Add(name);
      if (flags != nullptr) {
        // Only one branch of a compiler block is compiled (a procedure defined in each of them,
        // one per operating system, is defined once), and each module has names of its own.
        if (head == HeadKind::kProcedure && !scoped) {
          if ((*flags & kBody) != 0)
            events_.push_back({Kind::kDefinedTwice, Text(name), file, line});
          *flags |= kBody;
        }
        *flags |= kProgram | kDefined;
      }
      CheckUses(code.substr(at.end), file, line, /*calls=*/true);
      return;
    }
    size_t rest = 0;
    const TextView constant = DeclaredConstant(statement, rest);
    const uint32_t entry = constant.empty() ? 0 : constants_.AddEntry(constant);
    if (entry != 0) constants_.FlagsAt(entry) |= kProgram;
    // An entry listed again in the same enumeration is declared twice; in the branches of a
    // compiler block inside the enumeration only one of them is compiled. The language's own
    // constants are left to the compiler (the form designer lists #PB_Any for every #PB_Any
    // gadget).
    if (entry != 0 && statement.context == Context::kEnumeration &&
        !HasNoCaseAt(constant, U"PB_", 1) && scopes == enumeration_scopes_ &&
        !enumerated_.insert(UpperCase(constant)).second) {
      events_.push_back({Kind::kListedTwice, Text(constant), file, line});
    }
    CheckUses(code.substr(rest), file, line, statement.context != Context::kMembers);
    // Declared after its own line's uses: "#A = #A + 1" names #A before it is declared.
    if (entry != 0) constants_.FlagsAt(entry) |= kDefined;
  }

  // The problems of names, in compile order.
  void AddProblems(std::vector<CompileProblem>& problems) {
    MarkRequired();
    for (const NameEvent& event : events_) {
      if (event.kind == Kind::kDefinedTwice || event.kind == Kind::kListedTwice) {
        problems.push_back({event.file, event.line, event.kind, ToUtf8(event.name)});
        continue;
      }
      const bool constant = event.kind == Kind::kNamedBeforeDeclaration;
      const uint8_t* flags = (constant ? constants_ : procedures_).Find(event.name);
      if (flags == nullptr || (*flags & (kRequired | kProgram)) == 0) continue;
      Kind kind = event.kind;
      if ((*flags & kProgram) == 0) kind = constant ? Kind::kNeverDeclared : Kind::kNeverDefined;
      problems.push_back({event.file, event.line, kind, ToUtf8(event.name)});
    }
  }

 private:
  static void Mark(uint8_t* flags, uint8_t flag) {
    if (flags != nullptr) *flags |= flag;
  }

  // Marks as required the names used before a declaration that the program never declares and
  // the caller requires: each required name is looked up among those few.
  void MarkRequired() {
    NameTable constants;
    NameTable procedures;
    for (const NameEvent& event : events_) {
      if (event.kind == Kind::kDefinedTwice || event.kind == Kind::kListedTwice) continue;
      const bool constant = event.kind == Kind::kNamedBeforeDeclaration;
      const uint8_t* flags = (constant ? constants_ : procedures_).Find(event.name);
      if (flags != nullptr && (*flags & kProgram) == 0) {
        (constant ? constants : procedures).Add(event.name);
      }
    }
    const auto mark = [](NameTable& pending, NameTable& names, TextView name) {
      if (pending.Find(name) != nullptr) Mark(names.Find(name), kRequired);
    };
    if (!procedures.empty()) {
      for (const Text& name : options_.procedures) mark(procedures, procedures_, name);
    }
    if (constants.empty()) return;
    for (const Text& name : options_.constants) mark(constants, constants_, name);
    for (const TextView name : options_.constant_views) mark(constants, constants_, name);
  }

  // Notes the calls of procedures and the names of constants in `code` that are not defined or
  // declared yet (each name once).
  void CheckUses(TextView code, const std::string& file, size_t line, bool calls) {
    ForEachUse(
        code, calls,
        [&](TextView name) {
          NoteUse(constants_.Add(name), Kind::kNamedBeforeDeclaration, name, file, line);
        },
        [&](TextView name) {
          NoteUse(procedures_.Add(name), Kind::kCalledBeforeDefinition, name, file, line);
        });
  }

  void NoteUse(uint8_t* flags, Kind kind, TextView name, const std::string& file, size_t line) {
    if (flags == nullptr || (*flags & (kDefined | kReported)) != 0) return;
    *flags |= kReported;
    events_.push_back({kind, Text(name), file, line});
  }

  // A problem of a name in compile order, or what may be one: a use before the declaration is a
  // problem when the name is required or the program declares it later.
  struct NameEvent {
    Kind kind;  // kDefinedTwice, kListedTwice, kCalledBeforeDefinition or kNamedBeforeDeclaration
    Text name;
    std::string file;
    size_t line;
  };

  const CompileCheckOptions& options_;
  // Every name the program uses or declares, and what is known of it.
  NameTable procedures_;
  NameTable constants_;
  std::vector<NameEvent> events_;
  // The entries of the enumeration being read, upper case, and the compiler blocks and modules
  // around it.
  std::unordered_set<Text> enumerated_;
  size_t enumeration_scopes_ = 0;
};

// The names one file declares or defines itself, each once.
class DeclarationList {
 public:
  void Visit(const Statement& statement, size_t, const std::string&, size_t) {
    if (statement.context == Context::kImports) return Add(statement.word, false);
    const HeadKind head = statement.head.kind;
    if (head != HeadKind::kNone && head != HeadKind::kPrototype) {
      const Span at = HeadName(statement);
      if (at.end > at.begin) Add(statement.code.substr(at.begin, at.end - at.begin), false);
      return;
    }
    size_t rest = 0;
    const TextView constant = DeclaredConstant(statement, rest);
    if (!constant.empty()) Add(constant, true);
  }

  DeclaredNames names;

 private:
  void Add(TextView name, bool constant) {
    uint8_t* flags = (constant ? constants_ : procedures_).Add(name);
    if (flags != nullptr && (*flags & kSeen) == 0) {
      *flags |= kSeen;
      (constant ? names.constants : names.procedures).push_back(Text(name));
    }
  }

  NameTable procedures_;
  NameTable constants_;
};

// The procedures one file calls, in the order of the first call.
class CallList {
 public:
  void Visit(const Statement& statement, size_t, const std::string&, size_t) {
    if (statement.context == Context::kImports || statement.context == Context::kMembers) return;
    TextView code = statement.code;
    if (statement.head.kind != HeadKind::kNone) code = code.substr(HeadName(statement).end);
    ForEachUse(
        code, true, [](TextView) {},
        [&](TextView name) {
          uint8_t* flags = seen_.Add(name);
          if (flags != nullptr && (*flags & kSeen) == 0) {
            *flags |= kSeen;
            called.push_back(Text(name));
          }
        });
  }

  std::vector<Text> called;

 private:
  NameTable seen_;
};

const LineSource kNoFiles = [](const std::string&) -> const LineList* { return nullptr; };

}  // namespace

CompileArea AreaOf(CompileProblemKind kind) {
  switch (kind) {
    case Kind::kWithout:
    case Kind::kOutside:
    case Kind::kOutsideProcedure:
    case Kind::kInsideProcedure:
    case Kind::kBranchesDiffer:
      return CompileArea::kBlock;
    case Kind::kUnreadable:
    case Kind::kIncludesItself:
    case Kind::kTooManyIncludes:
      return CompileArea::kInclude;
    case Kind::kDefinedTwice:
    case Kind::kCalledBeforeDefinition:
    case Kind::kNeverDefined:
      return CompileArea::kProcedure;
    case Kind::kNamedBeforeDeclaration:
    case Kind::kNeverDeclared:
    case Kind::kListedTwice:
      return CompileArea::kConstant;
  }
  return CompileArea::kBlock;
}

std::vector<CompileProblem> CheckCompile(const std::string& main_path, const LineSource& source,
                                         const CompileCheckOptions& options) {
  NameCheck names(options);
  std::vector<CompileProblem> problems = ProgramWalk(source, names).Run(main_path);
  names.AddProblems(problems);  // none when the main file could not be read
  return problems;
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

DeclaredNames NamesDeclaredIn(const LineList& lines) {
  DeclarationList list;
  ProgramWalk(kNoFiles, list).RunOn(lines);
  return std::move(list.names);
}

std::vector<Text> ProceduresCalledIn(const LineList& lines) {
  CallList list;
  ProgramWalk(kNoFiles, list).RunOn(lines);
  return std::move(list.called);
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
  Text text;
  for (const Line& stored : lines) {
    stored.CopyTo(text);
    const TextView line = text;
    pb::ForEachUse(
        line, 0, pb::CodeEnd(line),
        [&](size_t begin, size_t end) {
          const TextView name = line.substr(begin, end - begin);
          uint8_t* flags = seen.Add(name);
          if (flags != nullptr && (*flags & kSeen) == 0) {
            *flags |= kSeen;
            names.push_back(Text(name));
          }
        },
        [](size_t, size_t) {});
  }
  return names;
}

std::string CompileProblemText(const CompileProblem& problem) {
  const std::string& name = problem.name;
  // The keyword a block problem sets against its own: an opener's end, or an end's opener.
  const auto counterpart = [&name]() -> std::string {
    const BlockKeyword* keyword = pb::FindBlockKeyword(FromUtf8(name));
    if (keyword == nullptr) return {};
    return ToUtf8(keyword->role == Role::kOpen ? pb::CloserOf(keyword->block)
                                               : pb::OpenerOf(keyword->block));
  };
  switch (problem.kind) {
    case Kind::kWithout:
      return name + " without " + counterpart();
    case Kind::kOutside:
      return name + " outside " + counterpart();
    case Kind::kOutsideProcedure:
      return name + " outside a procedure";
    case Kind::kInsideProcedure:
      return name + " inside a procedure";
    case Kind::kBranchesDiffer:
      return name + " branches leave different blocks open";
    case Kind::kUnreadable:
      return name.empty() ? "cannot be read" : name + " cannot be read";
    case Kind::kIncludesItself:
      return name + " includes itself";
    case Kind::kTooManyIncludes:
      return "more than " + std::to_string(kMaxIncludeFiles) +
             " include files: not followed further";
    case Kind::kDefinedTwice:
      return name + "() is defined twice";
    case Kind::kCalledBeforeDefinition:
      return name + "() is called before it is defined or declared";
    case Kind::kNeverDefined:
      return name + "() is called but never defined or declared";
    case Kind::kNamedBeforeDeclaration:
      return "#" + name + " is named before it is declared";
    case Kind::kNeverDeclared:
      return "#" + name + " is named but never declared";
    case Kind::kListedTwice:
      return "#" + name + " is listed twice in an enumeration";
  }
  return name;
}

std::string FormatCompileProblem(const CompileProblem& problem) {
  return problem.file + ":" + std::to_string(problem.line) + ": " + CompileProblemText(problem);
}

}  // namespace corvane
