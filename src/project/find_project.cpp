/*
 * Turns a command-line argument into a project file: an existing path with the .pbm extension is
 * taken as it stands, while a directory, or any other existing file, leads to the one .pbm file in
 * that directory. Every other case returns an empty path and a message naming the reason.
 */
#include "project/find_project.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/fs/fs.h"

namespace corvane {

namespace {

// ExtensionPart's result is lowered in ASCII, so "App.PBM" also counts as a project.
bool IsProjectName(const std::string& name) {
  std::string ext = ExtensionPart(name);
  for (char& c : ext) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return ext == "pbm";
}

// `dir` must end in a separator, as the names are appended to it directly; `argument` is only
// quoted in the message.
FoundProject OnlyProjectIn(const std::string& dir, const std::string& argument) {
  std::vector<std::string> names;
  if (!ListFiles(dir, names)) return {"", "cannot list the directory " + dir};
  std::vector<std::string> projects;
  for (const std::string& name : names) {
    if (IsProjectName(name)) projects.push_back(name);
  }
  if (projects.size() == 1) return {dir + projects.front(), ""};
  if (projects.empty()) {
    return {"", "no project file (.pbm) in " + dir + " to go with " + argument};
  }
  std::string list;
  for (const std::string& name : projects) list += (list.empty() ? "" : ", ") + name;
  return {"", dir + " holds more than one project file (" + list + "); name the one to use"};
}

}  // namespace

FoundProject FindProject(const std::string& argument) {
  std::string path = AbsolutePath(argument);
  while (path.size() > 2 && path.ends_with("/.")) path.resize(path.size() - 2);
  const int64_t size = FileSize(path);
  if (size == kPathIsDirectory) {
    return OnlyProjectIn(path.back() == '/' ? path : path + "/", argument);
  }
  if (size == kPathMissing) {
    const std::string what = IsProjectName(path) ? "the project file " : "";
    return {"", "cannot read " + what + path + ": " + std::strerror(ENOENT)};
  }
  // An existing file that is not a project, such as an open source file, means the project beside
  // it.
  if (IsProjectName(path)) return {path, ""};
  return OnlyProjectIn(DirectoryPart(path), argument);
}

}  // namespace corvane
