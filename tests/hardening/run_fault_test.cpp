// Whole runs of corvane-cli where something other than a full disk goes wrong: a source that may
// not be written, inputs that are not regular files, a reader that goes away, a second run on the
// same project. Also: a run that changes nothing leaves every file as it was.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <thread>

#include "hardening/hardening_util.h"
#include "platform/fs/fs.h"

namespace corvane {
namespace {

using namespace corvane::testing;

class RunFaultTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = tmp_ / "project/";
    ASSERT_TRUE(BuildRenameProject(dir_, {.gadgets = 20, .include_lines = 20}));
    old_ = TakeSnapshot(dir_);
    args_ = {"generate", dir_ + "project.pbm", "--bind", kRenameBind};
  }

  std::string Path(const std::string& name) const { return dir_ + name; }

  TempDir tmp_;
  std::string dir_;
  Snapshot old_;
  std::vector<std::string> args_;
};

// Main.pb cannot be written during a window rename: the project file keeps the old names, so a
// second run, with Main.pb writable again, binds the same names and brings Main.pb up to date.
TEST_F(RunFaultTest, RenameRunWhoseMainCannotBeWrittenIsRepeatedByTheNextRun) {
  ASSERT_EQ(RunInProcess(args_), kExitReady);
  const Snapshot reference = SourcesOf(dir_);
  Restore(dir_, old_);

  ASSERT_EQ(chmod(Path("Main.pb").c_str(), 0444), 0);
  std::string log, errors;
  EXPECT_EQ(RunInProcess(args_, &log, &errors), kExitFailures) << log;
  EXPECT_TRUE(HasLine(log, kNoteNamesKept)) << log;
  EXPECT_EQ(errors, "corvane-cli: cannot write " + Path("Main.pb") + ": Permission denied\n");
  EXPECT_EQ(ReadBytes(Path("Main.pb")), old_.at("Main.pb"));
  const std::string project = ReadBytes(Path("project.pbm"));
  EXPECT_NE(project.find("[WINDOW]\nWindow_0\n"), std::string::npos) << project;
  EXPECT_NE(ReadBytes(Path("EventGadget.pb")), old_.at("EventGadget.pb")) << "others are written";

  ASSERT_EQ(chmod(Path("Main.pb").c_str(), 0644), 0);
  EXPECT_EQ(RunInProcess(args_, &log, &errors), kExitReady) << log << errors;
  EXPECT_FALSE(HasLine(log, kNoteNamesKept)) << log;
  EXPECT_EQ(SourcesOf(dir_), reference);
}

// A FIFO, a directory or a device where a source is expected ends the run at once with exit
// status 3; the file is named on standard error, left as it is, and not replaced by a template.
// A common file (the form code) stops the run before anything is written; the others let it end
// with "Ready.". No rename was bound, so none can have been lost: no note says so.
TEST_F(RunFaultTest, InputsThatAreNotRegularFilesEndAtOnceAndAreLeftAlone) {
  ASSERT_EQ(RunInProcess(args_), kExitReady);
  const Snapshot generated = TakeSnapshot(dir_);
  const std::string program = CopyOfCli(tmp_.path());
  const struct {
    std::string name;
    std::function<void(const std::string&)> make;
    std::string reason;
    bool stops;  // the common file: the run ends with "Cancel."
  } cases[] = {
      {"Main.pb", [](const std::string& p) { mkfifo(p.c_str(), 0644); }, "not a regular file",
       false},
      {"EventGadget.pb", [](const std::string& p) { mkdir(p.c_str(), 0755); }, "Is a directory",
       false},
      {"Form.pb", [](const std::string& p) { symlink("/dev/zero", p.c_str()); },
       "not a regular file", true},
      {"Catalog", [](const std::string& p) { mkfifo(p.c_str(), 0644); }, "not a regular file",
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Restore(dir_, generated);
    std::filesystem::remove(Path(c.name));
    c.make(Path(c.name));
    struct stat before;
    ASSERT_EQ(lstat(Path(c.name).c_str(), &before), 0);
    // Without the form code the windows vanish; they are dropped for this run only.
    std::vector<std::string> args = {"generate",    dir_ + "project.pbm", "--switch",
                                     "Multilang=1", "--unbound",          "continue"};
    const CliOutput output{.out = tmp_ / "log", .err = tmp_ / "errors", .program = program};
    CliProcess run(args, output, nullptr);
    ASSERT_TRUE(run.WaitFor(30)) << "the run hangs";
    const int status = run.Wait();
    const std::string log = ReadBytes(tmp_ / "log");
    const std::string errors = ReadBytes(tmp_ / "errors");
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), kExitFailures) << log << errors;
    EXPECT_TRUE(log.ends_with(c.stops ? "\nCancel.\n\n" : "\nReady.\n\n")) << log;
    EXPECT_TRUE(HasLine(errors, "corvane-cli: cannot read " + Path(c.name) + ": " + c.reason))
        << errors;
    EXPECT_FALSE(HasLine(log, kNoteNamesKept)) << log;
    EXPECT_EQ(log.find(" -> Write File " + Path(c.name) + "\n"), std::string::npos) << log;
    struct stat after;
    ASSERT_EQ(lstat(Path(c.name).c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << "replaced";
    EXPECT_EQ(after.st_mode, before.st_mode) << "replaced";
    std::filesystem::remove_all(Path(c.name));
  }
}

// `corvane-cli generate ... | head -1`: the reader goes away after the first line (or before the
// first, which makes the very first write fail); the run goes on to its end and writes every file.
TEST_F(RunFaultTest, ClosedOutputDoesNotStopTheRun) {
  ASSERT_EQ(RunInProcess(args_), kExitReady);
  const Snapshot reference = SourcesOf(dir_);
  for (const bool read_first_line : {true, false}) {
    SCOPED_TRACE(read_first_line ? "head -1" : "no reader");
    Restore(dir_, old_);
    int pipe_ends[2];
    ASSERT_EQ(pipe(pipe_ends), 0);
    if (!read_first_line) close(pipe_ends[0]);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      signal(SIGPIPE, SIG_DFL);  // as a shell starts it
      if (read_first_line) close(pipe_ends[0]);
      const int null = open("/dev/null", O_WRONLY);
      if (dup2(pipe_ends[1], 1) < 0 || dup2(null, 2) < 0) _exit(127);
      std::vector<char*> argv = {const_cast<char*>(CORVANE_CLI)};
      std::vector<std::string> args = args_;
      for (std::string& arg : args) argv.push_back(arg.data());
      argv.push_back(nullptr);
      execv(argv[0], argv.data());
      _exit(127);
    }
    close(pipe_ends[1]);
    if (read_first_line) {
      std::string first;
      for (char c; read(pipe_ends[0], &c, 1) == 1 && c != '\n';) first += c;
      close(pipe_ends[0]);
      EXPECT_EQ(first, "Generate Code Step 1 ...");
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), kExitReady);
    EXPECT_EQ(SourcesOf(dir_), reference);
  }
}

// What a file looks like to an editor or a build tool that watches it.
struct Stamp {
  ino_t inode;
  int64_t modified_ns;
  bool operator==(const Stamp&) const = default;
};

std::map<std::string, Stamp> Stamps(const std::string& dir) {
  std::map<std::string, Stamp> stamps;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
    struct stat st;
    EXPECT_EQ(lstat(entry.path().c_str(), &st), 0);
    stamps[entry.path().string()] = {st.st_ino,
                                     st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec};
  }
  struct stat st;
  EXPECT_EQ(lstat(dir.c_str(), &st), 0);
  stamps[dir] = {st.st_ino, st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec};
  return stamps;
}

// A run that has nothing new to write touches no file: not the sources, not the project file, not
// the copies in Backup/, not the directories.
TEST_F(RunFaultTest, UnchangedRunLeavesEveryFileAsItWas) {
  ASSERT_EQ(RunInProcess(args_), kExitReady);
  const std::vector<std::string> again = {"generate", dir_ + "project.pbm"};
  ASSERT_EQ(RunInProcess(again), kExitReady);  // the backup now holds the generated files
  ASSERT_EQ(RunInProcess(again), kExitReady);  // and its history their state before
  const auto before = Stamps(dir_);
  std::string log;
  ASSERT_EQ(RunInProcess(again, &log), kExitReady);
  EXPECT_EQ(Stamps(dir_), before);
  EXPECT_TRUE(HasLine(log, " -> Write File " + Path("Main.pb"))) << "the log stays as it is";
}

// Two runs on one project started together, with different switches: the second waits for the
// first, so the dispatcher and the project file always come from one and the same run.
TEST_F(RunFaultTest, SimultaneousRunsNeverMix) {
  ASSERT_EQ(RunInProcess(args_), kExitReady);
  const std::vector<std::string> fast = {"generate", dir_ + "project.pbm", "--switch",
                                         "UseCallFast=1"};
  const std::vector<std::string> plain = {"generate", dir_ + "project.pbm", "--switch",
                                          "UseCallFast=0"};
  std::map<std::string, std::string> dispatcher;  // switch line -> EventMain.pb of that run
  for (const auto& [args, line] : {std::pair{fast, "UseCallFast=1"}, {plain, "UseCallFast=0"}}) {
    ASSERT_EQ(RunInProcess(args), kExitReady);
    dispatcher[line] = ReadBytes(Path("EventMain.pb"));
  }
  ASSERT_NE(dispatcher.begin()->second, dispatcher.rbegin()->second);

  constexpr int kPairs = 50;
  int waited = 0;
  for (int pair = 0; pair < kPairs; ++pair) {
    SCOPED_TRACE("pair " + std::to_string(pair));
    const CliOutput first_out{
        .out = "/dev/null", .err = tmp_ / "first.err", .program = CORVANE_CLI};
    const CliOutput second_out{
        .out = "/dev/null", .err = tmp_ / "second.err", .program = CORVANE_CLI};
    CliProcess first(pair % 2 ? fast : plain, first_out, nullptr);
    CliProcess second(pair % 2 ? plain : fast, second_out, nullptr);
    for (CliProcess* run : {&first, &second}) {
      const int status = run->Wait();
      ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == kExitReady) << status;
    }
    for (const char* err : {"first.err", "second.err"}) {
      waited += ReadBytes(tmp_ / err).find("waiting for another run") != std::string::npos;
    }
    const std::string project = ReadBytes(Path("project.pbm"));
    const std::string line =
        project.find("\nUseCallFast=1\n") != std::string::npos ? "UseCallFast=1" : "UseCallFast=0";
    ASSERT_EQ(ReadBytes(Path("EventMain.pb")), dispatcher[line]) << "mixed with " << line;
  }
  std::printf("[ lock     ] %d of %d pairs overlapped\n", waited, kPairs);
}

// A second run waits for the lock, saying so once; it gives up after the wait with exit status 2
// and without touching the project.
TEST_F(RunFaultTest, SecondRunWaitsForTheLockThenGivesUp) {
  ASSERT_EQ(RunInProcess(args_), kExitReady);
  const Snapshot before = TakeSnapshot(dir_);
  DirectoryLock held;
  ASSERT_EQ(held.TryLock(dir_), DirectoryLock::Status::kLocked);
  const std::vector<std::string> again = {"generate", dir_ + "project.pbm", "--wait", "1"};
  std::string log, errors;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(RunInProcess(again, &log, &errors), kExitUsage);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
  EXPECT_EQ(log, "");
  EXPECT_EQ(errors, "corvane-cli: waiting for another run on " + dir_ +
                        " to end\ncorvane-cli: another run on " + dir_ +
                        " did not end within 1 s\n");
  EXPECT_EQ(TakeSnapshot(dir_), before);

  // Let go while the second run waits: it runs to its end.
  std::thread release([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    held.Unlock();
  });
  const std::vector<std::string> patient = {"generate", dir_ + "project.pbm", "--wait", "30"};
  EXPECT_EQ(RunInProcess(patient, &log, &errors), kExitReady) << errors;
  release.join();
  EXPECT_EQ(errors, "corvane-cli: waiting for another run on " + dir_ + " to end\n");
  EXPECT_TRUE(log.ends_with("\nReady.\n\n")) << log;
}

}  // namespace
}  // namespace corvane
