/*
 * Tests DesignerEventsReader on the body of a designer event procedure. `Read` feeds it lines one
 * at a time, calls Finish, and flattens the result into strings, so each expected list in the
 * table reads like a transcript. Each wired case gives a header line followed by its body lines.
 * Each left-over piece gives a single line. The expected lists show that case bodies come back
 * re-indented under two spaces and that `a : b` statements are split onto separate lines.
 */
#include "collect/designer_events.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_util.h"

namespace corvane {
namespace {

using Strings = std::vector<std::string>;

// The wiring read from `body` (the lines between the head and EndProcedure), one string per case
// ("gadget #Button_0" and its body lines) and per left-over piece ("left Default: a | b").
Strings Read(const Strings& body) {
  // The tables dispatch with `Select event`, the same word passed here; `Select EventType()` alone
  // counts as no dispatch.
  DesignerEventsReader reader(U"event");
  for (const std::string& line : body) reader.ReadLine(FromUtf8(line));
  // Finish is called only after every line has been read; the cases and the left-over pieces are
  // both taken from its result.
  const DesignerEvents events = reader.Finish();
  Strings out;
  for (const WiredCase& wired : events.cases) {
    // "size" has no trailing space, so a size case with an empty object prints just "size".
    const char* target = wired.target == WiredTo::kGadget ? "gadget "
                         : wired.target == WiredTo::kMenu ? "menu "
                                                          : "size";
    // A non-constant object gains "variable ". For example, `Case Button_0` gives "gadget variable
    // Button_0", while `#A` gives "gadget A" with its # dropped.
    out.push_back(target + std::string(wired.constant ? "" : "variable ") + ToUtf8(wired.object));
    for (const Text& line : wired.body) out.push_back(ToUtf8(line));
  }
  for (const LeftOverCode& left : events.left) {
    // An empty `where` still yields "left :". For example, `Debug "start"` before any Select
    // prints `left : Debug "start"`.
    std::string text = "left " + ToUtf8(left.where) + (left.close ? " (close)" : "") + ":";
    for (size_t i = 0; i < left.statements.size(); ++i) {
      // The first statement follows a single space and the rest are joined by " | ", so a whole
      // unrecognised Select collapses onto one line.
      text += (i == 0 ? " " : " | ") + ToUtf8(left.statements[i]);
    }
    out.push_back(text);
  }
  return out;
}

TEST(DesignerEventsReaderTest, CasesAndWhatIsLeftOver) {
  const struct {
    const char* name;
    Strings body;
    Strings expected;
  } cases[] = {
      {"the designer's procedure",
       {"  Select event",
        "    Case #PB_Event_SizeWindow",
        "      ResizeGadgetsWindow_0()",
        "    Case #PB_Event_CloseWindow",
        "      ProcedureReturn #False",
        "",
        "    Case #PB_Event_Menu",
        "      Select EventMenu()",
        "        Case #MenuItem_Open",
        "          Open(EventMenu())",
        "        Case #MenuItem_Empty",
        "      EndSelect",
        "",
        "    Case #PB_Event_Gadget",
        "      Select EventGadget()",
        "        Case #Button_Go",
        "          Go(EventType())          ",
        "          Log(\"go\") ; and say so",
        "      EndSelect",
        "  EndSelect",
        "  ProcedureReturn #True"},
       {"size", "  ResizeGadgetsWindow_0()", "menu MenuItem_Open", "  Open(EventMenu())",
        "gadget Button_Go", "  Go(EventType())", "  Log(\"go\") ; and say so"}},
      {"blocks inside a case keep their shape, comment lines stay",
       {"  Select EventGadget()", "    Case #Check", "      ; the user's own",
        "      If EventType() = #PB_EventType_LeftClick", "        On()", "      Else",
        "        Off() : Log(0)", "      EndIf", "  EndSelect"},
       {"gadget Check", "  ; the user's own", "  If EventType() = #PB_EventType_LeftClick",
        "    On()", "  Else", "    Off()", "    Log(0)", "  EndIf"}},
      {"a Select inside a case",
       {"  Select EventGadget()", "    Case #List", "      Select EventType()",
        "        Case #PB_EventType_Change", "          Changed()", "        Default",
        "          Other()", "      EndSelect", "  EndSelect"},
       {"gadget List", "  Select EventType()", "    Case #PB_EventType_Change", "      Changed()",
        "    Default", "      Other()", "  EndSelect"}},
      {"several objects share a case; a variable is no constant",
       {"  Select EventGadget()", "    Case #A, #B", "      Toggle(EventType())",
        "    Case Button_0", "      Pressed(EventType())", "  EndSelect"},
       {"gadget A", "  Toggle(EventType())", "gadget B", "  Toggle(EventType())",
        "gadget variable Button_0", "  Pressed(EventType())"}},
      {"what no handler takes",
       {"  Debug \"start\"", "  Select event", "    Case #PB_Event_CloseWindow", "      Save()",
        "      ProcedureReturn #False", "    Case #PB_Event_Timer", "      Tick()",
        "    Case #PB_Event_Gadget", "      Log(EventGadget())", "      Select EventGadget()",
        "        Case 1 To 3", "          Range()", "        Case #Quit",
        "          ProcedureReturn #False", "        Default", "          Other()",
        "      EndSelect", "  EndSelect"},
       {"left : Debug \"start\"", "left Case #PB_Event_CloseWindow (close): Save()",
        "left Case #PB_Event_Timer: Tick()", "left Case #PB_Event_Gadget: Log(EventGadget())",
        "left Case 1 To 3: Range()", "left Case #Quit: ProcedureReturn #False",
        "left Default: Other()"}},
      {"a Select of something else is no dispatch",
       {"  Select EventType()", "    Case #PB_EventType_Change", "      Changed()", "  EndSelect"},
       {"left : Select EventType() | Case #PB_EventType_Change | Changed() | EndSelect"}},
  };
  // The case name is streamed into the failure message so that a mismatch names the scenario.
  for (const auto& c : cases) {
    EXPECT_EQ(Read(c.body), c.expected) << c.name;
  }
}

}  // namespace
}  // namespace corvane
