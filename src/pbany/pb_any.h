// Objects created with #PB_Any: `Variable = Function(#PB_Any, ...)` read from a line, the kind of
// object a function creates, and the gadgets a generation run leaves without a constant.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "analysis/source_model.h"
#include "platform/text/text.h"

namespace corvane {

enum class PbAnyKind { kWindow, kGadget, kMenu, kToolBar, kStatusBar, kFont };

// A statement `Variable = Function(#PB_Any, ...)` found in a line.
struct PbAnyCreation {
  size_t variable_begin = 0;  // 0-based index of the variable
  Text variable;              // without a type suffix
  size_t function_begin = 0;  // 0-based index of the function name
  Text function;              // as written
  size_t pb_any_begin = 0;    // 0-based index of "#PB_Any"
  size_t pb_any_end = 0;      // just past it
};

// The calls with #PB_Any as first argument in the statements of `line` (outside strings and
// comments), left to right. `variable` is empty when a call's result is not assigned to a plain
// variable by its statement (a structure field or module variable counts as not plain).
std::vector<PbAnyCreation> FindPbAnyCreations(TextView line);

// The kind of object `function` creates; false for functions that create none of the migrated
// kinds (images, files, regular expressions ...).
bool CreatedKind(TextView function, PbAnyKind& kind);

// A call `Function(#Argument` in line[begin, end): the function's start and the argument's word.
struct FirstArgumentCall {
  size_t function_begin = 0;
  size_t function_end = 0;
  size_t hash = 0;  // index of the "#"
  size_t argument_end = 0;
};

// The first call in line[from, end) whose first argument is a "#" constant.
std::optional<FirstArgumentCall> NextConstantCall(TextView line, size_t from, size_t end);

struct PbAnyGadgets {
  Text window;                // the window's constant, without "#"; empty before any window
  std::vector<Text> gadgets;  // the variables they are assigned to, else the creating function
};

// The #PB_Any gadgets of the form code, grouped by the window whose lines the run follows when it
// reaches them (windows in the order they first have one).
std::vector<PbAnyGadgets> FindPbAnyGadgets(const TextList& lines);

// The note for one window's #PB_Any gadgets; `conversion` says how the front end converts them.
Text PbAnyGadgetNote(const PbAnyGadgets& found, TextView conversion);

}  // namespace corvane
