/*
 * Reads and extends the group of allowed outside folders in the settings file. Entries are
 * numbered from 1 and read up to the first missing or empty one, so a gap hides every entry after
 * it. A project is matched to its ProjectN entry by text, by absolute path or by SameFile, and its
 * folders are kept under ProjectNFolderM, listed after the folders allowed for every project.
 */
#include "project/outside_folders.h"

#include <algorithm>

#include "analysis/write_boundary.h"
#include "platform/fs/fs.h"
#include "platform/prefs/prefs.h"
#include "platform/text/text.h"

namespace corvane {

namespace {

constexpr TextView kFolderKey = U"Folder";
constexpr TextView kProjectKey = U"Project";

Text Group() { return FromUtf8(kAllowOutsideGroup); }

// The values of `prefix`1, `prefix`2 ... up to the first missing one.
std::vector<Text> NumberedValues(const PreferencesFile& prefs, const Text& prefix) {
  std::vector<Text> values;
  for (int64_t n = 1;; ++n) {
    // Read returns the given default "" for a missing key, so a missing and an empty entry both
    // end the list.
    const Text value = prefs.Read(prefix + Decimal(n), U"");
    if (value.empty()) return values;
    values.push_back(value);
  }
}

// True when the project named in the settings is `project_file`.
bool SameProject(const std::string& stored, const std::string& project_file) {
  // The string comparisons come first, SameFile only when both fail.
  return stored == project_file || AbsolutePath(stored) == AbsolutePath(project_file) ||
         SameFile(stored, project_file);
}

// The number n of the "Project<n>" entry of `project_file`, 0 when there is none.
int64_t ProjectNumber(const PreferencesFile& prefs, const std::string& project_file) {
  const std::vector<Text> projects = NumberedValues(prefs, Text(kProjectKey));
  for (size_t i = 0; i < projects.size(); ++i) {
    // Entry i of the list is ProjectN with N = i + 1.
    if (SameProject(ToUtf8(projects[i]), project_file)) return static_cast<int64_t>(i) + 1;
  }
  return 0;
}

Text ProjectFolderKey(int64_t project) {
  return Text(kProjectKey) + Decimal(project) + Text(kFolderKey);
}

}  // namespace

std::vector<std::string> AllowedOutsideFolders(const std::string& settings_file,
                                               const std::string& project_file) {
  std::vector<std::string> folders;
  PreferencesFile prefs;
  // A missing settings file or group yields no folders.
  if (!prefs.Open(settings_file) || !prefs.SelectGroup(Group())) return folders;
  for (const Text& folder : NumberedValues(prefs, Text(kFolderKey)))
    folders.push_back(ToUtf8(folder));
  if (const int64_t project = ProjectNumber(prefs, project_file)) {
    for (const Text& folder : NumberedValues(prefs, ProjectFolderKey(project))) {
      folders.push_back(ToUtf8(folder));
    }
  }
  return folders;
}

bool RememberAllowedFolders(const std::string& settings_file, const std::string& project_file,
                            const std::vector<std::string>& folders) {
  PreferencesFile prefs;
  if (!prefs.Open(settings_file)) {
    // A file that exists but cannot be read is not replaced by a new one.
    if (FileSize(settings_file) != kPathMissing) return false;
    prefs.Create(settings_file);
  }
  prefs.SelectGroup(Group());
  int64_t project = ProjectNumber(prefs, project_file);
  if (project == 0) {
    // With Project1 and Project2 present, an unknown project becomes Project3.
    project = static_cast<int64_t>(NumberedValues(prefs, Text(kProjectKey)).size()) + 1;
    prefs.Write(Text(kProjectKey) + Decimal(project), FromUtf8(project_file));
  }
  const Text key = ProjectFolderKey(project);
  std::vector<Text> held = NumberedValues(prefs, key);
  for (const std::string& folder : folders) {
    // A held folder is skipped; with two held, the next new one is written as Folder3 of that
    // project.
    if (std::find(held.begin(), held.end(), FromUtf8(folder)) != held.end()) continue;
    held.push_back(FromUtf8(folder));
    prefs.Write(key + Decimal(static_cast<int64_t>(held.size())), held.back());
  }
  // Whether the settings reach the file shows only in Close's result, which is returned.
  return prefs.Close();
}

}  // namespace corvane
