/*
 * Sends each file-changing call of fs.h to one WriteSink: the disk sink by default, or the sink a
 * UseWriteSink installed for as long as that object lives. Every free function asks CurrentWrites
 * at the moment of the call, so a recorder installed around a run catches all of that run's
 * writes. The second half checks whether a file still holds what a run read, either against the
 * bytes themselves or against a size-and-hash stamp. It reads from the disk or from the recorded
 * writes, depending on which sink is in use.
 */
#include "platform/fs/write_sink.h"

#include <atomic>
#include <cstdint>
#include <cstring>
#include <new>

#include "platform/fs/fs_native.h"

namespace corvane {

namespace {

// The system's own calls: fs.cpp on POSIX systems, fs_win32.cpp on Windows.
class DiskSink final : public WriteSink {
 public:
  bool ReachesDisk() const override { return true; }
  bool Replace(const std::string& path, const ByteProducer& produce, WriteTarget target) override {
    return fs_native::ReplaceWithProduced(path, produce, target);
  }
  bool Read(const std::string& path, std::string& out, size_t limit) override {
    return fs_native::ReadFileFromDisk(path, out, limit);
  }
  bool OpenOrCreate(const std::string& path) override { return fs_native::OpenOrCreate(path); }
  bool CreateDirectory(const std::string& path) override {
    return fs_native::CreateDirectory(path);
  }
  bool MakeOwnDirectory(const std::string& path) override {
    return fs_native::MakeOwnDirectory(path, /*create=*/true);
  }
  bool CopyDirectory(const std::string& from, const std::string& to, std::string_view pattern,
                     CopyReport& report) override {
    return fs_native::CopyDirectory(from, to, pattern, report);
  }
  bool CopyRegularFile(const std::string& from, const std::string& to) override {
    return fs_native::CopyRegularFile(from, to);
  }
  bool RemoveTree(const std::string& path) override { return fs_native::RemoveTree(path); }
  bool RenamePath(const std::string& from, const std::string& to) override {
    return fs_native::RenamePath(from, to);
  }
};

// nullptr means no sink is installed and CurrentWrites falls back to the disk sink.
std::atomic<WriteSink*> installed{nullptr};

}  // namespace

WriteSink& DiskWrites() {
  // A function-local static, built on first use; C++ makes that first construction thread-safe.
  static DiskSink disk;
  return disk;
}

WriteSink& CurrentWrites() {
  WriteSink* sink = installed.load();
  return sink != nullptr ? *sink : DiskWrites();
}

// exchange keeps the sink that was in place, and the destructor puts it back. Nested UseWriteSink
// objects therefore restore correctly only when they end in reverse order of creation, as scoped
// objects do.
UseWriteSink::UseWriteSink(WriteSink& sink) : previous_(installed.exchange(&sink)) {}

UseWriteSink::~UseWriteSink() { installed.store(previous_); }

// The calls of fs.h that change files, each handed to the sink in use.

bool ReadFileBytes(const std::string& path, std::string& out, size_t limit) {
  // Reading a large file, or copying a recorded one, can run out of memory. The exception is
  // turned into a failed call with an emptied `out`, reported through FailOutOfMemory.
  try {
    return CurrentWrites().Read(path, out, limit);
  } catch (const std::bad_alloc&) {
    out = std::string();
    return FailOutOfMemory();
  }
}

bool SameFileBytes(const std::string& a, const std::string& b) {
  // A disk comparison would miss what a recorder holds, so with a recorder both files are read
  // whole through the sink and compared as strings.
  if (CurrentWrites().ReachesDisk()) return fs_native::SameBytesOnDisk(a, b);
  std::string left, right;
  return ReadFileBytes(a, left) && ReadFileBytes(b, right) && left == right;
}

bool WriteFileAtomic(const std::string& path, std::string_view bytes) {
  // The lambda keeps only a view of `bytes`; that is enough because Replace calls it before
  // returning. kFollowLink also skips the recorder's write-target check.
  return CurrentWrites().Replace(
      path, [bytes](const ByteSink& sink) { return sink(bytes); }, WriteTarget::kFollowLink);
}

bool WriteFileAtomicStream(const std::string& path, const ByteProducer& produce) {
  return CurrentWrites().Replace(path, produce, WriteTarget::kFollowLink);
}

bool WriteFileAtomicStream(const std::string& path, const ByteProducer& produce,
                           WriteTarget target) {
  return CurrentWrites().Replace(path, produce, target);
}

bool OpenOrCreate(const std::string& path) { return CurrentWrites().OpenOrCreate(path); }

bool CreateDirectory(const std::string& path) { return CurrentWrites().CreateDirectory(path); }

bool MakeOwnDirectory(const std::string& path) { return CurrentWrites().MakeOwnDirectory(path); }

bool CopyDirectory(const std::string& from, const std::string& to, std::string_view pattern,
                   CopyReport& report) {
  return CurrentWrites().CopyDirectory(from, to, pattern, report);
}

bool CopyDirectory(const std::string& from, const std::string& to, std::string_view pattern,
                   std::vector<FsFailure>* failures) {
  // The failures in the report are appended to `failures` when one is given; with nullptr they are
  // dropped, but the result is still returned.
  CopyReport report;
  const bool ok = CopyDirectory(from, to, pattern, report);
  if (failures != nullptr)
    failures->insert(failures->end(), report.failed.begin(), report.failed.end());
  return ok;
}

bool CopyRegularFile(const std::string& from, const std::string& to) {
  return CurrentWrites().CopyRegularFile(from, to);
}

bool RemoveTree(const std::string& path) { return CurrentWrites().RemoveTree(path); }

bool RenamePath(const std::string& from, const std::string& to) {
  return CurrentWrites().RenamePath(from, to);
}

// Whether a file still holds what a run read.

namespace {

// A 64-bit hash of a file's bytes taken eight at a time, the same however the bytes arrive in
// pieces (up to seven bytes wait for the next piece).
class Hasher {
 public:
  void Add(std::string_view bytes) {
    // Tops up a partly filled carry first. With 5 bytes carried and a 10-byte piece, 3 bytes
    // complete the carry and it is mixed; 7 bytes remain and loop 711 carries them.
    while (!bytes.empty() && carried_ != 0 && carried_ < 8) {
      carry_[carried_++] = bytes.front();
      bytes.remove_prefix(1);
    }
    if (carried_ == 8) {
      Mix(carry_);
      carried_ = 0;
    }
    for (; bytes.size() >= 8; bytes.remove_prefix(8)) Mix(bytes.data());
    for (const char c : bytes) carry_[carried_++] = c;
  }
  uint64_t Value() const {
    // Leftover bytes are folded in one at a time on a copy, so Add can still continue afterwards
    // and the hash counts a file's last partial word.
    uint64_t hash = hash_;
    for (size_t i = 0; i < carried_; ++i) {
      hash = (hash ^ static_cast<unsigned char>(carry_[i])) * 1099511628211ull;
    }
    return hash ^ (hash >> 29);
  }

 private:
  void Mix(const char* eight) {
    uint64_t word = 0;
    // memcpy because a piece needs no alignment; the word is read in the machine's own byte order.
    std::memcpy(&word, eight, 8);
    hash_ = (hash_ ^ word) * 0x9E3779B97F4A7C15ull;
    hash_ ^= hash_ >> 32;
  }
  uint64_t hash_ = 14695981039346656037ull;
  char carry_[8] = {};
  size_t carried_ = 0;
};

// Hands the file's content to `sink` piece by piece: from the disk, or, where the writes are only
// recorded, as the recorded changes left it.
bool ReadInPieces(const std::string& path, int64_t& size, const ByteSink& sink) {
  WriteSink& writes = CurrentWrites();
  if (writes.ReachesDisk()) return fs_native::ReadPieces(path, size, sink);
  std::string bytes;
  // The recorded content is read whole (no limit) and handed on as one piece. `size` is set before
  // the sink is called, because both callbacks compare against it.
  if (!writes.Read(path, bytes, SIZE_MAX)) return false;
  size = static_cast<int64_t>(bytes.size());
  sink(bytes);
  return true;
}

}  // namespace

FileStamp StampOf(std::string_view bytes) {
  Hasher hasher;
  hasher.Add(bytes);
  return {static_cast<int64_t>(bytes.size()), hasher.Value()};
}

bool FileStillHolds(const std::string& path, std::string_view bytes) {
  int64_t size = 0;
  size_t at = 0;
  bool same = true;
  const bool read = ReadInPieces(path, size, [&](std::string_view piece) {
    // Each piece is checked against the length and the text at `at`. A file of another size fails
    // on its first piece, and returning false stops the read.
    same = static_cast<uint64_t>(size) == bytes.size() && piece.size() <= bytes.size() - at &&
           bytes.compare(at, piece.size(), piece) == 0;
    at += piece.size();
    return same;
  });
  // `at` equal to the size also rejects a read that ended early. An empty file with empty `bytes`
  // passes with no pieces at all.
  return read && same && at == bytes.size();
}

bool FileStillHolds(const std::string& path, const FileStamp& stamp) {
  int64_t size = 0;
  int64_t at = 0;
  Hasher hasher;
  const bool read = ReadInPieces(path, size, [&](std::string_view piece) {
    hasher.Add(piece);
    at += static_cast<int64_t>(piece.size());
    // Stops the read once the sizes differ or more bytes arrive than the stamp counted; the hash
    // is compared only at the end.
    return size == stamp.size && at <= stamp.size;
  });
  return read && at == stamp.size && size == stamp.size && hasher.Value() == stamp.hash;
}

}  // namespace corvane
