/*
 * Tests the watch command. WatchRunLine turns one run's log and exit status into a single
 * timestamped line. The CLI side handles help, a dry-run flag and a project that does not exist.
 */
#include "cli/watch_command.h"

#include <gtest/gtest.h>

#include "cli/run_cli.h"
#include "outcome/exit_status.h"

namespace corvane {
namespace {

TEST(WatchCommandTest, OneLinePerRun) {
  struct Case {
    std::string log;
    int status;
    std::string line;
  };
  // The outcome word comes from the log's last line. " -> Note: " lines are joined with "; " after
  // "Notes:", and an empty log reads "Not run.".
  const std::vector<Case> cases = {
      {"Generate Code Step 1 ...\nReady.\n\n", 0, "12:00:01 Ready. (exit status 0)"},
      {"Generate Code Step 2 ...\nCancel.\n\n", 1, "12:00:01 Cancel. (exit status 1)"},
      {"- Write Files...\n -> Note: not updated, a.pb changed during the run; run again\n"
       " -> Note: b\nReady.\n\n",
       3,
       "12:00:01 Ready. Notes: not updated, a.pb changed during the run; run again; b "
       "(exit status 3)"},
      {"", 2, "12:00:01 Not run. (exit status 2)"},
  };
  for (const Case& c : cases) EXPECT_EQ(WatchRunLine("12:00:01", c.log, c.status), c.line);
}

TEST(WatchCommandTest, HelpAndAMissingProject) {
  const testing::CliResult help = testing::RunCli({"watch", "--help"});
  EXPECT_EQ(help.status, kExitReady);
  EXPECT_TRUE(help.out.starts_with("Usage: corvane-cli watch [options] PROJECT\n"));
  EXPECT_NE(testing::RunCli({"--help"}).out.find("\n  watch PROJECT "), std::string::npos);
  // A dry run has nothing to watch for.
  EXPECT_EQ(testing::RunCli({"watch", "--check", "p.pbm"}).status, kExitUsage);
  const testing::CliResult missing = testing::RunCli({"watch", "/nonexistent/p.pbm"});
  EXPECT_EQ(missing.status, kExitUsage);
  // A missing project writes nothing to standard output, only a prefixed error.
  EXPECT_TRUE(missing.out.empty());
  EXPECT_TRUE(missing.err.starts_with("corvane-cli: ")) << missing.err;
}

}  // namespace
}  // namespace corvane
