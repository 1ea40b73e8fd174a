// Projects made to harm whoever runs the generator on them, as a downloaded or cloned project can
// be: symlinks planted under Backup/ and in place of the files the run makes alone. Nothing
// outside the project changes, and each refused link is named as a failure.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>

#include "hardening/hardening_util.h"

namespace corvane {
namespace {

using namespace corvane::testing;
namespace fs = std::filesystem;

// Every path below `dir` (directories and links too, nothing followed) with the bytes of its
// regular files and the target of its symlinks: what "nothing changed" compares.
std::map<std::string, std::string> Tree(const std::string& dir) {
  std::map<std::string, std::string> tree;
  for (auto it = fs::recursive_directory_iterator(dir); it != fs::recursive_directory_iterator();
       ++it) {
    const std::string name = fs::relative(it->path(), dir).string();
    const fs::file_status status = it->symlink_status();
    if (fs::is_symlink(status)) {
      tree[name] = "-> " + fs::read_symlink(it->path()).string();
    } else if (fs::is_regular_file(status)) {
      tree[name] = ReadBytes(it->path().string());
    } else {
      tree[name] = "(directory)";
    }
  }
  return tree;
}

constexpr char kRefused[] = ": a symbolic link, which is not followed";

// The user's files outside the project: a key file and a folder of dated folders, as the history
// keeps them, more than it keeps.
void MakeOutside(const std::string& outside) {
  fs::create_directories(outside + "ssh");
  WriteBytes(outside + "ssh/authorized_keys", "ssh-ed25519 AAAA the user's own key\n");
  for (int i = 0; i < 25; ++i) {
    const std::string folder =
        outside + "dated/2020010" + std::to_string(i % 10) + "-00000" + std::to_string(i / 10);
    fs::create_directories(folder);
    WriteBytes(folder + "/photo.pb", "photo " + std::to_string(i));
  }
  fs::create_directories(outside + "folder");
  WriteBytes(outside + "folder/keep.pbi", "keep");
}

TEST(PlantedLinksTest, NothingOutsideTheProjectIsWrittenDeletedOrPruned) {
  struct Case {
    std::string link;     // in the project directory
    std::string target;   // relative to the outside directory
    std::string refused;  // the path the failure names, relative to the project directory
    std::vector<std::string> extra_args;
  };
  const Case cases[] = {
      {"Backup/k.pbi", "ssh/authorized_keys", "Backup/k.pbi", {}},
      {"Backup/k.pbi", "ssh/not_yet_there", "Backup/k.pbi", {}},  // dangling
      {"Backup/History", "dated", "Backup/History", {}},
      {"Backup/Includes", "folder", "Backup/Includes", {}},
      {"Backup", "folder", "Backup", {}},
      {"Catalog", "ssh/authorized_keys", "Catalog", {"--switch", "Multilang=1"}},
      {"Catalog", "ssh/not_yet_there", "Catalog", {"--switch", "Multilang=1"}},
      {"LoadLanguage.pb", "ssh/authorized_keys", "LoadLanguage.pb", {"--switch", "Multilang=1"}},
      {"CommonFile.pb", "ssh/authorized_keys", "CommonFile.pb", {}},
      {"EventMain.pb", "ssh/authorized_keys", "EventMain.pb", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.link + " -> " + c.target);
    TempDir tmp;
    const std::string dir = tmp / "project/";
    const std::string outside = tmp / "outside/";
    ASSERT_TRUE(BuildRenameProject(dir, {.gadgets = 5, .include_lines = 5}));
    // The project carries a source of the name of the planted backup copy.
    WriteBytes(dir + "k.pbi", "; the attacker's key\n");
    MakeOutside(outside);
    fs::remove_all(dir + c.link);
    const std::string target =
        fs::relative(outside + c.target, fs::path(dir + c.link).parent_path());
    fs::create_symlink(target, dir + c.link);
    const auto before = Tree(outside);

    std::vector<std::string> args = {"generate", dir + "project.pbm", "--bind", kRenameBind};
    args.insert(args.end(), c.extra_args.begin(), c.extra_args.end());
    std::string log, errors;
    EXPECT_EQ(RunInProcess(args, &log, &errors), kExitFailures) << log << errors;
    EXPECT_TRUE(log.ends_with("\nReady.\n\n")) << log;
    EXPECT_EQ(Tree(outside), before);
    EXPECT_TRUE(HasLine(errors, "corvane-cli: cannot write " + dir + c.refused + kRefused))
        << errors;
    ASSERT_TRUE(fs::is_symlink(dir + c.link)) << "the link itself was replaced";
    EXPECT_EQ(fs::read_symlink(dir + c.link), target);
  }
}

}  // namespace
}  // namespace corvane
