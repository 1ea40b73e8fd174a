// Where the file layer's changes to files go. Every call of fs.h that changes a file of a project
// (WriteFileAtomic, WriteFileAtomicStream, OpenOrCreate, CreateDirectory, MakeOwnDirectory,
// CopyDirectory, CopyRegularFile, RemoveTree, RenamePath) hands its change to the sink in use, and
// ReadFileBytes reads through it, so a run reads what it wrote: the disk (the system's own calls)
// unless another sink is installed. A dry run installs a WriteRecorder, which keeps the bytes in
// memory and leaves the disk alone. A sink may wrap another: check a change, then pass it on.
// The log file (OpenOutputFile) and the settings folder (CreateDirectories) are no project files:
// they always go to the disk.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "platform/fs/fs.h"

namespace corvane {

// Hands every piece of a file's content to the sink given; false gives up.
using ByteProducer = std::function<bool(const ByteSink&)>;

// Each call does what the function of fs.h of the same name promises, or records it; false with
// LastFsError set where it fails.
class WriteSink {
 public:
  virtual ~WriteSink() = default;

  // True when the changes reach the disk; false when they are only recorded (no backup is then
  // needed, and none is made).
  virtual bool ReachesDisk() const = 0;

  // WriteFileAtomicStream: replaces the file at `path` with the bytes `produce` hands out.
  virtual bool Replace(const std::string& path, const ByteProducer& produce,
                       WriteTarget target) = 0;
  // ReadFileBytes: the file as the changes made so far left it.
  virtual bool Read(const std::string& path, std::string& out, size_t limit) = 0;
  virtual bool OpenOrCreate(const std::string& path) = 0;
  virtual bool CreateDirectory(const std::string& path) = 0;
  virtual bool MakeOwnDirectory(const std::string& path) = 0;
  virtual bool CopyDirectory(const std::string& from, const std::string& to,
                             std::string_view pattern, CopyReport& report) = 0;
  virtual bool CopyRegularFile(const std::string& from, const std::string& to) = 0;
  virtual bool RemoveTree(const std::string& path) = 0;
  virtual bool RenamePath(const std::string& from, const std::string& to) = 0;
};

// The sink that makes every change on the disk.
WriteSink& DiskWrites();

// The sink the file layer uses now: the one installed last, else DiskWrites().
WriteSink& CurrentWrites();

// Makes `sink` the one the whole process writes through while this object exists; the sink in
// use before comes back when it goes. Install it before the run's threads start.
class UseWriteSink {
 public:
  explicit UseWriteSink(WriteSink& sink);
  ~UseWriteSink();
  UseWriteSink(const UseWriteSink&) = delete;
  UseWriteSink& operator=(const UseWriteSink&) = delete;

 private:
  WriteSink* previous_;
};

}  // namespace corvane
