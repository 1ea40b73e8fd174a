// Images a form catches from data compiled into the program (the designer's inline images):
// `Img_0 = CatchImage(#PB_Any, ?Img_0)` or `CatchImage(#Img_0, ?Img_0)` outside procedures, the
// bytes in a DataSection of `Img_0: : IncludeBinary "file"` lines. The generated program catches
// them the form's own way, with the DataSection carried along.
#pragma once

#include <string>
#include <vector>

#include "analysis/run_log.h"
#include "analysis/source_model.h"

namespace corvane {

// Reads one common file's lines as the form conversion passes them, then records what it caught.
class InlineImages {
 public:
  // `path`: the common file; `project_dir`: the directory CommonFile.pb is written to (ending in
  // "/"), from which the IncludeBinary file names are to resolve.
  InlineImages(const Text& path, const std::string& project_dir);

  // A line outside procedures; true when it belongs to the images caught here (a CatchImage line
  // or a line of a DataSection), so it is no other record's line.
  bool ReadOutside(const Text& line);
  // A line inside a procedure (copied into the form code): the labels its CatchImage calls read.
  void ReadInside(const Text& line);

  // The caught images into ListImage (with a constant) or ListUnnamedImage (#PB_Any or a number),
  // their DataSections into LinesImageData; a note for each image that cannot be carried.
  void Finish(SourceModel& model, RunLog& log);

  // The lines that put a line read now into the compiler blocks (CompilerIf, CompilerSelect) open
  // around it, with its branch, and the lines that end them.
  void Wrap(TextList& before, TextList& after) const;

 private:
  // A CompilerIf or CompilerSelect open around the lines read: its opening statement and the
  // branch being read (CompilerElse, CompilerCase ...; empty in the first branch of a CompilerIf).
  struct CompilerLevel {
    Text opener;
    Text branch;
    bool select = false;
  };
  struct Catch {
    Text line;                 // as carried: the line, or the call alone
    Text written;              // the line as written when only its call is carried, else empty
    Text name;                 // the first argument, trimmed
    std::vector<Text> labels;  // the labels it reads (?Label), upper case
    TextList before;           // the compiler blocks around it and their ends
    TextList after;
  };
  struct Section {
    TextList before;  // as for Catch
    TextList after;
    std::vector<Text> lines;
    std::vector<Text> labels;  // upper case, in order
    std::vector<Text> files;   // per label: the file of the first IncludeBinary after it
  };

  void ReadSectionLine(const Text& line);
  // Follows the compiler blocks a line outside procedures and DataSections opens, enters or ends.
  void FollowCompilerBlocks(const Text& line);
  Text ResolvedIncludeLine(const Text& line, RunLog& log) const;
  // The section that defines `label` (upper case) and the label's index in it; false when none.
  bool FindLabel(const Text& label, size_t& section, size_t& index) const;
  void Note(RunLog& log, const Text& line, TextView why) const;

  const Text& path_;
  std::string common_dir_;
  std::string project_dir_;
  bool in_section_ = false;
  std::vector<CompilerLevel> compiler_;
  std::vector<Section> sections_;
  std::vector<Catch> outside_;
  std::vector<Catch> inside_;
};

// Under the Image_Include switch, an image loaded from disk with #PB_Any or a number
// (`Img = LoadImage(#PB_Any, "x.png")`) is caught from the program's data instead: its call becomes
// `CatchImage(#PB_Any, ?MyImageAny_<n>)` and the file goes into the image DataSection. A call this
// cannot rewrite (a file name that is no plain string, flags) stays a load from disk, named in a
// note, and so does an image with a constant whose loading line is kept as written.
void EmbedUnnamedImages(SourceModel& model, RunLog& log);

// The call whose name starts at the 0-based `at` of `line` (its ")" before any comment) when it
// stands in a statement of a block keyword (`If LoadFont(#Font, "Arial", 10)`): a line carried out
// of its block is carried as the call alone, since the block's end does not come along. Else empty.
Text CallOfBlockStatement(const Text& line, size_t at);

// The note for a line carried as the call alone: "... so the <object> is <done> whatever the call
// returns".
Text CallAloneNote(const Text& written, const Text& path, const Text& call, TextView object,
                   TextView done);

// Whether the first argument of a loading call gives the object no constant of its own: #PB_Any or
// a plain number.
bool IsUnnamedObject(TextView name);

// `file`, named in an IncludeBinary line of a file in `from_dir`, as it resolves from `to_dir`
// (both directories end in "/"): unchanged when it is absolute or the directories are the same,
// else the path relative to `to_dir`, with the separator the name uses.
Text RelativeIncludeName(TextView file, const std::string& from_dir, const std::string& to_dir);

}  // namespace corvane
