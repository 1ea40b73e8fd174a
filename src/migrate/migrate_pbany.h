// Migration of forms whose windows, gadgets, menus, toolbars, status bars and fonts are created
// with #PB_Any into variables: each such object gets a constant of the variable's name, declared
// the way the form designer declares constants (Enumeration FormWindow, FormGadget, ...), and the
// variable's uses in the form and in the user's own files become the constant.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "analysis/pb_reader.h"
#include "pbany/pb_any.h"
#include "platform/text/text.h"

namespace corvane {

// One object created with #PB_Any and assigned to a variable.
struct PbAnyObject {
  Text variable;  // as the creating line spells it
  Text constant;  // without "#": the variable's name, or a free variant when the variable is
                  // assigned by more than one creation
  PbAnyKind kind = PbAnyKind::kGadget;
  size_t file = 0;  // index into the migrated files
  size_t line = 0;  // 0-based line of the creation
};

// Why a use of a migrated variable was left as it is.
enum class LeftReason {
  kAssigned,  // the variable is assigned (or typed) outside its creation
  kAddress,   // its address is taken (@Name)
  kDeclared,  // a declaration line names it (Global, Shared, Define ...)
  kShadowed,  // a parameter or local of the same name hides it in this procedure
  kRepeated,  // more than one creation assigns it, so a use cannot tell which object it means
};

// A use of a migrated variable that was left as it is.
struct LeftInLine {
  LeftReason reason;
  Text variable;  // upper case
};

// Variable names in upper case to constants without "#".
using PbAnyNames = std::unordered_map<Text, Text>;
using UpperNameSet = std::unordered_set<Text>;

// Rewrites uses of migrated variables, line by line, keeping track of the blocks it is in.
class UseRewriter {
 public:
  // `repeated`: variables whose uses are left (kRepeated) instead of converted.
  UseRewriter(PbAnyNames names, UpperNameSet repeated);

  // Rebinds `variable` to `constant` (a form's later creation of the same variable).
  void Bind(TextView variable, TextView constant);
  // The line with every convertible use replaced by "#" + constant; `left` gets the uses that
  // were left (nothing is added when none was).
  Text Rewrite(TextView line, std::vector<LeftInLine>& left);

 private:
  // The names a statement declares: their positions, and whether they are locals.
  struct Declared {
    std::vector<size_t> at;  // in line order
    bool local = false;
  };

  void RewriteStatement(const pb::Statement& statement, Text& out, std::vector<LeftInLine>& left);
  Declared DeclaredBy(const pb::Statement& statement);
  Declared ReadParameters(const pb::Statement& statement);
  Declared ReadDeclaration(const pb::Statement& statement, const Text& first, size_t word_end);
  void RewriteWords(const pb::Statement& statement, const Declared& declared, Text& out,
                    std::vector<LeftInLine>& left);
  // Why the use of `upper` at line[b, e) is left, or nothing when it becomes the constant;
  // `counter`: the word before it opens a For loop.
  std::optional<LeftReason> LeftBecause(const pb::Statement& statement, size_t b, size_t e,
                                        const Text& upper, const Declared& declared,
                                        bool counter) const;

  PbAnyNames names_;
  UpperNameSet repeated_;
  UpperNameSet locals_;  // of the current procedure
  pb::BlockWalk blocks_;
};

// One file given to the migration.
struct MigrationSource {
  Text path;
  std::vector<Text> lines;
  bool common = false;  // a common file (form code) rather than one of the user's files
};

// A use left for the user.
struct LeftUse {
  size_t file = 0;
  size_t line = 0;  // 1-based
  LeftReason reason = LeftReason::kAssigned;
};

struct Migration {
  std::vector<std::vector<Text>> lines;  // the new lines of every file, in the order given
  std::vector<bool> changed;
  std::vector<PbAnyObject> objects;  // in the order of the files and of creation
  std::vector<LeftUse> left;
  Text error;  // why a form cannot be converted; nothing should then be written
};

// Migrates the common files among `files` and carries the new constants into all of them.
Migration MigratePbAny(const std::vector<MigrationSource>& files);

}  // namespace corvane
