// Reading PureBasic source lines as the compiler splits them: string literals, comments,
// statements separated by ":", identifiers, declaration lists. Positions are 0-based indices.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <vector>

#include "analysis/scan.h"
#include "platform/text/text.h"

namespace corvane::pb {

// Part of a line: [begin, end), 0-based.
struct Span {
  size_t begin = 0;
  size_t end = 0;
};

// Whether a string literal ("...", '...' or ~"...") starts at `i`.
bool StartsString(TextView line, size_t i);

// Index just past the string literal that starts at `i`; "~" strings know backslash escapes.
size_t SkipString(TextView line, size_t i);

// Index of the ";" that starts the line's comment (outside strings), or the line's length.
size_t CodeEnd(TextView line);

// The statements of a line: split at ":" outside strings ("::" belongs to a module name), the
// comment left out.
std::vector<Span> Statements(TextView line);

// A blank or a tab.
bool IsBlank(char32_t c);

// The first index at or after `i` (below `end`) that holds no blank, or `end`.
size_t SkipBlanks(TextView line, size_t i, size_t end);

// End of the identifier that starts at `i` (i itself when none does).
size_t WordEnd(TextView line, size_t i, size_t end);

// Whether an identifier (a word character that is not a digit) starts at `i`.
bool StartsIdentifier(TextView line, size_t i, size_t end);

// Calls `visit(begin, end)` for every identifier of line[begin, end) outside strings.
template <typename Visit>
void ForEachWord(TextView line, size_t begin, size_t end, Visit visit) {
  for (size_t i = begin; i < end;) {
    if (StartsString(line, i)) {
      i = SkipString(line, i);
    } else if (IsWordChar(line[i])) {
      const size_t stop = WordEnd(line, i, end);
      if (StartsIdentifier(line, i, end)) visit(i, stop);
      i = stop;
    } else {
      ++i;
    }
  }
}

// The first word of a statement in upper case, and where it ends.
Text FirstWord(TextView line, Span span, size_t* word_end = nullptr);

// Indices at which the top-level items of a comma-separated list in line[begin, end) start; a ","
// inside parentheses or strings does not separate.
std::vector<size_t> ListItems(TextView line, size_t begin, size_t end);

// The identifier an item of a declaration list declares: its first word after blanks (a "*"
// pointer is another name, and so gives none); npos when there is none.
size_t DeclaredNameAt(TextView line, size_t item, size_t end);

// Whether `word` is one of `words`.
bool OneOf(const Text& word, std::initializer_list<TextView> words);

// Tests of a statement's first word, in upper case: a procedure head, a Declare or Prototype, a
// declaration of locals (Protected, Static, Define), any declaration (also Global, Shared, Dim
// ...).
bool IsProcedureHead(const Text& first);

bool IsDeclareOrPrototype(const Text& first);

bool IsLocalDeclaration(const Text& first);

bool IsDeclaration(const Text& first);

// Words of the language that can stand where a statement's variable would.
bool IsKeyword(const Text& upper);

// A line whose first character after blanks is ";".
bool IsCommentLine(TextView line);

// Where the list of a declaration statement begins: after its keyword and a ".type" suffix.
size_t DeclarationListBegin(TextView line, size_t keyword_end, size_t end);

// Index of the ")" that closes the "(" at `open`, or `end` when the statement lacks it.
size_t ClosingParen(TextView line, size_t open, size_t end);

}  // namespace corvane::pb
