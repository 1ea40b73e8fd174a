#include "cli/cli_host.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "rename/constant_lists.h"

namespace corvane {
namespace {

// The rename question, answered from the command line's pairs: vanished A and B, added C and D.
TEST(CliHostTest, BindsTheGivenPairsAndCancelsOnlyWhenNamesStayUnbound) {
  struct Case {
    std::string name;
    std::vector<Binding> bindings;
    bool continue_unbound;
    int reply;
    std::vector<Text> todo;
  } cases[] = {
      {"all bound", {{U"A", U"C"}, {U"B", U"D"}}, false, kReplaceContinue, {U"A > C", U"B > D"}},
      {"one unbound", {{U"B", U"D"}}, false, kReplaceCancel, {U"B > D"}},
      {"one unbound, go on", {{U"B", U"D"}}, true, kReplaceContinue, {U"B > D"}},
      // A pair naming a name that is not offered, or one already taken, binds nothing.
      {"unknown and repeated names",
       {{U"X", U"C"}, {U"A", U"C"}, {U"A", U"C"}, {U"B", U"C"}},
       false,
       kReplaceCancel,
       {U"A > C"}},
  };
  for (const Case& c : cases) {
    SourceModel model;
    model.ListVanishedConst = {U"A", U"B"};
    model.ListAddedConst = {U"C", U"D"};
    ProjectState state;
    PlainProjectHost project;
    const CliOptions options{c.bindings, c.continue_unbound};
    std::ostringstream out, err;
    CliHost host(model, state, project, options, out, err);
    EXPECT_EQ(host.OpenReplaceDialog(kKindGadget), c.reply) << c.name;
    EXPECT_EQ(host.ReadTodoList(), c.todo) << c.name;
    const bool reported =
        err.str().starts_with("corvane-cli: Gadget names of the last run have vanished");
    EXPECT_EQ(reported, c.reply == kReplaceCancel) << c.name << ": " << err.str();
    host.CloseReplaceDialog();
    EXPECT_TRUE(host.ReadTodoList().empty()) << c.name;
  }
}

// After a run cancelled at the window names, a binding for a later kind was not tried: only one
// that no later kind can use is named as binding nothing.
TEST(CliHostTest, ACancelledRunNamesOnlyBindingsNoLaterKindCanUse) {
  SourceModel model;
  model.ListVanishedConst = {U"Window_Old"};
  model.ListAddedConst = {U"Window_New"};
  model.ListOldGadgetID = {U"Window_Old_Button_0"};
  ProjectState state;
  PlainProjectHost project;
  const CliOptions options{{{U"Window_Old_Button_0", U"Window_Old_Button_Ok"},
                            {U"Window_Old_Buton_0", U"Window_Old_Button_Ok"}},
                           false};
  std::ostringstream out, err;
  CliHost host(model, state, project, options, out, err);
  ASSERT_EQ(host.OpenReplaceDialog(kKindWindow), kReplaceCancel);
  host.CloseReplaceDialog();
  err.str("");
  host.ReportUnusedBindings();
  EXPECT_EQ(err.str(),
            "corvane-cli: --bind Window_Old_Buton_0=Window_Old_Button_Ok binds nothing: "
            "Window_Old_Buton_0 is not among the vanished names\n");
}

TEST(CliHostTest, PrintsEachLogLineAndKnowsHowTheRunEnded) {
  SourceModel model;
  ProjectState state;
  PlainProjectHost project;
  const CliOptions options;
  std::ostringstream out, err;
  CliHost host(model, state, project, options, out, err);
  host.WriteLog(U"- Load Files...");
  EXPECT_FALSE(host.ready());
  host.WriteLog(Text(kLogReady));
  host.WriteLog(Text());
  EXPECT_TRUE(host.ready());
  host.WriteLog(Text(kLogCancel));
  EXPECT_FALSE(host.ready());
  EXPECT_EQ(out.str(), "- Load Files...\nReady.\n\nCancel.\n");
  EXPECT_TRUE(err.str().empty());
}

}  // namespace
}  // namespace corvane
