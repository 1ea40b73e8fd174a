/*
 * Supplies what the form watchers need from the system: a stamp of a file from one metadata query,
 * a stop flag set by signals or console events instead of ending the process, and the local time
 * as text. The two atomics are the only state shared between the signal or console-control handler
 * and the program: the handler sets stop_requested and StopRequested reads it, while
 * SetStopDeferred tells the Windows handler to keep the process alive during a run's writes.
 * StopRequested can only turn true once CatchStopRequests has installed the handler.
 */
#include "platform/watch/file_watch.h"

#ifdef _WIN32
#include <windows.h>

#include "platform/fs/win32_text.h"
#else
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#endif

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

namespace corvane {

namespace {

// Atomic because a POSIX signal handler, or the Windows console handler on a thread of its own,
// writes these while the program's thread reads them.
std::atomic<bool> stop_requested{false};
std::atomic<bool> stop_deferred{false};

// Each field is padded to two digits, e.g. 9, 5, 3 gives "09:05:03"; the 16 bytes hold the 8
// characters and the terminator.
std::string TimeText(int hour, int minute, int second) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", hour, minute, second);
  return text;
}

}  // namespace

bool StopRequested() { return stop_requested.load(); }

void SetStopDeferred(bool busy) { stop_deferred.store(busy); }

#ifdef _WIN32

namespace {

BOOL WINAPI OnConsoleControl(DWORD type) {
  // Set for every console event, Ctrl-C and Ctrl-Break included, so the program sees one flag
  // whatever the cause.
  stop_requested.store(true);
  if (type == CTRL_CLOSE_EVENT || type == CTRL_LOGOFF_EVENT || type == CTRL_SHUTDOWN_EVENT) {
    // The process ends when this returns: a run under way is let finish its writes first (Windows
    // allows about five seconds).
    while (stop_deferred.load()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // TRUE marks the event as handled, so the default handler, which ends the process at once, does
  // not run.
  return TRUE;
}

}  // namespace

WatchStamp WatchStampOf(const std::string& path) {
  WatchStamp stamp;
  std::wstring wide = Widen(path);
  std::replace(wide.begin(), wide.end(), L'/', L'\\');
  // FILE_FLAG_BACKUP_SEMANTICS lets a directory be opened too; the wide sharing flags keep this
  // open from blocking an editor's write, delete or rename.
  const HANDLE file = ::CreateFileW(wide.c_str(), FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return stamp;
  BY_HANDLE_FILE_INFORMATION info;
  if (::GetFileInformationByHandle(file, &info)) {
    stamp.exists = true;
    stamp.size = (static_cast<int64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    // FILETIME counts 100-nanosecond units, so times 100 gives nanoseconds; the value is only
    // compared with other stamps, so its epoch does not matter.
    stamp.mtime_ns = ((static_cast<int64_t>(info.ftLastWriteTime.dwHighDateTime) << 32) |
                      info.ftLastWriteTime.dwLowDateTime) *
                     100;
    stamp.device = info.dwVolumeSerialNumber;
    stamp.id = (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  }
  ::CloseHandle(file);
  return stamp;
}

void CatchStopRequests() { ::SetConsoleCtrlHandler(OnConsoleControl, TRUE); }

std::string LocalTimeOfDay() {
  SYSTEMTIME now;
  ::GetLocalTime(&now);
  return TimeText(now.wHour, now.wMinute, now.wSecond);
}

#else

namespace {

void OnStopSignal(int) { stop_requested.store(true); }

}  // namespace

WatchStamp WatchStampOf(const std::string& path) {
  WatchStamp stamp;
  struct stat info;
  // stat follows symlinks; a failure of any kind leaves the default stamp with exists false.
  if (::stat(path.c_str(), &info) != 0) return stamp;
  stamp.exists = true;
  stamp.size = info.st_size;
#ifdef __APPLE__
  // Apple's struct stat names the modification time st_mtimespec instead of st_mtim.
  stamp.mtime_ns = info.st_mtimespec.tv_sec * 1000000000LL + info.st_mtimespec.tv_nsec;
#else
  stamp.mtime_ns = info.st_mtim.tv_sec * 1000000000LL + info.st_mtim.tv_nsec;
#endif
  stamp.device = static_cast<uint64_t>(info.st_dev);
  stamp.id = static_cast<uint64_t>(info.st_ino);
  return stamp;
}

void CatchStopRequests() {
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  ::sigaction(SIGINT, &action, nullptr);
  ::sigaction(SIGTERM, &action, nullptr);
}

std::string LocalTimeOfDay() {
  const time_t now = ::time(nullptr);
  // localtime_r fills the caller's struct instead of shared static storage.
  struct tm local {};
  ::localtime_r(&now, &local);
  return TimeText(local.tm_hour, local.tm_min, local.tm_sec);
}

#endif

}  // namespace corvane
