#include "project/user_gadget_list.h"

#include <new>
#include <type_traits>
#include <utility>

#include "platform/fs/fs.h"
#include "platform/text/textfile.h"

namespace corvane {

namespace {

// Walks the lines of the section: `name` gets each name line, `name` returns false to stop (a
// line longer than any real name). A line starting with "[" names the section, an empty line
// ends it.
class SectionReader {
 public:
  template <typename Name>
  bool Take(const Line& stored, Name name) {
    if (stored.empty()) {
      in_section_ = false;
    } else if (stored[0] == U'[') {
      in_section_ = stored == kUserGadgetHeader;
    } else if (in_section_) {
      return name(stored);
    }
    return true;
  }

 private:
  bool in_section_ = false;
};

// Adds the trimmed name of `stored` to `names`; false for a line longer than any real name.
bool AddName(const Line& stored, Text& buffer, LineList& names) {
  if (stored.size() > kMaxNameLineChars) return false;
  stored.CopyTo(buffer);
  names.emplace_back(Trim(buffer));
  return true;
}

}  // namespace

LineList ParseUserGadgetList(const LineList& lines) {
  LineList names;
  SectionReader reader;
  Text buffer;
  for (const Line& stored : lines) {
    if (!reader.Take(stored, [&](const Line& line) { return AddName(line, buffer, names); })) break;
  }
  return names;
}

bool ReadUserGadgetFile(const std::string& path, LineList& names) try {
  std::string bytes;
  if (!ReadFileBytes(path, bytes)) return false;
  // First the names are counted (and a line too long found), then taken at the list's size.
  size_t count = 0;
  bool fits = true;
  {
    SectionReader reader;
    ForEachDecodedLine(bytes, Unmarked::kUtf8, [&](Line& stored) {
      if (!fits) return;
      fits = reader.Take(stored, [&count](const Line& line) {
        ++count;
        return line.size() <= kMaxNameLineChars;
      });
    });
  }
  if (!fits) return FailLineTooLong();
  LineList read;
  read.reserve(count);
  SectionReader reader;
  Text buffer;
  ForEachDecodedLine(bytes, Unmarked::kUtf8, [&](Line& stored) {
    reader.Take(stored, [&](const Line& line) { return AddName(line, buffer, read); });
  });
  bytes = std::string();
  names = std::move(read);
  return true;
} catch (const std::bad_alloc&) {
  return FailOutOfMemory();
}

LineList UserGadgetFileLines(const LineList& names) {
  LineList lines;
  lines.reserve(names.size() + 1);
  lines.emplace_back(kUserGadgetHeader);
  lines.insert(lines.end(), names.begin(), names.end());
  return lines;
}

}  // namespace corvane
