// Files and directories. Paths are byte strings (UTF-8 on macOS and Linux) with "/" as separator;
// on Windows UTF-8 too, with "/" or "\" as separator (the functions that make a path use "/").
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

// The parts of a path and the absolute path are there; every user of files needs them.
#include "platform/fs/path.h"

namespace corvane {

// Why the last failed call of this file's functions failed, on the calling thread: an errno value
// or one of the two refusals below. Each function that fails sets it; a success leaves it alone.
inline constexpr int kNotRegularFile = -1;     // a FIFO, device, socket or directory
inline constexpr int kFileTooLarge = -2;       // more than kMaxFileBytes
inline constexpr int kSymlinkRefused = -3;     // a symlink where the call follows none
inline constexpr int kAlreadyExists = -4;      // a file where a new one was to be made
inline constexpr int kLineTooLong = -5;        // a name or path line longer than kMaxNameLineChars
inline constexpr int kSourceLineTooLong = -6;  // a source line longer than kMaxSourceLineChars
struct FsError {
  int code = 0;
  // True when the file (or a directory above it) does not exist.
  bool missing() const;
  // The operating system's wording ("Permission denied"), or ours for the two refusals.
  std::string Reason() const;
};
FsError LastFsError();
// Records that a file could not be taken in for want of memory (LastFsError then gives the
// system's "Cannot allocate memory"); returns false. For the readers that decode what they read.
bool FailOutOfMemory();
// Records that a list of names or paths holds a line longer than any real name or path can be
// (LastFsError then says so); returns false. Such a file is refused before it is copied.
inline constexpr size_t kMaxNameLineChars = 65536;
bool FailLineTooLong();
// The same for a source file: a line of more than a million characters is no program text (the
// passes copy a line out whole, so such a line would cost many times the file).
inline constexpr size_t kMaxSourceLineChars = size_t{1} << 20;
bool FailSourceLineTooLong();

// Files are read whole into memory; larger ones are refused instead of exhausting it.
inline constexpr int64_t kMaxFileBytes = int64_t{1} << 30;

inline constexpr int64_t kPathMissing = -1;
inline constexpr int64_t kPathIsDirectory = -2;
// Size of a file in bytes, kPathMissing or kPathIsDirectory.
int64_t FileSize(const std::string& path);

// Creates one directory. False when it cannot be created (also when it exists).
bool CreateDirectory(const std::string& path);

// Creates the directory `path`, or accepts one that exists and is a directory itself, not a
// symlink to one, so that nothing written below it lands elsewhere. False (LastFsError says why:
// kSymlinkRefused, ENOTDIR, or why it could not be created) otherwise. While a WriteRecorder is
// in use (write_sink.h) nothing is created: true only for a directory that exists.
bool MakeOwnDirectory(const std::string& path);

// A file operation that failed: the path and why.
struct FsFailure {
  std::string path;
  FsError error;
};

// Copies every regular file directly in `from` whose name matches `pattern` into the directory
// `to`, replacing files of the same name; a copy that already holds the same bytes is left as it
// is. Subdirectories are not entered. False when `from` cannot be listed, `to` cannot be written
// or any one file cannot be copied (the others are still copied); `failures` (when given) gets the
// directory or each file that failed.
bool CopyDirectory(const std::string& from, const std::string& to, std::string_view pattern,
                   std::vector<FsFailure>* failures = nullptr);

// What CopyDirectory did, file by file.
struct CopyReport {
  std::vector<std::string> copied;  // names of the files `to` now holds a copy of
  std::vector<FsFailure> failed;    // `from` or `to` unusable, a listing cut short, a failed copy
  std::vector<FsFailure> skipped;   // matching entries no run reads: FIFOs, devices, sockets,
                                    // dangling symlinks, files larger than kMaxFileBytes
};
// The same, reporting each file. A symlink at a copy's place in `to` is refused
// (kSymlinkRefused), never written through. False when anything failed (skipped entries are no
// failure).
bool CopyDirectory(const std::string& from, const std::string& to, std::string_view pattern,
                   CopyReport& report);

// True for the name of a temporary file of the atomic writer (finished or left by a killed run).
bool IsWriterTempName(std::string_view name);

// The names of the regular files (or symlinks to them) directly in `dir`, sorted. False when `dir`
// cannot be listed.
bool ListFiles(const std::string& dir, std::vector<std::string>& names);

// Copies one regular file of at most kMaxFileBytes to `to` (atomically, replacing it); a copy
// that already holds the same bytes is left as it is. A symlink at `to` is refused
// (kSymlinkRefused), never written through. False when either side fails.
bool CopyRegularFile(const std::string& from, const std::string& to);

// An entry of a directory listing.
struct DirectoryEntry {
  std::string name;
  bool is_directory = false;  // after following a symlink
  bool is_regular_file = false;
  bool is_symlink = false;  // the entry itself
};
// The entries of `dir` but "." and "..", in no particular order. False when it cannot be listed
// or its listing fails midway (LastFsError says why).
bool ListDirectory(const std::string& dir, std::vector<DirectoryEntry>& out);

// Removes a file, or a directory with everything below it (symlinks are removed, not followed);
// nothing while a WriteRecorder is in use.
// False when anything could not be removed.
bool RemoveTree(const std::string& path);

// Renames a file or directory (in the same file system); nothing while a WriteRecorder is in
// use. False when it cannot.
bool RenamePath(const std::string& from, const std::string& to);

// The current time in UTC as "yyyymmdd-hhmmss".
std::string UtcTimestamp();

// Reads a whole file, or its first `limit` bytes. Only regular files are read (symlinks followed;
// a FIFO or device is refused at once, never waited on), and none larger than kMaxFileBytes.
// False when it is refused or cannot be opened or read.
bool ReadFileBytes(const std::string& path, std::string& out, size_t limit = SIZE_MAX);

// Whether two regular files hold the same bytes, compared piece by piece so that neither is held
// whole. False also when either cannot be read as ReadFileBytes would read it.
bool SameFileBytes(const std::string& a, const std::string& b);

// Opens `path` as a plain output file (a log), created or emptied. Written in place, not through a
// temporary file: the reader may follow it. False (LastFsError says why) when it cannot be opened.
bool OpenOutputFile(const std::string& path, std::ofstream& file);

// Makes sure a file exists, creating it empty when it is missing, and that it may be read and
// written (the "open for reading and writing" of a missing file). False when it cannot.
bool OpenOrCreate(const std::string& path);

// True when `path` names an existing file that may not be written (no write permission, even for
// the super-user, or a read-only file system).
bool IsReadOnly(const std::string& path);

// Replaces the file at `path` with `bytes` atomically: the bytes go to a temporary file in the same
// directory, which is then renamed over the target, so a crash or a full disk never leaves a
// half-written file. A symlink is followed to the file it names; an existing file keeps its
// permissions. A file that already holds exactly these bytes is not touched (same inode, same
// modification time). Fails, leaving the old file as it was, when the target is read-only (checked
// first, also for an unchanged file), not a regular file, or any step fails.
bool WriteFileAtomic(const std::string& path, std::string_view bytes);

// Receives the pieces of a file's content in order; false stops the writing.
using ByteSink = std::function<bool(std::string_view)>;
// What a write does with the path it is given.
enum class WriteTarget {
  kFollowLink,  // a symlink is followed to the file it names
  kNoLink,      // a symlink at the path is refused (kSymlinkRefused), never written through
  kNew,         // the file is made only while nothing exists at the path, checked atomically
                // when it is put in place (kAlreadyExists, or kSymlinkRefused for a symlink,
                // otherwise)
};

// The same as WriteFileAtomic with the content produced piece by piece, so that a large file is
// never held whole: `produce` hands every piece to the sink and returns false to give up (the old
// file then stays as it was).
bool WriteFileAtomicStream(const std::string& path,
                           const std::function<bool(const ByteSink&)>& produce);
// The same, with `target` saying what happens at a symlink or an existing file.
bool WriteFileAtomicStream(const std::string& path,
                           const std::function<bool(const ByteSink&)>& produce, WriteTarget target);

// A lock held on a directory (flock on the directory opened read-only; nothing is created in it),
// shared with every process that locks the same directory this way. Released when the object
// goes away or the process ends.
class DirectoryLock {
 public:
  enum class Status { kLocked, kBusy, kFailed };
  DirectoryLock() = default;
  ~DirectoryLock() { Unlock(); }
  DirectoryLock(const DirectoryLock&) = delete;
  DirectoryLock& operator=(const DirectoryLock&) = delete;

  // Takes the lock without waiting: kBusy while another holder has it, kFailed (LastFsError
  // says why) when the directory cannot be opened or locked.
  Status TryLock(const std::string& dir);
  void Unlock();
#ifdef _WIN32
  bool locked() const { return handle_ != nullptr; }

 private:
  void* handle_ = nullptr;  // the open lock file
#else
  bool locked() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
#endif
};

// Makes writes to a closed pipe or socket fail with an error instead of ending the process.
void IgnoreBrokenPipe();

// Directory of the running executable, with trailing "/".
std::string ExecutableDirectory();

// The path of the file `path` names, every symbolic link resolved, its parents' included (on
// Windows junctions and substituted drives too), each ".." taken after the link before it, with
// "/" as separator. What does not exist is kept as written after the real path of what does; a
// dangling link is resolved to the path it names. "" when a loop of links (or a chain of more
// than 40) keeps it from being resolved.
std::string RealPath(const std::string& path);

// True when both paths name one existing file (the same file reached through another name, a link
// or a folder of another spelling counts too).
bool SameFile(const std::string& a, const std::string& b);

// The operating system's text for why the latest failed call of this thread failed (for example
// "No such file or directory" after FileSize gave kPathMissing).
std::string LastSystemErrorText();

// The value of an environment variable, "" when it is not set.
std::string EnvironmentVariable(const char* name);

// True when `path` is a directory in which this process may create files.
bool IsWritableDirectory(const std::string& path);

// Creates a directory and its missing parents (mode 0700 for the new ones). True when the
// directory exists afterwards.
bool CreateDirectories(const std::string& path);

// The directory in which a desktop program keeps the user's settings, with trailing "/":
// "$XDG_CONFIG_HOME/<name>/" (an absolute XDG_CONFIG_HOME only), else "$HOME/.config/<name>/";
// on macOS "$HOME/Library/Application Support/<macos_name>/", on Windows "%APPDATA%/<macos_name>/".
// "" when neither variable helps.
// Nothing is created.
std::string UserConfigDirectory(std::string_view name, std::string_view macos_name);

// What a run read from a file, for telling later whether the file still holds it: the size and
// a hash of the bytes (size kPathMissing for a file that was not there).
struct FileStamp {
  int64_t size = kPathMissing;
  uint64_t hash = 0;
  bool operator==(const FileStamp&) const = default;
};
// The stamp of `bytes` as read from a file.
FileStamp StampOf(std::string_view bytes);

// Whether the file at `path` (symlinks followed) still holds what was read from it, just before a
// run replaces it: the same bytes, read back in pieces and never held whole. False when it holds
// anything else, is gone, or cannot be read (LastFsError says why for the last two; a file that
// holds other bytes leaves it alone). While a WriteRecorder is installed, a file it has recorded
// is compared with the recorded bytes.
bool FileStillHolds(const std::string& path, std::string_view bytes);
// The same against a stamp, for a caller that has not kept the bytes.
bool FileStillHolds(const std::string& path, const FileStamp& stamp);

}  // namespace corvane
