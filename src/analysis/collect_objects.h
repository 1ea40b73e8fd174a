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
bool CollectObjects(SourceModel& model, RunLog& log);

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

// Whether `id` can name a constant: word characters (letters past ASCII included), not starting
// with a digit. "Band0 + i", "B)" and an empty identifier are not plain names.
bool IsPlainName(TextView id);

// Whether `id` is PB_Any, letter case ignored: an object created with it has no constant.
bool IsPbAnyName(TextView id);

}  // namespace corvane
