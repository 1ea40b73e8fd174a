// Reading the common files into the form code: their procedures go to LinesSource (form files
// converted to the program's naming), image and font loading outside procedures to ListImage and
// ListFont.
#pragma once

#include <string>

#include "analysis/run_log.h"
#include "analysis/source_model.h"
#include "check/project_check.h"
#include "collect/designer_events.h"

namespace corvane {

// The designer's event procedure of a form file, left out of the form code, and its wiring.
struct LeftOutProcedure {
  Text name;
  Text path;
  Text window;  // the window its name gives, as written there
  DesignerEvents events;
};

struct FormConversion {
  std::vector<LeftOutProcedure> left_out;
  KeySet procedures;  // defined or declared in the common files, upper case
  // What each common file read declares itself, so the check of the written project need not
  // read it again.
  std::vector<CommonFileNames> declared;
  std::string unreadable;  // the common file that could not be read and stopped the conversion
};

// Reads every file of ListCommonFile in order and appends to LinesSource, ListImage and ListFont.
// Stops at the first file that cannot be read, naming it in `unreadable`, after recording the
// failure and logging CommonFileStopLine: without its form code the run would take its windows and
// gadgets for vanished and rebuild the generated files without them.
// In a form file, the designer's own `Procedure <window>_Events(event)` is left out (see
// NoteLeftOutProcedures); the form file's Global lines outside procedures go to
// LinesGlobals. Images and fonts loaded with #PB_Any or a number go to ListUnnamedImage and
// LinesUnnamedFonts. Images the file catches itself from its DataSections go to ListImage or
// ListUnnamedImage with their own lines, the DataSections to LinesImageData, their IncludeBinary
// file names as they resolve from `project_dir` (where CommonFile.pb is written, ending in "/").
// A file without a mark that looks like UTF-8 gets a note, and so does one read as single-byte text
// with bytes above 127.
FormConversion ConvertFormFiles(SourceModel& model, const std::string& project_dir, RunLog& log);

// A note for each procedure the conversion left out, saying whether the calls of its cases go into
// the new handlers (the run says later what it could not place).
void NoteLeftOutProcedures(const FormConversion& conversion, RunLog& log);

// " -> Error: Cannot read common file " + path + " / " + reason + " Stop!".
Text CommonFileStopLine(TextView path, TextView reason);

// The note for a file read without a byte order mark whose bytes look like UTF-8.
Text UnmarkedUtf8Note(TextView path);

}  // namespace corvane
