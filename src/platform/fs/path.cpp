#include "platform/fs/path.h"

#include <fnmatch.h>
#include <limits.h>
#include <sys/stat.h>

#include <vector>

namespace corvane {

namespace {

// "C:\x" or "C:/x".
bool IsDrivePath(std::string_view path) {
  return path.size() > 2 && path[1] == ':' && (path[2] == '\\' || path[2] == '/');
}

// True when `path` is a directory itself, not a symlink to one: there ".." leads back to the
// directory that holds it.
bool IsPlainDirectory(const std::string& path) {
  struct stat info;
  // A longer path names nothing, and is not worth a call that copies it.
  if (path.size() >= PATH_MAX) return false;
  return ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

bool IsAbsolutePath(std::string_view path) {
  return (!path.empty() && path[0] == '/') || IsDrivePath(path);
}

std::string CompletePath(std::string_view dir, std::string_view path) {
  if (IsAbsolutePath(path)) return std::string(path);
  return std::string(dir) + std::string(path);
}

std::string NormalPath(std::string_view path) {
  if (IsDrivePath(path)) return std::string(path);  // written on Windows: nothing here to ask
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
      if (!parts.empty() && !parts.back().up && IsPlainDirectory(out)) {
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
  return out;
}

std::string ResolvePath(std::string_view dir, std::string_view path) {
  if (path.empty() || IsAbsolutePath(path)) return std::string(path);
  return NormalPath(CompletePath(dir, path));
}

bool WildcardMatch(std::string_view pattern, std::string_view name) {
  return ::fnmatch(std::string(pattern).c_str(), std::string(name).c_str(), 0) == 0;
}

}  // namespace corvane
