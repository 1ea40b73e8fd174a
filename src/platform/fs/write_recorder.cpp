#include "platform/fs/write_recorder.h"

#include <errno.h>

#include <atomic>

#include "platform/fs/fs.h"

namespace corvane {

namespace {

std::atomic<WriteRecorder*> active{nullptr};

// The checks of a real write that do not depend on who runs it: the target is no directory and its
// directory exists. Write permission is not asked: a dry run tells what a run would change, also
// to a user who may only read the files (another user's checkout, a read-only file system).
bool MayWrite(const std::string& path) {
  const int64_t size = FileSize(path);
  if (size == kPathIsDirectory) {
    errno = EISDIR;
    return false;
  }
  const std::string dir = DirectoryPart(path);
  if (size == kPathMissing && !dir.empty() && FileSize(dir) != kPathIsDirectory) {
    errno = ENOENT;
    return false;
  }
  return true;
}

}  // namespace

WriteRecorder::WriteRecorder() { active.store(this); }

WriteRecorder::~WriteRecorder() { active.store(nullptr); }

std::vector<RecordedFile> WriteRecorder::Files() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return files_;
}

bool WriteRecorder::Write(const std::string& path, std::string bytes) {
  if (!MayWrite(path)) return false;
  std::lock_guard<std::mutex> lock(mutex_);
  const auto [it, added] = index_.emplace(path, files_.size());
  if (added) {
    files_.push_back({path, std::move(bytes)});
  } else {
    files_[it->second].bytes = std::move(bytes);
  }
  return true;
}

bool WriteRecorder::CreateOrKeep(const std::string& path) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (index_.count(path) != 0) return true;
  }
  return FileSize(path) >= 0 || Write(path, std::string());
}

bool WriteRecorder::Read(const std::string& path, std::string& bytes) const {
  std::lock_guard<std::mutex> lock(mutex_);
  const auto it = index_.find(path);
  if (it == index_.end()) return false;
  bytes = files_[it->second].bytes;
  return true;
}

WriteRecorder* ActiveWriteRecorder() { return active.load(); }

}  // namespace corvane
