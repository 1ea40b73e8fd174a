// Paths as a project names its files: absolute or relative to a directory, tidied without changing
// the file they name, taken apart and made relative. Paths are byte strings (UTF-8) with "/" as
// separator; on Windows "\" separates too. A directory given as a base ends in "/" unless said
// otherwise. The operating system's reading of a path lives here and nowhere else.
#pragma once

#include <string>
#include <string_view>

namespace corvane {

// --- The parts of a path.

// "/a/b/c.pb" gives "/a/b/"; a path without "/" gives "".
std::string DirectoryPart(std::string_view path);
// "/a/b/c.pb" gives "c.pb".
std::string FilePart(std::string_view path);
// The text after the last "." of the file part, without the dot; "" when there is none.
std::string ExtensionPart(std::string_view path);

// The root a Windows path begins with: a drive followed by a separator ("C:" of "C:/x" and
// "C:\x") or a server and its share ("//server/share" of "//server/share/x", either separator);
// "" for any other path ("/x", "C:x", "x"). Read the same on every system, as the text of a
// project written on Windows.
std::string_view WindowsRoot(std::string_view path);

// --- Whole paths.

// True when `path` names a file without the help of a base directory: "/x", and also "C:\x" and
// "C:/x", the full paths of a project or source written on Windows, which no directory here can
// complete either.
bool IsAbsolutePath(std::string_view path);

// `path` as it is when absolute, else `dir` followed by it. Nothing is tidied.
std::string CompletePath(std::string_view dir, std::string_view path);

// Absolute form of `path` (relative to the working directory); the path itself need not exist.
// Completed, never tidied: "a/../b" keeps its "..", which may follow a link.
std::string AbsolutePath(const std::string& path);

// `path` naming the same file with less text: empty and "." parts are dropped, and so is "x/.."
// where the file system agrees that it leads back, because x is a directory and not a symlink.
// After a symlink, a missing part or a file, ".." stays as written: "/p/link/../Form.pb" is not
// "/p/Form.pb". A trailing "/" is dropped; a relative path is checked from the working directory,
// and a Windows full path is kept as written.
std::string NormalPath(std::string_view path);

// `path` tidied by its text alone, as NormalPath tidies it but with every "x/.." taken away,
// whatever x is: for a name that must be the same for every spelling of a path, never for
// reaching a file. A ".." at the root is dropped; a leading ".." of a relative path is kept.
std::string LexicalPath(std::string_view path);

// The file a project in `dir` means by `path`: an absolute or empty `path` as it is, any other
// completed by `dir` and tidied by NormalPath.
std::string ResolvePath(std::string_view dir, std::string_view path);

// `path` relative to the directory `dir` (both absolute; "/" at the end of `dir` or not), compared
// as text: the common leading directories left out, then one "../" for each directory of `dir`
// left over ("/p/a/x" from "/p/b/" is "../a/x"). `path` as it is when the two begin with another
// root (two drives, or a drive and a "/" path).
std::string RelativePath(std::string_view path, std::string_view dir);

// True when `path` lies below the directory `dir` ("/" at its end or not), compared as text:
// "/p/x" and "/p/a/x" lie below "/p", "/p" and "/px" do not.
bool IsBelow(std::string_view path, std::string_view dir);

// True when `path` is the directory `dir` or lies below it, both real paths (RealPath); "/" at the
// end of `dir` is optional. On Windows letter case is ignored, as the file system ignores it.
bool PathIsWithin(std::string_view path, std::string_view dir);

// True when `name` matches the wildcard `pattern` ("*" any run of characters, "?" one character;
// the pattern holds no "[" and no backslash).
bool WildcardMatch(std::string_view pattern, std::string_view name);

}  // namespace corvane
