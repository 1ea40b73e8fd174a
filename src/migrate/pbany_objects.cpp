// Finding the objects a form creates with #PB_Any and naming their constants.
#include <unordered_map>

#include "analysis/pb_reader.h"
#include "analysis/prefix.h"
#include "analysis/source_model.h"
#include "migrate/pbany_steps.h"

namespace corvane::pbany {
namespace {

constexpr TextView kUnassignedWindow =
    U"a window opened with #PB_Any must be assigned to a plain variable "
    U"(Window = OpenWindow(#PB_Any, ...)) to be migrated";

// The creations of one line of a form, each with the procedure its statement stands in; false
// (with the error set) when the line cannot be converted.
bool ReadCreations(MigrationState& state, size_t f, size_t i, std::vector<PbAnyCreation>& calls,
                   const std::vector<Text>& procedures) {
  for (size_t k = 0; k < calls.size(); ++k) {
    PbAnyKind kind;
    if (!CreatedKind(calls[k].function, kind)) continue;
    if (calls[k].variable.empty()) {
      if (kind != PbAnyKind::kWindow) continue;  // stays as it is, the run copes with it
      state.Fail(f, i, kUnassignedWindow);
      return false;
    }
    state.creations.push_back({f, i, std::move(calls[k]), kind, procedures[k]});
    state.creating_lines[f].resize(state.files[f].lines.size());
    state.creating_lines[f][i] = true;
  }
  return true;
}

// Reads the statements of `line` into `blocks`; `procedure` follows the procedure open (upper
// case, empty outside), and `procedures` gets it for each call, as it stands at the call's
// statement.
void FollowProcedures(pb::BlockWalk& blocks, TextView line, size_t number, Text& procedure,
                      const std::vector<PbAnyCreation>& calls, std::vector<Text>& procedures) {
  procedures.assign(calls.size(), Text());
  blocks.ReadLine(line, number, [&](const pb::Statement& statement) {
    if (!blocks.InProcedure()) {
      procedure.clear();
    } else if (statement.Opens(pb::Block::kProcedure)) {
      procedure = UpperCase(statement.Piece(statement.head.name));
    }
    for (size_t k = 0; k < calls.size(); ++k) {
      const size_t at = calls[k].function_begin;
      if (at >= statement.span.begin && at < statement.span.end) procedures[k] = procedure;
    }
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

// Every word of every file, in upper case; `constants` gets those written with "#".
void CollectWords(const MigrationState& state, UpperNameSet& words, UpperNameSet& constants) {
  for (const MigrationSource& file : state.files) {
    for (const Text& line : file.lines) {
      pb::ForEachWord(line, 0, pb::CodeEnd(line), [&](size_t b, size_t e) {
        const Text upper = UpperCase(TextView(line).substr(b, e - b));
        if (b > 0 && line[b - 1] == U'#') constants.insert(upper);
        words.insert(upper);
      });
    }
  }
}

// A free variant of the variable's name for its `n`th creation and after: "txt_2".
Text FreeVariant(MigrationState& state, const Text& variable, size_t n) {
  for (;; ++n) {
    Text constant = variable + U"_" + Decimal(static_cast<int64_t>(n));
    if (state.words.insert(UpperCase(constant)).second) return constant;
  }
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

// Follows the window lines of one migrated form as the run does in the lines it copies (its
// procedures), naming the objects created there with the window's prefix; `prefix` and `next`
// (the next object) carry from form to form.
void NameUsesOfForm(MigrationState& state, size_t f, const KeySet& keywords, UpperNameSet& named,
                    Text& prefix, size_t& next) {
  const std::vector<PbAnyObject>& objects = state.result.objects;
  const std::vector<Text>& lines = state.result.lines[f];
  bool in_procedure = false;
  for (size_t i = 0; i < lines.size(); ++i) {
    const pb::ProcedureBounds bounds = pb::ProcedureBoundsOf(lines[i]);
    if (bounds.starts) in_procedure = true;
    if (in_procedure) FollowWindowLines(lines[i], prefix);
    while (next < objects.size() && objects[next].file < f) ++next;
    for (; next < objects.size() && objects[next].file == f && objects[next].line == i; ++next) {
      const PbAnyObject& object = objects[next];
      const Text upper = UpperCase(object.variable);
      if (!in_procedure || prefix.empty() || !named.insert(upper).second) continue;
      if (state.first_names[upper] != object.constant) continue;
      if (!PrefixedKind(object.kind, state.creations[next].call.function, keywords)) continue;
      state.user_names[upper] = prefix + object.constant;
    }
    if (bounds.ends) in_procedure = false;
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

bool FindCreations(MigrationState& state) {
  state.creating_lines.resize(state.files.size());
  for (size_t f = 0; f < state.files.size(); ++f) {
    if (state.files[f].common && !FindCreationsInForm(state, f)) return false;
  }
  return true;
}

// Every variable keeps its name as constant; a variable assigned by a second creation gets a
// free variant for that object ("txt" and "txt_2"). A constant that exists already stops.
bool NameConstants(MigrationState& state) {
  UpperNameSet constants;
  CollectWords(state, state.words, constants);
  std::unordered_map<Text, size_t> seen;
  for (const Creation& creation : state.creations) {
    const Text& variable = creation.call.variable;
    const Text upper = UpperCase(variable);
    PbAnyObject object{variable, variable, creation.kind, creation.file, creation.line};
    if (seen[upper]++ == 0) {
      if (constants.count(upper) != 0) {
        state.Fail(creation.file, creation.line, U"the constant #" + variable + U" exists already");
        return false;
      }
      state.first_names[upper] = object.constant;
    } else {
      state.repeated.insert(upper);
      object.constant = FreeVariant(state, variable, seen[upper]);
    }
    state.result.objects.push_back(std::move(object));
  }
  return true;
}

// A generation run writes the window's name in front of the constants of gadgets, menus,
// toolbars and status bars in the form code, and declares them so: the user's files must name
// #Window_0_Button_0 where the form names #Button_0. The window is the one whose lines the run
// follows in the migrated forms' procedures; windows and fonts keep their names.
void NameUsesInUserFiles(MigrationState& state) {
  state.user_names = state.first_names;
  const KeySet keywords = RunKeywords();
  UpperNameSet named;
  Text prefix;
  size_t next = 0;
  for (size_t f = 0; f < state.files.size(); ++f) {
    if (state.files[f].common) NameUsesOfForm(state, f, keywords, named, prefix, next);
  }
}

}  // namespace corvane::pbany
