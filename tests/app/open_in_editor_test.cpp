/*
 * Tests how the program starts an external editor. SplitCommand breaks the editor setting into
 * words, handling quotes and reporting errors. FillPlaceholders replaces %FILE and %LINE inside
 * each word without changing how many words there are. FileInLogLine finds a file and line in a
 * log entry, checking candidates with an existence callback. Off Windows, EditorProject runs the
 * whole program with a recorder script to check three things: a common file or a log line reaches
 * the editor as separate arguments with no shell, xdg-open is used when no editor is set, and a
 * failing start is reported. LogKeysTest checks Ctrl+C and Ctrl+F on the log list.
 */
#include "app/open_in_editor.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "app/numbers.h"
#include "app_test_util.h"
#include "platform/fs/fs.h"

namespace corvane {
namespace {

using testing::AppFixture;
using testing::Do;
using testing::ReadBytes;
using testing::Step;
using testing::WriteBytes;

TEST(SplitCommandTest, WordsQuotesAndErrors) {
  struct Case {
    TextView command;
    std::vector<Text> words;
    bool error;
  };
  // Blanks and tabs separate words. Double or single quotes group text and are dropped, an empty
  // pair gives an empty word, and a quoted part joins the unquoted text it touches (x"y z" gives
  // xy z). An unclosed quote, or a command of blanks only, is an error with no words.
  const Case cases[] = {
      {U"geany %FILE:%LINE", {U"geany", U"%FILE:%LINE"}, false},
      {U"  code\t--goto  %FILE:%LINE ", {U"code", U"--goto", U"%FILE:%LINE"}, false},
      {U"\"C:\\Program Files\\Ed\\ed.exe\" -n%LINE \"%FILE\"",
       {U"C:\\Program Files\\Ed\\ed.exe", U"-n%LINE", U"%FILE"},
       false},
      {U"'my editor' +%LINE '' x\"y z\"", {U"my editor", U"+%LINE", U"", U"xy z"}, false},
      {U"emacs \"%FILE", {}, true},
      {U"   ", {}, true},
  };
  for (const Case& c : cases) {
    const CommandWords split = SplitCommand(c.command);
    EXPECT_EQ(split.words, c.words) << ToUtf8(c.command);
    // error holds a message; a non-empty message means the command was refused.
    EXPECT_EQ(!split.error.empty(), c.error) << ToUtf8(c.command);
  }
}

// A file name never adds, splits or joins words, whatever it holds.
TEST(FillPlaceholdersTest, HostileFileNamesStayOneArgument) {
  // Four words result; the last mixes both placeholders and ends in a lone %, which stays as it
  // is.
  const std::vector<Text> words = SplitCommand(U"ed --line=%LINE %FILE +%LINE:%FILE%").words;
  for (const Text& name :
       {Text(U"/p/a; rm -rf ~.pb"), Text(U"/p/$(touch x).pb"), Text(U"/p/`id` \"q\" 'r'.pbf"),
        Text(U"/p/with space %LINE %FILE.pb"), Text(U"/p/&& echo |.pb")}) {
    // Substitution happens on words that are already split, so a name holding blanks, quotes,
    // shell characters or placeholder text always ends up inside a single word. Here 22 replaces
    // each %LINE.
    const std::vector<Text> filled = FillPlaceholders(words, name, 22);
    ASSERT_EQ(filled.size(), 4u);
    EXPECT_EQ(filled[0], U"ed");
    EXPECT_EQ(filled[1], U"--line=22");
    EXPECT_EQ(filled[2], name);
    // The %LINE and %FILE inside the inserted name are not replaced a second time.
    EXPECT_EQ(filled[3], U"+22:" + name + U"%");
  }
  // A line of 0 is written as 1.
  EXPECT_EQ(FillPlaceholders({U"-l%LINE"}, U"f", 0), std::vector<Text>{U"-l1"});
}

TEST(FileInLogLineTest, FindsTheFileAndLine) {
  const std::set<Text> files = {U"EventGadget.pb", U"/p/My Forms/Main Form.pbf", U"/p/Main.pb",
                                U"forms/a.pbf"};
  // Only the paths in files count as existing, so a candidate found in a line is accepted only if
  // it is one of these.
  const auto exists = [&](const Text& path) { return files.count(path) != 0; };
  struct Case {
    TextView line;
    Text path;
    int number;
  };
  // A path is found at the start of a line when followed by :number, or after "Write File",
  // "Note:" or "Error File". A path with blanks is taken whole, and the line is 0 when no :number
  // follows the path.
  const Case cases[] = {
      {U"EventGadget.pb:22: Window_0_Button_3 is not defined", U"EventGadget.pb", 22},
      {U" -> Write File /p/Main.pb", U"/p/Main.pb", 0},
      {U" -> Note: /p/My Forms/Main Form.pbf not read (Permission denied)",
       U"/p/My Forms/Main Form.pbf", 0},
      {U" -> Note: forms/a.pbf:7: #Window_0 uses #PB_Any", U"forms/a.pbf", 7},
      {U" -> Error File /p/Main.pb / No space left on device", U"/p/Main.pb", 0},
  };
  for (const Case& c : cases) {
    const auto found = FileInLogLine(c.line, exists);
    ASSERT_TRUE(found) << ToUtf8(c.line);
    EXPECT_EQ(found->path, c.path) << ToUtf8(c.line);
    EXPECT_EQ(found->line, c.number) << ToUtf8(c.line);
  }
  // Rejected lines: lines with no path, a path that is not in files, a longer name (.pbx) that
  // only begins like a known file, and an empty line.
  for (TextView line : {U"Generate Code Step 1 ...", U"Ready.", U" -> Write File /p/Gone.pb",
                        U"EventGadget.pbx:3: no", U""}) {
    EXPECT_FALSE(FileInLogLine(line, exists)) << ToUtf8(line);
  }
}

#ifndef _WIN32

// A project whose form has a name a shell would read as commands, and a program that records the
// arguments it was started with, one a line.
struct EditorProject {
  EditorProject() {
    WriteBytes(form, "; form\n");
    WriteBytes(f.dir / "EventGadget.pb", "; handlers\n");
    WriteBytes(project, "[FILES]\n" + form_name + "\n");
    // This script loops over its arguments and prints one per line, each ending in a newline, so
    // Recorded can split out every argument, including ones with blanks.
    WriteBytes(recorder, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" +
                             record + ".part\"\nmv \"" + record + ".part\" \"" + record + "\"\n");
    std::filesystem::permissions(testing::FsPath(recorder), std::filesystem::perms::owner_all);
    f.app.arguments = {project};
  }
  // Waits for the recorder's arguments.
  Step Recorded(std::vector<std::string>& args) {
    return [this, &args] {
      if (!testing::Exists(record)) return false;
      const std::string bytes = ReadBytes(record);
      std::filesystem::remove(testing::FsPath(record));
      args.clear();
      // Splits at each newline; text after the last newline would be dropped, but the script ends
      // every argument with one.
      for (size_t at = 0, end; (end = bytes.find('\n', at)) != std::string::npos; at = end + 1) {
        args.push_back(bytes.substr(at, end - at));
      }
      return true;
    };
  }

  AppFixture f;
  // The name holds ;, $( ) and backticks, each of which would run touch if a shell read the name.
  // The first test checks that none of the pwned files exist.
  std::string form_name = "a; touch pwned $(touch pwned2) `touch pwned3`.pbf";
  std::string form = f.dir / form_name;
  std::string project = f.dir / "p.pbm";
  // The blank in this path makes the editor setting quote it.
  std::string recorder = f.dir / "record editor";
  std::string record = f.dir / "args.txt";
};

TEST(OpenInEditorAppTest, EditorCommandGetsTheFileAsOneArgumentAndNoShell) {
  EditorProject p;
  AppFixture& f = p.f;
  std::vector<std::string> common, logged;
  f.Run({Do([&] {
           // The queued text answers the prompt opened by the Editor menu item and becomes the
           // editor command.
           f.tk.QueueInputAnswer(U"\"" + FromUtf8(p.recorder) + U"\" --line=%LINE %FILE");
           f.tk.ChooseMenuItem(kWindowMain, kMenuEditor);
         }),
         Do([&] { EXPECT_TRUE(f.tk.DoubleClickListItem(kGadgetCommonFiles, 0)); }),
         p.Recorded(common), Do([&] {
           f.tk.AppendListItem(kGadgetLog, U"EventGadget.pb:22: Window_0_Button_3 is missing");
           EXPECT_TRUE(f.tk.DoubleClickListItem(kGadgetLog, f.tk.CountListItems(kGadgetLog) - 1));
         }),
         p.Recorded(logged)});
  EXPECT_EQ(common, (std::vector<std::string>{"--line=1", p.form}));
  EXPECT_EQ(logged, (std::vector<std::string>{"--line=22", f.dir / "EventGadget.pb"}));
  for (const char* name : {"pwned", "pwned2", "pwned3"}) {
    EXPECT_FALSE(testing::Exists(f.dir / name)) << name;
  }
  EXPECT_TRUE(f.tk.Messages().empty());
  // Our own group comes after the program's groups, and only once it is set.
  const std::string settings = ReadBytes(f.app.SettingsFile);
  EXPECT_NE(settings.find("[Editor]"), std::string::npos);
  // The [Editor] group is written after the program's [Default] group.
  EXPECT_GT(settings.find("[Editor]"), settings.find("[Default]"));
}

TEST(OpenInEditorAppTest, WithoutSettingTheSystemOpenerGetsTheFileAlone) {
  EditorProject p;
  AppFixture& f = p.f;
  // The system's opener found first on the PATH is the recorder.
  const std::string bin = f.dir / "bin";
  std::filesystem::create_directory(testing::FsPath(bin));
  // Copies the recorder into a bin folder under the name xdg-open.
  std::filesystem::copy_file(testing::FsPath(p.recorder), testing::FsPath(bin + "/xdg-open"));
  const std::string old_path = std::getenv("PATH");
  // Putting bin first on PATH makes the recorder the first xdg-open found.
  setenv("PATH", (bin + ":" + old_path).c_str(), 1);
  std::vector<std::string> args;
  f.Run({Do([&] { EXPECT_TRUE(f.tk.DoubleClickListItem(kGadgetCommonFiles, 0)); }),
         p.Recorded(args)});
  // PATH is restored before the checks so that later tests run with the original search path.
  setenv("PATH", old_path.c_str(), 1);
  EXPECT_EQ(args, std::vector<std::string>{p.form});
  // Starting the fallback opener writes no [Editor] group.
  EXPECT_EQ(ReadBytes(f.app.SettingsFile).find("[Editor]"), std::string::npos);
}

TEST(OpenInEditorAppTest, AnEditorThatCannotStartIsSaidWithItsReason) {
  EditorProject p;
  AppFixture& f = p.f;
  f.Run({Do([&] {
           // The first setting names a program that does not exist; it is accepted when set, and
           // the start fails only on the double-click.
           f.tk.QueueInputAnswer(U"/nonexistent/editor %FILE");
           f.tk.ChooseMenuItem(kWindowMain, kMenuEditor);
           f.tk.QueueInputAnswer(U"ed \"%FILE");  // an open quote is refused, the old one kept
           f.tk.ChooseMenuItem(kWindowMain, kMenuEditor);
         }),
         Do([&] { f.tk.DoubleClickListItem(kGadgetCommonFiles, 0); })});
  // Two boxes result: the refused open quote, then the failed start, which names the program and
  // the system's reason.
  ASSERT_EQ(f.tk.Messages().size(), 2u);
  EXPECT_NE(f.tk.Messages()[0].text.find(U"quote"), Text::npos);
  const Text& box = f.tk.Messages()[1].text;
  EXPECT_NE(box.find(U"/nonexistent/editor"), Text::npos);
  EXPECT_NE(box.find(U"No such file or directory"), Text::npos);
}

#endif

TEST(LogKeysTest, CopyAndFind) {
  AppFixture f;
  f.Run({Do([&] {
           f.tk.ClearList(kGadgetLog);
           for (TextView line : {U"Generate Code Step 1 ...", U" -> Write File /p/Main.pb",
                                 U"Ready.", U" -> Write File /p/EventGadget.pb"}) {
             f.tk.AppendListItem(kGadgetLog, Text(line));
           }
           // This first Ctrl+C copies all four lines, each followed by a newline. After a find has
           // selected a line, Ctrl+C copies only that line, with no newline.
           f.tk.PressShortcut(kWindowMain, kShortcutControl | 'C');
         }),
         Do([&] {
           EXPECT_EQ(f.tk.ClipboardText(),
                     U"Generate Code Step 1 ...\n -> Write File /p/Main.pb\n"
                     U"Ready.\n -> Write File /p/EventGadget.pb\n");
           // Find ignores case ("write file" matches "Write File"). Each search starts after the
           // selected line and wraps around: it selects 1, then 3, then 1 again.
           f.tk.QueueInputAnswer(U"write file");
           f.tk.PressShortcut(kWindowMain, kShortcutControl | 'F');
         }),
         Do([&] {
           EXPECT_EQ(f.tk.GetListSelected(kGadgetLog), 1);
           f.tk.QueueInputAnswer(U"write file");  // the next one, then round again
           f.tk.PressShortcut(kWindowMain, kShortcutControl | 'F');
         }),
         Do([&] {
           EXPECT_EQ(f.tk.GetListSelected(kGadgetLog), 3);
           f.tk.PressShortcut(kWindowMain, kShortcutControl | 'C');
         }),
         Do([&] {
           EXPECT_EQ(f.tk.ClipboardText(), U" -> Write File /p/EventGadget.pb");
           f.tk.QueueInputAnswer(U"write file");
           f.tk.PressShortcut(kWindowMain, kShortcutControl | 'F');
         }),
         Do([&] { EXPECT_EQ(f.tk.GetListSelected(kGadgetLog), 1); })});
}

}  // namespace
}  // namespace corvane
