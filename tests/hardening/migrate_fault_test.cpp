// corvane-cli migrate killed at every step that changes the disk, and failed at every system call
// it makes on files (strace counts the calls of an undisturbed run, then stops or fails each one in
// turn). After every trial the project is wholly original, wholly converted, or holds the record
// of an unfinished migration; after the next command it is wholly one or the other, with no line
// of the user's lost.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <regex>

#include "hardening/hardening_util.h"

namespace corvane {
namespace {

using namespace corvane::testing;

// The system calls that change the disk: a kill after any of them is a kill between two steps.
constexpr char kChanging[] =
    "openat,write,fdatasync,fsync,rename,renameat2,link,linkat,unlink,unlinkat,mkdir,mkdirat,rmdir,"
    "copy_file_range,fchmod,ftruncate";
// Every call on files, for the failures; each fails with the error a disk gives.
constexpr char kFileCalls[] =
    "openat,read,pread64,write,close,fstat,newfstatat,statx,lseek,getdents64,readlink,"
    "readlinkat,access,faccessat,faccessat2,statfs,fstatfs,flock,fdatasync,fsync,rename,"
    "renameat2,link,linkat,unlink,unlinkat,mkdir,mkdirat,rmdir,copy_file_range,fchmod,ftruncate";

const std::string kForm =
    "Global Window_0\n"
    "Global Button_0, String_0\n"
    "Procedure OpenWindow_0(x = 0, y = 0, width = 300, height = 120)\n"
    "  Window_0 = OpenWindow(#PB_Any, x, y, width, height, \"Demo\", #PB_Window_SystemMenu)\n"
    "  Button_0 = ButtonGadget(#PB_Any, 10, 10, 80, 25, \"Copy\")\n"
    "  String_0 = StringGadget(#PB_Any, 100, 10, 180, 25, \"\")\n"
    "EndProcedure\n";
const std::string kMain =
    "XIncludeFile \"CommonFile.pb\"\n"
    "IncludeFile \"lib/Tools.pbi\"\n"
    "Open_Window_0()\n"
    "DisableGadget(Button_0, 1)\n";
const std::string kTools = "Procedure Clear()\n  SetGadgetText(String_0, \"\")\nEndProcedure\n";

// The files the migration changes.
const char* const kMigrated[] = {"Form.pbf", "Main.pb", "lib/Tools.pbi"};

class MigrateFaultTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!StraceWorks()) {
      const char* ci = std::getenv("CI");
      if (ci != nullptr && std::string(ci) == "true") FAIL() << "strace cannot trace here";
      GTEST_SKIP() << "strace is missing or may not trace";
    }
    dir_ = tmp_ / "project/";
    std::filesystem::create_directories(dir_ + "lib");
    WriteBytes(dir_ + "Form.pbf", kForm);
    WriteBytes(dir_ + "Main.pb", kMain);
    WriteBytes(dir_ + "lib/Tools.pbi", kTools);
    ASSERT_EQ(RunInProcess({"init", dir_ + "project.pbm", dir_ + "Form.pbf"}), kExitReady);
    // An earlier backup, so that the migration keeps it in the history too.
    WriteBytes(dir_ + "Backup/Main.pb", "; an earlier copy\n");
    original_ = TakeSnapshot(dir_);
    ASSERT_EQ(Cli({"migrate", dir_ + "project.pbm"}), kExitReady);
    for (const char* name : kMigrated) converted_[name] = ReadBytes(dir_ + name);
    for (const char* name : kMigrated) ASSERT_NE(converted_[name], original_.at(name)) << name;
  }

  // corvane-cli with `args`, under strace with `strace_args` when given; the exit status.
  int Cli(const std::vector<std::string>& args, const std::vector<std::string>& strace_args = {}) {
    std::vector<std::string> all = args;
    std::string program = CORVANE_CLI;
    if (!strace_args.empty()) {
      all = {"-f", "-qq", "-o", strace_args.front() == "-o" ? strace_args[1] : "/dev/null"};
      all.insert(all.end(), strace_args.begin() + (strace_args.front() == "-o" ? 2 : 0),
                 strace_args.end());
      all.push_back(CORVANE_CLI);
      all.insert(all.end(), args.begin(), args.end());
      program = kStrace;
    }
    CliProcess run(all, CliOutput{.out = tmp_ / "out", .err = tmp_ / "err", .program = program},
                   nullptr);
    const int status = run.Wait();
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

  // How often an undisturbed migration makes each of `calls`.
  std::map<std::string, int> CountCalls(const std::string& calls) {
    Restore(dir_, original_);
    const std::string trace = tmp_ / "trace";
    EXPECT_EQ(Cli({"migrate", dir_ + "project.pbm"}, {"-o", trace, "-e", "trace=" + calls}),
              kExitReady);
    std::map<std::string, int> counts;
    const std::regex call(R"(^(?:\d+ +)?(\w+)\()");
    for (const std::string& line : LinesOf(ReadBytes(trace))) {
      std::smatch match;
      if (std::regex_search(line, match, call)) ++counts[match[1]];
    }
    return counts;
  }

  // "original", "converted", or "mixed" for the files the migration changes.
  std::string StateOfFiles() {
    bool all_original = true, all_converted = true;
    for (const char* name : kMigrated) {
      const std::string bytes = ReadBytes(dir_ + name);
      all_original = all_original && bytes == original_.at(name);
      all_converted = all_converted && bytes == converted_.at(name);
    }
    return all_original ? "original" : all_converted ? "converted" : "mixed";
  }

  bool Unfinished() { return Exists(dir_ + "Backup/Migration/record"); }

  // After a disturbed run: consistent, or left for the next command; then the next command
  // makes it consistent for good.
  void CheckTrial(const std::string& what, int status, int trial) {
    SCOPED_TRACE(what + ", exit status " + std::to_string(status));
    const std::string errors = ReadBytes(tmp_ / "err");
    EXPECT_EQ(errors.find(": Success"), std::string::npos) << errors;
    const std::string state = StateOfFiles();
    if (!Unfinished()) {
      EXPECT_NE(state, "mixed") << errors;
      if (status == kExitReady) {
        EXPECT_EQ(state, "converted") << errors;
      }
    } else {
      ++unfinished_;
      if (!refusals_checked_) CheckRefusals();
    }
    // The next command: migrate, or every other time a generation run, which recovers first.
    if (trial % 2 == 0) {
      EXPECT_EQ(Cli({"migrate", dir_ + "project.pbm"}), kExitReady) << ReadBytes(tmp_ / "err");
      EXPECT_EQ(StateOfFiles(), "converted");
    } else {
      Cli({"generate", dir_ + "project.pbm"});
      EXPECT_FALSE(Unfinished());
      const bool form_converted = ReadBytes(dir_ + "Form.pbf") == converted_.at("Form.pbf");
      EXPECT_EQ(ReadBytes(dir_ + "lib/Tools.pbi"),
                (form_converted ? converted_ : original_).at("lib/Tools.pbi"));
      if (!form_converted) {
        EXPECT_EQ(ReadBytes(dir_ + "Form.pbf"), original_.at("Form.pbf"));
        EXPECT_EQ(ReadBytes(dir_ + "Main.pb"), original_.at("Main.pb"));
      }
    }
    EXPECT_FALSE(Unfinished());
  }

  // A dry run, report and a diff on an unfinished migration change nothing and send the user to
  // migrate.
  void CheckRefusals() {
    refusals_checked_ = true;
    const Snapshot before = TakeSnapshot(dir_);
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"generate", dir_ + "project.pbm", "--check"},
                                               {"generate", dir_ + "project.pbm", "--diff"},
                                               {"report", dir_ + "project.pbm"},
                                               {"migrate", dir_ + "project.pbm", "--diff"}}) {
      SCOPED_TRACE(args[0] + " " + args.back());
      EXPECT_EQ(Cli(args), kExitUsage);
      EXPECT_NE(ReadBytes(tmp_ / "err").find("run \"corvane-cli migrate\""), std::string::npos)
          << ReadBytes(tmp_ / "err");
      EXPECT_EQ(TakeSnapshot(dir_), before);
    }
  }

  TempDir tmp_;
  std::string dir_;
  Snapshot original_;
  std::map<std::string, std::string> converted_;
  int unfinished_ = 0;
  bool refusals_checked_ = false;
};

TEST_F(MigrateFaultTest, KilledAfterEveryChangeEndsWhollyOriginalOrConverted) {
  int trials = 0;
  for (const auto& [call, count] : CountCalls(kChanging)) {
    for (int k = 1; k <= count; ++k) {
      Restore(dir_, original_);
      const int status = Cli({"migrate", dir_ + "project.pbm"},
                             {"-e", "trace=" + call, "-e",
                              "inject=" + call + ":signal=KILL:when=" + std::to_string(k)});
      CheckTrial("killed at " + call + " #" + std::to_string(k), status, trials++);
      if (HasFailure()) return;
    }
  }
  std::printf("[ kill     ] %d trials, %d left the migration unfinished\n", trials, unfinished_);
  EXPECT_GT(unfinished_, 0);
}

TEST_F(MigrateFaultTest, FailureOfAnySystemCallEndsWhollyOriginalOrConverted) {
  int trials = 0;
  for (const auto& [call, count] : CountCalls(kFileCalls)) {
    const std::string error = call == "write" || call == "fdatasync" ? "ENOSPC" : "EIO";
    for (int k = 1; k <= count; ++k) {
      Restore(dir_, original_);
      const int status = Cli({"migrate", dir_ + "project.pbm"},
                             {"-e", "trace=" + call, "-e",
                              "inject=" + call + ":error=" + error + ":when=" + std::to_string(k)});
      CheckTrial(call + " #" + std::to_string(k) + " fails with " + error, status, trials++);
      if (HasFailure()) return;
    }
  }
  std::printf("[ fault    ] %d trials\n", trials);
}

}  // namespace
}  // namespace corvane
