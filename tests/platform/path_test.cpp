#include "platform/fs/path.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <string_view>

#include "test_util.h"

namespace corvane {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;
using testing::WriteBytes;

TEST(PathTest, AbsoluteAndCompletedPaths) {
  const struct {
    const char* path;
    bool absolute;
    const char* completed;  // by the directory "/p/"
  } cases[] = {
      {"/lib/x.pbi", true, "/lib/x.pbi"},
      {"x.pbi", false, "/p/x.pbi"},
      {"forms/../x.pbi", false, "/p/forms/../x.pbi"},  // nothing tidied
      {"", false, "/p/"},
      {"C:\\lib\\x.pbi", true, "C:\\lib\\x.pbi"},  // written on Windows
      {"C:/lib/x.pbi", true, "C:/lib/x.pbi"},
      {"C:x.pbi", false, "/p/C:x.pbi"},  // relative to the drive's directory: no full path
#ifdef _WIN32
      {"\\lib\\x.pbi", true, "\\lib\\x.pbi"},  // the root of the current drive
#else
      {"\\lib\\x.pbi", false, "/p/\\lib\\x.pbi"},
#endif
      {"./x.pbi", false, "/p/./x.pbi"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsAbsolutePath(c.path), c.absolute) << c.path;
    EXPECT_EQ(CompletePath("/p/", c.path), c.completed) << c.path;
  }
}

// The device and inode `path` leads to, or "" when it leads nowhere.
std::string FileIdentity(const std::string& path) {
  struct stat info;
  if (::stat(path.c_str(), &info) != 0) return "";
  return std::to_string(info.st_dev) + ":" + std::to_string(info.st_ino);
}

// "/p/link/../Form.pb" tidied as text gave "/p/Form.pb": another file, or none, so a project
// that named its form through a symlinked folder lost it on the next run.
TEST(PathTest, NormalPathKeepsTheFileThePathNames) {
#ifdef _WIN32
  GTEST_SKIP() << "symlinks and inodes; FsWin32Test holds the Windows paths";
#endif
  TempDir dir;
  const std::string root = dir.path().substr(0, dir.path().size() - 1);
  fs::create_directories(dir / "real/sub");
  fs::create_symlink(dir / "real/sub", dir / "link");
  WriteBytes(dir / "real/Form.pb", "the form\n");
  WriteBytes(dir / "Form.pb", "another form\n");
  WriteBytes(dir / "file.pb", "");
  const struct {
    std::string path;  // "$" is the temporary directory
    std::string normal;
  } cases[] = {
      {"$/real/./sub//", "$/real/sub"},
      {"$/real/sub/..", "$/real"},
      {"$/real/sub/../../real/Form.pb", "$/real/Form.pb"},
      {"$/link/../Form.pb", "$/link/../Form.pb"},        // the symlink's ".." leads to real/
      {"$/link/./../sub/./..", "$/link/.."},             // link/../sub is a plain directory
      {"$/link/../../Form.pb", "$/link/../../Form.pb"},  // a kept ".." is never taken back
      {"$/missing/../Form.pb", "$/missing/../Form.pb"},  // names no file, and keeps naming none
      {"$/file.pb/../Form.pb", "$/file.pb/../Form.pb"},
      {"/..", "/"},
      {"/../x", "/x"},
      {"/", "/"},
      {"", ""},
      {".", ""},
      {"./a//b/", "a/b"},
      {"../a", "../a"},
      {"C:/forms/../D.pbf", "C:/forms/../D.pbf"},
  };
  for (const auto& c : cases) {
    std::string path = c.path;
    std::string normal = c.normal;
    if (path.starts_with("$")) path = root + path.substr(1);
    if (normal.starts_with("$")) normal = root + normal.substr(1);
    EXPECT_EQ(NormalPath(path), normal) << c.path;
    if (path.starts_with("/")) {
      EXPECT_EQ(FileIdentity(normal), FileIdentity(path)) << c.path;
    }
  }
}

TEST(PathTest, ResolvePathCompletesAndTidiesRelativePathsOnly) {
#ifdef _WIN32
  GTEST_SKIP() << "symlinks; FsWin32Test holds the Windows paths";
#endif
  TempDir dir;
  fs::create_directories(dir / "p/forms");
  fs::create_directories(dir / "shared/inner");
  fs::create_symlink(dir / "shared/inner", dir / "p/link");
  const std::string p = dir / "p/";
  const struct {
    std::string path;
    std::string resolved;
  } cases[] = {
      {"Form.pbf", p + "Form.pbf"},
      {"./forms/./A.pbf", p + "forms/A.pbf"},
      {"forms/../B.pbf", p + "B.pbf"},
      {"../shared/C.pbf", dir / "shared/C.pbf"},
      {"link/../D.pbf", p + "link/../D.pbf"},
      {"/elsewhere/./E.pbf", "/elsewhere/./E.pbf"},  // as written
      {"C:\\forms\\F.pbf", "C:\\forms\\F.pbf"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ResolvePath(p, c.path), c.resolved) << c.path;
}

TEST(PathPartsTest, SplitsDirectoryFileAndExtension) {
  const struct {
    const char* path;
    const char* directory;
    const char* file;
    const char* extension;
  } cases[] = {
      {"/a/b/c.pb", "/a/b/", "c.pb", "pb"},
      {"a/b.tar.gz", "a/", "b.tar.gz", "gz"},
      {"a.dir/file", "a.dir/", "file", ""},
      {"file", "", "file", ""},
      {"/a/b/", "/a/b/", "", ""},
      {"/", "/", "", ""},
      {"", "", "", ""},
      {"x/name.", "x/", "name.", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DirectoryPart(c.path), c.directory) << c.path;
    EXPECT_EQ(FilePart(c.path), c.file) << c.path;
    EXPECT_EQ(ExtensionPart(c.path), c.extension) << c.path;
  }
}

// POSIX paths; fs_win32_test.cpp holds the drive-letter cases.
TEST(AbsolutePathTest, PrependsWorkingDirectoryToRelativePaths) {
#ifdef _WIN32
  GTEST_SKIP() << "POSIX paths";
#endif
  const std::string cwd = std::filesystem::current_path().string();
  EXPECT_EQ(AbsolutePath("/x/y"), "/x/y");
  EXPECT_EQ(AbsolutePath("not/there.pb"), cwd + "/not/there.pb");
}

// Every other way of writing a path tidied by its text, and where its Windows root ends.
TEST(PathTest, LexicalPathAndWindowsRoot) {
  const struct {
    const char* path;
    const char* lexical;
    const char* root;
  } cases[] = {
      {"/p/../lib/./x.pbi", "/lib/x.pbi", ""},
      {"/p/link/../x.pbi", "/p/x.pbi", ""},  // by the text, whatever link is
      {"/../x", "/x", ""},
      {"a/../../b", "../b", ""},
      {"../../a/./b/", "../../a/b", ""},
      {"", "", ""},
      {"C:/lib/x.pbi", "C:/lib/x.pbi", "C:"},
      {"C:\\lib\\x.pbi", "C:\\lib\\x.pbi", "C:"},
      {"C:x.pbi", "C:x.pbi", ""},  // relative to the drive's own folder
      {"//server/share/a/../x", "//server/share/x", "//server/share"},
      {"\\\\server\\share", "\\\\server\\share", "\\\\server\\share"},
      {"//server", "/server", "//server"},
  };
  for (const auto& c : cases) {
#ifndef _WIN32
    // Windows roots are read as such on Windows only; the text of other paths everywhere.
    if (std::string_view(c.root).empty()) {
      EXPECT_EQ(LexicalPath(c.path), c.lexical) << c.path;
    }
#endif
    EXPECT_EQ(WindowsRoot(c.path), c.root) << c.path;
  }
}

// One way of making a path relative, for the diff's names, the user's messages, the project
// file's entries and include names.
TEST(PathTest, RelativePathAndIsBelow) {
  const struct {
    const char* path;
    const char* dir;
    const char* relative;
    bool below;
  } cases[] = {
      {"/p/Main.pb", "/p/", "Main.pb", true},
      {"/p/Main.pb", "/p", "Main.pb", true},  // the base's "/" may be left off
      {"/p/forms/A.pbf", "/p/", "forms/A.pbf", true},
      {"/shared/util.pbi", "/p/", "../shared/util.pbi", false},
      {"/p/a/x", "/p/b/c/", "../../a/x", false},
      {"/px/Main.pb", "/p/", "../px/Main.pb", false},  // a name that begins the same
      {"/p", "/p/", "../p", false},                    // the directory itself
      {"/x", "/", "x", true},
      {"C:/lib/x.pbi", "/p/", "C:/lib/x.pbi", false},  // another root: as it is
      {"D:/x", "C:/p/", "D:/x", false},
      {"C:/p/x", "C:/p/", "x", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RelativePath(c.path, c.dir), c.relative) << c.path << " from " << c.dir;
    EXPECT_EQ(IsBelow(c.path, c.dir), c.below) << c.path << " below " << c.dir;
  }
}

TEST(WildcardMatchTest, MatchesStarAndQuestionMark) {
  const struct {
    const char* pattern;
    const char* name;
    bool match;
  } cases[] = {
      {"*.pb*", "a.pb", true},
      {"*.pb*", "b.pbi", true},
      {"*.pb*", "c.pbf", true},
      {"*.pb*", "readme.txt", false},
      {"*.pb*", "pb", false},
      {"*.pb*", ".hidden.pb", true},
      {"*.pb*", "a[1].pb", true},
      {"*", "", true},
      {"", "", true},
      {"", "a", false},
      {"?", "", false},
      {"a?c", "abc", true},
      {"a?c", "ac", false},
      {"*a*b", "xaxxb", true},
      {"*a*b", "xaxxbc", false},
      {"**", "x", true},
      {"a*", "a", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WildcardMatch(c.pattern, c.name), c.match) << c.pattern << " vs " << c.name;
  }
}

// Backtracking over every "*" would never finish on this.
TEST(WildcardMatchTest, ManyStarsDoNotBlowUp) {
  const std::string name(5000, 'a');
  EXPECT_FALSE(WildcardMatch("*a*a*a*a*a*a*a*a*a*a*b", name));
}

}  // namespace
}  // namespace corvane
