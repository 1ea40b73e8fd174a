// Where the program keeps its two files of its own, the settings "CV4.INI" and the user gadget
// list "UserList.INI": beside the executable for a portable installation, else in the user's
// configuration directory (an installed program's directory may not be written to).
#pragma once

#include <string>

#include "analysis/file_names.h"

namespace corvane {

struct SettingsPaths {
  std::string settings_file;
  std::string user_list_file;
};

// The directory of both files, with trailing "/": `executable_directory` when a settings file
// exists there and the directory may be written; otherwise `config_directory`, created when
// missing if `create` (without it, the directory is taken as it is); `executable_directory` when
// there is no configuration directory or it cannot be created.
std::string ChooseSettingsDirectory(const std::string& executable_directory,
                                    const std::string& config_directory, bool create);

// Both paths by that rule for the running program and the user's environment.
SettingsPaths FindSettingsPaths(bool create);

}  // namespace corvane
