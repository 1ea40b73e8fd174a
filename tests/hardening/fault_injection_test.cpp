// Whole runs of corvane-cli under strace, which makes chosen system calls fail: a disk that fills
// up while the backup is made, a directory listing or a read that fails midway. Each fault is a
// recorded failure (exit status 3, the real reason on standard error), no file with user code is
// changed without its backup, and the next run, without the fault, ends where an undisturbed run
// ends.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>

#include "hardening/hardening_util.h"

namespace corvane {
namespace {

using namespace corvane::testing;

class FaultInjectionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!StraceWorks()) {
      if (EnvironmentIs("CI", "true")) FAIL() << "strace cannot trace here, and CI needs it";
      GTEST_SKIP() << "strace is missing or may not trace";
    }
    dir_ = tmp_ / "project/";
    ASSERT_TRUE(BuildRenameProject(dir_, {.gadgets = 20, .include_lines = 20}));
    old_ = TakeSnapshot(dir_);
    args_ = {"generate", dir_ + "project.pbm", "--bind", kRenameBind};
    ASSERT_EQ(RunInProcess(args_), kExitReady);
    reference_ = SourcesOf(dir_);
  }

  static bool EnvironmentIs(const char* name, const std::string& value) {
    const char* set = std::getenv(name);
    return set != nullptr && value == set;
  }

  // corvane-cli with `args_` under strace with `strace_args`; the exit status, log and errors.
  int RunUnderStrace(const std::vector<std::string>& strace_args, std::string& log,
                     std::string& errors) {
    std::vector<std::string> args = {"-f", "-qq", "-o", "/dev/null"};
    args.insert(args.end(), strace_args.begin(), strace_args.end());
    args.push_back(CORVANE_CLI);
    args.insert(args.end(), args_.begin(), args_.end());
    CliProcess run(args, CliOutput{.out = tmp_ / "log", .err = tmp_ / "errors", .program = kStrace},
                   nullptr);
    const int status = run.Wait();
    log = ReadBytes(tmp_ / "log");
    errors = ReadBytes(tmp_ / "errors");
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

  TempDir tmp_;
  std::string dir_;
  Snapshot old_, reference_;
  std::vector<std::string> args_;
};

TEST_F(FaultInjectionTest, FaultsAreFailuresAndTheNextRunRepairsThem) {
  const std::string project_dir = dir_.substr(0, dir_.size() - 1);
  const struct {
    std::string name;
    std::vector<std::string> strace_args;
    std::string error_line;  // on standard error
    bool user_files_kept;    // no file of the project directory may change: it has no backup
    bool include_kept;       // lib/Helpers.pbi may not change either
  } cases[] = {
      {"the disk fills up while the backup is copied",
       {"-e", "trace=copy_file_range", "-e", "inject=copy_file_range:error=ENOSPC"},
       // The history's copy of the first file of Backup/ fails.
       "corvane-cli: cannot back up " + dir_ + "Backup/Form.pb: No space left on device",
       true,
       true},
      {"the history's folder cannot be made",
       {"-e", "trace=mkdir,mkdirat", "-e", "inject=mkdir,mkdirat:error=ENOSPC"},
       "corvane-cli: cannot write " + dir_ + "Backup/History: No space left on device",
       true,
       true},
      {"listing the project directory fails midway",
       {"-P", project_dir, "-e", "trace=getdents64", "-e", "inject=getdents64:error=EIO"},
       // The include file in lib/ has a backup of its own, in Backup/Includes/.
       "corvane-cli: cannot back up " + dir_ + ": Input/output error",
       true,
       false},
      // Main.pb is read for its format, then its lines, then for the include scan.
      {"reading Main.pb for its include files fails",
       {"-P", dir_ + "Main.pb", "-e", "trace=read", "-e", "inject=read:error=EIO:when=4"},
       "corvane-cli: cannot read " + dir_ + "Main.pb: Input/output error",
       false,
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Restore(dir_, old_);
    std::filesystem::remove_all(dir_ + "Backup/History");
    std::filesystem::remove_all(dir_ + "Backup/Includes");
    std::string log, errors;
    EXPECT_EQ(RunUnderStrace(c.strace_args, log, errors), kExitFailures) << log << errors;
    EXPECT_TRUE(log.ends_with("\nReady.\n\n")) << log;
    EXPECT_TRUE(HasLine(errors, c.error_line)) << errors;
    EXPECT_EQ(errors.find("No such file or directory"), std::string::npos) << errors;
    EXPECT_TRUE(HasLine(log, kNoteNamesKept)) << log;
    if (c.include_kept) {
      EXPECT_EQ(ReadBytes(dir_ + "lib/Helpers.pbi"), old_.at("lib/Helpers.pbi"));
    }
    if (c.user_files_kept) {
      for (const char* name : {"Main.pb", "EventMenu.pb", "EventGadget.pb", "EventWindow.pb"}) {
        EXPECT_EQ(ReadBytes(dir_ + name), old_.at(name)) << name << " changed without a backup";
      }
    }
    std::string again;
    EXPECT_EQ(RunInProcess(args_, &again), kExitReady) << again;
    EXPECT_EQ(SourcesOf(dir_), reference_);
  }
}

}  // namespace
}  // namespace corvane
