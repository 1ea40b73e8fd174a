// The in-memory side of file writing: a WriteSink that leaves the disk alone. Installed (see
// UseWriteSink), the changing calls of fs.h check what the real call would check, but for write
// permission; a file's bytes are recorded, and the other changes (directories, copies, renames,
// removals) are left out. ReadFileBytes reads a recorded file's recorded bytes, so a run sees its
// own writes. A dry run of the generation (corvane-cli --check, --diff) and `report` are runs
// with a recorder in place.
#pragma once

#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/fs/write_sink.h"

namespace corvane {

struct RecordedFile {
  std::string path;
  std::string bytes;
};

class WriteRecorder final : public WriteSink {
 public:
  WriteRecorder() = default;
  WriteRecorder(const WriteRecorder&) = delete;
  WriteRecorder& operator=(const WriteRecorder&) = delete;

  // The files written, each with its last content, in the order they were first written.
  std::vector<RecordedFile> Files() const;

  bool ReachesDisk() const override { return false; }
  bool Replace(const std::string& path, const ByteProducer& produce, WriteTarget target) override;
  bool Read(const std::string& path, std::string& out, size_t limit) override;
  bool OpenOrCreate(const std::string& path) override;
  bool CreateDirectory(const std::string& path) override;
  bool MakeOwnDirectory(const std::string& path) override;
  bool CopyDirectory(const std::string& from, const std::string& to, std::string_view pattern,
                     CopyReport& report) override;
  bool CopyRegularFile(const std::string& from, const std::string& to) override;
  bool RemoveTree(const std::string& path) override;
  bool RenamePath(const std::string& from, const std::string& to) override;

 private:
  // Records `bytes` as the content of `path`; false with errno set where a real write would fail.
  bool Record(const std::string& path, std::string bytes);

  mutable std::mutex mutex_;
  std::map<std::string, size_t> index_;
  std::vector<RecordedFile> files_;
};

}  // namespace corvane
