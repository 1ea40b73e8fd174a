#include "app/watch_forms.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "app/numbers.h"
#include "app_test_util.h"
#include "platform/fs/fs.h"
#include "platform/fs/path.h"

namespace corvane {
namespace {

using testing::AppFixture;
using testing::Do;
using testing::ReadBytes;
using testing::Step;
using testing::WriteBytes;

// The demo project in the fixture's directory, opened by the program.
struct WatchProject {
  WatchProject() {
    testing::CopyFiles(std::string(CORVANE_FIXTURES) + "/../../examples/demo", f.dir.path());
    f.app.arguments = {project};
  }

  size_t Count(TextView line) {
    const std::vector<Text> log = f.Items(kGadgetLog);
    return static_cast<size_t>(std::count(log.begin(), log.end(), line));
  }
  // The form saved as a designer saves it: written anew beside it and renamed over it.
  void Save(const std::string& from, const std::string& to) {
    std::string bytes = ReadBytes(form);
    for (size_t at = from.empty() ? std::string::npos : bytes.find(from); at != std::string::npos;
         at = bytes.find(from, at)) {
      bytes.replace(at, from.size(), to);
      at += to.size();
    }
    WriteBytes(form + ".new", bytes + "; saved " + std::to_string(++saves) + "\n");
    std::filesystem::rename(testing::FsPath(form + ".new"), testing::FsPath(form));
    // As the platform's folder watcher reports it (where there is one that reports).
    if (reported) f.tk.ChangeInFolder(Folder());
  }
  Text Folder() const { return FromUtf8(DirectoryPart(AbsolutePath(form))); }
  std::chrono::milliseconds Tick() const {
    return f.tk.WindowTimerInterval(kWindowMain, kTimerWatchForms);
  }
  Step Save() {
    return Do([this] { Save("", ""); });
  }
  Step Ended(TextView line, size_t count) {
    return [this, line, count] { return !f.app.run_active && Count(line) == count; };
  }
  // Waits `ms` milliseconds of the loop, in which nothing may start.
  Step Pause(int ms) {
    auto until = std::make_shared<std::chrono::steady_clock::time_point>();
    return [until, ms] {
      const auto now = std::chrono::steady_clock::now();
      if (*until == std::chrono::steady_clock::time_point())
        *until = now + std::chrono::milliseconds(ms);
      return now >= *until;
    };
  }
  int MenuState() { return f.tk.GetMenuItemState(kMainMenu, kMenuWatchForms); }

  AppFixture f;
  std::string project = f.dir / "demo.pbm";
  std::string form = f.dir / "demo.pbf";
  int saves = 0;
  bool reported = true;
};

TEST(WatchFormsTest, ASaveRunsWithoutTheStartDialogAndTheRunsOwnWritesStartNothing) {
  WatchProject w;
  const Text path = FromUtf8(w.project);
  w.f.Run({
      Do([&] {
        EXPECT_EQ(w.MenuState(), 0) << "off by default";
        EXPECT_EQ(w.f.Status(), path);
        ASSERT_TRUE(w.f.tk.ChooseMenuItem(kWindowMain, kMenuWatchForms));
      }),
      [&] { return w.f.Status() == path + U" (watching 1 form)"; },
      Do([&] { EXPECT_EQ(w.MenuState(), 1); }),
      w.Pause(500),
      Do([&] { EXPECT_EQ(w.Count(U"Ready."), 0u) << "turning it on runs nothing"; }),
      w.Save(),
      w.Ended(U"Ready.", 1),
      Do([&] { EXPECT_FALSE(w.f.tk.IsWindow(kWindowStart)); }),
      w.Pause(700),
      Do([&] { EXPECT_EQ(w.Count(U"Ready."), 1u) << "the run's own writes started a run"; }),
      [&] { return w.f.Status() == path + U" (watching 1 form)"; },
      // A burst of saves: one run.
      w.Save(),
      w.Save(),
      w.Save(),
      w.Ended(U"Ready.", 2),
      w.Pause(700),
      Do([&] { EXPECT_EQ(w.Count(U"Ready."), 2u); }),
      // A gadget renamed: the search-and-replace dialog opens as for any run.
      Do([&] { w.Save("Button_Add", "Button_Plus"); }),
      [&] { return w.f.tk.IsWindow(kWindowReplace); },
      Do([&] { ASSERT_TRUE(w.f.tk.ClickCloseBox(kWindowReplace)); }),
      w.Ended(U"Cancel.", 1),
      // Off again: a save starts nothing.
      Do([&] { ASSERT_TRUE(w.f.tk.ChooseMenuItem(kWindowMain, kMenuWatchForms)); }),
      [&] { return w.f.Status() == path; },
      w.Save(),
      w.Pause(700),
  });
  EXPECT_EQ(w.Count(U"Ready."), 2u);
  EXPECT_EQ(w.Count(U"Cancel."), 1u);
  EXPECT_TRUE(w.f.tk.Requesters().empty());
}

// The folder of the forms is watched; the forms are looked at often only while a change is under
// way, and a save the watcher does not report is still found by the slow look.
TEST(WatchFormsTest, TheFormsFolderIsWatchedAndASilentWatcherMissesNothing) {
  using std::chrono::milliseconds;
  WatchProject w;
  w.f.Run({
      Do([&] {
        EXPECT_TRUE(w.f.tk.WatchedFolders(kWindowMain).empty()) << "off: nothing watched";
        ASSERT_TRUE(w.f.tk.ChooseMenuItem(kWindowMain, kMenuWatchForms));
      }),
      [&] { return w.Tick() == milliseconds(2000); },
      Do([&] { EXPECT_EQ(w.f.tk.WatchedFolders(kWindowMain), std::vector<Text>{w.Folder()}); }),
      // A reported save: looked at often until its run has ended, then slowly again.
      w.Save(),
      w.Ended(U"Ready.", 1),
      [&] { return w.Tick() == milliseconds(2000); },
      // A save nobody reports (a network folder, an emulated system): the slow look finds it.
      Do([&] { w.reported = false; }),
      w.Save(),
      w.Ended(U"Ready.", 2),
      w.Pause(700),
      Do([&] { EXPECT_EQ(w.Count(U"Ready."), 2u); }),
      // Off: the folder is no longer watched.
      Do([&] { ASSERT_TRUE(w.f.tk.ChooseMenuItem(kWindowMain, kMenuWatchForms)); }),
      [&] { return w.f.tk.WatchedFolders(kWindowMain).empty(); },
  });
  EXPECT_EQ(w.Count(U"Ready."), 2u);
}

// Where folders cannot be watched, the forms are looked at often all along.
TEST(WatchFormsTest, WithoutAFolderWatchTheFormsArePolled) {
  using std::chrono::milliseconds;
  WatchProject w;
  w.reported = false;
  w.f.Run({
      Do([&] {
        w.f.tk.FailNextFolderWatch();
        ASSERT_TRUE(w.f.tk.ChooseMenuItem(kWindowMain, kMenuWatchForms));
      }),
      [&] { return w.MenuState() == 1; },
      w.Pause(300),
      Do([&] { EXPECT_EQ(w.Tick(), milliseconds(100)); }),
      w.Save(),
      w.Ended(U"Ready.", 1),
      w.Pause(300),
      Do([&] { EXPECT_EQ(w.Tick(), milliseconds(100)); }),
  });
  EXPECT_EQ(w.Count(U"Ready."), 1u);
}

TEST(WatchFormsTest, TheChoiceIsKeptPerProjectAfterTheProgramsGroups) {
  WatchProject w;
  w.f.Run({Do([&] { ASSERT_TRUE(w.f.tk.ChooseMenuItem(kWindowMain, kMenuWatchForms)); }),
           [&] { return w.MenuState() == 1; }});
  EXPECT_TRUE(WatchedInSettings(w.f.app.SettingsFile, w.project));
  EXPECT_FALSE(WatchedInSettings(w.f.app.SettingsFile, w.f.dir / "other.pbm"));
  const std::string settings = ReadBytes(w.f.app.SettingsFile);
  const size_t group = settings.find("[WatchForms]");
  ASSERT_NE(group, std::string::npos) << settings;
  EXPECT_LT(settings.find("[Default]"), group) << settings;
  EXPECT_NE(settings.find("Project1 = " + w.project), std::string::npos) << settings;

  // The next start shows the mark for this project.
  testing::AppFixture again;
  again.app.SettingsFile = w.f.app.SettingsFile;
  again.app.arguments = {w.project};
  again.Run({[&] { return again.tk.GetMenuItemState(kMainMenu, kMenuWatchForms) == 1; },
             [&] { return again.Status() == FromUtf8(w.project) + U" (watching 1 form)"; }});

  // Off, kept as off; another project keeps its own entry.
  ASSERT_TRUE(RememberWatch(w.f.app.SettingsFile, w.f.dir / "other.pbm", true));
  ASSERT_TRUE(RememberWatch(w.f.app.SettingsFile, w.project, false));
  EXPECT_FALSE(WatchedInSettings(w.f.app.SettingsFile, w.project));
  EXPECT_TRUE(WatchedInSettings(w.f.app.SettingsFile, w.f.dir / "other.pbm"));
}

}  // namespace
}  // namespace corvane
