// Where the settings and the user gadget list live: beside the program when it is a portable
// installation, else in the user's configuration directory.
#include "project/settings_location.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>
#include <string>

#include "platform/fs/fs.h"
#include "test_util.h"

namespace corvane {
namespace {

using testing::TempDir;
using testing::WriteBytes;

TEST(SettingsLocationTest, PortableInstallationOrConfigDirectory) {
  TempDir dir;
  const std::string portable = dir / "portable/";
  const std::string installed = dir / "installed/";
  ASSERT_TRUE(CreateDirectories(portable) && CreateDirectories(installed));
  WriteBytes(portable + kSettingsFileName, "");
  WriteBytes(dir / "a-file", "");
  const std::string config = dir / "home/.config/corvane/";

  struct Case {
    std::string executable_directory;
    std::string config_directory;
    bool create;
    std::string expected;
    bool config_created;
  };
  const Case cases[] = {
      // CV4.INI beside the program in a writable directory: both files stay there.
      {portable, config, true, portable, false},
      // An installed program: the configuration directory, created with its parents.
      {installed, config, true, config, true},
      // A reader that must not create it still gets it.
      {installed, config, false, config, false},
      // No configuration directory, or one that cannot be made: beside the program as before.
      {installed, "", true, installed, false},
      {installed, dir / "a-file/corvane/", true, installed, false},
  };
  for (const Case& c : cases) {
    std::filesystem::remove_all(dir / "home");
    SCOPED_TRACE(c.executable_directory + " | " + c.config_directory);
    EXPECT_EQ(ChooseSettingsDirectory(c.executable_directory, c.config_directory, c.create),
              c.expected);
    EXPECT_EQ(FileSize(config) == kPathIsDirectory, c.config_created);
  }
}

// Sets or clears an environment variable for the lifetime of the object.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* old = getenv(name)) old_ = old;
    Set(name, value);
  }
  ~ScopedEnv() { Set(name_, old_); }

 private:
  static void Set(const char* name, const std::optional<std::string>& value) {
#ifdef _WIN32
    _putenv_s(name, value ? value->c_str() : "");  // "" removes it
#else
    if (value) {
      setenv(name, value->c_str(), 1);
    } else {
      unsetenv(name);
    }
#endif
  }

  const char* name_;
  std::optional<std::string> old_;
};

#if !defined(__APPLE__) && !defined(_WIN32)
TEST(SettingsLocationTest, ConfigDirectoryFollowsXdgConfigHomeThenHome) {
  struct Case {
    std::optional<std::string> xdg;
    std::optional<std::string> home;
    std::string expected;
  };
  const Case cases[] = {
      {"/x/conf", "/home/u", "/x/conf/corvane/"},
      {"relative/conf", "/home/u", "/home/u/.config/corvane/"},  // ignored: not absolute
      {"", "/home/u", "/home/u/.config/corvane/"},
      {std::nullopt, "/home/u", "/home/u/.config/corvane/"},
      {std::nullopt, std::nullopt, ""},
  };
  for (const Case& c : cases) {
    ScopedEnv xdg("XDG_CONFIG_HOME", c.xdg);
    ScopedEnv home("HOME", c.home);
    EXPECT_EQ(UserConfigDirectory("corvane", "Corvane"), c.expected) << c.expected;
  }
}
#endif

TEST(SettingsLocationTest, BothFilesShareTheDirectory) {
  TempDir dir;
#ifdef _WIN32
  ScopedEnv xdg("APPDATA", dir.path() + "conf");
  const std::string name = "Corvane";
#else
  ScopedEnv xdg("XDG_CONFIG_HOME", dir.path() + "conf");
  const std::string name = "corvane";
#endif
  const SettingsPaths paths = FindSettingsPaths(/*create=*/true);
  EXPECT_EQ(DirectoryPart(paths.settings_file), DirectoryPart(paths.user_list_file));
  EXPECT_EQ(FilePart(paths.settings_file), "CV4.INI");
  EXPECT_EQ(FilePart(paths.user_list_file), "UserList.INI");
  // The test program has no CV4.INI beside it, so the files go to the configuration directory.
  if (FileSize(ExecutableDirectory() + kSettingsFileName) < 0) {
    EXPECT_EQ(DirectoryPart(paths.settings_file), dir.path() + "conf/" + name + "/");
    EXPECT_EQ(FileSize(dir.path() + "conf/" + name), kPathIsDirectory);
  }
}

}  // namespace
}  // namespace corvane
