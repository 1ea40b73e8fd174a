// corvane-cli watch as a user runs it: the built program in a process of its own, on a copy of
// the demo project, its output in files. Runs on every system the tests run on (also the Windows
// build under its emulator); the stop by signal is tested where there are signals.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/fs/fs.h"
#include "test_util.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;
#endif

namespace corvane {
namespace {

using std::chrono::milliseconds;

// The program started with its standard output and error going to files.
class Child {
 public:
  Child(const std::string& program, const std::vector<std::string>& args, const std::string& out,
        const std::string& err) {
#ifdef _WIN32
    std::wstring line = L"\"" + Wide(program) + L"\"";
    for (const std::string& arg : args) line += L" \"" + Wide(arg) + L"\"";
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE out_file =
        CreateFileW(Wide(out).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                    CREATE_ALWAYS, 0, nullptr);
    HANDLE err_file =
        CreateFileW(Wide(err).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                    CREATE_ALWAYS, 0, nullptr);
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = out_file;
    startup.hStdError = err_file;
    PROCESS_INFORMATION info{};
    if (CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, CREATE_NEW_PROCESS_GROUP,
                       nullptr, nullptr, &startup, &info)) {
      process_ = info.hProcess;
      CloseHandle(info.hThread);
    }
    CloseHandle(out_file);
    CloseHandle(err_file);
#else
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ) != 0)
      pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
#endif
  }
  ~Child() { Kill(); }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  bool Started() const {
#ifdef _WIN32
    return process_ != nullptr;
#else
    return pid_ > 0;
#endif
  }
  // Whether the program still runs.
  bool Running() {
#ifdef _WIN32
    return process_ != nullptr && WaitForSingleObject(process_, 0) == WAIT_TIMEOUT;
#else
    if (pid_ <= 0) return false;
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) != pid_) return true;
    pid_ = -1;
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return false;
#endif
  }
  // Its exit status once it has ended within `limit`; -1 when it has not.
  int Wait(milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (Running()) {
      if (std::chrono::steady_clock::now() > end) return -1;
      std::this_thread::sleep_for(milliseconds(20));
    }
#ifdef _WIN32
    DWORD code = 0;
    GetExitCodeProcess(process_, &code);
    return static_cast<int>(code);
#else
    return status_;
#endif
  }
#ifndef _WIN32
  void Terminate() {
    if (pid_ > 0) kill(pid_, SIGTERM);
  }
#endif
  void Kill() {
#ifdef _WIN32
    if (process_ == nullptr) return;
    TerminateProcess(process_, 9);
    WaitForSingleObject(process_, INFINITE);
    CloseHandle(process_);
    process_ = nullptr;
#else
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
#endif
  }

 private:
#ifdef _WIN32
  static std::wstring Wide(const std::string& utf8) {
    std::wstring wide(utf8.size(), L'\0');
    wide.resize(MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()),
                                    wide.data(), static_cast<int>(wide.size())));
    return wide;
  }
  HANDLE process_ = nullptr;
#else
  pid_t pid_ = -1;
  int status_ = -1;
#endif
};

class WatchLoopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::CopyFiles(std::string(CORVANE_FIXTURES) + "/../../examples/demo", project_dir);
  }

  std::vector<std::string> Lines() {
    std::vector<std::string> lines;
    std::string text = testing::ReadBytes(out);
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
      std::string line = text.substr(start, end - start);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(line);
    }
    return lines;
  }
  // Waits up to 20 s for the nth line.
  bool WaitLines(size_t n) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (Lines().size() < n) {
      if (std::chrono::steady_clock::now() > end) return false;
      std::this_thread::sleep_for(milliseconds(50));
    }
    return true;
  }
  // After more than a second with no more runs: the number of lines.
  size_t Settled() {
    std::this_thread::sleep_for(milliseconds(1200));
    return Lines().size();
  }
  // Written anew beside the form and renamed over it, as designers save.
  void SaveByRename() {
    const std::string bytes = testing::ReadBytes(form);
    testing::WriteBytes(form + ".new", bytes + "; saved " + std::to_string(++saves) + "\n");
    std::filesystem::rename(testing::FsPath(form + ".new"), testing::FsPath(form));
  }
  std::string Log() {
    std::string all;
    for (const std::string& line : Lines()) all += line + "\n";
    return "--- output:\n" + all + "--- errors:\n" + testing::ReadBytes(err);
  }

  testing::TempDir dir;
  std::string project_dir = dir / "p";
  std::string project = project_dir + "/demo.pbm";
  std::string form = project_dir + "/demo.pbf";
  std::string out = dir / "out.txt";
  std::string err = dir / "err.txt";
  int saves = 0;
};

constexpr std::string_view kClean = "Ready. (exit status 0)";

TEST_F(WatchLoopTest, SavesByRenameAndTruncationAndABurstEachRunOnce) {
  Child watch(CORVANE_CLI, {"watch", project}, out, err);
  ASSERT_TRUE(watch.Started());
  ASSERT_TRUE(WaitLines(1)) << Log();
  EXPECT_TRUE(Lines()[0].ends_with(kClean)) << Log();
  EXPECT_EQ(Settled(), 1u) << "the run's own writes started a run\n" << Log();

  SaveByRename();
  ASSERT_TRUE(WaitLines(2)) << Log();
  EXPECT_EQ(Settled(), 2u) << "a save by rename\n" << Log();

  // Truncated, then written a little later: one run, of the whole form.
  const std::string bytes = testing::ReadBytes(form);
  testing::WriteBytes(form, "");
  std::this_thread::sleep_for(milliseconds(50));
  testing::WriteBytes(form, bytes + "; truncated\n");
  ASSERT_TRUE(WaitLines(3)) << Log();
  EXPECT_EQ(Settled(), 3u) << "a save by truncation\n" << Log();
  EXPECT_TRUE(Lines()[2].ends_with(kClean)) << "the truncated form was read\n" << Log();

  for (int i = 0; i < 5; ++i) {
    SaveByRename();
    std::this_thread::sleep_for(milliseconds(50));
  }
  ASSERT_TRUE(WaitLines(4)) << Log();
  EXPECT_EQ(Settled(), 4u) << "a burst of saves\n" << Log();
  EXPECT_TRUE(Lines()[3].ends_with(kClean)) << Log();
  EXPECT_TRUE(watch.Running());
}

#ifndef _WIN32
// A stop during a run ends the watch after that run, with exit status 0. The run is held by the
// project's lock, taken here, which it waits for.
TEST_F(WatchLoopTest, ATerminateDuringARunEndsAfterIt) {
  Child watch(CORVANE_CLI, {"watch", project}, out, err);
  ASSERT_TRUE(watch.Started());
  ASSERT_TRUE(WaitLines(1)) << Log();
  std::this_thread::sleep_for(milliseconds(300));

  DirectoryLock lock;
  ASSERT_EQ(lock.TryLock(project_dir), DirectoryLock::Status::kLocked);
  SaveByRename();
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (testing::ReadBytes(err).find("waiting for another run") == std::string::npos) {
    ASSERT_LT(std::chrono::steady_clock::now(), end) << "the run did not wait for the lock\n"
                                                     << Log();
    std::this_thread::sleep_for(milliseconds(50));
  }
  watch.Terminate();
  std::this_thread::sleep_for(milliseconds(300));
  EXPECT_TRUE(watch.Running()) << "the stop ended the run in its middle\n" << Log();
  lock.Unlock();
  EXPECT_EQ(watch.Wait(std::chrono::seconds(20)), 0) << Log();
  ASSERT_EQ(Lines().size(), 2u) << Log();
  EXPECT_TRUE(Lines()[1].ends_with(kClean)) << Log();
}
#endif

}  // namespace
}  // namespace corvane
