// corvane-cli on renames in the form code: --bind auto binds those the form code shows, and a
// handler left without its object is named in the run that left it.
#include <gtest/gtest.h>

#include <filesystem>

#include "cli/run_cli.h"
#include "outcome/exit_status.h"
#include "test_util.h"

namespace corvane {
namespace {

namespace fs = std::filesystem;
using testing::ReadBytes;
using testing::RunCli;
using testing::TempDir;
using testing::WriteBytes;
using Result = testing::CliResult;

// A window with a menu item, a text and a button, generated once.
void GeneratedProject(const TempDir& dir) {
  fs::copy(std::string(CORVANE_FIXTURES) + "/runs/first_run/input",
           fs::path(dir.path()).parent_path());
  // A failed ASSERT here ends only this helper, not the test that called it, so each test goes on
  // after a failed generate.
  ASSERT_EQ(RunCli({"generate", "-q", dir / "project.pbm"}).status, kExitReady);
}

// Every occurrence is replaced. The search resumes after the inserted text, so a replacement that
// contains `from`, like the LeftClick case given a Debug line below, is not matched again and the
// loop ends.
void ReplaceAll(const std::string& path, const std::string& from, const std::string& to) {
  std::string text = ReadBytes(path);
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  WriteBytes(path, text);
}

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// Window, menu item and button keep their creation lines apart from the name, so --bind auto binds
// them. The text also moves from x 10 to 12, so it is not paired and stays unbound.
TEST(CliRenamesTest, BindAutoBindsThePureRenamesOnlyAndAnExplicitBindWins) {
  TempDir dir;
  GeneratedProject(dir);
  // The user's code in the button's handler, which the rename must carry along.
  ReplaceAll(dir / "EventGadget.pb", "    Case #PB_EventType_LeftClick\n",
             "    Case #PB_EventType_LeftClick\n      Debug \"mine\"\n");
  // The window, the menu item and the button renamed; the text renamed and moved.
  ReplaceAll(dir / "Form.pb", "Window_0", "Window_Main");
  ReplaceAll(dir / "Form.pb", "#MenuItem_Open", "#MenuItem_Load");
  ReplaceAll(dir / "Form.pb", "#Button_0", "#Button_Ok");
  // The x position changes with the name, so this is no longer the same creation line.
  ReplaceAll(dir / "Form.pb", "TextGadget(#Text_0, 10,", "TextGadget(#Text_Name, 12,");
  // A dry run without --bind auto: the renamed objects' handlers count as vanished, and the run
  // cancels.
  const Result without = RunCli({"generate", "-q", "--check", dir / "project.pbm"});
  EXPECT_EQ(without.status, kExitCancel) << "without --bind auto nothing is bound";

  // --unbound continue lets the run finish although Text_0 is still unbound.
  const Result r =
      RunCli({"generate", dir / "project.pbm", "--bind", "auto", "--unbound", "continue"});
  EXPECT_EQ(r.status, kExitReady) << r.err;
  // The old names of the menu item and the button already carry the window's new name,
  // Window_Main.
  for (const std::string note :
       {" -> Note: Window Window_0 renamed Window_Main (the same creation line), bound by --bind "
        "auto\n",
        " -> Note: MenuItem Window_Main_MenuItem_Open renamed Window_Main_MenuItem_Load (the same "
        "creation line), bound by --bind auto\n",
        " -> Note: Gadget Window_Main_Button_0 renamed Window_Main_Button_Ok (the same creation "
        "line), bound by --bind auto\n"}) {
    EXPECT_TRUE(Has(r.out, note)) << note << r.out;
  }
  // The moved text gets no rename note.
  EXPECT_FALSE(Has(r.out, "Text_0 renamed")) << r.out;
  const std::string gadgets = ReadBytes(dir / "EventGadget.pb");
  // The handler is renamed, and the user's Debug line moves into it.
  EXPECT_TRUE(Has(gadgets,
                  "Procedure EventGadget_Window_Main_Button_Ok(EventType)\n  \n"
                  "  Select EventType\n    Case #PB_EventType_LeftClick\n"
                  "      Debug \"mine\"\n"))
      << gadgets;
  EXPECT_FALSE(Has(gadgets, "Button_0")) << gadgets;
  EXPECT_TRUE(Has(ReadBytes(dir / "EventMenu.pb"), "EventMenu_Window_Main_MenuItem_Load()"));

  // A new button beside a renamed one: the explicit --bind binds the old name to the new
  // button, and the recognised pair gives way.
  ReplaceAll(dir / "Form.pb", "ButtonGadget(#Button_Ok, 10, 40, 80, 24, \"OK\")",
             "ButtonGadget(#Button_Yes, 10, 40, 80, 24, \"OK\")\n"
             "    ButtonGadget(#Button_New, 100, 40, 80, 24, \"New\")");
  // Button_Ok to Button_Yes alone would be a pure rename. The explicit pair sends the old handler
  // to Button_New instead, and no auto note or error appears.
  const Result explicit_bind =
      RunCli({"generate", dir / "project.pbm", "--bind", "auto", "--bind",
              "Window_Main_Button_Ok=Window_Main_Button_New", "--unbound", "continue"});
  EXPECT_EQ(explicit_bind.status, kExitReady) << explicit_bind.err;
  EXPECT_EQ(explicit_bind.err, "");
  EXPECT_FALSE(Has(explicit_bind.out, "bound by --bind auto")) << explicit_bind.out;
  EXPECT_TRUE(Has(ReadBytes(dir / "EventGadget.pb"),
                  "Procedure EventGadget_Window_Main_Button_New(EventType)\n  \n"
                  "  Select EventType\n    Case #PB_EventType_LeftClick\n      Debug \"mine\"\n"));
}

// --bind auto finds renames only against the previous run's own CommonFile.pb. If it is gone or
// foreign, the renamed button counts as vanished.
TEST(CliRenamesTest, BindAutoNeedsThePreviousRunsCommonFile) {
  // "": the previous run's own CommonFile.pb; else none, or one of someone else's.
  for (const std::string common : {"", "none", "; someone else's CommonFile.pb\n"}) {
    TempDir dir;
    GeneratedProject(dir);
    ReplaceAll(dir / "Form.pb", "#Button_0", "#Button_Ok");
    if (common == "none") {
      fs::remove(testing::FsPath(dir / "CommonFile.pb"));
    } else if (!common.empty()) {
      WriteBytes(dir / "CommonFile.pb", common);
    }
    const Result r = RunCli({"generate", "-q", "--check", dir / "project.pbm", "--bind", "auto"});
    // The error is expected exactly when common is non-empty, that is, in the "none" and foreign
    // cases.
    EXPECT_EQ(Has(r.err, "vanished and are not bound"), !common.empty()) << common << r.err;
  }
}

// The first run notes each handler that lost its object and keeps its code. A second run stays
// silent about it, and report still lists it.
TEST(CliRenamesTest, AHandlerLeftWithoutItsObjectIsNamedOnceAndReportListsIt) {
  TempDir dir;
  GeneratedProject(dir);
  ReplaceAll(dir / "Form.pb", "#Button_0", "#Button_Ok");
  ReplaceAll(dir / "Form.pb", "#MenuItem_Open", "#MenuItem_Load");
  const Result first = RunCli({"generate", dir / "project.pbm", "--unbound", "continue"});
  EXPECT_EQ(first.status, kExitReady) << first.err;
  for (const std::string note :
       {" -> Note: EventMenu_Window_0_MenuItem_Open in EventMenu.pb is left without its menu item "
        "(Window_0_MenuItem_Open vanished unbound); its code stays, but nothing calls it now\n",
        " -> Note: EventGadget_Window_0_Button_0 in EventGadget.pb is left without its gadget "
        "(Window_0_Button_0 vanished unbound); its code stays, but nothing calls it now\n"}) {
    EXPECT_TRUE(Has(first.out, note)) << note << first.out;
  }
  // The orphaned procedure is still in the file under its old name.
  EXPECT_TRUE(Has(ReadBytes(dir / "EventGadget.pb"), "EventGadget_Window_0_Button_0(EventType)"));
  const Result second = RunCli({"generate", dir / "project.pbm"});
  EXPECT_EQ(second.status, kExitReady);
  EXPECT_FALSE(Has(second.out, "left without")) << second.out;
  const Result report = RunCli({"report", dir / "project.pbm"});
  EXPECT_TRUE(Has(report.out,
                  "EventGadget_Window_0_Button_0(EventType)  (no gadget "
                  "Window_0_Button_0 in the form code)"))
      << report.out;
}

}  // namespace
}  // namespace corvane
