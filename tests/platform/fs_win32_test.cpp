// The file layer on Windows: Unicode paths through the wide API, "\" and drive letters, the
// atomic replace with its retry on sharing violations, the read-only attribute, the project lock
// across threads and processes, and where the settings live.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "platform/fs/fs.h"
#include "platform/fs/path.h"
#include "platform/fs/win32_text.h"
#include "test_util.h"

namespace corvane {
namespace {

using testing::ReadBytes;
using testing::TempDir;
using testing::WriteBytes;

std::vector<std::string> Names(const std::string& dir) {
  std::vector<std::string> names;
  ListFiles(dir, names);
  return names;
}

// Holds a file open as an editor or a virus scanner does: nobody else may open it meanwhile.
class ExclusiveHolder {
 public:
  explicit ExclusiveHolder(const std::string& path)
      : handle_(::CreateFileW(Widen(path).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr)) {}
  ~ExclusiveHolder() { Release(); }
  bool holding() const { return handle_ != INVALID_HANDLE_VALUE; }
  void Release() {
    if (handle_ != INVALID_HANDLE_VALUE) ::CloseHandle(handle_);
    handle_ = INVALID_HANDLE_VALUE;
  }

 private:
  HANDLE handle_;
};

TEST(FsWin32Test, PathPartsTakeBothSeparators) {
  struct Case {
    const char* path;
    const char* directory;
    const char* file;
  };
  for (const Case& c : {Case{"C:\\forms\\main.pbf", "C:\\forms\\", "main.pbf"},
                        Case{"C:/forms/main.pbf", "C:/forms/", "main.pbf"},
                        Case{"sub\\dir/x.pbi", "sub\\dir/", "x.pbi"},
                        Case{"\\\\server\\share\\p.pbm", "\\\\server\\share\\", "p.pbm"},
                        Case{"plain.pb", "", "plain.pb"}}) {
    EXPECT_EQ(DirectoryPart(c.path), c.directory) << c.path;
    EXPECT_EQ(FilePart(c.path), c.file) << c.path;
  }
}

// Completed, never tidied, as on the other systems: ".." may follow a link, and messages name
// the file as it was given.
TEST(FsWin32Test, AbsolutePathsUseForwardSlashesAndKeepTheDrive) {
  EXPECT_EQ(AbsolutePath("C:\\one\\two\\..\\p.pbm"), "C:/one/two/../p.pbm");
  EXPECT_EQ(AbsolutePath("D:/x/./y.pb"), "D:/x/./y.pb");
  EXPECT_EQ(AbsolutePath("\\\\server\\share\\p.pbm"), "//server/share/p.pbm");
  const std::string rooted = AbsolutePath("\\top\\p.pbm");
  EXPECT_TRUE(rooted.size() > 2 && rooted[1] == ':' && rooted.substr(2) == "/top/p.pbm") << rooted;
  const std::string relative = AbsolutePath("p.pbm");
  ASSERT_GE(relative.size(), 3u);
  EXPECT_EQ(relative[1], ':') << relative;
  EXPECT_EQ(relative.find('\\'), std::string::npos) << relative;
  EXPECT_EQ(FilePart(relative), "p.pbm");
  const std::string executable = ExecutableDirectory();
  EXPECT_EQ(executable.back(), '/');
  EXPECT_EQ(executable.find('\\'), std::string::npos) << executable;
}

// Drive letters, shares and backslashes: tidied with "/" where the file system agrees, the root
// kept in front; a form named from Windows resolves against the project directory.
TEST(FsWin32Test, PathsWithDrivesAndBackslashes) {
  TempDir temp;
  ASSERT_TRUE(CreateDirectories(temp / "forms/sub"));
  std::string root = temp.path();
  root.pop_back();
  std::string back = root;
  for (char& c : back) c = c == '/' ? '\\' : c;
  const struct {
    std::string path;  // "$" is the temporary directory, "%" the same with "\"
    std::string normal;
  } cases[] = {
      {"%\\forms\\sub\\..\\A.pbf", "$/forms/A.pbf"},
      {"$/forms/./sub//", "$/forms/sub"},
      {"%\\missing\\..\\B.pbf", "$/missing/../B.pbf"},  // names nothing: kept
      {"C:\\", "C:/"},
      {"C:", "C:"},
      {"\\\\server\\share\\x.pbf", "//server/share/x.pbf"},
      {"//server/share/../y", "//server/share/y"},  // the share is the root
  };
  for (const auto& c : cases) {
    std::string path = c.path;
    std::string normal = c.normal;
    if (path.starts_with("$")) path = root + path.substr(1);
    if (path.starts_with("%")) path = back + path.substr(1);
    if (normal.starts_with("$")) normal = root + normal.substr(1);
    EXPECT_EQ(NormalPath(path), normal) << c.path;
  }
  EXPECT_TRUE(IsAbsolutePath("\\\\server\\share\\x.pbf"));
  EXPECT_TRUE(IsAbsolutePath("\\lib\\x.pbi"));
  EXPECT_FALSE(IsAbsolutePath("C:x.pbi"));
  EXPECT_EQ(ResolvePath(temp.path(), "forms\\sub\\..\\C.pbf"), root + "/forms/C.pbf");
  EXPECT_EQ(ResolvePath(temp.path(), "D:\\forms\\D.pbf"), "D:\\forms\\D.pbf");
}

// Every call goes through the wide API: names outside the system code page work throughout.
TEST(FsWin32Test, UnicodeNamesWorkEverywhere) {
  TempDir temp;
  const std::string dir = temp / "Überprüfung-日本-😀";
  ASSERT_TRUE(CreateDirectory(dir));
  const std::string file = dir + "/Fenster-Ä.pb";
  ASSERT_TRUE(WriteFileAtomic(file, "OpenWindow(#Ä)\n"));
  std::string bytes;
  ASSERT_TRUE(ReadFileBytes(file, bytes));
  EXPECT_EQ(bytes, "OpenWindow(#Ä)\n");
  EXPECT_EQ(FileSize(file), 16);
  EXPECT_EQ(FileSize(dir), kPathIsDirectory);
  EXPECT_EQ(Names(dir), (std::vector<std::string>{"Fenster-Ä.pb"}));
  const std::string copy = temp / "Kopie-😀";
  ASSERT_TRUE(CreateDirectories(copy + "/tief/ß"));
  ASSERT_TRUE(CopyDirectory(dir, copy, "*.pb"));
  EXPECT_EQ(ReadBytes(copy + "/Fenster-Ä.pb"), "OpenWindow(#Ä)\n");
  EXPECT_TRUE(IsWritableDirectory(copy));
  EXPECT_TRUE(RemoveTree(dir));
  EXPECT_EQ(FileSize(dir), kPathMissing);
}

TEST(FsWin32Test, ReplaceLeavesNoTemporaryFileAndSkipsSameBytes) {
  TempDir temp;
  const std::string file = temp / "Main.pb";
  ASSERT_TRUE(WriteFileAtomic(file, "first\n"));
  ASSERT_TRUE(WriteFileAtomic(file, "second, longer\n"));
  EXPECT_EQ(ReadBytes(file), "second, longer\n");
  EXPECT_EQ(Names(temp.path()), (std::vector<std::string>{"Main.pb"}));
  // Unchanged bytes are not written again: the modification time stays.
  WIN32_FILE_ATTRIBUTE_DATA before, after;
  ASSERT_TRUE(::GetFileAttributesExW(Widen(file).c_str(), GetFileExInfoStandard, &before));
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_TRUE(WriteFileAtomic(file, "second, longer\n"));
  ASSERT_TRUE(::GetFileAttributesExW(Widen(file).c_str(), GetFileExInfoStandard, &after));
  EXPECT_EQ(::CompareFileTime(&before.ftLastWriteTime, &after.ftLastWriteTime), 0);
}

// A file held open by another program is tried again for a moment; if it stays held, the write
// fails with the system's reason and the old bytes stay whole.
TEST(FsWin32Test, SharingViolationsAreRetriedThenReported) {
  TempDir temp;
  const std::string file = temp / "EventGadget.pb";
  WriteBytes(file, "old\n");
  {
    ExclusiveHolder holder(file);
    ASSERT_TRUE(holder.holding());
    std::thread release([&holder] {
      std::this_thread::sleep_for(std::chrono::milliseconds(400));
      holder.Release();
    });
    EXPECT_TRUE(WriteFileAtomic(file, "new\n")) << LastFsError().Reason();
    release.join();
  }
  EXPECT_EQ(ReadBytes(file), "new\n");

  ExclusiveHolder holder(file);
  ASSERT_TRUE(holder.holding());
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(WriteFileAtomic(file, "newer\n"));
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1000));
  const std::string reason = LastFsError().Reason();
  EXPECT_FALSE(reason.empty());
  EXPECT_FALSE(LastFsError().missing()) << reason;
  holder.Release();
  EXPECT_EQ(ReadBytes(file), "new\n");
  EXPECT_EQ(Names(temp.path()), (std::vector<std::string>{"EventGadget.pb"}));
}

TEST(FsWin32Test, ReadOnlyFilesAreRefusedAndStillRemovable) {
  TempDir temp;
  const std::string file = temp / "CommonFile.pb";
  WriteBytes(file, "kept\n");
  ASSERT_TRUE(::SetFileAttributesW(Widen(file).c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_TRUE(IsReadOnly(file));
  EXPECT_FALSE(WriteFileAtomic(file, "kept\n"));  // refused even when unchanged
  EXPECT_EQ(LastFsError().Reason(), "Permission denied");
  EXPECT_FALSE(OpenOrCreate(file));
  EXPECT_EQ(ReadBytes(file), "kept\n");
  EXPECT_TRUE(RemoveTree(temp / ""));
}

TEST(FsWin32Test, FailuresReadAsOnOtherSystems) {
  TempDir temp;
  std::string bytes;
  EXPECT_FALSE(ReadFileBytes(temp / "missing.pb", bytes));
  EXPECT_TRUE(LastFsError().missing());
  EXPECT_EQ(LastFsError().Reason(), "No such file or directory");
  EXPECT_FALSE(ReadFileBytes(temp.path(), bytes));
  EXPECT_EQ(LastFsError().Reason(), "Is a directory");
  // A device is never read or replaced as a file.
  EXPECT_FALSE(ReadFileBytes("NUL", bytes));
  EXPECT_EQ(LastFsError().code, kNotRegularFile);
  EXPECT_EQ(FileSize(temp / "missing.pb"), kPathMissing);
}

// What the backup relies on: its folders made or accepted only as plain folders, copies that
// say file by file what happened, and files made new without replacing what got there first.
TEST(FsWin32Test, OwnDirectoriesCopiesAndNewFiles) {
  TempDir temp;
  EXPECT_TRUE(MakeOwnDirectory(temp / "Backup"));
  EXPECT_TRUE(MakeOwnDirectory(temp / "Backup"));  // an existing folder is accepted
  WriteBytes(temp / "file.pb", "x");
  EXPECT_FALSE(MakeOwnDirectory(temp / "file.pb"));
  EXPECT_EQ(LastFsError().Reason(), "Not a directory");

  WriteBytes(temp / "Main.pb", "main");
  WriteBytes(temp / "Form.pbf", "form");
  WriteBytes(temp / "notes.txt", "not copied");
  WriteBytes(temp / ".Main.pb.corvane-1-0-0", "a killed writer's temporary file");
  std::filesystem::create_directory(testing::FsPath(temp / "Sub.pb"));
  ASSERT_TRUE(IsWriterTempName(".Main.pb.corvane-1-0-0"));
  EXPECT_FALSE(IsWriterTempName("Main.pb"));
  CopyReport report;
  EXPECT_TRUE(CopyDirectory(temp.path(), temp / "Backup", "*.pb*", report));
  std::sort(report.copied.begin(), report.copied.end());
  EXPECT_EQ(report.copied, (std::vector<std::string>{"Form.pbf", "Main.pb", "file.pb"}));
  EXPECT_TRUE(report.failed.empty());
  EXPECT_EQ(Names(temp / "Backup"), (std::vector<std::string>{"Form.pbf", "Main.pb", "file.pb"}));
  CopyReport nowhere;
  EXPECT_FALSE(CopyDirectory(temp.path(), temp / "missing", "*.pb", nowhere));
  ASSERT_EQ(nowhere.failed.size(), 1u);
  EXPECT_EQ(nowhere.failed[0].path, temp / "missing");

  const auto produce = [](const ByteSink& sink) { return sink("new"); };
  EXPECT_FALSE(WriteFileAtomicStream(temp / "Main.pb", produce, WriteTarget::kNew));
  EXPECT_EQ(LastFsError().code, kAlreadyExists);
  EXPECT_EQ(ReadBytes(temp / "Main.pb"), "main");
  EXPECT_TRUE(WriteFileAtomicStream(temp / "Fresh.pb", produce, WriteTarget::kNew));
  EXPECT_TRUE(WriteFileAtomicStream(temp / "Main.pb", produce, WriteTarget::kNoLink));
  EXPECT_EQ(ReadBytes(temp / "Main.pb"), "new");

  // One file reached through another spelling is the same file.
  EXPECT_TRUE(SameFile(temp / "Main.pb", temp / "Backup\\..\\MAIN.PB"));
  EXPECT_FALSE(SameFile(temp / "Main.pb", temp / "Fresh.pb"));
}

// A link where the backup writes is refused, never written through; the entry says it is a link.
// Wine cannot make links, so there the test has nothing to look at.
TEST(FsWin32Test, LinksAreListedAndNeverWrittenThrough) {
  TempDir temp;
  WriteBytes(temp / "secret.pb", "secret");
  std::filesystem::create_directory(testing::FsPath(temp / "Backup"));
  std::error_code made;
  std::filesystem::create_symlink(testing::FsPath(temp / "secret.pb"),
                                  testing::FsPath(temp / "Backup/Main.pb"), made);
  if (made) GTEST_SKIP() << "no symbolic links here: " << made.message();
  std::vector<DirectoryEntry> entries;
  ASSERT_TRUE(ListDirectory(temp / "Backup", entries));
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_TRUE(entries[0].is_symlink);
  WriteBytes(temp / "Main.pb", "main");
  EXPECT_FALSE(CopyRegularFile(temp / "Main.pb", temp / "Backup/Main.pb"));
  EXPECT_EQ(LastFsError().code, kSymlinkRefused);
  EXPECT_EQ(ReadBytes(temp / "secret.pb"), "secret");
}

// The child of the cross-process case: exits 0 when the directory's lock is busy.
TEST(FsWin32Test, LockChild) {
  const std::string dir = EnvironmentVariable("CORVANE_TEST_LOCK_DIR");
  if (dir.empty()) GTEST_SKIP() << "run by DirectoryLockIsExclusive";
  DirectoryLock lock;
  std::exit(lock.TryLock(dir) == DirectoryLock::Status::kBusy ? 0 : 1);
}

int RunLockChild(const std::string& dir) {
  ::SetEnvironmentVariableW(L"CORVANE_TEST_LOCK_DIR", Widen(dir).c_str());
  wchar_t self[MAX_PATH];
  ::GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring command = L"\"" + std::wstring(self) + L"\" --gtest_filter=FsWin32Test.LockChild";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!::CreateProcessW(self, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process)) {
    return -1;
  }
  ::WaitForSingleObject(process.hProcess, INFINITE);
  DWORD status = 0;
  ::GetExitCodeProcess(process.hProcess, &status);
  ::CloseHandle(process.hProcess);
  ::CloseHandle(process.hThread);
  ::SetEnvironmentVariableW(L"CORVANE_TEST_LOCK_DIR", nullptr);
  return static_cast<int>(status);
}

// The lock excludes every other holder, in this process and in another, whichever way the
// directory is spelt; it may be let go from another thread; it creates nothing in the directory.
TEST(FsWin32Test, DirectoryLockIsExclusive) {
  TempDir temp;
  const std::string dir = temp / "Projekt-Ä";
  ASSERT_TRUE(CreateDirectory(dir));
  DirectoryLock first, second;
  ASSERT_EQ(first.TryLock(dir), DirectoryLock::Status::kLocked);
  std::string other_spelling = dir + "\\";
  for (char& c : other_spelling) {
    if (c == '/') c = '\\';
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  EXPECT_EQ(second.TryLock(other_spelling), DirectoryLock::Status::kBusy);
  EXPECT_EQ(RunLockChild(dir), 0);
  std::thread([&first] { first.Unlock(); }).join();
  EXPECT_EQ(second.TryLock(dir), DirectoryLock::Status::kLocked);
  EXPECT_TRUE(Names(dir).empty());
  DirectoryLock missing;
  EXPECT_EQ(missing.TryLock(temp / "missing"), DirectoryLock::Status::kFailed);
  EXPECT_TRUE(LastFsError().missing());
}

TEST(FsWin32Test, SettingsLiveInTheRoamingApplicationData) {
  const std::string saved = EnvironmentVariable("APPDATA");
  ::_wputenv_s(L"APPDATA", L"C:\\Users\\Jörg\\AppData\\Roaming");
  EXPECT_EQ(UserConfigDirectory("corvane", "Corvane"), "C:/Users/Jörg/AppData/Roaming/Corvane/");
  ::_wputenv_s(L"APPDATA", Widen(saved).c_str());
}

}  // namespace
}  // namespace corvane
