// Object collection: fills the six identifier lists of the source model from the prefixed form
// code and refuses identifiers that would make the generated code ambiguous.
#pragma once

#include <cstdint>
#include <vector>

#include "analysis/run_log.h"
#include "analysis/source_model.h"

namespace corvane {

// Walks model.LinesSource once and appends each new window, menu, menu item (toolbar buttons
// included), status bar, toolbar and gadget identifier to its list; gadgets are recognised through
// IsGadgetFunction. Returns false, after logging the error line, at the first repeated
// window, menu, status bar or toolbar; the lists keep what was collected up to that line.
// An identifier that is not a plain name (`#Band0 + i`) is not collected, and gets a note.
// After the error line, a note names the lines of the common files that create the repeated
// object (see RepeatedObjectNote); `repeated_note` gets that note without its " -> Note: ".
bool CollectObjects(SourceModel& model, RunLog& log, Text* repeated_note = nullptr);

// What a line creates, as the collection reads it.
enum class ObjectKind : uint8_t {
  kWindow,
  kMenu,
  kMenuItem,
  kStatusBar,
  kToolBar,
  kToolBarButton,
  kGadget,
};

struct ObjectLine {
  ObjectKind kind = ObjectKind::kGadget;
  TextView id;        // the identifier as the line writes it, blanks removed; a view into the line
  TextView function;  // for a gadget, the function in upper case; valid until the next Read
};

// Reads lines as CollectObjects does: the first rule whose keyword a line holds decides, and a
// line without one is a gadget line when the whole text before its first "(#" is a
// gadget-creating function (IsGadgetFunction).
class ObjectLineReader {
 public:
  explicit ObjectLineReader(const SourceModel& model) : model_(model) {}
  // False when `line` creates no object; else fills `object`.
  bool Read(TextView line, ObjectLine& object);

 private:
  const SourceModel& model_;
  Text upper_;                 // a gadget line's function in upper case, its buffer kept
  std::vector<size_t> calls_;  // positions of the line's "(#"
};

// A line of a common file: its path as ListCommonFile holds it and its 1-based number.
struct CreatingPlace {
  Text path;
  size_t line = 0;
};

// The lines of the common files (ListCommonFile, read again from disk) that create an object of
// `kind` named `id` (letter case ignored), in file order; comment lines are passed over. A file
// that cannot be read adds nothing.
std::vector<CreatingPlace> FindCreatingLines(const SourceModel& model, ObjectKind kind,
                                             TextView id);

// "the window #MAIN is created in /p/A.pb:3 and again in /p/B.pb:2", from the places found (a
// third and later place are counted); empty when none was found.
Text RepeatedObjectNote(ObjectKind kind, TextView id, const std::vector<CreatingPlace>& places);

// Whether `id` can name a constant: word characters (letters past ASCII included), not starting
// with a digit. "Band0 + i", "B)" and an empty identifier are not plain names.
bool IsPlainName(TextView id);

// Whether `id` is PB_Any, letter case ignored: an object created with it has no constant.
bool IsPbAnyName(TextView id);

}  // namespace corvane
