#include <iostream>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "platform/fs/fs.h"
#include "platform/memory.h"
#include "platform/process.h"

int main(int argc, char** argv) {
  corvane::TuneAllocatorForLargeRuns();
  // A reader that goes away (corvane-cli ... | head -1) ends the log, not the run.
  corvane::IgnoreBrokenPipe();
  corvane::UseBinaryStandardStreams();
  std::ios::sync_with_stdio(false);
  const std::vector<std::string> args = corvane::ProgramArguments(argc, argv);
  return corvane::CliMain(args, std::cout, std::cerr);
}
