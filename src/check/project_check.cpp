#include "check/project_check.h"

#include <optional>
#include <unordered_map>

#include "analysis/file_names.h"
#include "analysis/pb_reader.h"
#include "analysis/scan.h"
#include "check/compile_check.h"
#include "generate/handlers.h"
#include "pbany/pb_any.h"
#include "platform/fs/fs.h"
#include "platform/text/textfile.h"

namespace corvane {
namespace {

constexpr TextView kNotePrefix = U" -> Note: ";
// The open call of the main program template, before a run names the first window in it.
constexpr TextView kOpenPlaceholder = U"Open_WindowXY";

// What the common file at `path` declares: as the run read it, or else read from disk. False when
// it cannot be read.
bool CommonFileDeclares(const Text& path, const std::vector<CommonFileNames>& read_names,
                        DeclaredNames& names) {
  for (const CommonFileNames& read : read_names) {
    if (read.path != path) continue;
    names = read.names;
    return true;
  }
  TextFile file;
  if (!ReadTextFile(ToUtf8(path), file, Unmarked::kLatin1)) return false;
  names = NamesDeclaredIn(file.lines);
  return true;
}

constexpr TextView kShortcutCall = U"ADDKEYBOARDSHORTCUT(";

// The event constant of an AddKeyboardShortcut call in the code of `line` (its third argument,
// "#Name"), without "#", when it is not the language's own.
bool ShortcutEventIn(TextView line, Text& name) {
  const size_t at = FindNoCase(line, kShortcutCall, 1);
  if (at == 0 || at - 1 >= pb::CodeEnd(line)) return false;
  const size_t open = at - 1 + kShortcutCall.size() - 1;
  const pb::CallArguments call = pb::ReadCallArguments(line, open);
  if (call.commas.size() < 2) return false;
  const size_t end = call.commas.size() > 2     ? call.commas[2]
                     : call.close != Text::npos ? call.close
                                                : pb::CodeEnd(line);
  const TextView argument =
      TrimView(TrimView(line.substr(call.commas[1] + 1, end - call.commas[1] - 1)), U"\t");
  if (argument.size() < 2 || argument[0] != U'#' || !pb::IsWordStart(argument[1]) ||
      pb::ConstantEnd(argument, 1, argument.size()) != argument.size() ||
      pb::IsLanguageConstant(argument.substr(1))) {
    return false;
  }
  name = Text(argument.substr(1));
  return true;
}

// The event constants of the AddKeyboardShortcut calls of the form code (in the common file): a
// shortcut whose event is a menu item is enumerated with the menu items; any other event is the
// program's to declare, and without it the program does not compile.
std::vector<Text> ShortcutEvents(const TextList& lines) {
  std::vector<Text> names;
  Text line, name;
  for (const Line& stored : lines) {
    if (!LineHasNoCase(stored, kShortcutCall)) continue;
    stored.CopyTo(line);
    if (ShortcutEventIn(line, name)) names.push_back(name);
  }
  return names;
}

// What the project's own files must see declared: the constants and procedures of the project's
// objects and common files, and the Open_ procedures Main.pb calls. `common_procedures` gets the
// procedures of the common files, in upper case.
CompileCheckOptions RequiredNames(const SourceModel& model,
                                  const std::vector<CommonFileNames>& read_names,
                                  KeySet& common_procedures) {
  CompileCheckOptions options;
  options.constant_views = ProjectConstantViews(model);
  for (Text& name : ShortcutEvents(model.LinesCommonFile))
    options.constants.push_back(std::move(name));
  // The names of the previous run too: one that vanished and was not bound to a new name (the
  // run went on without it) is still named in the user's code, where nothing declares it now.
  for (const LineList* old :
       {&model.ListOldWindowID, &model.ListOldMenuID, &model.ListOldMenuItemID,
        &model.ListOldStatusBarID, &model.ListOldToolBarID, &model.ListOldGadgetID}) {
    for (const Line& name : *old) options.constants.push_back(name.text());
  }
  // Lines outside procedures are not copied into the form code, so what a common file declares
  // there (its Enumeration, its Declare lines) must be declared again elsewhere.
  for (const Text& path : model.ListCommonFile) {
    DeclaredNames names;
    if (!CommonFileDeclares(path, read_names, names)) continue;
    for (Text& name : names.constants) {
      // The designer lists #PB_Any objects as "#PB_Any" in its enumerations; the language's own
      // constants are never the project's to declare.
      if (!pb::IsLanguageConstant(name)) options.constants.push_back(std::move(name));
    }
    for (Text& name : names.procedures) {
      common_procedures.insert(UpperCase(name));
      options.procedures.push_back(std::move(name));
    }
  }
  for (Text& name : ProceduresCalledIn(model.LinesMain)) {
    if (HasNoCaseAt(name, U"OPEN_", 1)) options.procedures.push_back(std::move(name));
  }
  return options;
}

// The function whose first argument is `#name` in the code of `line`, or nothing:
// "ScintillaGadget" for "  ScintillaGadget(#SCI_0, 1, 2, 3, 4, 0)".
Text FunctionCreating(TextView line, const Text& name) {
  const Text upper_name = UpperCase(name);
  Text function;
  pb::ForEachUse(
      line, 0, pb::CodeEnd(line),
      [&](size_t begin, size_t end) {
        if (!function.empty() || UpperCase(line.substr(begin, end - begin)) != upper_name) return;
        const size_t open = pb::SkipBlanksBack(line, begin - 1);  // before the "#"
        if (open == 0 || line[open - 1] != U'(') return;
        const size_t stop = pb::SkipBlanksBack(line, open - 1);
        size_t start = stop;
        while (start > 0 && IsWordChar(line[start - 1])) --start;
        function = line.substr(start, stop - start);
      },
      [](size_t, size_t) {});
  return function;
}

// The project's constants by their upper-case names, made on the first question: most runs have
// no problem to ask about.
class ConstantIndex {
 public:
  explicit ConstantIndex(const SourceModel& model) : model_(model) {}

  // The project constant that `name` (upper case) is without its window's prefix:
  // Window_0_Button_0 for BUTTON_0. Empty when no window has such a constant.
  Text Prefixed(const Text& name) {
    if (!built_) {
      for (const TextView constant : ProjectConstantViews(model_)) {
        by_upper_.emplace(UpperCase(constant), constant);
      }
      built_ = true;
    }
    for (const Text& window : model_.ListWindowID) {
      const auto found = by_upper_.find(UpperCase(window) + U"_" + name);
      if (found != by_upper_.end()) return Text(found->second);
    }
    return {};
  }

 private:
  const SourceModel& model_;
  bool built_ = false;
  std::unordered_map<Text, TextView> by_upper_;
};

// A hint that says how to mend the problem, where one is known; empty otherwise.
Text Hint(const SourceModel& model, const KeySet& common_procedures, ConstantIndex& constants,
          const CompileProblem& problem, const Text& line) {
  const Text name = FromUtf8(problem.name);
  if (problem.kind == CompileProblemKind::kNeverDeclared) {
    // A gadget made by a function the run does not know is not collected, so its constant is
    // never enumerated. A function the run knows (DisableGadget) only uses a gadget.
    const Text function = FunctionCreating(line, name);
    const Text upper = UpperCase(function);
    PbAnyKind kind;
    if (!IsKeyword(model, upper) && CreatedKind(function, kind) && kind == PbAnyKind::kGadget) {
      return U"; " + function + U" is not a known gadget function: add it to the user gadget list";
    }
    Text event;
    if (ShortcutEventIn(line, event) && UpperCase(event) == UpperCase(name)) {
      return U"; it is the event of a keyboard shortcut and no menu item: declare it in Main.pb "
             U"before the IncludeFile of CommonFile.pb, or make it a menu item";
    }
    // A constant named before its window's OpenWindow line gets no window prefix there.
    const Text prefixed = constants.Prefixed(UpperCase(name));
    if (!prefixed.empty()) {
      return U"; #" + name +
             U" is used before its window is opened, so it has no window "
             U"prefix: name it #" +
             prefixed + U" or move the line after the OpenWindow line";
    }
  }
  // A common file that is not a form file keeps its procedure names: OpenWindow_0 stays, while
  // Main.pb calls Open_Window_0.
  if (problem.kind == CompileProblemKind::kNeverDefined && UpperCase(name).starts_with(U"OPEN_") &&
      common_procedures.count(U"OPEN" + UpperCase(name.substr(5))) != 0) {
    const Text common = U"Open" + name.substr(5);
    return U"; the common file names it " + common +
           U" (only form files, extension .pbf, get the Open_ name): rename " + common + U" to " +
           name;
  }
  return {};
}

// The number of arguments the dispatcher passes to each handler it calls, by the handler's name in
// upper case: EventType to a gadget's, nothing to the others.
std::unordered_map<Text, size_t> DispatchedHandlers(const SourceModel& model) {
  std::unordered_map<Text, size_t> handlers;
  const auto add = [&](TextView prefix, TextView name, size_t arguments) {
    handlers.emplace(UpperCase(Text(prefix) + Text(name)), arguments);
  };
  for (const Text& item : model.ListMenuItemID) add(kEventMenuPrefix, item, 0);
  for (const GadgetRecord& gadget : model.ListGadgetID) {
    if (HasGadgetHandler(gadget)) add(kEventGadgetPrefix, gadget.Name, 1);
  }
  for (const Text& window : model.ListWindowID) {
    add(kEventSizePrefix, window, 0);
    add(kEventExitPrefix, window, 0);
  }
  for (TextView mac : {U"MacAbout", U"MacPreferences", U"MacQuit"}) {
    add(kEventMenuPrefix, mac, 0);
  }
  return handlers;
}

// How many parameters a head's list takes: all of them, and those without a default value.
void CountParameters(TextView line, pb::Span list, size_t& all, size_t& required) {
  all = required = 0;
  if (pb::SkipBlanks(line, list.begin, list.end) == list.end) return;
  const std::vector<size_t> items = pb::ListItems(line, list.begin, list.end);
  all = items.size();
  for (size_t i = 0; i < items.size(); ++i) {
    const size_t end = i + 1 < items.size() ? items[i + 1] - 1 : list.end;
    if (line.substr(items[i], end - items[i]).find(U'=') == TextView::npos) ++required;
  }
}

Text CountWord(size_t count, TextView one) {
  if (count == 0) return U"no " + Text(one);
  return Decimal(static_cast<int64_t>(count)) + U" " + Text(one) + (count == 1 ? U"" : U"s");
}

// A note for each handler of the handler files whose head does not take what the dispatcher passes
// (`Procedure EventMenu_Win_Open(x)`, `Procedure EventGadget_Win_Go()`): it counts as present, so
// no handler is added, and the dispatcher's call does not match it.
// How many arguments the dispatcher passes to a handler of this name, told by its prefix alone
// (EventType to a gadget's, nothing to the others); false for a name that is no handler's.
bool ArgumentsByPrefix(TextView name, size_t& passed) {
  const auto starts = [&](TextView prefix) {
    if (name.size() <= prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
      if (UpperChar(name[i]) != UpperChar(prefix[i])) return false;
    }
    return true;
  };
  if (starts(kEventGadgetPrefix)) {
    passed = 1;
    return true;
  }
  passed = 0;
  return starts(kEventMenuPrefix) || starts(kEventSizePrefix) || starts(kEventExitPrefix);
}

void NoteHandlerHeads(const SourceModel& model, std::vector<Text>& notes) {
  // Most heads take what their prefix says; the table of the dispatcher's handlers is made only
  // when one does not, so a large project's run pays no set of every handler's name.
  std::optional<std::unordered_map<Text, size_t>> handlers;
  // The table style calls through prototypes, which the compiler does not hold against the
  // procedure; the Select style calls each handler by name.
  bool table = false;
  for (const Line& line : model.LinesEventMain) {
    if (LineHasNoCase(line, U"CallEventMenu:")) table = true;
  }
  const std::pair<const char*, const TextList*> files[] = {
      {kEventMenuFileName, &model.LinesEventMenu},
      {kEventGadgetFileName, &model.LinesEventGadget},
      {kEventWindowFileName, &model.LinesEventWindow},
  };
  Text text;
  for (const auto& [file, lines] : files) {
    for (size_t i = 0; i < lines->size(); ++i) {
      if (!LineHasNoCase((*lines)[i], pb::kProcedureWord)) continue;
      (*lines)[i].CopyTo(text);
      pb::ProcedureHead head;
      if (!pb::ReadProcedureHead(text, head) || head.kind != pb::HeadKind::kProcedure) continue;
      const TextView name = TextView(text).substr(head.name.begin, head.name.end - head.name.begin);
      size_t passed = 0;
      if (!ArgumentsByPrefix(name, passed)) continue;
      size_t all = 0, required = 0;
      if (head.has_parameters) CountParameters(text, head.parameters, all, required);
      if (passed >= required && passed <= all) continue;
      if (!handlers) handlers = DispatchedHandlers(model);
      if (handlers->find(UpperCase(name)) == handlers->end()) continue;
      const Text takes = U"(" +
                         Trim(TextView(text).substr(head.parameters.begin,
                                                    head.parameters.end - head.parameters.begin)) +
                         U")";
      const Text wanted = passed == 0 ? Text(U"()") : Text(kGadgetParameters);
      notes.push_back(
          Text(kNotePrefix) + (table ? U"will not run as written: " : U"will not compile: ") +
          FromUtf8(file) + U":" + Decimal(static_cast<int64_t>(i + 1)) + U": " + Text(name) +
          takes + U" takes " + CountWord(required, U"parameter") +
          (all > required ? U" (" + CountWord(all, U"parameter") + U" at most)" : Text()) +
          U", but " + FromUtf8(kEventMainFileName) + U" passes " +
          (passed == 0 ? Text(U"none") : Text(U"one (EventType)")) +
          (table ? U" through its table" : U"") + U"; write its head as " + Text(name) + wanted);
    }
  }
}

}  // namespace

std::vector<Text> ProjectProblemNotes(const SourceModel& model, const std::string& dir,
                                      bool language_written,
                                      const std::vector<CommonFileNames>& read_names) {
  std::vector<Text> notes;
  if (model.ListWindowID.empty()) {
    notes.push_back(Text(kNotePrefix) +
                    U"the form code opens no window (OpenWindow with a constant inside a "
                    U"procedure), so Main.pb has none to open and the project will not compile");
  }
  // The generated files are checked as the run made them, whether or not their writing succeeded
  // (a failed write has its own log line); other files are read from disk. Every file read is
  // kept, so a note can look at the line it is about.
  std::unordered_map<std::string, const LineList*> files = {
      {dir + kMainFileName, &model.LinesMain},
      {dir + kCommonFileName, &model.LinesCommonFile},
      {dir + kEventMainFileName, &model.LinesEventMain},
      {dir + kEventMenuFileName, &model.LinesEventMenu},
      {dir + kEventGadgetFileName, &model.LinesEventGadget},
      {dir + kEventWindowFileName, &model.LinesEventWindow},
  };
  if (language_written) files[dir + kLoadLanguageFileName] = &model.LinesLoadLanguage;
  std::unordered_map<std::string, LineList> from_disk;
  const LineSource source = [&](const std::string& path) -> const LineList* {
    if (const auto made = files.find(path); made != files.end()) return made->second;
    if (FileSize(path) < 0) return nullptr;  // missing, or a directory
    TextFile file;
    if (!ReadTextFile(path, file)) return nullptr;
    return files[path] = &(from_disk[path] = std::move(file.lines));
  };
  KeySet common_procedures;
  const CompileCheckOptions required = RequiredNames(model, read_names, common_procedures);
  ConstantIndex constants(model);
  for (CompileProblem& problem : CheckCompile(dir + kMainFileName, source, required)) {
    // An include file that cannot be read is a matter of the disk, not of the code the run wrote
    // (it may be the user's file on another drive, or the project directory gone mid-run).
    if (AreaOf(problem.kind) == CompileArea::kInclude) continue;
    Text line;
    const auto file = files.find(problem.file);
    if (file != files.end() && problem.line >= 1 && problem.line <= file->second->size()) {
      (*file->second)[problem.line - 1].CopyTo(line);
    }
    // Without a window the template's placeholder call stays; the note above says why.
    if (model.ListWindowID.empty() && AreaOf(problem.kind) == CompileArea::kProcedure &&
        FromUtf8(problem.name) == kOpenPlaceholder) {
      continue;
    }
    const Text hint = Hint(model, common_procedures, constants, problem, line);
    if (problem.file.starts_with(dir)) problem.file.erase(0, dir.size());
    notes.push_back(Text(kNotePrefix) + U"will not compile: " +
                    FromUtf8(FormatCompileProblem(problem)) + hint);
  }
  NoteHandlerHeads(model, notes);
  return notes;
}

}  // namespace corvane
