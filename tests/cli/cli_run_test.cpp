// Whole corvane-cli runs of the generate and report commands on a small project.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>

#include "cli/cli.h"
#include "cli/run_cli.h"
#include "test_util.h"

namespace corvane {
namespace {

namespace fs = std::filesystem;
using testing::ReadBytes;
using testing::TempDir;
using testing::WriteBytes;

using Result = testing::CliResult;
using testing::RunCli;

// A window with a menu item, a text and a button: the fixture of the first whole run.
void CopyProject(const TempDir& dir) {
  // Into the directory's own name: some file systems libraries copy nothing into "dir/".
  fs::copy(std::string(CORVANE_FIXTURES) + "/runs/first_run/input",
           fs::path(dir.path()).parent_path());
}

// Every entry under a directory with its bytes, mode and modification time (directories too,
// so an entry made and removed again shows).
using Snapshot = std::map<std::string, std::string>;

Snapshot Take(const TempDir& dir) {
  Snapshot snapshot;
  auto add = [&snapshot](const fs::path& path, const std::string& key) {
    const fs::file_status status = fs::symlink_status(path);
    std::error_code ignored;
    std::string entry =
        std::to_string(static_cast<int>(status.type())) + " " +
        std::to_string(static_cast<int>(status.permissions())) + " " +
        std::to_string(fs::last_write_time(path, ignored).time_since_epoch().count());
    if (status.type() == fs::file_type::regular) {
      const std::u8string utf8 = path.generic_u8string();
      entry += " " + ReadBytes(std::string(utf8.begin(), utf8.end()));
    }
    snapshot[key] = entry;
  };
  const fs::path root = testing::FsPath(dir.path());
  add(root, ".");
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    add(entry.path(), fs::relative(entry.path(), root).generic_string());
  }
  return snapshot;
}

void ReplaceIn(const std::string& path, const std::string& from, const std::string& to) {
  std::string text = ReadBytes(path);
  text.replace(text.find(from), from.size(), to);
  WriteBytes(path, text);
}

TEST(CliRunTest, CheckAndDiffWriteNothingWithAndWithoutPendingChanges) {
  TempDir dir;
  CopyProject(dir);
  for (const bool generated : {false, true}) {
    const Snapshot before = Take(dir);
    const Result check = RunCli({"generate", "--check", dir / "project.pbm"});
    const Result diff = RunCli({"generate", "--diff", dir.path()});
    EXPECT_EQ(Take(dir), before) << "generated: " << generated;
    if (!generated) {
      EXPECT_EQ(check.status, kExitCancel);
      EXPECT_TRUE(check.out.empty());
      for (const std::string& line : {"corvane-cli: would create " + dir / "EventGadget.pb\n",
                                      "corvane-cli: would change " + dir / "project.pbm\n"}) {
        EXPECT_NE(check.err.find(line), std::string::npos) << check.err;
      }
      EXPECT_EQ(diff.status, kExitCancel);
      EXPECT_NE(diff.out.find("--- /dev/null\n+++ b/EventGadget.pb\n"), std::string::npos);
      EXPECT_NE(diff.out.find("--- a/project.pbm\n+++ b/project.pbm\n"), std::string::npos);
      ASSERT_EQ(RunCli({"generate", dir / "project.pbm"}).status, kExitReady);
    } else {
      EXPECT_EQ(check.status, kExitReady) << check.err;
      EXPECT_EQ(check.err + check.out, "");
      EXPECT_EQ(diff.status, kExitReady) << diff.err;
      EXPECT_EQ(diff.err + diff.out, "");
    }
  }
}

// The diff, applied to a copy of the project, gives the files a real run writes: on a first run
// (new files) and after a gadget was added (changed files).
TEST(CliRunTest, DiffAppliedToACopyGivesTheGeneratedFiles) {
#ifdef _WIN32
  GTEST_SKIP() << "patch and git are tools of the build machine";
#endif
  TempDir run, patched;
  CopyProject(run);
  CopyProject(patched);
  for (const char* tool : {"patch -p1 -s --no-backup-if-mismatch", "git apply"}) {
    const Result diff = RunCli({"generate", "--diff", run / "project.pbm"});
    ASSERT_EQ(diff.status, kExitCancel) << diff.err;
    WriteBytes(patched / "../change.diff", diff.out);
    ASSERT_EQ(std::system(("cd '" + patched.path() + "' && " + tool + " < ../change.diff").c_str()),
              0)
        << diff.out;
    ASSERT_EQ(RunCli({"generate", run / "project.pbm"}).status, kExitReady);
    for (const auto& entry : fs::directory_iterator(run.path())) {
      if (!entry.is_regular_file()) continue;
      const std::string name = entry.path().filename().string();
      EXPECT_EQ(ReadBytes(patched / name), ReadBytes(run / name)) << tool << ": " << name;
    }
    for (const TempDir* dir : {&run, &patched}) {
      ReplaceIn(*dir / "Form.pb", "  EndIf\nEndProcedure",
                "    CheckBoxGadget(#Check_0, 10, 70, 80, 24, \"On\")\n  EndIf\nEndProcedure");
    }
  }
  fs::remove(patched / "../change.diff");
}

TEST(CliRunTest, CheckOfARunThatWouldCancelSaysWhy) {
  TempDir dir;
  CopyProject(dir);
  ASSERT_EQ(RunCli({"generate", dir / "project.pbm"}).status, kExitReady);
  ReplaceIn(dir / "Form.pb", "#Button_0", "#Button_Ok");
  const Snapshot before = Take(dir);
  const Result check = RunCli({"generate", "--check", dir / "Form.pb"});
  EXPECT_EQ(check.status, kExitCancel);
  EXPECT_NE(check.err.find("vanished (old): Window_0_Button_0"), std::string::npos) << check.err;
  EXPECT_NE(check.err.find("corvane-cli: the run would end with \"Cancel.\""), std::string::npos)
      << check.err;
  EXPECT_EQ(Take(dir), before);
}

// A dry run needs no write access: on files and folders without write bits it tells what a run
// would change (it said "cannot write" for every file and printed no diff before).
TEST(CliRunTest, DryRunsAndReportNeedNoWriteAccess) {
  TempDir dir;
  CopyProject(dir);
  ASSERT_EQ(RunCli({"generate", dir / "project.pbm"}).status, kExitReady);
  const auto set_read_only = [&dir](bool read_only) {
    const fs::perms file =
        read_only ? fs::perms::owner_read : fs::perms::owner_read | fs::perms::owner_write;
    for (const auto& entry : fs::recursive_directory_iterator(dir.path())) {
      if (entry.is_regular_file()) fs::permissions(entry.path(), file);
    }
    fs::permissions(dir.path(), read_only ? fs::perms::owner_read | fs::perms::owner_exec
                                          : fs::perms::owner_all);
  };
  set_read_only(true);
  const Snapshot before = Take(dir);
  const Result check = RunCli({"generate", "--check", dir / "project.pbm"});
  EXPECT_EQ(check.status, kExitReady) << check.err;
  EXPECT_EQ(check.out + check.err, "");
  const Result report = RunCli({"report", dir.path()});
  EXPECT_EQ(report.status, kExitReady) << report.err;
  EXPECT_EQ(report.out + report.err, "");

  set_read_only(false);
  ReplaceIn(dir / "Form.pb", "  EndIf\nEndProcedure",
            "    CheckBoxGadget(#Check_0, 10, 70, 80, 24, \"On\")\n  EndIf\nEndProcedure");
  set_read_only(true);
  const Snapshot changed = Take(dir);
  const Result diff = RunCli({"generate", "--diff", dir / "project.pbm"});
  EXPECT_EQ(diff.status, kExitCancel) << diff.err;
  EXPECT_NE(diff.out.find("+++ b/EventGadget.pb\n"), std::string::npos) << diff.out;
  EXPECT_EQ(diff.err.find("cannot write"), std::string::npos) << diff.err;
  EXPECT_EQ(Take(dir), changed);
  set_read_only(false);
  EXPECT_NE(before, changed);
}

// A project file that cannot be saved is one failure, named once with the reason.
TEST(CliRunTest, UnsavedProjectFileIsNamedOnce) {
  TempDir dir;
  CopyProject(dir);
  ASSERT_EQ(RunCli({"generate", dir / "project.pbm"}).status, kExitReady);
  fs::permissions(dir / "project.pbm", fs::perms::owner_read);
  const Result run = RunCli({"generate", dir / "project.pbm"});
  EXPECT_EQ(run.status, kExitFailures);
  EXPECT_EQ(run.err, "corvane-cli: cannot write " + dir / "project.pbm" + ": Permission denied\n");
}

TEST(CliRunTest, QuietAndLogFile) {
  TempDir plain, quiet, logs;
  CopyProject(plain);
  CopyProject(quiet);
  const Result shown = RunCli({"generate", plain / "project.pbm"});
  ASSERT_EQ(shown.status, kExitReady);
  auto in_plain = [&](std::string log) {
    for (size_t at; (at = log.find(quiet.path())) != std::string::npos;) {
      log.replace(at, quiet.path().size(), plain.path());
    }
    return log;
  };
  WriteBytes(logs / "log.txt", "an older, longer log that is replaced\n\n\n\n\n\n\n\n\n\n\n\n");
  const Result silent = RunCli({"generate", "-q", "--log=" + logs / "log.txt", quiet.path()});
  EXPECT_EQ(silent.status, kExitReady);
  EXPECT_EQ(silent.out + silent.err, "");
  EXPECT_EQ(in_plain(ReadBytes(logs / "log.txt")), shown.out);

  const Result both = RunCli({"generate", "--log", logs / "log.txt", quiet / "project.pbm"});
  EXPECT_EQ(ReadBytes(logs / "log.txt"), both.out);
  const Result unwritable = RunCli({"generate", "--log", logs / "none/log.txt", plain.path()});
  EXPECT_EQ(unwritable.status, kExitUsage);
  EXPECT_NE(unwritable.err.find("cannot write the log file " + logs / "none/log.txt" +
                                ": No such file or directory"),
            std::string::npos)
      << unwritable.err;
}

TEST(CliRunTest, BindingsThatBindNothingAreNamedAndChangeNoStatus) {
  struct Case {
    std::string bind;
    std::string message;  // "" when the binding is used
  };
  const std::vector<Case> cases = {
      {"Window_0_Button_0=Window_0_Button_Ok", ""},
      {"Window_0_Buton_0=Window_0_Button_Ok", "Window_0_Buton_0 is not among the vanished names"},
      {"Window_0_Button_0=Window_0_Button_OK", "Window_0_Button_OK is not among the added names"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    CopyProject(dir);
    ASSERT_EQ(RunCli({"generate", dir / "project.pbm"}).status, kExitReady);
    ReplaceIn(dir / "Form.pb", "#Button_0", "#Button_Ok");
    const Result r =
        RunCli({"generate", dir / "project.pbm", "--unbound", "continue", "--bind", c.bind});
    EXPECT_EQ(r.status, kExitReady) << r.err;
    if (c.message.empty()) {
      EXPECT_EQ(r.err, "");
    } else {
      EXPECT_EQ(r.err, "corvane-cli: --bind " + c.bind + " binds nothing: " + c.message + "\n");
    }
  }
}

// A run that goes on without binding a vanished name leaves the user's uses of its constant
// behind, which nothing declares now: the program will not compile, and the run says so.
TEST(CliRunTest, UnboundNameStillUsedWillNotCompile) {
  TempDir dir;
  CopyProject(dir);
  ASSERT_EQ(RunCli({"generate", dir / "project.pbm"}).status, kExitReady);
  ReplaceIn(dir / "EventGadget.pb", "    Case #PB_EventType_LeftClick\n",
            "    Case #PB_EventType_LeftClick\n      DisableGadget(#Window_0_Button_0, 1)\n");
  ReplaceIn(dir / "Form.pb", "#Button_0", "#Button_Ok");
  const Result r = RunCli({"generate", dir / "project.pbm", "--unbound", "continue"});
  EXPECT_EQ(r.status, kExitFailures) << r.err;
  EXPECT_NE(r.out.find(" -> Note: will not compile: EventGadget.pb:11: #Window_0_Button_0 is "
                       "named but never declared"),
            std::string::npos)
      << r.out;
}

// Every "Cancel." has its reason on standard error, with --quiet too: a project file that names
// no common file said it only in the log before.
TEST(CliRunTest, ACancelledRunSaysWhyOnStandardError) {
  const std::string none = "corvane-cli: the run ended with \"Cancel.\": None Files to Generate.\n";
  struct Case {
    std::string what;
    std::string project;  // the project file's bytes
  };
  const std::vector<Case> cases = {
      {"empty", ""},
      {"text", "just some text\nand more\n"},
      {"binary", std::string("\x7f"
                             "ELF\0\x01\xff\xfe",
                             8)},
  };
  for (const Case& c : cases) {
    TempDir dir;
    WriteBytes(dir / "p.pbm", c.project);
    const Result quiet = RunCli({"generate", "-q", dir / "p.pbm"});
    EXPECT_EQ(quiet.status, kExitCancel) << c.what;
    EXPECT_EQ(quiet.out, "") << c.what;
    EXPECT_EQ(quiet.err, none) << c.what;
    const Result check = RunCli({"generate", "--check", dir / "p.pbm"});
    EXPECT_EQ(check.status, kExitCancel) << c.what;
    EXPECT_EQ(check.err,
              "corvane-cli: the run would end with \"Cancel.\": None Files to Generate.\n")
        << c.what;
  }
}

// A repeated window: the error stays the reason, and the lines that create the window follow it.
TEST(CliRunTest, RepeatedWindowNamesTheFormsThatCreateIt) {
  TempDir dir;
  WriteBytes(dir / "A.pb",
             "Procedure A()\n  OpenWindow(#Main, 0, 0, 300, 200, \"One\")\nEndProcedure\n");
  WriteBytes(dir / "B.pb",
             "Procedure B()\n\n  OpenWindow(#MAIN, 0, 0, 300, 200, \"Two\")\nEndProcedure\n");
  WriteBytes(dir / "p.pbm", "[FILES]\nA.pb\nB.pb\n");
  const Result r = RunCli({"generate", "-q", dir / "p.pbm"});
  EXPECT_EQ(r.status, kExitCancel);
  EXPECT_EQ(r.err,
            "corvane-cli: the run ended with \"Cancel.\":  -> Error: Find duplicate "
            "WindowID(#MAIN). Stop!\ncorvane-cli: the window #MAIN is created in " +
                (dir / "A.pb") + ":2 and again in " + (dir / "B.pb") + ":3\n");
}

// Vanished names: the reason is the names, one line each, and a --bind with a typo is named
// though the run stops.
TEST(CliRunTest, UnboundNamesAreTheReasonOneLineEach) {
  TempDir dir;
  CopyProject(dir);
  ASSERT_EQ(RunCli({"generate", dir / "project.pbm"}).status, kExitReady);
  ReplaceIn(dir / "Form.pb", "#Button_0", "#Button_Ok");
  for (const bool dry_run : {false, true}) {
    std::vector<std::string> args = {"generate", "-q", dir / "project.pbm", "--bind",
                                     "Window_0_Buton_0=Window_0_Button_Ok"};
    if (dry_run) args.push_back("--check");
    const Result r = RunCli(args);
    EXPECT_EQ(r.status, kExitCancel);
    EXPECT_EQ(r.err,
              "corvane-cli: Gadget names of the last run have vanished and are not bound (bind "
              "each with --bind OLD=NEW, or pass --unbound continue to drop them)\n"
              "corvane-cli: vanished (old): Window_0_Button_0\n"
              "corvane-cli: added (new): Window_0_Button_Ok\n"
              "corvane-cli: --bind Window_0_Buton_0=Window_0_Button_Ok binds nothing: "
              "Window_0_Buton_0 is not among the vanished names\n" +
                  std::string(dry_run ? "corvane-cli: the run would end with \"Cancel.\"\n" : ""));
  }
}

// Messages name files as they resolve from the current directory, so that they open from there.
TEST(CliRunTest, FilesAreNamedFromTheCurrentDirectory) {
  TempDir dir;
  fs::create_directory(dir / "p");
  fs::copy(std::string(CORVANE_FIXTURES) + "/runs/first_run/input", dir / "p");
  const fs::path cwd = fs::current_path();
  fs::current_path(dir.path());
  const Result check = RunCli({"generate", "--check", "p/project.pbm"});
  const Result diff = RunCli({"generate", "--diff", "p"});
  ASSERT_EQ(RunCli({"generate", "-q", "p"}).status, kExitReady);
  ReplaceIn(dir / "p/Form.pb", "    ButtonGadget(#Button_0, 10, 40, 80, 24, \"OK\")\n", "");
  const Result report = RunCli({"report", "p/Form.pb"});
  fs::permissions(dir / "p/project.pbm", fs::perms::owner_read);
  const Result failed = RunCli({"generate", "-q", "--unbound=continue", dir / "p/Form.pb"});
  fs::current_path(cwd);

  EXPECT_NE(check.err.find("corvane-cli: would create p/EventGadget.pb\n"), std::string::npos)
      << check.err;
  // The diff stays one for patch -p1 in the project directory.
  EXPECT_NE(diff.out.find("+++ b/EventGadget.pb\n"), std::string::npos);
  EXPECT_NE(diff.err.find("corvane-cli: would change p/project.pbm\n"), std::string::npos);
  EXPECT_TRUE(report.out.starts_with("p/EventGadget.pb:")) << report.out;
  EXPECT_EQ(failed.err, "corvane-cli: cannot write p/project.pbm: Permission denied\n");
}

TEST(CliRunTest, ReportNamesOrphanHandlersAndWritesNothing) {
  TempDir dir;
  CopyProject(dir);
  ASSERT_EQ(RunCli({"generate", dir / "project.pbm"}).status, kExitReady);
  const Result clean = RunCli({"report", dir.path()});
  EXPECT_EQ(clean.status, kExitReady) << clean.err;
  EXPECT_EQ(clean.out + clean.err, "");

  ReplaceIn(dir / "Form.pb", "    ButtonGadget(#Button_0, 10, 40, 80, 24, \"OK\")\n", "");
  ReplaceIn(dir / "Form.pb", "      MenuItem(#MenuItem_Open, \"Open\\tCtrl+O\")\n", "");
  const Snapshot before = Take(dir);
  const Result r = RunCli({"report", dir / "Form.pb"});
  EXPECT_EQ(Take(dir), before);
  EXPECT_EQ(r.status, kExitCancel) << r.err;
  const std::string gadgets = ReadBytes(dir / "EventGadget.pb");
  const size_t line =
      std::count(gadgets.begin(), gadgets.begin() + gadgets.find("Procedure EventGadget_"), '\n') +
      1;
  EXPECT_NE(r.out.find("EventMenu.pb:"), std::string::npos) << r.out;
  // A handler of the user's still names the deleted button's constant, which CommonFile.pb no
  // longer declares after the next run; the language's own constants are not reported.
  ASSERT_EQ(RunCli({"generate", "-q", "--unbound=continue", dir.path()}).status, kExitReady);
  std::string handlers = ReadBytes(dir / "EventGadget.pb");
  const size_t stale_line = std::count(handlers.begin(), handlers.end(), '\n') + 2;
  handlers +=
      "Procedure Helper()\n  DisableGadget(#Window_0_Button_0, #True)\n"
      "  Debug #PB_Any\nEndProcedure\n";
  WriteBytes(dir / "EventGadget.pb", handlers);
  const Result stale = RunCli({"report", dir.path()});
  EXPECT_EQ(stale.status, kExitCancel);
  EXPECT_NE(stale.out.find("EventGadget.pb:" + std::to_string(stale_line) +
                           ": #Window_0_Button_0 is named but never declared\n"),
            std::string::npos)
      << stale.out;
  EXPECT_EQ(stale.out.find("PB_Any"), std::string::npos) << stale.out;
  // A file that cannot be read is named, and nothing is reported from the rest.
  fs::rename(dir / "Form.pb", dir / "Form.pb.kept");
  fs::create_directory(dir / "Form.pb");
  const Result unread = RunCli({"report", dir.path()});
  EXPECT_EQ(unread.status, kExitFailures);
  EXPECT_EQ(unread.out, "");
  EXPECT_NE(unread.err.find("corvane-cli: cannot read " + dir / "Form.pb: "), std::string::npos)
      << unread.err;
  EXPECT_EQ(stale.out.find("#True"), std::string::npos) << stale.out;
  EXPECT_NE(r.out.find("EventGadget.pb:" + std::to_string(line) +
                       ": Procedure EventGadget_Window_0_Button_0(EventType)  (no gadget "
                       "Window_0_Button_0 in the form code)\n"),
            std::string::npos)
      << r.out;
}

// The form lies beside the target of a symlinked folder of the project, and the project file
// names it through the link. "link/.." there is forms/, not the project directory: tidied as
// text, the path was stored as proj/Form.pb, which does not exist, and the next run failed.
TEST(CliRunTest, CommonFileNamedThroughASymlinkedFolderIsFoundRunAfterRun) {
#ifdef _WIN32
  GTEST_SKIP() << "symlinks";
#endif
  for (const bool absolute : {true, false}) {
    SCOPED_TRACE(absolute ? "full path" : "relative path");
    TempDir dir;
    fs::create_directories(dir / "proj");
    fs::create_directories(dir / "forms/inner");
    fs::copy(std::string(CORVANE_FIXTURES) + "/runs/first_run/input", dir / "proj");
    fs::rename(dir / "proj/Form.pb", dir / "forms/Form.pb");
    fs::create_symlink("../forms/inner", dir / "proj/link");
    const std::string entry = absolute ? dir / "proj/link/../Form.pb" : "link/../Form.pb";
    ReplaceIn(dir / "proj/project.pbm", "[FILES]\nForm.pb\n", "[FILES]\n" + entry + "\n");
    std::string common;
    for (int run = 1; run <= 2; ++run) {
      const Result result = RunCli({"generate", dir / "proj/project.pbm"});
      ASSERT_EQ(result.status, kExitReady) << "run " << run << ": " << result.err;
      EXPECT_EQ(ReadBytes(dir / "proj/project.pbm").rfind("[FILES]\nlink/../Form.pb\n\n", 0), 0u);
      const std::string generated = ReadBytes(dir / "proj/CommonFile.pb");
      if (run == 1) common = generated;
      EXPECT_EQ(generated, common) << "run " << run;
    }
    EXPECT_NE(common.find("Procedure Open_Window_0()"), std::string::npos) << common;
    EXPECT_FALSE(fs::exists(dir / "proj/Form.pb"));
  }
}

}  // namespace
}  // namespace corvane

namespace corvane {
namespace {

// A common file that cannot be read, or one that is a file the run writes, stops the run in its
// first step: nothing in the project directory changes, and standard error names the file.
TEST(CliRunTest, CommonFileUnreadableOrGeneratedStopsBeforeAnythingIsWritten) {
  const struct {
    const char* name;
    std::string files;  // the [FILES] entries after Form.pb
    std::function<void(const TempDir&)> prepare;
    int status;
    std::string stopped_on;  // the common file the run stopped on
    std::string reason;      // in the log line and on standard error
  } cases[] = {
      {"missing", "Missing.pbf\n", [](const TempDir&) {}, kExitFailures, "Missing.pbf",
       "No such file or directory"},
      {"directory", "Forms\n", [](const TempDir& d) { fs::create_directory(d / "Forms"); },
       kExitFailures, "Forms", "Is a directory"},
      {"saved as CommonFile.pb", "CommonFile.pb\n",
       [](const TempDir& d) { fs::copy_file(d / "Form.pb", d / "CommonFile.pb"); }, kExitUsage,
       "CommonFile.pb", ""},
      {"EventMain.pb by another path", "sub/../EventMain.pb\n",
       [](const TempDir& d) {
         fs::create_directory(d / "sub");
         fs::copy_file(d / "Form.pb", d / "EventMain.pb");
       },
       kExitUsage, "sub/../EventMain.pb", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    CopyProject(dir);
    ReplaceIn(dir / "project.pbm", "Form.pb\n", "Form.pb\n" + c.files);
    c.prepare(dir);
    const Snapshot before = Take(dir);
    const Result r = RunCli({"generate", dir / "project.pbm"});
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_EQ(Take(dir), before) << "nothing is written, backed up or created";
    // The file as the project names it (a path through "sub/.." may be shown either way).
    const std::string path = dir / c.stopped_on;
    const std::string name = fs::path(c.stopped_on).filename().string();
    if (c.reason.empty()) {
      EXPECT_TRUE(r.out.ends_with(" is the " + name +
                                  " that the run writes; save the form under another name. "
                                  "Stop!\nCancel.\n\n"))
          << r.out;
      EXPECT_TRUE(r.err.starts_with("corvane-cli: the common file " + dir.path()) &&
                  r.err.ends_with(name + " is one of the files the run writes; save the form under "
                                         "another name\n"))
          << r.err;
    } else {
      EXPECT_TRUE(r.out.ends_with("\n -> Error: Cannot read common file " + path + " / " +
                                  c.reason + " Stop!\nCancel.\n\n"))
          << r.out;
      EXPECT_EQ(r.err, "corvane-cli: cannot read " + path + ": " + c.reason + "\n");
    }
    EXPECT_EQ(r.out.find("Generate Code Step 2"), std::string::npos) << r.out;
  }
}

}  // namespace
}  // namespace corvane
