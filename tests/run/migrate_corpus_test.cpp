// Every real form (bundled, and the shared corpus's when it is there) goes through "migrate": the
// forms whose windows are opened with #PB_Any come out as constants forms that generate without a
// stop; any other form ends with one line that says why.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>

#include "check/compile_check.h"
#include "cli/cli.h"
#include "cli/run_cli.h"
#include "corpus_util.h"
#include "platform/text/textfile.h"
#include "test_util.h"

namespace corvane {
namespace {

namespace fs = std::filesystem;
using testing::ReadBytes;

using testing::RunCli;
using Result = testing::CliResult;

size_t CountLines(const std::string& text) { return std::count(text.begin(), text.end(), '\n'); }

// What the generated project must declare for a migrated form: every constant of the form's
// enumerations (prefixed or not, the project declares what it uses), and an Open_ procedure for
// every window.
CompileCheckOptions FormExpectations(const std::string& form) {
  CompileCheckOptions options;
  TextFile file;
  if (!ReadTextFile(form, file)) return options;
  bool windows = false;
  for (const Line& stored : file.lines) {
    const Text line = Trim(stored.text(), U" \t");
    const Text upper = UpperCase(line);
    if (upper.starts_with(U"ENUMERATION")) windows = upper == U"ENUMERATION FORMWINDOW";
    if (line.empty() || line[0] != U'#') continue;
    size_t end = 1;
    while (end < line.size() &&
           (std::isalnum(static_cast<int>(line[end] & 0x7f)) || line[end] == U'_')) {
      ++end;
    }
    const Text name = line.substr(1, end - 1);
    if (UpperCase(name).starts_with(U"PB_")) continue;  // the language's own
    options.constants.push_back(name);
    if (windows) options.procedures.push_back(U"Open_" + name);
  }
  return options;
}

TEST(MigrateCorpusTest, PbAnyFormsMigrateAndGenerateOthersSayWhy) {
  const std::vector<fs::path> files = testing::CorpusFiles();
  FAIL_WITHOUT_CORPUS(files);
  std::set<std::string> stopped, migrated;
  size_t bundled_stops = 0;
  for (const fs::path& file : files) {
    const std::string name = file.filename().string();
    SCOPED_TRACE(name);
    testing::TempDir dir;
    fs::copy_file(file, dir / name);
    fs::permissions(dir / name, fs::perms::owner_write, fs::perm_options::add);
    ASSERT_EQ(RunCli({"init", dir / "project.pbm", dir / name}).status, kExitReady);
    const Result before = RunCli({"generate", dir / "project.pbm", "--unbound", "continue"});
    const bool stops = before.out.find("#PB_Any', Not supported. Stop!") != std::string::npos;
    if (stops) {
      stopped.insert(name);
      bundled_stops += testing::IsBundledForm(file);
    }

    const Result r = RunCli({"migrate", dir / "project.pbm"});
    if (r.status == kExitUsage) {
      EXPECT_EQ(CountLines(r.err), 1u) << r.err;
      continue;
    }
    ASSERT_TRUE(r.status == kExitReady || r.status == kExitFailures) << r.status << r.err;
    if (r.out.find("Nothing to migrate") != std::string::npos) {
      EXPECT_EQ(CountLines(r.out), 1u) << r.out;
      EXPECT_FALSE(stops);
      continue;
    }
    migrated.insert(name);
    // Today's gadget functions (FrameGadget, ScintillaGadget) need no user gadget list.
    const Result after = RunCli({"generate", dir / "project.pbm", "--unbound", "continue"});
    EXPECT_EQ(after.out.find("#PB_Any', Not supported. Stop!"), std::string::npos) << after.out;
    if (fs::path(name).extension() != ".pbf") {
      // Program code in a common file may use gadgets where the generation does not follow them;
      // the run then says so and ends with 3.
      EXPECT_TRUE(after.status == kExitReady || after.status == kExitFailures) << after.err;
    } else {
      // A designer form: the project holds together, as the run's own check and ours say.
      EXPECT_EQ(after.status, kExitReady) << after.out << after.err;
      for (const CompileProblem& problem :
           CheckCompileOnDisk(dir / "Main.pb", FormExpectations(dir / name))) {
        ADD_FAILURE() << FormatCompileProblem(problem);
      }
    }
    // Migrated once, the form has nothing left to migrate.
    const Result again = RunCli({"migrate", dir / "project.pbm"});
    EXPECT_NE(again.out.find("Nothing to migrate"), std::string::npos) << again.out << again.err;
  }
  // Every designer form that stopped now generates.
  for (const std::string& name : stopped) {
    if (fs::path(name).extension() == ".pbf") {
      EXPECT_EQ(migrated.count(name), 1u) << name;
    }
  }
  // The bundled forms hold two that open their windows with #PB_Any; with the shared corpus there
  // are at least 15 in all.
  EXPECT_GE(bundled_stops, 2u);
  if (testing::SharedCorpusPresent()) {
    EXPECT_GE(stopped.size(), 15u);
  }
}

}  // namespace
}  // namespace corvane
