/*
 * Decides from polled file stamps when a watched project needs a new run. RunStarting stamps the
 * files as a run begins; RunEnded stamps them again as the new baseline and flags files changed
 * meanwhile that the run did not write. Due is called on each poll and turns true once the stamps
 * differ from that baseline, or a save came during the run, and have then stayed unchanged for the
 * quiet time. WriteNoticer sits in front of another sink and records, under a mutex, the paths
 * given to its replace, open, copy-file, remove and rename calls, for Take to hand to RunEnded.
 */
#include "project/form_watch.h"

#include <algorithm>
#include <utility>

#include "platform/fs/path.h"

namespace corvane {

std::vector<std::string> WatchedProjectFiles(const std::string& project_file,
                                             const std::vector<std::string>& common_files,
                                             const std::string& user_gadget_list) {
  std::vector<std::string> files;
  // Empty paths are skipped and duplicates are dropped after making them absolute, with the common
  // files first.
  auto add = [&files](const std::string& path) {
    if (path.empty()) return;
    const std::string absolute = AbsolutePath(path);
    if (std::find(files.begin(), files.end(), absolute) == files.end()) files.push_back(absolute);
  };
  for (const std::string& file : common_files) add(file);
  add(project_file);
  add(user_gadget_list);
  return files;
}

std::vector<WatchStamp> FormWatch::StampAll() const {
  std::vector<WatchStamp> stamps;
  stamps.reserve(files_.size());
  for (const std::string& file : files_) stamps.push_back(WatchStampOf(file));
  return stamps;
}

void FormWatch::RunStarting(std::vector<std::string> files) {
  files_ = std::move(files);
  at_start_ = StampAll();
  saved_during_run_ = false;
}

void FormWatch::RunEnded(const std::set<std::string>& written) {
  baseline_ = StampAll();
  // The vectors line up by index because files_ is left unchanged between RunStarting and
  // RunEnded.
  for (size_t i = 0; i < files_.size(); ++i) {
    if (baseline_[i] != at_start_[i] && written.count(files_[i]) == 0) saved_during_run_ = true;
  }
  last_seen_ = baseline_;
  // A save during the run waits its quiet time too, counted from now.
  last_change_ = Clock::now();
}

bool FormWatch::Due(Clock::time_point now) {
  const std::vector<WatchStamp> stamps = StampAll();
  // Any change restarts the quiet time: with 200 ms quiet and polls every 100 ms, a save seen at
  // t=0 makes Due true at the poll at t=200 if nothing changed at t=100.
  if (stamps != last_seen_) {
    last_seen_ = stamps;
    last_change_ = now;
    return false;
  }
  // Stamps back at the baseline, e.g. a file saved and then restored, start no run.
  if (stamps == baseline_ && !saved_during_run_) return false;
  return now - last_change_ >= quiet_;
}

std::set<std::string> WriteNoticer::Take() {
  std::lock_guard lock(mutex_);
  // Empties the set under the same lock that guards writers, so a path noted meanwhile lands in
  // the next Take.
  return std::exchange(changed_, {});
}

void WriteNoticer::Note(const std::string& path) {
  // The path is made absolute outside the lock, so the lock is only held for the insert.
  const std::string absolute = AbsolutePath(path);
  std::lock_guard lock(mutex_);
  changed_.insert(absolute);
}

bool WriteNoticer::Replace(const std::string& path, const ByteProducer& produce,
                           WriteTarget target) {
  Note(path);
  return next_.Replace(path, produce, target);
}

bool WriteNoticer::OpenOrCreate(const std::string& path) {
  Note(path);
  return next_.OpenOrCreate(path);
}

bool WriteNoticer::CopyRegularFile(const std::string& from, const std::string& to) {
  Note(to);
  return next_.CopyRegularFile(from, to);
}

bool WriteNoticer::RemoveTree(const std::string& path) {
  Note(path);
  return next_.RemoveTree(path);
}

bool WriteNoticer::RenamePath(const std::string& from, const std::string& to) {
  // Both ends of a rename change, so both are noted.
  Note(from);
  Note(to);
  return next_.RenamePath(from, to);
}

}  // namespace corvane
