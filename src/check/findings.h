// What `corvane-cli report` lists for a user to look at after renames and deletions in the form
// code: handler procedures whose object is gone, and constants that no file declares. Beyond the
// generation: it reads the project as a run left it and writes nothing.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "analysis/source_model.h"

namespace corvane {

struct Finding {
  std::string file;  // the path the file was read from
  size_t line = 0;   // 1-based
  std::string text;  // what is there and why it is listed
};

// Whether a file may be read for names; a file it refuses is left out, and nothing found in it is
// listed. Empty: every file may be read.
using ReadFilter = std::function<bool(const std::string& path)>;

// The handler procedures of EventMenu.pb, EventGadget.pb and EventWindow.pb in `project_dir`
// whose menu item, gadget or window is not among the objects collected from the form code. A
// missing handler file has none.
std::vector<Finding> OrphanHandlers(const SourceModel& model, const std::string& project_dir,
                                    const ReadFilter& may_read = {});

// The constants that Main.pb, the handler files and the include files of the program in
// `project_dir` name but that no file of it declares (the language's own aside), in compile
// order.
std::vector<Finding> UndeclaredConstants(const std::string& project_dir,
                                         const ReadFilter& may_read = {});

}  // namespace corvane
