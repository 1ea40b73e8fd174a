// Loading the project's own files (main source, handler files, language loader, catalog) into the
// source model, and finding the user include files the main source names.
#pragma once

#include <string>
#include <vector>

#include "analysis/source_model.h"
#include "analysis/switches.h"
#include "platform/fs/fs.h"
#include "platform/text/text.h"

namespace corvane {

enum class MainFormat { kCannotOpen, kNone, kUtf8, kUtf16LE, kUtf16BE, kUtf32LE, kUtf32BE };

// The byte order mark of project_dir + "Main.pb", or kCannotOpen. `project_dir` ends in "/".
MainFormat CheckMainFormat(const std::string& project_dir);

// The log line step 1 writes for the result of CheckMainFormat.
Text MainFormatLogLine(MainFormat format);

// A file the run read, and what it held then.
struct SourceRead {
  std::string path;
  FileStamp stamp;
};

// What LoadSources found on disk besides the lines.
struct LoadedSources {
  // Every file read (full paths): what the run writes back over one of them must replace only
  // what it read, never a save made meanwhile.
  std::vector<SourceRead> read;
  // Files that exist but were refused (not a regular file, too large) or could not be read: the
  // run holds a template or nothing for them, so it leaves them as they are on disk.
  std::vector<FsFailure> refused;
  // Files that did not exist (full paths): the run holds a template or nothing for them too, so
  // it may create them but never replace a file that appears there meanwhile.
  std::vector<std::string> missing;
};

// Fills LinesMain, LinesEventMain, LinesLoadLanguage, the three handler line lists and MapLanguage
// (expected empty) from the project directory, using the templates for missing files. The paths of
// the sources read without a byte order mark whose bytes look like UTF-8 go to ListUnmarkedUtf8,
// those read as single-byte text with bytes above 127 to ListUnmarkedSingleByte.
LoadedSources LoadSources(SourceModel& model, const Switches& switches,
                          const std::string& project_dir);

// Adds the entries of the catalog's lines to `map`: the first line is a header; each other line
// maps the key before its first ";" to the value up to the second ";" (quotes stripped; an empty
// value maps the key to itself; an empty key is ignored).
void ParseCatalog(const LineList& lines, TextMap& map);

// Appends to ListIncludeFile the resolved paths of the include files named in the project
// directory's file `file_name`. A missing file, or an empty name, adds nothing. False (LastFsError
// says why) when the file exists but could not be read: its include files are then unknown.
bool ScanIncludeFiles(SourceModel& model, const std::string& project_dir, TextView file_name);

// The note for a file read without a byte order mark as single-byte (Latin-1) text whose bytes
// above 127 are not UTF-8; `line` is the 1-based line of the first such byte.
Text UnmarkedSingleByteNote(TextView path, size_t line);

}  // namespace corvane
