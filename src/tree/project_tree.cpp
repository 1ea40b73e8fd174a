#include "tree/project_tree.h"

#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "analysis/file_names.h"
#include "analysis/prefix.h"
#include "analysis/source_model.h"
#include "platform/fs/fs.h"
#include "platform/text/textfile.h"

namespace corvane {

namespace {

// The prefixing pass's lines go nowhere: the tree writes no log.
class SilentLog : public RunLog {
 public:
  void WriteLog(const Text&) override {}
};

constexpr TextView kOpenWindow = U"OPENWINDOW(";

// A handler file's procedures: name -> 1-based line of its head.
using ProcedureLines = std::unordered_map<Text, int>;

void ReadProcedures(const std::string& path, ProcedureLines& procedures) {
  TextFile file;
  if (!ReadTextFile(path, file)) return;
  constexpr TextView kHead = U"Procedure ";
  for (size_t i = 0; i < file.lines.size(); ++i) {
    const Text line = file.lines[i].text();
    const size_t at = line.find(kHead);
    if (at == Text::npos) continue;
    const size_t start = at + kHead.size();
    const size_t end = line.find(U'(', start);
    if (end == Text::npos) continue;
    procedures.emplace(Trim(TextView(line).substr(start, end - start), U" \t"),
                       static_cast<int>(i + 1));
  }
}

// The function name in front of the call that holds `id` ("ButtonGadget").
Text FunctionOf(TextView line, TextView id) {
  size_t at = id.empty() ? TextView::npos : line.find(id);
  if (at == TextView::npos) at = line.size();
  const size_t paren = line.rfind(U'(', at);
  if (paren == TextView::npos) return Text();
  size_t start = paren;
  while (start > 0) {
    const char32_t c = line[start - 1];
    if (!(c == U'_' || c > 127 || (c >= U'0' && c <= U'9') || (c >= U'a' && c <= U'z') ||
          (c >= U'A' && c <= U'Z'))) {
      break;
    }
    --start;
  }
  return Text(line.substr(start, paren - start));
}

// The variable a #PB_Any object is stored in ("Window_0 = OpenWindow(#PB_Any, ...)"), else "".
Text PbAnyVariable(TextView line) {
  const size_t equals = line.find(U'=');
  const size_t paren = line.find(U'(');
  if (equals == TextView::npos || (paren != TextView::npos && paren < equals)) return Text();
  Text name = Trim(line.substr(0, equals), U" \t");
  const size_t blank = name.find_last_of(U" \t");
  if (blank != Text::npos) name = name.substr(blank + 1);  // after "Global", "Protected"
  return IsPlainName(name) ? name : Text();
}

// A gadget stored in a variable, created with #PB_Any ("Button_1 = ButtonGadget(#PB_Any, ...)").
bool ReadPbAnyGadget(const SourceModel& model, const Text& line, TreeObject& object) {
  const Text upper = UpperCase(line);
  const size_t at = upper.find(U"(#PB_ANY");
  if (at == Text::npos) return false;
  const Text function = FunctionOf(TextView(line).substr(0, at + 1), U"");
  const Text variable = PbAnyVariable(line);
  if (function.empty() || variable.empty() || !IsGadgetFunction(model, UpperCase(function))) {
    return false;
  }
  object.kind = ObjectKind::kGadget;
  object.name = variable;
  object.function = function;
  object.pb_any = true;
  return true;
}

// Where the common files' lines start in the joined list.
struct FileStart {
  size_t first = 0;
  std::string path;
};

SourcePlace PlaceOf(const std::vector<FileStart>& starts, size_t index) {
  size_t f = 0;
  while (f + 1 < starts.size() && starts[f + 1].first <= index) ++f;
  return {starts[f].path, static_cast<int>(index - starts[f].first + 1)};
}

void AddHandler(TreeObject& object, Text name, const ProcedureLines& procedures,
                const std::string& file) {
  const auto found = procedures.find(name);
  object.handler_places.push_back(found == procedures.end() ? SourcePlace{}
                                                            : SourcePlace{file, found->second});
  object.handlers.push_back(std::move(name));
}

bool GetsNoHandler(TextView upper_function) {
  return upper_function == U"TEXTGADGET" || upper_function == U"FRAME3DGADGET";
}

struct Handlers {
  ProcedureLines menu, gadget, window;
  std::string menu_file, gadget_file, window_file;
};

void GiveHandlers(TreeObject& object, TextView upper_function, const Handlers& h) {
  if (object.pb_any) return;  // a #PB_Any object has no constant to name a handler after
  switch (object.kind) {
    case ObjectKind::kWindow:
      AddHandler(object, U"EventSize_" + object.name, h.window, h.window_file);
      AddHandler(object, U"EventExit_" + object.name, h.window, h.window_file);
      return;
    case ObjectKind::kMenuItem:
    case ObjectKind::kToolBarButton:
      AddHandler(object, U"EventMenu_" + object.name, h.menu, h.menu_file);
      return;
    case ObjectKind::kGadget:
      if (!GetsNoHandler(upper_function)) {
        AddHandler(object, U"EventGadget_" + object.name, h.gadget, h.gadget_file);
      }
      return;
    default:
      return;
  }
}

// Builds the tree while the lines are read: the current window, and in it the current menu and
// toolbar that take the items and buttons that follow.
class TreeBuilder {
 public:
  explicit TreeBuilder(ProjectTree& tree) : tree_(tree) {}

  void Add(TreeObject object) {
    ++tree_.object_count;
    if (object.kind == ObjectKind::kWindow) {
      tree_.windows.push_back(std::move(object));
      menu_ = toolbar_ = -1;
      return;
    }
    if (tree_.windows.empty()) tree_.windows.emplace_back();  // objects before any window
    TreeObject& window = tree_.windows.back();
    std::vector<TreeObject>& children = window.children;
    if (object.kind == ObjectKind::kMenuItem && menu_ >= 0) {
      children[menu_].children.push_back(std::move(object));
    } else if (object.kind == ObjectKind::kToolBarButton && toolbar_ >= 0) {
      children[toolbar_].children.push_back(std::move(object));
    } else {
      if (object.kind == ObjectKind::kMenu) menu_ = static_cast<int>(children.size());
      if (object.kind == ObjectKind::kToolBar) toolbar_ = static_cast<int>(children.size());
      children.push_back(std::move(object));
    }
  }

 private:
  ProjectTree& tree_;
  int menu_ = -1;
  int toolbar_ = -1;
};

void CollectNames(const TreeObject& object, std::unordered_set<Text>& names) {
  if (!object.pb_any && !object.name.empty()) names.insert(UpperCase(object.name));
  for (const TreeObject& child : object.children) CollectNames(child, names);
}

void MarkGone(ProjectTree& tree, const CollectedNames& last) {
  std::unordered_set<Text> present;
  for (const TreeObject& window : tree.windows) CollectNames(window, present);
  const std::pair<const std::vector<Text>*, ObjectKind> lists[] = {
      {&last.windows, ObjectKind::kWindow},      {&last.menus, ObjectKind::kMenu},
      {&last.menu_items, ObjectKind::kMenuItem}, {&last.status_bars, ObjectKind::kStatusBar},
      {&last.toolbars, ObjectKind::kToolBar},    {&last.gadgets, ObjectKind::kGadget},
  };
  for (const auto& [names, kind] : lists) {
    for (const Text& name : *names) {
      if (present.count(UpperCase(name)) != 0) continue;
      TreeObject gone;
      gone.kind = kind;
      gone.name = name;
      gone.gone = true;
      tree.gone.push_back(std::move(gone));
    }
  }
}

}  // namespace

ProjectTree ReadProjectTree(const TreeSources& sources) {
  ProjectTree tree;
  SourceModel model;
  model.ListUserGadget = sources.user_gadgets;
  BuildKeySets(model);

  // The common files joined as the run joins them: the window prefix carries over from one file
  // into the next.
  std::vector<FileStart> starts;
  LineList raw;
  for (const std::string& path : sources.common_files) {
    TextFile file;
    if (!ReadTextFile(path, file)) {
      tree.unreadable.push_back(FromUtf8(path) + U": " + FromUtf8(LastFsError().Reason()));
      continue;
    }
    starts.push_back({raw.size(), path});
    for (Line& line : file.lines) raw.push_back(std::move(line));
  }
  if (starts.empty()) starts.push_back({0, std::string()});

  // A window opened with #PB_Any stops the prefixing pass; here it is read under the variable
  // that holds it, as the conversion to constants would name it, and marked.
  std::vector<bool> pb_any_window(raw.size(), false);
  model.LinesSource = raw;
  ObjectLineReader reader(model);
  ObjectLine object;
  for (size_t i = 0; i < raw.size(); ++i) {
    const Text line = raw[i].text();
    if (UpperCase(line).find(kOpenWindow) == Text::npos || !reader.Read(line, object) ||
        object.kind != ObjectKind::kWindow || !IsPbAnyName(object.id)) {
      continue;
    }
    const Text variable = PbAnyVariable(line);
    const size_t at = UpperCase(line).find(U"#PB_ANY");
    if (variable.empty() || at == Text::npos) continue;
    model.LinesSource[i] = Line(line.substr(0, at + 1) + variable + line.substr(at + 7));
    pb_any_window[i] = true;
  }
  SilentLog log;
  PrefixIdentifiers(model, log);

  Handlers handlers;
  handlers.menu_file = sources.project_dir + kEventMenuFileName;
  handlers.gadget_file = sources.project_dir + kEventGadgetFileName;
  handlers.window_file = sources.project_dir + kEventWindowFileName;
  ReadProcedures(handlers.menu_file, handlers.menu);
  ReadProcedures(handlers.gadget_file, handlers.gadget);
  ReadProcedures(handlers.window_file, handlers.window);

  TreeBuilder builder(tree);
  ObjectLine written;
  Text upper_function;
  for (size_t i = 0; i < model.LinesSource.size(); ++i) {
    const Text line = model.LinesSource[i].text();
    if (!reader.Read(line, object)) {
      // "Button_1 = ButtonGadget(#PB_Any, ...)": no object of the run, but one of the form.
      if (TreeObject any; ReadPbAnyGadget(model, raw[i].text(), any)) {
        any.place = PlaceOf(starts, i);
        builder.Add(std::move(any));
      }
      continue;
    }
    TreeObject item;
    item.kind = object.kind;
    item.name = Text(object.id);
    upper_function = Text(object.function);
    item.function = FunctionOf(line, object.id);
    item.place = PlaceOf(starts, i);
    item.pb_any = pb_any_window[i];
    // An object created with #PB_Any: the prefix went in front of "PB_Any", so the line as
    // written tells.
    const Text original = raw[i].text();
    if (!item.pb_any && ObjectLineReader(model).Read(original, written) &&
        IsPbAnyName(written.id)) {
      item.pb_any = true;
      item.name = PbAnyVariable(original);
    }
    if (!item.pb_any && !IsPlainName(item.name)) continue;  // not collected by the run either
    GiveHandlers(item, upper_function, handlers);
    builder.Add(std::move(item));
  }
  MarkGone(tree, sources.last_run);
  return tree;
}

}  // namespace corvane
