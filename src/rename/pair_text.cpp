/*
 * Builds the "old > new" text of a bound pair and splits such a text back into its two trimmed
 * names.
 */
#include "rename/pair_text.h"

namespace corvane {

namespace {

constexpr TextView kPairSeparator = U" > ";
// Splitting looks for the bare mark, so a pair typed without blanks, "a>b", splits as well.
constexpr char32_t kPairMark = U'>';

}  // namespace

Text MakePairText(TextView old_name, TextView new_name) {
  Text item;
  item.reserve(old_name.size() + kPairSeparator.size() + new_name.size());
  item.append(old_name).append(kPairSeparator).append(new_name);
  return item;
}

NamePair SplitPairText(TextView item) {
  const size_t first = item.find(kPairMark);
  if (first == TextView::npos) return {Trim(item), Text()};
  const TextView rest = item.substr(first + 1);
  // For "a > b > c" the old name is "a" and the new one "b"; the text after a second mark is
  // dropped.
  return {Trim(item.substr(0, first)), Trim(rest.substr(0, rest.find(kPairMark)))};
}

}  // namespace corvane
