#include "platform/fs/fs.h"

// The POSIX implementation; fs_win32.cpp holds the Windows one of the same functions.
#ifndef _WIN32
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/types.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <functional>
#include <mutex>
#include <new>
#include <unordered_set>

#include "platform/fs/fs_native.h"
#include "platform/fs/path.h"

#ifdef __APPLE__
#include <mach-o/dyld.h>
#endif

namespace corvane {

#ifndef _WIN32
namespace {

constexpr mode_t kAnyWriteBit = S_IWUSR | S_IWGRP | S_IWOTH;
constexpr int kMaxSymlinkHops = 40;
constexpr int kMaxTempAttempts = 100;

// Distinguishes temporary files created by concurrent writers of this process.
std::atomic<uint64_t> temp_counter{0};

// The reason of the last failure on this thread (LastFsError).
thread_local int last_error = 0;

bool Fail(int code) {
  last_error = code;
  return false;
}

bool FailWithErrno() { return Fail(errno); }

std::string JoinPath(const std::string& dir, const std::string& name) {
  if (dir.empty() || dir.back() == '/') return dir + name;
  return dir + "/" + name;
}

// Closes a descriptor when it goes out of scope unless it was released.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;

  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  // Hands the descriptor over to the caller, who closes it.
  int Release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }
  // Closes now and reports whether the close succeeded (a failed close can mean lost data).
  bool Close() {
    const int fd = fd_;
    fd_ = -1;
    return fd < 0 || ::close(fd) == 0;
  }

 private:
  int fd_;
};

int OpenRetrying(const char* path, int flags, mode_t mode = 0) {
  int fd;
  do {
    fd = ::open(path, flags | O_CLOEXEC, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

bool WriteAll(int fd, std::string_view bytes) {
  const char* p = bytes.data();
  size_t left = bytes.size();
  while (left > 0) {
    const ssize_t written = ::write(fd, p, left);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (written == 0) return false;
    p += written;
    left -= static_cast<size_t>(written);
  }
  return true;
}

// Copies everything readable from `in` to `out`: inside the kernel where it can, else through a
// buffer (other file systems, older kernels, special files).
bool CopyAll(int in, int out) {
#if defined(__linux__)
  for (bool copied_any = false;;) {
    const ssize_t copied = ::copy_file_range(in, nullptr, out, nullptr, size_t{1} << 30, 0);
    // Some file systems report nothing to copy for files they only fill when read; a first empty
    // answer is checked by reading.
    if (copied == 0 && copied_any) return true;
    if (copied == 0) break;
    if (copied > 0) {
      copied_any = true;
      continue;
    }
    if (errno == EINTR) continue;
    if (errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP &&
        errno != EBADF) {
      return false;
    }
    break;  // fall back from where the kernel stopped
  }
#endif
  char buffer[64 * 1024];
  for (;;) {
    const ssize_t got = ::read(in, buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (got == 0) return true;
    if (!WriteAll(out, std::string_view(buffer, static_cast<size_t>(got)))) return false;
  }
}

bool SyncData(int fd) {
#ifdef __APPLE__
  return ::fsync(fd) == 0;
#else
  return ::fdatasync(fd) == 0;
#endif
}

// Follows a chain of symlinks to the path of the file that is finally written. A dangling link
// resolves to the path it names. False on a loop.
bool ResolveSymlinks(const std::string& path, std::string& out) {
  std::string current = path;
  for (int hop = 0; hop < kMaxSymlinkHops; ++hop) {
    struct stat st;
    if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
      out = current;
      return true;
    }
    std::string target(PATH_MAX, '\0');
    const ssize_t len = ::readlink(current.c_str(), target.data(), target.size());
    if (len < 0 || static_cast<size_t>(len) >= target.size()) return false;
    target.resize(static_cast<size_t>(len));
    current = target.front() == '/' ? target : DirectoryPart(current) + target;
  }
  return false;
}

// Marks the temporary files of WriteFileAtomic: ".<file>.corvane-<pid>-<count>-<ticks>".
constexpr char kTempMark[] = ".corvane-";

std::string TempName(const std::string& target) {
  const uint64_t count = temp_counter.fetch_add(1, std::memory_order_relaxed);
  const auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
  char suffix[64];
  std::snprintf(suffix, sizeof suffix, "%s%lx-%llx-%lx", kTempMark, static_cast<long>(::getpid()),
                static_cast<unsigned long long>(count), static_cast<long>(ticks & 0xFFFFFF));
  return DirectoryPart(target) + "." + FilePart(target) + suffix;
}

bool IsHexRun(std::string_view text) {
  return !text.empty() && text.size() <= 16 &&
         text.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

// The writing process of a name made by TempName (all three numbers in lower-case hex). False for
// any other name.
bool ParseTempName(std::string_view name, pid_t& pid) {
  const std::string_view mark_text = kTempMark;
  const size_t mark = name.rfind(mark_text);
  if (name.size() < 2 || name[0] != '.' || mark == std::string_view::npos || mark < 2) return false;
  std::string_view rest = name.substr(mark + mark_text.size());
  const size_t first = rest.find('-');
  const size_t second = first == std::string_view::npos ? first : rest.find('-', first + 1);
  if (second == std::string_view::npos) return false;
  const std::string_view digits = rest.substr(0, first);
  if (!IsHexRun(digits) || digits.size() > 8 ||
      !IsHexRun(rest.substr(first + 1, second - first - 1)) || !IsHexRun(rest.substr(second + 1))) {
    return false;
  }
  pid = static_cast<pid_t>(std::strtoll(std::string(digits).c_str(), nullptr, 16));
  return pid > 0;
}

bool ProcessIsGone(pid_t pid) { return ::kill(pid, 0) != 0 && errno == ESRCH; }

// A killed writer leaves its temporary file behind (the target itself is intact). Removes the
// regular files of that pattern in `dir` whose process no longer exists; a live writer's file,
// this process's own included, is left alone.
void RemoveStaleTempFiles(const std::string& dir) {
  DIR* listing = ::opendir(dir.empty() ? "." : dir.c_str());
  if (listing == nullptr) return;
  while (const struct dirent* entry = ::readdir(listing)) {
    pid_t pid = 0;
    if (!ParseTempName(entry->d_name, pid) || !ProcessIsGone(pid)) continue;
    const std::string path = JoinPath(dir, entry->d_name);
    struct stat st;
    if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) ::unlink(path.c_str());
  }
  ::closedir(listing);
}

// Cleans each directory once per process, before the first file written into it.
void RemoveStaleTempFilesOnce(const std::string& dir) {
  static std::mutex mutex;
  static std::unordered_set<std::string> cleaned;
  {
    std::lock_guard<std::mutex> lock(mutex);
    if (!cleaned.insert(dir).second) return;
  }
  RemoveStaleTempFiles(dir);
}

// Creates a new temporary file beside `target`; sets `temp` to its name. -1 with errno on failure.
int CreateTempBeside(const std::string& target, std::string& temp) {
  for (int attempt = 0; attempt < kMaxTempAttempts; ++attempt) {
    temp = TempName(target);
    const int fd = OpenRetrying(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

// Gives the new file the owner and permissions of the file it replaces.
bool TakeOverAttributes(int fd, const struct stat& old) {
  // Only the super-user may give a file away; fchown before fchmod because a change of owner
  // clears set-user-ID bits.
  if (::geteuid() == 0) (void)::fchown(fd, old.st_uid, old.st_gid);
  return ::fchmod(fd, old.st_mode & 07777) == 0;
}

// Fills `fd` with `fill`, makes the data durable and closes it. errno tells why it failed.
bool FillAndClose(FileDescriptor& fd, const std::function<bool(int)>& fill) {
  const bool ok = fill(fd.get()) && SyncData(fd.get());
  const int error = errno;
  const bool closed = fd.Close();
  if (!ok) errno = error;
  return closed && ok;
}

// Why an existing file may not be written (0 when it may): no write permission (even for the
// super-user, who passes access(W_OK) for any file, so the mode bits are checked on their own),
// or a read-only file system.
int ReadOnlyReason(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return 0;
  if ((st.st_mode & kAnyWriteBit) == 0) return EACCES;
  if (::access(path.c_str(), W_OK) != 0) return errno;
  struct statvfs fs;
  if (::statvfs(path.c_str(), &fs) == 0 && (fs.f_flag & ST_RDONLY) != 0) return EROFS;
  return 0;
}

// Reads up to `size` bytes at `offset`; fewer only at the end of the file. False on an error.
bool ReadAt(int fd, char* out, size_t size, off_t offset, size_t& got) {
  got = 0;
  while (got < size) {
    const ssize_t n = ::pread(fd, out + got, size - got, offset + static_cast<off_t>(got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  return true;
}

// Compares the pieces `produce` hands out with the bytes of the file `fd` of `size` bytes; true
// when they are the same bytes, no more and no fewer.
using Producer = std::function<bool(const ByteSink&)>;
bool FileHolds(int fd, off_t size, const Producer& produce) {
  off_t at = 0;
  std::string buffer;
  const bool same = produce([&](std::string_view piece) {
    if (at + static_cast<off_t>(piece.size()) > size) return false;
    buffer.resize(piece.size());
    size_t got = 0;
    if (!ReadAt(fd, buffer.data(), piece.size(), at, got) || got != piece.size()) return false;
    at += static_cast<off_t>(got);
    return std::string_view(buffer) == piece;
  });
  return same && at == size;
}

// True when the regular file `target` of `size` bytes already holds what `produce` makes.
bool AlreadyHolds(const std::string& target, off_t size, const Producer& produce) {
  FileDescriptor fd(OpenRetrying(target.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW));
  return fd.valid() && FileHolds(fd.get(), size, produce);
}

// Best effort: makes the rename itself durable.
void SyncDirectory(const std::string& target) {
  const std::string dir = DirectoryPart(target);
  const int fd = OpenRetrying(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return;
  (void)::fsync(fd);
  ::close(fd);
}

// Cuts the file at the current offset and makes its data durable.
bool EndHere(int fd) {
  const off_t end = ::lseek(fd, 0, SEEK_CUR);
  return end >= 0 && ::ftruncate(fd, end) == 0 && SyncData(fd);
}

// Writes `target` in place. Not atomic: only used when no temporary file can be made beside it.
// The new bytes are written over the old ones and the file is cut to their length afterwards; if
// a write fails (a full disk), the old bytes are written back, which needs no space they did not
// already have, so the file is never left cut short.
bool WriteInPlace(const std::string& target, const std::function<bool(int)>& fill) {
  std::string old;
  if (!fs_native::ReadFileFromDisk(target, old, SIZE_MAX)) return false;
  // `target` is the file itself (symlinks already resolved): a link put there meanwhile is refused.
  FileDescriptor fd(OpenRetrying(target.c_str(), O_WRONLY | O_NOFOLLOW));
  if (!fd.valid()) return FailWithErrno();
  if (fill(fd.get()) && EndHere(fd.get())) return fd.Close() || FailWithErrno();
  const int error = errno;
  (void)(::lseek(fd.get(), 0, SEEK_SET) == 0 && WriteAll(fd.get(), old) && EndHere(fd.get()));
  fd.Close();
  return Fail(error);
}

// Where `path` is written under `mode`: symlinks resolved, or the path itself when it is no
// symlink. False (LastFsError says why) when the mode refuses what is there.
bool WriteTargetOf(const std::string& path, WriteTarget mode, std::string& target) {
  if (mode == WriteTarget::kFollowLink) return ResolveSymlinks(path, target) || Fail(ELOOP);
  struct stat st;
  if (::lstat(path.c_str(), &st) == 0) {
    if (S_ISLNK(st.st_mode)) return Fail(kSymlinkRefused);
    if (mode == WriteTarget::kNew) return Fail(kAlreadyExists);
  } else if (errno != ENOENT) {
    return FailWithErrno();
  }
  target = path;
  return true;
}

// Puts the finished temporary file at `target` without replacing anything that got there in the
// meantime: an exclusive rename where the system has one, else a hard link (which fails when the
// name exists) and the temporary name removed.
bool PutInPlaceIfFree(const std::string& temp, const std::string& target) {
#if defined(__linux__) && defined(RENAME_NOREPLACE)
  if (::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) {
    return true;
  }
  if (errno != EINVAL && errno != ENOSYS) return false;
#endif
  if (::link(temp.c_str(), target.c_str()) != 0) return false;
  ::unlink(temp.c_str());
  return true;
}

// Replaces the file at `path` (symlinks followed, unless `mode` says otherwise) with what `fill`
// writes, through a temporary file renamed over it. `produce` makes the same bytes piece by piece:
// an existing file that already holds them is left untouched. LastFsError says why it failed.
bool ReplaceFile(const std::string& path, const std::function<bool(int)>& fill,
                 const Producer& produce, WriteTarget mode = WriteTarget::kFollowLink) {
  std::string target;
  if (!WriteTargetOf(path, mode, target)) return false;
  struct stat old;
  const bool exists = ::stat(target.c_str(), &old) == 0;
  if (exists && S_ISDIR(old.st_mode)) return Fail(EISDIR);
  if (exists && !S_ISREG(old.st_mode)) return Fail(kNotRegularFile);
  if (const int reason = exists ? ReadOnlyReason(target) : 0; reason != 0) return Fail(reason);

  RemoveStaleTempFilesOnce(DirectoryPart(target));
  if (exists && AlreadyHolds(target, old.st_size, produce)) return true;
  std::string temp;
  FileDescriptor fd(CreateTempBeside(target, temp));
  if (!fd.valid()) {
    // The directory does not let us create a file, but the file itself may be writable (a
    // writable file in a directory owned by someone else): then overwriting it is the only way.
    const int error = errno;
    if (exists && (error == EACCES || error == EPERM) && ::access(target.c_str(), W_OK) == 0) {
      return WriteInPlace(target, fill);
    }
    return Fail(error);
  }
  const bool written = (!exists || TakeOverAttributes(fd.get(), old)) && FillAndClose(fd, fill);
  const bool placed =
      written && (mode == WriteTarget::kNew ? PutInPlaceIfFree(temp, target)
                                            : ::rename(temp.c_str(), target.c_str()) == 0);
  if (!placed) {
    const int error = mode == WriteTarget::kNew && errno == EEXIST ? kAlreadyExists : errno;
    fd.Close();
    ::unlink(temp.c_str());
    return Fail(error);
  }
  SyncDirectory(target);
  return true;
}

// Opens a file without waiting on a FIFO or device and checks that it is a regular file of at most
// `max_size` bytes; -1 (LastFsError says why) otherwise.
int OpenRegularFile(const std::string& path, int flags, struct stat& st,
                    int64_t max_size = kMaxFileBytes) {
  FileDescriptor fd(OpenRetrying(path.c_str(), flags | O_NONBLOCK, 0666));
  int refusal = 0;
  if (!fd.valid() || ::fstat(fd.get(), &st) != 0) {
    refusal = errno;
  } else if (S_ISDIR(st.st_mode)) {
    refusal = EISDIR;
  } else if (!S_ISREG(st.st_mode)) {
    refusal = kNotRegularFile;
  } else if (st.st_size > max_size) {
    refusal = kFileTooLarge;
  }
  if (refusal != 0) {
    Fail(refusal);
    return -1;
  }
  // Regular files never block; the flag is cleared so reads behave as usual.
  (void)::fcntl(fd.get(), F_SETFL, ::fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK);
  return fd.Release();
}

bool CopyFile(const std::string& from, const std::string& to) {
  struct stat st;
  // A copy is streamed; a file larger than any run reads is refused like a read would be.
  FileDescriptor in(OpenRegularFile(from, O_RDONLY, st));
  if (!in.valid()) return false;
  const Producer source = [&](const ByteSink& sink) {
    char buffer[64 * 1024];
    for (off_t at = 0;;) {
      size_t got = 0;
      if (!ReadAt(in.get(), buffer, sizeof buffer, at, got)) return false;
      if (got == 0) return true;
      if (!sink(std::string_view(buffer, got))) return false;
      at += static_cast<off_t>(got);
    }
  };
  return ReplaceFile(
      to, [&in](int out) { return ::lseek(in.get(), 0, SEEK_SET) == 0 && CopyAll(in.get(), out); },
      source, WriteTarget::kNoLink);
}

}  // namespace

bool fs_native::CheckWriteTarget(const std::string& path, WriteTarget target) {
  std::string checked;
  return WriteTargetOf(path, target, checked);
}

bool fs_native::ReplaceWithProduced(const std::string& path, const Producer& produce,
                                    WriteTarget target) {
  return ReplaceFile(
      path,
      [&produce](int fd) {
        return produce([fd](std::string_view piece) { return WriteAll(fd, piece); });
      },
      produce, target);
}

bool fs_native::FailWithErrno() { return corvane::FailWithErrno(); }

bool fs_native::ReadPieces(const std::string& path, int64_t& size, const ByteSink& sink) {
  struct stat st;
  FileDescriptor fd(OpenRegularFile(path, O_RDONLY, st));
  if (!fd.valid()) return false;
  size = static_cast<int64_t>(st.st_size);
  char buffer[64 * 1024];
  for (;;) {
    const ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return FailWithErrno();
    if (got == 0 || !sink(std::string_view(buffer, static_cast<size_t>(got)))) return true;
  }
}
#endif  // _WIN32

// The pieces that read the same on every system.

bool FsError::missing() const { return code == ENOENT || code == ENOTDIR; }

std::string UtcTimestamp() {
  const std::time_t now = std::time(nullptr);
  struct tm utc {};
#ifdef _WIN32
  ::gmtime_s(&utc, &now);
#else
  ::gmtime_r(&now, &utc);
#endif
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &utc);
  return text;
}

#ifndef _WIN32
int64_t FileSize(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) {
    FailWithErrno();
    return kPathMissing;
  }
  if (S_ISDIR(st.st_mode)) return kPathIsDirectory;
  return static_cast<int64_t>(st.st_size);
}

bool fs_native::CreateDirectory(const std::string& path) {
  return ::mkdir(path.c_str(), 0777) == 0 || FailWithErrno();
}

bool fs_native::MakeOwnDirectory(const std::string& path, bool create) {
  if (create && ::mkdir(path.c_str(), 0777) == 0) return true;
  const int made = create ? errno : ENOENT;
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) return Fail(made == EEXIST ? errno : made);
  if (S_ISLNK(st.st_mode)) return Fail(kSymlinkRefused);
  return S_ISDIR(st.st_mode) || Fail(ENOTDIR);
}
#endif  // _WIN32

// Greedy matching with backtracking to the last "*" only: linear in practice, never exponential.
#ifndef _WIN32
bool fs_native::CopyDirectory(const std::string& from, const std::string& to,
                              std::string_view pattern, CopyReport& report) {
  const auto failed = [&report](const std::string& path) {
    report.failed.push_back({path, LastFsError()});
    return false;
  };
  DIR* dir = ::opendir(from.c_str());
  if (dir == nullptr) {
    FailWithErrno();
    return failed(from);
  }
  if (!IsWritableDirectory(to)) {
    ::closedir(dir);
    return failed(to);
  }
  for (;;) {
    errno = 0;
    const struct dirent* entry = ::readdir(dir);
    if (entry == nullptr) {
      // The end of the listing, or a read error that must not pass for its end: the files after
      // it would be left out without a word.
      if (errno != 0) {
        FailWithErrno();
        failed(from);
      }
      break;
    }
    const std::string name = entry->d_name;
    // A writer's temporary file is never a source to copy, finished or not.
    if (name == "." || name == ".." || !WildcardMatch(pattern, name) || IsWriterTempName(name)) {
      continue;
    }
    const std::string source = JoinPath(from, name);
    struct stat st;
    // stat, not lstat: a symlink to a regular file is copied as that file. Subdirectories are not
    // entered; what no run would read is not copied either.
    int skipped = 0;
    if (::stat(source.c_str(), &st) != 0) {
      skipped = errno;
    } else if (S_ISDIR(st.st_mode)) {
      continue;
    } else if (!S_ISREG(st.st_mode)) {
      skipped = kNotRegularFile;
    } else if (st.st_size > kMaxFileBytes) {
      skipped = kFileTooLarge;
    }
    const std::string copy = JoinPath(to, name);
    if (skipped != 0) {
      report.skipped.push_back({source, FsError{skipped}});
    } else if (CopyFile(source, copy)) {
      report.copied.push_back(name);
    } else {
      // The other files are still copied. A refused symlink is the copy's place, not the source.
      failed(LastFsError().code == kSymlinkRefused ? copy : source);
    }
  }
  ::closedir(dir);
  return report.failed.empty();
}

bool ListFiles(const std::string& dir, std::vector<std::string>& names) {
  DIR* listing = ::opendir(dir.c_str());
  if (listing == nullptr) return FailWithErrno();
  names.clear();
  for (;;) {
    errno = 0;
    const struct dirent* entry = ::readdir(listing);
    if (entry == nullptr) break;
    struct stat st;
    if (::stat(JoinPath(dir, entry->d_name).c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
      names.emplace_back(entry->d_name);
    }
  }
  const int error = errno;  // 0 at the end of the listing, else why it was cut short
  ::closedir(listing);
  if (error != 0) return Fail(error);
  std::sort(names.begin(), names.end());
  return true;
}

bool fs_native::CopyRegularFile(const std::string& from, const std::string& to) {
  return CopyFile(from, to);
}

bool ListDirectory(const std::string& dir, std::vector<DirectoryEntry>& out) {
  out.clear();
  DIR* listing = ::opendir(dir.c_str());
  if (listing == nullptr) return FailWithErrno();
  for (;;) {
    errno = 0;
    const struct dirent* entry = ::readdir(listing);
    if (entry == nullptr) break;
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    const std::string path = JoinPath(dir, name);
    struct stat st;
    const bool link = ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
    const bool known = ::stat(path.c_str(), &st) == 0;
    out.push_back({name, known && S_ISDIR(st.st_mode), known && S_ISREG(st.st_mode), link});
  }
  const int error = errno;  // 0 at the end of the listing, else why it was cut short
  ::closedir(listing);
  return error == 0 || Fail(error);
}

bool IsWriterTempName(std::string_view name) {
  pid_t writer = 0;
  return ParseTempName(name, writer);
}

bool fs_native::RemoveTree(const std::string& path) {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) return FailWithErrno();
  if (!S_ISDIR(st.st_mode)) return ::unlink(path.c_str()) == 0 || FailWithErrno();
  std::vector<DirectoryEntry> entries;
  bool ok = ListDirectory(path, entries);
  for (const DirectoryEntry& entry : entries) {
    ok = fs_native::RemoveTree(JoinPath(path, entry.name)) && ok;
  }
  return (::rmdir(path.c_str()) == 0 || FailWithErrno()) && ok;
}

bool fs_native::RenamePath(const std::string& from, const std::string& to) {
  return ::rename(from.c_str(), to.c_str()) == 0 || FailWithErrno();
}

bool fs_native::ReadFileFromDisk(const std::string& path, std::string& out, size_t limit) {
  struct stat st;
  FileDescriptor fd(OpenRegularFile(path, O_RDONLY, st));
  if (!fd.valid()) return false;
  const size_t cap = std::min(limit, static_cast<size_t>(kMaxFileBytes) + 1);
  std::string bytes;
  bytes.reserve(std::min(static_cast<size_t>(st.st_size), cap));
  char buffer[64 * 1024];
  while (bytes.size() < cap) {
    const size_t want = std::min(sizeof buffer, cap - bytes.size());
    const ssize_t got = ::read(fd.get(), buffer, want);
    if (got < 0) {
      if (errno == EINTR) continue;
      return FailWithErrno();
    }
    if (got == 0) break;
    bytes.append(buffer, static_cast<size_t>(got));
  }
  // A file that grew past the limit while it was read.
  if (bytes.size() > static_cast<size_t>(kMaxFileBytes)) return Fail(kFileTooLarge);
  out = std::move(bytes);
  return true;
}

bool fs_native::SameBytesOnDisk(const std::string& a, const std::string& b) {
  struct stat st_a, st_b;
  FileDescriptor left(OpenRegularFile(a, O_RDONLY, st_a));
  if (!left.valid()) return false;
  FileDescriptor right(OpenRegularFile(b, O_RDONLY, st_b));
  if (!right.valid() || st_a.st_size != st_b.st_size) return false;
  constexpr size_t kPiece = 256 * 1024;
  std::string one(kPiece, '\0'), two(kPiece, '\0');
  for (off_t at = 0;; at += static_cast<off_t>(kPiece)) {
    size_t got_one = 0, got_two = 0;
    if (!ReadAt(left.get(), one.data(), kPiece, at, got_one) ||
        !ReadAt(right.get(), two.data(), kPiece, at, got_two)) {
      return FailWithErrno();
    }
    if (got_one != got_two || std::memcmp(one.data(), two.data(), got_one) != 0) return false;
    if (got_one < kPiece) return true;
  }
}

bool fs_native::OpenOrCreate(const std::string& path) {
  if (const int reason = ReadOnlyReason(path); reason != 0) return Fail(reason);
  struct stat st;
  FileDescriptor fd(OpenRegularFile(path, O_RDWR, st));
  if (fd.valid() || LastFsError().code != ENOENT)
    return fd.valid() && (fd.Close() || FailWithErrno());
  // A missing file is made new: O_EXCL never creates the file a dangling symlink names.
  FileDescriptor made(OpenRegularFile(path, O_RDWR | O_CREAT | O_EXCL, st));
  if (!made.valid() && LastFsError().code == EEXIST) {
    struct stat link;
    if (::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) return Fail(kSymlinkRefused);
  }
  return made.valid() && (made.Close() || FailWithErrno());
}

bool IsReadOnly(const std::string& path) { return ReadOnlyReason(path) != 0; }

std::string FsError::Reason() const {
  if (code == kNotRegularFile) return "not a regular file";
  if (code == kFileTooLarge) return "larger than 1 GiB";
  if (code == kSymlinkRefused) return "a symbolic link, which is not followed";
  if (code == kAlreadyExists) return "File exists";
  if (code == kLineTooLong) return "a line longer than 65536 characters, which no name or path is";
  if (code == kSourceLineTooLong)
    return "a line longer than 1048576 characters, which no source line is";
  return std::strerror(code);
}

FsError LastFsError() { return FsError{last_error}; }

bool FailOutOfMemory() { return Fail(ENOMEM); }
bool FailLineTooLong() { return Fail(kLineTooLong); }
bool FailSourceLineTooLong() { return Fail(kSourceLineTooLong); }

DirectoryLock::Status DirectoryLock::TryLock(const std::string& dir) {
  Unlock();
  FileDescriptor fd(OpenRetrying(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY));
  int result = -1;
  if (fd.valid()) {
    do {
      result = ::flock(fd.get(), LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
  }
  if (result != 0) {
    if (fd.valid() && errno == EWOULDBLOCK) return Status::kBusy;
    FailWithErrno();
    return Status::kFailed;
  }
  fd_ = fd.Release();
  return Status::kLocked;
}

void DirectoryLock::Unlock() {
  if (fd_ < 0) return;
  ::close(fd_);  // closing the only descriptor of the open file releases the lock
  fd_ = -1;
}

void IgnoreBrokenPipe() { ::signal(SIGPIPE, SIG_IGN); }

std::string ExecutableDirectory() {
#ifdef __APPLE__
  uint32_t size = 0;
  _NSGetExecutablePath(nullptr, &size);
  std::string path(size, '\0');
  if (_NSGetExecutablePath(path.data(), &size) != 0) return std::string();
  path.resize(path.find('\0'));
  char resolved[PATH_MAX];
  if (::realpath(path.c_str(), resolved) != nullptr) path = resolved;
#else
  std::string path(PATH_MAX, '\0');
  const ssize_t len = ::readlink("/proc/self/exe", path.data(), path.size());
  if (len <= 0 || static_cast<size_t>(len) >= path.size()) return std::string();
  path.resize(static_cast<size_t>(len));
#endif
  return DirectoryPart(path);
}

std::string RealPath(const std::string& path) {
  // The parts still to walk, the next one last; a link puts its own parts in front of the rest.
  std::vector<std::string> todo;
  const auto push_parts = [&todo](std::string_view text) {
    std::vector<std::string> parts;
    for (size_t start = 0; start <= text.size();) {
      size_t end = text.find('/', start);
      if (end == std::string_view::npos) end = text.size();
      parts.emplace_back(text.substr(start, end - start));
      start = end + 1;
    }
    todo.insert(todo.end(), parts.rbegin(), parts.rend());
  };
  push_parts(AbsolutePath(path));
  std::string real;  // "" is the root
  bool missing = false;
  int links = 0;
  while (!todo.empty()) {
    const std::string part = std::move(todo.back());
    todo.pop_back();
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      real.resize(real.rfind('/') == std::string::npos ? 0 : real.rfind('/'));
      continue;
    }
    std::string next = real + "/" + part;
    struct stat info;
    // Below a part that is not there nothing is a link: the rest is taken as written.
    if (!missing && ::lstat(next.c_str(), &info) != 0) missing = true;
    if (!missing && S_ISLNK(info.st_mode)) {
      if (++links > 40) return std::string();
      std::string target(PATH_MAX, '\0');
      const ssize_t length = ::readlink(next.c_str(), target.data(), target.size());
      if (length <= 0) return std::string();
      target.resize(static_cast<size_t>(length));
      if (target.front() == '/') real.clear();
      push_parts(target);
      continue;
    }
    real = std::move(next);
  }
  return real.empty() ? "/" : real;
}

bool SameFile(const std::string& a, const std::string& b) {
  struct stat first, second;
  if (::stat(a.c_str(), &first) != 0 || ::stat(b.c_str(), &second) != 0) return false;
  return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

std::string LastSystemErrorText() { return std::strerror(errno); }

bool OpenOutputFile(const std::string& path, std::ofstream& file) {
  errno = 0;
  file.open(path, std::ios::binary | std::ios::trunc);
  if (!file) return Fail(errno != 0 ? errno : EIO);
  return true;
}

std::string EnvironmentVariable(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string() : std::string(value);
}

bool IsWritableDirectory(const std::string& path) {
  struct stat info;
  if (path.empty()) return Fail(ENOENT);
  if (::stat(path.c_str(), &info) != 0) return FailWithErrno();
  if (!S_ISDIR(info.st_mode)) return Fail(ENOTDIR);
  return ::access(path.c_str(), W_OK | X_OK) == 0 || FailWithErrno();
}

bool CreateDirectories(const std::string& path) {
  if (path.empty()) return false;
  struct stat info;
  // Each prefix ending before a "/" (and the whole path), shortest first.
  for (size_t end = path.find('/', 1);; end = path.find('/', end + 1)) {
    const std::string prefix = path.substr(0, end);
    if (!prefix.empty() && ::stat(prefix.c_str(), &info) != 0) {
      if (::mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    if (end == std::string::npos) break;
  }
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string UserConfigDirectory(std::string_view name, std::string_view macos_name) {
  const std::string home = EnvironmentVariable("HOME");
#ifdef __APPLE__
  (void)name;
  if (home.empty()) return std::string();
  return home + "/Library/Application Support/" + std::string(macos_name) + "/";
#else
  (void)macos_name;
  // A relative XDG_CONFIG_HOME is ignored, as the XDG base directory rules say.
  const std::string xdg = EnvironmentVariable("XDG_CONFIG_HOME");
  if (!xdg.empty() && xdg.front() == '/') return xdg + "/" + std::string(name) + "/";
  if (home.empty()) return std::string();
  return home + "/.config/" + std::string(name) + "/";
#endif
}

#endif  // _WIN32

}  // namespace corvane
