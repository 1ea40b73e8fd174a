// The #PB_Any migration of a whole project: its common files and the user's own files (Main.pb,
// the handler files, the include files Main.pb names), read from disk and encoded for writing back
// in the format, line ends and byte order mark each had.
#pragma once

#include <string>
#include <vector>

#include "migrate/migrate_pbany.h"

namespace corvane {

struct MigratedFile {
  std::string path;
  std::vector<Text> old_lines;
  std::vector<Text> new_lines;
  std::string old_bytes;  // the content on disk
  std::string bytes;      // the new content, encoded
};

struct LeftUseLine {
  std::string path;
  size_t line = 0;  // 1-based
  Text text;        // the line as it stands
  LeftReason reason = LeftReason::kAssigned;
};

struct ProjectMigration {
  std::vector<MigratedFile> changed;  // only files whose lines changed
  std::vector<LeftUseLine> left;
  std::vector<PbAnyObject> objects;
  std::string error;  // why the project cannot be migrated; nothing should then be written
};

// Migrates the project in `project_dir` (ending in "/") whose common files are `common_files`
// (absolute paths). Nothing is written. A common file that cannot be read is an error; a missing
// user file is skipped.
ProjectMigration MigrateProject(const std::string& project_dir,
                                const std::vector<std::string>& common_files);

// The user's files of the project: Main.pb, the three handler files and the include files Main.pb
// names, those that exist, without the common files.
std::vector<std::string> UserFiles(const std::string& project_dir,
                                   const std::vector<std::string>& common_files);

}  // namespace corvane
