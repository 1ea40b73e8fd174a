#include "generate/backup.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "generate/update_sources.h"
#include "test_util.h"

namespace corvane {
namespace {

namespace fs = std::filesystem;
using testing::ReadBytes;
using testing::TempDir;
using testing::WriteBytes;

// The names of the history entries, sorted.
std::vector<std::string> Entries(const std::string& history) {
  std::set<std::string> names;
  if (fs::exists(history)) {
    for (const auto& entry : fs::directory_iterator(history)) {
      names.insert(entry.path().filename().string());
    }
  }
  return {names.begin(), names.end()};
}

TEST(BackupHistoryTest, KeepsThePreviousCopiesOnlyWhenTheyDifferFromTheNewestEntry) {
  TempDir dir;
  const std::string history = dir / "Backup/History";
  WriteBytes(dir / "Main.pb", "v1");
  RecordingLog log;

  MakeBackup(dir.path(), log);  // nothing in Backup/ yet: no entry
  EXPECT_TRUE(Entries(history).empty());

  WriteBytes(dir / "Main.pb", "v2");
  MakeBackup(dir.path(), log);  // Backup/ held v1
  ASSERT_EQ(Entries(history).size(), 1u);
  const std::string first = history + "/" + Entries(history)[0];
  EXPECT_EQ(ReadBytes(first + "/Main.pb"), "v1");

  MakeBackup(dir.path(), log);  // Backup/ held v2, which differs from the entry of v1
  MakeBackup(dir.path(), log);  // Backup/ held v2 again, as the newest entry does: no entry
  const std::vector<std::string> entries = Entries(history);
  ASSERT_EQ(entries.size(), 2u);
  // Runs within one second get a numbered name that sorts after the earlier one.
  EXPECT_TRUE(entries[1] == entries[0] + "-1" || entries[1] > entries[0]) << entries[1];
  EXPECT_EQ(ReadBytes(history + "/" + entries[1] + "/Main.pb"), "v2");
  // The history is never copied into itself or into the backup.
  EXPECT_FALSE(fs::exists(history + "/" + entries[1] + "/History"));
  EXPECT_TRUE(log.lines.empty());
}

TEST(BackupHistoryTest, KeepsTheNewestTwentyEntriesAndLeavesForeignFoldersAlone) {
  TempDir dir;
  const std::string history = dir / "Backup/History";
  fs::create_directories(history + "/notes");
  // Numbered names sort by their number, not as text ("-10" after "-9").
  std::vector<std::string> old;
  for (int i = 0; i < 25; ++i) {
    old.push_back(i == 0 ? "20200101-000000" : "20200101-000000-" + std::to_string(i));
    fs::create_directory(history + "/" + old.back());
  }
  WriteBytes(dir / "Backup/Main.pb", "state");
  std::vector<FsFailure> failures;

  ASSERT_TRUE(KeepBackupHistory(dir / "Backup", failures));
  EXPECT_TRUE(failures.empty());
  const std::vector<std::string> entries = Entries(history);
  EXPECT_EQ(entries.size(), 21u);  // 20 entries and "notes"
  EXPECT_TRUE(fs::exists(history + "/notes"));
  for (int i = 0; i < 6; ++i) EXPECT_FALSE(fs::exists(history + "/" + old[i])) << old[i];
  for (int i = 6; i < 25; ++i) EXPECT_TRUE(fs::exists(history + "/" + old[i])) << old[i];
}

TEST(BackupHistoryTest, IncludeCopiesArePartOfTheKeptState) {
  TempDir dir;
  const std::string backup = dir / "Backup";
  fs::create_directories(dir / "lib");
  WriteBytes(dir / "lib/x.pbi", "library");
  ASSERT_TRUE(BackUpIncludeFile(backup, dir / "lib/x.pbi"));
  const std::string name = IncludeBackupName(dir / "lib/x.pbi");
  EXPECT_EQ(ReadBytes(backup + "/Includes/" + name), "library");

  std::vector<FsFailure> failures;
  ASSERT_TRUE(BackUpFiles(backup, {dir / "lib/x.pbi"}, failures));
  ASSERT_EQ(Entries(backup + "/History").size(), 1u);
  const std::string entry = backup + "/History/" + Entries(backup + "/History")[0];
  EXPECT_EQ(ReadBytes(entry + "/Includes/" + name), "library");
  EXPECT_EQ(ReadBytes(backup + "/x.pbi"), "library");
}

TEST(BackupHistoryTest, IncludeBackupNameReplacesEverySlash) {
  EXPECT_EQ(IncludeBackupName("/home/me/lib/x.pbi"), "_home_me_lib_x.pbi");
  EXPECT_EQ(IncludeBackupName("/p/../lib/./x.pbi"), "_lib_x.pbi");
}

// Paths that a plain "/" to "_" would give one name keep names of their own.
TEST(BackupHistoryTest, IncludeBackupNamesNeverCollide) {
  const struct {
    std::string path;
    std::string name;
  } cases[] = {
      {"/p/a_b/c.pbi", "_p_a%5Fb_c.pbi"},     {"/p/a/b_c.pbi", "_p_a_b%5Fc.pbi"},
      {"/p/a_/b.pbi", "_p_a%5F_b.pbi"},       {"/p/a/_b.pbi", "_p_a_%5Fb.pbi"},
      {"/p/a%5Fb/c.pbi", "_p_a%255Fb_c.pbi"}, {"C:/lib/x.pbi", "_C%3A_lib_x.pbi"},
      {"/p/a%3Ab/c.pbi", "_p_a%253Ab_c.pbi"},
  };
  std::set<std::string> names;
  for (const auto& c : cases) {
    EXPECT_EQ(IncludeBackupName(c.path), c.name) << c.path;
    names.insert(IncludeBackupName(c.path));
  }
  EXPECT_EQ(names.size(), std::size(cases));

  // Too long for a file name: still one name per path, and the file's own name stays readable.
  const std::string deep = "/" + std::string(200, 'd') + "/" + std::string(100, 'e');
  const std::string a = IncludeBackupName(deep + "/x_1.pbi");
  const std::string b = IncludeBackupName(deep + "/x/1.pbi");
  EXPECT_LE(a.size(), 255u);
  EXPECT_NE(a, b);
  EXPECT_TRUE(a.ends_with("_x%5F1.pbi")) << a;
}

// Neither a writer's temporary file left by a killed run nor a symlink in Backup/ is part of a
// kept state: the history holds copies of the backup's own files only.
TEST(BackupHistoryTest, KeptStateLeavesOutTemporaryFilesAndSymlinks) {
  TempDir dir;
  const std::string backup = dir / "Backup";
  fs::create_directories(backup);
  WriteBytes(backup + "/Main.pb", "state");
  WriteBytes(backup + "/.Main.pb.corvane-7b-0-1a2b", "half a copy");
  WriteBytes(dir / "secret", "the user's");
  std::error_code no_links;  // where links cannot be made, the temporary file is the case
  fs::create_symlink("../secret", backup + "/secret.pb", no_links);
  std::vector<FsFailure> failures;
  ASSERT_TRUE(KeepBackupHistory(backup, failures));
  ASSERT_EQ(Entries(backup + "/History").size(), 1u);
  const std::string entry = backup + "/History/" + Entries(backup + "/History")[0];
  EXPECT_EQ(Entries(entry), std::vector<std::string>{"Main.pb"});
}

}  // namespace
}  // namespace corvane
