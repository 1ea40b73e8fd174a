#include "app/watch_forms.h"

#include <algorithm>
#include <set>

#include "app/application.h"
#include "app/main_window.h"
#include "app/numbers.h"
#include "app/settings.h"
#include "platform/fs/fs.h"
#include "platform/fs/path.h"
#include "platform/prefs/prefs.h"
#include "project/form_watch.h"
#include "project/project_file.h"

namespace corvane {

// What the watch keeps while the program runs. The noticer stays installed from start-up on, so
// that every run's writes are noted, also those of a run the user started.
struct DesktopWatch {
  WriteNoticer noticer{CurrentWrites()};
  UseWriteSink noticing{noticer};
  FormWatch watch;
  Text project;                  // the project whose setting the check mark shows
  std::vector<Text> folders;     // the folders the toolkit watches for us
  bool folders_asked = false;    // the toolkit has been asked to watch `folders`
  bool folders_watched = false;  // the toolkit reports their changes
  int tick = 0;                  // the timer's interval now, in milliseconds
  bool on = false;
  bool run_seen = false;  // a run has started since watching was turned on
};

namespace {

constexpr TextView kWatchGroup = U"WatchForms";
constexpr TextView kProjectKey = U"Project";
constexpr TextView kWatchKey = U"Watch";
constexpr int kWatchTickMilliseconds = static_cast<int>(kWatchPollInterval.count());
// While the folders are watched and nothing is pending: a safety net for file systems whose
// changes are never reported (network folders, some emulated systems).
constexpr int kWatchSafetyMilliseconds = 2000;

// The number n of the "Project<n>" entry of `project_file`, or the next free one with `free`.
int64_t ProjectEntry(const PreferencesFile& prefs, const std::string& project_file, int64_t& free) {
  for (int64_t n = 1;; ++n) {
    const Text stored = prefs.Read(Text(kProjectKey) + Decimal(n), U"");
    if (stored.empty()) {
      free = n;
      return 0;
    }
    if (AbsolutePath(ToUtf8(stored)) == AbsolutePath(project_file)) return n;
  }
}

std::vector<std::string> CommonFiles(App& app) {
  std::vector<std::string> files;
  for (const Text& file : app.tk.GetListItems(kGadgetCommonFiles)) files.push_back(ToUtf8(file));
  return files;
}

// The forms of the project as the common-file list names them now.
std::vector<std::string> WatchedForms(App& app) {
  return WatchedProjectFiles("", CommonFiles(app), "");
}

Text WatchingSuffix(size_t forms) {
  return U" (watching " + Decimal(static_cast<int64_t>(forms)) +
         (forms == 1 ? U" form)" : U" forms)");
}

// The status bar keeps the project's path; while watching, it says how many forms are watched.
// Any other text (the problems of the last run) is left alone.
void ShowWatchStatus(App& app) {
  const DesktopWatch& w = *app.form_watch;
  const Text path = app.state.ProjectFile;
  const Text watching = path + WatchingSuffix(w.watch.Count());
  const Text shown = app.tk.GetStatusBarText(kMainStatusBar, 0);
  const bool plain =
      shown == path || (shown.starts_with(path + U" (watching ") && shown.ends_with(U")"));
  if (!plain) return;
  const Text wanted = w.on && app.state.ProjectHasFile != 0 ? watching : path;
  if (shown != wanted) SetStatusText(app, wanted);
}

void SetTick(App& app, int milliseconds) {
  DesktopWatch& w = *app.form_watch;
  if (w.tick == milliseconds) return;
  w.tick = milliseconds;
  app.tk.AddWindowTimer(kWindowMain, kTimerWatchForms, milliseconds);
}

// Asks the toolkit to watch the folders of `forms` (none: no watch) when they are not the folders
// watched already. Designers save by writing a new file and renaming it, so the folders are
// watched, not the files.
void WatchFoldersOf(App& app, const std::vector<std::string>& forms) {
  DesktopWatch& w = *app.form_watch;
  std::vector<Text> folders;
  for (const std::string& form : forms) {
    const Text folder = FromUtf8(DirectoryPart(form));
    if (std::find(folders.begin(), folders.end(), folder) == folders.end()) {
      folders.push_back(folder);
    }
  }
  std::sort(folders.begin(), folders.end());
  if (w.folders_asked && folders == w.folders) return;
  w.folders_asked = true;
  w.folders = folders;
  w.folders_watched = app.tk.WatchFolders(kWindowMain, folders);
}

// Takes what the forms hold now as what later saves are compared with.
void TakeFormsAsTheyAre(App& app) {
  DesktopWatch& w = *app.form_watch;
  w.watch.RunStarting(WatchedForms(app));
  w.watch.RunEnded({});
}

void SetWatching(App& app, bool on) {
  DesktopWatch& w = *app.form_watch;
  w.on = on;
  w.run_seen = false;
  app.tk.SetMenuItemState(kMainMenu, kMenuWatchForms, on ? 1 : 0);
  TakeFormsAsTheyAre(app);
  ShowWatchStatus(app);
}

// A project loaded or created since the last tick shows its own setting.
void FollowProject(App& app) {
  DesktopWatch& w = *app.form_watch;
  if (w.project == app.state.ProjectFile) return;
  w.project = app.state.ProjectFile;
  SetWatching(app, app.state.ProjectHasFile != 0 &&
                       WatchedInSettings(app.SettingsFile, ToUtf8(app.state.ProjectFile)));
}

// Nothing starts while a run is active or a dialog or box holds the main window; the save stays
// due and starts its run as soon as that is over.
bool MayStartRun(App& app) {
  return !app.run_active && app.state.ProjectHasFile != 0 && app.tk.IsWindowEnabled(kWindowMain) &&
         !app.tk.IsWindow(kWindowStart);
}

}  // namespace

bool WatchedInSettings(const std::string& settings_file, const std::string& project_file) {
  PreferencesFile prefs;
  if (!prefs.Open(settings_file) || !prefs.SelectGroup(kWatchGroup)) return false;
  int64_t free = 0;
  const int64_t n = ProjectEntry(prefs, project_file, free);
  return n != 0 && prefs.Read(Text(kProjectKey) + Decimal(n) + Text(kWatchKey), U"0") == U"1";
}

bool RememberWatch(const std::string& settings_file, const std::string& project_file, bool on) {
  PreferencesFile prefs;
  if (!prefs.Open(settings_file)) {
    if (FileSize(settings_file) != kPathMissing) return false;
    prefs.Create(settings_file);
  }
  prefs.SelectGroup(kWatchGroup);
  int64_t free = 0;
  int64_t n = ProjectEntry(prefs, project_file, free);
  if (n == 0) {
    n = free;
    prefs.Write(Text(kProjectKey) + Decimal(n), FromUtf8(project_file));
  }
  prefs.Write(Text(kProjectKey) + Decimal(n) + Text(kWatchKey), on ? U"1" : U"0");
  return prefs.Close();
}

void StartFormWatch(App& app) {
  // A tool's --generate run is one run; nothing is watched then.
  if (app.generate_and_quit) return;
  app.form_watch = std::make_shared<DesktopWatch>();
  SetTick(app, kWatchTickMilliseconds);
  FollowProject(app);
}

int ToggleWatchForms(App& app) {
  if (!app.form_watch) return 0;
  DesktopWatch& w = *app.form_watch;
  FollowProject(app);
  const bool on = !w.on;
  if (on && app.state.ProjectHasFile == 0) {
    app.tk.SetMenuItemState(kMainMenu, kMenuWatchForms, 0);
    ShowMessage(app, U"Info", U"Save the project first; then its forms can be watched.");
    return 0;
  }
  SetWatching(app, on);
  const std::string project = AbsolutePath(ToUtf8(app.state.ProjectFile));
  SaveOwnGroup(app, [&] { return RememberWatch(app.SettingsFile, project, on); });
  return 0;
}

void OnWatchTimer(App& app) {
  if (!app.form_watch) return;
  DesktopWatch& w = *app.form_watch;
  FollowProject(app);
  ShowWatchStatus(app);
  if (!w.on) {
    if (!w.folders.empty()) WatchFoldersOf(app, {});
    SetTick(app, kWatchTickMilliseconds);
    return;
  }
  // A form added or removed since the last look is watched from now on.
  const std::vector<std::string> forms = WatchedForms(app);
  WatchFoldersOf(app, forms);
  if (!app.run_active) {
    // The program's own writes outside a run (a conversion of the forms) start nothing either.
    const std::set<std::string> own = w.noticer.Take();
    const bool wrote_a_form = std::any_of(
        forms.begin(), forms.end(), [&own](const std::string& f) { return own.count(f) != 0; });
    if (wrote_a_form || forms != w.watch.Files()) TakeFormsAsTheyAre(app);
  }
  const bool due = w.watch.Due(FormWatch::Clock::now());
  if (due && MayStartRun(app)) StartGenerationRun(app);
  // Looked at often while something is under way, slowly when the toolkit reports changes.
  const bool busy = due || w.watch.Pending() || app.run_active;
  SetTick(app, busy || !w.folders_watched ? kWatchTickMilliseconds : kWatchSafetyMilliseconds);
}

void WatchRunStarting(App& app) {
  if (!app.form_watch) return;
  app.form_watch->noticer.Take();
  app.form_watch->watch.RunStarting(WatchedForms(app));
}

void WatchRunEnded(App& app) {
  if (!app.form_watch) return;
  app.form_watch->watch.RunEnded(app.form_watch->noticer.Take());
  // A save during the run is due after its quiet time.
  if (app.form_watch->on) SetTick(app, kWatchTickMilliseconds);
}

}  // namespace corvane
