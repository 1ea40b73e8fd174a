// Where the steps of a generation run report their lines.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "platform/text/text.h"

namespace corvane {

// The last lines of a run: "Ready." after a run that wrote its files, "Cancel." after a stop; each
// is followed by an empty line.
inline constexpr TextView kLogReady = U"Ready.";
inline constexpr TextView kLogCancel = U"Cancel.";

// What a run tried to do with a file that failed.
enum class FileAction { kRead, kWrite, kBackUp };

// A file operation of a run that failed, with the operating system's reason.
struct FileFailure {
  std::string path;
  FileAction action = FileAction::kRead;
  std::string reason;
};

// "cannot write /p/Main.pb: Permission denied".
std::string DescribeFailure(const FileFailure& failure);

class RunLog {
 public:
  virtual ~RunLog() = default;
  // Shows `line` as the next line of the run's log; returns when it is shown.
  virtual void WriteLog(const Text& line) = 0;

  // Keeps a failed file operation for the end of the run (the log line is written separately).
  // Passes on two threads may record at once.
  void RecordFailure(FileFailure failure) {
    std::lock_guard lock(failures_mutex_);
    failures_.push_back(std::move(failure));
  }
  // The failures recorded so far, in order.
  std::vector<FileFailure> Failures() const {
    std::lock_guard lock(failures_mutex_);
    return failures_;
  }

 private:
  mutable std::mutex failures_mutex_;
  std::vector<FileFailure> failures_;
};

inline std::string DescribeFailure(const FileFailure& failure) {
  const char* verb = failure.action == FileAction::kRead    ? "cannot read "
                     : failure.action == FileAction::kWrite ? "cannot write "
                                                            : "cannot back up ";
  return verb + failure.path + ": " + failure.reason;
}

// Leaves a file the run had new content for as it is, and says so: the log line " -> Note: not
// updated, " + path + " " + `why`, and a failure with `why` as its reason, so the run ends with
// failures (exit status 3). When the file holds user code (Main.pb, a handler file, an include
// file, a common file), that failure also keeps the project's names of the last run: the next
// run sees the same renames again and repeats them where the old names still stand.
inline void LeaveNotUpdated(RunLog& log, const std::string& path, TextView why) {
  log.RecordFailure({path, FileAction::kWrite, ToUtf8(why)});
  log.WriteLog(U" -> Note: not updated, " + FromUtf8(path) + U" " + Text(why));
}

// Keeps the lines in memory (tests, and passes that run outside a whole run).
class RecordingLog : public RunLog {
 public:
  void WriteLog(const Text& line) override { lines.push_back(line); }
  std::vector<Text> lines;
};

}  // namespace corvane
