// The text of a bound pair, "old > new": an item of the search-and-replace dialog's "Todo List",
// made by binding there or on the command line and read back by Release and by step 2 of a run.
#pragma once

#include "platform/text/text.h"

namespace corvane {

struct NamePair {
  Text old_name;
  Text new_name;
};

// old + " > " + new.
Text MakePairText(TextView old_name, TextView new_name);

// Splits `item` at ">": the old name is the text before the first ">", the new name the text
// between the first and a second one (or the end), each trimmed of blanks. Without a ">" the whole
// text is the old name and the new name is empty; a side may be empty, the caller decides.
NamePair SplitPairText(TextView item);

}  // namespace corvane
