#include <iostream>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "platform/fs/fs.h"
#include "platform/memory.h"

int main(int argc, char** argv) {
  corvane::TuneAllocatorForLargeRuns();
  // A reader that goes away (corvane-cli ... | head -1) ends the log, not the run.
  corvane::IgnoreBrokenPipe();
  std::ios::sync_with_stdio(false);
  const std::vector<std::string> args(argv + 1, argv + argc);
  return corvane::CliMain(args, std::cout, std::cerr);
}
