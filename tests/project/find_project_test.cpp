/*
 * Checks how FindProject resolves a command-line argument against scratch directories, where the
 * argument may be a project file, a folder or a source file beside one. A folder or a source file
 * leads to the folder's single project file, and folders with no project file or several give an
 * error instead. A relative argument is resolved against the working directory.
 */
#include "project/find_project.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "test_util.h"

namespace corvane {
namespace {

using testing::TempDir;
using testing::WriteBytes;

TEST(FindProjectTest, ProjectFileDirectoryOrSourceBesideIt) {
  TempDir dir;
  std::filesystem::create_directory(dir / "one");
  std::filesystem::create_directory(dir / "two");
  std::filesystem::create_directory(dir / "none");
  WriteBytes(dir / "one/App.pbm", "");
  WriteBytes(dir / "one/Main.pb", "");
  WriteBytes(dir / "two/A.pbm", "");
  // The upper-case extension still counts as a project file, so folder "two" holds two of them.
  WriteBytes(dir / "two/B.PBM", "");
  WriteBytes(dir / "two/Main.pb", "");
  WriteBytes(dir / "none/Main.pb", "");
  struct Case {
    std::string argument;
    std::string path;   // found project, or ""
    std::string error;  // part of the error when none is found
  };
  const std::vector<Case> cases = {
      {dir / "one/App.pbm", dir / "one/App.pbm", ""},
      {dir / "one", dir / "one/App.pbm", ""},
      {dir / "one/", dir / "one/App.pbm", ""},
      {dir / "one/Main.pb", dir / "one/App.pbm", ""},
      {dir / "two/A.pbm", dir / "two/A.pbm", ""},
      {dir / "two/Main.pb", "", "holds more than one project file (A.pbm, B.PBM)"},
      {dir / "two", "", "holds more than one project file"},
      {dir / "none/Main.pb", "", "no project file (.pbm) in " + dir / "none/"},
      {dir / "missing.pbm", "",
       "cannot read the project file " + dir / "missing.pbm" + ": No such"},
      {dir / "missing.pb", "", "cannot read " + dir / "missing.pb" + ": No such file or directory"},
  };
  for (const Case& c : cases) {
    const FoundProject found = FindProject(c.argument);
    EXPECT_EQ(found.path, c.path) << c.argument;
    if (c.path.empty()) {
      // Only a fragment of the error is checked, so platform wording after "No such" may vary.
      EXPECT_NE(found.error.find(c.error), std::string::npos) << found.error;
    } else {
      EXPECT_EQ(found.error, "");
    }
  }
}

TEST(FindProjectTest, RelativeArgumentIsMadeAbsolute) {
  TempDir dir;
  WriteBytes(dir / "P.pbm", "");
  const std::filesystem::path saved = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  const FoundProject found = FindProject(".");
  // The working directory is restored before checking, so a failure leaves later tests unaffected.
  std::filesystem::current_path(saved);
  // Both sides are made canonical, so different spellings of the same folder compare equal.
  EXPECT_EQ(std::filesystem::canonical(found.path), std::filesystem::canonical(dir / "P.pbm"));
}

}  // namespace
}  // namespace corvane
