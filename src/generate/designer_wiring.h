// The designer's event wiring carried into the handlers a run appends: each case of a form's
// `<window>_Events(event)` procedure goes into the handler of its object, its names as the run
// names them, and what cannot be placed is named in a note.
#pragma once

#include <vector>

#include "analysis/run_log.h"
#include "analysis/source_model.h"
#include "collect/form_conversion.h"
#include "generate/handlers.h"

namespace corvane {

// One case of a designer's procedure and where it goes.
struct CaseOutcome {
  const LeftOutProcedure* procedure = nullptr;
  const WiredCase* wired = nullptr;
  Text handler;             // the handler it goes into; empty when its object gets none
  Text reason;              // why its object gets no handler
  std::vector<Text> lines;  // its statements as placed, before any ";" in front of them
  NameList undefined;       // procedures it calls that no file of the project defines
};

struct DesignerWiring {
  HandlerWiring handlers;
  std::vector<CaseOutcome> cases;
};

// The handlers the cases of `procedures` go into, with their lines: names of the window's objects
// get the window's prefix as the form code did, `EventType()` in a gadget's case becomes the
// handler's parameter `EventType`. The lines of a case that calls a procedure the common files
// declare but no file of the project defines (`common_procedures`, upper case) stand behind a
// ";", so that the project still compiles until the user's code defining it is in the project.
// Runs after the renames of step 3, before the handlers are appended.
DesignerWiring WireDesignerEvents(const std::vector<LeftOutProcedure>& procedures,
                                  const SourceModel& model, const KeySet& common_procedures);

// The notes for what the handlers could not take, once they are appended: a case whose object
// gets no handler, a case whose handler existed already (unless that handler calls what the case
// called), statements outside the objects' cases, and the calls left behind a ";".
// `pb_any_conversion` says how the front end converts #PB_Any objects ("run corvane-cli migrate to
// convert them"), for a case that names one by its variable.
void NoteDesignerWiring(const std::vector<LeftOutProcedure>& procedures,
                        const DesignerWiring& wiring, const SourceModel& model,
                        TextView pb_any_conversion, RunLog& log);

}  // namespace corvane
