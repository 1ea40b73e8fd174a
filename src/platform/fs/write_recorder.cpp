#include "platform/fs/write_recorder.h"

#include <errno.h>

#include <algorithm>

#include "platform/fs/fs_native.h"

namespace corvane {

namespace {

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

// Keeps `code` as the reason of the failure (LastFsError); returns false.
bool FailWith(int code) {
  errno = code;
  return fs_native::FailWithErrno();
}

}  // namespace

std::vector<RecordedFile> WriteRecorder::Files() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return files_;
}

bool WriteRecorder::Record(const std::string& path, std::string bytes) {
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

bool WriteRecorder::Replace(const std::string& path, const ByteProducer& produce,
                            WriteTarget target) {
  // What the real write would refuse at the path (a symlink, a file in the way), refused here too.
  if (target != WriteTarget::kFollowLink && !fs_native::CheckWriteTarget(path, target)) {
    return false;
  }
  std::string bytes;
  const bool produced = produce([&bytes](std::string_view piece) {
    bytes.append(piece);
    return true;
  });
  return produced && (Record(path, std::move(bytes)) || fs_native::FailWithErrno());
}

bool WriteRecorder::Read(const std::string& path, std::string& out, size_t limit) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto it = index_.find(path);
    if (it != index_.end()) {
      const std::string& bytes = files_[it->second].bytes;
      out.assign(bytes, 0, std::min(limit, bytes.size()));
      return true;
    }
  }
  return fs_native::ReadFileFromDisk(path, out, limit);
}

bool WriteRecorder::OpenOrCreate(const std::string& path) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (index_.count(path) != 0) return true;
  }
  return FileSize(path) >= 0 || Record(path, std::string()) || fs_native::FailWithErrno();
}

// A directory is never made: one that does not exist stays missing for the run.
bool WriteRecorder::CreateDirectory(const std::string&) { return FailWith(EEXIST); }

bool WriteRecorder::MakeOwnDirectory(const std::string& path) {
  return fs_native::MakeOwnDirectory(path, /*create=*/false);
}

// Copies (the backup) are never compared, and nothing is removed or renamed.
bool WriteRecorder::CopyDirectory(const std::string&, const std::string&, std::string_view,
                                  CopyReport&) {
  return true;
}

bool WriteRecorder::CopyRegularFile(const std::string&, const std::string&) { return true; }

bool WriteRecorder::RemoveTree(const std::string&) { return true; }

bool WriteRecorder::RenamePath(const std::string&, const std::string&) { return true; }

}  // namespace corvane
