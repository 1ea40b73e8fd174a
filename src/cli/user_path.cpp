/*
 * Rewrites an absolute path relative to the current directory when it lies below it; any other
 * path is returned unchanged.
 */
#include "cli/user_path.h"

#include "platform/fs/path.h"

namespace corvane {

std::string UserPath(const std::string& path) {
  if (!IsAbsolutePath(path)) return path;
  const std::string cwd = NormalPath(AbsolutePath("."));
  const std::string file = NormalPath(path);
  if (cwd.empty() || !IsBelow(file, cwd)) return path;
  return RelativePath(file, cwd);
}

}  // namespace corvane
