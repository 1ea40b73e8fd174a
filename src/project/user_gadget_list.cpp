#include "project/user_gadget_list.h"

#include <new>
#include <type_traits>
#include <utility>

#include "platform/fs/fs.h"
#include "platform/text/textfile.h"

namespace corvane {

namespace {

// Only the lines of the section are taken out as text: a line elsewhere, however long, is never
// copied, and a name line longer than any real name stops the reading (false). Lines given as a
// changeable list are let go once read.
template <typename Lines>
bool NamesOf(Lines& lines, std::vector<Text>& names) {
  bool in_section = false;
  Text line;
  for (auto& stored : lines) {
    if (stored.empty()) {
      in_section = false;
    } else if (stored[0] == U'[') {
      in_section = stored == kUserGadgetHeader;
    } else if (in_section) {
      if (stored.size() > kMaxNameLineChars) return false;
      stored.CopyTo(line);
      names.push_back(Trim(line));
    }
    if constexpr (!std::is_const_v<Lines>) stored = Line();
  }
  return true;
}

}  // namespace

std::vector<Text> ParseUserGadgetList(const LineList& lines) {
  std::vector<Text> names;
  NamesOf(lines, names);
  return names;
}

bool ReadUserGadgetFile(const std::string& path, std::vector<Text>& names) try {
  LineList lines;
  {
    std::string bytes;
    if (!ReadFileBytes(path, bytes)) return false;
    lines = DecodeLines(bytes, Unmarked::kUtf8);
  }
  std::vector<Text> read;
  if (!NamesOf(lines, read)) return FailLineTooLong();
  names = std::move(read);
  return true;
} catch (const std::bad_alloc&) {
  return FailOutOfMemory();
}

LineList UserGadgetFileLines(const std::vector<Text>& names) {
  LineList lines{Line(kUserGadgetHeader)};
  for (const Text& name : names) lines.emplace_back(name);
  return lines;
}

}  // namespace corvane
