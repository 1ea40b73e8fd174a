#include "app/settings.h"

#include <algorithm>
#include <iterator>
#include <string>

#include "analysis/file_names.h"
#include "app/main_window.h"
#include "app/numbers.h"
#include "platform/fs/fs.h"
#include "platform/prefs/prefs.h"
#include "platform/text/textfile.h"
#include "project/project_commands.h"
#include "project/project_file.h"
#include "project/settings_location.h"
#include "project/user_gadget_list.h"

namespace corvane {

namespace {

constexpr TextView kPathGroup = U"Path";
constexpr TextView kLastKey = U"Last";
constexpr TextView kProjectKey = U"Project";
constexpr TextView kDefaultGroup = U"Default";
constexpr TextView kMainWindowGroup = U"MainWindow";
// Larger than any screen; a value outside is a damaged file, not a place.
constexpr int64_t kLargestPlace = 100000;
constexpr int64_t kDividerScale = 1000;

struct PlaceKey {
  TextView key;
  int64_t lowest;
  int64_t highest;
};

// In the order they are written.
constexpr PlaceKey kPlaceKeys[] = {
    {U"X", -kLargestPlace, kLargestPlace},
    {U"Y", -kLargestPlace, kLargestPlace},
    {U"Width", 1, kLargestPlace},
    {U"Height", 1, kLargestPlace},
    {U"Maximized", 0, 1},
    {U"Divider", 0, kDividerScale},
};

void SetSettingsPaths(App& app) {
  // Paths a caller has chosen already (tests, a front end) are kept.
  if (!app.SettingsFile.empty() && !app.UserListFile.empty()) return;
  const SettingsPaths found = FindSettingsPaths(/*create=*/true);
  if (app.SettingsFile.empty()) app.SettingsFile = found.settings_file;
  if (app.UserListFile.empty()) app.UserListFile = found.user_list_file;
}

// Opens the user gadget list, creating it with its header when missing or empty, and reads its
// names into ListUserGadget.
void LoadUserGadgetList(App& app) {
  const std::string& path = app.UserListFile;
  if (!OpenOrCreate(path)) {
    ShowMessage(app, Text(kUserGadgetListTitle),
                FileErrorMessage(U"Error open file usergadgetlist", path, LastFsError().Reason()));
    return;
  }
  if (FileSize(path) == 0) {
    // A fresh file holds only its header, so no name is read from it.
    WriteFileAtomic(path, EncodeLines(UserGadgetFileLines({}), WriteEncoding::kUtf8));
    return;
  }
  LineList names;
  if (ReadUserGadgetFile(path, names)) {
    app.model.ListUserGadget.insert(app.model.ListUserGadget.end(), names.begin(), names.end());
  }
}

// Reads the project at ProjectFile when that names a file of more than 0 bytes.
bool OpenProjectIfPresent(App& app) {
  if (FileSize(ToUtf8(app.state.ProjectFile)) <= 0) return false;
  AppProjectHost host(app);
  ReadProject(host, app.model, app.state, app.state.ProjectFile);
  SetStatusText(app, app.state.ProjectFile);
  return true;
}

enum class NamedProject { kNone, kOpened, kMissing };

// The project named on the command line. One that is not there is said in a box, and no other
// project is opened in its place; an empty file is passed over.
NamedProject OpenCommandLineProject(App& app) {
  if (app.arguments.empty()) return NamedProject::kNone;
  const std::string& path = app.arguments.front();
  const int64_t size = FileSize(path);
  if (size < 0) {
    const std::string reason = size == kPathIsDirectory ? "Is a directory" : LastSystemErrorText();
    ShowMessage(app, U"Error",
                U"Cannot open the project " + FromUtf8(path) + U": " + FromUtf8(reason));
    return NamedProject::kMissing;
  }
  if (size == 0) return NamedProject::kNone;
  app.state.ProjectFile = FromUtf8(path);
  return OpenProjectIfPresent(app) ? NamedProject::kOpened : NamedProject::kNone;
}

// A start without a project: what to do, in the status bar and the empty log list.
void ShowStartHint(App& app) {
  SetStatusText(app, Text(kNoProjectStatus));
  for (const TextView line :
       {U"No project is open.",
        U"Open one with File > Project Load (Ctrl-L), or add your forms with Action > Common Add",
        U"and choose Action > Start Generate; the project is saved on the way."}) {
    AddLogLine(app, Text(line));
  }
  app.start_hint_shown = true;
}

void ReadDefaultSwitches(App& app) {
  for (const SwitchInfo& info : kSwitchTable) {
    const Text value =
        ReadSetting(kDefaultGroup, info.key, app.SettingsFile, Decimal(info.settings_default));
    app.state.switches.*info.member = ParseInteger(value);
  }
}

}  // namespace

int LoadSettings(App& app) {
  SetSettingsPaths(app);
  LoadUserGadgetList(app);
  BuildKeySets(app.model);
  const NamedProject named = OpenCommandLineProject(app);
  if (named == NamedProject::kOpened) return 1;
  if (named == NamedProject::kNone) {
    app.state.ProjectFile = ReadSetting(kPathGroup, kProjectKey, app.SettingsFile, U"");
    if (OpenProjectIfPresent(app)) return 1;
  } else {
    app.kept_project = ReadSetting(kPathGroup, kProjectKey, app.SettingsFile, U"");
  }

  app.state.ProjectFile = U"project.pbm";
  app.state.LastPath = ReadSetting(kPathGroup, kLastKey, app.SettingsFile, U"");
  ReadDefaultSwitches(app);
  app.state.ProjectHasFile = 0;
  app.state.ProjectSaved = 1;
  ShowStartHint(app);
  return 0;
}

namespace {

// The values of kPlaceKeys; false when one is missing, no integer, or out of its range.
bool ReadPlaceValues(const std::string& file, int64_t (&values)[std::size(kPlaceKeys)]) {
  for (size_t i = 0; i < std::size(kPlaceKeys); ++i) {
    const PlaceKey& key = kPlaceKeys[i];
    const Text text = ReadSetting(kMainWindowGroup, key.key, file, U"");
    if (text.empty() || Decimal(ParseInteger(text)) != text) return false;
    values[i] = ParseInteger(text);
    if (values[i] < key.lowest || values[i] > key.highest) return false;
  }
  return true;
}

void SaveMainWindowPlace(App& app) {
  if (!app.tk.IsWindow(kWindowMain)) return;
  const WindowPlace place = app.tk.GetWindowPlace(kWindowMain);
  const int splitter = MainSplitter(app);
  const int height = app.tk.GadgetGeometry(splitter).height;
  const int64_t divider =
      height > 0 ? std::clamp<int64_t>(
                       (app.tk.GetSplitterPosition(splitter) * kDividerScale + height / 2) / height,
                       0, kDividerScale)
                 : 0;
  const int64_t values[] = {
      place.rect.x, place.rect.y, place.rect.width, place.rect.height, place.maximized ? 1 : 0,
      divider};
  for (size_t i = 0; i < std::size(kPlaceKeys); ++i) {
    WriteSetting(kMainWindowGroup, kPlaceKeys[i].key, Decimal(values[i]), app.SettingsFile);
  }
}

}  // namespace

double RestoreMainWindowPlace(App& app) {
  int64_t values[std::size(kPlaceKeys)] = {};
  if (!ReadPlaceValues(app.SettingsFile, values)) return -1;
  app.tk.SetWindowPlace(kWindowMain, {{static_cast<int>(values[0]), static_cast<int>(values[1]),
                                       static_cast<int>(values[2]), static_cast<int>(values[3])},
                                      values[4] == 1});
  return static_cast<double>(values[5]) / kDividerScale;
}

int SaveSettings(App& app) {
  WriteSetting(kPathGroup, kLastKey, app.state.LastPath, app.SettingsFile);
  const bool keep = app.state.ProjectHasFile == 0 && !app.kept_project.empty();
  WriteSetting(kPathGroup, kProjectKey, keep ? app.kept_project : app.state.ProjectFile,
               app.SettingsFile);
  for (const SwitchInfo& info : kSwitchTable) {
    WriteSetting(kDefaultGroup, info.key, Decimal(app.state.switches.*info.member),
                 app.SettingsFile);
  }
  SaveMainWindowPlace(app);
  return 0;
}

bool SaveOwnGroup(App& app, const std::function<bool()>& write) {
  SaveSettings(app);
  if (write()) return true;
  ShowMessage(
      app, U"Error",
      FileErrorMessage(U"Cannot write the settings", app.SettingsFile, LastFsError().Reason()));
  return false;
}

}  // namespace corvane
