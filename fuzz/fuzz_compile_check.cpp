// Reads arbitrary bytes as a program of up to four files (Main.pb and A.pb, B.pb, C.pb, which it
// may include) and checks the compile check's problems: each names a file of the program and a
// line within it, and a second check of the same program finds the same.
#include <map>

#include "check/compile_check.h"
#include "fuzz/fuzz_util.h"
#include "platform/text/textfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace corvane;
  const std::vector<std::string_view> parts = fuzz::SplitParts(fuzz::AsBytes(data, size), 4);
  const char* names[] = {"/p/Main.pb", "/p/A.pb", "/p/B.pb", "/p/C.pb"};
  std::map<std::string, LineList> files;
  for (size_t i = 0; i < parts.size(); ++i) files[names[i]] = DecodeLines(parts[i]);
  const SourceReader read = [&files](const std::string& path, LineList& lines) {
    const auto found = files.find(path);
    if (found == files.end()) return false;
    lines = found->second;
    return true;
  };
  CompileCheckOptions options;
  options.procedures = {U"Open_Window_0"};
  options.constants = {U"Window_0"};
  const std::vector<CompileProblem> problems = CheckCompile(names[0], read, options);
  for (const CompileProblem& problem : problems) {
    const auto file = files.find(problem.file);
    FUZZ_CHECK(file != files.end());
    FUZZ_CHECK(problem.line >= 1 && problem.line <= file->second.size());
    FUZZ_CHECK(!CompileProblemText(problem).empty());
  }
  FUZZ_CHECK(CheckCompile(names[0], read, options) == problems);
  return 0;
}
