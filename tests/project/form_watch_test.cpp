#include "project/form_watch.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/fs/fs.h"
#include "test_util.h"

namespace corvane {
namespace {

using testing::TempDir;
using testing::WriteBytes;
using namespace std::chrono_literals;

// A save as a form designer makes it: a new file beside the old one, renamed over it.
void SaveByRename(const std::string& path, const std::string& bytes) {
  WriteBytes(path + ".new", bytes);
  std::filesystem::rename(testing::FsPath(path + ".new"), testing::FsPath(path));
}

struct WatchFixture {
  WatchFixture() {
    WriteBytes(form, "form 1");
    WriteBytes(project, "project 1");
    watch.RunStarting({form, project});
    watch.RunEnded({});
  }
  TempDir dir;
  std::string form = dir / "a.pbf";
  std::string project = dir / "p.pbm";
  FormWatch watch{100ms};
  FormWatch::Clock::time_point t = FormWatch::Clock::now();

  // Whether a run is due once the files have been quiet long enough, and not before.
  bool DueAfterQuiet() {
    if (watch.Due(t)) return true;  // the change is seen now: too early
    if (watch.Due(t + 99ms)) return true;
    return watch.Due(t + 100ms);
  }
};

TEST(FormWatchTest, EachKindOfSaveIsDueOnceQuiet) {
  WatchFixture f;
  EXPECT_FALSE(f.watch.Due(f.t + 1s)) << "nothing was saved";

  SaveByRename(f.form, "form 2");
  EXPECT_TRUE(f.DueAfterQuiet()) << "a save by rename";
  f.watch.RunStarting({f.form, f.project});
  f.watch.RunEnded({});
  f.t += 10s;
  EXPECT_FALSE(f.watch.Due(f.t)) << "the run's start takes the save in";

  WriteBytes(f.project, "");  // truncated, then written
  EXPECT_FALSE(f.watch.Due(f.t));
  WriteBytes(f.project, "project 2, longer");
  f.t += 50ms;
  EXPECT_TRUE(f.DueAfterQuiet()) << "a save in place, counted from its last write";

  // A form that is gone for a moment, then back.
  f.watch.RunStarting({f.form, f.project});
  f.watch.RunEnded({});
  std::filesystem::remove(testing::FsPath(f.form));
  f.t += 10s;
  EXPECT_FALSE(f.watch.Due(f.t));
  WriteBytes(f.form, "form 3, longer");
  f.t += 10ms;
  EXPECT_TRUE(f.DueAfterQuiet());
}

TEST(FormWatchTest, TheRunsOwnWritesAreNotDueButAnotherSaveDuringTheRunIs) {
  WatchFixture f;
  // The run rewrites the project file: nothing is due.
  f.watch.RunStarting({f.form, f.project});
  WriteBytes(f.project, "project written by the run");
  f.watch.RunEnded({f.project});
  EXPECT_FALSE(f.watch.Due(FormWatch::Clock::now() + 1s));

  // The form is saved while the run is under way: one more run, after the quiet time.
  f.watch.RunStarting({f.form, f.project});
  SaveByRename(f.form, "form saved during the run");
  WriteBytes(f.project, "project written by the run again");
  f.watch.RunEnded({f.project});
  const auto ended = FormWatch::Clock::now();
  EXPECT_FALSE(f.watch.Due(ended));
  EXPECT_TRUE(f.watch.Due(ended + 200ms));
  f.watch.RunStarting({f.form, f.project});
  f.watch.RunEnded({});
  EXPECT_FALSE(f.watch.Due(FormWatch::Clock::now() + 1s)) << "exactly one more run";
}

TEST(FormWatchTest, WatchedFilesAreAbsoluteAndEachOnce) {
  const std::string dir = AbsolutePath("x");
  const std::vector<std::string> files =
      WatchedProjectFiles("x/p.pbm", {AbsolutePath("x/a.pbf"), "x/a.pbf", "x/b.pbf"}, "");
  ASSERT_EQ(files.size(), 3u);
  EXPECT_EQ(files[0], AbsolutePath("x/a.pbf"));
  EXPECT_EQ(files[1], AbsolutePath("x/b.pbf"));
  EXPECT_EQ(files[2], AbsolutePath("x/p.pbm"));
}

TEST(FormWatchTest, TheNoticerPassesWritesOnAndNamesTheirFiles) {
  TempDir dir;
  WriteNoticer noticer(CurrentWrites());
  {
    const UseWriteSink noticing(noticer);
    ASSERT_TRUE(WriteFileAtomic(dir / "CommonFile.pb", "x"));
    ASSERT_TRUE(OpenOrCreate(dir / "Include.pbi"));
  }
  EXPECT_EQ(testing::ReadBytes(dir / "CommonFile.pb"), "x");
  const std::set<std::string> expected = {AbsolutePath(dir / "CommonFile.pb"),
                                          AbsolutePath(dir / "Include.pbi")};
  EXPECT_EQ(noticer.Take(), expected);
  EXPECT_TRUE(noticer.Take().empty());
}

}  // namespace
}  // namespace corvane
