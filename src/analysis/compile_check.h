// Reads a written program as the compiler would, from the main file through its include files in
// order, and finds what would stop it compiling: blocks that do not balance, procedures called
// before they are defined or declared, constants named but never declared.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "analysis/source_model.h"
#include "platform/text/line.h"
#include "platform/text/text.h"

namespace corvane {

enum class CompileProblemKind {
  kBlock,      // a block left open, an end without its start, Else/Case/... outside their block
  kProcedure,  // a procedure called before its definition or declaration, or defined twice
  kConstant,   // a constant named before (or without) its declaration
  kInclude,    // an include file that cannot be read or includes itself
};

struct CompileProblem {
  std::string file;  // the path the file was read from
  size_t line = 0;   // 1-based
  CompileProblemKind kind = CompileProblemKind::kBlock;
  std::string text;  // what is wrong, for a person

  friend bool operator==(const CompileProblem&, const CompileProblem&) = default;
};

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

// "file:line: text".
std::string FormatCompileProblem(const CompileProblem& problem);

}  // namespace corvane
