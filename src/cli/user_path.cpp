#include "cli/user_path.h"

#include "platform/fs/fs.h"
#include "platform/fs/path.h"

namespace corvane {

std::string UserPath(const std::string& path) {
  if (!IsAbsolutePath(path)) return path;
  const std::string cwd = NormalPath(AbsolutePath("."));
  const std::string file = NormalPath(path);
  if (cwd.empty() || !file.starts_with(cwd) || file.size() <= cwd.size() + 1) return path;
  if (cwd != "/" && file[cwd.size()] != '/') return path;
  return file.substr(cwd == "/" ? 1 : cwd.size() + 1);
}

}  // namespace corvane
