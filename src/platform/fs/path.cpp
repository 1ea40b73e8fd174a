#include "platform/fs/path.h"

#ifdef _WIN32
#include <windows.h>

#include "platform/fs/win32_text.h"
#else
#include <fnmatch.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#endif

#include <algorithm>
#include <vector>

namespace corvane {

namespace {

// "C:\x" or "C:/x".
bool IsDrivePath(std::string_view path) {
  return path.size() > 2 && path[1] == ':' && (path[2] == '\\' || path[2] == '/');
}

bool IsSeparator(char c) {
#ifdef _WIN32
  return c == '/' || c == '\\';
#else
  return c == '/';
#endif
}

// The last separator of a path: "/", and on Windows "\" too.
size_t LastSeparator(std::string_view path) {
#ifdef _WIN32
  return path.find_last_of("/\\");
#else
  return path.rfind('/');
#endif
}

std::string JoinPath(const std::string& dir, const std::string& name) {
  if (dir.empty() || IsSeparator(dir.back())) return dir + name;
  return dir + "/" + name;
}

#ifdef _WIN32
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

// How "x/.." is taken away: always, or where the file system says that it leads back.
enum class DotDot { kByText, kWhereItLeadsBack };

// The one tidying of a path: empty and "." parts dropped, "x/.." taken away as `rule` allows.
std::string FoldPath(std::string_view path, DotDot rule) {
#ifdef _WIN32
  // Tidied with "/" for "\"; a drive or a network share stays in front and is asked about with
  // the rest.
  std::string slashed(path);
  std::replace(slashed.begin(), slashed.end(), '\\', '/');
  const std::string root(WindowsRoot(slashed));
  path = std::string_view(slashed).substr(root.size());
  if (!root.empty() && path.empty()) return root + "/";
#else
  // Written on Windows: nothing here to ask about it.
  if (rule == DotDot::kWhereItLeadsBack && IsDrivePath(path)) return std::string(path);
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
      if (!parts.empty() && !parts.back().up &&
          (rule == DotDot::kByText || IsPlainDirectory(root + out))) {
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

// `dir` with one "/" at its end.
std::string AsDirectory(std::string_view dir) {
  std::string out(dir);
  if (out.empty() || !IsSeparator(out.back())) out += '/';
  return out;
}

}  // namespace

std::string DirectoryPart(std::string_view path) {
  const size_t slash = LastSeparator(path);
  return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash + 1));
}

std::string FilePart(std::string_view path) {
  const size_t slash = LastSeparator(path);
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string ExtensionPart(std::string_view path) {
  const std::string file = FilePart(path);
  const size_t dot = file.rfind('.');
  return dot == std::string::npos ? std::string() : file.substr(dot + 1);
}

std::string_view WindowsRoot(std::string_view path) {
  const auto separator = [](char c) { return c == '/' || c == '\\'; };
  if (IsDrivePath(path)) return path.substr(0, 2);
  if (path.size() < 2 || !separator(path[0]) || !separator(path[1])) return {};
  size_t end = 2;
  for (int part = 0; part < 2; ++part) {  // the server, then the share
    if (part > 0) ++end;
    while (end < path.size() && !separator(path[end])) ++end;
    if (end == path.size()) break;
  }
  return path.substr(0, end);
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

#ifdef _WIN32
std::string AbsolutePath(const std::string& path) {
  std::string slashed = path;
  std::replace(slashed.begin(), slashed.end(), '\\', '/');
  // "C:/x" and "//server/share/x" are complete.
  if (!WindowsRoot(slashed).empty()) return slashed;
  const DWORD size = ::GetCurrentDirectoryW(0, nullptr);
  std::wstring cwd(size, L'\0');
  cwd.resize(::GetCurrentDirectoryW(size, cwd.data()));
  if (cwd.empty()) return slashed;
  const std::string current = FromWinPath(cwd);
  // "/x" is rooted on the current drive; "C:x" is relative to that drive's own current folder,
  // which only the system knows.
  if (slashed.starts_with("/")) {
    return current.size() >= 2 && current[1] == ':' ? current.substr(0, 2) + slashed : slashed;
  }
  if (slashed.size() >= 2 && slashed[1] == ':') {
    std::wstring full(32768, L'\0');
    full.resize(::GetFullPathNameW(Widen(slashed.substr(0, 2)).c_str(),
                                   static_cast<DWORD>(full.size()), full.data(), nullptr));
    return full.empty() ? slashed : JoinPath(FromWinPath(full), slashed.substr(2));
  }
  return JoinPath(current, slashed);
}
#else
std::string AbsolutePath(const std::string& path) {
  if (!path.empty() && path.front() == '/') return path;
  std::string cwd(PATH_MAX, '\0');
  while (::getcwd(cwd.data(), cwd.size()) == nullptr) {
    if (errno != ERANGE) return path;
    cwd.resize(cwd.size() * 2);
  }
  cwd.resize(cwd.find('\0'));
  return JoinPath(cwd, path);
}
#endif

std::string NormalPath(std::string_view path) { return FoldPath(path, DotDot::kWhereItLeadsBack); }

std::string LexicalPath(std::string_view path) { return FoldPath(path, DotDot::kByText); }

std::string ResolvePath(std::string_view dir, std::string_view path) {
  if (path.empty() || IsAbsolutePath(path)) return std::string(path);
  return NormalPath(CompletePath(dir, path));
}

std::string RelativePath(std::string_view path, std::string_view dir_text) {
  const std::string dir = AsDirectory(dir_text);
  if (WindowsRoot(path) != WindowsRoot(dir)) return std::string(path);
  if (path.starts_with(dir)) return std::string(path.substr(dir.size()));
  // The common leading directories, then one "../" for each directory of `dir` left over.
  size_t common = 0;
  for (size_t i = 0; i < path.size() && i < dir.size() && path[i] == dir[i]; ++i) {
    if (IsSeparator(path[i])) common = i + 1;
  }
  std::string up;
  for (size_t i = common; i < dir.size(); ++i) {
    if (IsSeparator(dir[i])) up += "../";
  }
  return up + std::string(path.substr(common));
}

bool IsBelow(std::string_view path, std::string_view dir) {
  const std::string base = AsDirectory(dir);
  return path.size() > base.size() && path.starts_with(base);
}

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
