/*
 * Tests the project commands (new, load, save, save as, and the common-file list commands) inside
 * the running program, through AppFixture's headless toolkit. Each test queues the answers its
 * message boxes and file requesters will get, then calls the command. It then checks the
 * common-file list, the project state fields, the status bar, the file written, and the recorded
 * messages and requesters. A command that could lose changes first asks whether to save. On an
 * unnamed project, yes leads to the save-as requester, and a requester with no queued answer
 * counts as cancelled, which stops the command. Save As and the list commands are also run from
 * parameter tables.
 */
#include "project/project_commands.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/settings.h"
#include "app_test_util.h"
#include "platform/fs/fs.h"

namespace corvane {
namespace {

using testing::AppFixture;
using testing::Do;
using testing::Exists;
using testing::ReadBytes;
using testing::WriteBytes;

// The filter the project requesters get: the label before the |, the pattern after it.
constexpr TextView kPattern = U"Project (*.pbm)|*.pbm";

// The commands run inside the started program (main window, status bar, settings loaded).
class ProjectCommandsTest : public ::testing::Test {
 protected:
  // Runs body as the only step of the started program, so the commands find the main window,
  // status bar and loaded settings.
  void Inside(std::function<void()> body) { f.Run({Do(std::move(body))}); }

  Text Path(const std::string& name) { return FromUtf8(f.dir / name); }
  // A named project with one common file, as after loading it.
  void MakeNamedProject(const Text& path) {
    f.tk.AppendListItem(kGadgetCommonFiles, U"/src/Form.pb");
    f.state.ProjectFile = path;
    // ProjectSaved 1 marks the project as unchanged. Tests that want the save question set it to 0
    // afterwards.
    f.state.ProjectHasFile = 1;
    f.state.ProjectSaved = 1;
  }
  const RequesterRecord& LastRequester() { return f.tk.Requesters().back(); }

  AppFixture f;
};

TEST_F(ProjectCommandsTest, NewOnModifiedUnnamedProjectWithCancelledSaveAsKeepsEverything) {
  Inside([&] {
    f.tk.AppendListItem(kGadgetCommonFiles, U"/src/Form.pb");
    f.model.ListOldWindowID = {U"Window_0"};
    f.state.ProjectSaved = 0;
    f.tk.QueueMessageAnswer(MessageResult::kYes);  // save? yes; the save-as requester is cancelled
    ProjectNew(f.app);
    EXPECT_EQ(f.Items(kGadgetCommonFiles), std::vector<Text>{U"/src/Form.pb"});
    EXPECT_EQ(ToTexts(f.model.ListOldWindowID), std::vector<Text>{U"Window_0"});
    // The fixture's unnamed project is called project.pbm. The name, the list and the old window
    // IDs all stay, with ProjectSaved still 0, because the cancelled save-as stops the new
    // project.
    EXPECT_EQ(f.state.ProjectFile, U"project.pbm");
    EXPECT_EQ(f.state.ProjectSaved, 0);
  });
  ASSERT_EQ(f.tk.Messages().size(), 1u);
  EXPECT_EQ(f.tk.Messages()[0].title, U"Frage");
  EXPECT_EQ(f.tk.Messages()[0].text, U"Aktuelles Projekt speichern?");
  EXPECT_EQ(f.tk.Messages()[0].buttons, MessageButtons::kYesNo);
  EXPECT_EQ(LastRequester().kind, RequesterKind::kSaveFile);
}

// Yes saves, No discards, and a question put away (Esc, close box) cancels the command: the
// program stays as it was. The buttons say what they do.
TEST(SaveQuestionTest, ClosedWithoutAnAnswerCancelsTheCommand) {
  // goes_on: the new project replaced the old one. written: the named file exists afterwards.
  const struct {
    const char* name;
    MessageResult answer;
    bool goes_on;
    bool written;
  } cases[] = {{"yes", MessageResult::kYes, true, true},
               {"no", MessageResult::kNo, true, false},
               {"closed", MessageResult::kCancel, false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh fixture for each case keeps the message count at exactly one.
    AppFixture f;
    const Text path = FromUtf8(f.dir / "named.pbm");
    f.Run({Do([&] {
      f.tk.AppendListItem(kGadgetCommonFiles, U"/src/Form.pb");
      f.state.ProjectFile = path;
      f.state.ProjectHasFile = 1;
      // A non-default switch shows whether the new project reset the switches.
      f.state.switches.SwitchMultilang = 1;
      f.state.ProjectSaved = 0;
      f.tk.QueueMessageAnswer(c.answer);
      ProjectNew(f.app);
      EXPECT_EQ(f.Items(kGadgetCommonFiles).empty(), c.goes_on);
      // Unbekannt.pbm is the name a new project is given.
      EXPECT_EQ(f.state.ProjectFile, c.goes_on ? U"Unbekannt.pbm" : path);
      EXPECT_EQ(f.state.ProjectSaved, c.goes_on ? 1 : 0);
      EXPECT_EQ(f.state.switches.SwitchMultilang, c.goes_on ? 0 : 1);
    })});
    EXPECT_EQ(Exists(ToUtf8(path)), c.written);
    ASSERT_EQ(f.tk.Messages().size(), 1u);
    const MessageRecord& question = f.tk.Messages()[0];
    EXPECT_EQ(question.text, U"Aktuelles Projekt speichern?");
    EXPECT_EQ(question.labels.yes, U"&Save");
    EXPECT_EQ(question.labels.no, U"&Don't Save");
  }
}

TEST_F(ProjectCommandsTest, NewAfterNoClearsTheProject) {
  Inside([&] {
    f.tk.AppendListItem(kGadgetCommonFiles, U"/src/Form.pb");
    f.tk.AppendListItem(kGadgetLog, U"Ready.");
    // Fills each list of the model so the test can check that ProjectNew empties all of them.
    f.model.LinesProject = {U"[FILES]"};
    f.model.ListOldGadgetID = {U"Window_0_Button"};
    f.model.ListReplace = {{U"a", U"b", 6}};
    f.state.switches.SwitchMultilang = 1;
    f.state.ProjectSaved = 0;
    f.tk.QueueMessageAnswer(MessageResult::kNo);
    ProjectNew(f.app);
    EXPECT_TRUE(f.Items(kGadgetCommonFiles).empty());
    EXPECT_TRUE(f.Items(kGadgetLog).empty());
    EXPECT_TRUE(f.model.LinesProject.empty());
    EXPECT_TRUE(f.model.ListOldGadgetID.empty());
    EXPECT_TRUE(f.model.ListReplace.empty());
    EXPECT_EQ(f.state.ProjectFile, U"Unbekannt.pbm");
    EXPECT_EQ(f.Status(), U"Unbekannt.pbm");
    EXPECT_EQ(f.state.ProjectHasFile, 0);
    EXPECT_EQ(f.state.ProjectSaved, 1);
    // A new project starts with the default switches, not the last project's.
    EXPECT_EQ(f.state.switches.SwitchMultilang, 0);
    // SwitchParend is 1 by default, so the reset sets switches to their defaults rather than just
    // clearing them.
    EXPECT_EQ(f.state.switches.SwitchParend, 1);
  });
}

TEST_F(ProjectCommandsTest, SavePromptYesWritesANamedProjectToItsFile) {
  const Text path = Path("named.pbm");
  Inside([&] {
    MakeNamedProject(path);
    f.state.ProjectSaved = 0;
    f.tk.QueueMessageAnswer(MessageResult::kYes);
    // A named project is written to its own file, and the call returns 1.
    EXPECT_EQ(QuerySaveProject(f.app), 1);
    EXPECT_EQ(f.state.ProjectSaved, 1);
  });
  EXPECT_NE(ReadBytes(ToUtf8(path)).find("/src/Form.pb\n"), std::string::npos);
  // No requester is shown, since the project already has a file name.
  EXPECT_TRUE(f.tk.Requesters().empty());
}

TEST_F(ProjectCommandsTest, LoadReadsTheChosenProject) {
  const std::string project = f.dir / "sub/app.pbm";
  std::filesystem::create_directory(f.dir / "sub");
  // [FILES] fills the common-file list, [SWITCH] the switches and [WINDOW] ListOldWindowID.
  WriteBytes(project, "[FILES]\n/src/A.pb\n/src/B.pb\n\n[SWITCH]\nUtf8=0\n\n[WINDOW]\nWindow_0\n");
  Inside([&] {
    f.tk.AppendListItem(kGadgetLog, U"old line");
    f.state.LastPath = FromUtf8(f.dir.path());
    f.tk.QueueOpenAnswer({FromUtf8(project)});
    ProjectLoad(f.app);
    EXPECT_EQ(f.Items(kGadgetCommonFiles), (std::vector<Text>{U"/src/A.pb", U"/src/B.pb"}));
    EXPECT_TRUE(f.Items(kGadgetLog).empty());
    EXPECT_EQ(ToTexts(f.model.ListOldWindowID), std::vector<Text>{U"Window_0"});
    EXPECT_EQ(f.state.switches.SwitchUtf8, 0);
    EXPECT_EQ(f.state.ProjectFile, FromUtf8(project));
    EXPECT_EQ(f.Status(), FromUtf8(project));
    // LastPath becomes the folder of the chosen file, with its trailing separator.
    EXPECT_EQ(f.state.LastPath, FromUtf8(f.dir / "sub/"));
    EXPECT_EQ(f.state.ProjectHasFile, 1);
  });
  const RequesterRecord& requester = LastRequester();
  EXPECT_EQ(requester.kind, RequesterKind::kOpenFile);
  EXPECT_EQ(requester.title, U"Load project");
  EXPECT_EQ(requester.pattern, kPattern);
  EXPECT_EQ(requester.default_text, FromUtf8(f.dir.path()));
  EXPECT_FALSE(requester.multiple);
}

TEST_F(ProjectCommandsTest, LoadCancelledOrUnreadable) {
  Inside([&] {
    MakeNamedProject(U"/old/project.pbm");
    ProjectLoad(f.app);  // no answer queued: cancelled
    EXPECT_EQ(f.Items(kGadgetCommonFiles), std::vector<Text>{U"/src/Form.pb"});

    // A missing file empties the project and shows a box with the system's reason.
    f.tk.QueueOpenAnswer({Path("missing.pbm")});
    ProjectLoad(f.app);
    // The project is empty and unnamed; the file name and the status bar stay.
    EXPECT_TRUE(f.Items(kGadgetCommonFiles).empty());
    EXPECT_EQ(f.state.ProjectHasFile, 0);
    EXPECT_EQ(f.state.ProjectFile, U"/old/project.pbm");
    EXPECT_EQ(f.Status(), kNoProjectStatus);
    // A failed load leaves LastPath empty.
    EXPECT_TRUE(f.state.LastPath.empty());
  });
  ASSERT_EQ(f.tk.Messages().size(), 1u);
  EXPECT_EQ(f.tk.Messages()[0].title, U"UserGadgetList");
  EXPECT_EQ(f.tk.Messages()[0].text, U"Cannot read the project file " + Path("missing.pbm") +
                                         U":\nNo such file or directory");
}

TEST_F(ProjectCommandsTest, LoadOnModifiedProjectAsksFirst) {
  Inside([&] {
    f.tk.AppendListItem(kGadgetCommonFiles, U"/src/Form.pb");
    f.state.ProjectSaved = 0;
    f.tk.QueueMessageAnswer(MessageResult::kYes);  // unnamed: the save-as requester is cancelled
    ProjectLoad(f.app);
  });
  ASSERT_EQ(f.tk.Requesters().size(), 1u);
  // Since the save was cancelled, the load requester is never opened.
  EXPECT_EQ(f.tk.Requesters()[0].kind, RequesterKind::kSaveFile);  // no load requester
}

struct SaveAsCase {
  const char* name;
  const char* chosen;    // relative to the temp dir
  const char* existing;  // "" none, "file" or "dir" of the stored name
  MessageResult answer;
  // The value ProjectSaveAs returns: 1 when stored, 0 when not.
  int result;
  const char* stored;  // the project's path afterwards, relative to the temp dir
};

class SaveAsTest : public ProjectCommandsTest, public ::testing::WithParamInterface<SaveAsCase> {};

TEST_P(SaveAsTest, StoresTheChosenPath) {
  const SaveAsCase& c = GetParam();
  const std::string stored = f.dir / c.stored;
  // Only an existing file brings the overwrite question; a folder of that name does not, so no
  // answer is queued for it.
  if (std::string(c.existing) == "file") WriteBytes(stored, "");
  if (std::string(c.existing) == "dir") std::filesystem::create_directory(stored);
  const bool asks = std::string(c.existing) == "file";
  int result = -1;
  Inside([&] {
    f.tk.AppendListItem(kGadgetCommonFiles, U"/src/Form.pb");
    f.state.ProjectSaved = 0;
    // The requester returns chosen. Without an extension .pbm is added (app gives app.pbm), while
    // another extension such as app.txt is kept.
    f.tk.QueueSaveAnswer(Path(c.chosen));
    if (asks) f.tk.QueueMessageAnswer(c.answer);
    result = ProjectSaveAs(f.app);
  });
  EXPECT_EQ(result, c.result);
  if (asks) {
    ASSERT_FALSE(f.tk.Messages().empty());
    EXPECT_EQ(f.tk.Messages()[0].title, U"Frage");
    EXPECT_EQ(f.tk.Messages()[0].text, U"Datei überschreiben?");
  }
  if (c.result == 1) {
    EXPECT_EQ(f.state.ProjectFile, FromUtf8(stored));
    EXPECT_EQ(f.Status(), FromUtf8(stored));
    EXPECT_EQ(f.state.LastPath, FromUtf8(f.dir.path()));
    EXPECT_EQ(f.state.ProjectHasFile, 1);
    // rfind at position 0 checks that the file starts with the [FILES] section listing the form.
    EXPECT_EQ(ReadBytes(stored).rfind("[FILES]\n/src/Form.pb\n\n", 0), 0u);
  } else {
    EXPECT_EQ(f.state.ProjectFile, U"project.pbm");
    EXPECT_EQ(f.state.ProjectHasFile, 0);
    // A refused overwrite leaves the existing empty file unchanged.
    if (std::string(c.existing) == "file") {
      EXPECT_EQ(ReadBytes(stored), "");
    }
  }
}

// OverwriteNo and OverwriteClosed choose app, which names the existing file only once .pbm is
// added, so the question is about the final name. Each case is named by its name field.
INSTANTIATE_TEST_SUITE_P(
    Cases, SaveAsTest,
    ::testing::Values(
        SaveAsCase{"NoExtension", "app", "", MessageResult::kNo, 1, "app.pbm"},
        SaveAsCase{"OtherExtension", "app.txt", "", MessageResult::kNo, 1, "app.txt"},
        SaveAsCase{"OverwriteYes", "app.pbm", "file", MessageResult::kYes, 1, "app.pbm"},
        SaveAsCase{"OverwriteNo", "app", "file", MessageResult::kNo, 0, "app.pbm"},
        // Esc or the close box: not overwritten.
        SaveAsCase{"OverwriteClosed", "app", "file", MessageResult::kCancel, 0, "app.pbm"},
        // A directory of that name is not asked about; writing to it fails.
        SaveAsCase{"Directory", "app.pbm", "dir", MessageResult::kNo, 0, "app.pbm"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProjectCommandsTest, SaveAsStartsAtLastPathWithTheProjectsName) {
  Inside([&] {
    f.state.LastPath = U"/work/";
    f.state.ProjectFile = U"/elsewhere/app.pbm";
    EXPECT_EQ(ProjectSaveAs(f.app), 0);  // cancelled
  });
  EXPECT_EQ(LastRequester().title, U"Save project");
  EXPECT_EQ(LastRequester().pattern, kPattern);
  // The default text is LastPath followed by the current project's file name, /work/ plus app.pbm.
  // The project's own folder /elsewhere/ is not used.
  EXPECT_EQ(LastRequester().default_text, U"/work/app.pbm");
}

// The list kept a relative entry as read, so "Save As" into another directory stored it relative
// to the new place, where the form is not, and the next run there generated from nothing.
TEST_F(ProjectCommandsTest, SaveAsIntoAnotherDirectoryKeepsNamingTheSameFiles) {
  std::filesystem::create_directory(f.dir / "a");
  std::filesystem::create_directory(f.dir / "b");
  WriteBytes(f.dir / "a/app.pbm", "[FILES]\nForm.pbf\n\n");
  const Text form = FromUtf8(f.dir / "a/Form.pbf");
  Inside([&] {
    f.tk.QueueOpenAnswer({FromUtf8(f.dir / "a/app.pbm")});
    ProjectLoad(f.app);
    // The relative Form.pbf is listed resolved against the loaded project's folder a/.
    EXPECT_EQ(f.Items(kGadgetCommonFiles), std::vector<Text>{form});
    f.tk.QueueSaveAnswer(Path("b/app.pbm"));
    EXPECT_EQ(ProjectSaveAs(f.app), 1);
  });
  // The copy in b/ names the form by its full path, so it still points at a/Form.pbf.
  EXPECT_EQ(ReadBytes(f.dir / "b/app.pbm").rfind("[FILES]\n" + ToUtf8(form) + "\n\n", 0), 0u);
}

TEST_F(ProjectCommandsTest, SaveAsWithEmptyListWritesNothing) {
  int result = -1;
  Inside([&] {
    f.tk.QueueSaveAnswer(Path("app"));
    result = ProjectSaveAs(f.app);
  });
  // With an empty list, nothing is written, no box is shown and the name stays.
  EXPECT_EQ(result, 0);
  EXPECT_FALSE(Exists(f.dir / "app.pbm"));
  EXPECT_EQ(f.state.ProjectFile, U"project.pbm");
  EXPECT_TRUE(f.tk.Messages().empty());
}

TEST_F(ProjectCommandsTest, SaveWritesANamedProjectOrAsksForAName) {
  const Text path = Path("named.pbm");
  Inside([&] {
    // An unnamed project opens the save-as requester, which gets no answer and so is cancelled.
    ProjectSave(f.app);  // unnamed
    EXPECT_EQ(LastRequester().kind, RequesterKind::kSaveFile);
    MakeNamedProject(path);
    ProjectSave(f.app);
  });
  // Only one requester in all, because the named save writes without asking.
  EXPECT_EQ(f.tk.Requesters().size(), 1u);
  EXPECT_TRUE(Exists(ToUtf8(path)));
}

TEST_F(ProjectCommandsTest, CommonAddAppendsEveryChosenFile) {
  Inside([&] {
    f.state.LastPath = U"/start/";
    CommonAdd(f.app);  // cancelled: nothing changes
    EXPECT_EQ(f.state.ProjectSaved, 1);
    EXPECT_EQ(f.state.LastPath, U"/start/");
    // One answer is queued for each of the two calls that follow. Duplicates are kept, so One.pb
    // ends up listed twice.
    f.tk.QueueOpenAnswer({U"/a/One.pb", U"/b/Two.pbf"});
    f.tk.QueueOpenAnswer({U"/a/One.pb"});
    CommonAdd(f.app);
    CommonAdd(f.app);
  });
  EXPECT_EQ(f.Items(kGadgetCommonFiles),
            (std::vector<Text>{U"/a/One.pb", U"/b/Two.pbf", U"/a/One.pb"}));
  // LastPath becomes the folder of the files chosen last.
  EXPECT_EQ(f.state.LastPath, U"/a/");
  EXPECT_EQ(f.state.ProjectSaved, 0);
  // The first requester, the cancelled one, shows the title, pattern, start folder and multiple
  // choice that Common Add uses.
  const RequesterRecord& requester = f.tk.Requesters()[0];
  EXPECT_EQ(requester.title, U"Commonfile");
  EXPECT_EQ(requester.pattern, U"Common|*.pb*|Alle Dateien|*.*");
  EXPECT_EQ(requester.default_text, U"/start/");
  EXPECT_TRUE(requester.multiple);
}

// A form saved under the name of a file the run writes would be overwritten by it, and the project
// file is no form: neither is added, and a box names them; the other files chosen with them are.
TEST_F(ProjectCommandsTest, CommonAddRefusesTheFilesARunWritesAndTheProjectFile) {
  // CommonFile.pb in the project folder has the name of a file the run writes.
  WriteBytes(f.dir / "CommonFile.pb", "Procedure OpenWindow_0()\nEndProcedure\n");
  WriteBytes(f.dir / "Form.pbf", "");
  WriteBytes(f.dir / "app.pbm", "[FILES]\n");
  WriteBytes(f.dir / "other.pbm", "[FILES]\n");
  std::filesystem::create_directory(f.dir / "forms");
  WriteBytes(f.dir / "forms/EventMain.pb", "");  // another directory: not a file of the run
  Inside([&] {
    MakeNamedProject(Path("app.pbm"));
    f.tk.ClearList(kGadgetCommonFiles);
    // forms/../app.pbm is the project file written another way, and it is still refused.
    // EventMain.pb under forms is outside the project folder, so it is added.
    f.tk.QueueOpenAnswer({Path("CommonFile.pb"), Path("Form.pbf"), Path("forms/../app.pbm"),
                          Path("forms/EventMain.pb")});
    CommonAdd(f.app);
  });
  // The requester lists none of them; a name typed into it is still refused.
  const FileOffer& offered = f.tk.Requesters().back().offered;
  ASSERT_TRUE(offered);
  // The offer filter hides CommonFile.pb, EventMain.pb and app.pbm in the project folder. It lets
  // another .pbm, the form, and files in other folders through.
  EXPECT_FALSE(offered(Path("CommonFile.pb")));
  EXPECT_FALSE(offered(Path("EventMain.pb")));
  EXPECT_FALSE(offered(Path("app.pbm")));
  EXPECT_TRUE(offered(Path("other.pbm")));
  EXPECT_TRUE(offered(Path("Form.pbf")));
  EXPECT_TRUE(offered(Path("forms/EventMain.pb")));
  EXPECT_EQ(f.Items(kGadgetCommonFiles),
            (std::vector<Text>{Path("Form.pbf"), Path("forms/EventMain.pb")}));
  ASSERT_EQ(f.tk.Messages().size(), 1u);
  // Both refusals share one box, each with its reason and the names refused.
  EXPECT_EQ(f.tk.Messages()[0].text,
            U"Not added: a generation run would overwrite it with generated code.\n" +
                Path("CommonFile.pb") +
                U" (the CommonFile.pb the run writes)\n\nSave the form "
                U"under another name.\n\nNot added: the project file itself is no form; add the "
                U"forms it lists.\n" +
                Path("forms/../app.pbm"));
}

// "Project Load" and "Common Add" open in LastPath; while it is empty after a start that reopened
// the last project, in that project's folder, and LastPath stays empty until a file is chosen.
TEST_F(ProjectCommandsTest, RequestersStartInTheProjectFolderWhileLastPathIsEmpty) {
  struct Case {
    const char* what;
    Text last_path;
    bool named;
    Text expected;
  };
  // With a project open and LastPath empty, the requesters start in the project's folder; with no
  // project file they start with empty text.
  const std::vector<Case> cases = {
      {"reopened project", U"", true, Path("")},
      {"a folder chosen before", U"/chosen/", true, U"/chosen/"},
      {"no project file", U"", false, U""},
  };
  Inside([&] {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      f.tk.ClearList(kGadgetCommonFiles);
      f.state.ProjectHasFile = 0;
      if (c.named) MakeNamedProject(Path("app.pbm"));
      f.state.LastPath = c.last_path;
      // Both requesters are cancelled, so only their default text is recorded.
      ProjectLoad(f.app);  // cancelled
      CommonAdd(f.app);    // cancelled
      ASSERT_GE(f.tk.Requesters().size(), 2u);
      // end()[-2] is the load requester and end()[-1] the Common Add requester of this case.
      EXPECT_EQ(f.tk.Requesters().end()[-2].default_text, c.expected);
      EXPECT_EQ(f.tk.Requesters().end()[-1].default_text, c.expected);
      // Opening a requester does not copy its folder into LastPath.
      EXPECT_EQ(f.state.LastPath, c.last_path);
    }
  });
}

struct ListCommandCase {
  const char* name;
  // The command under test; its return value is not checked.
  int (*command)(App&);
  // The index selected before the command; -1 means no selection.
  int selected;
  std::vector<Text> expected;
  // The expected ProjectSaved afterwards.
  int saved;
};

class ListCommandTest : public ProjectCommandsTest,
                        public ::testing::WithParamInterface<ListCommandCase> {};

TEST_P(ListCommandTest, ChangesTheCommonFileList) {
  const ListCommandCase& c = GetParam();
  Inside([&] {
    for (const char32_t* item : {U"A", U"B", U"C"})
      f.tk.AppendListItem(kGadgetCommonFiles, Text(item));
    f.tk.SelectListItem(kGadgetCommonFiles, c.selected);
    c.command(f.app);
  });
  EXPECT_EQ(f.Items(kGadgetCommonFiles), c.expected);
  EXPECT_EQ(f.state.ProjectSaved, c.saved);
  // After CommonFirst, no item is selected.
  if (c.command == CommonFirst) {
    EXPECT_EQ(f.tk.GetListSelected(kGadgetCommonFiles), -1);
  }
}

// CommonFirst moves the selected item to the top (C at index 2 gives C, A, B). On the first item
// the list is unchanged, yet ProjectSaved still drops to 0. With nothing selected, neither command
// changes anything.
INSTANTIATE_TEST_SUITE_P(
    Cases, ListCommandTest,
    ::testing::Values(ListCommandCase{"DeleteSelected", CommonDelete, 1, {U"A", U"C"}, 0},
                      ListCommandCase{"DeleteNone", CommonDelete, -1, {U"A", U"B", U"C"}, 1},
                      ListCommandCase{"FirstLast", CommonFirst, 2, {U"C", U"A", U"B"}, 0},
                      ListCommandCase{"FirstOnFirst", CommonFirst, 0, {U"A", U"B", U"C"}, 0},
                      ListCommandCase{"FirstNone", CommonFirst, -1, {U"A", U"B", U"C"}, 1}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace corvane
