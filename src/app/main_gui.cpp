// The desktop program: the application on the wx toolkit.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "analysis/exit_status.h"
#include "analysis/source_model.h"
#include "app/app.h"
#include "app/application.h"
#include "platform/process.h"
#include "platform/toolkit/wx/wx_toolkit.h"
#include "project/find_project.h"
#include "project/project_state.h"

namespace {

// "--generate PROJECT" (PROJECT a project file, a directory that holds one, or a source beside
// one) makes the program an IDE's tool. Returns false after saying why the option is unusable.
bool TakeGenerateOption(corvane::App& app) {
  std::vector<std::string>& args = app.arguments;
  if (args.empty() || args.front() != "--generate") return true;
  if (args.size() != 2) {
    std::fprintf(stderr,
                 "corvane: --generate takes one project (a .pbm file, its directory or a "
                 "source file beside it)\n");
    return false;
  }
  const corvane::FoundProject found = corvane::FindProject(args[1]);
  if (found.path.empty()) {
    std::fprintf(stderr, "corvane: %s\n", found.error.c_str());
    return false;
  }
  args = {found.path};
  app.generate_and_quit = true;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::unique_ptr<corvane::Toolkit> toolkit = corvane::CreateWxToolkit(argc, argv);
  if (toolkit == nullptr) {
    std::fprintf(stderr, "corvane: cannot open the display (is DISPLAY set?)\n");
    return 1;
  }
  corvane::App app(*toolkit, corvane::GlobalSourceModel(), corvane::GlobalProjectState());
  // The toolkit has taken its own options out of argv; the rest are the program's parameters.
  app.arguments = corvane::ProgramArguments(argc, argv);
  if (!TakeGenerateOption(app)) return corvane::kExitUsage;
  return corvane::Main(app);
}
