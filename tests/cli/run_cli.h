// corvane-cli run in the test's process, its two outputs caught.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "cli/cli.h"

namespace corvane::testing {

struct CliResult {
  int status;
  std::string out;
  std::string err;
};

inline CliResult RunCli(const std::vector<std::string>& args) {
  std::ostringstream out, err;
  const int status = CliMain(args, out, err);
  return {status, out.str(), err.str()};
}

}  // namespace corvane::testing
