// Recognised renames: a vanished and an added name of one kind whose creation lines, in the
// previous run's form code and in this run's, are the same apart from the name itself.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "analysis/source_model.h"

namespace corvane {

// An object as its form code creates it.
struct FormObject {
  Text name;      // the identifier, without "#"
  Text written;   // the identifier as its form code writes it (a window rename may change name)
  Text function;  // the creating function in upper case ("OPENWINDOW", "BUTTONGADGET")
  Text window;    // the window whose OpenWindow line comes before it; "" for a window
  Text key;       // its creation lines, its name and its window's name masked
};

// The objects of `kind` (1..6) that `lines` create, in order of first creation. A name created on
// several lines (a menu item that is also a toolbar button) gets every line in its key. Gadgets
// are recognised through `gadget_functions` (upper case).
std::vector<FormObject> FormObjectsOf(const TextList& lines, int kind,
                                      const KeySet& gadget_functions);

// The form code of a CommonFile.pb as a run writes it: the lines after the header, the constant
// and resource sections and the LoadLanguage include. Empty when the first line is not the header
// a run writes (a file of someone else's).
TextList FormCodeSection(const TextList& common_file);

// The previous run's form code, read from the CommonFile.pb at `path` once, when first asked for;
// empty when the file is missing, cannot be read or was not written by a run.
class PreviousFormCode {
 public:
  explicit PreviousFormCode(std::string path) : path_(std::move(path)) {}
  const TextList& Lines();

 private:
  std::string path_;
  bool read_ = false;
  TextList lines_;
};

struct Recognition {
  // Old, New and Kind of each recognised pair, in the order of the vanished names.
  std::vector<ReplaceRecord> pairs;
  // For each vanished name left without a pair, the added names left of the same function and
  // window, likeliest first (the most arguments in common); names without any are left out.
  std::vector<std::pair<Text, NameList>> likely;
};

// Pairs the vanished with the added names of `kind`. `previous` holds the objects of the previous
// form code with their names and windows as the window renames bound so far made them; `current`
// those of this run. A pair is recognised when exactly one vanished and exactly one added object
// have the same key in the same window; a name not found in its form code is never paired. A line
// that names other objects of the kind pairs once those are paired (and renamed in the old key).
Recognition RecognisePairs(int kind, const std::vector<FormObject>& previous,
                           const std::vector<FormObject>& current, const NameList& vanished,
                           const NameList& added);

}  // namespace corvane
