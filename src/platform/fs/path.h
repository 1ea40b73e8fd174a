// Paths as a project names its files: absolute or relative to a directory, tidied without changing
// the file they name. Paths are byte strings (UTF-8) with "/" as separator; a directory given as a
// base ends in "/". The operating system's reading of a path lives here and nowhere else.
#pragma once

#include <string>
#include <string_view>

namespace corvane {

// True when `path` names a file without the help of a base directory: "/x", and also "C:\x" and
// "C:/x", the full paths of a project or source written on Windows, which no directory here can
// complete either.
bool IsAbsolutePath(std::string_view path);

// `path` as it is when absolute, else `dir` followed by it. Nothing is tidied.
std::string CompletePath(std::string_view dir, std::string_view path);

// `path` naming the same file with less text: empty and "." parts are dropped, and so is "x/.."
// where the file system agrees that it leads back, because x is a directory and not a symlink.
// After a symlink, a missing part or a file, ".." stays as written: "/p/link/../Form.pb" is not
// "/p/Form.pb". A trailing "/" is dropped; a relative path is checked from the working directory,
// and a Windows full path is kept as written.
std::string NormalPath(std::string_view path);

// The file a project in `dir` means by `path`: an absolute or empty `path` as it is, any other
// completed by `dir` and tidied by NormalPath.
std::string ResolvePath(std::string_view dir, std::string_view path);

// True when `path` is the directory `dir` or lies below it, both real paths (RealPath); "/" at the
// end of `dir` is optional. On Windows letter case is ignored, as the file system ignores it.
bool PathIsWithin(std::string_view path, std::string_view dir);

// True when `name` matches the wildcard `pattern` ("*" any run of characters, "?" one character;
// the pattern holds no "[" and no backslash).
bool WildcardMatch(std::string_view pattern, std::string_view name);

}  // namespace corvane
