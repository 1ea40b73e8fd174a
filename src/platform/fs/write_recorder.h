// The in-memory side of file writing. While a WriteRecorder exists, the writing calls of fs.h
// (WriteFileAtomic, WriteFileAtomicStream, CreateDirectory, CopyDirectory, OpenOrCreate) leave the
// disk alone: they check what the real call would check, but for write permission, then record
// the bytes a file would get.
// ReadFileBytes reads a recorded file's recorded bytes, so a run sees its own writes. A dry run of
// the generation (corvane-cli --check, --diff) is a run with a recorder in place.
#pragma once

#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace corvane {

struct RecordedFile {
  std::string path;
  std::string bytes;
};

class WriteRecorder {
 public:
  // Installs the recorder for the whole process; at most one exists at a time.
  WriteRecorder();
  ~WriteRecorder();
  WriteRecorder(const WriteRecorder&) = delete;
  WriteRecorder& operator=(const WriteRecorder&) = delete;

  // The files written, each with its last content, in the order they were first written.
  std::vector<RecordedFile> Files() const;

  // The hooks of fs.cpp. Each returns false with errno set where the real call would fail.
  bool Write(const std::string& path, std::string bytes);
  bool CreateOrKeep(const std::string& path);
  // True with `bytes` set when `path` has been recorded.
  bool Read(const std::string& path, std::string& bytes) const;

 private:
  mutable std::mutex mutex_;
  std::map<std::string, size_t> index_;
  std::vector<RecordedFile> files_;
};

// The installed recorder, or nullptr when writes go to the disk.
WriteRecorder* ActiveWriteRecorder();

}  // namespace corvane
