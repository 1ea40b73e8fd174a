#include "platform/fs/path.h"

#ifdef _WIN32
#include <windows.h>

#include "platform/fs/win32_text.h"
#else
#include <fnmatch.h>
#include <limits.h>
#include <sys/stat.h>
#endif

#include <algorithm>
#include <vector>

namespace corvane {

namespace {

// "C:\x" or "C:/x".
bool IsDrivePath(std::string_view path) {
  return path.size() > 2 && path[1] == ':' && (path[2] == '\\' || path[2] == '/');
}

#ifdef _WIN32
// The part of a Windows path (separators already "/") that NormalPath keeps in front: the drive
// ("C:") or the server and share ("//server/share"); "" for any other path.
std::string_view WindowsRoot(std::string_view path) {
  if (IsDrivePath(path)) return path.substr(0, 2);
  if (!path.starts_with("//")) return {};
  const size_t server_end = path.find('/', 2);
  if (server_end == std::string_view::npos) return path;
  const size_t share_end = path.find('/', server_end + 1);
  return path.substr(0, share_end == std::string_view::npos ? path.size() : share_end);
}

// True when `path` is a directory itself, not a link or junction to one.
bool IsPlainDirectory(const std::string& path) {
  if (path.empty()) return false;
  const DWORD attributes = ::GetFileAttributesW(Widen(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
         (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
}
#else
// True when `path` is a directory itself, not a symlink to one: there ".." leads back to the
// directory that holds it.
bool IsPlainDirectory(const std::string& path) {
  struct stat info;
  // A longer path names nothing, and is not worth a call that copies it.
  if (path.size() >= PATH_MAX) return false;
  return ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}
#endif

}  // namespace

bool PathIsWithin(std::string_view path, std::string_view dir) {
  if (dir.empty()) return false;
  std::string folder(dir);
  if (folder.back() != '/') folder += '/';
  std::string file = std::string(path) + "/";
#ifdef _WIN32
  std::wstring wide_folder = Widen(folder), wide_file = Widen(file);
  ::CharUpperBuffW(wide_folder.data(), static_cast<DWORD>(wide_folder.size()));
  ::CharUpperBuffW(wide_file.data(), static_cast<DWORD>(wide_file.size()));
  return wide_file.starts_with(wide_folder);
#else
  return file.starts_with(folder);
#endif
}

bool IsAbsolutePath(std::string_view path) {
#ifdef _WIN32
  // "\x" too: the root of the current drive, and "\\server\share".
  if (!path.empty() && path[0] == '\\') return true;
#endif
  return (!path.empty() && path[0] == '/') || IsDrivePath(path);
}

std::string CompletePath(std::string_view dir, std::string_view path) {
  if (IsAbsolutePath(path)) return std::string(path);
  return std::string(dir) + std::string(path);
}

std::string NormalPath(std::string_view path) {
#ifdef _WIN32
  // Tidied with "/" for "\"; a drive or a network share stays in front and is asked about with
  // the rest.
  std::string slashed(path);
  std::replace(slashed.begin(), slashed.end(), '\\', '/');
  const std::string root(WindowsRoot(slashed));
  path = std::string_view(slashed).substr(root.size());
  if (!root.empty() && path.empty()) return root + "/";
#else
  if (IsDrivePath(path)) return std::string(path);  // written on Windows: nothing here to ask
  const std::string root;
#endif
  const bool rooted = !path.empty() && path[0] == '/';
  std::string out = rooted ? "/" : "";
  // Where each kept part begins in `out`, and whether it is a ".." that was kept.
  struct Part {
    size_t start;
    bool up;
  };
  std::vector<Part> parts;
  for (size_t from = 0; from <= path.size();) {
    size_t end = path.find('/', from);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view part = path.substr(from, end - from);
    from = end + 1;
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (parts.empty() && rooted) continue;  // the root is its own parent
      if (!parts.empty() && !parts.back().up && IsPlainDirectory(root + out)) {
        out.resize(parts.back().start);
        parts.pop_back();
        if (!parts.empty()) out.pop_back();  // the "/" before the part taken away
        continue;
      }
    }
    if (!parts.empty()) out += '/';
    parts.push_back({out.size(), part == ".."});
    out += part;
  }
  return root + out;
}

std::string ResolvePath(std::string_view dir, std::string_view path) {
  if (path.empty() || IsAbsolutePath(path)) return std::string(path);
  return NormalPath(CompletePath(dir, path));
}

#ifdef _WIN32
// Windows has no fnmatch. Greedy matching with backtracking to the last "*" only: linear in
// practice, never exponential; letter case counts, as on the other systems.
bool WildcardMatch(std::string_view pattern, std::string_view name) {
  size_t p = 0;
  size_t n = 0;
  size_t star = std::string_view::npos;
  size_t star_name = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      star_name = n;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      n = ++star_name;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}
#else
bool WildcardMatch(std::string_view pattern, std::string_view name) {
  return ::fnmatch(std::string(pattern).c_str(), std::string(name).c_str(), 0) == 0;
}
#endif

}  // namespace corvane
