/*
 * Tests the project file. WriteProject turns the host's common-file list, the model's ID lists and
 * the switches into sectioned text, and ReadProject parses that text back into the host, model and
 * state. Each test builds a PlainProjectHost, a SourceModel and a ProjectState, then makes one
 * call against a file in a TempDir. It then checks the bytes on disk, the lists, the ProjectSaved
 * and ProjectHasFile flags, and any message the host received. The path tests check how
 * common-file entries are stored relative to the project's directory and resolved back, including
 * through symlinks.
 */
#include "project/project_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "test_util.h"

namespace corvane {
namespace {

using testing::ReadBytes;
using testing::TempDir;
using testing::WriteBytes;

// Filesystem paths are UTF-8 strings, while the project API takes Text, so every path goes through
// this conversion.
Text PathText(const std::string& path) { return FromUtf8(path); }

Switches DefaultSwitches() {
  Switches s;
  // Each switch is set through its member pointer in kSwitchTable, so the [SWITCH] block in
  // kExample is exactly what the table's defaults produce.
  for (const SwitchInfo& info : kSwitchTable) s.*info.member = info.settings_default;
  return s;
}

// Every section appears in a fixed order and ends with an empty line, even when it has no entries.
// Gadget lines hold only the name, not the function stored beside it in ListGadgetID.
const char kExample[] =
    "[FILES]\n/Users/dev/app/WindowMain.pbf\n/Users/dev/app/Dialogs.pb\n\n"
    "[SWITCH]\nParend=1\nPB_Ignore=1\nMultilang=0\nImage_Include=0\nImage_Null=0\n"
    "UseCallFast=1\nUtf8=1\nMacMenuEvents=1\n\n"
    "[WINDOW]\nWindow_Main\n\n[MENU]\n\n[MENUITEM]\nWindow_Main_MenuItem_Open\n\n"
    "[STATUSBAR]\n\n[TOOLBAR]\n\n[GADGET]\nWindow_Main_Button_Ok\nWindow_Main_String_Name\n\n";

TEST(ProjectFileTest, WritesCurrentListsInExactFormat) {
  TempDir dir;
  PlainProjectHost host;
  host.files = {U"/Users/dev/app/WindowMain.pbf", U"/Users/dev/app/Dialogs.pb"};
  SourceModel model;
  model.ListWindowID = {U"Window_Main"};
  model.ListMenuItemID = {U"Window_Main_MenuItem_Open"};
  model.ListGadgetID = {{U"Window_Main_Button_Ok", U"BUTTONGADGET"},
                        {U"Window_Main_String_Name", U"STRINGGADGET"}};
  // "Stale" sits only in the old list, and kWriteCurrentLists writes the current lists, so
  // [WINDOW] in kExample holds Window_Main alone.
  model.ListOldWindowID = {U"Stale"};
  ProjectState state;
  state.switches = DefaultSwitches();
  state.ProjectSaved = 0;

  // A return of 1 means the file was written, and the write also sets the two state flags checked
  // below.
  ASSERT_EQ(WriteProject(host, model, state, PathText(dir / "p.pbm"), kWriteCurrentLists), 1);
  EXPECT_EQ(ReadBytes(dir / "p.pbm"), kExample);
  EXPECT_EQ(state.ProjectSaved, 1);
  EXPECT_EQ(state.ProjectHasFile, 1);
  EXPECT_TRUE(host.messages.empty());
}

TEST(ProjectFileTest, WriteAndReadBackRestoresEverything) {
  TempDir dir;
  PlainProjectHost host;
  // The list holds a duplicate and a name with a space and non-ASCII letters, so the read-back
  // also proves duplicates are kept and the UTF-8 text round-trips.
  host.files = {U"/a/Form.pbf", U"/b/Zwei Wörter.pb", U"/a/Form.pbf"};
  SourceModel model;
  model.ListOldWindowID = {U"Window_0", U"Window_1"};
  model.ListOldMenuID = {U"Window_0_Menu"};
  model.ListOldMenuItemID = {U"Window_0_Open", U"Window_0_Quit"};
  model.ListOldStatusBarID = {U"Window_0_StatusBar"};
  model.ListOldToolBarID = {U"Window_0_ToolBar"};
  model.ListOldGadgetID = {U"Window_0_Button_0", U"Window_1_Text_0"};
  ProjectState state;
  // The values are mixed rather than all equal, so a key read into the wrong member fails the
  // comparison below.
  state.switches = {0, 1, 1, 0, 1, 0, 1, 0};
  ASSERT_EQ(WriteProject(host, model, state, PathText(dir / "p.pbm"), kWriteOldLists), 1);

  PlainProjectHost read_host;
  // Both lists start non-empty, so the checks below prove that ReadProject replaces the files and
  // empties ListReplace instead of appending.
  read_host.files = {U"left over"};
  SourceModel read_model;
  read_model.ListReplace = {{U"a", U"b", 1}};
  ProjectState read_state;
  ASSERT_EQ(ReadProject(read_host, read_model, read_state, PathText(dir / "p.pbm")), 1);
  EXPECT_EQ(read_host.files, host.files);
  EXPECT_EQ(read_host.log_clears, 1);
  EXPECT_EQ(read_model.ListOldWindowID, model.ListOldWindowID);
  EXPECT_EQ(read_model.ListOldMenuID, model.ListOldMenuID);
  EXPECT_EQ(read_model.ListOldMenuItemID, model.ListOldMenuItemID);
  EXPECT_EQ(read_model.ListOldStatusBarID, model.ListOldStatusBarID);
  EXPECT_EQ(read_model.ListOldToolBarID, model.ListOldToolBarID);
  EXPECT_EQ(read_model.ListOldGadgetID, model.ListOldGadgetID);
  EXPECT_TRUE(read_model.ListReplace.empty());
  for (const SwitchInfo& info : kSwitchTable) {
    // The key's length is streamed to tell which table entry failed.
    EXPECT_EQ(read_state.switches.*info.member, state.switches.*info.member) << info.key.size();
  }
  EXPECT_EQ(read_state.ProjectHasFile, 1);
  EXPECT_EQ(read_state.ProjectSaved, 1);
}

struct ReadCase {
  const char* name;
  std::string bytes;
  std::vector<Text> files;
  int64_t parend;     // SwitchParend after reading; it starts at 5
  int64_t pb_ignore;  // SwitchPBIgnore after reading; it starts at 5
  std::vector<Text> windows;
};

TEST(ProjectFileTest, ReadingRules) {
  // A switch still at 5 means the line set nothing, and a files entry that is not absolute comes
  // back joined to the project file's directory, written as $DIR here. In the first case "stray"
  // follows the empty line, so it lands in no section and is dropped. In the semicolon case
  // "PB_;Ignore=;1;" loses its semicolons to "PB_Ignore=1", so PB_Ignore reads 1.
  const std::vector<ReadCase> cases = {
      {"files section keeps any text until the empty line",
       "[FILES]\n  spaced  \n;comment\nx=y\n\nstray\n",
       {U"$DIR/  spaced  ", U"$DIR/;comment", U"$DIR/x=y"},
       5,
       5,
       {}},
      {"line after an empty line belongs to no section",
       "[WINDOW]\nW1\n\nW2\n[WINDOW]\nW3\n",
       {},
       5,
       5,
       {U"W1", U"W3"}},
      {"blanks around = set nothing", "[SWITCH]\nParend = 0\nPB_Ignore =0\n", {}, 5, 5, {}},
      {"semicolons are removed before the split",
       "[SWITCH]\n;Parend=0\nPB_;Ignore=;1;\n",
       {},
       0,
       1,
       {}},
      {"only the text between the first and second = counts",
       "[SWITCH]\nParend=1=0\n",
       {},
       1,
       5,
       {}},
      {"non-numbers read 0, leading digits count",
       "[SWITCH]\nParend=abc\nPB_Ignore=12x\n",
       {},
       0,
       12,
       {}},
      {"a key without = reads 0", "[SWITCH]\nParend\n", {}, 0, 5, {}},
      {"headers are case-sensitive", "[switch]\nParend=0\n[window]\nW\n", {}, 5, 5, {}},
      {"CR and CRLF end lines",
       "[FILES]\r\n/a.pb\r/b.pb\n\r\n[WINDOW]\rW\r",
       {U"/a.pb", U"/b.pb"},
       5,
       5,
       {U"W"}},
      {"a UTF-8 byte order mark is skipped",
       "\xEF\xBB\xBF[FILES]\n/a.pbf\n\n[SWITCH]\nParend=0\n",
       {U"/a.pbf"},
       0,
       5,
       {}},
      {"empty file", "", {}, 5, 5, {}},
  };
  TempDir dir;
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.name);
    WriteBytes(dir / "odd.pbm", c.bytes);
    PlainProjectHost host;
    SourceModel model;
    ProjectState state;
    // 5 is the untouched marker that the expected values are compared with.
    state.switches.SwitchParend = 5;
    state.switches.SwitchPBIgnore = 5;
    // Every case, even the empty file, must read successfully; malformed lines are skipped, not
    // errors.
    ASSERT_EQ(ReadProject(host, model, state, PathText(dir / "odd.pbm")), 1);
    std::vector<Text> files = c.files;
    for (Text& file : files) {
      // The expected relative entries are rebuilt from the temporary directory, where the project
      // file lies.
      if (file.starts_with(U"$DIR/")) file = FromUtf8(dir.path()) + file.substr(5);
    }
    EXPECT_EQ(host.files, files);
    EXPECT_EQ(state.switches.SwitchParend, c.parend);
    EXPECT_EQ(state.switches.SwitchPBIgnore, c.pb_ignore);
    EXPECT_EQ(ToTexts(model.ListOldWindowID), c.windows);
  }
}

// The paths are tidied where the file system agrees: "inner" is a symlink to another folder, so
// "inner/.." is not the project directory, and tidying it away named a file that is not there.
TEST(ProjectFileTest, CommonFilePathsInTheProjectFile) {
#ifdef _WIN32
  // The cases need symlinks, so they are skipped on Windows.
  GTEST_SKIP() << "symlinks";
#endif
  TempDir dir;
  std::filesystem::create_directories(dir / "p/app");
  std::filesystem::create_directories(dir / "p/shared/sub");
  std::filesystem::create_symlink(dir / "p/shared/sub", dir / "p/app/inner");
  // On disk "link/.." is p/shared, not p, so a path through it must be kept as written.
  std::filesystem::create_symlink(dir / "p/shared/sub", dir / "p/link");
  const Text project = PathText(dir / "p/app/x.pbm");
  // "$" is the temporary directory.
  const auto in_dir = [&dir](const std::string& path) {
    // Only strings starting with "$/" are placed under the temporary directory; other strings pass
    // through unchanged.
    return path.starts_with("$/") ? dir / path.substr(2) : path;
  };
  const struct {
    std::string entry;  // in the project file $/p/app/x.pbm
    std::string path;   // as the common-file list holds it
  } read_cases[] = {
      {"Form.pbf", "$/p/app/Form.pbf"},         {"./forms/./A.pbf", "$/p/app/forms/A.pbf"},
      {"../shared/B.pbf", "$/p/shared/B.pbf"},  {"inner/../B.pbf", "$/p/app/inner/../B.pbf"},
      {"/elsewhere/C.pbf", "/elsewhere/C.pbf"}, {"C:\\forms\\D.pbf", "C:\\forms\\D.pbf"},
  };
  // Relative entries are joined to p/app, with "." steps dropped and ".." collapsed except after a
  // symlink. Absolute and drive-letter paths come back unchanged.
  for (const auto& c : read_cases) {
    EXPECT_EQ(ToUtf8(ResolveCommonFilePath(T(c.entry), project)), in_dir(c.path)) << c.entry;
  }
  const struct {
    std::string path;
    std::string entry;
  } write_cases[] = {
      {"$/p/app/Form.pbf", "Form.pbf"},
      {"$/p/app/forms/A.pbf", "forms/A.pbf"},
      {"$/p/app/../app/E.pbf", "E.pbf"},
      {"$/p/shared/B.pbf", "$/p/shared/B.pbf"},
      {"$/p/app/../shared/./B.pbf", "$/p/shared/B.pbf"},
      {"$/p/app/inner/../B.pbf", "inner/../B.pbf"},
      {"$/p/link/../Form.pbf", "$/p/link/../Form.pbf"},
      {"$/p/application/F.pbf", "$/p/application/F.pbf"},  // a longer name is not the directory
      {"$/p/app", "$/p/app"},
      {"G.pbf", "G.pbf"},
      {"C:\\forms\\..\\D.pbf", "C:\\forms\\..\\D.pbf"},
  };
  // Only a path inside p/app, once tidied where no symlink intervenes, is stored relative.
  // "$/p/app/../shared/./B.pbf" tidies to p/shared/B.pbf, which lies outside, so it is stored full
  // but tidied. The directory itself and an already relative name stay as given.
  for (const auto& c : write_cases) {
    EXPECT_EQ(ToUtf8(StoredCommonFilePath(T(in_dir(c.path)), project)), in_dir(c.entry)) << c.path;
  }
}

// Relative entries were handed on as they were read, so after "Save As" into another directory
// the project named files that are not there; and full paths tied a copied project to the forms
// of the original.
TEST(ProjectFileTest, CommonFilesFollowTheProjectFile) {
  TempDir dir;
  std::filesystem::create_directories(dir / "a/forms");
  std::filesystem::create_directories(dir / "b");
  const Text outside = U"/elsewhere/Lib.pbf";
  // One entry is relative to a/ and the other is an absolute path outside the temporary directory.
  WriteBytes(dir / "a/app.pbm", "[FILES]\nforms/Form.pbf\n" + ToUtf8(outside) + "\n\n");
  PlainProjectHost host;
  SourceModel model;
  ProjectState state;
  ASSERT_EQ(ReadProject(host, model, state, PathText(dir / "a/app.pbm")), 1);
  const Text form = PathText(dir / "a/forms/Form.pbf");
  EXPECT_EQ(host.files, (std::vector<Text>{form, outside}));

  ASSERT_EQ(WriteProject(host, model, state, PathText(dir / "b/app.pbm"), kWriteOldLists), 1);
  // rfind with position 0 can only match at the start, so this checks that the written file begins
  // with this [FILES] section, holding full paths now that the project lives in b/.
  EXPECT_EQ(ReadBytes(dir / "b/app.pbm")
                .rfind("[FILES]\n" + ToUtf8(form) + "\n" + ToUtf8(outside) + "\n\n", 0),
            0u);
  PlainProjectHost moved;
  ASSERT_EQ(ReadProject(moved, model, state, PathText(dir / "b/app.pbm")), 1);
  EXPECT_EQ(moved.files, host.files);

  // Saving back into a/ makes the form relative again, while the outside path stays full.
  ASSERT_EQ(WriteProject(moved, model, state, PathText(dir / "a/copy.pbm"), kWriteOldLists), 1);
  EXPECT_EQ(ReadBytes(dir / "a/copy.pbm").rfind("[FILES]\nforms/Form.pbf\n" + ToUtf8(outside), 0),
            0u);
}

TEST(ProjectFileTest, EmptyCommonFileListWritesNothing) {
  TempDir dir;
  PlainProjectHost host;
  SourceModel model;
  ProjectState state;
  state.ProjectSaved = 0;
  // With no common files the write returns 0 and leaves no file, no message and no change to
  // ProjectSaved.
  EXPECT_EQ(WriteProject(host, model, state, PathText(dir / "p.pbm"), kWriteOldLists), 0);
  EXPECT_FALSE(testing::Exists(dir / "p.pbm"));
  EXPECT_TRUE(host.messages.empty());
  EXPECT_EQ(state.ProjectSaved, 0);
}

TEST(ProjectFileTest, ReadOnlyTargetFailsWithMessageAndKeepsFile) {
  TempDir dir;
  const std::string path = dir / "p.pbm";
  WriteBytes(path, "old\n");
  // Making the existing file read-only forces the open for writing to fail, and the old bytes must
  // survive.
  chmod(path.c_str(), 0444);
  PlainProjectHost host;
  host.files = {U"/a.pb"};
  SourceModel model;
  ProjectState state;
  EXPECT_EQ(WriteProject(host, model, state, PathText(path), kWriteOldLists), 0);
  EXPECT_EQ(ReadBytes(path), "old\n");
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].first, U"UserGadgetList");
  // The file, then the reason the operating system gives.
  EXPECT_EQ(host.messages[0].second,
            U"Cannot write the project file " + PathText(path) + U":\nPermission denied");
  // LastWriteError holds the system's reason alone, without the path.
  EXPECT_EQ(state.LastWriteError, "Permission denied");
  EXPECT_EQ(state.ProjectHasFile, 0);
}

TEST(ProjectFileTest, MissingFileFailsWithMessageAndClearedLists) {
  TempDir dir;
  PlainProjectHost host;
  host.files = {U"/kept?"};
  SourceModel model;
  model.ListOldGadgetID = {U"G"};
  ProjectState state;
  state.ProjectHasFile = 1;
  state.ProjectSaved = 0;
  // Even though the read fails, it clears the host's files and the model's lists, drops
  // ProjectHasFile and sets ProjectSaved. The previous project is therefore not left loaded.
  EXPECT_EQ(ReadProject(host, model, state, PathText(dir / "missing.pbm")), 0);
  EXPECT_TRUE(host.files.empty());
  EXPECT_TRUE(model.ListOldGadgetID.empty());
  EXPECT_EQ(state.ProjectHasFile, 0);
  EXPECT_EQ(state.ProjectSaved, 1);
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].second, U"Cannot read the project file " +
                                         PathText(dir / "missing.pbm") +
                                         U":\nNo such file or directory");
}

}  // namespace
}  // namespace corvane
