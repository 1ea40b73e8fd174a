// The exit statuses of a generation started from the command line, the same for corvane-cli and
// the desktop program's --generate.
#pragma once

namespace corvane {

inline constexpr int kExitReady = 0;
// A run that ended with "Cancel."; for --check, --diff and report also: something to look at.
inline constexpr int kExitCancel = 1;
// The run could not start: a usage mistake, no usable project, the project in use.
inline constexpr int kExitUsage = 2;
// "Ready." was reached, but a file could not be read, backed up or written, or the written
// project will not compile.
inline constexpr int kExitFailures = 3;

}  // namespace corvane
