// One run per project at a time, across processes: the lock of the project directory, waited for
// from the command line.
#pragma once

#include <ostream>
#include <string>
#include <string_view>

namespace corvane {

class DirectoryLock;

// How long a command waits for another run on the same project to end, unless told otherwise.
inline constexpr int kDefaultLockWaitSeconds = 60;

// Takes the lock of the project directory, waiting up to `wait_seconds` while another run holds
// it. Each message on `err` begins with `program` and names the directory as `shown`. False (after
// saying so) when the other run did not end in time. A directory that cannot be locked at all is
// run without the lock; a missing one is reported by the reading that follows. The lock is taken on
// the directory itself, so it creates no file, in a dry run neither.
bool LockProject(const std::string& dir, int wait_seconds, DirectoryLock& lock, std::ostream& err,
                 std::string_view program, std::string_view shown);

}  // namespace corvane
