#include "generate/designer_wiring.h"

#include <algorithm>
#include <optional>
#include <unordered_map>

#include "analysis/pb_reader.h"
#include "analysis/scan.h"
#include "check/compile_check.h"
#include "platform/fs/fs.h"
#include "platform/text/textfile.h"

namespace corvane {
namespace {

constexpr TextView kEventTypeCall = U"EVENTTYPE";
constexpr TextView kEventTypeParameter = U"EventType";
constexpr TextView kStatementSeparator = U" : ";

// The project's objects by their names in upper case: each maps to the name as collected, and
// whether it is a gadget, a menu item (or toolbar button) and has a handler.
struct ProjectObject {
  TextView name;
  bool gadget = false;
  bool menu_item = false;
  bool handler = false;
};

class ProjectObjects {
 public:
  explicit ProjectObjects(const SourceModel& model) {
    for (const NameList* list : {&model.ListMenuID, &model.ListStatusBarID, &model.ListToolBarID}) {
      for (const Text& name : *list) Add(name, {name});
    }
    for (const Text& name : model.ListMenuItemID) Add(name, {name, false, true, true});
    for (const GadgetRecord& gadget : model.ListGadgetID) {
      Add(gadget.Name, {gadget.Name, true, false, HasGadgetHandler(gadget)});
    }
    for (const Text& name : model.ListWindowID) windows_.emplace(UpperCase(name), name);
  }

  // The object that `name` of window `prefix`'s code ("Window_0_") is, with the window's prefix as
  // the form code's lines got it, else as written; nullptr when it is neither.
  const ProjectObject* Find(TextView prefix, TextView name) const {
    auto found = by_upper_.find(UpperCase(Text(prefix) + Text(name)));
    if (found == by_upper_.end()) found = by_upper_.find(UpperCase(name));
    return found == by_upper_.end() ? nullptr : &found->second;
  }

  // The window as collected, or nothing.
  const Text* Window(TextView name) const {
    const auto found = windows_.find(UpperCase(name));
    return found == windows_.end() ? nullptr : &found->second;
  }

 private:
  void Add(const Text& name, ProjectObject object) { by_upper_.emplace(UpperCase(name), object); }

  std::unordered_map<Text, ProjectObject> by_upper_;
  std::unordered_map<Text, Text> windows_;
};

// A change of a line: [begin, end) becomes `text`.
struct Edit {
  size_t begin;
  size_t end;
  Text text;
};

// `line` of a case in window `prefix`'s procedure as a handler holds it: its objects' names as the
// run names them, `EventType()` as the gadget handler's parameter when `gadget`; `calls` gets the
// procedures it calls, upper case.
Text PlacedLine(TextView line, TextView prefix, bool gadget, const ProjectObjects& objects,
                NameList& calls) {
  std::vector<Edit> edits;
  pb::ForEachUse(
      line, 0, pb::CodeEnd(line),
      [&](size_t begin, size_t end) {
        const ProjectObject* object = objects.Find(prefix, line.substr(begin, end - begin));
        if (object != nullptr) edits.push_back({begin, end, Text(object->name)});
      },
      [&](size_t begin, size_t end) {
        const TextView name = line.substr(begin, end - begin);
        const size_t open = pb::SkipBlanks(line, end, line.size());
        const size_t close = pb::SkipBlanks(line, open + 1, line.size());
        if (gadget && UpperCase(name) == kEventTypeCall && close < line.size() &&
            line[close] == U')') {
          edits.push_back({begin, close + 1, Text(kEventTypeParameter)});
          return;
        }
        calls.emplace_back(name);
      });
  Text placed(line);
  for (auto edit = edits.rbegin(); edit != edits.rend(); ++edit) {
    placed.replace(edit->begin, edit->end - edit->begin, edit->text);
  }
  return placed;
}

// The procedures the project's own files define: the form code (in CommonFile.pb once that is
// built), Main.pb, the handler files and the include files Main.pb names (read from disk), upper
// case.
KeySet DefinedProcedures(const SourceModel& model) {
  KeySet defined;
  auto add = [&](const LineList& lines) {
    for (const Text& name : NamesDeclaredIn(lines).procedures) defined.insert(UpperCase(name));
  };
  for (const TextList* lines :
       {&model.LinesSource, &model.LinesCommonFile, &model.LinesMain, &model.LinesEventMenu,
        &model.LinesEventGadget, &model.LinesEventWindow}) {
    add(*lines);
  }
  for (const Text& path : model.ListIncludeFile) {
    TextFile file;
    if (FileSize(ToUtf8(path)) >= 0 && ReadTextFile(ToUtf8(path), file)) add(file.lines);
  }
  return defined;
}

Text Joined(const std::vector<Text>& items, TextView separator) {
  Text joined;
  for (size_t i = 0; i < items.size(); ++i) {
    if (i != 0) joined += separator;
    joined += items[i];
  }
  return joined;
}

// The statements of `lines`, trimmed, joined as one line of code.
Text Statements(const std::vector<Text>& lines) {
  std::vector<Text> trimmed;
  for (const Text& line : lines) trimmed.push_back(Trim(line));
  return Joined(trimmed, kStatementSeparator);
}

// Why `wired` of window `prefix` gets no handler, or empty when it gets `handler`.
Text HandlerOf(const WiredCase& wired, const Text* window, const ProjectObjects& objects,
               Text& handler) {
  if (window == nullptr) return U"its window is not a window of the project";
  if (wired.target == WiredTo::kSize) {
    handler = Text(kEventSizePrefix) + *window;
    return {};
  }
  if (!wired.constant) {
    return wired.object +
           U" is a variable (a #PB_Any object), not a constant, so it gets no handler";
  }
  const Text named = U"#" + wired.object;
  const ProjectObject* object = objects.Find(*window + U"_", wired.object);
  if (wired.target == WiredTo::kGadget) {
    if (object == nullptr || !object->gadget) {
      return named + U" is no gadget of the project, so it gets no handler";
    }
    if (!object->handler) {
      return U"#" + Text(object->name) + U" is a text or frame gadget, which gets no handler";
    }
    handler = Text(kEventGadgetPrefix) + Text(object->name);
    return {};
  }
  if (object == nullptr || !object->menu_item) {
    return named + U" is no menu item or toolbar button of the project, so it gets no handler";
  }
  handler = Text(kEventMenuPrefix) + Text(object->name);
  return {};
}

// What an existing handler procedure calls and holds, for the cases wired to it.
struct ExistingBody {
  KeySet calls;  // upper case
  KeySet lines;  // trimmed code, and each line trimmed as it stands (comment lines too)
};

// The bodies of the procedures named in `wanted` (upper case) in the handler files.
std::unordered_map<Text, ExistingBody> ExistingBodies(const SourceModel& model,
                                                      const KeySet& wanted) {
  std::unordered_map<Text, ExistingBody> bodies;
  for (const TextList* list :
       {&model.LinesEventMenu, &model.LinesEventGadget, &model.LinesEventWindow}) {
    ExistingBody* body = nullptr;
    for (const Line& stored : *list) {
      // Outside the wanted procedures only a head matters, and a line without one is passed over
      // without a copy.
      if (body == nullptr && !LineHasNoCase(stored, pb::kProcedureWord)) continue;
      const Text line = stored.text();
      if (body != nullptr) body->lines.insert(Trim(line));
      pb::ForEachCodeStatement(line, [&](const pb::Statement& statement) {
        if (statement.head.kind == pb::HeadKind::kProcedure) {
          const pb::Span name = statement.head.name;
          const Text upper = UpperCase(statement.Piece(name));
          body = wanted.count(upper) != 0 ? &bodies[upper] : nullptr;
          return;
        }
        if (statement.Closes(pb::Block::kProcedure)) {
          body = nullptr;
          return;
        }
        if (body == nullptr) return;
        body->lines.insert(Text(statement.code));
        pb::ForEachUse(
            line, statement.span.begin, statement.span.end, [](size_t, size_t) {},
            [&](size_t begin, size_t end) {
              body->calls.insert(UpperCase(line.substr(begin, end - begin)));
            });
      });
    }
  }
  return bodies;
}

// Whether the existing handler holds each of `lines` (trimmed).
bool HoldsLines(const std::vector<Text>& lines, const ExistingBody& body) {
  return std::all_of(lines.begin(), lines.end(),
                     [&](const Text& line) { return body.lines.count(Trim(line)) != 0; });
}

// Whether the existing handler already does what the case did: it calls every procedure the
// case called, or, for a case without calls, holds each of its statements.
bool AlreadyHeld(const CaseOutcome& outcome, const ExistingBody& body) {
  NameList calls;
  std::vector<Text> statements;
  for (const Text& line : outcome.lines) {
    pb::ForEachCodeStatement(line, [&](const pb::Statement& statement) {
      statements.emplace_back(statement.code);
      pb::ForEachUse(
          line, statement.span.begin, statement.span.end, [](size_t, size_t) {},
          [&](size_t begin, size_t end) {
            calls.push_back(UpperCase(line.substr(begin, end - begin)));
          });
    });
  }
  if (!calls.empty()) {
    return std::all_of(calls.begin(), calls.end(),
                       [&](const Text& call) { return body.calls.count(call) != 0; });
  }
  return std::all_of(statements.begin(), statements.end(),
                     [&](const Text& statement) { return body.lines.count(statement) != 0; });
}

Text NoteStart(const LeftOutProcedure& procedure) {
  return U" -> Note: " + procedure.name + U"(event) of " + procedure.path + U": ";
}

}  // namespace

DesignerWiring WireDesignerEvents(const std::vector<LeftOutProcedure>& procedures,
                                  const SourceModel& model, const KeySet& common_procedures) {
  DesignerWiring wiring;
  bool wired_any = false;
  for (const LeftOutProcedure& procedure : procedures) wired_any |= !procedure.events.cases.empty();
  if (!wired_any) return wiring;
  const ProjectObjects objects(model);
  std::optional<KeySet> defined;
  for (const LeftOutProcedure& procedure : procedures) {
    const Text* window = objects.Window(procedure.window);
    const Text prefix = (window != nullptr ? *window : procedure.window) + U"_";
    for (const WiredCase& wired : procedure.events.cases) {
      CaseOutcome outcome;
      outcome.procedure = &procedure;
      outcome.wired = &wired;
      outcome.reason = HandlerOf(wired, window, objects, outcome.handler);
      NameList calls;
      for (const Text& line : wired.body) {
        outcome.lines.push_back(
            PlacedLine(line, prefix, wired.target == WiredTo::kGadget, objects, calls));
      }
      for (const Text& call : calls) {
        const Text upper = UpperCase(call);
        if (common_procedures.count(upper) == 0) continue;
        if (!defined) defined = DefinedProcedures(model);
        if (defined->count(upper) == 0 &&
            std::find(outcome.undefined.begin(), outcome.undefined.end(), call) ==
                outcome.undefined.end()) {
          outcome.undefined.push_back(call);
        }
      }
      if (!outcome.handler.empty()) {
        WiredHandler& handler = wiring.handlers.Add(outcome.handler);
        for (const Text& line : outcome.lines) {
          // The line as the IDE comments it out, so that its "uncomment" gives the call back.
          handler.body.push_back(outcome.undefined.empty() ? line : U";" + line);
        }
      }
      wiring.cases.push_back(std::move(outcome));
    }
  }
  return wiring;
}

void NoteDesignerWiring(const std::vector<LeftOutProcedure>& procedures,
                        const DesignerWiring& wiring, const SourceModel& model,
                        TextView pb_any_conversion, RunLog& log) {
  const HandlerWiring& handlers = wiring.handlers;
  KeySet existing;
  for (const WiredHandler& handler : handlers.handlers()) {
    if (handler.existed) existing.insert(UpperCase(handler.name));
  }
  const auto bodies =
      existing.empty() ? std::unordered_map<Text, ExistingBody>{} : ExistingBodies(model, existing);
  for (const LeftOutProcedure& procedure : procedures) {
    NameList undefined;
    NameList commented;
    for (const CaseOutcome& outcome : wiring.cases) {
      if (outcome.procedure != &procedure) continue;
      const Text held = outcome.wired->where + U" held " + Statements(outcome.lines);
      if (outcome.handler.empty()) {
        // A #PB_Any gadget gets its handler once the form holds constants.
        const Text advice = outcome.wired->constant ? Text(U"call it where it belongs")
                                                    : Text(pb_any_conversion) + U", then run again";
        log.WriteLog(NoteStart(procedure) + held + U"; " + outcome.reason + U": " + advice);
        continue;
      }
      const WiredHandler* handler = handlers.Find(outcome.handler);
      if (handler->existed) {
        const auto body = bodies.find(UpperCase(outcome.handler));
        const bool found = body != bodies.end();
        if (found && outcome.undefined.empty() && AlreadyHeld(outcome, body->second)) continue;
        // Appended by an earlier run with the calls behind a ";", which still applies.
        const bool commented =
            found && !outcome.undefined.empty() && HoldsLines(handler->body, body->second);
        if (!commented) {
          log.WriteLog(NoteStart(procedure) + held + U"; " + handler->name +
                       U" exists and is left as it is: add it there");
          continue;
        }
      }
      if (outcome.undefined.empty()) continue;
      for (const Text& call : outcome.undefined) {
        if (std::find(undefined.begin(), undefined.end(), call) == undefined.end()) {
          undefined.push_back(call);
        }
      }
      if (std::find(commented.begin(), commented.end(), handler->name) == commented.end()) {
        commented.push_back(handler->name);
      }
    }
    for (const LeftOverCode& left : procedure.events.left) {
      const Text held = (left.where.empty() ? Text(U"outside its cases it") : left.where) +
                        U" held " + Joined(left.statements, kStatementSeparator);
      const Text* window = nullptr;
      Text exit;
      if (left.close) {
        for (const Text& name : model.ListWindowID) {
          if (UpperCase(name) == UpperCase(procedure.window)) window = &name;
        }
        exit = Text(kEventExitPrefix) + (window != nullptr ? *window : procedure.window);
      }
      log.WriteLog(NoteStart(procedure) + held +
                   (left.close ? U"; " + exit + U" handles the close: add it there"
                               : U", which no handler takes: place it by hand"));
    }
    if (!undefined.empty()) {
      log.WriteLog(NoteStart(procedure) + U"no file of the project defines " +
                   Joined(undefined, U", ") + U", so the calls stand behind a \";\" in " +
                   Joined(commented, U", ") +
                   U": remove the \";\" once the code that defines them is in the project");
    }
  }
}

}  // namespace corvane
