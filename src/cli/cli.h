// corvane-cli: the generation run without a window.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "analysis/exit_status.h"

namespace corvane {

// How long `generate` waits for another run on the same project to end, unless told otherwise.
inline constexpr int kDefaultLockWaitSeconds = 60;

class DirectoryLock;

// Takes the lock of the project directory, waiting up to `wait_seconds` while another run holds
// it. False (after saying so) when the other run did not end in time. A directory that cannot be
// locked at all is run without the lock; a missing one is reported by the reading that follows.
// The lock is taken on the directory itself, so it creates no file, in a dry run neither.
bool LockProject(const std::string& dir, int wait_seconds, DirectoryLock& lock, std::ostream& err);

// Runs the command line `args` (without the program name). Standard output gets the run's log,
// standard error the messages for the user. Returns the exit status.
int CliMain(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace corvane
