// The handler procedures a run leaves without their object: when a window, menu item or gadget
// vanished and the user left it unbound, its handler stays in the handler file as written, and
// nothing calls it any more.
#pragma once

#include <vector>

#include "analysis/source_model.h"

namespace corvane {

// One " -> Note: ..." line for each handler procedure in LinesEventWindow, LinesEventMenu and
// LinesEventGadget whose object is among ListUnbound and is no object of this run (letter case
// ignored), in the order of ListUnbound.
std::vector<Text> UnboundHandlerNotes(const SourceModel& model);

}  // namespace corvane
