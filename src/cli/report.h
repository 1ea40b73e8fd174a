// corvane-cli report: what a user should look at after renames and deletions in the form code.
#pragma once

#include <string>
#include <vector>

#include "analysis/source_model.h"

namespace corvane {

// The handler procedures of EventMenu.pb, EventGadget.pb and EventWindow.pb in `project_dir`
// whose menu item, gadget or window is not among the objects collected from the form code, as
// "file:line: text" (file relative to the project directory). A missing handler file has none.
std::vector<std::string> OrphanHandlers(const SourceModel& model, const std::string& project_dir);

// The constants that Main.pb, the handler files and the include files of the program in
// `project_dir` name but that no file of it declares (the language's own aside), as
// "file:line: text", in compile order.
std::vector<std::string> UndeclaredConstants(const std::string& project_dir);

}  // namespace corvane
