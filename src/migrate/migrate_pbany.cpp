#include "migrate/migrate_pbany.h"

#include <algorithm>
#include <array>
#include <optional>

#include "analysis/pb_reader.h"
#include "analysis/scan.h"

namespace corvane {

using namespace pb;

namespace {

constexpr TextView kPbAny = U"#PB_ANY";

// ---- Creations ----

struct KindName {
  TextView function;
  PbAnyKind kind;
};

constexpr std::array<KindName, 8> kCreators = {{
    {U"OPENWINDOW", PbAnyKind::kWindow},
    {U"CREATEMENU", PbAnyKind::kMenu},
    {U"CREATEIMAGEMENU", PbAnyKind::kMenu},
    {U"CREATEPOPUPMENU", PbAnyKind::kMenu},
    {U"CREATEPOPUPIMAGEMENU", PbAnyKind::kMenu},
    {U"CREATETOOLBAR", PbAnyKind::kToolBar},
    {U"CREATESTATUSBAR", PbAnyKind::kStatusBar},
    {U"LOADFONT", PbAnyKind::kFont},
}};

constexpr TextView kGadgetSuffix = U"GADGET";
// Functions named "...Gadget" that work on a gadget instead of creating one.
constexpr std::array<TextView, 8> kGadgetUsers = {
    U"DISABLEGADGET", U"FREEGADGET",      U"HIDEGADGET",      U"ISGADGET",
    U"RESIZEGADGET",  U"SETACTIVEGADGET", U"GETACTIVEGADGET", U"EVENTGADGET"};

// A call `Function(#Argument` in line[begin, end): the function's start and the argument's word.
struct FirstArgumentCall {
  size_t function_begin = 0;
  size_t function_end = 0;
  size_t hash = 0;  // index of the "#"
  size_t argument_end = 0;
};

// The first call in line[from, end) whose first argument is a "#" constant.
std::optional<FirstArgumentCall> NextConstantCall(TextView line, size_t from, size_t end) {
  std::optional<FirstArgumentCall> found;
  ForEachWord(line, from, end, [&](size_t b, size_t e) {
    if (found) return;
    const size_t paren = SkipBlanks(line, e, end);
    if (paren >= end || line[paren] != U'(') return;
    const size_t hash = SkipBlanks(line, paren + 1, end);
    if (hash >= end || line[hash] != U'#') return;
    const size_t argument_end = WordEnd(line, hash + 1, end);
    if (argument_end == hash + 1) return;
    found = FirstArgumentCall{b, e, hash, argument_end};
  });
  return found;
}

// The creation a statement makes with a constant: `Function(#Name, ...` as the statement itself
// or after an "If".
bool FindConstantCreation(TextView line, Span span, PbAnyKind& kind, Text& name) {
  size_t word_end = 0;
  const Text first = FirstWord(line, span, &word_end);
  size_t from = span.begin;
  if (first == U"IF") from = word_end;
  const auto call = NextConstantCall(line, from, span.end);
  if (!call || SkipBlanks(line, from, span.end) != call->function_begin) return false;
  if (!CreatedKind(line.substr(call->function_begin, call->function_end - call->function_begin),
                   kind)) {
    return false;
  }
  name = Text(line.substr(call->hash + 1, call->argument_end - call->hash - 1));
  return UpperCase(U"#" + name) != kPbAny;
}

}  // namespace

bool CreatedKind(TextView function, PbAnyKind& kind) {
  const Text upper = UpperCase(function);
  for (const KindName& row : kCreators) {
    if (upper == row.function) {
      kind = row.kind;
      return true;
    }
  }
  if (upper.size() > kGadgetSuffix.size() && upper.ends_with(kGadgetSuffix) &&
      std::find(kGadgetUsers.begin(), kGadgetUsers.end(), TextView(upper)) == kGadgetUsers.end()) {
    kind = PbAnyKind::kGadget;
    return true;
  }
  return false;
}

std::vector<PbAnyCreation> FindPbAnyCreations(TextView line) {
  std::vector<PbAnyCreation> found;
  for (const Span& span : Statements(line)) {
    for (size_t from = span.begin;;) {
      const auto call = NextConstantCall(line, from, span.end);
      if (!call) break;
      from = call->argument_end;
      if (UpperCase(line.substr(call->hash, call->argument_end - call->hash)) != kPbAny) continue;
      PbAnyCreation out;
      out.function_begin = call->function_begin;
      out.function =
          Text(line.substr(call->function_begin, call->function_end - call->function_begin));
      out.pb_any_begin = call->hash;
      out.pb_any_end = call->argument_end;
      // `Variable[.type] = Function(` as the whole statement names a plain variable.
      const size_t at = SkipBlanks(line, span.begin, span.end);
      if (StartsIdentifier(line, at, span.end)) {
        const size_t name_end = WordEnd(line, at, span.end);
        size_t next = name_end;
        if (next < span.end && line[next] == U'.') next = WordEnd(line, next + 1, span.end);
        next = SkipBlanks(line, next, span.end);
        if (next < span.end && line[next] == U'=' &&
            SkipBlanks(line, next + 1, span.end) == call->function_begin &&
            !IsKeyword(UpperCase(line.substr(at, name_end - at)))) {
          out.variable_begin = at;
          out.variable = Text(line.substr(at, name_end - at));
        }
      }
      found.push_back(std::move(out));
    }
  }
  return found;
}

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
  for (const Span& span : Statements(line)) {
    out.append(line.substr(copied, span.begin - copied));
    RewriteStatement(line, span.begin, span.end, out, left);
    copied = span.end;
  }
  out.append(line.substr(copied));
  return out;
}

void UseRewriter::RewriteStatement(TextView line, size_t begin, size_t end, Text& out,
                                   std::vector<LeftInLine>& left) {
  size_t word_end = 0;
  const Text first = FirstWord(line, {begin, end}, &word_end);
  if (first == U"ENDPROCEDURE") {
    in_procedure_ = false;
    locals_.clear();
  }
  if (IsDeclareOrPrototype(first)) {
    out.append(line.substr(begin, end - begin));
    return;
  }
  std::vector<size_t> declared;
  bool local_declaration = false;
  if (IsProcedureHead(first)) {
    in_procedure_ = true;
    locals_.clear();
    // Parameters: the items between the head's "(" and its ")".
    const size_t open = line.find(U'(', word_end);
    if (open != TextView::npos && open < end) {
      const size_t close = ClosingParen(line, open, end);
      for (size_t item : ListItems(line, open + 1, close)) {
        size_t at = DeclaredNameAt(line, item, close);
        if (at == TextView::npos) continue;
        const Text keyword = UpperCase(line.substr(at, WordEnd(line, at, close) - at));
        if (OneOf(keyword, {U"LIST", U"ARRAY", U"MAP"})) continue;  // collections are not plain
        declared.push_back(at);
        locals_.insert(keyword);
      }
    }
    local_declaration = true;
  } else if (IsDeclaration(first)) {
    for (size_t item : ListItems(line, DeclarationListBegin(line, word_end, end), end)) {
      const size_t at = DeclaredNameAt(line, item, end);
      if (at != TextView::npos) declared.push_back(at);
    }
    local_declaration = in_procedure_ && IsLocalDeclaration(first);
    if (local_declaration) {
      for (size_t at : declared) {
        locals_.insert(UpperCase(line.substr(at, WordEnd(line, at, end) - at)));
      }
    }
  }
  RewriteWords(line, begin, end, declared, local_declaration, out, left);
}

void UseRewriter::RewriteWords(TextView line, size_t begin, size_t end,
                               const std::vector<size_t>& declared, bool local_declaration,
                               Text& out, std::vector<LeftInLine>& left) {
  const size_t statement_start = SkipBlanks(line, begin, end);
  size_t copied = begin;
  Text previous_word;  // upper case
  ForEachWord(line, begin, end, [&](size_t b, size_t e) {
    const Text upper = UpperCase(line.substr(b, e - b));
    const Text before = previous_word;
    previous_word = upper;
    const auto found = names_.find(upper);
    if (found == names_.end()) return;
    const char32_t prev = b > 0 ? line[b - 1] : U' ';
    const char32_t next = e < end ? line[e] : U' ';
    // Constants, pointers, fields, types, string variables and module members are other names.
    if (prev == U'#' || prev == U'*' || prev == U'\\' || prev == U'.' || prev == U'$' ||
        next == U'$' || next == U'\\') {
      return;
    }
    if (prev == U':' && b >= 2 && line[b - 2] == U':') return;
    const size_t after = SkipBlanks(line, e, end);
    if (after < end && line[after] == U'(') return;  // a procedure, array or list
    auto leave = [&](LeftReason reason) { left.push_back({reason, upper}); };
    // `declared` is in line order.
    if (std::binary_search(declared.begin(), declared.end(), b)) {
      return leave(local_declaration ? LeftReason::kShadowed : LeftReason::kDeclared);
    }
    if (prev == U'@') return leave(LeftReason::kAddress);
    if (in_procedure_ && locals_.count(upper) != 0) return leave(LeftReason::kShadowed);
    if (repeated_.count(upper) != 0) return leave(LeftReason::kRepeated);
    // The statement's target, or a For loop's counter.
    const bool assigned_target = b == statement_start || before == U"FOR";
    if (next == U'.' || (assigned_target && after < end && line[after] == U'=')) {
      return leave(LeftReason::kAssigned);
    }
    out.append(line.substr(copied, b - copied));
    out.push_back(U'#');
    out.append(found->second);
    copied = e;
  });
  out.append(line.substr(copied, end - copied));
}

// ---- The whole migration ----

namespace {

struct Creation {
  size_t file = 0;
  size_t line = 0;
  PbAnyCreation call;
  PbAnyKind kind = PbAnyKind::kGadget;
  Text procedure;  // upper case name of the procedure it stands in, if any
};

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

// An "Enumeration Form..." block of a file.
struct Block {
  size_t rank = 0;
  size_t head = 0;  // line of "Enumeration"
  size_t end = 0;   // line of "EndEnumeration"
};

std::vector<Block> FindBlocks(const std::vector<Text>& lines) {
  std::vector<Block> blocks;
  for (size_t i = 0; i < lines.size(); ++i) {
    const TextView line = lines[i];
    const Span span = Statements(line).front();
    size_t word_end = 0;
    if (FirstWord(line, span, &word_end) != U"ENUMERATION") continue;
    const size_t at = SkipBlanks(line, word_end, span.end);
    const Text name = UpperCase(line.substr(at, WordEnd(line, at, span.end) - at));
    for (size_t rank = 0; rank < kEnumerations.size(); ++rank) {
      if (name != UpperCase(kEnumerations[rank].name)) continue;
      size_t end = i + 1;
      while (end < lines.size() &&
             FirstWord(lines[end], Statements(lines[end]).front()) != U"ENDENUMERATION") {
        ++end;
      }
      if (end < lines.size()) blocks.push_back({rank, i, end});
    }
  }
  return blocks;
}

// The constant a member line of an enumeration declares, without "#"; empty when none.
Text MemberName(TextView line) {
  const size_t at = SkipBlanks(line, 0, line.size());
  if (at >= line.size() || line[at] != U'#') return {};
  return Text(line.substr(at + 1, WordEnd(line, at + 1, line.size()) - at - 1));
}

struct FileEdits {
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

bool IsGlobalLine(TextView line) { return FirstWord(line, {0, line.size()}) == U"GLOBAL"; }

bool IsBlankLine(TextView line) { return SkipBlanks(line, 0, line.size()) == line.size(); }

class Migrator {
 public:
  explicit Migrator(const std::vector<MigrationSource>& files) : files_(files) {}

  Migration Run() {
    result_.lines.resize(files_.size());
    result_.changed.assign(files_.size(), false);
    if (!FindCreations()) return std::move(result_);
    if (creations_.empty()) return std::move(result_);
    if (!NameConstants()) return std::move(result_);
    for (size_t f = 0; f < files_.size(); ++f) RewriteFile(f);
    for (size_t f = 0; f < files_.size(); ++f) {
      if (files_[f].common) FinishForm(f);
      RenameInitProcedures(f);
      result_.changed[f] = result_.lines[f] != files_[f].lines;
    }
    return std::move(result_);
  }

 private:
  void Fail(size_t file, size_t line, TextView why) {
    result_.error = files_[file].path + U":" + Decimal(static_cast<int64_t>(line + 1)) + U": " +
                    Text(why) + U": " + Trim(files_[file].lines[line], U" \t");
  }

  bool FindCreations() {
    creating_lines_.resize(files_.size());
    for (size_t f = 0; f < files_.size(); ++f) {
      if (!files_[f].common) continue;
      Text procedure;
      for (size_t i = 0; i < files_[f].lines.size(); ++i) {
        const TextView line = files_[f].lines[i];
        if (IsCommentLine(line)) continue;
        ProcedureHead head;
        if (ReadProcedureHead(line, head) && head.kind == HeadKind::kProcedure) {
          procedure = UpperCase(line.substr(head.name.begin, head.name.end - head.name.begin));
        }
        if (FirstWord(line, {0, line.size()}) == U"ENDPROCEDURE") procedure.clear();
        for (PbAnyCreation& call : FindPbAnyCreations(line)) {
          PbAnyKind kind;
          if (!CreatedKind(call.function, kind)) continue;
          if (call.variable.empty()) {
            if (kind != PbAnyKind::kWindow) continue;  // stays as it is, the run copes with it
            Fail(f, i,
                 U"a window opened with #PB_Any must be assigned to a plain variable "
                 U"(Window = OpenWindow(#PB_Any, ...)) to be migrated");
            return false;
          }
          creations_.push_back({f, i, std::move(call), kind, procedure});
          creating_lines_[f].resize(files_[f].lines.size());
          creating_lines_[f][i] = true;
        }
      }
    }
    return true;
  }

  // Every variable keeps its name as constant; a variable assigned by a second creation gets a
  // free variant for that object ("txt" and "txt_2"). A constant that exists already stops.
  bool NameConstants() {
    UpperNameSet& words = words_;
    UpperNameSet constants;
    for (const MigrationSource& file : files_) {
      for (const Text& line : file.lines) {
        ForEachWord(line, 0, CodeEnd(line), [&](size_t b, size_t e) {
          const Text upper = UpperCase(TextView(line).substr(b, e - b));
          if (b > 0 && line[b - 1] == U'#') constants.insert(upper);
          words.insert(upper);
        });
      }
    }
    std::unordered_map<Text, size_t> seen;
    for (const Creation& creation : creations_) {
      const Text upper = UpperCase(creation.call.variable);
      PbAnyObject object{creation.call.variable, creation.call.variable, creation.kind,
                         creation.file, creation.line};
      if (seen[upper]++ == 0) {
        if (constants.count(upper) != 0) {
          Fail(creation.file, creation.line,
               U"the constant #" + creation.call.variable + U" exists already");
          return false;
        }
        first_names_[upper] = object.constant;
      } else {
        repeated_.insert(upper);
        for (size_t n = seen[upper];; ++n) {
          object.constant = creation.call.variable + U"_" + Decimal(static_cast<int64_t>(n));
          if (words.insert(UpperCase(object.constant)).second) break;
        }
      }
      result_.objects.push_back(std::move(object));
    }
    return true;
  }

  void RewriteFile(size_t f) {
    const MigrationSource& file = files_[f];
    UseRewriter rewriter(first_names_, file.common ? UpperNameSet{} : repeated_);
    std::vector<Text>& out = result_.lines[f];
    out.reserve(file.lines.size());
    size_t next = 0;
    while (next < result_.objects.size() && result_.objects[next].file != f) ++next;
    for (size_t i = 0; i < file.lines.size(); ++i) {
      Text line = file.lines[i];
      if (IsCommentLine(line)) {
        out.push_back(std::move(line));
        continue;
      }
      const size_t first = next;
      while (next < result_.objects.size() && result_.objects[next].file == f &&
             result_.objects[next].line == i) {
        ++next;
      }
      // From the right, so that the positions of the creations to the left stay valid.
      for (size_t k = next; k > first; --k) {
        const PbAnyCreation& call = creations_[k - 1].call;
        line = line.substr(0, call.variable_begin) +
               line.substr(call.function_begin, call.pb_any_begin - call.function_begin) + U"#" +
               result_.objects[k - 1].constant + line.substr(call.pb_any_end);
      }
      for (size_t k = first; k < next; ++k) {
        rewriter.Bind(result_.objects[k].variable, result_.objects[k].constant);
      }
      std::vector<LeftInLine> left;
      out.push_back(rewriter.Rewrite(line, left));
      // A form's Global lines are settled when the form is finished.
      if (left.empty() || (file.common && IsGlobalLine(line))) continue;
      result_.left.push_back({f, i + 1, left.front().reason});
      for (const LeftInLine& use : left) {
        if (use.reason != LeftReason::kShadowed) still_needed_.insert(use.variable);
      }
    }
  }

  // The form's Global lines lose the migrated variables, the constants are declared, in the
  // designer's enumerations.
  void FinishForm(size_t f) {
    const std::vector<Text>& lines = result_.lines[f];
    FileEdits edits{std::vector<bool>(lines.size(), false),
                    std::vector<std::optional<std::vector<Text>>>(lines.size()),
                    std::vector<std::vector<Text>>(lines.size() + 1)};
    const size_t anchor = DropGlobals(f, edits);
    DeclareConstants(f, anchor, edits);
    result_.lines[f] = Apply(lines, edits);
  }

  bool Migrated(const Text& upper) const {
    return first_names_.count(upper) != 0 && still_needed_.count(upper) == 0;
  }

  // Removes migrated variables from the Global lines outside procedures; returns the line after
  // the last Global line in front of the first procedure (the place for new enumerations), or
  // the first procedure's line when there is none.
  size_t DropGlobals(size_t f, FileEdits& edits) {
    const std::vector<Text>& lines = result_.lines[f];
    bool in_procedure = false;
    size_t first_code = lines.size(), after_globals = 0;
    bool have_globals = false;
    for (size_t i = 0; i < lines.size(); ++i) {
      const TextView line = lines[i];
      const Span span = Statements(line).front();
      size_t word_end = 0;
      const Text first = FirstWord(line, span, &word_end);
      if (IsProcedureHead(first) || IsDeclareOrPrototype(first) || first == U"ENUMERATION" ||
          (!in_procedure && LineCreates(f, i))) {
        first_code = std::min(first_code, i);
      }
      if (IsProcedureHead(first)) in_procedure = true;
      if (first == U"ENDPROCEDURE") in_procedure = false;
      if (in_procedure || first != U"GLOBAL") continue;
      if (i < first_code) {
        have_globals = true;
        after_globals = i + 1;
      }
      DropFromGlobalLine(lines, i, span, word_end, edits);
    }
    return have_globals ? after_globals : first_code;
  }

  bool LineCreates(size_t f, size_t i) const {
    const std::vector<bool>& lines = creating_lines_[f];
    return i < lines.size() && lines[i];
  }

  void DropFromGlobalLine(const std::vector<Text>& lines, size_t i, Span span, size_t word_end,
                          FileEdits& edits) {
    const TextView line = lines[i];
    const size_t list = DeclarationListBegin(line, word_end, span.end);
    std::vector<size_t> items = ListItems(line, list, span.end);
    std::vector<Text> kept;
    bool dropped_any = false;
    for (size_t k = 0; k < items.size(); ++k) {
      const size_t stop = k + 1 < items.size() ? items[k + 1] - 1 : span.end;
      const size_t at = DeclaredNameAt(line, items[k], stop);
      if (at != TextView::npos &&
          Migrated(UpperCase(line.substr(at, WordEnd(line, at, stop) - at)))) {
        dropped_any = true;
        continue;
      }
      kept.push_back(Trim(line.substr(items[k], stop - items[k]), U" \t"));
    }
    if (!dropped_any) return;
    if (kept.empty() && span.end == line.size()) {
      edits.dropped[i] = true;
      // The blank line that separated it goes with it.
      if (i + 1 < lines.size() && IsBlankLine(lines[i + 1]) &&
          (i == 0 || IsBlankLine(lines[i - 1]))) {
        edits.dropped[i + 1] = true;
      }
      return;
    }
    Text rebuilt(line.substr(0, list));
    if (!kept.empty()) rebuilt += U" ";
    for (size_t k = 0; k < kept.size(); ++k) rebuilt += (k ? U", " : U"") + kept[k];
    if (kept.empty()) rebuilt = Text(line.substr(0, SkipBlanks(line, 0, line.size())));
    Text rest(line.substr(span.end));
    if (!rest.empty() && !rebuilt.empty() && !IsBlank(rebuilt.back()) && rest[0] == U';') {
      rebuilt += U" ";
    }
    edits.replaced[i] = std::vector<Text>{rebuilt + rest};
  }

  void DeclareConstants(size_t f, size_t anchor, FileEdits& edits) {
    const std::vector<Text>& lines = result_.lines[f];
    const std::vector<Block> blocks = FindBlocks(lines);
    for (const Enumeration& enumeration : kEnumerations) {
      if (!enumeration.kind) continue;
      const PbAnyKind kind = *enumeration.kind;
      std::vector<Text> added;
      for (const PbAnyObject& object : result_.objects) {
        if (object.file == f && object.kind == kind) added.push_back(object.constant);
      }
      if (added.empty()) continue;
      const size_t rank = EnumerationRank(kind);
      const Block* own = nullptr;
      for (const Block& block : blocks) {
        if (block.rank == rank) own = &block;
      }
      if (own != nullptr) {
        edits.replaced[own->head] = MergedBlock(f, *own, kind, added);
        for (size_t i = own->head + 1; i <= own->end; ++i) edits.dropped[i] = true;
        continue;
      }
      std::vector<Text> block = {U"Enumeration " + Text(enumeration.name)};
      for (const Text& name : added) block.push_back(U"  #" + name);
      block.push_back(U"EndEnumeration");
      size_t at = anchor;
      const Block* later = nullptr;
      const Block* earlier = nullptr;
      for (const Block& other : blocks) {
        if (other.rank > rank && later == nullptr) later = &other;
        if (other.rank < rank) earlier = &other;
      }
      if (later != nullptr) {
        at = later->head;
        block.push_back(U"");
      } else if (earlier != nullptr) {
        at = earlier->end + 1;
        block.insert(block.begin(), U"");
      } else {
        // One blank line on either side, counting the lines that stay.
        size_t before = at;
        while (before > 0 && edits.dropped[before - 1]) --before;
        size_t after = at;
        while (after < lines.size() && edits.dropped[after]) ++after;
        if (before > 0 && !IsBlankLine(lines[before - 1])) block.insert(block.begin(), U"");
        if (after == lines.size() || !IsBlankLine(lines[after])) block.push_back(U"");
      }
      auto& before = edits.inserted_before[at];
      before.insert(before.end(), block.begin(), block.end());
    }
  }

  // The existing block with the new constants among its members, all in the order of creation;
  // members the file does not create keep their place after them.
  std::vector<Text> MergedBlock(size_t f, const Block& block, PbAnyKind kind,
                                const std::vector<Text>& added) {
    const std::vector<Text>& lines = result_.lines[f];
    std::vector<std::pair<Text, Text>> members;  // upper name, line
    std::unordered_map<Text, Text> member_lines;
    for (size_t i = block.head + 1; i < block.end; ++i) {
      members.emplace_back(UpperCase(MemberName(lines[i])), lines[i]);
      member_lines.emplace(members.back().first, lines[i]);
    }
    UpperNameSet added_upper;
    for (const Text& name : added) added_upper.insert(UpperCase(name));
    std::vector<Text> out = {lines[block.head]};
    UpperNameSet placed;
    for (const Text& line : lines) {
      for (const Span& span : Statements(line)) {
        PbAnyKind created;
        Text name;
        if (!FindConstantCreation(line, span, created, name) || created != kind) continue;
        const Text upper = UpperCase(name);
        if (placed.count(upper) != 0) continue;
        if (added_upper.count(upper) != 0) {
          out.push_back(U"  #" + name);
          placed.insert(upper);
          continue;
        }
        if (const auto member = member_lines.find(upper); member != member_lines.end()) {
          out.push_back(member->second);
          placed.insert(upper);
        }
      }
    }
    for (const auto& [member, text] : members) {
      if (member.empty() || placed.count(member) == 0) out.push_back(text);
    }
    out.push_back(lines[block.end]);
    return out;
  }

  // The form designer of old opened a window in "Init" + window; today's opens it in "Open" +
  // window, the name the generation looks for. Calls follow, in every file.
  void RenameInitProcedures(size_t f) {
    for (const Creation& creation : creations_) {
      if (creation.kind != PbAnyKind::kWindow) continue;
      const Text window = UpperCase(creation.call.variable);
      if (creation.procedure != U"INIT" + window) continue;
      const Text open = U"Open" + creation.call.variable;
      if (words_.count(UpperCase(open)) != 0) continue;  // taken: the generation will say so
      for (Text& line : result_.lines[f]) {
        Text out;
        size_t copied = 0;
        const size_t end = CodeEnd(line);
        ForEachWord(line, 0, end, [&](size_t b, size_t e) {
          if (UpperCase(TextView(line).substr(b, e - b)) != creation.procedure) return;
          out.append(line, copied, b - copied);
          out.append(open);
          copied = e;
        });
        if (copied == 0) continue;
        out.append(line, copied);
        line = std::move(out);
      }
    }
  }

  const std::vector<MigrationSource>& files_;
  Migration result_;
  std::vector<Creation> creations_;
  std::vector<std::vector<bool>> creating_lines_;  // per file: lines holding a creation
  UpperNameSet words_;                             // every identifier of every file
  PbAnyNames first_names_;
  UpperNameSet repeated_;
  UpperNameSet still_needed_;
};

}  // namespace

Migration MigratePbAny(const std::vector<MigrationSource>& files) { return Migrator(files).Run(); }

}  // namespace corvane
