// The steps of a #PB_Any migration and the state they hand on: finding the creations and naming
// their constants (pbany_objects.cpp), rewriting the uses (migrate_pbany.cpp), declaring the
// constants in the forms (pbany_forms.cpp).
#pragma once

#include <cstddef>
#include <vector>

#include "analysis/pb_reader.h"
#include "migrate/migrate_pbany.h"
#include "pbany/pb_any.h"
#include "platform/text/text.h"

namespace corvane::pbany {

struct Creation {
  size_t file = 0;
  size_t line = 0;
  PbAnyCreation call;
  PbAnyKind kind = PbAnyKind::kGadget;
  Text procedure;  // upper case name of the procedure it stands in, if any
};

struct MigrationState {
  explicit MigrationState(const std::vector<MigrationSource>& sources) : files(sources) {
    result.lines.resize(files.size());
    result.changed.assign(files.size(), false);
  }

  // Stops the migration: `why`, with the file, line and text of the statement at fault.
  void Fail(size_t file, size_t line, TextView why);
  // Whether line `i` of file `f` creates an object.
  bool LineCreates(size_t f, size_t i) const;
  // Whether the variable (upper case) became a constant everywhere.
  bool Migrated(const Text& upper) const;
  // The end of the objects from `from` on that line `i` of file `f` creates (the objects are in
  // the order of files and lines).
  size_t LineObjectsEnd(size_t f, size_t i, size_t from) const;

  const std::vector<MigrationSource>& files;
  Migration result;
  std::vector<Creation> creations;                // in step with result.objects
  std::vector<std::vector<bool>> creating_lines;  // per file: lines holding a creation
  UpperNameSet words;                             // every identifier of every file
  PbAnyNames first_names;
  PbAnyNames user_names;  // the names the user's files get
  UpperNameSet repeated;
  UpperNameSet still_needed;
};

// The word at line[at, end), in upper case.
inline Text UpperWordAt(TextView line, size_t at, size_t end) {
  return UpperCase(line.substr(at, pb::WordEnd(line, at, end) - at));
}

// Finds the creations with #PB_Any in the forms; false (with the error set) when a form cannot be
// converted.
bool FindCreations(MigrationState& state);

// Names the constants of the creations; false (with the error set) when one exists already.
bool NameConstants(MigrationState& state);

// The names the user's files get, once the forms are rewritten.
void NameUsesInUserFiles(MigrationState& state);

// The form's Global lines lose the migrated variables, and the constants are declared in the
// designer's enumerations.
void FinishForm(MigrationState& state, size_t f);

}  // namespace corvane::pbany
