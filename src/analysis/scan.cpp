#include "analysis/scan.h"

#include <algorithm>
#include <cstring>

namespace corvane {
namespace {

// Whether `search` stands in `text` at the 0-based index `at` (which must leave room for it).
// `View` is TextView or another view of characters indexed alike (a stored line read in place).
template <typename View>
bool MatchesNoCase(View text, TextView search, size_t at) {
  for (size_t k = 0; k < search.size(); ++k) {
    if (UpperChar(text[at + k]) != UpperChar(search[k])) return false;
  }
  return true;
}

// 0-based index of the first case-blind occurrence at or after `from`, or npos.
template <typename View>
size_t IndexNoCase(View text, TextView search, size_t from) {
  if (search.empty() || search.size() > text.size()) return TextView::npos;
  // Candidates are the places of the first character in either case; only those are compared.
  // For a letter both cases differ only in bit 0x20, so one comparison finds either.
  const char32_t upper = UpperChar(search[0]);
  const bool letter = upper >= U'A' && upper <= U'Z';
  const char32_t fold = letter ? 0x20 : 0;
  const char32_t lower = upper | fold;
  const size_t end = text.size() - search.size() + 1;  // one past the last possible start
  size_t i = from;
  while (i < end) {
    // Four places per branch, as most places hold no candidate.
    while (i + 4 <= end &&
           (((text[i] | fold) == lower) | ((text[i + 1] | fold) == lower) |
            ((text[i + 2] | fold) == lower) | ((text[i + 3] | fold) == lower)) == 0) {
      i += 4;
    }
    const size_t stop = i + 4 < end ? i + 4 : end;
    for (; i < stop; ++i) {
      if ((text[i] | fold) == lower && MatchesNoCase(text, search, i)) return i;
    }
  }
  return TextView::npos;
}

size_t IndexExact(TextView text, TextView search, size_t from) {
  if (search.empty()) return TextView::npos;
  return text.find(search, from);
}

// Shared loop of the plain replacements: `find` returns the 0-based index of the next occurrence.
template <typename Find>
Text ReplaceAll(TextView text, TextView search, TextView replacement, Find find,
                const std::function<bool(size_t)>& accept = nullptr) {
  if (search.empty()) return Text(text);
  size_t at = find(text, search, 0);
  if (at == TextView::npos) return Text(text);
  Text result;
  result.reserve(text.size());
  size_t from = 0;
  for (; at != TextView::npos; at = find(text, search, from)) {
    result.append(text.substr(from, at - from));
    result.append(accept == nullptr || accept(at) ? replacement : text.substr(at, search.size()));
    from = at + search.size();
  }
  result.append(text.substr(from));
  return result;
}

}  // namespace

size_t FindNoCase(TextView text, TextView search, size_t start) {
  if (start < 1) start = 1;
  if (start > text.size()) return 0;
  size_t at = IndexNoCase(text, search, start - 1);
  return at == TextView::npos ? 0 : at + 1;
}

bool HasNoCaseAt(TextView text, TextView search, size_t position) {
  if (search.empty() || position < 1 || position - 1 > text.size() ||
      search.size() > text.size() - (position - 1)) {
    return false;
  }
  return MatchesNoCase(text, search, position - 1);
}

bool LineHasNoCase(const Line& line, TextView search) {
  if (!line.narrow()) return IndexNoCase(line.wide(), search, 0) != TextView::npos;
  // A narrow line (every character below 256) is searched for the first character of `search`
  // with memchr, in both its cases, and compared only where one stands.
  const std::string_view bytes = line.bytes();
  if (search.empty() || search.size() > bytes.size()) return false;
  const char32_t first = UpperChar(search[0]);
  if (first > 0xFF) return false;  // no character of the line can match it
  const auto next = [bytes](size_t from, char32_t c) {
    const void* at = std::memchr(bytes.data() + from, static_cast<int>(c), bytes.size() - from);
    return at == nullptr ? bytes.size()
                         : static_cast<size_t>(static_cast<const char*>(at) - bytes.data());
  };
  const bool letter = first >= U'A' && first <= U'Z';
  const size_t end = bytes.size() - search.size() + 1;  // one past the last possible start
  size_t upper = next(0, first);
  size_t lower = letter ? next(0, first | 0x20) : bytes.size();
  const Latin1Chars chars(bytes);
  while (true) {
    const size_t at = std::min(upper, lower);
    if (at >= end) return false;
    if (MatchesNoCase(chars, search, at)) return true;
    if (at == upper) upper = next(at + 1, first);
    if (at == lower) lower = next(at + 1, first | 0x20);
  }
}

size_t FindReverse(TextView text, TextView search, size_t start) {
  if (search.empty() || search.size() > text.size()) return 0;
  if (start == 0 || start > text.size()) start = text.size();
  // Positions past the last one where the search text fits cannot match.
  size_t last = text.size() - search.size() + 1;
  for (size_t p = start < last ? start : last; p >= 1; --p) {
    if (text.compare(p - 1, search.size(), search) == 0) return p;
  }
  return 0;
}

// Builds the result in one pass. `result` always equals the working copy up to the point where the
// next search begins, so the character before an occurrence is read from it: after a replacement
// that is the last inserted character, as if the search ran on the rewritten line.
Text ReplaceWord(TextView text, TextView word, TextView replacement) {
  if (word.empty()) return Text(text);
  Text result;
  result.reserve(text.size());
  size_t from = 0;  // index into `text` where the next search begins
  for (size_t at; (at = IndexNoCase(text, word, from)) != TextView::npos;) {
    result.append(text.substr(from, at - from));
    bool begins = result.empty() || !IsWordChar(result.back());
    size_t after = at + word.size();
    bool ends = after == text.size() || !IsWordChar(text[after]);
    if (begins && ends) {
      result.append(replacement);
      from = after;
    } else {
      result.push_back(text[at]);
      from = at + 1;
    }
  }
  result.append(text.substr(from));
  return result;
}

Text ReplaceNoCase(TextView text, TextView search, TextView replacement) {
  return ReplaceAll(text, search, replacement, IndexNoCase<TextView>);
}

Text ReplaceExact(TextView text, TextView search, TextView replacement) {
  return ReplaceAll(text, search, replacement, IndexExact);
}

Text ReplaceNoCaseIf(TextView text, TextView search, TextView replacement,
                     const std::function<bool(size_t)>& accept) {
  return ReplaceAll(text, search, replacement, IndexNoCase<TextView>, accept);
}

}  // namespace corvane
