#include "analysis/pb_reader.h"

#include <algorithm>

namespace corvane::pb {

bool StartsString(TextView line, size_t i) {
  const char32_t c = line[i];
  return c == U'"' || c == U'\'' || (c == U'~' && i + 1 < line.size() && line[i + 1] == U'"');
}

size_t SkipString(TextView line, size_t i) {
  bool escapes = false;
  char32_t quote = line[i];
  if (quote == U'~') {
    escapes = true;
    quote = U'"';
    ++i;
  }
  for (++i; i < line.size(); ++i) {
    if (escapes && line[i] == U'\\') {
      ++i;
    } else if (line[i] == quote) {
      return i + 1;
    }
  }
  return line.size();
}

size_t CodeEnd(TextView line) {
  for (size_t i = 0; i < line.size();) {
    if (StartsString(line, i)) {
      i = SkipString(line, i);
    } else if (line[i] == U';') {
      return i;
    } else {
      ++i;
    }
  }
  return line.size();
}

std::vector<Span> Statements(TextView line) {
  std::vector<Span> spans;
  const size_t end = CodeEnd(line);
  size_t begin = 0;
  for (size_t i = 0; i < end;) {
    if (StartsString(line, i)) {
      i = SkipString(line, i);
    } else if (line[i] == U':' && i + 1 < end && line[i + 1] == U':') {
      i += 2;
    } else if (line[i] == U':') {
      spans.push_back({begin, i});
      begin = ++i;
    } else {
      ++i;
    }
  }
  spans.push_back({begin, end});
  return spans;
}

bool IsBlank(char32_t c) { return c == U' ' || c == U'\t'; }

size_t SkipBlanks(TextView line, size_t i, size_t end) {
  while (i < end && IsBlank(line[i])) ++i;
  return i;
}

size_t WordEnd(TextView line, size_t i, size_t end) {
  while (i < end && IsWordChar(line[i])) ++i;
  return i;
}

bool StartsIdentifier(TextView line, size_t i, size_t end) {
  return i < end && IsWordChar(line[i]) && !(line[i] >= U'0' && line[i] <= U'9');
}

Text FirstWord(TextView line, Span span, size_t* word_end) {
  const size_t at = SkipBlanks(line, span.begin, span.end);
  const size_t stop = StartsIdentifier(line, at, span.end) ? WordEnd(line, at, span.end) : at;
  if (word_end != nullptr) *word_end = stop;
  return UpperCase(line.substr(at, stop - at));
}

std::vector<size_t> ListItems(TextView line, size_t begin, size_t end) {
  std::vector<size_t> items = {begin};
  int depth = 0;
  for (size_t i = begin; i < end;) {
    if (StartsString(line, i)) {
      i = SkipString(line, i);
      continue;
    }
    if (line[i] == U'(' || line[i] == U'[') ++depth;
    if ((line[i] == U')' || line[i] == U']') && depth > 0) --depth;
    if (line[i] == U',' && depth == 0) items.push_back(i + 1);
    ++i;
  }
  return items;
}

size_t DeclaredNameAt(TextView line, size_t item, size_t end) {
  const size_t at = SkipBlanks(line, item, end);
  return StartsIdentifier(line, at, end) ? at : TextView::npos;
}

bool OneOf(const Text& word, std::initializer_list<TextView> words) {
  return std::find(words.begin(), words.end(), TextView(word)) != words.end();
}

bool IsProcedureHead(const Text& first) {
  return OneOf(first, {U"PROCEDURE", U"PROCEDUREC", U"PROCEDUREDLL", U"PROCEDURECDLL"});
}

bool IsDeclareOrPrototype(const Text& first) {
  return OneOf(
      first, {U"DECLARE", U"DECLAREC", U"DECLAREDLL", U"DECLARECDLL", U"PROTOTYPE", U"PROTOTYPEC"});
}

bool IsLocalDeclaration(const Text& first) {
  return OneOf(first, {U"PROTECTED", U"STATIC", U"DEFINE"});
}

bool IsDeclaration(const Text& first) {
  return IsLocalDeclaration(first) ||
         OneOf(first, {U"GLOBAL", U"SHARED", U"THREADED", U"DIM", U"REDIM", U"NEWLIST", U"NEWMAP"});
}

bool IsKeyword(const Text& upper) {
  return IsDeclaration(upper) || IsProcedureHead(upper) || IsDeclareOrPrototype(upper) ||
         OneOf(upper, {U"IF", U"ELSEIF", U"WHILE", U"UNTIL", U"CASE", U"FOR", U"FOREACH",
                       U"PROCEDURERETURN", U"RETURN", U"NOT", U"AND", U"OR", U"XOR", U"DEBUG"});
}

bool IsCommentLine(TextView line) {
  const size_t at = SkipBlanks(line, 0, line.size());
  return at < line.size() && line[at] == U';';
}

size_t DeclarationListBegin(TextView line, size_t keyword_end, size_t end) {
  size_t at = keyword_end;
  if (at < end && line[at] == U'.') at = WordEnd(line, at + 1, end);
  return at;
}

size_t ClosingParen(TextView line, size_t open, size_t end) {
  int depth = 0;
  for (size_t i = open; i < end;) {
    if (StartsString(line, i)) {
      i = SkipString(line, i);
      continue;
    }
    if (line[i] == U'(') ++depth;
    if (line[i] == U')' && --depth == 0) return i;
    ++i;
  }
  return end;
}

}  // namespace corvane::pb
