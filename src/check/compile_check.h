// Reads a written program as the compiler would, from the main file through its include files in
// order, and finds what would stop it compiling: blocks that do not balance, procedures called
// before they are defined or declared, constants named but never declared.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "analysis/source_model.h"
#include "platform/text/line.h"
#include "platform/text/text.h"

namespace corvane {

// What is wrong. The words of a problem's text are made from its kind and name, so that a caller
// that needs to know more reads these fields, never the text.
enum class CompileProblemKind : uint8_t {
  // Blocks; `name` is the keyword as the table of block keywords spells it ("If", "EndIf").
  kWithout,           // an opener without its end, or an end without its opener
  kOutside,           // a middle (Else, Case, CompilerElse ...) outside its block
  kOutsideProcedure,  // ProcedureReturn outside a procedure
  kInsideProcedure,   // a procedure head inside a procedure
  kBranchesDiffer,    // the branches of a CompilerIf or CompilerSelect leave different blocks open
  // Include files; `name` is the path.
  kUnreadable,       // a file that cannot be read (the main file: `name` empty, line 0)
  kIncludesItself,   // a file that includes itself, directly or through others
  kTooManyIncludes,  // more than kMaxIncludeFiles include files; `name` empty
  // Procedures; `name` without "()".
  kDefinedTwice,
  kCalledBeforeDefinition,  // called before its definition or declaration
  kNeverDefined,            // called, never defined or declared
  // Constants; `name` without "#".
  kNamedBeforeDeclaration,
  kNeverDeclared,
  kListedTwice,  // listed twice in one enumeration (outside compiler blocks within it)
};

// What a problem is about: blocks, procedures, constants or include files.
enum class CompileArea : uint8_t { kBlock, kProcedure, kConstant, kInclude };
CompileArea AreaOf(CompileProblemKind kind);

struct CompileProblem {
  std::string file;  // the path the file was read from
  size_t line = 0;   // 1-based
  CompileProblemKind kind = CompileProblemKind::kWithout;
  std::string name;  // the keyword, path, procedure or constant it is about (UTF-8)

  friend bool operator==(const CompileProblem&, const CompileProblem&) = default;
};

// Include files followed by one check at most: files that include each other many times over
// multiply, and a real program stays far below.
inline constexpr size_t kMaxIncludeFiles = 10000;

struct CompileCheckOptions {
  // Procedures (names without "()") that must be defined or declared before their first call, on
  // top of every name the program defines or declares itself. Any other called name is taken as
  // the language's own or a library's function.
  std::vector<Text> procedures;
  // Constants (names without "#") that must be declared before they are named, on top of every
  // constant the program declares itself. Any other constant is taken as the language's own or
  // the operating system's.
  std::vector<Text> constants;
  // More such constants, held by the caller (views that stay valid during the check), so that a
  // large project's names are not copied.
  std::vector<TextView> constant_views;
};

// Reads the file at `path` into `lines`; false when it cannot be read.
using SourceReader = std::function<bool(const std::string& path, LineList& lines)>;

// Checks the program whose main file is `main_path`, following IncludeFile and XIncludeFile lines
// (a relative path is taken from the main file's directory, or from the latest IncludePath), each
// file read through `read` (once, however often it is included). Block and include problems come
// first, then those of names, each in compile order; none means the program holds together.
std::vector<CompileProblem> CheckCompile(const std::string& main_path, const SourceReader& read,
                                         const CompileCheckOptions& options);

// Gives the lines of the file at `path`, or nullptr when it cannot be read; the lines must stay
// valid until the check returns. Each path is asked for once per check.
using LineSource = std::function<const LineList*(const std::string& path)>;

// The same with the files given by `source`, which the check reads in place.
std::vector<CompileProblem> CheckCompile(const std::string& main_path, const LineSource& source,
                                         const CompileCheckOptions& options);

// The same with the files read from disk.
std::vector<CompileProblem> CheckCompileOnDisk(const std::string& main_path,
                                               const CompileCheckOptions& options);

// The constants a run declares for the project's objects (windows, menus, menu items, gadgets,
// status bars, toolbars, fonts, images), without "#": what the generated files must see declared.
std::vector<Text> ProjectConstants(const SourceModel& model);
// The same as views into the model.
std::vector<TextView> ProjectConstantViews(const SourceModel& model);

// Every constant (without "#") that the code of `lines` names, outside strings and comments, in
// the order of first appearance.
std::vector<Text> ConstantsNamedIn(const LineList& lines);

// The names that the code of `lines` declares or defines itself, each once, in the order of
// first appearance; include files are not followed.
struct DeclaredNames {
  std::vector<Text> constants;   // "#Name = ..." and enumeration members, without "#"
  std::vector<Text> procedures;  // Procedure, Declare, Macro and Import lines
};
DeclaredNames NamesDeclaredIn(const LineList& lines);

// Every procedure that the code of `lines` calls (a name followed by "("; not a member, a
// module's name or a definition's own name), in the order of the first call.
std::vector<Text> ProceduresCalledIn(const LineList& lines);

// What is wrong, for a person: "If without EndIf", "#Name is named but never declared".
std::string CompileProblemText(const CompileProblem& problem);

// "file:line: text".
std::string FormatCompileProblem(const CompileProblem& problem);

}  // namespace corvane
