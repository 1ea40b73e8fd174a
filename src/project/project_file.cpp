#include "project/project_file.h"

#include <iterator>
#include <new>

#include "platform/fs/fs.h"
#include "platform/fs/path.h"
#include "platform/text/textfile.h"

namespace corvane {

namespace {

constexpr TextView kFilesHeader = U"[FILES]";
constexpr TextView kSwitchHeader = U"[SWITCH]";

// The six constant sections with their previous-run list and the list of the current run.
struct ConstantSection {
  TextView header;
  LineList SourceModel::*old_list;
  const NameList SourceModel::*current_list;  // nullptr: gadgets, taken from ListGadgetID
};

constexpr ConstantSection kConstantSections[] = {
    {U"[WINDOW]", &SourceModel::ListOldWindowID, &SourceModel::ListWindowID},
    {U"[MENU]", &SourceModel::ListOldMenuID, &SourceModel::ListMenuID},
    {U"[MENUITEM]", &SourceModel::ListOldMenuItemID, &SourceModel::ListMenuItemID},
    {U"[STATUSBAR]", &SourceModel::ListOldStatusBarID, &SourceModel::ListStatusBarID},
    {U"[TOOLBAR]", &SourceModel::ListOldToolBarID, &SourceModel::ListToolBarID},
    {U"[GADGET]", &SourceModel::ListOldGadgetID, nullptr},
};

void AppendAll(LineList& out, const NameList& names) {
  out.insert(out.end(), names.begin(), names.end());
}

void AppendAll(LineList& out, const LineList& names) {
  out.insert(out.end(), names.begin(), names.end());
}

void AppendSection(LineList& out, const ConstantSection& section, const SourceModel& model,
                   int mode) {
  out.emplace_back(section.header);
  if (mode == kWriteOldLists) {
    AppendAll(out, model.*section.old_list);
  } else if (section.current_list != nullptr) {
    AppendAll(out, model.*section.current_list);
  } else {
    for (const GadgetRecord& gadget : model.ListGadgetID) out.emplace_back(gadget.Name);
  }
  out.emplace_back();
}

// A "[SWITCH]" line: every ";" removed, the key before the first "=", the value between the first
// and the second "=".
void ReadSwitchLine(TextView line, Switches& switches) {
  Text text;
  for (char32_t c : line) {
    if (c != U';') text += c;
  }
  const size_t first = text.find(U'=');
  const Text key = text.substr(0, first);
  Text value;
  if (first != Text::npos) {
    const size_t second = text.find(U'=', first + 1);
    value = text.substr(first + 1, second == Text::npos ? Text::npos : second - first - 1);
  }
  for (const SwitchInfo& info : kSwitchTable) {
    if (key == info.key) switches.*info.member = ParseInteger(value);
  }
}

// The directory of the project file, made absolute and normal, ended by "/".
std::string ProjectDirectory(const Text& project_path) {
  std::string dir = NormalPath(DirectoryPart(AbsolutePath(ToUtf8(project_path))));
  if (dir.empty() || dir.back() != '/') dir += '/';
  return dir;
}

}  // namespace

Text ResolveCommonFilePath(const Text& entry, const Text& project_path) {
  return FromUtf8(ResolvePath(ProjectDirectory(project_path), ToUtf8(entry)));
}

Text StoredCommonFilePath(const Text& path, const Text& project_path) {
  const std::string file = ToUtf8(path);
  if (!IsAbsolutePath(file)) return path;
  const std::string dir = ProjectDirectory(project_path);
  const std::string normal = NormalPath(file);
  return FromUtf8(IsBelow(normal, dir) ? RelativePath(normal, dir) : normal);
}

LineList ProjectLines(const std::vector<Text>& common_files, const Switches& switches,
                      const SourceModel& model, int mode) {
  LineList out;
  out.emplace_back(kFilesHeader);
  AppendAll(out, common_files);
  out.emplace_back();
  out.emplace_back(kSwitchHeader);
  for (const SwitchInfo& info : kSwitchTable) {
    out.emplace_back(Text(info.key) + U"=" + Decimal(switches.*info.member));
  }
  out.emplace_back();
  for (const ConstantSection& section : kConstantSections) {
    AppendSection(out, section, model, mode);
  }
  return out;
}

Text FileErrorMessage(TextView what, const std::string& path, const std::string& reason) {
  return Text(what) + U" " + FromUtf8(path) + U":\n" + FromUtf8(reason);
}

int WriteProject(ProjectHost& host, const SourceModel& model, ProjectState& state, const Text& path,
                 int mode) {
  std::vector<Text> files = host.CommonFiles();
  if (files.empty()) return 0;
  for (Text& file : files) file = StoredCommonFilePath(file, path);
  const std::string bytes =
      EncodeLines(ProjectLines(files, state.switches, model, mode), WriteEncoding::kUtf8);
  if (!WriteFileAtomic(ToUtf8(path), bytes)) {
    state.LastWriteError = LastFsError().Reason();
    host.ShowMessage(
        Text(kUserGadgetListTitle),
        FileErrorMessage(U"Cannot write the project file", ToUtf8(path), state.LastWriteError));
    return 0;
  }
  state.ProjectSaved = 1;
  state.ProjectHasFile = 1;
  return 1;
}

namespace {

// The section a header line opens: kFilesSection, kSwitchSection, the index of a constant section,
// or kOtherSection for a header of none of them.
constexpr int kOtherSection = -1;
constexpr int kFilesSection = -2;
constexpr int kSwitchSection = -3;
int SectionOf(const Line& header) {
  if (header == kFilesHeader) return kFilesSection;
  if (header == kSwitchHeader) return kSwitchSection;
  for (size_t i = 0; i < std::size(kConstantSections); ++i) {
    if (header == kConstantSections[i].header) return static_cast<int>(i);
  }
  return kOtherSection;
}

// Reads the file's lines into the host and the model. Only the lines of the known sections are
// taken out, and the file's lines are never held as a list: a first pass counts the names of each
// constant section (and finds a line too long), so each list is allocated once at its size. False
// (LastFsError says why) when it cannot be read or does not fit into memory.
bool ReadProjectLines(ProjectHost& host, SourceModel& model, ProjectState& state,
                      const Text& path) try {
  std::string bytes;
  if (!ReadFileBytes(ToUtf8(path), bytes)) return false;
  // Calls `take(section, line)` for each line of a known section; stops at a line too long.
  const auto walk = [&bytes](auto take) {
    int section = kOtherSection;
    bool fits = true;
    // A byte order mark is skipped (an editor may add one); without it the file is UTF-8.
    ForEachDecodedLine(bytes, Unmarked::kUtf8, [&](Line& stored) {
      if (!fits) return;
      if (stored.empty()) {
        section = kOtherSection;
      } else if (stored[0] == U'[') {
        section = SectionOf(stored);
      } else if (section != kOtherSection) {
        fits = stored.size() <= kMaxNameLineChars;
        if (fits) take(section, stored);
      }
    });
    return fits;
  };
  size_t counts[std::size(kConstantSections)] = {};
  if (!walk([&counts](int section, const Line&) {
        if (section >= 0) ++counts[section];
      })) {
    return FailLineTooLong();
  }
  for (size_t i = 0; i < std::size(kConstantSections); ++i) {
    LineList& list = model.*kConstantSections[i].old_list;
    list.reserve(list.size() + counts[i]);
  }
  Text line;
  walk([&](int section, const Line& stored) {
    if (section >= 0) {
      (model.*kConstantSections[section].old_list).push_back(stored);
      return;
    }
    stored.CopyTo(line);
    if (section == kFilesSection) {
      host.AppendCommonFile(ResolveCommonFilePath(line, path));
    } else {
      ReadSwitchLine(line, state.switches);
    }
  });
  return true;
} catch (const std::bad_alloc&) {
  return FailOutOfMemory();
}

}  // namespace

int ReadProject(ProjectHost& host, SourceModel& model, ProjectState& state, const Text& path) {
  host.ClearCommonFiles();
  host.ClearLog();
  ClearProjectLists(model, /*with_project_lines=*/false);
  state.ProjectHasFile = 0;
  state.ProjectSaved = 1;

  if (!ReadProjectLines(host, model, state, path)) {
    host.ShowMessage(
        Text(kUserGadgetListTitle),
        FileErrorMessage(U"Cannot read the project file", ToUtf8(path), LastFsError().Reason()));
    return 0;
  }
  state.ProjectHasFile = 1;
  state.ProjectSaved = 1;
  return 1;
}

}  // namespace corvane
