// Watching a project's forms: which files a save of starts a run (the common files, the project
// file, the user gadget list), when a run is due (a file changed and has then been quiet for a
// while, so a half-written form is never read), and which changes are the run's own.
// The files are polled by path: a save that writes a new file and renames it over the old one
// counts as much as one that truncates the file and writes it again.
#pragma once

#include <chrono>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/fs/write_sink.h"
#include "platform/watch/file_watch.h"

namespace corvane {

// How long the files must stay unchanged before a run starts, and how often they are looked at.
inline constexpr std::chrono::milliseconds kWatchQuietTime{200};
inline constexpr std::chrono::milliseconds kWatchPollInterval{100};

// The files of a project whose save starts a run: its common files, the project file and the
// user gadget list, each once, as absolute paths.
std::vector<std::string> WatchedProjectFiles(const std::string& project_file,
                                             const std::vector<std::string>& common_files,
                                             const std::string& user_gadget_list);

class FormWatch {
 public:
  using Clock = std::chrono::steady_clock;

  explicit FormWatch(std::chrono::milliseconds quiet = kWatchQuietTime) : quiet_(quiet) {}

  // Before a run: the files to watch from now on, and what they hold as the run starts.
  void RunStarting(std::vector<std::string> files);
  // After the run: what the files hold now is what later saves are compared with. A file that
  // changed during the run, and that the run did not write (`written`, absolute paths), was saved
  // by someone else: one more run is due.
  void RunEnded(const std::set<std::string>& written);
  // Looks at the files; true when one has changed since the last run (or during it) and none has
  // changed for the quiet time. The run that follows starts with RunStarting.
  bool Due(Clock::time_point now);

  // True while a change seen by the last Due waits for its quiet time or its run.
  bool Pending() const { return saved_during_run_ || last_seen_ != baseline_; }

  size_t Count() const { return files_.size(); }
  const std::vector<std::string>& Files() const { return files_; }

 private:
  std::vector<WatchStamp> StampAll() const;

  std::chrono::milliseconds quiet_;
  std::vector<std::string> files_;
  std::vector<WatchStamp> at_start_;
  std::vector<WatchStamp> baseline_;
  std::vector<WatchStamp> last_seen_;
  Clock::time_point last_change_{};
  bool saved_during_run_ = false;
};

// Passes every change on to the sink that was in use and notes the files it changes, so that a
// watcher can tell its own run's writes from the user's saves. Install it with UseWriteSink.
class WriteNoticer final : public WriteSink {
 public:
  explicit WriteNoticer(WriteSink& next) : next_(next) {}

  // The absolute paths changed since the last call.
  std::set<std::string> Take();

  bool ReachesDisk() const override { return next_.ReachesDisk(); }
  bool Replace(const std::string& path, const ByteProducer& produce, WriteTarget target) override;
  bool Read(const std::string& path, std::string& out, size_t limit) override {
    return next_.Read(path, out, limit);
  }
  bool OpenOrCreate(const std::string& path) override;
  bool CreateDirectory(const std::string& path) override { return next_.CreateDirectory(path); }
  bool MakeOwnDirectory(const std::string& path) override { return next_.MakeOwnDirectory(path); }
  bool CopyDirectory(const std::string& from, const std::string& to, std::string_view pattern,
                     CopyReport& report) override {
    return next_.CopyDirectory(from, to, pattern, report);
  }
  bool CopyRegularFile(const std::string& from, const std::string& to) override;
  bool RemoveTree(const std::string& path) override;
  bool RenamePath(const std::string& from, const std::string& to) override;

 private:
  void Note(const std::string& path);

  WriteSink& next_;
  std::mutex mutex_;
  std::set<std::string> changed_;
};

}  // namespace corvane
