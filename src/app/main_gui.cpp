// The desktop program: the application on the wx toolkit.
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>

#include "analysis/exit_status.h"
#include "analysis/source_model.h"
#include "analysis/version.h"
#include "app/app.h"
#include "app/application.h"
#include "app/arguments.h"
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
  std::unique_ptr<corvane::Toolkit> toolkit = corvane::CreateWxToolkit(argc, argv);
  if (toolkit == nullptr) {
    const char* display = std::getenv("DISPLAY");
    std::cerr << "corvane: cannot open the display" << (display ? " " : "")
              << (display ? display : "") << "\n";
    return corvane::kExitUsage;
  }
  corvane::App app(*toolkit, corvane::GlobalSourceModel(), corvane::GlobalProjectState());
  // The toolkit has taken its own options out of argv; the rest are the program's parameters.
  for (int i = 1; i < argc; ++i) app.arguments.emplace_back(argv[i]);
  if (!corvane::TakeGenerateOption(app, std::cerr)) return corvane::kExitUsage;
  corvane::TellMissingProject(app, std::cerr);
  return corvane::Main(app);
}
