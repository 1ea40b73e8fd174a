/*
 * Takes the project directory's lock through DirectoryLock::TryLock, retrying every 50 ms until
 * the deadline while another run holds it, and reports waiting, timeout and lock failures on the
 * error stream.
 */
#include "project/project_lock.h"

#include <chrono>
#include <thread>

#include "platform/fs/fs.h"

namespace corvane {

bool LockProject(const std::string& dir, int wait_seconds, DirectoryLock& lock, std::ostream& err,
                 std::string_view program, std::string_view shown) {
  using Clock = std::chrono::steady_clock;
  DirectoryLock::Status status = lock.TryLock(dir);
  if (status == DirectoryLock::Status::kBusy) {
    // Flushed so the waiting notice appears before the sleep loop starts.
    err << program << ": waiting for another run on " << shown << " to end\n" << std::flush;
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(wait_seconds);
    while (status == DirectoryLock::Status::kBusy && Clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      status = lock.TryLock(dir);
    }
  }
  if (status == DirectoryLock::Status::kBusy) {
    err << program << ": another run on " << shown << " did not end within " << wait_seconds
        << " s\n";
    return false;
  }
  // Any failure except a missing directory warns yet still returns true, as success does.
  if (status == DirectoryLock::Status::kFailed && !LastFsError().missing()) {
    err << program << ": cannot lock " << shown << ": " << LastFsError().Reason()
        << "; running without the lock\n";
  }
  return true;
}

}  // namespace corvane
