#include "app/convert_forms.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "app/application.h"
#include "app/main_window.h"
#include "app/numbers.h"
#include "app_test_util.h"
#include "platform/fs/fs.h"

namespace corvane {
namespace {

using testing::AppFixture;
using testing::Do;
using testing::Exists;
using testing::ReadBytes;
using testing::Step;
using testing::TempDir;
using testing::WriteBytes;

// A form as today's designer writes it, with #PB_Any objects, and a main program of the user's
// that includes the generated common file; line 5 of Main.pb assigns a variable, which the
// conversion leaves alone.
const std::string kForm =
    "; Form Designer for PureBasic - 6.20\r\n"
    "\r\n"
    "Global Window_0\r\n"
    "\r\n"
    "Global Button_0, String_0\r\n"
    "\r\n"
    "Procedure OpenWindow_0(x = 0, y = 0, width = 300, height = 120)\r\n"
    "  Window_0 = OpenWindow(#PB_Any, x, y, width, height, \"Demo\", #PB_Window_SystemMenu)\r\n"
    "  Button_0 = ButtonGadget(#PB_Any, 10, 10, 80, 25, \"Copy\")\r\n"
    "  String_0 = StringGadget(#PB_Any, 100, 10, 180, 25, \"\")\r\n"
    "EndProcedure\r\n";

const std::string kMain =
    "XIncludeFile \"CommonFile.pb\"\n"
    "IncludeFile \"Tools.pbi\"\n"
    "Open_Window_0()\n"
    "DisableGadget(Button_0, 1)\n"
    "String_0 = 0\n";

const std::string kTools = "Procedure Clear()\n  SetGadgetText(String_0, \"\")\nEndProcedure\n";

const std::string kProject =
    "[FILES]\nForm.pbf\n\n[SWITCH]\nParend=0\nUtf8=0\n\n[WINDOW]\n\n[MENU]\n\n[MENUITEM]\n\n"
    "[STATUSBAR]\n\n[TOOLBAR]\n\n[GADGET]\n\n";

constexpr TextView kStopLine = U" -> Error: Find OpenWindow with '#PB_Any', Not supported. Stop!";
// After a No, the log points to the menu item that converts the forms later.
constexpr TextView kDeclinedNote =
    U" -> Note: the forms stay as they are; \"Action > Convert #PB_Any Forms...\" converts them "
    U"to constants whenever you choose, then run again";

// The project above in a temporary directory, with the program that opens it.
struct FormProject {
  FormProject() {
    WriteBytes(f.dir / "Form.pbf", kForm);
    WriteBytes(f.dir / "Main.pb", kMain);
    WriteBytes(f.dir / "Tools.pbi", kTools);
    WriteBytes(f.dir / "project.pbm", kProject);
    f.app.arguments = {f.dir / "project.pbm"};
  }

  Text Path(const std::string& name) { return FromUtf8(f.dir / name); }
  std::vector<Text> Log() { return f.Items(kGadgetLog); }
  size_t CountInLog(TextView line) {
    const std::vector<Text> log = Log();
    return static_cast<size_t>(std::count(log.begin(), log.end(), line));
  }
  bool Unchanged() {
    return ReadBytes(f.dir / "Form.pbf") == kForm && ReadBytes(f.dir / "Main.pb") == kMain &&
           ReadBytes(f.dir / "Tools.pbi") == kTools && !Exists(f.dir / "Backup");
  }
  // The run has ended `count` times, the last time with `last_line`.
  Step RunsEnded(size_t count, TextView last_line) {
    return [this, count, last_line] {
      std::vector<Text> log = Log();
      if (!log.empty() && log.back() == kDeclinedNote) log.pop_back();
      return !f.app.run_active && log.size() >= 2 && log.back().empty() &&
             log.end()[-2] == last_line && CountInLog(U"Ready.") + CountInLog(U"Cancel.") == count;
    };
  }
  Step StartRun() {
    return Do([this] { ASSERT_TRUE(f.tk.ChooseMenuItem(kWindowMain, kMenuStartGenerate)); });
  }
  Step ClickStart() {
    return Do([this] { ASSERT_TRUE(f.tk.ClickGadget(kGadgetStart)); });
  }
  std::vector<Text> ConversionLines() {
    return {
        U" -> Note: converted: " + Path("Main.pb"),
        U" -> Note: converted: " + Path("Tools.pbi"),
        U" -> Note: converted: " + Path("Form.pbf"),
        U" -> Note: " + Path("Main.pb") +
            U":5: String_0 = 0: left as it is (the variable is assigned), convert it by hand",
    };
  }
  // The conversion's lines in the log, in order, right after the stopped run's last lines.
  void ExpectConversionLogged() {
    const std::vector<Text> log = Log();
    const auto at = std::find(log.begin(), log.end(), U"Cancel.") + 1;
    ASSERT_LT(at, log.end());
    EXPECT_EQ(*at, U"");
    const std::vector<Text> expected = ConversionLines();
    ASSERT_GE(log.end() - at, static_cast<std::ptrdiff_t>(expected.size() + 2));
    // The note names the history entry that holds the files as they were: the run after the
    // conversion replaces the copies in Backup/ itself.
    const Text lead =
        U" -> Note: converted #PB_Any objects to constants (1 window, 2 gadgets); the files as "
        U"they were are in " +
        Path("Backup/History/");
    ASSERT_TRUE(at[1].starts_with(lead)) << ToUtf8(at[1]);
    const std::string entry = ToUtf8(at[1].substr(lead.size() - Path("Backup/History/").size()));
    EXPECT_EQ(ReadBytes(entry + "Form.pbf"), kForm) << entry;
    EXPECT_EQ(ReadBytes(entry + "Main.pb"), kMain) << entry;
    EXPECT_EQ(ReadBytes(entry + "Tools.pbi"), kTools) << entry;
    EXPECT_EQ(std::vector<Text>(at + 2, at + 2 + static_cast<std::ptrdiff_t>(expected.size())),
              expected);
  }
  void ExpectConverted() {
    const std::string form = ReadBytes(f.dir / "Form.pbf");
    EXPECT_NE(form.find("  OpenWindow(#Window_0, x, y,"), std::string::npos) << form;
    EXPECT_EQ(form.find("#PB_Any"), std::string::npos) << form;
    EXPECT_EQ(ReadBytes(f.dir / "Tools.pbi"),
              "Procedure Clear()\n  SetGadgetText(#Window_0_String_0, \"\")\nEndProcedure\n");
    EXPECT_TRUE(BackedUp("Form.pbf", kForm));
    EXPECT_TRUE(BackedUp("Main.pb", kMain));
  }
  // True when Backup/ or one of its history entries (a run after the conversion backs the
  // converted files up) holds `name` with `bytes`.
  bool BackedUp(const std::string& name, const std::string& bytes) {
    if (ReadBytes(f.dir / "Backup/" + name) == bytes) return true;
    if (!Exists(f.dir / "Backup/History")) return false;
    for (const auto& entry : std::filesystem::directory_iterator(f.dir / "Backup/History")) {
      if (ReadBytes((entry.path() / name).string()) == bytes) return true;
    }
    return false;
  }

  AppFixture f;
};

// The question names the form, says what changes, where the backup goes and what is left.
TEST(ConvertFormsTest, StopOnPbAnyAsksAndYesConvertsAndRunsAgain) {
  FormProject p;
  AppFixture& f = p.f;
  f.tk.QueueMessageAnswer(MessageResult::kYes);
  f.Run({p.StartRun(), p.ClickStart(), p.RunsEnded(2, U"Ready.")});
  ASSERT_EQ(f.tk.Messages().size(), 1u);
  const MessageRecord& question = f.tk.Messages()[0];
  EXPECT_EQ(question.title, U"Frage");
  EXPECT_EQ(question.buttons, MessageButtons::kYesNo);
  EXPECT_EQ(question.text,
            U"#PB_Any-Formulare in Konstanten umwandeln?\n\n"
            U"Formulare:\n"
            U"  Form.pbf\n\n"
            U"1 Fenster, 2 Gadgets bekommen Konstanten statt Variablen (aus Window_0 wird "
            U"#Window_0), deklariert wie im Form-Designer. Die Global-Zeilen der Variablen "
            U"entfallen; ihre Verwendungen in den Formularen, Main.pb, den Event-Dateien und "
            U"den Include-Dateien werden zu den Konstanten.\n\n"
            U"Geänderte Dateien:\n"
            U"  Form.pbf\n"
            U"  Main.pb\n"
            U"  Tools.pbi\n"
            U"Sicherung der bisherigen Fassungen: " +
                p.Path("Backup/") +
                U"\n\n1 Zeile verwendet eine Variable so, dass sie nicht sicher ersetzt werden "
                U"kann: sie bleibt, wie sie ist, und das Protokoll nennt sie.");
  p.ExpectConverted();
  EXPECT_EQ(p.CountInLog(kStopLine), 1u);
  p.ExpectConversionLogged();
  EXPECT_EQ(p.CountInLog(U"Generate Code Step 1 ..."), 2u);
  EXPECT_TRUE(Exists(f.dir / "EventGadget.pb"));
}

// No changes nothing; with --generate the answer decides how the program ends: No as the stop
// always did, Yes with the run after the conversion, which counts the use left for the user as a
// failure, as corvane-cli migrate does.
TEST(ConvertFormsTest, AnswersInTheProgramAndWithGenerate) {
  struct Case {
    const char* what;
    bool generate;
    MessageResult answer;
    int status;
  };
  for (const Case& c : {
           Case{"program, No", false, MessageResult::kNo, 0},
           Case{"--generate, No", true, MessageResult::kNo, 1},
           Case{"--generate, Yes", true, MessageResult::kYes, 3},
       }) {
    SCOPED_TRACE(c.what);
    FormProject p;
    AppFixture& f = p.f;
    f.app.generate_and_quit = c.generate;
    f.tk.QueueMessageAnswer(c.answer);
    const bool yes = c.answer == MessageResult::kYes;
    if (c.generate) {
      // A run that does not end clean keeps the window with its log until the user closes it.
      f.Run({p.RunsEnded(yes ? 2 : 1, yes ? U"Ready." : U"Cancel."),
             Do([&] { f.tk.ClickCloseBox(kWindowMain); })});
    } else {
      f.Run({p.StartRun(), p.ClickStart(), p.RunsEnded(1, U"Cancel."), Do([] {})});
    }
    EXPECT_EQ(f.exit_status, c.status);
    ASSERT_EQ(f.tk.Messages().size(), 1u);
    EXPECT_EQ(f.tk.Messages()[0].title, U"Frage");
    EXPECT_EQ(p.CountInLog(U"Generate Code Step 1 ..."), yes ? 2u : 1u);
    EXPECT_EQ(p.Log().end()[yes ? -2 : -3], yes ? U"Ready." : U"Cancel.");
    EXPECT_EQ(p.Log().back() == kDeclinedNote, !yes);
    if (yes) {
      p.ExpectConverted();
      p.ExpectConversionLogged();
    } else {
      EXPECT_TRUE(p.Unchanged());
    }
  }
}

TEST(ConvertFormsTest, MenuEntryConvertsBeforeTheFirstRun) {
  FormProject p;
  AppFixture& f = p.f;
  f.tk.QueueMessageAnswer(MessageResult::kYes);
  f.Run({Do([&] { ASSERT_TRUE(f.tk.ChooseMenuItem(kWindowMain, kMenuConvertForms)); })});
  ASSERT_EQ(f.tk.Messages().size(), 1u);
  EXPECT_EQ(f.tk.Messages()[0].title, U"Frage");
  p.ExpectConverted();
  std::vector<Text> log = p.Log();  // no run was started
  ASSERT_FALSE(log.empty());
  EXPECT_TRUE(log.front().starts_with(U" -> Note: converted #PB_Any objects")) << ToUtf8(log[0]);
  EXPECT_EQ(std::vector<Text>(log.begin() + 1, log.end()), p.ConversionLines());
}

// What keeps the conversion from happening leaves every file as it was and says why.
TEST(ConvertFormsTest, MenuEntryRefusals) {
  struct Case {
    const char* what;
    std::function<void(FormProject&)> prepare;
    Text title;
    Text text_start;
  };
  const Case cases[] = {
      {"nothing to convert",
       [](FormProject& t) {
         WriteBytes(t.f.dir / "Form.pbf",
                    "Procedure OpenW()\n  OpenWindow(#W, 0, 0, 9, 9, \"\")\n"
                    "EndProcedure\n");
       },
       U"Info", U"Nothing to convert: no window"},
      {"a form it cannot convert",
       [](FormProject& t) {
         WriteBytes(t.f.dir / "Form.pbf",
                    "Procedure OpenW()\n  If OpenWindow(#PB_Any, 0, 0, 9, "
                    "9, \"\")\n  EndIf\nEndProcedure\n");
       },
       U"Error", U"the forms cannot be converted to constants: "},
      {"a read-only file",
       [](FormProject& t) {
         std::filesystem::permissions(t.f.dir / "Tools.pbi", std::filesystem::perms::owner_read);
       },
       U"Error", U"cannot convert: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FormProject p;
    AppFixture& f = p.f;
    c.prepare(p);
    const std::string form = ReadBytes(f.dir / "Form.pbf");
    f.tk.QueueMessageAnswer(MessageResult::kYes);
    f.Run({Do([&] { ASSERT_TRUE(f.tk.ChooseMenuItem(kWindowMain, kMenuConvertForms)); })});
    ASSERT_EQ(f.tk.Messages().size(), 1u);
    EXPECT_EQ(f.tk.Messages()[0].title, c.title);
    EXPECT_TRUE(f.tk.Messages()[0].text.starts_with(c.text_start))
        << ToUtf8(f.tk.Messages()[0].text);
    EXPECT_EQ(ReadBytes(f.dir / "Form.pbf"), form);
    EXPECT_EQ(ReadBytes(f.dir / "Main.pb"), kMain);
    EXPECT_EQ(ReadBytes(f.dir / "Tools.pbi"), kTools);
    EXPECT_FALSE(Exists(f.dir / "Backup"));
  }
}

// A file the conversion would change that lies outside the project (here an include linked from
// elsewhere) keeps every file as it is, and a box names it with its folder, until the user's
// settings allow that folder for this project.
TEST(ConvertFormsTest, MenuEntryRefusesAFileOutsideTheProjectUnlessItsFolderIsAllowed) {
#ifdef _WIN32
  GTEST_SKIP() << "symbolic links need a privilege on Windows that the tests do not have";
#endif
  for (const bool allowed : {false, true}) {
    SCOPED_TRACE(allowed ? "allowed" : "not allowed");
    FormProject p;
    AppFixture& f = p.f;
    TempDir outside;
    WriteBytes(outside / "Tools.pbi", kTools);
    std::filesystem::remove(f.dir / "Tools.pbi");
    std::filesystem::create_symlink(outside / "Tools.pbi", f.dir / "Tools.pbi");
    if (allowed) {
      WriteBytes(f.app.SettingsFile, "[AllowOutside]\nProject1 = " + (f.dir / "project.pbm") +
                                         "\nProject1Folder1 = " + outside.path() + "\n");
    }
    f.tk.QueueMessageAnswer(MessageResult::kYes);
    f.Run({Do([&] { ASSERT_TRUE(f.tk.ChooseMenuItem(kWindowMain, kMenuConvertForms)); })});
    ASSERT_EQ(f.tk.Messages().size(), 1u);
    if (allowed) {
      EXPECT_EQ(f.tk.Messages()[0].title, U"Frage");
      p.ExpectConverted();
      EXPECT_TRUE(std::filesystem::is_symlink(f.dir / "Tools.pbi"));
      continue;
    }
    const Text refusal =
        U"the forms are not converted: these files lie outside the project's folder:\n" +
        p.Path("Tools.pbi") + U" (--allow-outside " + FromUtf8(outside.path()) +
        U" or the [AllowOutside] group of CV4.INI allows that folder)";
    EXPECT_EQ(f.tk.Messages()[0].title, U"Error");
    EXPECT_EQ(f.tk.Messages()[0].text, refusal);
    EXPECT_EQ(p.Log().back(), U" -> Note: " + refusal);
    EXPECT_TRUE(p.Unchanged());
  }
}

TEST(ConvertFormsTest, MenuEntryWaitsForAnotherProgramsRun) {
  FormProject p;
  AppFixture& f = p.f;
  DirectoryLock other;
  ASSERT_EQ(other.TryLock(f.dir.path()), DirectoryLock::Status::kLocked);
  f.Run({Do([&] { ASSERT_TRUE(f.tk.ChooseMenuItem(kWindowMain, kMenuConvertForms)); })});
  ASSERT_EQ(f.tk.Messages().size(), 1u);
  EXPECT_EQ(f.tk.Messages()[0].text, kProjectBusyText);
  EXPECT_TRUE(p.Unchanged());
}

}  // namespace
}  // namespace corvane
