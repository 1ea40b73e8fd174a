/*
 * Names the files a run writes, and says which of them a given path is within the project
 * directory.
 */
#include "analysis/generated_files.h"

#include "analysis/file_names.h"
#include "platform/fs/fs.h"

namespace corvane {

namespace {

constexpr const char* kGeneratedFileNames[] = {
    kMainFileName,        kCommonFileName,      kEventMainFileName,    kEventMenuFileName,
    kEventGadgetFileName, kEventWindowFileName, kLoadLanguageFileName, kCatalogFileName,
};

}  // namespace

std::span<const char* const> GeneratedFileNames() { return kGeneratedFileNames; }

std::string GeneratedFileAt(const std::string& path, const std::string& project_dir) {
  const std::string absolute = AbsolutePath(path);
  for (const char* name : kGeneratedFileNames) {
    const std::string target = project_dir + name;
    // The text test covers a target not yet on disk; SameFile covers the same existing file
    // reached by another path.
    if (absolute == target || SameFile(absolute, target)) return name;
  }
  return "";
}

}  // namespace corvane
