// The compile check of a whole run's output: the written project read as a compiler would.
#pragma once

#include <string>

#include "analysis/pb_reader.h"
#include "check/compile_check.h"
#include "platform/text/textfile.h"
#include "test_util.h"

namespace corvane::testing {

// The problems of the program that starts at `dir`Main.pb, as "file:line: text" with `dir` cut
// from the file names. The constants the generated files name must be declared, but for the
// language's own (#PB_..., #True ...).
inline Lines CompileProblemsOf(const std::string& dir) {
  CompileCheckOptions options;
  for (const char* generated :
       {"Main.pb", "EventMain.pb", "EventMenu.pb", "EventGadget.pb", "EventWindow.pb"}) {
    TextFile file;
    if (!ReadTextFile(dir + generated, file)) continue;
    for (Text& name : ConstantsNamedIn(file.lines)) {
      if (!pb::IsLanguageConstant(name)) options.constants.push_back(std::move(name));
    }
  }
  Lines problems;
  for (CompileProblem& problem : CheckCompileOnDisk(dir + "Main.pb", options)) {
    if (problem.file.starts_with(dir)) problem.file.erase(0, dir.size());
    problems.push_back(FormatCompileProblem(problem));
  }
  return problems;
}

}  // namespace corvane::testing
