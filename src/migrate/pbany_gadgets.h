// The gadgets a window opened with a constant creates with #PB_Any: a generation run gives them no
// constant and no handler, while the #PB_Any conversion would.
#pragma once

#include <vector>

#include "analysis/source_model.h"
#include "platform/text/text.h"

namespace corvane {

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
