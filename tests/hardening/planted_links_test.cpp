// Projects made to harm whoever runs the generator on them, as a downloaded or cloned project can
// be: symlinks planted under Backup/ and in place of the files the run makes alone. Nothing
// outside the project changes, and each refused link is named as a failure.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>

#include "cli/dry_run.h"
#include "hardening/hardening_util.h"
#include "platform/fs/fs.h"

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

// The settings file the command line reads, in a folder of the test's own for as long as it lives.
class ScopedConfigHome {
 public:
  explicit ScopedConfigHome(const std::string& dir) {
    const char* old = std::getenv("XDG_CONFIG_HOME");
    if (old != nullptr) old_ = old;
    setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
  }
  ~ScopedConfigHome() {
    if (old_) {
      setenv("XDG_CONFIG_HOME", old_->c_str(), 1);
    } else {
      unsetenv("XDG_CONFIG_HOME");
    }
  }

 private:
  std::optional<std::string> old_;
};

constexpr char kNotUpdated[] = " -> Note: not updated, ";

// A project whose handler file or include file leads out of it, through a link or "../". The file
// outside is changed only once the user allows its folder, on the command line or in the
// settings; before that the run names it, keeps the names and exits 3.
TEST(PlantedLinksTest, FileOutsideTheProjectIsWrittenOnlyInAFolderTheUserAllowed) {
  struct Case {
    const char* what;
    // Moves a file of the project outside (below `outside`) and leaves a way to it; returns the
    // path the run names.
    std::function<std::string(const std::string& dir, const std::string& outside)> plant;
    const char* outside_file;  // below `outside`
    const char* folder;        // the real folder the note names, below `outside`
  };
  const Case cases[] = {
      {"handler file linked outside",
       [](const std::string& dir, const std::string& outside) {
         fs::rename(dir + "EventGadget.pb", outside + "bashrc");
         fs::create_symlink("../outside/bashrc", dir + "EventGadget.pb");
         return dir + "EventGadget.pb";
       },
       "bashrc", ""},
      {"include folder linked outside",
       [](const std::string& dir, const std::string& outside) {
         fs::rename(dir + "lib", outside + "lib");
         fs::create_symlink("../outside/lib", dir + "lib");
         return dir + "lib/Helpers.pbi";
       },
       "lib/Helpers.pbi", "lib/"},
      {"include named with ../",
       [](const std::string& dir, const std::string& outside) {
         fs::rename(dir + "lib/Helpers.pbi", outside + "Helpers.pbi");
         WriteBytes(dir + "Main.pb",
                    ReadBytes(dir + "Main.pb") + "XIncludeFile \"../outside/Helpers.pbi\"\n");
         return dir + "../outside/Helpers.pbi";
       },
       "Helpers.pbi", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir tmp;
    ScopedConfigHome config(tmp / "config");
    const std::string dir = tmp / "project/";
    const std::string outside = tmp / "outside/";
    ASSERT_TRUE(BuildRenameProject(dir, {.gadgets = 5, .include_lines = 5}));
    fs::create_directories(outside);
    const std::string named = c.plant(dir, outside);
    const std::string before = ReadBytes(outside + c.outside_file);
    ASSERT_NE(before.find("#Window_0_Button_0"), std::string::npos);

    std::string log, errors;
    const std::vector<std::string> run = {"generate", dir + "project.pbm", "--bind", kRenameBind};
    EXPECT_EQ(RunInProcess(run, &log, &errors), kExitFailures) << log << errors;
    EXPECT_EQ(ReadBytes(outside + c.outside_file), before);
    const std::string folder = outside + c.folder;
    EXPECT_TRUE(HasLine(log, kNotUpdated + named + " is outside the project (in " + folder +
                                 "); --allow-outside " + folder +
                                 " or the [AllowOutside] group of CV4.INI allows that folder"))
        << log;
    EXPECT_TRUE(HasLine(log, kNoteNamesKept)) << log;
    EXPECT_NE(errors.find("corvane-cli: cannot write "), std::string::npos) << errors;

    // Allowed on the command line: the next run repeats the renames there.
    std::vector<std::string> allowed = run;
    allowed.insert(allowed.end(), {"--allow-outside", tmp / "outside"});
    EXPECT_EQ(RunInProcess(allowed, &log, &errors), kExitReady) << log << errors;
    EXPECT_NE(ReadBytes(outside + c.outside_file).find("#Window_Main_Button_0"), std::string::npos);
    EXPECT_EQ(ReadBytes(outside + c.outside_file).find("#Window_0_Button_0"), std::string::npos);
  }
}

TEST(PlantedLinksTest, FolderAllowedInTheSettingsIsWrittenAndTheProjectFileCannotAllowOne) {
  TempDir tmp;
  ScopedConfigHome config(tmp / "config");
  const std::string dir = tmp / "project/";
  const std::string outside = tmp / "outside/";
  ASSERT_TRUE(BuildRenameProject(dir, {.gadgets = 5, .include_lines = 5}));
  fs::create_directories(outside);
  fs::rename(dir + "EventGadget.pb", outside + "bashrc");
  fs::create_symlink(outside + "bashrc", dir + "EventGadget.pb");
  // A project file that names the folder in the settings' own words allows nothing.
  WriteBytes(dir + "project.pbm",
             ReadBytes(dir + "project.pbm") + "[AllowOutside]\nFolder1 = " + outside + "\n");
  const std::vector<std::string> run = {"generate", dir + "project.pbm", "--bind", kRenameBind};
  std::string log;
  EXPECT_EQ(RunInProcess(run, &log), kExitFailures) << log;

  fs::create_directories(tmp / "config/corvane");
  WriteBytes(tmp / "config/corvane/CV4.INI", "[Path]\n[AllowOutside]\nFolder1 = " + outside + "\n");
  EXPECT_EQ(RunInProcess(run, &log), kExitReady) << log;
  EXPECT_NE(ReadBytes(outside + "bashrc").find("#Window_Main_Button_0"), std::string::npos);
}

// Nothing is created outside the project: not where a dangling link points, not in a folder an
// include's linked folder leads to, not even in a folder the user allowed.
TEST(PlantedLinksTest, MissingFileIsNeverCreatedOutsideTheProject) {
  struct Case {
    const char* what;
    std::function<void(const std::string& dir, const std::string& outside)> plant;
  };
  const Case cases[] = {
      {"dangling handler link",
       [](const std::string& dir, const std::string& outside) {
         fs::remove(dir + "EventGadget.pb");
         fs::create_symlink(outside + "bashrc", dir + "EventGadget.pb");
       }},
      {"include in a linked folder",
       [](const std::string& dir, const std::string& outside) {
         fs::create_directory_symlink(outside, dir + "lnk");
         WriteBytes(dir + "Main.pb", ReadBytes(dir + "Main.pb") + "IncludeFile \"lnk/nologin\"\n");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const bool allowed : {false, true}) {
      TempDir tmp;
      ScopedConfigHome config(tmp / "config");
      const std::string dir = tmp / "project/";
      const std::string outside = tmp / "outside/";
      ASSERT_TRUE(BuildRenameProject(dir, {.gadgets = 5, .include_lines = 5}));
      fs::create_directories(outside);
      c.plant(dir, outside);
      std::vector<std::string> run = {"generate", dir + "project.pbm", "--bind", kRenameBind};
      if (allowed) run.insert(run.end(), {"--allow-outside", outside});
      std::string log, errors;
      EXPECT_EQ(RunInProcess(run, &log, &errors), kExitFailures) << log << errors;
      EXPECT_TRUE(fs::is_empty(outside)) << "created outside the project";
    }
  }
}

// Links that stay inside the project, and a project reached through a linked parent folder, work
// as they always did.
TEST(PlantedLinksTest, LinksThatStayInsideTheProjectAreWritten) {
  TempDir tmp;
  ScopedConfigHome config(tmp / "config");
  const std::string real = tmp / "real/";
  ASSERT_TRUE(BuildRenameProject(real, {.gadgets = 5, .include_lines = 5}));
  fs::create_directories(real + "handlers");
  fs::rename(real + "EventGadget.pb", real + "handlers/EventGadget.pb");
  fs::create_symlink("handlers/EventGadget.pb", real + "EventGadget.pb");
  fs::create_directory_symlink(tmp / "real", tmp / "via");
  std::string log, errors;
  EXPECT_EQ(
      RunInProcess({"generate", tmp / "via/project.pbm", "--bind", kRenameBind}, &log, &errors),
      kExitReady)
      << log << errors;
  EXPECT_NE(ReadBytes(real + "handlers/EventGadget.pb").find("#Window_Main_Button_0"),
            std::string::npos);
  EXPECT_NE(ReadBytes(real + "lib/Helpers.pbi").find("#Window_Main_Button_0"), std::string::npos);
  EXPECT_TRUE(fs::is_symlink(real + "EventGadget.pb"));
}

// A dry run shows what it would change outside the project in a section of its own, under real
// paths; report reads no names from there.
TEST(PlantedLinksTest, DryRunListsFilesOutsideApartAndReportDoesNotReadThem) {
  TempDir tmp;
  ScopedConfigHome config(tmp / "config");
  const std::string dir = tmp / "project/";
  const std::string outside = tmp / "outside/";
  ASSERT_TRUE(BuildRenameProject(dir, {.gadgets = 5, .include_lines = 5}));
  fs::create_directories(outside);
  fs::rename(dir + "lib", outside + "lib");
  fs::create_symlink("../outside/lib", dir + "lib");
  std::string diff, errors;
  EXPECT_EQ(RunInProcess({"generate", dir + "project.pbm", "--bind", kRenameBind, "--diff"}, &diff,
                         &errors),
            kExitCancel)
      << errors;
  const size_t section = diff.find(std::string(kOutsideSection) + "\n");
  ASSERT_NE(section, std::string::npos) << diff;
  EXPECT_LT(diff.find("--- a/Main.pb\n"), section);
  EXPECT_GT(diff.find("--- " + outside + "lib/Helpers.pbi\n+++ " + outside + "lib/Helpers.pbi\n"),
            section);
  EXPECT_TRUE(HasLine(
      errors, "corvane-cli: would change " + outside + "lib/Helpers.pbi, outside the project"))
      << errors;

  std::string out;
  EXPECT_EQ(RunInProcess({"report", dir + "project.pbm"}, &out, &errors), kExitFailures) << out;
  EXPECT_EQ(out.find(outside), std::string::npos) << out;
  EXPECT_NE(errors.find("corvane-cli: not read for names: " + dir + "lib/Helpers.pbi is outside"),
            std::string::npos)
      << errors;
}

std::string PbAnyForm(const std::string& window, const std::string& button) {
  return "Global " + window + "\nGlobal " + button + "\n\nProcedure Open" + window +
         "(x = 0, y = 0, width = 300, height = 120)\n  " + window +
         " = OpenWindow(#PB_Any, x, y, width, height, \"Demo\", #PB_Window_SystemMenu)\n  " +
         button + " = ButtonGadget(#PB_Any, 10, 10, 80, 25, \"Copy\")\nEndProcedure\n";
}

// migrate converts a project as one: another project's form named as ../other/About.pbf and a
// shared include stop it before any file changes, until the user allows their folders.
TEST(PlantedLinksTest, MigrateChangesNothingUntilTheFoldersOutsideAreAllowed) {
  TempDir tmp;
  ScopedConfigHome config(tmp / "config");
  const std::string dir = tmp / "project/";
  fs::create_directories(dir);
  fs::create_directories(tmp / "other");
  fs::create_directories(tmp / "shared");
  WriteBytes(dir + "Form.pbf", PbAnyForm("Window_0", "Button_0"));
  WriteBytes(tmp / "other/About.pbf", PbAnyForm("Window_1", "Button_1"));
  WriteBytes(tmp / "shared/Tools.pbi",
             "Procedure Clear()\n  SetGadgetText(Button_0, \"\")\nEndProcedure\n");
  WriteBytes(dir + "Main.pb", "XIncludeFile \"../shared/Tools.pbi\"\nOpenWindow_0()\n");
  ASSERT_EQ(RunInProcess({"init", dir + "project.pbm", dir + "Form.pbf", tmp / "other/About.pbf"}),
            kExitReady);
  const auto before = Tree(tmp.path());
  std::string out, errors;
  EXPECT_EQ(RunInProcess({"migrate", dir + "project.pbm"}, &out, &errors), kExitFailures)
      << out << errors;
  EXPECT_EQ(Tree(tmp.path()), before);
  EXPECT_TRUE(HasLine(out, kNotUpdated + tmp / "other/About.pbf" + " is outside the project (in " +
                               tmp / "other/" + "); --allow-outside " + tmp / "other/" +
                               " or the [AllowOutside] group of CV4.INI allows that folder"))
      << out;
  EXPECT_NE(errors.find("cannot write " + dir + "../shared/Tools.pbi: outside the project"),
            std::string::npos)
      << errors;

  EXPECT_EQ(RunInProcess({"migrate", dir + "project.pbm", "--allow-outside", tmp / "other",
                          "--allow-outside", tmp / "shared"},
                         &out, &errors),
            kExitReady)
      << out << errors;
  EXPECT_NE(ReadBytes(tmp / "other/About.pbf").find("OpenWindow(#Window_1,"), std::string::npos);
}

// A project can ship the record of an "unfinished migration" under Backup/ that names a file
// outside it, with the stamps that make the recovery roll that file "back" to bytes the project
// brings. Neither generate nor migrate touches it: the recovery names the file and changes nothing.
TEST(PlantedLinksTest, ShippedMigrationRecordNamingAFileOutsideChangesNothing) {
  const char* commands[] = {"generate", "migrate"};
  for (const char* command : commands) {
    SCOPED_TRACE(command);
    TempDir tmp;
    ScopedConfigHome config(tmp / "config");
    const std::string dir = tmp / "project/";
    const std::string outside = tmp / "outside/";
    ASSERT_TRUE(BuildRenameProject(dir, {.gadgets = 2, .include_lines = 2}));
    MakeOutside(outside);
    const std::string key = outside + "ssh/authorized_keys";
    const std::string theirs = "ssh-ed25519 AAAA the attacker's key\n";
    const std::string mine = ReadBytes(key);
    const std::string main_file = dir + "Main.pb";
    const std::string main_bytes = ReadBytes(main_file);
    const auto line = [](const FileStamp& old_stamp, const FileStamp& new_stamp,
                         const std::string& path) {
      char numbers[128];
      std::snprintf(
          numbers, sizeof numbers, "file %lld %016llx %lld %016llx ",
          static_cast<long long>(old_stamp.size), static_cast<unsigned long long>(old_stamp.hash),
          static_cast<long long>(new_stamp.size), static_cast<unsigned long long>(new_stamp.hash));
      return numbers + path + "\n";
    };
    // The key "holds its new content" and Main.pb "its old one": a recovery would roll back.
    const std::string unit = dir + "Backup/Migration/";
    fs::create_directories(unit);
    WriteBytes(unit + "record",
               "corvane replace unit 1\n" + line(StampOf(theirs), StampOf(mine), key) +
                   line(StampOf(main_bytes), StampOf("x"), main_file) + "done 0\n");
    WriteBytes(unit + "old-0", theirs);
    WriteBytes(unit + "new-0", mine);
    WriteBytes(unit + "old-1", main_bytes);
    WriteBytes(unit + "new-1", "x");
    const auto before = Tree(outside);
    std::string out, errors;
    EXPECT_EQ(RunInProcess({command, dir + "project.pbm"}, &out, &errors), kExitFailures);
    EXPECT_EQ(Tree(outside), before);
    EXPECT_EQ(ReadBytes(main_file), main_bytes);
    EXPECT_TRUE(HasLine(out, kNotUpdated + key +
                                 " is outside the project; the record of an unfinished migration "
                                 "in Backup/ names it, and nothing is changed"))
        << out << errors;
  }
}

}  // namespace
}  // namespace corvane
