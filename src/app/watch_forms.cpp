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
  Text project;  // the project whose setting the check mark shows
  bool on = false;
  bool run_seen = false;  // a run has started since watching was turned on
};

namespace {

constexpr TextView kWatchGroup = U"WatchForms";
constexpr TextView kProjectKey = U"Project";
constexpr TextView kWatchKey = U"Watch";
constexpr int kWatchTickMilliseconds = static_cast<int>(kWatchPollInterval.count());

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
  app.tk.AddWindowTimer(kWindowMain, kTimerWatchForms, kWatchTickMilliseconds);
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
  SaveSettings(app);  // the program's own groups come first in the file
  const std::string project = AbsolutePath(ToUtf8(app.state.ProjectFile));
  if (!RememberWatch(app.SettingsFile, project, on)) {
    ShowMessage(
        app, U"Error",
        FileErrorMessage(U"Cannot write the settings", app.SettingsFile, LastFsError().Reason()));
  }
  return 0;
}

void OnWatchTimer(App& app) {
  if (!app.form_watch) return;
  DesktopWatch& w = *app.form_watch;
  FollowProject(app);
  ShowWatchStatus(app);
  if (!w.on) return;
  // A form added or removed since the last look is watched from now on.
  const std::vector<std::string> forms = WatchedForms(app);
  if (!app.run_active) {
    // The program's own writes outside a run (a conversion of the forms) start nothing either.
    const std::set<std::string> own = w.noticer.Take();
    const bool wrote_a_form = std::any_of(
        forms.begin(), forms.end(), [&own](const std::string& f) { return own.count(f) != 0; });
    if (wrote_a_form || forms != w.watch.Files()) TakeFormsAsTheyAre(app);
  }
  if (!w.watch.Due(FormWatch::Clock::now()) || !MayStartRun(app)) return;
  StartGenerationRun(app);
}

void WatchRunStarting(App& app) {
  if (!app.form_watch) return;
  app.form_watch->noticer.Take();
  app.form_watch->watch.RunStarting(WatchedForms(app));
}

void WatchRunEnded(App& app) {
  if (!app.form_watch) return;
  app.form_watch->watch.RunEnded(app.form_watch->noticer.Take());
}

}  // namespace corvane
