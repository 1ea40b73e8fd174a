// Reading the common files into the form code: their procedures go to LinesSource (form files
// converted to the program's naming), image and font loading outside procedures to ListImage and
// ListFont.
#pragma once

#include <string>

#include "analysis/run_log.h"
#include "analysis/source_model.h"

namespace corvane {

// Reads every file of ListCommonFile in order and appends to LinesSource, ListImage and ListFont.
// A file that cannot be opened is logged ("Error " + path + ": " + error text) and skipped.
// In a form file, the designer's own `Procedure <window>_Events(event)` is left out and a note
// names the file's procedures it called; the form file's Global lines outside procedures go to
// LinesGlobals. Images and fonts loaded with #PB_Any or a number go to ListUnnamedImage and
// LinesUnnamedFonts. Images the file catches itself from its DataSections go to ListImage or
// ListUnnamedImage with their own lines, the DataSections to LinesImageData, their IncludeBinary
// file names as they resolve from `project_dir` (where CommonFile.pb is written, ending in "/").
// A file without a mark that looks like UTF-8 gets a note.
void ConvertFormFiles(SourceModel& model, const std::string& project_dir, RunLog& log);

// The note for a file read without a byte order mark whose bytes look like UTF-8.
Text UnmarkedUtf8Note(TextView path);

}  // namespace corvane
