// corvane-cli: the generation run without a window.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace corvane {

inline constexpr int kExitReady = 0;
// A run that ended with "Cancel."; for --check, --diff and report also: something to look at.
inline constexpr int kExitCancel = 1;
inline constexpr int kExitUsage = 2;
// "Ready." was reached, but a file could not be read, backed up or written.
inline constexpr int kExitFailures = 3;

// How long `generate` waits for another run on the same project to end, unless told otherwise.
inline constexpr int kDefaultLockWaitSeconds = 60;

// Runs the command line `args` (without the program name). Standard output gets the run's log,
// standard error the messages for the user. Returns the exit status.
int CliMain(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace corvane
