// The conversion of forms whose objects are created with #PB_Any to constants, in the desktop
// program: offered after a run that stopped on such a window, and as a menu command of its own.
#pragma once

#include <cstddef>

#include "app/app.h"

namespace corvane {

inline constexpr TextView kConvertFormsMenuText = U"Convert #PB_Any Forms...";

struct ConversionResult {
  bool converted = false;  // every changed file was backed up and written
  size_t uses_left = 0;    // lines left for the user to convert by hand (each one logged)
  bool declined = false;   // the user answered No to the question
};

// Asks whether to convert the project's forms, naming them, what changes and where the backup
// goes; on Yes converts them under the project's lock and logs one line per file written and per
// use left. No, or a project that cannot be converted (a box says why), leaves every file as it
// was. GUI thread, no run active.
ConversionResult ConvertForms(App& app);

// The menu command: a project without a file is saved first.
int MenuConvertForms(App& app);

}  // namespace corvane
