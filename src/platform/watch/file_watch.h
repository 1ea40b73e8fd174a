// What the watchers of a project's forms need from the system: a cheap stamp of a file that
// changes whenever the file is saved (in place or by writing a new file and renaming it), the
// requests to stop a long-running command (Ctrl-C, SIGTERM; on Windows also Ctrl-Break and the
// console being closed), and the local time of day for its lines.
#pragma once

#include <cstdint>
#include <string>

namespace corvane {

// The size, the modification time and the file's identity (device and inode; on Windows the
// volume and file index) of the file at `path`, symlinks followed; `exists` false when there is
// no file to stat. A save by rename changes the identity, a save in place the time or the size.
struct WatchStamp {
  bool exists = false;
  int64_t size = 0;
  int64_t mtime_ns = 0;
  uint64_t device = 0;
  uint64_t id = 0;
  bool operator==(const WatchStamp&) const = default;
};
WatchStamp WatchStampOf(const std::string& path);

// From now on, Ctrl-C and SIGTERM (on Windows Ctrl-C, Ctrl-Break, closing the console, logging
// off) no longer end the process but set the flag StopRequested reads. Closing a Windows console
// ends the process once the handler returns, so there the handler waits while the program says
// it is busy (SetStopDeferred), for as long as Windows lets it.
void CatchStopRequests();
bool StopRequested();
void SetStopDeferred(bool busy);

// The local time of day, "HH:MM:SS".
std::string LocalTimeOfDay();

}  // namespace corvane
