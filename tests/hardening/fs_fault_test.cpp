// Whole runs on a file system that fails: a full disk, read-only files and directories, a project
// directory that vanishes, a symlinked handler file. The log reports each failure, a file logged
// as written holds its new content, and a file that failed keeps its old one.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <cstdio>
#include <functional>
#include <set>
#include <streambuf>

#include "hardening/hardening_util.h"
#include "project/project_file.h"

namespace corvane {
namespace {

using namespace corvane::testing;

constexpr char kWritten[] = " -> Write File ";
constexpr char kFailed[] = " -> Error File ";
constexpr char kIncludeOpenFailed[] = " -> Error OpenFile ";
constexpr char kNoBackup[] = " -> Note: not updated, no backup could be made of ";
constexpr char kErrorSuffix[] = " / Errorcode: 1";
constexpr char kGeneratedFiles[][16] = {"Main.pb",      "CommonFile.pb",  "EventMain.pb",
                                        "EventMenu.pb", "EventGadget.pb", "EventWindow.pb"};

std::vector<std::string> LogLines(const std::string& log) { return LinesOf(log); }

// The standard-error line of corvane-cli for one failed file.
std::string FailureLine(const std::string& verb, const std::string& path, const std::string& why) {
  return "corvane-cli: cannot " + verb + " " + path + ": " + why;
}

// A run's log ends with "Ready." or "Cancel." and an empty line.
bool EndsRun(const std::string& log) {
  return log.size() >= 8 && (log.ends_with("\nReady.\n\n") || log.ends_with("\nCancel.\n\n"));
}

class FsFaultTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = tmp_ / "project/";
    ASSERT_TRUE(BuildRenameProject(dir_, {.gadgets = 300, .include_lines = 600}));
    old_ = TakeSnapshot(dir_);
    args_ = {"generate", dir_ + "project.pbm", "--bind", kRenameBind};
    ASSERT_EQ(RunInProcess(args_, &reference_log_), kExitReady);
    new_ = TakeSnapshot(dir_);
    Restore(dir_, old_);
  }

  // Every generated file the log names as written holds its new content, every one it names as
  // failed, or as not updated for want of a backup, its old content, found below `base` (the
  // project directory, or where it went). Each generated file is named exactly once, and each
  // failed one also on standard error (`errors`, when given) with the reason `why`. Returns the
  // number of failed and not updated files.
  int CheckReportedWrites(const std::string& log, const std::string& base,
                          const std::string* errors = nullptr, const std::string& why = "") {
    int failed = 0;
    std::set<std::string> named;
    for (const std::string& line : LogLines(log)) {
      const bool written = line.starts_with(kWritten);
      const bool no_backup = line.starts_with(kNoBackup);
      if (!written && !no_backup && !line.starts_with(kFailed)) continue;
      std::string path = line.substr(std::string_view(written     ? kWritten
                                                      : no_backup ? kNoBackup
                                                                  : kFailed)
                                         .size());
      if (no_backup) {
        path.resize(path.rfind(" / "));
        if (path.starts_with(dir_ + "lib/")) continue;  // an include file, no generated one
        ++failed;
      } else if (!written) {
        EXPECT_TRUE(path.ends_with(kErrorSuffix)) << line;
        path.resize(path.size() - std::string_view(kErrorSuffix).size());
        ++failed;
      }
      EXPECT_TRUE(path.starts_with(dir_)) << line;
      const std::string name = path.substr(dir_.size());
      named.insert(name);
      if (!written && errors != nullptr) {
        const std::string reason = no_backup ? "no backup could be made: " + why : why;
        EXPECT_TRUE(HasLine(*errors, FailureLine("write", path, reason))) << path << "\n"
                                                                          << *errors;
      }
      const Snapshot& expected = written ? new_ : old_;
      EXPECT_EQ(ReadBytes(base + name), expected.at(name))
          << name << (written ? " logged as written" : " logged as failed");
    }
    EXPECT_EQ(named.size(), std::size(kGeneratedFiles)) << log;
    return failed;
  }

  // Makes the newest entry of the history hold what Backup/ holds, so the run needs no new entry
  // and only the copies into Backup/ meet the fault of a test.
  void HistoryHoldsTheBackup() {
    std::filesystem::remove_all(dir_ + "Backup/History");
    std::filesystem::create_directories(dir_ + "Backup/History/20200101-000000");
    for (const auto& [path, bytes] : old_) {
      if (path.starts_with("Backup/") && path.find('/', 7) == std::string::npos) {
        WriteBytes(dir_ + "Backup/History/20200101-000000/" + path.substr(7), bytes);
      }
    }
  }

  // No file of the old tree is lost or left half-written: each is old or new, and nothing but
  // files of the new tree was added (no temporary files).
  void CheckNothingLost(const std::string& base) {
    const Snapshot now = TakeSnapshot(base);
    for (const auto& [path, bytes] : old_) {
      ASSERT_TRUE(now.count(path)) << path << " was lost";
      EXPECT_TRUE(now.at(path) == bytes || (new_.count(path) && now.at(path) == new_.at(path)))
          << path << " is neither old nor new";
    }
    for (const auto& [path, bytes] : now) {
      if (path.starts_with("Backup/History/")) {
        // An entry of the history holds the backup as it was before the run, and only that.
        const std::string rest = path.substr(std::string("Backup/History/").size());
        const auto kept = old_.find("Backup/" + rest.substr(rest.find('/') + 1));
        EXPECT_TRUE(kept != old_.end() && kept->second == bytes) << path << " is no kept backup";
        continue;
      }
      EXPECT_TRUE(old_.count(path) || new_.count(path)) << "stray file " << path;
    }
  }

  TempDir tmp_;
  std::string dir_;
  Snapshot old_, new_;
  std::string reference_log_;
  std::vector<std::string> args_;
};

// Reads the output of a child process through a pipe (which no file size limit applies to);
// standard error goes to `errors` (a file: it is short) when given. `program` is the corvane-cli
// to run.
std::string RunCliCapturing(const std::vector<std::string>& args, void (*setup)(), int* status,
                            std::string* errors = nullptr,
                            const std::string& program = CORVANE_CLI) {
  TempDir out_dir;
  const std::string fifo = out_dir / "log";
  EXPECT_EQ(mkfifo(fifo.c_str(), 0666), 0);
  const CliOutput output{.out = fifo, .err = errors ? out_dir / "errors" : "", .program = program};
  CliProcess run(args, output, setup);
  std::string log = ReadBytes(fifo);  // blocks until the child opens its end, then reads to EOF
  *status = run.Wait();
  if (errors != nullptr) *errors = ReadBytes(out_dir / "errors");
  return log;
}

constexpr rlim_t kFileSizeLimit = 16 * 1024;
// The limit the next child gets (it inherits this process's memory at fork).
rlim_t file_size_limit = kFileSizeLimit;

void LimitFileSize() {
  signal(SIGXFSZ, SIG_IGN);
  const rlimit limit{file_size_limit, file_size_limit};
  if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(126);
}

// The disk fills up: every file beyond the size limit fails midway through its write.
TEST_F(FsFaultTest, FullDiskFailsLargeFilesAndKeepsTheirOldContent) {
  // Files too large for the disk are not backed up, and so not changed; the small ones are.
  HistoryHoldsTheBackup();
  int status = 0;
  std::string errors;
  const std::string log = RunCliCapturing(args_, LimitFileSize, &status, &errors);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), kExitFailures) << log;
  EXPECT_TRUE(EndsRun(log)) << log;

  const int failed = CheckReportedWrites(log, dir_, &errors, "File too large");
  EXPECT_GT(failed, 0) << "the limit should stop the large files";
  EXPECT_LT(failed, static_cast<int>(std::size(kGeneratedFiles))) << "and not the small ones";
  ASSERT_GT(old_.at("lib/Helpers.pbi").size(), kFileSizeLimit);
  // The include file in lib/ is not in the "*.pb*" copy: its own copy fails first, so it is left
  // as it is rather than rewritten without a backup.
  EXPECT_TRUE(HasLine(log, " -> Note: not updated, no backup could be made of " + dir_ +
                               "lib/Helpers.pbi / File too large"))
      << log;
  EXPECT_TRUE(HasLine(errors, FailureLine("write", dir_ + "lib/Helpers.pbi",
                                          "no backup could be made: File too large")))
      << errors;
  EXPECT_TRUE(HasLine(log, "- Error CopyDirectory")) << log;
  EXPECT_NE(errors.find("corvane-cli: cannot back up "), std::string::npos) << errors;
  CheckNothingLost(dir_);
}

// Read-only files, the super-user's included: the run reports them and leaves them as they were.
TEST_F(FsFaultTest, ReadOnlyFilesAreReportedAndKeptAsTheyWere) {
  const std::string read_only[] = {"EventMain.pb", "EventGadget.pb", "lib/Helpers.pbi"};
  for (const std::string& name : read_only) ASSERT_EQ(chmod((dir_ + name).c_str(), 0444), 0);
  std::string log, errors;
  EXPECT_EQ(RunInProcess(args_, &log, &errors), kExitFailures) << log;

  EXPECT_EQ(CheckReportedWrites(log, dir_, &errors, "Permission denied"), 2);
  // The file reads well; it is the writing that it refuses.
  EXPECT_TRUE(HasLine(errors, FailureLine("write", dir_ + "lib/Helpers.pbi", "Permission denied")))
      << errors;
  EXPECT_TRUE(HasLine(log, kFailed + dir_ + "EventMain.pb" + kErrorSuffix)) << log;
  EXPECT_TRUE(HasLine(log, kFailed + dir_ + "EventGadget.pb" + kErrorSuffix)) << log;
  EXPECT_TRUE(HasLine(log, kIncludeOpenFailed + dir_ + "lib/Helpers.pbi" + kErrorSuffix)) << log;
  for (const std::string& name : read_only) {
    struct stat st;
    ASSERT_EQ(stat((dir_ + name).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0444u) << name;
  }
  CheckNothingLost(dir_);
}

constexpr uid_t kNobody = 65534;

void BecomeNobody() {
  if (setgid(kNobody) != 0 || setuid(kNobody) != 0) _exit(125);
}

// Gives `path` and everything below it to nobody.
void GiveToNobody(const std::string& path) {
  ASSERT_EQ(chown(path.c_str(), kNobody, kNobody), 0) << path;
  if (!std::filesystem::is_directory(path)) return;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(path)) {
    ASSERT_EQ(lchown(entry.path().c_str(), kNobody, kNobody), 0) << entry.path();
  }
}

// 125: the child could not switch users; 127: it could not start corvane-cli.
constexpr int kChildSetupFailed[] = {125, 127};
bool ChildSetupFailed(int status) {
  return WIFEXITED(status) && std::count(std::begin(kChildSetupFailed), std::end(kChildSetupFailed),
                                         WEXITSTATUS(status)) > 0;
}

// A project directory nobody but its owner may write to, run as another user: nothing can be
// created there, so only a file that user owns is written (in place); everything else fails.
TEST_F(FsFaultTest, ReadOnlyDirectoryFailsEveryWriteButAFileOfTheUser) {
  if (geteuid() != 0) GTEST_SKIP() << "needs to switch users";
  ASSERT_EQ(chmod(tmp_.path().c_str(), 0755), 0);
  ASSERT_EQ(chown((dir_ + "EventMenu.pb").c_str(), kNobody, kNobody), 0);
  // The backup can be made, so a file that may be written is changed.
  GiveToNobody(dir_ + "Backup");
  for (const char* sub : {"lib", ""}) ASSERT_EQ(chmod((dir_ + sub).c_str(), 0555), 0);
  int status = 0;
  std::string errors;
  const std::string log =
      RunCliCapturing(args_, BecomeNobody, &status, &errors, CopyOfCli(tmp_.path()));
  for (const char* sub : {"lib", ""}) chmod((dir_ + sub).c_str(), 0755);
  ASSERT_TRUE(WIFEXITED(status)) << status << log;
  ASSERT_FALSE(ChildSetupFailed(status)) << "could not run corvane-cli as another user";
  EXPECT_EQ(WEXITSTATUS(status), kExitFailures) << log;
  EXPECT_TRUE(EndsRun(log)) << log;

  EXPECT_EQ(CheckReportedWrites(log, dir_, &errors, "Permission denied"), 5);
  EXPECT_TRUE(HasLine(errors, FailureLine("write", dir_ + "project.pbm", "Permission denied")))
      << errors;
  EXPECT_TRUE(HasLine(log, kWritten + dir_ + "EventMenu.pb")) << log;
  EXPECT_TRUE(HasLine(log, kIncludeOpenFailed + dir_ + "lib/Helpers.pbi" + kErrorSuffix)) << log;
  EXPECT_EQ(ReadBytes(dir_ + "project.pbm"), old_.at("project.pbm"));
  CheckNothingLost(dir_);
}

void BecomeNobodyWithFullDisk() {
  LimitFileSize();
  BecomeNobody();
}

// The same, when the disk fills up while the user's file is rewritten in place: the file is not
// left cut short, it keeps its old content.
TEST_F(FsFaultTest, FileWrittenInPlaceSurvivesAFullDisk) {
  if (geteuid() != 0) GTEST_SKIP() << "needs to switch users";
  const size_t old_size = old_.at("EventGadget.pb").size();
  const size_t new_size = new_.at("EventGadget.pb").size();
  ASSERT_LT(old_size + 64, new_size);
  file_size_limit = (old_size + new_size) / 2;
  ASSERT_EQ(chmod(tmp_.path().c_str(), 0755), 0);
  ASSERT_EQ(chown((dir_ + "EventGadget.pb").c_str(), kNobody, kNobody), 0);
  // Only the copies meet the full disk; the file's own copy, smaller than the limit, lets it be
  // written.
  HistoryHoldsTheBackup();
  GiveToNobody(dir_ + "Backup");
  for (const char* sub : {"lib", ""}) ASSERT_EQ(chmod((dir_ + sub).c_str(), 0555), 0);
  int status = 0;
  std::string errors;
  const std::string log =
      RunCliCapturing(args_, BecomeNobodyWithFullDisk, &status, &errors, CopyOfCli(tmp_.path()));
  file_size_limit = kFileSizeLimit;
  for (const char* sub : {"lib", ""}) chmod((dir_ + sub).c_str(), 0755);
  ASSERT_TRUE(WIFEXITED(status)) << status << log;
  ASSERT_FALSE(ChildSetupFailed(status)) << "could not run corvane-cli as another user";
  EXPECT_EQ(WEXITSTATUS(status), kExitFailures) << log;
  EXPECT_TRUE(EndsRun(log)) << log;
  EXPECT_TRUE(HasLine(errors, FailureLine("write", dir_ + "EventGadget.pb", "File too large")))
      << errors;

  EXPECT_EQ(CheckReportedWrites(log, dir_), 6);
  EXPECT_TRUE(HasLine(log, kFailed + dir_ + "EventGadget.pb" + kErrorSuffix)) << log;
  CheckNothingLost(dir_);
}

// A Backup/ the user may not write to: no file with user code is changed without its backup (not
// one is renamed), the project file keeps the names of the last run, and the next run, with the
// backup writable again, applies the same renames.
TEST_F(FsFaultTest, ReadOnlyBackupChangesNoFileAndTheNextRunRepeatsTheRenames) {
  if (geteuid() != 0) GTEST_SKIP() << "needs to switch users";
  ASSERT_EQ(chmod(tmp_.path().c_str(), 0755), 0);
  // As after the first run: no history and no include copies yet (the reference run's folders go).
  std::filesystem::remove_all(dir_ + "Backup/History");
  std::filesystem::remove_all(dir_ + "Backup/Includes");
  GiveToNobody(dir_);
  ASSERT_EQ(chmod((dir_ + "Backup").c_str(), 0555), 0);
  const Snapshot backup_before = TakeSnapshot(dir_ + "Backup");
  int status = 0;
  std::string errors;
  const std::string program = CopyOfCli(tmp_.path());
  std::string log = RunCliCapturing(args_, BecomeNobody, &status, &errors, program);
  ASSERT_TRUE(WIFEXITED(status)) << status << log;
  ASSERT_FALSE(ChildSetupFailed(status)) << "could not run corvane-cli as another user";
  EXPECT_EQ(WEXITSTATUS(status), kExitFailures) << log;
  EXPECT_TRUE(EndsRun(log)) << log;
  EXPECT_TRUE(HasLine(log, "- Error CopyDirectory")) << log;
  EXPECT_TRUE(HasLine(errors, FailureLine("write", dir_ + "Backup/History", "Permission denied")))
      << errors;
  EXPECT_EQ(CheckReportedWrites(log, dir_, &errors, "Permission denied"), 6);
  EXPECT_TRUE(HasLine(log, kNoBackup + dir_ + "lib/Helpers.pbi / Permission denied")) << log;
  for (const auto& [path, bytes] : old_) {
    if (path != "project.pbm") {
      EXPECT_EQ(ReadBytes(dir_ + path), bytes) << path << " changed";
    }
  }
  EXPECT_EQ(TakeSnapshot(dir_ + "Backup"), backup_before);
  const std::string project = ReadBytes(dir_ + "project.pbm");
  EXPECT_NE(project.find("[WINDOW]\nWindow_0\n"), std::string::npos) << project;

  ASSERT_EQ(chmod((dir_ + "Backup").c_str(), 0755), 0);
  log = RunCliCapturing(args_, BecomeNobody, &status, &errors, program);
  ASSERT_TRUE(WIFEXITED(status)) << status << log;
  EXPECT_EQ(WEXITSTATUS(status), kExitReady) << log << errors;
  for (const auto& [path, bytes] : new_) {
    if (!path.starts_with("Backup/")) {
      EXPECT_EQ(ReadBytes(dir_ + path), bytes) << path;
    }
  }
}

TEST_F(FsFaultTest, MissingProjectDirectoryIsAUsageErrorAndCreatesNothing) {
  std::filesystem::remove_all(dir_);
  int status = 0;
  const std::string log = RunCliCapturing(args_, nullptr, &status);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), kExitUsage);
  EXPECT_TRUE(HasLine(log, "corvane-cli: cannot read the project file " + dir_ +
                               "project.pbm: No such file or directory"))
      << log;
  EXPECT_FALSE(Exists(dir_));
}

// An output stream that calls `action` once, right after the line `trigger` was written. The run
// waits for each log line to be shown, so the action happens at that exact point of the run.
class TriggerBuffer : public std::streambuf {
 public:
  TriggerBuffer(std::string trigger, std::function<void()> action)
      : trigger_(std::move(trigger)), action_(std::move(action)) {}
  const std::string& str() const { return text_; }
  bool fired() const { return fired_; }

 protected:
  // No put area: every character comes through here.
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    text_.push_back(traits_type::to_char_type(c));
    if (c == '\n' && !fired_ &&
        (text_.ends_with("\n" + trigger_ + "\n") || text_ == trigger_ + "\n")) {
      fired_ = true;
      action_();
    }
    return c;
  }

 private:
  std::string trigger_;
  std::function<void()> action_;
  std::string text_;
  bool fired_ = false;
};

// The project directory is moved away or deleted at several points of the run. The run ends
// normally, files it logs as written were written before the directory went, files it logs as
// failed are as they were, and nothing is created at the old place.
TEST_F(FsFaultTest, ProjectDirectoryThatVanishesDuringTheRun) {
  struct Case {
    std::string trigger;
    bool remove;  // deleted, else moved away
  };
  const std::vector<Case> cases = {
      {"Generate Code Step 3 ...", false},
      {"- Update IncludeFiles", false},
      {"- Write Files...", false},
      {kWritten + dir_ + "EventMain.pb", false},
      {kWritten + dir_ + "EventWindow.pb", false},
      {"Generate Code Step 2 ...", true},
      {kWritten + dir_ + "CommonFile.pb", true},
  };
  const std::string moved = tmp_ / "moved/";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.trigger + (c.remove ? " (deleted)" : " (moved)"));
    std::filesystem::remove_all(moved);
    std::filesystem::create_directories(dir_);
    Restore(dir_, old_);
    TriggerBuffer buffer(c.trigger, [&] {
      if (c.remove) {
        std::filesystem::remove_all(dir_);
      } else {
        std::filesystem::rename(dir_, moved);
      }
    });
    std::ostream out(&buffer);
    std::ostringstream err;
    const int status = CliMain(args_, out, err);
    const std::string log = buffer.str();
    ASSERT_TRUE(buffer.fired()) << log;
    EXPECT_EQ(status, kExitFailures) << log << err.str();
    EXPECT_TRUE(EndsRun(log)) << log;
    EXPECT_TRUE(
        HasLine(err.str(), FailureLine("write", dir_ + "project.pbm", "No such file or directory")))
        << err.str();
    EXPECT_FALSE(Exists(dir_)) << "recreated";
    if (c.remove) {
      const std::string after = log.substr(log.find(c.trigger) + c.trigger.size());
      EXPECT_EQ(after.find(kWritten), std::string::npos) << log;
      continue;
    }
    CheckReportedWrites(log, moved);
    CheckNothingLost(moved);
  }
}

// A file that was missing when the run read the sources and exists when it writes (a checkout
// under way) is the user's: it is left as it is, and the run says so and fails.
TEST_F(FsFaultTest, FileThatAppearsDuringTheRunIsLeftAsItIs) {
  const struct {
    std::string name;
    std::vector<std::string> extra_args;
  } cases[] = {
      {"Main.pb", {}},
      {"EventMenu.pb", {}},
      {"LoadLanguage.pb", {"--switch", "Multilang=1"}},
      {"Catalog", {"--switch", "Multilang=1"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Restore(dir_, old_);
    std::filesystem::remove(dir_ + c.name);
    const std::string users = "; the user's " + c.name + ", checked out meanwhile\n";
    TriggerBuffer buffer("- Write Files...", [&] { WriteBytes(dir_ + c.name, users); });
    std::ostream out(&buffer);
    std::ostringstream err;
    std::vector<std::string> args = args_;
    args.insert(args.end(), c.extra_args.begin(), c.extra_args.end());
    EXPECT_EQ(CliMain(args, out, err), kExitFailures) << buffer.str() << err.str();
    EXPECT_EQ(ReadBytes(dir_ + c.name), users);
    EXPECT_TRUE(HasLine(buffer.str(), kFailed + dir_ + c.name + kErrorSuffix)) << buffer.str();
    EXPECT_TRUE(HasLine(buffer.str(), " -> Note: " + dir_ + c.name +
                                          " appeared while the run went on; it is left as it is"))
        << buffer.str();
    EXPECT_TRUE(HasLine(err.str(), FailureLine("write", dir_ + c.name,
                                               "it did not exist when the run read the sources "
                                               "and exists now")))
        << err.str();
  }
}

// A file the run read and would replace, saved meanwhile by the user's editor or by another
// project's run (a shared include), is left as it was saved: the run names it and fails, and after
// a file with user code it keeps the names of the last run. The next run then repeats the renames
// where the old names still stand and only there: Window_0 becomes Window_0_Main, which begins with
// the old name, and what the first run renamed is not renamed twice.
TEST_F(FsFaultTest, FileChangedDuringTheRunIsLeftAsSavedAndTheNextRunFinishesTheRenames) {
  const std::vector<std::string> args = {"generate", dir_ + "project.pbm",
                                         "--bind",   "Window_0=Window_0_Main",
                                         "--switch", "Multilang=1"};
  // The language files exist before the rename, as the other sources do.
  WriteBytes(dir_ + "Form.pb", FormCode("Window_0", 300));
  ASSERT_EQ(RunInProcess({"generate", dir_ + "project.pbm", "--switch", "Multilang=1"}),
            kExitReady);
  WriteBytes(dir_ + "Form.pb", FormCode("Window_0_Main", 300));
  const Snapshot before = TakeSnapshot(dir_);
  std::string reference_log;
  ASSERT_EQ(RunInProcess(args, &reference_log), kExitReady) << reference_log;
  const Snapshot reference = SourcesOf(dir_);
  const std::string include = dir_ + "lib/Helpers.pbi";
  const size_t update = reference_log.find(" -> Update Includefile " + include);
  ASSERT_NE(update, std::string::npos) << reference_log;
  const std::string include_read =
      reference_log.substr(update, reference_log.find('\n', update) - update);

  const std::string user_code = UserLines("Window_0", 3, "SavedMeanwhile");
  const struct {
    std::string name, trigger, saved, after;  // `after`: what the file holds after the next run
    bool user_code;
  } cases[] = {
      {"Main.pb", "- Write Files...", user_code, UserLines("Window_0_Main", 3, "SavedMeanwhile"),
       true},
      {"EventGadget.pb", "- Write Files...", user_code,
       UserLines("Window_0_Main", 3, "SavedMeanwhile"), true},
      {"lib/Helpers.pbi", include_read, user_code, UserLines("Window_0_Main", 3, "SavedMeanwhile"),
       true},
      {"LoadLanguage.pb", "- Write Files...", "; translated by hand\n", "; translated by hand\n",
       false},
      {"Catalog", "- Write Files...", "\"B0\";\"Knopf 0\"\n", "\"B0\";\"Knopf 0\"\n", false},
      {"project.pbm", "- Write Files...", "\n", "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Restore(dir_, before);
    const std::string path = dir_ + c.name;
    const std::string users = before.at(c.name) + c.saved;
    TriggerBuffer buffer(c.trigger, [&] { WriteBytes(path, users); });
    std::ostream out(&buffer);
    std::ostringstream err;
    EXPECT_EQ(CliMain(args, out, err), kExitFailures) << buffer.str() << err.str();
    ASSERT_TRUE(buffer.fired()) << buffer.str();
    EXPECT_EQ(ReadBytes(path), users);
    EXPECT_TRUE(HasLine(buffer.str(),
                        " -> Note: not updated, " + path + " changed during the run; run again"))
        << buffer.str();
    EXPECT_TRUE(HasLine(err.str(), FailureLine("write", path, "changed during the run; run again")))
        << err.str();
    EXPECT_EQ(HasLine(buffer.str(), kNoteNamesKept), c.user_code) << buffer.str();
    const std::string project = ReadBytes(dir_ + "project.pbm");
    EXPECT_EQ(project.find("[WINDOW]\nWindow_0\n") != std::string::npos,
              c.user_code || c.name == "project.pbm")
        << project;

    std::string log, errors;
    EXPECT_EQ(RunInProcess(args, &log, &errors), kExitReady) << log << errors;
    Snapshot sources = SourcesOf(dir_);
    const std::string now = sources[c.name];
    EXPECT_NE(now.find(c.after), std::string::npos) << now;
    EXPECT_EQ(now.find("Window_0_Main_Main"), std::string::npos) << now;
    // Every other file is as after an undisturbed run: none was renamed twice.
    if (c.name != "project.pbm") sources[c.name] = reference.at(c.name);
    for (const auto& [name, bytes] : reference) {
      EXPECT_EQ(sources[name], bytes) << name << " after the next run";
    }
    EXPECT_EQ(sources.size(), reference.size());
  }
}

// A handler file that is a symlink stays one; the file it names gets the new content, and the
// backup holds a copy of the old content.
TEST_F(FsFaultTest, SymlinkedHandlerFileKeepsTheLink) {
  const std::string elsewhere = tmp_ / "shared/";
  std::filesystem::create_directories(elsewhere);
  WriteBytes(elsewhere + "EventGadget.pb", old_.at("EventGadget.pb"));
  std::filesystem::remove(dir_ + "EventGadget.pb");
  std::filesystem::create_symlink("../shared/EventGadget.pb", dir_ + "EventGadget.pb");

  // A folder outside the project is written once the user allows it.
  std::vector<std::string> args = args_;
  args.insert(args.end(), {"--allow-outside", elsewhere});
  std::string log;
  EXPECT_EQ(RunInProcess(args, &log), kExitReady) << log;
  EXPECT_EQ(CheckReportedWrites(log, dir_), 0);
  ASSERT_TRUE(std::filesystem::is_symlink(dir_ + "EventGadget.pb"));
  EXPECT_EQ(std::filesystem::read_symlink(dir_ + "EventGadget.pb"), "../shared/EventGadget.pb");
  EXPECT_EQ(ReadBytes(elsewhere + "EventGadget.pb"), new_.at("EventGadget.pb"));
  EXPECT_FALSE(std::filesystem::is_symlink(dir_ + "Backup/EventGadget.pb"));
  EXPECT_EQ(ReadBytes(dir_ + "Backup/EventGadget.pb"), old_.at("EventGadget.pb"));
  EXPECT_EQ(TakeSnapshot(elsewhere).size(), 1u) << "temporary file left beside the target";
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define CORVANE_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define CORVANE_SANITIZED 1
#endif
#endif

// What a run may take besides the file: the program, its libraries and its working memory.
constexpr rlim_t kRunBaseline = 96 << 20;
constexpr size_t kOneLineBytes = 32 << 20;

void LimitMemory() {
  const rlimit limit{kRunBaseline + 3 * kOneLineBytes, kRunBaseline + 3 * kOneLineBytes};
  if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(126);
}

// `head`, then `bytes` of distinct 8-character names, one a line.
std::string ShortNames(const std::string& head, size_t bytes) {
  std::string out = head;
  out.reserve(head.size() + bytes + 16);
  char name[16];
  for (size_t i = 0; out.size() < head.size() + bytes; ++i) {
    std::snprintf(name, sizeof name, "G%07zu\n", i % 10000000);
    out += name;
  }
  return out;
}

// A project file or user gadget list of one long line is read within three times its size, and
// one that does not fit at all is refused with its name; before, both ended in an uncaught
// std::bad_alloc (exit 134). A name or path line longer than any real one is refused at once,
// before it is copied, with the file and the reason. A project file of millions of short names
// fits in the same bound (before, its name lists took some fourteen times the file).
TEST(HostileInputTest, OneLineFilesStayWithinTheMemoryBound) {
#ifdef CORVANE_SANITIZED
  GTEST_SKIP() << "a sanitizer's shadow memory does not fit under an address-space limit";
#endif
  TempDir tmp;
  const std::string one_line = tmp / "one.pbm";
  WriteBytes(one_line, std::string(kOneLineBytes, 'x'));
  const std::string empty_project = tmp / "empty/p.pbm";
  std::filesystem::create_directories(tmp / "empty");
  WriteBytes(empty_project, "[FILES]\n");
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string error;  // a line standard error must hold
  };
  const std::string huge = tmp / "huge/p.pbm";
  std::filesystem::create_directories(tmp / "huge");
  WriteBytes(huge, "");
  std::filesystem::resize_file(huge, 4 * kOneLineBytes + kRunBaseline);  // sparse: made at once
  const std::string long_path = tmp / "long/p.pbm";
  std::filesystem::create_directories(tmp / "long");
  WriteBytes(long_path, "[FILES]\n" + std::string(kOneLineBytes, 'x'));
  const std::string long_name = tmp / "long/UserList.INI";
  WriteBytes(long_name, "[USERGADGET]\n" + std::string(kOneLineBytes, 'x'));
  const std::string too_long = ": a line longer than 65536 characters, which no name or path is";
  // A project file of short names holds one list entry per 9 bytes.
  const std::string short_project = tmp / "short/p.pbm";
  std::filesystem::create_directories(tmp / "short");
  WriteBytes(short_project, ShortNames("[GADGET]\n", kOneLineBytes));
  const Case cases[] = {
      {{"generate", one_line}, kExitCancel, ""},
      {{"generate", "--user-gadgets", one_line, empty_project}, kExitCancel, ""},
      {{"generate", huge},
       kExitUsage,
       "corvane-cli: cannot read the project file " + huge + ": Cannot allocate memory"},
      {{"generate", long_path},
       kExitUsage,
       "corvane-cli: cannot read the project file " + long_path + too_long},
      {{"generate", "--user-gadgets", long_name, empty_project},
       kExitUsage,
       "corvane-cli: cannot read the user gadget list " + long_name + too_long},
      {{"generate", short_project}, kExitCancel, ""},
  };
  for (const Case& c : cases) {
    int status = 0;
    std::string errors;
    RunCliCapturing(c.args, LimitMemory, &status, &errors);
    ASSERT_TRUE(WIFEXITED(status))
        << c.args.back() << " ended by signal " << WTERMSIG(status) << ": " << errors;
    EXPECT_EQ(WEXITSTATUS(status), c.status) << c.args.back() << ": " << errors;
    if (!c.error.empty()) {
      EXPECT_TRUE(HasLine(errors, c.error)) << errors;
    }
  }
}

std::string config_home;

void NobodyWithConfigHome() {
  setenv("XDG_CONFIG_HOME", config_home.c_str(), 1);
  BecomeNobody();
}

// A UserList.INI that cannot be read because its folder may not be entered is named on standard
// error, and the run goes on without it; it was skipped without a word.
TEST(HostileInputTest, UnreadableUserListIsNamed) {
  if (geteuid() != 0) GTEST_SKIP() << "needs to switch users";
  TempDir tmp;
  ASSERT_EQ(chmod(tmp.path().c_str(), 0755), 0);
  config_home = tmp / "config";
  const std::string folder = config_home + "/corvane";
  std::filesystem::create_directories(folder);
  WriteBytes(folder + "/UserList.INI", "[USERGADGET]\nMyGadget\n");
  ASSERT_EQ(chmod(config_home.c_str(), 0755), 0);
  ASSERT_EQ(chmod(folder.c_str(), 0700), 0);
  const std::string project = tmp / "p/p.pbm";
  std::filesystem::create_directories(tmp / "p");
  WriteBytes(project, "[FILES]\n");
  GiveToNobody(tmp / "p");
  int status = 0;
  std::string errors;
  RunCliCapturing({"generate", project}, NobodyWithConfigHome, &status, &errors,
                  CopyOfCli(tmp.path()));
  ASSERT_TRUE(WIFEXITED(status)) << status;
  ASSERT_FALSE(ChildSetupFailed(status)) << "could not run corvane-cli as another user";
  EXPECT_EQ(WEXITSTATUS(status), kExitCancel) << errors;  // the project names no common file
  EXPECT_TRUE(HasLine(errors, "corvane-cli: cannot read the user gadget list " + folder +
                                  "/UserList.INI: Permission denied; the run goes on without it"))
      << errors;
}

}  // namespace
}  // namespace corvane
