/*
 * Reads the program's own parameters once the toolkit has removed its options. A leading
 * --generate with exactly one project is resolved by FindProject into the project file and puts
 * the app into generate-and-quit mode. A named project that cannot be opened is reported on the
 * error stream. TakeGenerateOption must run first: TellMissingProject skips its check once
 * generate_and_quit is set.
 */
#include "app/arguments.h"

#include <vector>

#include "app/main_window.h"
#include "platform/fs/fs.h"
#include "project/find_project.h"

namespace corvane {

const char kDesktopHelp[] =
    "Usage: corvane [options] [PROJECT.pbm]\n"
    "       corvane --generate PROJECT\n"
    "Corvane: writes the event handling of a PureBasic project around its form code, in a\n"
    "window. corvane-cli does the same without one.\n"
    "\n"
    "Options:\n"
    "  -h, --help                  Displays this help and exits.\n"
    "  -V, --version               Displays version information and exits.\n"
    "  --generate PROJECT          Runs the generation on PROJECT at once, with the switches\n"
    "                              stored in it, and quits when the run ends clean; the window\n"
    "                              stays open with the log when it does not. PROJECT is a\n"
    "                              project file (.pbm), a directory that holds exactly one, or\n"
    "                              a source file in such a directory.\n"
    "  --display DISPLAY           The X display to use (and the GUI toolkit's other options).\n"
    "\n"
    "Arguments:\n"
    "  PROJECT.pbm                 The project to open; without it, the project of the last\n"
    "                              session.\n"
    "\n"
    "Exit status: 0 when the program ended normally; with --generate as corvane-cli generate:\n"
    "0 \"Ready.\", 1 \"Cancel.\", 2 could not start (also: no display), 3 finished with\n"
    "failures or a project that will not compile.\n";

bool TakeGenerateOption(App& app, std::ostream& err) {
  std::vector<std::string>& args = app.arguments;
  // Only the first argument is checked; with no arguments or any other first argument nothing
  // changes and the program goes on.
  if (args.empty() || args.front() != "--generate") return true;
  std::string mistake;
  // "--generate a b" (size 3) or an empty name is refused before FindProject is asked.
  if (args.size() != 2 || args[1].empty()) {
    mistake =
        "--generate takes one project: a .pbm file, its directory, or a saved source file "
        "beside it";
  } else if (const FoundProject found = FindProject(args[1]); found.path.empty()) {
    mistake = found.error;
  } else {
    // The option and its name become the found project file alone, the same shape as "corvane
    // PROJECT.pbm".
    args = {found.path};
    app.generate_and_quit = true;
    return true;
  }
  err << "corvane: " << mistake << "\n" << std::flush;
  ShowMessage(app, U"Error", FromUtf8(mistake));
  return false;
}

void TellMissingProject(const App& app, std::ostream& err) {
  if (app.generate_and_quit || app.arguments.empty()) return;
  const std::string& path = app.arguments.front();
  const int64_t size = FileSize(path);
  // FileSize is negative for a path that cannot be opened; kPathIsDirectory picks its own wording,
  // any other negative value the system's last error.
  if (size >= 0) return;
  err << "corvane: cannot open the project " << path << ": "
      << (size == kPathIsDirectory ? "Is a directory" : LastSystemErrorText()) << "\n";
}

}  // namespace corvane
