// The wiring of the designer's own event procedure `<window>_Events(event)`: which gadget, menu
// item and resize case it follows with which statements, and what it holds that no handler can
// take. A project of ours dispatches through EventMain.pb, so these statements move into the
// handlers of their objects.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "analysis/pb_reader.h"
#include "platform/text/text.h"

namespace corvane {

// The handler a case of the designer's procedure belongs in.
enum class WiredTo : uint8_t {
  kGadget,  // a Case of `Select EventGadget()`
  kMenu,    // a Case of `Select EventMenu()` (menu items and toolbar buttons)
  kSize,    // `Case #PB_Event_SizeWindow`: the window's size handler
};

// One object's case and the statements under it.
struct WiredCase {
  WiredTo target = WiredTo::kGadget;
  Text object;           // the Case's identifier as written, without "#"; empty for kSize
  bool constant = true;  // written as a constant ("#Button_0"), not as a variable
  Text where;            // the Case statement: "Case #Button_0"
  // The statements, as lines of a handler body: two blanks, two more per block they stand in
  // within the case, and the statement (with its comment when it had its line to itself).
  std::vector<Text> body;
};

// Statements no handler takes, with the place they stood: "Case #PB_Event_CloseWindow",
// "Default", "Case 1 To 3", or empty for code outside the cases.
struct LeftOverCode {
  Text where;
  bool close = false;            // the close case, which the window's exit handler does
  std::vector<Text> statements;  // trimmed, in order
};

struct DesignerEvents {
  std::vector<WiredCase> cases;  // in the order of the procedure; empty bodies are left out
  std::vector<LeftOverCode> left;
};

// Reads the lines between the head and the EndProcedure of the designer's event procedure, whose
// parameter (the event) is `parameter`, through the reader's block walk. The dispatch is a Select
// of the parameter holding `Select EventGadget()` and `Select EventMenu()`; each Case of those
// that names objects gets their statements (a Case naming several objects gives each of them the
// same statements), `Case #PB_Event_SizeWindow` gives the size case. The designer's
// `ProcedureReturn` lines of the dispatch (the close case's #False, the final #True) say nothing
// to a handler and are dropped; every other statement outside an object's case is left over.
class DesignerEventsReader {
 public:
  explicit DesignerEventsReader(TextView parameter);

  void ReadLine(TextView line);
  DesignerEvents Finish();

 private:
  enum class Selects : uint8_t { kNothing, kEvent, kGadget, kMenu };
  // The branch of a dispatch Select the walk is in.
  struct Branch {
    bool open = false;           // a Case or Default has begun
    Text where;                  // its statement: "Case #Button_0"
    std::vector<size_t> cases;   // indices into events_.cases taking the statements
    std::optional<size_t> left;  // index into events_.left taking them instead
    bool container = false;      // #PB_Event_Gadget / #PB_Event_Menu: holds a dispatch
  };
  struct Frame {
    pb::Block block;
    Selects selects = Selects::kNothing;  // a dispatch Select when not kNothing
    Branch branch;
  };

  void Read(const pb::Statement& statement, bool whole_line);
  void Begin(const pb::Statement& statement, Frame& select);
  void BeginEventCase(const pb::Statement& statement, Frame& select, const Text& item);
  void Take(const pb::Statement& statement, bool whole_line, size_t depth);
  void LeaveOver(TextView where, TextView statement);
  // How far statements stand in from the branch of the dispatch Select at `index` (two blanks a
  // step): one step per block open inside it, two for a Select whose first Case has begun.
  size_t DepthAfter(size_t index) const;
  // The innermost dispatch Select, or nullptr.
  Frame* Dispatch(size_t* index = nullptr);
  Selects SelectsOf(const pb::Statement& statement) const;

  Text parameter_;  // upper case
  pb::BlockWalk walk_;
  std::vector<Frame> frames_;
  DesignerEvents events_;
  size_t line_ = 0;
};

}  // namespace corvane
