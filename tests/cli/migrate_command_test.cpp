/*
 * Exercises the migrate command, which turns a form's #PB_Any windows and gadgets into enumerated
 * constants and rewrites the user's files that use them. It is driven both through RunCli and
 * through MigrateProject and WriteMigration called directly. The fixture builds a form with a byte
 * order mark and CRLF endings, a main file that includes CommonFile.pb and Tools.pbi, an unrelated
 * Other.pb, and a project made by init from the form alone. The tests check the converted bytes,
 * the Backup copies and the diff mode. They also check that unwritable, unreadable or concurrently
 * saved files stop the run before any file or Backup is written.
 */
#include "cli/migrate_command.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <filesystem>
#include <functional>
#include <sstream>

#include "cli/cli.h"
#include "cli/run_cli.h"
#include "generate/backup.h"
#include "migrate/migrate_project.h"
#include "test_util.h"

namespace corvane {
namespace {

using testing::Exists;
using testing::ReadBytes;
using testing::TempDir;
using testing::WriteBytes;

using testing::RunCli;
using Result = testing::CliResult;

// Counts newline characters: a one-line message ending in '\n' gives 1, and an unterminated last
// line is not counted.
size_t CountLines(const std::string& text) { return std::count(text.begin(), text.end(), '\n'); }

// Puts '\r' before each '\n', so 'a\nb\n' becomes 'a\r\nb\r\n', as the form files are stored.
std::string Crlf(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// A form as today's designer writes it with #PB_Any objects (byte order mark, CRLF), and a main
// program of the user's that includes it.
const std::string kForm = Crlf(
    "\xEF\xBB\xBF; Form Designer for PureBasic - 6.20\n"
    "\n"
    "Global Window_0\n"
    "\n"
    "Global Button_0, String_0\n"
    "\n"
    "Enumeration FormMenu\n"
    "  #MenuItem_Quit\n"
    "EndEnumeration\n"
    "\n"
    "Procedure OpenWindow_0(x = 0, y = 0, width = 300, height = 120)\n"
    "  Window_0 = OpenWindow(#PB_Any, x, y, width, height, \"Demo\", #PB_Window_SystemMenu)\n"
    "  CreateMenu(0, WindowID(Window_0))\n"
    "  MenuTitle(\"File\")\n"
    "  MenuItem(#MenuItem_Quit, \"Quit\")\n"
    "  Button_0 = ButtonGadget(#PB_Any, 10, 10, 80, 25, \"Copy\")\n"
    "  String_0 = StringGadget(#PB_Any, 100, 10, 180, 25, \"\")\n"
    "EndProcedure\n");

// The main file both compares EventGadget() with Button_0 and reads String_0, which migrate
// rewrites. The assignment 'String_0 = 0' is what the main test expects to be reported as left
// over.
const std::string kMain =
    "XIncludeFile \"CommonFile.pb\"\n"
    "IncludeFile \"Tools.pbi\"\n"
    "Open_Window_0()\n"
    "Repeat\n"
    "  Event = WaitWindowEvent()\n"
    "  If Event = #PB_Event_Gadget And EventGadget() = Button_0\n"
    "    SetClipboardText(GetGadgetText(String_0))\n"
    "    String_0 = 0\n"
    "  EndIf\n"
    "Until Event = #PB_Event_CloseWindow\n";

const std::string kTools = "Procedure Clear()\n  SetGadgetText(String_0, \"\")\nEndProcedure\n";

class MigrateCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteBytes(dir_ / "Form.pbf", kForm);
    WriteBytes(dir_ / "Main.pb", kMain);
    WriteBytes(dir_ / "Tools.pbi", kTools);
    WriteBytes(dir_ / "Other.pb", kTools);  // named by no file of the project
    // init lists only the form as a common file; the main file and its include are reached without
    // being listed.
    ASSERT_EQ(RunCli({"init", dir_ / "project.pbm", dir_ / "Form.pbf"}).status, kExitReady);
  }
  // gtest builds a new fixture for each test, so each test gets its own fresh directory and files.
  TempDir dir_;
};

TEST_F(MigrateCommandTest, ConvertsFormAndUsesBacksUpAndReportsWhatIsLeft) {
  const Result r = RunCli({"migrate", dir_ / "project.pbm"});
  // kExitFailures rather than kExitReady: the conversion is written, but one use is left for the
  // user to change.
  EXPECT_EQ(r.status, kExitFailures) << r.err;
  // The first standard-error line names the leftover use as PATH:LINE: TEXT, and one more line
  // follows it.
  EXPECT_EQ(r.err.substr(0, r.err.find('\n') + 1), dir_ / "Main.pb" + ":8: String_0 = 0\n");
  EXPECT_EQ(CountLines(r.err), 2u) << r.err;
  EXPECT_NE(r.out.find("Migrate to constants: 1 window, 2 gadgets."), std::string::npos) << r.out;

  // The variables become constants in new FormWindow and FormGadget enumerations, and 'X =
  // Gadget(#PB_Any, ...)' becomes 'Gadget(#X, ...)'. Only String_0 stays Global, and the byte
  // order mark and CRLF endings are kept.
  EXPECT_EQ(ReadBytes(dir_ / "Form.pbf"),
            Crlf("\xEF\xBB\xBF; Form Designer for PureBasic - 6.20\n"
                 "\n"
                 "Global String_0\n"
                 "\n"
                 "Enumeration FormWindow\n"
                 "  #Window_0\n"
                 "EndEnumeration\n"
                 "\n"
                 "Enumeration FormGadget\n"
                 "  #Button_0\n"
                 "  #String_0\n"
                 "EndEnumeration\n"
                 "\n"
                 "Enumeration FormMenu\n"
                 "  #MenuItem_Quit\n"
                 "EndEnumeration\n"
                 "\n"
                 "Procedure OpenWindow_0(x = 0, y = 0, width = 300, height = 120)\n"
                 "  OpenWindow(#Window_0, x, y, width, height, \"Demo\", #PB_Window_SystemMenu)\n"
                 "  CreateMenu(0, WindowID(#Window_0))\n"
                 "  MenuTitle(\"File\")\n"
                 "  MenuItem(#MenuItem_Quit, \"Quit\")\n"
                 "  ButtonGadget(#Button_0, 10, 10, 80, 25, \"Copy\")\n"
                 "  StringGadget(#String_0, 100, 10, 180, 25, \"\")\n"
                 "EndProcedure\n"));
  // The user's files name the constants the generated project declares.
  EXPECT_EQ(ReadBytes(dir_ / "Main.pb"),
            "XIncludeFile \"CommonFile.pb\"\n"
            "IncludeFile \"Tools.pbi\"\n"
            "Open_Window_0()\n"
            "Repeat\n"
            "  Event = WaitWindowEvent()\n"
            "  If Event = #PB_Event_Gadget And EventGadget() = #Window_0_Button_0\n"
            "    SetClipboardText(GetGadgetText(#Window_0_String_0))\n"
            "    String_0 = 0\n"
            "  EndIf\n"
            "Until Event = #PB_Event_CloseWindow\n");
  // The include reached from the main file is rewritten with the window-prefixed constant, while
  // Other.pb, which nothing includes, keeps its bytes.
  EXPECT_EQ(ReadBytes(dir_ / "Tools.pbi"),
            "Procedure Clear()\n  SetGadgetText(#Window_0_String_0, \"\")\nEndProcedure\n");
  EXPECT_EQ(ReadBytes(dir_ / "Other.pb"), kTools);
  // The Backup copies hold each file's bytes from before the migration, with the form's byte order
  // mark and CRLF intact.
  EXPECT_EQ(ReadBytes(dir_ / "Backup/Form.pbf"), kForm);
  EXPECT_EQ(ReadBytes(dir_ / "Backup/Main.pb"), kMain);

  // The run no longer stops, its project holds together, and there is nothing left to migrate.
  const Result generate = RunCli({"generate", dir_ / "project.pbm"});
  // Generating from the migrated project now succeeds without the compile note. A second migrate
  // finds nothing to do and exits kExitReady.
  EXPECT_EQ(generate.status, kExitReady) << generate.out << generate.err;
  EXPECT_EQ(generate.out.find("will not compile"), std::string::npos) << generate.out;
  const Result again = RunCli({"migrate", dir_ / "project.pbm"});
  EXPECT_EQ(again.status, kExitReady);
  EXPECT_NE(again.out.find("Nothing to migrate"), std::string::npos);
}

// A #PB_Any form's event procedure names its gadgets by their variables; once migrated they are
// constants, and the run carries each case into the new handler of its object.
TEST(MigrateCommandWiringTest, MigratedFormKeepsTheDesignersWiring) {
  TempDir dir;
  // The designer's Window_0_Events calls Copy and Quit from cases on the variable Button_0 and on
  // #MenuItem_Quit. After migration, the run must move each case into its object's own handler.
  // Trailing spaces after Copy(EventType()) must not carry over.
  WriteBytes(dir / "Form.pbf",
             "Global Window_0, Button_0\n"
             "\n"
             "Enumeration FormMenu\n"
             "  #MenuItem_Quit\n"
             "EndEnumeration\n"
             "\n"
             "Declare Copy(EventType)\n"
             "Declare Quit(Event)\n"
             "\n"
             "Procedure OpenWindow_0(x = 0, y = 0, width = 300, height = 120)\n"
             "  Window_0 = OpenWindow(#PB_Any, x, y, width, height, \"Demo\")\n"
             "  CreateMenu(0, WindowID(Window_0))\n"
             "  MenuItem(#MenuItem_Quit, \"Quit\")\n"
             "  Button_0 = ButtonGadget(#PB_Any, 10, 10, 80, 25, \"Copy\")\n"
             "EndProcedure\n"
             "\n"
             "Procedure Window_0_Events(event)\n"
             "  Select event\n"
             "    Case #PB_Event_Menu\n"
             "      Select EventMenu()\n"
             "        Case #MenuItem_Quit\n"
             "          Quit(EventMenu())\n"
             "      EndSelect\n"
             "    Case #PB_Event_Gadget\n"
             "      Select EventGadget()\n"
             "        Case Button_0\n"
             "          Copy(EventType())          \n"
             "      EndSelect\n"
             "  EndSelect\n"
             "  ProcedureReturn #True\n"
             "EndProcedure\n");
  WriteBytes(dir / "Main.pb", "XIncludeFile \"CommonFile.pb\"\nIncludeFile \"Tools.pbi\"\n");
  WriteBytes(dir / "Tools.pbi",
             "Procedure Copy(type)\nEndProcedure\nProcedure Quit(menu)\nEndProcedure\n");
  ASSERT_EQ(RunCli({"init", dir / "project.pbm", dir / "Form.pbf"}).status, kExitReady);
  // This time migrate exits kExitReady: Tools.pbi uses only parameters, so no use of the variables
  // is left.
  ASSERT_EQ(RunCli({"migrate", dir / "project.pbm"}).status, kExitReady);
  const Result r = RunCli({"generate", dir / "project.pbm"});
  EXPECT_EQ(r.status, kExitReady) << r.out << r.err;
  // The button's handler takes EventType as a parameter and passes it to Copy in place of the
  // EventType() call.
  EXPECT_NE(ReadBytes(dir / "EventGadget.pb")
                .find("Procedure EventGadget_Window_0_Button_0(EventType)\n"
                      "  Copy(EventType)\n"
                      "  Select EventType\n"),
            std::string::npos)
      << ReadBytes(dir / "EventGadget.pb");
  EXPECT_NE(ReadBytes(dir / "EventMenu.pb")
                .find("Procedure EventMenu_Window_0_MenuItem_Quit()\n"
                      "  Quit(EventMenu())\n"
                      "EndProcedure\n"),
            std::string::npos)
      << ReadBytes(dir / "EventMenu.pb");
  // Nothing was left unplaced.
  EXPECT_EQ(r.out.find("(event) of " + (dir / "Form.pbf") + ": "), std::string::npos) << r.out;
}

TEST_F(MigrateCommandTest, DiffPrintsTheChangesAndWritesNothing) {
  const Result r = RunCli({"migrate", dir_ / "project.pbm", "--diff"});
  EXPECT_EQ(r.status, kExitFailures);
  // The output starts with a unified diff header whose a/ and b/ paths give the file by bare name,
  // with Form.pbf first.
  EXPECT_EQ(r.out.rfind("--- a/Form.pbf\n+++ b/Form.pbf\n@@ -1,", 0), 0u) << r.out;
  EXPECT_NE(r.out.find("\n-  Window_0 = OpenWindow(#PB_Any, x, y,"), std::string::npos);
  EXPECT_NE(r.out.find("\n+  OpenWindow(#Window_0, x, y,"), std::string::npos);
  EXPECT_NE(r.out.find("\n+  If Event = #PB_Event_Gadget And EventGadget() = #Window_0_Button_0\n"),
            std::string::npos);
  // Nothing is written and no Backup is made, yet the status is kExitFailures, the same as a real
  // run with one use left.
  EXPECT_EQ(ReadBytes(dir_ / "Form.pbf"), kForm);
  EXPECT_EQ(ReadBytes(dir_ / "Main.pb"), kMain);
  EXPECT_FALSE(Exists(dir_ / "Backup"));
}

TEST_F(MigrateCommandTest, ReadOnlyFileStopsBeforeAnythingChanges) {
  // With only read bits set, writing the form fails. That is found before any file changes, so
  // Main.pb keeps its bytes and Backup is never made.
  std::filesystem::permissions(dir_ / "Form.pbf", std::filesystem::perms::owner_read |
                                                      std::filesystem::perms::group_read |
                                                      std::filesystem::perms::others_read);
  const Result r = RunCli({"migrate", dir_ / "project.pbm"});
  EXPECT_EQ(r.status, kExitUsage);
  EXPECT_EQ(r.err, "corvane-cli: cannot write " + dir_ / "Form.pbf" +
                       ": the file is read-only; nothing was changed\n");
  EXPECT_EQ(ReadBytes(dir_ / "Main.pb"), kMain);
  EXPECT_FALSE(Exists(dir_ / "Backup"));
}

#ifndef _WIN32
// A user file that is there but cannot be read (a FIFO here, which is refused for everyone) stops
// the migration: the forms would lose variables that file still uses. Main.pb is also where the
// include files are found.
TEST_F(MigrateCommandTest, UnreadableUserFileStopsBeforeAnythingChanges) {
  // Each file becomes a FIFO in turn and is restored after its run, so only one file is unreadable
  // at a time.
  for (const char* name : {"Main.pb", "Tools.pbi"}) {
    const std::string path = dir_ / name;
    std::filesystem::remove(path);
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    const Result r = RunCli({"migrate", dir_ / "project.pbm"});
    EXPECT_EQ(r.status, kExitUsage) << name;
    EXPECT_EQ(r.err.rfind("corvane-cli: cannot read " + path + ": ", 0), 0u) << r.err;
    // The reason is appended to the same single standard-error line.
    EXPECT_EQ(CountLines(r.err), 1u) << r.err;
    EXPECT_EQ(ReadBytes(dir_ / "Form.pbf"), kForm) << name;
    EXPECT_FALSE(Exists(dir_ / "Backup")) << name;
    std::filesystem::remove(path);
    WriteBytes(path, name == std::string("Main.pb") ? kMain : kTools);
  }
}
#endif

// A user file the system cannot look at is no missing file: the migration stops before anything
// is written, with the system's own reason.
TEST_F(MigrateCommandTest, FileThatCannotBeLookedAtStopsWithTheSystemsReason) {
#ifdef _WIN32
  GTEST_SKIP() << "symbolic links need a privilege on Windows that the tests do not have";
#endif
  // A symlink that points at itself makes any look at the path fail with too many levels of links,
  // and a directory in place of Tools.pbi fails as a directory. EventGadget.pb, which the fixture
  // never creates, is a file the run writes, so it is looked at too.
  const struct {
    const char* name;
    std::function<void(const std::string&)> make;
    std::string reason;
  } cases[] = {
      {"Tools.pbi", [](const std::string& p) { std::filesystem::create_directory_symlink(p, p); },
       "Too many levels of symbolic links"},
      {"EventGadget.pb", [](const std::string& p) { std::filesystem::create_symlink(p, p); },
       "Too many levels of symbolic links"},
      {"Tools.pbi", [](const std::string& p) { std::filesystem::create_directory(p); },
       "Is a directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + ": " + c.reason);
    const std::string path = dir_ / c.name;
    std::filesystem::remove(path);
    c.make(path);
    const Result r = RunCli({"migrate", dir_ / "project.pbm"});
    EXPECT_EQ(r.status, kExitUsage);
    EXPECT_EQ(r.err, "corvane-cli: cannot read " + path + ": " + c.reason + "\n");
    EXPECT_EQ(ReadBytes(dir_ / "Form.pbf"), kForm);
    EXPECT_EQ(ReadBytes(dir_ / "Main.pb"), kMain);
    EXPECT_FALSE(Exists(dir_ / "Backup"));
    // remove_all clears both the link and the directory. Only Tools.pbi is written back, since
    // EventGadget.pb did not exist before.
    std::filesystem::remove_all(path);
    if (c.name == std::string("Tools.pbi")) WriteBytes(path, kTools);
  }
}

// The copy an earlier run made of an include file goes into the backup's history before the
// migration copies the file again.
TEST_F(MigrateCommandTest, EarlierIncludeCopyIsKeptInTheHistory) {
  std::filesystem::create_directories(dir_ / "lib");
  WriteBytes(dir_ / "lib/Tools.pbi", kTools);
  std::string main = kMain;
  main.replace(main.find("\"Tools.pbi\""), 11, "\"lib/Tools.pbi\"");
  WriteBytes(dir_ / "Main.pb", main);
  // IncludeBackupName gives the name the include's copy takes under Backup/Includes. A stale copy
  // is placed there before the run.
  const std::string copy = dir_ / "Backup/Includes/" + IncludeBackupName(dir_ / "lib/Tools.pbi");
  const std::string earlier = "; the copy an earlier run made\n";
  std::filesystem::create_directories(dir_ / "Backup/Includes");
  WriteBytes(copy, earlier);
  // kExitFailures because Main.pb still assigns String_0.
  ASSERT_EQ(RunCli({"migrate", dir_ / "project.pbm"}).status, kExitFailures);  // one use left
  EXPECT_EQ(ReadBytes(copy), kTools);
  bool kept = false;
  // Any one entry under Backup/History that holds the stale bytes under the same Includes name is
  // enough.
  for (const auto& entry : std::filesystem::directory_iterator(dir_ / "Backup/History")) {
    kept = kept ||
           ReadBytes(
               (entry.path() / "Includes" / IncludeBackupName(dir_ / "lib/Tools.pbi")).string()) ==
               earlier;
  }
  EXPECT_TRUE(kept) << "the earlier copy is in no history entry";
}

// A file saved by someone else between the migration's read and its write wins: whichever file
// it is, no file is left converted, the saved one stays as saved, and the status says why.
TEST_F(MigrateCommandTest, FileChangedBeforeItIsReplacedStopsTheWholeMigration) {
  for (const char* name : {"Main.pb", "Tools.pbi", "Form.pbf"}) {
    SCOPED_TRACE(name);
    std::filesystem::remove_all(dir_ / "Backup");
    const std::string project_dir = DirectoryPart(dir_ / "project.pbm");
    const std::vector<std::string> common = {dir_ / "Form.pbf"};
    // MigrateProject works out the changes in memory, and WriteMigration applies them later. A
    // write made between the two calls stands in for someone else saving the file.
    const ProjectMigration migration = MigrateProject(project_dir, common);
    ASSERT_TRUE(migration.error.empty()) << migration.error;
    const std::string saved = ReadBytes(dir_ / name) + "; saved meanwhile\n";
    WriteBytes(dir_ / name, saved);
    const MigrationWrite write = WriteMigration(project_dir, migration, common);
    // kChanged, with the saved file as the only failure and nothing written, so files handled
    // before it are not left converted.
    EXPECT_EQ(write.status, MigrationWriteStatus::kChanged);
    ASSERT_EQ(write.failures.size(), 1u);
    EXPECT_EQ(write.failures[0].path, dir_ / name);
    EXPECT_TRUE(write.written.empty());
    EXPECT_EQ(ReadBytes(dir_ / name), saved);
    for (const auto& [other, bytes] :
         {std::pair{"Main.pb", &kMain}, {"Tools.pbi", &kTools}, {"Form.pbf", &kForm}}) {
      if (other != std::string(name)) {
        EXPECT_EQ(ReadBytes(dir_ / other), *bytes) << other;
      }
    }
    // After the abort, MigrationUnfinished must not report the project as unfinished.
    EXPECT_FALSE(MigrationUnfinished(project_dir));
    // Restoring the original bytes, together with removing Backup at the top of the loop, lets
    // each pass start from the fixture's state.
    WriteBytes(dir_ / name, name == std::string("Main.pb")     ? kMain
                            : name == std::string("Tools.pbi") ? kTools
                                                               : kForm);
  }
}

TEST(MigrateCommandErrorsTest, UnconvertibleFormsAndBadArgumentsSayWhyInOneLineAndWriteNothing) {
  TempDir dir;
  // OpenWindow(#PB_Any) inside an If, with its result assigned to nothing, cannot be converted;
  // migrate reports it at Form.pbf:2 and stops.
  const std::string form =
      "Procedure OpenMain()\n  If OpenWindow(#PB_Any, 0, 0, 9, 9, \"\")\n"
      "  EndIf\nEndProcedure\n";
  WriteBytes(dir / "Form.pbf", form);
  ASSERT_EQ(RunCli({"init", dir / "project.pbm", dir / "Form.pbf"}).status, kExitReady);
  // An unconvertible form, a missing project, a missing argument and an unknown option all share
  // the usage-error shape checked below.
  const struct {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{"migrate", dir / "project.pbm"}, "Form.pbf:2: a window opened with #PB_Any must be"},
      {{"migrate", dir / "missing.pbm"}, "missing.pbm"},
      {{"migrate"}, "no PROJECT given"},
      {{"migrate", dir / "project.pbm", "--frob"}, "--frob"},
  };
  for (const auto& c : cases) {
    const Result r = RunCli(c.args);
    EXPECT_EQ(r.status, kExitUsage) << c.message;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_EQ(r.err.rfind("corvane-cli: ", 0), 0u) << r.err;
    EXPECT_EQ(CountLines(r.err), 1u) << r.err;
  }
  // None of the failing runs touched the form or made a Backup.
  EXPECT_EQ(ReadBytes(dir / "Form.pbf"), form);
  EXPECT_FALSE(Exists(dir / "Backup"));
}

#ifndef _WIN32
// A project file that is there but cannot be read is named with the reason, as generate names it.
TEST(MigrateCommandErrorsTest, UnreadableProjectFileIsNamedWithTheReason) {
  TempDir dir;
  // A FIFO is there but is no regular file; migrate and generate both refuse it with the same
  // one-line message.
  ASSERT_EQ(::mkfifo((dir / "p.pbm").c_str(), 0644), 0);
  for (const char* command : {"migrate", "generate"}) {
    const Result r = RunCli({command, dir / "p.pbm"});
    EXPECT_EQ(r.status, kExitUsage) << command;
    EXPECT_EQ(r.err, "corvane-cli: cannot read the project file " + dir / "p.pbm" +
                         ": not a regular file\n")
        << command;
  }
}
#endif

}  // namespace
}  // namespace corvane
