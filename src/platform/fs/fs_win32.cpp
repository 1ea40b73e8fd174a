// Files and directories on Windows. Paths are UTF-8 with "/" (or "\") as separator; every call
// goes through the wide-character API, so any Unicode path works, and paths too long for the
// classic limit are given the "\\?\" prefix. Failures are kept as errno values where C has one
// with the same meaning (so the reasons read as on the other systems) and as Win32 codes
// otherwise.
#include <windows.h>
// After windows.h, which it needs.
#include <shlobj.h>
// windows.h names a macro after a Win32 call whose name fs.h uses for a function of its own.
#undef CreateDirectory

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <functional>
#include <mutex>
#include <thread>
#include <unordered_set>

#include "platform/fs/fs.h"
#include "platform/fs/fs_native.h"
#include "platform/fs/path.h"
#include "platform/fs/win32_text.h"

namespace corvane {

namespace {

// Win32 codes that C has no errno for are kept above this base.
constexpr int kWin32Base = 1 << 20;
constexpr int kMaxTempAttempts = 100;
// A file another program holds open (an editor saving, a virus scanner reading) is tried again
// for about two seconds before the write gives up.
constexpr int kShareRetries = 20;
constexpr auto kShareRetryPause = std::chrono::milliseconds(100);

std::atomic<uint64_t> temp_counter{0};
thread_local int last_error = 0;

int ErrnoFor(DWORD code) {
  switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_INVALID_DRIVE:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
      return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_CANNOT_MAKE:
      return EACCES;
    case ERROR_WRITE_PROTECT:
      return EROFS;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return EEXIST;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_DIRECTORY:
      return ENOTDIR;
    case ERROR_DIR_NOT_EMPTY:
      return ENOTEMPTY;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return ENOMEM;
    case ERROR_CANT_RESOLVE_FILENAME:
      return ELOOP;
    default:
      return kWin32Base + static_cast<int>(code);
  }
}

bool Fail(int code) {
  last_error = code;
  return false;
}

bool FailWithLastError() { return Fail(ErrnoFor(::GetLastError())); }

// The wide form of a path for the API: "\" as separator; a long absolute path gets the "\\?\"
// prefix (after which Windows takes the path as it is, so it is made full and normal first).
std::wstring WinPath(const std::string& path) {
  std::wstring wide = Widen(path);
  std::replace(wide.begin(), wide.end(), L'/', L'\\');
  if (wide.size() < MAX_PATH - 12 || wide.starts_with(L"\\\\?\\")) return wide;
  const DWORD size = ::GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (size == 0) return wide;
  std::wstring full(size, L'\0');
  full.resize(::GetFullPathNameW(wide.c_str(), size, full.data(), nullptr));
  if (full.starts_with(L"\\\\")) return L"\\\\?\\UNC\\" + full.substr(2);
  return L"\\\\?\\" + full;
}

std::string JoinPath(const std::string& dir, const std::string& name) {
  if (dir.empty() || dir.back() == '/' || dir.back() == '\\') return dir + name;
  return dir + "/" + name;
}

// Closes a handle when it goes out of scope.
class Handle {
 public:
  explicit Handle(HANDLE handle = INVALID_HANDLE_VALUE) : handle_(handle) {}
  ~Handle() { Close(); }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;

  HANDLE get() const { return handle_; }
  bool valid() const { return handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr; }
  HANDLE Release() {
    HANDLE handle = handle_;
    handle_ = INVALID_HANDLE_VALUE;
    return handle;
  }
  bool Close() {
    HANDLE handle = Release();
    return handle == INVALID_HANDLE_VALUE || handle == nullptr || ::CloseHandle(handle) != 0;
  }

 private:
  HANDLE handle_;
};

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

HANDLE OpenPath(const std::string& path, DWORD access, DWORD disposition, DWORD flags = 0) {
  return ::CreateFileW(WinPath(path).c_str(), access, kShareAll, nullptr, disposition,
                       FILE_ATTRIBUTE_NORMAL | flags, nullptr);
}

bool Attributes(const std::string& path, WIN32_FILE_ATTRIBUTE_DATA& data) {
  return ::GetFileAttributesExW(WinPath(path).c_str(), GetFileExInfoStandard, &data) != 0;
}

bool IsDirectoryAttribute(DWORD attributes) { return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0; }

// True for a directory entry that is a link: a symbolic link or a junction. Other reparse points
// (cloud placeholders, deduplicated files) are the files themselves.
bool IsLinkEntry(DWORD attributes, DWORD reparse_tag) {
  return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 &&
         (reparse_tag == IO_REPARSE_TAG_SYMLINK || reparse_tag == IO_REPARSE_TAG_MOUNT_POINT);
}

// `path` without separators at its end, which the find functions do not take.
std::string WithoutTrailingSeparators(std::string path) {
  while (path.size() > 1 && (path.back() == '/' || path.back() == '\\') &&
         path[path.size() - 2] != ':') {
    path.pop_back();
  }
  return path;
}

// True when `path` itself (not what it names) is a link.
bool IsLinkAt(const std::string& path) {
  WIN32_FIND_DATAW found;
  HANDLE search = ::FindFirstFileExW(WinPath(WithoutTrailingSeparators(path)).c_str(),
                                     FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, 0);
  if (search == INVALID_HANDLE_VALUE) return false;
  ::FindClose(search);
  return IsLinkEntry(found.dwFileAttributes, found.dwReserved0);
}

// The attributes of what `path` names, links followed. False when it does not exist (a dangling
// link included).
bool FollowedAttributes(const std::string& path, DWORD& attributes) {
  HANDLE file = ::CreateFileW(WinPath(path).c_str(), 0, kShareAll, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION info;
  const bool known = ::GetFileInformationByHandle(file, &info) != 0;
  ::CloseHandle(file);
  if (known) attributes = info.dwFileAttributes;
  return known;
}

// The final path of the file `path` names, links followed. False when it cannot be opened.
bool FinalPath(const std::string& path, std::string& out) {
  HANDLE file = ::CreateFileW(WinPath(path).c_str(), 0, kShareAll, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  std::wstring name(32768, L'\0');
  name.resize(::GetFinalPathNameByHandleW(file, name.data(), static_cast<DWORD>(name.size()),
                                          FILE_NAME_NORMALIZED | VOLUME_NAME_DOS));
  ::CloseHandle(file);
  if (name.empty()) return false;
  out = FromWinPath(name);
  return true;
}

bool WriteAll(HANDLE handle, std::string_view bytes) {
  while (!bytes.empty()) {
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size(), 1 << 30));
    DWORD written = 0;
    if (!::WriteFile(handle, bytes.data(), chunk, &written, nullptr) || written == 0) return false;
    bytes.remove_prefix(written);
  }
  return true;
}

// Reads up to `size` bytes; fewer only at the end of the file.
bool ReadSome(HANDLE handle, char* out, size_t size, size_t& got) {
  got = 0;
  while (got < size) {
    DWORD n = 0;
    const DWORD want = static_cast<DWORD>(std::min<size_t>(size - got, 1 << 30));
    if (!::ReadFile(handle, out + got, want, &n, nullptr)) return false;
    if (n == 0) break;
    got += n;
  }
  return true;
}

// Opens a file for reading and checks that it is a regular file of at most `max_size` bytes;
// an invalid handle (LastFsError says why) otherwise. Devices ("CON", "NUL") and pipes are refused.
HANDLE OpenRegularFile(const std::string& path, DWORD access, DWORD disposition, int64_t& size,
                       int64_t max_size = kMaxFileBytes) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (Attributes(path, data) && IsDirectoryAttribute(data.dwFileAttributes)) {
    Fail(EISDIR);
    return INVALID_HANDLE_VALUE;
  }
  Handle handle(OpenPath(path, access, disposition));
  if (!handle.valid()) {
    FailWithLastError();
    return INVALID_HANDLE_VALUE;
  }
  LARGE_INTEGER length;
  if (::GetFileType(handle.get()) != FILE_TYPE_DISK) {
    Fail(kNotRegularFile);
  } else if (!::GetFileSizeEx(handle.get(), &length)) {
    FailWithLastError();
  } else if (length.QuadPart > max_size) {
    Fail(kFileTooLarge);
  } else {
    size = length.QuadPart;
    return handle.Release();
  }
  return INVALID_HANDLE_VALUE;
}

// --- Temporary files: ".<file>.corvane-<pid>-<count>-<ticks>", all three numbers in hex.

constexpr char kTempMark[] = ".corvane-";

std::string TempName(const std::string& target) {
  const uint64_t count = temp_counter.fetch_add(1, std::memory_order_relaxed);
  const auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
  char suffix[64];
  std::snprintf(suffix, sizeof suffix, "%s%lx-%llx-%lx", kTempMark,
                static_cast<unsigned long>(::GetCurrentProcessId()),
                static_cast<unsigned long long>(count),
                static_cast<unsigned long>(ticks & 0xFFFFFF));
  return DirectoryPart(target) + "." + FilePart(target) + suffix;
}

// The writing process of a temporary file's name; 0 for any other name.
DWORD TempWriter(const std::string& name) {
  const size_t mark = name.rfind(kTempMark);
  if (name.size() < 2 || name[0] != '.' || mark == std::string::npos || mark < 2) return 0;
  const std::string rest = name.substr(mark + sizeof kTempMark - 1);
  unsigned long pid = 0;
  unsigned long long count = 0;
  unsigned long ticks = 0;
  int used = 0;
  if (rest.find_first_not_of("0123456789abcdef-") != std::string::npos ||
      std::sscanf(rest.c_str(), "%8lx-%16llx-%16lx%n", &pid, &count, &ticks, &used) != 3 ||
      static_cast<size_t>(used) != rest.size()) {
    return 0;
  }
  return static_cast<DWORD>(pid);
}

bool ProcessIsGone(DWORD pid) {
  Handle process(::OpenProcess(SYNCHRONIZE, FALSE, pid));
  if (!process.valid()) return ::GetLastError() == ERROR_INVALID_PARAMETER;
  return ::WaitForSingleObject(process.get(), 0) == WAIT_OBJECT_0;
}

template <typename Visit>
bool ForEachEntry(const std::string& dir, Visit visit) {
  WIN32_FIND_DATAW found;
  Handle search(::FindFirstFileExW(WinPath(JoinPath(dir.empty() ? "." : dir, "*")).c_str(),
                                   FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, 0));
  if (!search.valid()) return FailWithLastError();
  do {
    const std::string name = Narrow(found.cFileName);
    if (name != "." && name != "..") visit(name, found.dwFileAttributes, found.dwReserved0);
  } while (::FindNextFileW(search.get(), &found));
  const DWORD error = ::GetLastError();
  ::FindClose(search.Release());
  return error == ERROR_NO_MORE_FILES || Fail(ErrnoFor(error));
}

// A killed writer leaves its temporary file behind (the target itself is intact): removes those
// of processes that no longer exist, once per directory and process.
void RemoveStaleTempFilesOnce(const std::string& dir) {
  static std::mutex mutex;
  static std::unordered_set<std::string> cleaned;
  {
    std::lock_guard<std::mutex> lock(mutex);
    if (!cleaned.insert(dir).second) return;
  }
  ForEachEntry(dir, [&](const std::string& name, DWORD attributes, DWORD) {
    const DWORD pid = TempWriter(name);
    if (pid != 0 && !IsDirectoryAttribute(attributes) && ProcessIsGone(pid)) {
      ::DeleteFileW(WinPath(JoinPath(dir, name)).c_str());
    }
  });
}

HANDLE CreateTempBeside(const std::string& target, std::string& temp) {
  for (int attempt = 0; attempt < kMaxTempAttempts; ++attempt) {
    temp = TempName(target);
    HANDLE handle = OpenPath(temp, GENERIC_READ | GENERIC_WRITE, CREATE_NEW);
    if (handle != INVALID_HANDLE_VALUE || ::GetLastError() != ERROR_FILE_EXISTS) return handle;
  }
  ::SetLastError(ERROR_FILE_EXISTS);
  return INVALID_HANDLE_VALUE;
}

// Why an existing file may not be written (0 when it may): the read-only attribute. (A read-only
// medium refuses the temporary file with its own reason.)
int ReadOnlyReason(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!Attributes(path, data)) return 0;
  if ((data.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0 &&
      !IsDirectoryAttribute(data.dwFileAttributes)) {
    return EACCES;
  }
  return 0;
}

using Producer = std::function<bool(const ByteSink&)>;

// True when the file `target` of `size` bytes already holds what `produce` makes.
bool AlreadyHolds(const std::string& target, int64_t size, const Producer& produce) {
  Handle file(OpenPath(target, GENERIC_READ, OPEN_EXISTING));
  if (!file.valid()) return false;
  int64_t at = 0;
  std::string buffer;
  const bool same = produce([&](std::string_view piece) {
    if (at + static_cast<int64_t>(piece.size()) > size) return false;
    buffer.resize(piece.size());
    size_t got = 0;
    if (!ReadSome(file.get(), buffer.data(), piece.size(), got) || got != piece.size())
      return false;
    at += static_cast<int64_t>(got);
    return std::string_view(buffer) == piece;
  });
  return same && at == size;
}

// Errors that another program's open handle causes for a moment.
bool IsTransient(DWORD error) {
  return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION ||
         error == ERROR_ACCESS_DENIED || error == ERROR_UNABLE_TO_REMOVE_REPLACED ||
         error == ERROR_UNABLE_TO_MOVE_REPLACEMENT;
}

// True (with the reason) when another program holds `target` open so that it cannot be
// replaced now.
bool HeldOpen(const std::wstring& target, DWORD& error) {
  HANDLE handle = ::CreateFileW(target.c_str(), DELETE, kShareAll, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle != INVALID_HANDLE_VALUE) {
    ::CloseHandle(handle);
    return false;
  }
  error = ::GetLastError();
  return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION;
}

// Puts the finished temporary file in the target's place: ReplaceFileW keeps the old file's
// attributes and security, MoveFileExW serves a new file (and a file system without the former).
// A file held open by another program is tried again for a short while.
bool PutInPlace(const std::wstring& temp, const std::wstring& target, bool exists) {
  DWORD error = 0;
  for (int attempt = 0; attempt <= kShareRetries; ++attempt) {
    if (attempt > 0) std::this_thread::sleep_for(kShareRetryPause);
    // Asked first, so that a held file costs no attempt that may leave a file of its own behind.
    if (exists && HeldOpen(target, error)) continue;
    if (exists && ::ReplaceFileW(target.c_str(), temp.c_str(), nullptr,
                                 REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)) {
      return true;
    }
    if (exists) {
      error = ::GetLastError();
      // The replaced file stays as it was for these; other errors may be the file system's.
      if (error == ERROR_FILE_NOT_FOUND) exists = false;
    }
    if (!exists || !IsTransient(error)) {
      if (::MoveFileExW(temp.c_str(), target.c_str(),
                        MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        return true;
      }
      error = ::GetLastError();
    }
    if (!IsTransient(error)) break;
  }
  return Fail(ErrnoFor(error));
}

// Where `path` is written under `mode`: the file a link names, or the path itself when it is no
// link. False (LastFsError says why) when the mode refuses what is there. A dangling link is
// refused: its target cannot be told without reading the link's data.
bool WriteTargetOf(const std::string& path, WriteTarget mode, std::string& target) {
  target = path;
  if (!IsLinkAt(path)) {
    if (mode == WriteTarget::kNew &&
        ::GetFileAttributesW(WinPath(path).c_str()) != INVALID_FILE_ATTRIBUTES) {
      return Fail(kAlreadyExists);
    }
    return true;
  }
  if (mode != WriteTarget::kFollowLink) return Fail(kSymlinkRefused);
  return FinalPath(path, target) || Fail(kSymlinkRefused);
}

// Replaces the file at `path` (links followed, unless `mode` says otherwise) with what `fill`
// writes, through a temporary file beside it that is flushed to the disk before it takes the
// target's place. An existing file that already holds the bytes `produce` makes is left untouched.
bool ReplaceFile(const std::string& path, const std::function<bool(HANDLE)>& fill,
                 const Producer& produce, WriteTarget mode = WriteTarget::kFollowLink) {
  std::string target;
  if (!WriteTargetOf(path, mode, target)) return false;
  WIN32_FILE_ATTRIBUTE_DATA data;
  const bool exists = Attributes(target, data);
  if (exists && IsDirectoryAttribute(data.dwFileAttributes)) return Fail(EISDIR);
  if (const int reason = exists ? ReadOnlyReason(target) : 0; reason != 0) return Fail(reason);
  const int64_t size =
      exists ? (int64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow : int64_t{0};
  if (exists) {
    // Devices and pipes are never replaced by a file.
    Handle probe(OpenPath(target, 0, OPEN_EXISTING));
    if (probe.valid() && ::GetFileType(probe.get()) != FILE_TYPE_DISK) return Fail(kNotRegularFile);
  }

  RemoveStaleTempFilesOnce(DirectoryPart(target));
  if (exists && AlreadyHolds(target, size, produce)) return true;
  std::string temp;
  Handle file(CreateTempBeside(target, temp));
  if (!file.valid()) return FailWithLastError();
  const bool written = fill(file.get()) && ::FlushFileBuffers(file.get());
  const DWORD write_error = ::GetLastError();
  const bool closed = file.Close();
  const std::wstring wide_temp = WinPath(temp);
  if (!written || !closed) {
    ::DeleteFileW(wide_temp.c_str());
    return Fail(ErrnoFor(written ? ::GetLastError() : write_error));
  }
  bool placed;
  if (mode == WriteTarget::kNew) {
    // Without MOVEFILE_REPLACE_EXISTING the move fails when something got there meanwhile.
    placed = ::MoveFileExW(wide_temp.c_str(), WinPath(target).c_str(), MOVEFILE_WRITE_THROUGH) ||
             Fail(::GetLastError() == ERROR_ALREADY_EXISTS || ::GetLastError() == ERROR_FILE_EXISTS
                      ? kAlreadyExists
                      : ErrnoFor(::GetLastError()));
  } else {
    placed = PutInPlace(wide_temp, WinPath(target), exists);
  }
  if (!placed) {
    const int error = last_error;
    ::DeleteFileW(wide_temp.c_str());
    return Fail(error);
  }
  return true;
}

bool CopyFileContent(const std::string& from, const std::string& to) {
  int64_t size = 0;
  // A copy is streamed, so a large file is copied like any other.
  Handle in(OpenRegularFile(from, GENERIC_READ, OPEN_EXISTING, size, INT64_MAX));
  if (!in.valid()) return false;
  const auto rewind = [&in] {
    LARGE_INTEGER zero{};
    return ::SetFilePointerEx(in.get(), zero, nullptr, FILE_BEGIN) != 0;
  };
  const Producer source = [&](const ByteSink& sink) {
    if (!rewind()) return false;
    char buffer[64 * 1024];
    for (;;) {
      size_t got = 0;
      if (!ReadSome(in.get(), buffer, sizeof buffer, got)) return false;
      if (got == 0) return true;
      if (!sink(std::string_view(buffer, got))) return false;
    }
  };
  return ReplaceFile(
      to,
      [&source](HANDLE out) {
        return source([out](std::string_view piece) { return WriteAll(out, piece); });
      },
      source, WriteTarget::kNoLink);
}

std::string SystemText(DWORD code) {
  wchar_t* buffer = nullptr;
  const DWORD length = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::wstring text = length > 0 ? std::wstring(buffer, length) : std::wstring();
  ::LocalFree(buffer);
  while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' ' ||
                           text.back() == L'.')) {
    text.pop_back();
  }
  if (text.empty()) return "Windows error " + std::to_string(code);
  return Narrow(text);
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
      [&produce](HANDLE file) {
        return produce([file](std::string_view piece) { return WriteAll(file, piece); });
      },
      produce, target);
}

bool fs_native::FailWithErrno() { return Fail(errno); }

int64_t FileSize(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!Attributes(path, data)) {
    FailWithLastError();
    return kPathMissing;
  }
  if (IsDirectoryAttribute(data.dwFileAttributes)) return kPathIsDirectory;
  return (int64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow;
}

bool fs_native::CreateDirectory(const std::string& path) {
  return ::CreateDirectoryW(WinPath(path).c_str(), nullptr) != 0 || FailWithLastError();
}

bool fs_native::MakeOwnDirectory(const std::string& path, bool create) {
  if (create && ::CreateDirectoryW(WinPath(path).c_str(), nullptr)) return true;
  const int made = create ? ErrnoFor(::GetLastError()) : ENOENT;
  const DWORD attributes = ::GetFileAttributesW(WinPath(path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    return made == EEXIST ? FailWithLastError() : Fail(made);
  }
  if (IsLinkAt(path)) return Fail(kSymlinkRefused);
  return IsDirectoryAttribute(attributes) || Fail(ENOTDIR);
}

bool fs_native::CopyDirectory(const std::string& from, const std::string& to,
                              std::string_view pattern, CopyReport& report) {
  const auto failed = [&report](const std::string& path) {
    report.failed.push_back({path, LastFsError()});
    return false;
  };
  std::vector<DirectoryEntry> entries;
  if (!ListDirectory(from, entries)) return failed(from);
  if (!IsWritableDirectory(to)) return failed(to);
  for (const DirectoryEntry& entry : entries) {
    // A writer's temporary file is never a source to copy, finished or not. Subdirectories are
    // not entered.
    if (entry.is_directory || !WildcardMatch(pattern, entry.name) || IsWriterTempName(entry.name)) {
      continue;
    }
    const std::string source = JoinPath(from, entry.name);
    const std::string copy = JoinPath(to, entry.name);
    // What no run would read is not copied: devices, dangling links, files too large.
    int skipped = 0;
    const int64_t size = entry.is_regular_file ? FileSize(source) : kPathMissing;
    if (!entry.is_regular_file) {
      skipped = entry.is_symlink ? ENOENT : kNotRegularFile;
    } else if (size > kMaxFileBytes) {
      skipped = kFileTooLarge;
    }
    if (skipped != 0) {
      report.skipped.push_back({source, FsError{skipped}});
    } else if (CopyFileContent(source, copy)) {
      report.copied.push_back(entry.name);
    } else {
      // The other files are still copied. A refused link is the copy's place, not the source.
      failed(LastFsError().code == kSymlinkRefused ? copy : source);
    }
  }
  return report.failed.empty();
}

bool IsWriterTempName(std::string_view name) { return TempWriter(std::string(name)) != 0; }

bool ListFiles(const std::string& dir, std::vector<std::string>& names) {
  std::vector<DirectoryEntry> entries;
  if (!ListDirectory(dir, entries)) return false;
  names.clear();
  for (const DirectoryEntry& entry : entries) {
    if (entry.is_regular_file) names.push_back(entry.name);
  }
  std::sort(names.begin(), names.end());
  return true;
}

bool fs_native::CopyRegularFile(const std::string& from, const std::string& to) {
  return CopyFileContent(from, to);
}

bool ListDirectory(const std::string& dir, std::vector<DirectoryEntry>& out) {
  out.clear();
  return ForEachEntry(dir, [&](const std::string& name, DWORD attributes, DWORD reparse_tag) {
    const bool link = IsLinkEntry(attributes, reparse_tag);
    // A link is taken for what it names, as stat does; a dangling one is neither.
    if (link && !FollowedAttributes(JoinPath(dir, name), attributes)) {
      out.push_back({name, false, false, true});
      return;
    }
    const bool directory = IsDirectoryAttribute(attributes);
    out.push_back({name, directory, !directory && (attributes & FILE_ATTRIBUTE_DEVICE) == 0, link});
  });
}

bool fs_native::RemoveTree(const std::string& path) {
  const std::wstring wide = WinPath(path);
  const DWORD attributes = ::GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return FailWithLastError();
  // A read-only file is removed as on the other systems, where only the directory's rights count.
  if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) {
    ::SetFileAttributesW(wide.c_str(), attributes & ~DWORD{FILE_ATTRIBUTE_READONLY});
  }
  if (!IsDirectoryAttribute(attributes)) return ::DeleteFileW(wide.c_str()) || FailWithLastError();
  bool ok = true;
  // A link to a directory is removed, not followed.
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
    std::vector<std::string> names;
    ok = ForEachEntry(path, [&](const std::string& name, DWORD, DWORD) { names.push_back(name); });
    for (const std::string& name : names) ok = fs_native::RemoveTree(JoinPath(path, name)) && ok;
  }
  return (::RemoveDirectoryW(wide.c_str()) || FailWithLastError()) && ok;
}

bool fs_native::RenamePath(const std::string& from, const std::string& to) {
  return ::MoveFileExW(WinPath(from).c_str(), WinPath(to).c_str(), MOVEFILE_REPLACE_EXISTING) ||
         FailWithLastError();
}

bool fs_native::ReadFileFromDisk(const std::string& path, std::string& out, size_t limit) {
  int64_t size = 0;
  Handle file(OpenRegularFile(path, GENERIC_READ, OPEN_EXISTING, size));
  if (!file.valid()) return false;
  const size_t cap = std::min(limit, static_cast<size_t>(kMaxFileBytes) + 1);
  std::string bytes(std::min(static_cast<size_t>(size), cap), '\0');
  size_t got = 0;
  if (!ReadSome(file.get(), bytes.data(), bytes.size(), got)) return FailWithLastError();
  bytes.resize(got);
  // A file that grew while it was read: the rest up to the limit.
  char buffer[64 * 1024];
  while (got == bytes.size() && bytes.size() < cap) {
    size_t more = 0;
    if (!ReadSome(file.get(), buffer, std::min(sizeof buffer, cap - bytes.size()), more)) {
      return FailWithLastError();
    }
    if (more == 0) break;
    bytes.append(buffer, more);
    got = bytes.size();
  }
  if (bytes.size() > static_cast<size_t>(kMaxFileBytes)) return Fail(kFileTooLarge);
  out = std::move(bytes);
  return true;
}

bool fs_native::SameBytesOnDisk(const std::string& a, const std::string& b) {
  int64_t size_a = 0, size_b = 0;
  Handle left(OpenRegularFile(a, GENERIC_READ, OPEN_EXISTING, size_a));
  if (!left.valid()) return false;
  Handle right(OpenRegularFile(b, GENERIC_READ, OPEN_EXISTING, size_b));
  if (!right.valid() || size_a != size_b) return false;
  constexpr size_t kPiece = 256 * 1024;
  std::string one(kPiece, '\0'), two(kPiece, '\0');
  for (;;) {
    size_t got_one = 0, got_two = 0;
    if (!ReadSome(left.get(), one.data(), kPiece, got_one) ||
        !ReadSome(right.get(), two.data(), kPiece, got_two)) {
      return FailWithLastError();
    }
    if (got_one != got_two || std::memcmp(one.data(), two.data(), got_one) != 0) return false;
    if (got_one < kPiece) return true;
  }
}

bool fs_native::ReadPieces(const std::string& path, int64_t& size, const ByteSink& sink) {
  Handle file(OpenRegularFile(path, GENERIC_READ, OPEN_EXISTING, size));
  if (!file.valid()) return false;
  char buffer[64 * 1024];
  for (;;) {
    size_t got = 0;
    if (!ReadSome(file.get(), buffer, sizeof buffer, got)) return FailWithLastError();
    if (got == 0 || !sink(std::string_view(buffer, got))) return true;
  }
}

bool fs_native::OpenOrCreate(const std::string& path) {
  if (const int reason = ReadOnlyReason(path); reason != 0) return Fail(reason);
  DWORD attributes = 0;
  if (IsLinkAt(path) && !FollowedAttributes(path, attributes)) return Fail(kSymlinkRefused);
  int64_t size = 0;
  Handle file(OpenRegularFile(path, GENERIC_READ | GENERIC_WRITE, OPEN_ALWAYS, size));
  return file.valid() && (file.Close() || FailWithLastError());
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
  if (code >= kWin32Base) return SystemText(static_cast<DWORD>(code - kWin32Base));
  // The wording of the other systems, so that messages read the same everywhere.
  switch (code) {
    case ENOENT:
      return "No such file or directory";
    case EACCES:
      return "Permission denied";
    case EROFS:
      return "Read-only file system";
    case EEXIST:
      return "File exists";
    case ENOSPC:
      return "No space left on device";
    case ENOTDIR:
      return "Not a directory";
    case EISDIR:
      return "Is a directory";
    case ENOTEMPTY:
      return "Directory not empty";
    case ENOMEM:
      return "Cannot allocate memory";
    case ELOOP:
      return "Too many levels of symbolic links";
    case EIO:
      return "Input/output error";
    default:
      return std::strerror(code);
  }
}

FsError LastFsError() { return FsError{last_error}; }

bool FailOutOfMemory() { return Fail(ENOMEM); }
bool FailLineTooLong() { return Fail(kLineTooLong); }
bool FailSourceLineTooLong() { return Fail(kSourceLineTooLong); }

// The lock is a byte-range lock on a file named after the directory in the user's temporary
// folder: it belongs to the handle (a second lock of the same directory in this process is
// refused too), it may be let go from any thread, and it goes with the process. Nothing is
// created in the directory itself.
DirectoryLock::Status DirectoryLock::TryLock(const std::string& dir) {
  Unlock();
  // The directory's final name (links resolved, letter case as stored) names the lock, upper-cased
  // because the file system ignores case.
  Handle directory(::CreateFileW(WinPath(dir.empty() ? "." : dir).c_str(), 0, kShareAll, nullptr,
                                 OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!directory.valid()) {
    FailWithLastError();
    return Status::kFailed;
  }
  std::wstring name(32768, L'\0');
  name.resize(::GetFinalPathNameByHandleW(directory.get(), name.data(),
                                          static_cast<DWORD>(name.size()), FILE_NAME_NORMALIZED));
  if (name.empty()) {
    FailWithLastError();
    return Status::kFailed;
  }
  ::CharUpperBuffW(name.data(), static_cast<DWORD>(name.size()));
  uint64_t hash = 14695981039346656037ull;  // FNV-1a
  for (wchar_t c : name) hash = (hash ^ static_cast<uint16_t>(c)) * 1099511628211ull;

  wchar_t temp[MAX_PATH + 1];
  const DWORD length = ::GetTempPathW(MAX_PATH + 1, temp);
  if (length == 0) {
    FailWithLastError();
    return Status::kFailed;
  }
  const std::wstring folder = std::wstring(temp, length) + L"corvane-locks";
  ::CreateDirectoryW(folder.c_str(), nullptr);
  wchar_t file_name[32];
  std::swprintf(file_name, 32, L"\\%016llx.lock", static_cast<unsigned long long>(hash));
  Handle file(::CreateFileW((folder + file_name).c_str(), GENERIC_READ | GENERIC_WRITE, kShareAll,
                            nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid()) {
    FailWithLastError();
    return Status::kFailed;
  }
  OVERLAPPED at{};
  if (!::LockFileEx(file.get(), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0,
                    &at)) {
    const DWORD error = ::GetLastError();
    if (error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING) return Status::kBusy;
    Fail(ErrnoFor(error));
    return Status::kFailed;
  }
  handle_ = file.Release();
  return Status::kLocked;
}

void DirectoryLock::Unlock() {
  if (handle_ == nullptr) return;
  ::CloseHandle(handle_);  // closing the handle releases its lock
  handle_ = nullptr;
}

// Windows has no SIGPIPE: a write to a closed pipe fails with an error already.
void IgnoreBrokenPipe() {}

std::string ExecutableDirectory() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length =
        ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return std::string();
    if (length < path.size()) {
      path.resize(length);
      break;
    }
    path.resize(path.size() * 2);
  }
  return DirectoryPart(FromWinPath(path));
}

// The longest part of the path that exists gets its final name (links, junctions and substituted
// drives resolved); the rest follows as written, "." and ".." taken by their text.
std::string RealPath(const std::string& path) {
  const std::string full = AbsolutePath(path);
  std::string head = full;
  std::vector<std::string> tail;
  std::string real;
  while (!FinalPath(head, real)) {
    const size_t slash = head.find_last_of('/');
    // A root that cannot be opened: nothing of the path exists.
    if (slash == std::string::npos || slash + 1 == head.size() || slash == 0) {
      real = head;
      break;
    }
    tail.push_back(head.substr(slash + 1));
    head.resize(slash);
    if (head.size() == 2 && head[1] == ':') head += "/";
  }
  while (!real.empty() && real.back() == '/' && real.size() > 3) real.pop_back();
  for (auto part = tail.rbegin(); part != tail.rend(); ++part) {
    if (part->empty() || *part == ".") continue;
    if (*part == "..") {
      const size_t slash = real.find_last_of('/');
      // "C:/a/.." is "C:/", not "C:".
      if (slash != std::string::npos) real.resize(slash == 2 && real[1] == ':' ? 3 : slash);
      continue;
    }
    real += (real.ends_with("/") ? "" : "/") + *part;
  }
  return real;
}

bool SameFile(const std::string& a, const std::string& b) {
  const auto identity = [](const std::string& path, BY_HANDLE_FILE_INFORMATION& info) {
    Handle file(::CreateFileW(WinPath(path).c_str(), 0, kShareAll, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    return file.valid() && ::GetFileInformationByHandle(file.get(), &info) != 0;
  };
  BY_HANDLE_FILE_INFORMATION first, second;
  return identity(a, first) && identity(b, second) &&
         first.dwVolumeSerialNumber == second.dwVolumeSerialNumber &&
         first.nFileIndexHigh == second.nFileIndexHigh &&
         first.nFileIndexLow == second.nFileIndexLow;
}

std::string LastSystemErrorText() { return FsError{ErrnoFor(::GetLastError())}.Reason(); }

bool OpenOutputFile(const std::string& path, std::ofstream& file) {
  errno = 0;
  file.open(WinPath(path).c_str(), std::ios::binary | std::ios::trunc);
  if (!file) return Fail(errno != 0 ? errno : EIO);
  return true;
}

std::string EnvironmentVariable(const char* name) {
  const wchar_t* value = ::_wgetenv(Widen(name).c_str());
  return value == nullptr ? std::string() : Narrow(value);
}

bool IsWritableDirectory(const std::string& path) {
  if (path.empty()) return Fail(ENOENT);
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!Attributes(path, data)) return FailWithLastError();
  if (!IsDirectoryAttribute(data.dwFileAttributes)) return Fail(ENOTDIR);
  // Rights are in the folder's access list: a file that vanishes when closed tells for sure.
  std::string probe;
  Handle file(CreateTempBeside(JoinPath(path, "probe"), probe));
  if (!file.valid()) return FailWithLastError();
  file.Close();
  ::DeleteFileW(WinPath(probe).c_str());
  return true;
}

bool CreateDirectories(const std::string& path) {
  if (path.empty()) return false;
  // The root ("C:/", "//server/share/") is never created.
  const size_t start = WindowsRoot(path).size() + 1;
  for (size_t end = path.find_first_of("/\\", start);; end = path.find_first_of("/\\", end + 1)) {
    const std::string prefix = path.substr(0, end);
    if (!prefix.empty() && FileSize(prefix) == kPathMissing &&
        !::CreateDirectoryW(WinPath(prefix).c_str(), nullptr) &&
        ::GetLastError() != ERROR_ALREADY_EXISTS) {
      return false;
    }
    if (end == std::string::npos) break;
  }
  return FileSize(path) == kPathIsDirectory;
}

// "%APPDATA%/<display name>/": the roaming application data folder, as Windows programs keep it.
std::string UserConfigDirectory(std::string_view name, std::string_view display_name) {
  (void)name;
  std::string base = EnvironmentVariable("APPDATA");
  if (base.empty()) {
    wchar_t* folder = nullptr;
    if (::SHGetKnownFolderPath(FOLDERID_RoamingAppData, 0, nullptr, &folder) == S_OK) {
      base = Narrow(folder);
    }
    ::CoTaskMemFree(folder);
  }
  if (base.empty()) return std::string();
  base = FromWinPath(Widen(base));
  return JoinPath(base, std::string(display_name)) + "/";
}

}  // namespace corvane
