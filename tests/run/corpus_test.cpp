// Real form files (the bundled ones, and the shared corpus's when it is there) through whole runs:
// every form file runs to an end, and every designer-made form file gives a project that generates
// cleanly and stays put on a second run, under the switch sets that change the most.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <sstream>

#include "cli/cli.h"
#include "compile_check_util.h"
#include "corpus_util.h"
#include "test_util.h"

namespace corvane {
namespace {

namespace fs = std::filesystem;

using testing::CorpusFiles;

std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// A form file as the designer writes it: extension ".pbf", at least one window, and every window
// opened with a constant (not #PB_Any) inside a `Procedure Open...`.
bool IsDesignerForm(const fs::path& file) {
  if (Upper(file.extension().string()) != ".PBF") return false;
  std::istringstream lines(testing::ReadBytes(file.string()));
  std::string head;
  int windows = 0;
  for (std::string line; std::getline(lines, line);) {
    const std::string upper = Upper(line);
    const size_t text = upper.find_first_not_of(" \t");
    if (text == std::string::npos || upper[text] == ';') continue;
    if (upper.compare(text, 10, "PROCEDURE ") == 0) head = upper.substr(text);
    if (upper.find("OPENWINDOW(") != std::string::npos) {
      if (upper.find("OPENWINDOW(#") == std::string::npos ||
          upper.find("OPENWINDOW(#PB_ANY") != std::string::npos ||
          head.compare(0, 14, "PROCEDURE OPEN") != 0) {
        return false;
      }
      ++windows;
    }
    if (upper.find("ENDPROCEDURE") != std::string::npos) head.clear();
  }
  return windows > 0;
}

int Generate(const std::string& project, std::vector<std::string> extra, std::string* log) {
  std::vector<std::string> args = {"generate", project, "--unbound", "continue"};
  args.insert(args.end(), extra.begin(), extra.end());
  std::ostringstream out, err;
  const int status = CliMain(args, out, err);
  if (log != nullptr) *log = out.str();
  return status;
}

// Copies `file` into `dir` and makes a project naming it.
void MakeProject(const testing::TempDir& dir, const fs::path& file) {
  fs::copy_file(file, dir / file.filename().string());
  std::ostringstream out, err;
  ASSERT_EQ(CliMain({"init", dir / "project.pbm", dir / file.filename().string()}, out, err),
            kExitReady);
}

// Every file the run wrote, by path, except the backup copies (which hold the previous run).
std::map<std::string, std::string> ProjectFiles(const std::string& dir) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    const std::string rel = fs::relative(entry.path(), dir).generic_string();
    if (!entry.is_regular_file() || rel.rfind("Backup/", 0) == 0) continue;
    files[rel] = testing::ReadBytes(entry.path().string());
  }
  return files;
}

// The written project holds together, read as a compiler would (blocks balance, every called
// procedure and every named constant defined).
void ExpectProjectCompiles(const std::string& dir) {
  EXPECT_EQ(testing::CompileProblemsOf(dir), testing::Lines{});
}

// The log's notes that say the written project will not compile.
std::vector<std::string> CompileNotes(const std::string& log) {
  std::vector<std::string> notes;
  std::istringstream lines(log);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind(" -> Note: will not compile: ", 0) == 0 ||
        line.find("opens no window") != std::string::npos) {
      notes.push_back(line);
    }
  }
  return notes;
}

// Forms that create gadgets with a function the run does not know, and that function: the first
// run names it in a note, and with it in the user gadget list the project compiles. None today:
// the forms' ScintillaGadget, FrameGadget and WebViewGadget are known functions.
const std::map<std::string, std::string> kUnknownGadgetFunctions = {};

TEST(CorpusTest, EveryFormFileRunsToAnEnd) {
  const std::vector<fs::path> files = CorpusFiles();
  FAIL_WITHOUT_CORPUS(files);
  const std::vector<std::vector<std::string>> variants = {
      {},
      {"--switch", "Multilang=1", "--switch", "Image_Include=1", "--switch", "UseCallFast=0",
       "--switch", "MacMenuEvents=0", "--switch", "Utf8=0"},
  };
  for (const fs::path& file : files) {
    for (const auto& variant : variants) {
      SCOPED_TRACE(file.filename().string());
      testing::TempDir dir;
      MakeProject(dir, file);
      // Twice: the second run reads back what the first one wrote. A run without a note that the
      // project will not compile must have written one that does.
      for (int run = 0; run < 2; ++run) {
        std::string log;
        const int status = Generate(dir / "project.pbm", variant, &log);
        EXPECT_TRUE(status == kExitReady || status == kExitCancel || status == kExitFailures)
            << status;
        EXPECT_EQ(status == kExitFailures, !CompileNotes(log).empty()) << log;
        if (status == kExitReady) ExpectProjectCompiles(dir.path());
      }
    }
  }
}

// Every bundled form is named in its folder's SOURCES.tsv, which names no file that is not there,
// and has its licence beside it.
TEST(CorpusTest, BundledFormsSayWhereTheyComeFromAndCarryTheirLicence) {
  for (const auto& project : fs::directory_iterator(testing::BundledFormsRoot())) {
    SCOPED_TRACE(project.path().filename().string());
    bool licence = false;
    for (const auto& entry : fs::directory_iterator(project.path())) {
      licence |= entry.path().filename().string().rfind("LICENSE", 0) == 0;
    }
    EXPECT_TRUE(licence);
    std::set<std::string> named;
    std::istringstream rows(testing::ReadBytes((project.path() / "SOURCES.tsv").string()));
    std::string row;
    std::getline(rows, row);  // the column names
    while (std::getline(rows, row)) {
      const std::string file = row.substr(0, row.find('\t'));
      named.insert(file);
      EXPECT_TRUE(fs::exists(project.path() / file)) << row;
    }
    for (const fs::path& form : testing::PureBasicFilesIn(project.path())) {
      EXPECT_EQ(named.count(form.filename().string()), 1u) << form;
    }
  }
}

// Every switch of a set is given, so the project file's defaults play no part.
std::vector<std::string> SwitchArgs(const std::map<std::string, int>& on) {
  static const char* const kKeys[] = {"Parend",     "PB_Ignore",   "Multilang", "Image_Include",
                                      "Image_Null", "UseCallFast", "Utf8",      "MacMenuEvents"};
  std::vector<std::string> args;
  for (const char* key : kKeys) {
    args.push_back("--switch");
    args.push_back(std::string(key) + "=" + (on.count(key) != 0 ? "1" : "0"));
  }
  return args;
}

TEST(CorpusTest, DesignerFormsGenerateAndASecondRunChangesNothing) {
  std::vector<fs::path> forms;
  for (const fs::path& file : CorpusFiles()) {
    if (IsDesignerForm(file)) forms.push_back(file);
  }
  FAIL_WITHOUT_CORPUS(forms);
  const std::vector<std::pair<std::string, std::vector<std::string>>> switch_sets = {
      {"Select style, Multilang", SwitchArgs({{"Multilang", 1}})},
      {"table style, Image_Null", SwitchArgs({{"UseCallFast", 1}, {"Image_Null", 1}})},
      {"table style, Parend, PB_Ignore",
       SwitchArgs({{"UseCallFast", 1}, {"Parend", 1}, {"PB_Ignore", 1}})},
  };
  for (const fs::path& form : forms) {
    for (const auto& [name, switches] : switch_sets) {
      SCOPED_TRACE(form.filename().string() + " / " + name);
      testing::TempDir dir;
      MakeProject(dir, form);
      std::vector<std::string> args = switches;
      std::string log;
      const auto unknown = kUnknownGadgetFunctions.find(form.filename().string());
      if (unknown != kUnknownGadgetFunctions.end()) {
        ASSERT_EQ(Generate(dir / "project.pbm", args, &log), kExitFailures) << log;
        const std::vector<std::string> notes = CompileNotes(log);
        ASSERT_FALSE(notes.empty()) << log;
        for (const std::string& note : notes) {
          EXPECT_NE(note.find("; " + unknown->second +
                              " is not a known gadget function: add it to the user gadget list"),
                    std::string::npos)
              << note;
        }
        const std::string list = dir / "UserList.INI";
        testing::WriteBytes(list, "[USERGADGET]\n" + unknown->second + "\n");
        args.insert(args.end(), {"--user-gadgets", list});
      }
      ASSERT_EQ(Generate(dir / "project.pbm", args, &log), kExitReady) << log;
      EXPECT_NE(log.find("\nReady.\n"), std::string::npos) << log;
      EXPECT_EQ(CompileNotes(log), std::vector<std::string>{});
      ExpectProjectCompiles(dir.path());
      const auto first = ProjectFiles(dir.path());
      ASSERT_EQ(Generate(dir / "project.pbm", args, &log), kExitReady) << log;
      const auto second = ProjectFiles(dir.path());
      for (const auto& [path, bytes] : first) {
        const auto again = second.find(path);
        ASSERT_NE(again, second.end()) << path << " vanished on the second run";
        EXPECT_EQ(again->second, bytes) << path << " changed on the second run";
      }
      EXPECT_EQ(second.size(), first.size()) << "the second run wrote other files";
    }
  }
}

}  // namespace
}  // namespace corvane
