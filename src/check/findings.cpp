#include "check/findings.h"

#include <unordered_set>

#include "analysis/file_names.h"
#include "analysis/pb_reader.h"
#include "check/compile_check.h"
#include "generate/handlers.h"
#include "platform/fs/fs.h"
#include "platform/text/textfile.h"

namespace corvane {

namespace {

// PureBasic names are case-blind: the sets hold upper-case names.
using NameSet = std::unordered_set<Text>;

// The handler procedures one handler file may hold: a name prefix and the objects that have one.
struct HandlerKind {
  TextView prefix;
  const NameSet* objects;
  const char* object_word;
};

NameSet UpperNames(const NameList& names) {
  NameSet set;
  for (const Text& name : names) set.insert(UpperCase(name));
  return set;
}

// The name of the procedure a line starts ("Procedure[.t] Name("), or "" when it starts none.
Text ProcedureName(const Text& line) {
  pb::ProcedureHead head;
  if (!pb::ReadProcedureHead(line, head) || head.kind != pb::HeadKind::kProcedure) return Text();
  return line.substr(head.name.begin, head.name.end - head.name.begin);
}

void FindOrphans(const std::string& project_dir, const char* file,
                 const std::vector<HandlerKind>& kinds, const ReadFilter& may_read,
                 std::vector<Finding>& found) {
  TextFile text;
  const std::string path = project_dir + file;
  if (may_read && !may_read(path)) return;
  if (FileSize(path) < 0 || !ReadTextFile(path, text)) return;
  for (size_t i = 0; i < text.lines.size(); ++i) {
    const Text line = text.lines[i].text();
    const Text name = ProcedureName(line);
    const Text upper = UpperCase(name);
    for (const HandlerKind& kind : kinds) {
      const Text prefix = UpperCase(kind.prefix);
      if (!upper.starts_with(prefix)) continue;
      const Text object = name.substr(prefix.size());
      if (object.empty() || kind.objects->count(UpperCase(object)) != 0) break;
      found.push_back({path, i + 1,
                       ToUtf8(line) + "  (no " + kind.object_word + " " + ToUtf8(object) +
                           " in the form code)"});
      break;
    }
  }
}

// The files a run writes whole; every other file of the program is the user's.
bool IsGeneratedWhole(const std::string& file, const std::string& project_dir) {
  for (const char* name : {kCommonFileName, kEventMainFileName, kLoadLanguageFileName}) {
    if (file == project_dir + name) return true;
  }
  return false;
}

}  // namespace

std::vector<Finding> UndeclaredConstants(const std::string& project_dir,
                                         const ReadFilter& may_read) {
  // First pass: every constant the user's files name; second: which of them no file declares.
  CompileCheckOptions options;
  std::unordered_set<Text> named;
  const SourceReader collect = [&](const std::string& path, LineList& lines) {
    TextFile file;
    if (may_read && !may_read(path)) return false;
    if (FileSize(path) < 0 || !ReadTextFile(path, file)) return false;
    if (!IsGeneratedWhole(path, project_dir)) {
      for (Text& name : ConstantsNamedIn(file.lines)) {
        if (!pb::IsLanguageConstant(name) && named.insert(UpperCase(name)).second) {
          options.constants.push_back(std::move(name));
        }
      }
    }
    lines = std::move(file.lines);
    return true;
  };
  const std::string main = project_dir + kMainFileName;
  CheckCompile(main, collect, options);
  std::vector<Finding> found;
  for (const CompileProblem& problem : CheckCompileOnDisk(main, options)) {
    if (AreaOf(problem.kind) != CompileArea::kConstant ||
        IsGeneratedWhole(problem.file, project_dir) || (may_read && !may_read(problem.file))) {
      continue;
    }
    found.push_back({problem.file, problem.line, CompileProblemText(problem)});
  }
  return found;
}

std::vector<Finding> OrphanHandlers(const SourceModel& model, const std::string& project_dir,
                                    const ReadFilter& may_read) {
  NameSet menu_items = UpperNames(model.ListMenuItemID);
  // The macOS application menu's handlers belong to no menu item of the form code.
  for (TextView mac : {U"MacAbout", U"MacPreferences", U"MacQuit"}) {
    menu_items.insert(UpperCase(mac));
  }
  NameSet gadgets;
  for (const GadgetRecord& gadget : model.ListGadgetID) gadgets.insert(UpperCase(gadget.Name));
  const NameSet windows = UpperNames(model.ListWindowID);
  std::vector<Finding> found;
  FindOrphans(project_dir, kEventMenuFileName, {{kEventMenuPrefix, &menu_items, "menu item"}},
              may_read, found);
  FindOrphans(project_dir, kEventGadgetFileName, {{kEventGadgetPrefix, &gadgets, "gadget"}},
              may_read, found);
  FindOrphans(project_dir, kEventWindowFileName,
              {{kEventSizePrefix, &windows, "window"}, {kEventExitPrefix, &windows, "window"}},
              may_read, found);
  return found;
}

}  // namespace corvane
