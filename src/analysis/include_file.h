// Reading and writing back one of the user's include files.
#pragma once

#include "analysis/run_log.h"
#include "analysis/source_model.h"
#include "platform/text/textfile.h"

namespace corvane {

// Empties LinesInclude and fills it with the lines of the file at `path`; a missing file is created
// empty when it lies in `project_dir` (ending in "/") or below it, and never elsewhere, where a
// typing error would put an empty file beside the user's real library. A file without a byte
// order mark is read as single-byte text, one with a mark in the format it names (stored in
// `*format` when given; what was read goes to `*stamp` when given). When the file cannot be opened,
// logs " -> Error OpenFile " + path + " / " + the error text and returns false. A file read as
// single-byte text with bytes above 127 that are not UTF-8 gets a note, once per run
// (ListUnmarkedSingleByte).
bool ReadIncludeFile(SourceModel& model, const Text& path, const std::string& project_dir,
                     RunLog& log, TextFormat* format = nullptr, FileStamp* stamp = nullptr);

// True when `path` lies in `project_dir` (ending in "/") or below it: its text begins with the
// directory and holds no ".." step after it, and its real path (links resolved) lies there too.
bool IsInsideDirectory(const std::string& path, const std::string& project_dir);

// The encoding an include file read in `format` is written back in, given its new lines: a file
// that had a mark gets UTF-8 with its mark; one without stays single-byte text unless a character
// does not fit, in which case it becomes UTF-8 with a mark.
WriteEncoding IncludeWriteEncoding(TextFormat format, const LineList& lines);

}  // namespace corvane
