// The desktop program: the application on the wx toolkit.
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>

#include "analysis/source_model.h"
#include "app/app.h"
#include "app/application.h"
#include "app/arguments.h"
#include "outcome/exit_status.h"
#include "outcome/version.h"
#include "platform/process.h"
#include "platform/toolkit/wx/wx_toolkit.h"
#include "project/project_state.h"

namespace {

// The options that need no window (and no display): true with `status` set when one was given.
bool TakeInfoOption(int argc, char** argv, int& status) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--") break;
    if (arg == "-h" || arg == "--help") {
      std::cout << corvane::kDesktopHelp;
    } else if (arg == "-V" || arg == "--version") {
      std::cout << corvane::VersionText("corvane");
    } else {
      continue;
    }
    std::cout.flush();
    status = std::cout ? corvane::kExitReady : corvane::kExitUsage;
    return true;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (int status = 0; TakeInfoOption(argc, argv, status)) return status;
  if (const std::string problem = corvane::DisplayProblem(argc, argv); !problem.empty()) {
    std::cerr << "corvane: " << problem << "; corvane-cli runs without one\n";
    return corvane::kExitUsage;
  }
  std::string problem;
  std::unique_ptr<corvane::Toolkit> toolkit = corvane::CreateWxToolkit(argc, argv, &problem);
  if (toolkit == nullptr) {
    std::cerr << "corvane: " << problem << "\n";
    return corvane::kExitUsage;
  }
  corvane::App app(*toolkit, corvane::GlobalSourceModel(), corvane::GlobalProjectState());
  // The toolkit has taken its own options out of argv; the rest are the program's parameters.
  app.arguments = corvane::ProgramArguments(argc, argv);
  if (!corvane::TakeGenerateOption(app, std::cerr)) return corvane::kExitUsage;
  corvane::TellMissingProject(app, std::cerr);
  app.PrintError = [](const std::string& line) {
    std::fprintf(stderr, "corvane: %s\n", line.c_str());
  };
  return corvane::Main(app);
}
