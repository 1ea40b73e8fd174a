/*
 * Picks the directory for the settings and user gadget list files, preferring a writable
 * executable directory that already holds the settings file, and builds both file paths from it.
 */
#include "project/settings_location.h"

#include "platform/fs/fs.h"

namespace corvane {

std::string ChooseSettingsDirectory(const std::string& executable_directory,
                                    const std::string& config_directory, bool create) {
  const bool portable = FileSize(executable_directory + kSettingsFileName) >= 0;
  if (portable && IsWritableDirectory(executable_directory)) return executable_directory;
  if (config_directory.empty()) return executable_directory;
  // A configuration directory that cannot be created falls back to the executable directory.
  if (create && !CreateDirectories(config_directory)) return executable_directory;
  return config_directory;
}

SettingsPaths FindSettingsPaths(bool create) {
  const std::string directory = ChooseSettingsDirectory(
      ExecutableDirectory(), UserConfigDirectory("corvane", "Corvane"), create);
  return {directory + kSettingsFileName, directory + kUserListFileName};
}

}  // namespace corvane
