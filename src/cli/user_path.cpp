#include "cli/user_path.h"

#include <filesystem>
#include <system_error>

namespace corvane {

std::string UserPath(const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code error;
  const fs::path cwd = fs::current_path(error);
  const fs::path file = fs::path(path).lexically_normal();
  if (error || !file.is_absolute()) return path;
  const fs::path relative = file.lexically_relative(cwd);
  if (relative.empty() || *relative.begin() == "..") return path;
  return relative.string();
}

}  // namespace corvane
