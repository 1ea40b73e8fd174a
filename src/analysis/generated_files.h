// The files a run writes into the project directory, and the test that keeps a common file from
// being one of them (the run would replace the user's form with generated code).
#pragma once

#include <span>
#include <string>

namespace corvane {

// The names of every file a run may write into the project directory, in the order it writes them
// ("LoadLanguage.pb" and "Catalog" only with the multi-language switch).
std::span<const char* const> GeneratedFileNames();

// The name of the generated file that `path` is in `project_dir` (absolute, with its trailing
// "/"): the same path, or the same existing file reached another way. "" when it is none of them.
std::string GeneratedFileAt(const std::string& path, const std::string& project_dir);

}  // namespace corvane
