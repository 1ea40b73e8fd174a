// Reading the common files into the form code: their procedures go to LinesSource (form files
// converted to the program's naming), image and font loading outside procedures to ListImage and
// ListFont.
#pragma once

#include "analysis/run_log.h"
#include "analysis/source_model.h"

namespace corvane {

// Reads every file of ListCommonFile in order and appends to LinesSource, ListImage and ListFont.
// Returns false at the first file that cannot be read, after recording the failure and logging
// CommonFileStopLine: without its form code the run would take its windows and gadgets for vanished
// and rebuild the generated files without them.
// In a form file, the designer's own `Procedure <window>_Events(event)` is left out and a note
// names the file's procedures it called; the form file's Global lines outside procedures go to
// LinesGlobals. Images and fonts loaded with #PB_Any or a number go to ListUnnamedImage and
// LinesUnnamedFonts. A file without a mark that looks like UTF-8 gets a note.
bool ConvertFormFiles(SourceModel& model, RunLog& log);

// " -> Error: Cannot read common file " + path + " / " + reason + " Stop!".
Text CommonFileStopLine(TextView path, TextView reason);

// The note for a file read without a byte order mark whose bytes look like UTF-8.
Text UnmarkedUtf8Note(TextView path);

}  // namespace corvane
