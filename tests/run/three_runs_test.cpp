// Three runs on a project full of the user's own code, with a window rename between them: every
// line the user wrote survives (renamed where it names a renamed object), the program holds
// together after each run, and the state before the rename stays in the backup's history.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <sstream>

#include "cli/cli.h"
#include "compile_check_util.h"
#include "generate/backup.h"
#include "test_util.h"

namespace corvane {
namespace {

namespace fs = std::filesystem;
using testing::ReadBytes;
using testing::TempDir;
using testing::WriteBytes;

// The project names Form.pb as its one file and starts with every object section empty; the same
// switches hold for all the runs of the test.
constexpr char kProject[] =
    "[FILES]\nForm.pb\n\n[SWITCH]\nParend=1\nPB_Ignore=1\nMultilang=0\nImage_Include=0\n"
    "Image_Null=0\nUseCallFast=0\nUtf8=1\nMacMenuEvents=0\n\n[WINDOW]\n\n[MENU]\n\n[MENUITEM]\n\n"
    "[STATUSBAR]\n\n[TOOLBAR]\n\n[GADGET]\n\n";

// Window_0_Sub begins with Window_0's name; its names must never follow Window_0's rename.
std::string Form(const std::string& window, const std::string& button, bool extra_gadget) {
  // Window_0_Sub's name begins with "Window_0", so the test shows that only whole names follow a
  // rename. Form("Window_0", "Button_0", false) gives gadgets that the handler files call
  // Window_0_Button_0 and Window_0_String_0; after the switch to "Main" and "Button_Ok" the kept
  // lines expect Main_Button_Ok and Main_String_0. extra_gadget adds Button_New for run 3, whose
  // handler EventGadget_Main_Button_New must then appear.
  return "Procedure Open_" + window + "()\n  OpenWindow(#" + window +
         ", 10, 20, 400, 300, \"Main\", #PB_Window_SystemMenu)\n  ButtonGadget(#" + button +
         ", 10, 40, 80, 24, \"OK\")\n  StringGadget(#String_0, 10, 70, 200, 24, \"\")\n" +
         (extra_gadget ? "  ButtonGadget(#Button_New, 10, 100, 80, 24, \"New\")\n" : "") +
         "EndProcedure\n\nProcedure Open_Window_0_Sub()\n  OpenWindow(#Window_0_Sub, 0, 0, 200, "
         "100, \"Sub\", #PB_Window_SystemMenu)\n  ButtonGadget(#Button_0, 10, 10, 80, 24, "
         "\"Close\")\nEndProcedure\n";
}

// The user's main file mixes #Window_0 and #Window_0_Sub on the same lines and includes `include`,
// a path outside the project. After the rename, the kept lines expect "#Main" in place of
// "#Window_0" and every "#Window_0_Sub" left as it was.
std::string MainProgram(const std::string& include) {
  return ";-TOP\n\n;- Global Variable\nGlobal ExitApplication = 0\n\n"
         "IncludeFile \"CommonFile.pb\"\n\n"
         "IncludeFile \"EventMenu.pb\"\nIncludeFile \"EventGadget.pb\"\n"
         "IncludeFile \"EventWindow.pb\"\nIncludeFile \"EventMain.pb\"\n"
         "XIncludeFile \"" +
         include +
         "\"\n\n"
         "Procedure ShowSub()\n"
         "  If WindowID(#Window_0_Sub) : HideWindow(#Window_0_Sub, 0) : EndIf\n"
         "EndProcedure\n\n"
         "Procedure WhichWindow()\n"
         "  If IsWindow(#Window_0)\n    Debug \"main\"\n"
         "  ElseIf WindowID(#Window_0_Sub)\n    Debug \"sub\"\n  EndIf\n"
         "EndProcedure\n\n"
         "Procedure Main()\n\n  Open_WindowXY()\n  Open_Window_0_Sub()\n\n"
         "  If WindowID(#Window)\n    Repeat\n      Select WaitWindowEvent()\n"
         "        Case #PB_Event_Gadget\n          MyEventGadget(EventGadget(), EventType())\n"
         "        Case #PB_Event_CloseWindow\n          MyEventExit(EventWindow())\n"
         "      EndSelect\n    Until ExitApplication = 1\n  EndIf\n\n"
         "EndProcedure:Main()\n\nEnd\n\n; IDE Options = PureBasic 5.72\n; Folding = -\n";
}

constexpr char kEventGadget[] =
    ";-TOP\n\n"
    "Procedure EventGadget_Window_0_Button_0(EventType)\n"
    "  SetGadgetText(#Window_0_String_0, \"pressed\")\n"
    "EndProcedure\n\n"
    "Procedure EventGadget_Window_0_Sub_Button_0(EventType)\n"
    "  HideWindow(#Window_0_Sub, 1)\n"
    "EndProcedure\n\n"
    "; TODO: clear the string gadget too\n"
    "; IDE Options = PureBasic 5.72\n";

// Names no window or gadget, so its procedure and comment must come through all the runs
// unchanged.
constexpr char kEventMenu[] =
    ";-TOP\n\nProcedure MenuHelper()\n  Debug \"menu\"\nEndProcedure\n\n; menu comment\n";

// The size and exit handlers of Window_0; the exit handler calls a gadget handler by name, so that
// call must be renamed along with the procedure it calls.
constexpr char kEventWindow[] =
    ";-TOP\n\n"
    "Procedure EventSize_Window_0()\n"
    "  ResizeGadget(#Window_0_String_0, 10, 70, WindowWidth(#Window_0) - 20, 24)\n"
    "EndProcedure\n\n"
    "Procedure EventExit_Window_0()\n"
    "  EventGadget_Window_0_Button_0(0) : ExitApplication = 1\n"
    "EndProcedure\n\n"
    "; window comment\n";

// The include outside the project declares and calls a Window_0 handler and names gadgets of both
// windows; only the Window_0 names may change.
constexpr char kInclude[] =
    "Declare EventGadget_Window_0_Button_0(EventType)\n"
    "Procedure PressOk()\n"
    "  EventGadget_Window_0_Button_0(#PB_EventType_LeftClick)\n"
    "  SetGadgetText(#Window_0_Sub_Button_0, GetGadgetText(#Window_0_String_0))\n"
    "EndProcedure\n";

// Whether `file` holds `line` as one of its lines.
bool HasLine(const std::string& file, const std::string& line) {
  // The file is read as raw bytes, so each line may still carry a CR or a UTF-8 byte order mark;
  // both are stripped before comparing, so "\xEF\xBB\xBFDeclare X\r" matches "Declare X".
  std::istringstream in(ReadBytes(file));
  for (std::string got; std::getline(in, got);) {
    if (!got.empty() && got.back() == '\r') got.pop_back();
    if (got.starts_with("\xEF\xBB\xBF")) got.erase(0, 3);
    if (got == line) return true;
  }
  return false;
}

// `library` is a folder outside the project the user lets the run write in ("" for none).
int RunCli(const std::string& dir, std::vector<std::string> binds, std::string* log,
           const std::string& library = "") {
  // Runs "generate" in this process through CliMain, so the log and the status come back without a
  // child process.
  std::vector<std::string> args = {"generate", dir + "project.pbm"};
  // Without "--allow-outside" the library folder is not named to the run; run 2 names it because
  // the rename has to reach Helpers.pbi.
  if (!library.empty()) args.insert(args.end(), {"--allow-outside", library});
  // Each bind "old=new" becomes a separate "--bind" argument pair, in the order given.
  for (std::string& bind : binds) {
    args.push_back("--bind");
    args.push_back(std::move(bind));
  }
  std::ostringstream out, err;
  const int status = CliMain(args, out, err);
  *log = out.str() + err.str();
  return status;
}

TEST(ThreeRunsTest, EveryUserLineSurvivesARenameAndTheStateBeforeItIsKept) {
  TempDir tmp, library;
  const std::string dir = tmp.path();
  // `library` is a second TempDir, so this path lies outside `dir`; `include` is absolute, and
  // MainProgram writes it into XIncludeFile as it stands.
  const std::string include = library / "Helpers.pbi";  // outside the project
  WriteBytes(dir + "project.pbm", kProject);
  WriteBytes(dir + "Form.pb", Form("Window_0", "Button_0", false));
  WriteBytes(dir + "Main.pb", MainProgram(include));
  WriteBytes(dir + "EventGadget.pb", kEventGadget);
  WriteBytes(dir + "EventMenu.pb", kEventMenu);
  WriteBytes(dir + "EventWindow.pb", kEventWindow);
  WriteBytes(include, kInclude);
  std::string log;

  ASSERT_EQ(RunCli(dir, {}, &log), kExitReady) << log;
  EXPECT_EQ(testing::CompileProblemsOf(dir), testing::Lines{}) << "run 1";

  // The user renames the first window and a gadget in the form; run 2 binds the old names.
  WriteBytes(dir + "Form.pb", Form("Main", "Button_Ok", false));
  // The snapshot is taken after the user's edit to Form.pb and before run 2, and the history check
  // below looks for exactly these bytes.
  std::map<std::string, std::string> before_rename;
  for (const char* name : {"Main.pb", "EventGadget.pb", "EventWindow.pb", "project.pbm"}) {
    before_rename[name] = ReadBytes(dir + name);
  }
  // Within the history the include file is looked for under "Includes/" and the name that
  // IncludeBackupName gives it.
  before_rename["Includes/" + IncludeBackupName(include)] = ReadBytes(include);
  // The gadget bind names the button with the window's new prefix on both sides: "Main_Button_0"
  // becomes "Main_Button_Ok".
  ASSERT_EQ(RunCli(dir, {"Window_0=Main", "Main_Button_0=Main_Button_Ok"}, &log, library.path()),
            kExitReady)
      << log;
  EXPECT_EQ(testing::CompileProblemsOf(dir), testing::Lines{}) << "run 2\n" << log;

  // A new gadget, and a third run.
  WriteBytes(dir + "Form.pb", Form("Main", "Button_Ok", true));
  ASSERT_EQ(RunCli(dir, {}, &log), kExitReady) << log;
  EXPECT_EQ(testing::CompileProblemsOf(dir), testing::Lines{}) << "run 3\n" << log;

  // The expected lines after run 3: renamed where they named Window_0 or its gadgets, untouched
  // where they name Window_0_Sub, with user comments and IDE options kept.
  const struct {
    std::string file, line;
  } kept[] = {
      {"Main.pb", "  If WindowID(#Window_0_Sub) : HideWindow(#Window_0_Sub, 0) : EndIf"},
      {"Main.pb", "  If IsWindow(#Main)"},
      {"Main.pb", "  ElseIf WindowID(#Window_0_Sub)"},
      {"Main.pb", "  Open_Window_0_Sub()"},
      {"Main.pb", "; Folding = -"},
      {"EventGadget.pb", "Procedure EventGadget_Main_Button_Ok(EventType)"},
      {"EventGadget.pb", "  SetGadgetText(#Main_String_0, \"pressed\")"},
      {"EventGadget.pb", "Procedure EventGadget_Window_0_Sub_Button_0(EventType)"},
      {"EventGadget.pb", "  HideWindow(#Window_0_Sub, 1)"},
      {"EventGadget.pb", "Procedure EventGadget_Main_Button_New(EventType)"},
      {"EventGadget.pb", "; TODO: clear the string gadget too"},
      {"EventGadget.pb", "; IDE Options = PureBasic 5.72"},
      {"EventMenu.pb", "  Debug \"menu\""},
      {"EventMenu.pb", "; menu comment"},
      {"EventWindow.pb", "Procedure EventSize_Main()"},
      {"EventWindow.pb", "  ResizeGadget(#Main_String_0, 10, 70, WindowWidth(#Main) - 20, 24)"},
      {"EventWindow.pb", "  EventGadget_Main_Button_Ok(0) : ExitApplication = 1"},
      {"EventWindow.pb", "; window comment"},
      {include, "Declare EventGadget_Main_Button_Ok(EventType)"},
      {include, "  EventGadget_Main_Button_Ok(#PB_EventType_LeftClick)"},
      {include, "  SetGadgetText(#Window_0_Sub_Button_0, GetGadgetText(#Main_String_0))"},
  };
  for (const auto& k : kept) {
    // The include is kept by its absolute path; every other file is relative to the project
    // directory.
    const std::string path = k.file == include ? include : dir + k.file;
    EXPECT_TRUE(HasLine(path, k.line)) << k.file << " lost: " << k.line;
  }
  // The trailing comment block stays last, after the procedures appended in runs 1 and 3.
  const std::string gadgets = ReadBytes(dir + "EventGadget.pb");
  // If the new handler were missing, find would return npos, which is never less, so the check
  // fails.
  EXPECT_LT(gadgets.find("EventGadget_Main_Button_New"), gadgets.find("; TODO"));
  // The old handler name has to be gone completely: a renamed procedure must not also survive as a
  // copy under its old name.
  EXPECT_EQ(gadgets.find("EventGadget_Window_0_Button_0"), std::string::npos);

  // Some history entry holds the project as it was before run 2, the include file among it.
  bool found = false;
  // An entry counts only if every snapshot file matches; ReadBytes gives "" for a missing file, so
  // an entry without one of them fails.
  for (const auto& entry : fs::directory_iterator(dir + "Backup/History")) {
    bool all = true;
    for (const auto& [name, bytes] : before_rename) {
      all = all && ReadBytes((entry.path() / name).string()) == bytes;
    }
    found = found || all;
  }
  EXPECT_TRUE(found) << "no history entry holds the state before the rename";

  // A run that adds nothing leaves the handler files with their comment blocks untouched.
  const std::filesystem::path handlers = testing::FsPath(dir + "EventGadget.pb");
  // The unchanged write time and, off Windows, the unchanged inode show that the handler file was
  // neither rewritten in place nor replaced by a new file.
  const auto written = std::filesystem::last_write_time(handlers);
#ifndef _WIN32
  struct stat before {
  }, after{};
  ASSERT_EQ(stat((dir + "EventGadget.pb").c_str(), &before), 0);
#endif
  ASSERT_EQ(RunCli(dir, {}, &log), kExitReady) << log;
  EXPECT_EQ(std::filesystem::last_write_time(handlers), written);
#ifndef _WIN32
  ASSERT_EQ(stat((dir + "EventGadget.pb").c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
#endif
}

}  // namespace
}  // namespace corvane
