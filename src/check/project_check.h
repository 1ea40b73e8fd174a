// After a run has written its files: reads the written project as the compiler would and says
// what keeps it from compiling, one log note per problem.
#pragma once

#include <string>
#include <vector>

#include "analysis/source_model.h"
#include "check/compile_check.h"
#include "platform/text/text.h"

namespace corvane {

// The names a common file declares itself, as the run read it before writing anything.
struct CommonFileNames {
  Text path;
  DeclaredNames names;
};

// The " -> Note: ..." lines for the project a run wrote into `dir` (absolute, ending in "/"), read
// from its Main.pb on, the generated files as the run made them (LoadLanguage.pb only when
// `language_written`), any other file from disk: the form code opens no window; Main.pb calls an
// Open_ procedure that is not defined; a constant of the project's objects or one that a common
// file declares is named but not declared; a procedure that a common file defines or declares is
// called but not defined; blocks that do not balance.
// Constants and procedures that neither the project nor its common files declare are taken as the
// language's or the operating system's. None for a project that holds together.
// What a common file declares is taken from `read_names` when it holds the file's path, else read
// from disk.
std::vector<Text> ProjectProblemNotes(const SourceModel& model, const std::string& dir,
                                      bool language_written,
                                      const std::vector<CommonFileNames>& read_names);

}  // namespace corvane
