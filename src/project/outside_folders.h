// The folders outside a project that the user allowed runs to write in, kept in the settings file
// (CV4.INI) in a group of their own after the program's other groups:
//
//   [AllowOutside]
//   Folder1 = /home/me/shared            every project may write there
//   Project1 = /home/me/app/app.pbm      the desktop program's answer for one project
//   Project1Folder1 = /home/me/lib
//
// The project file never names such a folder: a project from elsewhere cannot allow itself one.
#pragma once

#include <string>
#include <vector>

namespace corvane {

// The folders allowed for every project and those remembered for `project_file`, as written.
// Empty when the settings file, the group or the entries are missing.
std::vector<std::string> AllowedOutsideFolders(const std::string& settings_file,
                                               const std::string& project_file);

// Adds `folders` to those remembered for `project_file` (a folder held already is not added
// twice), creating the group when missing. False when the settings file cannot be written.
bool RememberAllowedFolders(const std::string& settings_file, const std::string& project_file,
                            const std::vector<std::string>& folders);

}  // namespace corvane
