/*
 * Drives the command-line front end through RunCli, which returns an exit status and the captured
 * standard output and error, and checks the contract each command keeps towards a caller. Usage
 * errors take one standard-error line that points at the right --help, while help and version go
 * to standard output. init writes a default project and never replaces one. generate stores
 * switches, counts listed user gadgets, and stops on unbound names or #PB_Any windows. UserPath
 * decides how paths are shown. Tests that change the working directory restore it before any
 * assertion runs, so a failure cannot leave later tests in another directory.
 */
#include "cli/cli.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "cli/run_cli.h"
#include "cli/user_path.h"
#include "outcome/version.h"
#include "test_util.h"

namespace corvane {
namespace {

using testing::ReadBytes;
using testing::TempDir;

using Result = testing::CliResult;
using testing::RunCli;

// Each case checks the whole shape of a usage error, not only its text. The status is kExitUsage,
// the line starts with the program prefix, the message appears somewhere in it, and it ends by
// pointing at the --help of the command being parsed. There is exactly one newline and nothing on
// standard output.
TEST(CliTest, UsageErrorsExitWithTwoOnOneLineAndPointAtHelp) {
  struct Case {
    std::vector<std::string> args;
    std::string message;
    std::string help;  // the command whose --help the message points at
  };
  // One shared help target for every generate case, since all of them point at that command's
  // help.
  const std::string gen = "corvane-cli generate";
  // The cases follow the parse in order: no command, an unknown command or global option, a
  // missing or extra positional, and option values that are missing or malformed in both the
  // spaced and = forms. After that come flags given a value, empty positionals, repeated options,
  // and an option known to generate but not to migrate. Messages match by substring, so some cases
  // give only the tail; 'not parend=1' shows that switch keys must match the listed names case for
  // case.
  const std::vector<Case> cases = {
      {{}, "no command given", "corvane-cli"},
      {{"frobnicate"}, "unknown command frobnicate", "corvane-cli"},
      {{"--frob"}, "unknown option --frob", "corvane-cli"},
      {{"generate"}, "no PROJECT given", gen},
      {{"generate", "a.pbm", "b.pbm"}, "unexpected argument b.pbm", gen},
      {{"generate", "a.pbm", "--bind"}, "--bind needs a value (OLD=NEW|auto)", gen},
      {{"generate", "a.pbm", "--bind", "x"}, "--bind takes OLD=NEW or auto, not x", gen},
      {{"generate", "a.pbm", "--bind=x="}, "--bind takes OLD=NEW or auto, not x=", gen},
      {{"generate", "a.pbm", "--unbound", "maybe"},
       "--unbound takes cancel or continue, not maybe",
       gen},
      {{"generate", "a.pbm", "--switch", "Parend=2"},
       "--switch takes KEY=0 or KEY=1 with KEY one of Parend, PB_Ignore, Multilang, "
       "Image_Include, Image_Null, UseCallFast, Utf8, MacMenuEvents; not Parend=2",
       gen},
      {{"generate", "a.pbm", "--switch=parend=1"}, "not parend=1", gen},
      {{"generate", "a.pbm", "--frob"}, "unknown option --frob", gen},
      {{"generate", "a.pbm", "--wait", "soon"},
       "--wait takes a number of seconds from 0 to 999999, not soon",
       gen},
      {{"generate", "a.pbm", "--wait=-1"}, "--wait takes a number of seconds", gen},
      // A flag given a value ran for real before, writing the files --check=0 seemed to spare.
      {{"generate", "a.pbm", "--check=0"}, "--check takes no value", gen},
      {{"generate", "a.pbm", "--quiet=yes"}, "--quiet takes no value", gen},
      // What the IDE passes for a source that was never saved; it ran the current directory's
      // project before.
      {{"generate", ""}, "the PROJECT argument is empty", gen},
      {{"generate", "a.pbm", "--log", "x", "--log=y"}, "--log is given twice", gen},
      {{"init", "a.pbm"}, "no COMMONFILE given", "corvane-cli init"},
      {{"init", "a.pbm", "Form.pbf", ""}, "the COMMONFILE argument is empty", "corvane-cli init"},
      {{"report"}, "no PROJECT given", "corvane-cli report"},
      {{"report", ""}, "the PROJECT argument is empty", "corvane-cli report"},
      {{"migrate", "a.pbm", "--check"}, "unknown option --check", "corvane-cli migrate"},
  };
  for (const Case& c : cases) {
    const Result r = RunCli(c.args);
    EXPECT_EQ(r.status, kExitUsage) << c.message;
    EXPECT_TRUE(r.err.starts_with("corvane-cli: ")) << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    // The help pointer, with its single newline, must close the line, so nothing may follow it.
    EXPECT_TRUE(r.err.ends_with("(see " + c.help + " --help)\n")) << r.err;
    // Counts newline characters, so a message with an embedded or second line fails even when its
    // prefix and suffix match.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_TRUE(r.out.empty());
  }
}

// A help flag wins over everything else on the line, including a PROJECT already given and options
// placed before it. Help goes to standard output with kExitReady and an empty standard error.
TEST(CliTest, HelpOfEachCommandAndVersion) {
  struct Case {
    std::vector<std::string> args;
    std::string usage;
  };
  // Subcommand usages are matched through their trailing newline, so the usage line must stand
  // alone; the top-level usage is matched only as far as <command>.
  const std::vector<Case> cases = {
      {{"--help"}, "Usage: corvane-cli [options] <command>"},
      {{"-h"}, "Usage: corvane-cli [options] <command>"},
      {{"generate", "--help"}, "Usage: corvane-cli generate [options] PROJECT\n"},
      {{"generate", "x.pbm", "-h"}, "Usage: corvane-cli generate [options] PROJECT\n"},
      {{"init", "--help"}, "Usage: corvane-cli init [options] PROJECT.pbm COMMONFILE...\n"},
      {{"report", "--help"}, "Usage: corvane-cli report [options] PROJECT\n"},
      {{"migrate", "--help"}, "Usage: corvane-cli migrate [options] PROJECT\n"},
      {{"migrate", "--diff", "-h", "--", "--help"},
       "Usage: corvane-cli migrate [options] PROJECT\n"},
  };
  for (const Case& c : cases) {
    const Result r = RunCli(c.args);
    EXPECT_EQ(r.status, kExitReady);
    EXPECT_TRUE(r.out.starts_with(c.usage)) << r.out;
    EXPECT_TRUE(r.err.empty());
  }
  // The main help lists every command with its arguments.
  const std::string main_help = RunCli({"--help"}).out;
  // Each entry carries its leading newline, two-space indent and trailing space, so the command
  // must begin a line of the listing and be followed by more text.
  for (const char* command : {"\n  generate PROJECT ", "\n  init PROJECT.pbm FILE... ",
                              "\n  migrate PROJECT ", "\n  report PROJECT "}) {
    EXPECT_NE(main_help.find(command), std::string::npos) << command;
  }
  // As GNU tools print it: name, package and version, then copyright and licence.
  for (const char* flag : {"--version", "-V"}) {
    const Result version = RunCli({flag});
    EXPECT_EQ(version.status, kExitReady);
    // Version() supplies the version text, so the expected header follows whatever the build
    // reports.
    EXPECT_TRUE(version.out.starts_with("corvane-cli (Corvane) " + std::string(Version()) +
                                        "\nCopyright (C) 2026 Corvane developers\nLicence: "))
        << version.out;
    EXPECT_NE(version.out.find("NO WARRANTY"), std::string::npos);
    EXPECT_TRUE(version.err.empty());
  }
}

// Not even the --log file, which is made only once there is a project to run.
TEST(CliTest, MissingOrUnreadableProjectWritesNothing) {
  TempDir dir;
  // --log comes before PROJECT here and in the = form after it in the next run, so the check
  // covers where the option is placed as well as the project error.
  const Result missing = RunCli({"generate", "--log", dir / "log.txt", dir / "none.pbm"});
  EXPECT_EQ(missing.status, kExitUsage);
  EXPECT_TRUE(missing.out.empty());
  EXPECT_NE(missing.err.find("cannot read the project file " + dir / "none.pbm" + ": No such"),
            std::string::npos);
  // A directory as PROJECT means looking for a .pbm inside it; the temporary directory holds none.
  const Result directory = RunCli({"generate", "--log=" + dir / "log.txt", dir.path()});
  EXPECT_EQ(directory.status, kExitUsage);
  EXPECT_NE(directory.err.find("no project file (.pbm) in"), std::string::npos);
  // An empty temporary directory shows that neither failing run created log.txt.
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST(CliTest, InitWritesDefaultsAndNeverOverwrites) {
  TempDir dir;
  testing::WriteBytes(dir / "Form.pbf", "");
  testing::WriteBytes(dir / "Other.pb", "");
  const std::string project = dir / "new.pbm";
  const Result r = RunCli({"init", project, dir / "Form.pbf", dir / "Other.pb"});
  ASSERT_EQ(r.status, kExitReady) << r.err;
  // Common files beside the project are stored by bare name, followed by the default switches and
  // the empty sections. The byte-exact comparison pins their order and the blank lines between
  // them.
  EXPECT_EQ(ReadBytes(project),
            "[FILES]\nForm.pbf\nOther.pb\n\n[SWITCH]\nParend=1\nPB_Ignore=1\n"
            "Multilang=0\nImage_Include=0\nImage_Null=0\nUseCallFast=1\nUtf8=1\n"
            "MacMenuEvents=1\n\n[WINDOW]\n\n[MENU]\n\n[MENUITEM]\n\n"
            "[STATUSBAR]\n\n[TOOLBAR]\n\n[GADGET]\n\n");
  // '--' ends the options, so the project path is taken as a positional. The refused run must
  // leave the existing file, which still names Other.pb, as it was.
  const Result again = RunCli({"init", "--", project, dir / "Other.pb"});
  EXPECT_EQ(again.status, kExitUsage);
  EXPECT_NE(again.err.find("does not overwrite"), std::string::npos);
  EXPECT_NE(ReadBytes(project).find("Other.pb"), std::string::npos);
  // A file the run writes in the project's directory is no common file: generate would replace it.
  testing::WriteBytes(dir / "Main.pb", "");
  // Main.pb is among the files a run writes in the project directory, so naming it as a common
  // file is refused before any project file is made.
  const Result generated = RunCli({"init", dir / "other.pbm", dir / "Form.pbf", dir / "Main.pb"});
  EXPECT_EQ(generated.status, kExitUsage);
  EXPECT_EQ(generated.err, "corvane-cli: the common file " + dir / "Main.pb" +
                               " is one of the files the run writes; save the form under "
                               "another name\n");
  EXPECT_FALSE(testing::Exists(dir / "other.pbm"));
}

// Relative arguments were taken from the working directory but stored as full paths, and a
// mistyped common file made a project that generated empty files.
TEST(CliTest, InitTakesPathsFromTheWorkingDirectoryAndRefusesMissingFiles) {
  TempDir dir;
  std::filesystem::create_directories(dir / "proj");
  std::filesystem::create_directories(dir / "work");
  std::filesystem::create_directories(dir / "lib");
  testing::WriteBytes(dir / "proj/Form.pb", "");
  testing::WriteBytes(dir / "lib/Lib.pbf", "");
  // The working directory is process-wide. Every run that depends on it happens between the switch
  // and the restore, and all checks come after the restore, so a failing ASSERT cannot return
  // while the directory is still changed.
  const std::filesystem::path cwd = std::filesystem::current_path();
  std::filesystem::current_path(dir / "work");
  const Result r = RunCli({"init", "../proj/p.pbm", "../proj/Form.pb", "../lib/Lib.pbf"});
  const Result missing = RunCli({"init", "../proj/q.pbm", "../proj/Form.pb", "Typo.pb"});
  const Result directory = RunCli({"init", "../proj/q.pbm", "../lib"});
  const Result unwritable = RunCli({"init", "../none/q.pbm", "../proj/Form.pb"});
  std::filesystem::current_path(cwd);

  ASSERT_EQ(r.status, kExitReady) << r.err;
  // rfind at position 0 is a prefix test. Form.pb, in the project's own directory, is stored by
  // name, while Lib.pbf, which lies elsewhere, is stored as the full path under dir.
  EXPECT_EQ(ReadBytes(dir / "proj/p.pbm").rfind("[FILES]\nForm.pb\n" + dir / "lib/Lib.pbf\n\n", 0),
            0u);
  EXPECT_EQ(missing.status, kExitUsage);
  // Named as from the working directory, where the user can open it.
  EXPECT_EQ(missing.err, "corvane-cli: Typo.pb: No such file or directory\n");
  EXPECT_EQ(directory.status, kExitUsage);
  // A directory given as a common file is refused and named by the joined path, with 'work/..'
  // kept as typed.
  EXPECT_EQ(directory.err, "corvane-cli: " + dir / "work/../lib: is a directory\n");
  EXPECT_EQ(unwritable.status, kExitUsage);
  // The project's parent directory does not exist, so the write fails; the path again keeps
  // 'work/..' unresolved.
  EXPECT_EQ(unwritable.err, "corvane-cli: cannot write " + dir / "work/../none/q.pbm" +
                                ": No such file or directory\n");
  // None of the failing runs may leave a project file behind.
  EXPECT_FALSE(testing::Exists(dir / "proj/q.pbm"));
}

}  // namespace
}  // namespace corvane

namespace corvane {
namespace {

// A project with one window whose gadget is made by a user gadget procedure.
void WriteUserGadgetProject(const TempDir& dir) {
  // MyKnob is no built-in gadget and counts only when a user-gadget list names it.
  testing::WriteBytes(dir / "Form.pb",
                      "Procedure Open_Window_0()\n"
                      "  OpenWindow(#Window_0, 0, 0, 300, 200, \"Main\", #PB_Window_SystemMenu)\n"
                      "  MyKnob(#Knob_0, 10, 10, 50, 50)\n"
                      "EndProcedure\n");
  std::ostringstream out, err;
  // This ASSERT sits in a void helper, so a failure only returns from the helper and the calling
  // test goes on.
  ASSERT_EQ(CliMain({"init", dir / "p.pbm", dir / "Form.pb"}, out, err), kExitReady);
}

TEST(CliTest, SwitchesAreStoredAndUserGadgetsCount) {
  TempDir dir;
  WriteUserGadgetProject(dir);
  // The name is indented and padded with spaces, so the list reader has to trim it before MyKnob
  // can match.
  testing::WriteBytes(dir / "gadgets.ini", "[USERGADGET]\n  MyKnob \n");
  const Result r = RunCli({"generate", dir / "p.pbm", "--switch", "Multilang=1", "--switch",
                           "UseCallFast=0", "--user-gadgets", dir / "gadgets.ini"});
  ASSERT_EQ(r.status, kExitReady) << r.out << r.err;
  const std::string project = ReadBytes(dir / "p.pbm");
  EXPECT_NE(project.find("Multilang=1\n"), std::string::npos);
  EXPECT_NE(project.find("UseCallFast=0\n"), std::string::npos);
  // The stored gadget name joins the window and gadget constants without '#': Window_0 and Knob_0
  // give Window_0_Knob_0.
  EXPECT_NE(project.find("[GADGET]\nWindow_0_Knob_0\n"), std::string::npos);
  EXPECT_TRUE(testing::Exists(dir / "LoadLanguage.pb"));
  EXPECT_NE(ReadBytes(dir / "EventGadget.pb").find("Procedure EventGadget_Window_0_Knob_0("),
            std::string::npos);
  // A missing list file is a usage error that names the path together with the system's reason.
  const Result missing = RunCli({"generate", dir / "p.pbm", "--user-gadgets", dir / "none.ini"});
  EXPECT_EQ(missing.status, kExitUsage);
  EXPECT_EQ(missing.err, "corvane-cli: cannot read the user gadget list " + dir / "none.ini" +
                             ": No such file or directory\n");
}

TEST(CliTest, UnboundNamesCancelWithAHintOrContinue) {
  TempDir dir;
  WriteUserGadgetProject(dir);
  testing::WriteBytes(dir / "gadgets.ini", "[USERGADGET]\nMyKnob\n");
  const std::vector<std::string> base = {"generate", dir / "p.pbm", "--user-gadgets",
                                         dir / "gadgets.ini"};
  // The first run records Window_0_Knob_0 in the project as a known name.
  ASSERT_EQ(RunCli(base).status, kExitReady);
  std::string form = ReadBytes(dir / "Form.pb");
  // Renaming the constant in the form makes the recorded name vanish and a new one appear, which
  // the next run sees as unbound.
  form.replace(form.find("Knob_0"), 6, "Knob_Volume");
  testing::WriteBytes(dir / "Form.pb", form);
  const std::string before = ReadBytes(dir / "p.pbm");

  // With neither --bind nor --unbound given, the run cancels with kExitCancel. It lists the old
  // and new names on standard error and leaves the project file byte for byte as it was.
  const Result cancelled = RunCli(base);
  EXPECT_EQ(cancelled.status, kExitCancel);
  EXPECT_NE(cancelled.out.find("Cancel.\n\n"), std::string::npos);
  EXPECT_NE(cancelled.err.find("Gadget names of the last run have vanished"), std::string::npos);
  EXPECT_NE(cancelled.err.find("vanished (old): Window_0_Knob_0"), std::string::npos);
  EXPECT_NE(cancelled.err.find("added (new): Window_0_Knob_Volume"), std::string::npos);
  EXPECT_EQ(ReadBytes(dir / "p.pbm"), before);

  std::vector<std::string> bound = base;
  // --bind OLD=NEW carries the vanished name over to the new one. The handler is renamed, and no
  // trace of Knob_0 is left in the written events.
  bound.insert(bound.end(), {"--bind", "Window_0_Knob_0=Window_0_Knob_Volume"});
  const Result renamed = RunCli(bound);
  EXPECT_EQ(renamed.status, kExitReady) << renamed.err;
  EXPECT_NE(ReadBytes(dir / "EventGadget.pb").find("EventGadget_Window_0_Knob_Volume("),
            std::string::npos);
  EXPECT_EQ(ReadBytes(dir / "EventGadget.pb").find("Knob_0"), std::string::npos);
}

// A window opened with #PB_Any stops the run with the log's line; standard error says what to do,
// in one line.
TEST(CliTest, PbAnyWindowStopSaysTheWindowNeedsAConstant) {
  TempDir dir;
  testing::WriteBytes(dir / "Form.pbf",
                      "Procedure OpenWindow_0()\n"
                      "  Window_0 = OpenWindow(#PB_Any, 0, 0, 100, 100, \"\")\n"
                      "EndProcedure\n");
  ASSERT_EQ(RunCli({"init", dir / "p.pbm", dir / "Form.pbf"}).status, kExitReady);
  const Result stopped = RunCli({"generate", dir / "p.pbm"});
  EXPECT_EQ(stopped.status, kExitCancel);
  EXPECT_NE(stopped.out.find(" -> Error: Find OpenWindow with '#PB_Any', Not supported. Stop!\n"),
            std::string::npos);
  // Compared whole, so a second line or any change of wording fails. The suggested migrate command
  // carries the project path in quotes.
  EXPECT_EQ(stopped.err,
            "corvane-cli: a window opened with #PB_Any has no constant; give it one (e.g. "
            "#Window_0) in the form designer, or let \"corvane-cli migrate " +
                dir / "p.pbm" + "\" convert the form to constants\n");
}

// An If without EndIf keeps the written project from compiling. The run still finishes with
// 'Ready.' and notes each problem in the log as a file and line. It exits with kExitFailures and
// puts the count on one standard-error line.
TEST(CliTest, AProjectThatWillNotCompileExitsWithThreeAndSaysSo) {
  TempDir dir;
  testing::WriteBytes(dir / "Form.pbf",
                      "Procedure OpenWindow_0()\n"
                      "  OpenWindow(#Window_0, 0, 0, 100, 100, \"\")\n"
                      "  If #True\n"
                      "EndProcedure\n");
  ASSERT_EQ(RunCli({"init", dir / "p.pbm", dir / "Form.pbf"}).status, kExitReady);
  const Result result = RunCli({"generate", dir / "p.pbm"});
  EXPECT_EQ(result.status, kExitFailures);
  EXPECT_NE(result.out.find(" -> Note: will not compile: CommonFile.pb:"), std::string::npos);
  EXPECT_NE(result.out.find("\nReady.\n"), std::string::npos);
  EXPECT_EQ(result.err,
            "corvane-cli: the written project will not compile: 1 problem, each named in a note "
            "of the log\n");
}

}  // namespace
}  // namespace corvane

namespace corvane {
namespace {

// UserPath shows a path below the working directory relative to it, collapsing '..' lexically
// except after a symlink. A path outside the working directory, or one already relative, stays as
// given. For example, work/p/ becomes 'p' and work/../other.pb keeps its full form.
TEST(UserPathTest, BelowTheCurrentDirectoryRelativeElseAsGiven) {
#ifdef _WIN32
  GTEST_SKIP() << "symlinks";
#endif
  testing::TempDir dir;
  std::filesystem::create_directories(dir / "work/p");
  std::filesystem::create_directory_symlink(dir / "work/p", dir / "work/link");
  const std::filesystem::path cwd = std::filesystem::current_path();
  std::filesystem::current_path(dir / "work");
  const std::vector<std::pair<std::string, std::string>> cases = {
      {dir / "work/p/EventGadget.pb", "p/EventGadget.pb"},
      {dir / "work/p/../Main.pb", "Main.pb"},
      {dir / "work/p/", "p"},
      // ".." after a symlink leads elsewhere; the path keeps it, and opens from here as given.
      {dir / "work/link/../Main.pb", "link/../Main.pb"},
      {dir / "other/Main.pb", dir / "other/Main.pb"},
      {dir / "work/../other.pb", dir / "work/../other.pb"},
      {"relative.pb", "relative.pb"},
  };
  // Results are gathered while still in dir/work and compared only once the directory is restored.
  std::vector<std::string> shown;
  for (const auto& [path, expected] : cases) shown.push_back(UserPath(path));
  std::filesystem::current_path(cwd);
  for (size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(shown[i], cases[i].second) << cases[i].first;
}

}  // namespace
}  // namespace corvane
