// Finding the objects a form creates with #PB_Any and naming their constants.
#include <unordered_map>
#include <utility>

#include "analysis/pb_reader.h"
#include "analysis/prefix.h"
#include "analysis/source_model.h"
#include "migrate/pbany_steps.h"

namespace corvane::pbany {
namespace {

constexpr TextView kUnassignedWindow =
    U"a window opened with #PB_Any must be assigned to a plain variable "
    U"(Window = OpenWindow(#PB_Any, ...)) to be migrated";

void AddCreation(MigrationState& state, Creation creation) {
  state.creating_lines[creation.file].resize(state.files[creation.file].lines.size());
  state.creating_lines[creation.file][creation.line] = true;
  state.creations.push_back(std::move(creation));
}

// The creations of one line of a form, each with the procedure its statement stands in; false
// (with the error set) when the line cannot be converted.
bool ReadCreations(MigrationState& state, size_t f, size_t i, std::vector<PbAnyCreation>& calls,
                   const std::vector<Text>& procedures) {
  for (size_t k = 0; k < calls.size(); ++k) {
    PbAnyKind kind;
    if (!CreatedKind(calls[k].function, kind)) continue;
    if (!calls[k].variable.empty()) {
      AddCreation(state, {f, i, std::move(calls[k]), kind, procedures[k]});
    } else if (kind == PbAnyKind::kWindow) {
      state.Fail(f, i, kUnassignedWindow);
      return false;
    }  // any other object stays as it is: the run copes with it
  }
  return true;
}

// Follows `procedure` (upper case, empty outside) to the statement the walk has just read.
void FollowProcedure(const pb::BlockWalk& blocks, const pb::Statement& statement, Text& procedure) {
  if (!blocks.InProcedure()) {
    procedure.clear();
  } else if (statement.Opens(pb::Block::kProcedure)) {
    procedure = UpperCase(statement.Piece(statement.head.name));
  }
}

// Gives the calls inside `statement` its procedure.
void NoteProcedureOfCalls(const pb::Statement& statement, const Text& procedure,
                          const std::vector<PbAnyCreation>& calls, std::vector<Text>& procedures) {
  for (size_t k = 0; k < calls.size(); ++k) {
    const size_t at = calls[k].function_begin;
    if (at >= statement.span.begin && at < statement.span.end) procedures[k] = procedure;
  }
}

// Reads the statements of `line` into `blocks`; `procedure` follows the procedure open, and
// `procedures` gets it for each call, as it stands at the call's statement.
void FollowProcedures(pb::BlockWalk& blocks, TextView line, size_t number, Text& procedure,
                      const std::vector<PbAnyCreation>& calls, std::vector<Text>& procedures) {
  procedures.assign(calls.size(), Text());
  blocks.ReadLine(line, number, [&](const pb::Statement& statement) {
    FollowProcedure(blocks, statement, procedure);
    NoteProcedureOfCalls(statement, procedure, calls, procedures);
  });
}

bool FindCreationsInForm(MigrationState& state, size_t f) {
  pb::BlockWalk blocks;
  Text procedure;
  std::vector<Text> procedures;
  const std::vector<Text>& lines = state.files[f].lines;
  for (size_t i = 0; i < lines.size(); ++i) {
    std::vector<PbAnyCreation> calls = FindPbAnyCreations(lines[i]);
    FollowProcedures(blocks, lines[i], i, procedure, calls, procedures);
    if (!ReadCreations(state, f, i, calls, procedures)) return false;
  }
  return true;
}

// Every word of `line`, in upper case; `constants` gets those written with "#".
void CollectLineWords(const Text& line, UpperNameSet& words, UpperNameSet& constants) {
  pb::ForEachWord(line, 0, pb::CodeEnd(line), [&](size_t b, size_t e) {
    const Text upper = UpperCase(TextView(line).substr(b, e - b));
    if (b > 0 && line[b - 1] == U'#') constants.insert(upper);
    words.insert(upper);
  });
}

void CollectWords(const MigrationState& state, UpperNameSet& words, UpperNameSet& constants) {
  for (const MigrationSource& file : state.files) {
    for (const Text& line : file.lines) CollectLineWords(line, words, constants);
  }
}

// A free variant of the variable's name for its `n`th creation and after: "txt_2".
Text FreeVariant(MigrationState& state, const Text& variable, size_t n) {
  for (;; ++n) {
    Text constant = variable + U"_" + Decimal(static_cast<int64_t>(n));
    if (state.words.insert(UpperCase(constant)).second) return constant;
  }
}

// The object of a creation, the `n`th of its variable (`upper`): the first keeps the variable's
// name as constant, a later one gets a free variant ("txt" and "txt_2").
PbAnyObject NameObject(MigrationState& state, const Creation& creation, const Text& upper,
                       size_t n) {
  const Text& variable = creation.call.variable;
  PbAnyObject object{variable, variable, creation.kind, creation.file, creation.line};
  if (n == 1) {
    state.first_names[upper] = object.constant;
  } else {
    state.repeated.insert(upper);
    object.constant = FreeVariant(state, variable, n);
  }
  return object;
}

// Whether the run prefixes the constant of an object made by `function`: the creating call is
// one of its keywords.
bool PrefixedKind(PbAnyKind kind, TextView function, const KeySet& keywords) {
  if (kind == PbAnyKind::kWindow || kind == PbAnyKind::kFont) return false;
  return keywords.count(UpperCase(function)) != 0;
}

KeySet RunKeywords() {
  KeySet keywords;
  for (const TextView* name = kKeywordTable; !name->empty(); ++name) {
    keywords.insert(UpperCase(*name));
  }
  return keywords;
}

// What carries from form to form while the user's names are made.
struct Prefixing {
  KeySet keywords;     // the run's
  UpperNameSet named;  // the variables named already
  Text prefix;         // the window whose lines the run follows
  size_t next = 0;     // the next object
};

// The user's files name the object of creation `k` with the window's prefix when the run
// prefixes its constant: the first creation of its variable, of a kind the run prefixes.
void NameWithPrefix(MigrationState& state, size_t k, Prefixing& p) {
  const PbAnyObject& object = state.result.objects[k];
  const Text upper = UpperCase(object.variable);
  if (p.prefix.empty() || !p.named.insert(upper).second) return;
  if (state.first_names[upper] != object.constant) return;
  if (!PrefixedKind(object.kind, state.creations[k].call.function, p.keywords)) return;
  state.user_names[upper] = p.prefix + object.constant;
}

// Names the objects line `i` of form `f` creates, when the line is in a procedure.
void NameObjectsOfLine(MigrationState& state, size_t f, size_t i, bool in_procedure, Prefixing& p) {
  for (const size_t end = state.LineObjectsEnd(f, i, p.next); p.next < end; ++p.next) {
    if (in_procedure) NameWithPrefix(state, p.next, p);
  }
}

// Follows the window lines of one migrated form as the run does in the lines it copies (its
// procedures), naming the objects created there with the window's prefix.
void NameUsesOfForm(MigrationState& state, size_t f, Prefixing& p) {
  const std::vector<PbAnyObject>& objects = state.result.objects;
  const std::vector<Text>& lines = state.result.lines[f];
  while (p.next < objects.size() && objects[p.next].file < f) ++p.next;
  bool in_procedure = false;
  for (size_t i = 0; i < lines.size(); ++i) {
    const pb::ProcedureBounds bounds = pb::ProcedureBoundsOf(lines[i]);
    in_procedure = in_procedure || bounds.starts;
    if (in_procedure) FollowWindowLines(lines[i], p.prefix);
    NameObjectsOfLine(state, f, i, in_procedure, p);
    in_procedure = in_procedure && !bounds.ends;
  }
}

}  // namespace

void MigrationState::Fail(size_t file, size_t line, TextView why) {
  result.error = files[file].path + U":" + Decimal(static_cast<int64_t>(line + 1)) + U": " +
                 Text(why) + U": " + Trim(files[file].lines[line], U" \t");
}

bool MigrationState::LineCreates(size_t f, size_t i) const {
  const std::vector<bool>& lines = creating_lines[f];
  return i < lines.size() && lines[i];
}

bool MigrationState::Migrated(const Text& upper) const {
  return first_names.count(upper) != 0 && still_needed.count(upper) == 0;
}

size_t MigrationState::LineObjectsEnd(size_t f, size_t i, size_t from) const {
  const std::vector<PbAnyObject>& objects = result.objects;
  while (from < objects.size() && objects[from].file == f && objects[from].line == i) ++from;
  return from;
}

bool FindCreations(MigrationState& state) {
  state.creating_lines.resize(state.files.size());
  for (size_t f = 0; f < state.files.size(); ++f) {
    if (state.files[f].common && !FindCreationsInForm(state, f)) return false;
  }
  return true;
}

// Every variable keeps its name as constant, but for its later creations. A constant that exists
// already stops.
bool NameConstants(MigrationState& state) {
  UpperNameSet constants;
  CollectWords(state, state.words, constants);
  std::unordered_map<Text, size_t> seen;
  for (const Creation& creation : state.creations) {
    const Text upper = UpperCase(creation.call.variable);
    const size_t n = ++seen[upper];
    if (n == 1 && constants.count(upper) != 0) {
      state.Fail(creation.file, creation.line,
                 U"the constant #" + creation.call.variable + U" exists already");
      return false;
    }
    state.result.objects.push_back(NameObject(state, creation, upper, n));
  }
  return true;
}

// A generation run writes the window's name in front of the constants of gadgets, menus,
// toolbars and status bars in the form code, and declares them so: the user's files must name
// #Window_0_Button_0 where the form names #Button_0. The window is the one whose lines the run
// follows in the migrated forms' procedures; windows and fonts keep their names.
void NameUsesInUserFiles(MigrationState& state) {
  state.user_names = state.first_names;
  Prefixing p;
  p.keywords = RunKeywords();
  for (size_t f = 0; f < state.files.size(); ++f) {
    if (state.files[f].common) NameUsesOfForm(state, f, p);
  }
}

}  // namespace corvane::pbany
