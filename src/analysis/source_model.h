// The source model: the process-wide lists and maps through which the stages of a run talk.
#pragma once

#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/text/line.h"
#include "platform/text/text.h"
#include "platform/text/textfile.h"

namespace corvane {

// An ordered list of lines; passes walk it by index.
using TextList = LineList;
// An ordered list of names (identifiers, file paths): short, and read as Text everywhere.
using NameList = std::vector<Text>;

struct GadgetRecord {
  Text Name;      // gadget constant, without "#", window prefix included
  Text Function;  // creating function in upper case, as found in MapGadgetFunction
};

struct ImageRecord {
  Text Name;  // image constant as written, "#" included
  Text File;  // file name as written between the quotes
  Text Line;  // the form's own CatchImage line when it catches the image itself, else empty
  // The compiler blocks around the form's own line (CompilerIf and its branch, CompilerSelect and
  // its case) and their ends, so that it is caught on the systems it was before.
  TextList Before = {};
  TextList After = {};
  // Further loads of the same constant outside procedures (another compiler branch, or a second
  // load), each with its own file, line and blocks: the constant is enumerated once.
  std::vector<ImageRecord> Reloads = {};
};

// An image loaded with #PB_Any or a number: its loading line stays as written.
struct UnnamedImage {
  Text File;  // file name as written between the quotes (it selects the decoder)
  Text Line;  // the whole loading line
  // The data label of an image whose loading from disk became a CatchImage (Image_Include), else
  // empty: its IncludeBinary goes into the image DataSection.
  Text Label = {};
  TextList Before = {};  // as for ImageRecord
  TextList After = {};
};

// A file read without a byte order mark as single-byte text although it holds bytes above 127
// and is not UTF-8, and the 1-based line of its first such byte.
struct SingleByteFile {
  Text Path;
  size_t Line = 0;
};

struct FontRecord {
  Text Name;  // font constant as written, "#" included
  Text Line;  // the whole font-loading line
  // The compiler blocks around the line and their ends, as for ImageRecord; further loads of the
  // same constant follow in After, so that it is enumerated once.
  TextList Before = {};
  TextList After = {};
};

struct ReplaceRecord {
  Text Old;
  Text New;
  int32_t Kind = 0;  // 1 window, 2 menu, 3 menu item, 4 status bar, 5 toolbar, 6 gadget
};

// Hashes Text and TextView alike, so sets of Text can be asked with a view.
struct TextHash {
  using is_transparent = void;
  size_t operator()(TextView text) const { return std::hash<TextView>()(text); }
};

// Keys are stored in upper case; only presence matters.
using KeySet = std::unordered_set<Text, TextHash, std::equal_to<>>;

// A string map that iterates in the order its keys were first added, so the files written from it
// (the language block and the catalog) come out the same on every run.
class TextMap {
 public:
  bool Contains(TextView key) const { return index_.count(Text(key)) != 0; }
  // The value of `key`, or nullptr.
  const Text* Find(TextView key) const;
  // Sets the value, adding the key at the end when it is new.
  void Set(TextView key, TextView value);
  // Adds the key with `value` unless it is present; true when it was added.
  bool AddIfMissing(TextView key, TextView value);
  size_t Count() const { return entries_.size(); }
  void Clear();
  const std::vector<std::pair<Text, Text>>& Entries() const { return entries_; }

 private:
  std::vector<std::pair<Text, Text>> entries_;
  std::unordered_map<Text, size_t> index_;
};

struct SourceModel {
  // Inputs and working text.
  TextList LinesProject;
  NameList ListCommonFile;
  NameList ListIncludeFile;
  TextList LinesSource;
  TextList LinesMain;
  TextList LinesEventMain;
  TextList LinesEventMenu;
  TextList LinesEventGadget;
  TextList LinesEventWindow;
  // The comment block that ends each handler file (its trailing lines with ";" in the first
  // column, the editor's options among them), kept aside while procedures are appended and put
  // back last.
  TextList TailEventMenu;
  TextList TailEventGadget;
  TextList TailEventWindow;
  TextList LinesLoadLanguage;
  TextList LinesInclude;

  // Identifiers collected in step 1.
  NameList ListWindowID;
  NameList ListMenuID;
  NameList ListMenuItemID;
  NameList ListStatusBarID;
  NameList ListToolBarID;
  std::vector<GadgetRecord> ListGadgetID;

  // Resources.
  std::vector<ImageRecord> ListImage;
  std::vector<FontRecord> ListFont;
  // Loading lines of images and fonts outside procedures whose object has no constant of its own
  // (#PB_Any or a number): neither enumerated nor counted, copied unchanged after the enumerated
  // ones' lines.
  std::vector<UnnamedImage> ListUnnamedImage;
  TextList LinesUnnamedFonts;
  // The DataSections that hold the bytes of the images the forms catch themselves, their
  // IncludeBinary file names as they resolve from the project directory.
  TextList LinesImageData;
  // The Global lines of the form files, outside procedures (the designer declares the variables of
  // its #PB_Any objects with them).
  TextList LinesGlobals;
  // The image decoders the form files use outside procedures (`UseJPEGImageDecoder()`), each once,
  // upper case: an image whose file is no plain string tells no decoder of its own.
  std::vector<Text> ListFormDecoders;
  // Sources read without a byte order mark whose bytes look like UTF-8 (filled by LoadSources).
  NameList ListUnmarkedUtf8;
  // Sources and include files read without a mark as single-byte text that is not UTF-8 (filled
  // by LoadSources and ReadIncludeFile), each once.
  std::vector<SingleByteFile> ListUnmarkedSingleByte;

  // Generated fragments and output.
  TextList LinesConstants;
  TextList LinesImages;
  TextList LinesFonts;
  TextList LinesCommonFile;

  // Identifiers of the previous run, held as compact lines: a project file may name millions.
  LineList ListOldWindowID;
  LineList ListOldMenuID;
  LineList ListOldMenuItemID;
  LineList ListOldStatusBarID;
  LineList ListOldToolBarID;
  LineList ListOldGadgetID;

  // Step-2 work lists.
  NameList ListOldConst;
  NameList ListNewConst;
  NameList ListVanishedConst;
  NameList ListAddedConst;
  std::vector<ReplaceRecord> ListReplace;
  // The kind being checked: the renames recognised by comparing the previous run's form code with
  // this run's (Old, New, Kind), and for each other vanished name the added names most like it,
  // likeliest first.
  std::vector<ReplaceRecord> ListRecognised;
  std::vector<std::pair<Text, NameList>> ListLikely;
  // The vanished names of every kind that were left unbound (Old and Kind).
  std::vector<ReplaceRecord> ListUnbound;

  // Program-wide.
  LineList ListUserGadget;
  // The built-in names only; the user's gadget functions are asked through IsKeyword and
  // IsGadgetFunction, which also look in ListUserGadget.
  KeySet MapKeyword;
  KeySet MapGadgetFunction;
  // ListUserGadget indexed case-blind, eight bytes a name (a list may hold millions): each entry
  // is a name's hash (high half) and its place in the list (low half), sorted. Built by
  // BuildKeySets.
  std::vector<uint64_t> IndexUserGadget;
  TextMap MapLanguage;

  // Run state: the format every generated file of a run is written in. It carries over between
  // runs; the first run of a process starts from single-byte text.
  WriteEncoding WriteFormat = WriteEncoding::kLatin1;
};

// The separator line of the generated files: "; " and 87 asterisks.
inline constexpr TextView kSeparatorLine =
    U"; ***************************************************************************************";

// Appends an empty line, the separator line and an empty line.
void AddSeparatorBlock(TextList& lines);

// The one model of the process.
SourceModel& GlobalSourceModel();

// Empties the lists a run starts without (see the implementation for the exact set and order).
void ResetSourceModel(SourceModel& model);

// Frees the working text of a run (every line list but LinesProject) once the run has ended:
// nothing reads it before the next run empties it, and a program that stays open gives the memory
// of a large project back.
void ReleaseRunText(SourceModel& model);

// Empties the previous-run lists, the step-2 work lists and the rename list (project load and new
// project); `with_project_lines` also empties LinesProject.
void ClearProjectLists(SourceModel& model, bool with_project_lines);

// The built-in keyword tables, each ended by an empty name.
extern const TextView kKeywordTable[];
extern const TextView kGadgetFunctionTable[];

// Fills MapKeyword and MapGadgetFunction anew from the two tables, in upper case, and indexes
// ListUserGadget.
void BuildKeySets(SourceModel& model);

// Whether `upper`, a name in upper case, is in ListUserGadget (case-blind).
bool IsUserGadget(const SourceModel& model, TextView upper);
// Whether `upper` is a keyword of the prefixing pass: a built-in one or a user gadget function.
bool IsKeyword(const SourceModel& model, TextView upper);
// Whether `upper` is a gadget-creating function: a built-in one or a user gadget function.
bool IsGadgetFunction(const SourceModel& model, TextView upper);

}  // namespace corvane
