// The desktop program's command line once the toolkit runs: --generate PROJECT, or the project to
// open. (--help, --version and the check for a display come before the toolkit, in main_gui.cpp.)
#pragma once

#include <ostream>
#include <string>

#include "app/app.h"

namespace corvane {

// The help text of `corvane --help`.
extern const char kDesktopHelp[];

// "--generate PROJECT" (a project file, a directory that holds one, or a source beside one) makes
// the program an IDE's tool: app.arguments becomes the project file and generate_and_quit is set.
// False when the option cannot be used, after saying why on `err` and in a box, the one thing a
// user who started it from an IDE sees.
bool TakeGenerateOption(App& app, std::ostream& err);

// A project named on the command line that is not there is said on `err` (the window says it in a
// box and opens no other project).
void TellMissingProject(const App& app, std::ostream& err);

}  // namespace corvane
