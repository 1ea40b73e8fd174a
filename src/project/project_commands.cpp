#include "project/project_commands.h"

#include <string>

#include "analysis/generated_files.h"
#include "analysis/generation_run.h"
#include "app/main_window.h"
#include "app/numbers.h"
#include "platform/fs/fs.h"

namespace corvane {

namespace {

constexpr TextView kProjectPattern = U"Project (*.pbm)|*.pbm";
constexpr TextView kProjectExtension = U".pbm";
constexpr TextView kNewProjectName = U"Unbekannt.pbm";

// The directory part of a path, with its trailing separator.
Text DirectoryOf(const Text& path) { return FromUtf8(DirectoryPart(ToUtf8(path))); }

// Yes, No, or Cancel when the box was closed without an answer (close box, Esc).
MessageResult Ask(App& app, TextView text, const ButtonLabels& labels) {
  return app.tk.MessageRequester(Text(kQuestionTitle), Text(text), MessageButtons::kYesNo, labels);
}

// The path the save requester returned, with ".pbm" when it names no extension.
Text WithProjectExtension(const Text& path) {
  if (!ExtensionPart(ToUtf8(path)).empty()) return path;
  return path + Text(kProjectExtension);
}

// False when an existing file of that name is not to be overwritten: No, or the box closed. A
// directory is not asked about (writing to it fails later with the project file's own message).
bool MayOverwrite(App& app, const Text& path) {
  if (FileSize(ToUtf8(path)) < 0) return true;
  return Ask(app, U"Datei überschreiben?", {U"&Overwrite", U"Do&n't Overwrite"}) ==
         MessageResult::kYes;
}

int WriteCurrentProject(App& app, const Text& path) {
  AppProjectHost host(app);
  return WriteProject(host, app.model, app.state, path, kWriteOldLists);
}

void ShowProjectFile(App& app) { SetStatusText(app, app.state.ProjectFile); }

}  // namespace

Text RequesterStartPath(const App& app) {
  if (!app.state.LastPath.empty() || app.state.ProjectHasFile != 1) return app.state.LastPath;
  return FromUtf8(ProjectDirectory(app.state));
}

std::vector<Text> AppProjectHost::CommonFiles() { return app_.tk.GetListItems(kGadgetCommonFiles); }

void AppProjectHost::ClearCommonFiles() { app_.tk.ClearList(kGadgetCommonFiles); }

void AppProjectHost::AppendCommonFile(const Text& path) {
  app_.tk.AppendListItem(kGadgetCommonFiles, path);
}

void AppProjectHost::ClearLog() {
  app_.start_hint_shown = false;
  app_.tk.ClearList(kGadgetLog);
}

void AppProjectHost::ShowMessage(const Text& title, const Text& text) {
  corvane::ShowMessage(app_, title, text);
}

int QuerySaveProject(App& app) {
  if (app.state.ProjectSaved == 1) return 1;
  switch (Ask(app, U"Aktuelles Projekt speichern?", {U"&Save", U"&Don't Save"})) {
    case MessageResult::kYes:
      break;
    case MessageResult::kNo:
      return 1;
    default:
      return 0;  // closed without an answer: the command is not carried out
  }
  if (app.state.ProjectHasFile == 1) {
    WriteCurrentProject(app, app.state.ProjectFile);
    return 1;
  }
  return ProjectSaveAs(app);
}

int ProjectNew(App& app) {
  if (QuerySaveProject(app) == 0) return 0;
  app.tk.ClearList(kGadgetCommonFiles);
  app.tk.ClearList(kGadgetLog);
  ClearProjectLists(app.model, /*with_project_lines=*/true);
  app.state.ProjectHasFile = 0;
  app.state.ProjectSaved = 1;
  app.state.ProjectFile = Text(kNewProjectName);
  // A new project is not the last one: it starts with the program's default switches.
  for (const SwitchInfo& info : kSwitchTable)
    app.state.switches.*info.member = info.settings_default;
  ShowProjectFile(app);
  return 0;
}

int ProjectLoad(App& app) {
  if (QuerySaveProject(app) == 0) return 0;
  const std::vector<Text> chosen = app.tk.OpenFileRequester(
      U"Load project", RequesterStartPath(app), Text(kProjectPattern), false);
  if (chosen.empty() || chosen.front().empty()) return 0;
  const Text& path = chosen.front();
  AppProjectHost host(app);
  if (ReadProject(host, app.model, app.state, path) == 0) return 0;
  app.state.LastPath = DirectoryOf(path);
  app.state.ProjectFile = path;
  ShowProjectFile(app);
  return 0;
}

int ProjectSave(App& app) {
  if (app.state.ProjectHasFile == 1) {
    WriteCurrentProject(app, app.state.ProjectFile);
    return 0;
  }
  ProjectSaveAs(app);
  return 0;
}

int ProjectSaveAs(App& app) {
  const Text default_path = app.state.LastPath + FromUtf8(FilePart(ToUtf8(app.state.ProjectFile)));
  const Text chosen =
      app.tk.SaveFileRequester(U"Save project", default_path, Text(kProjectPattern));
  if (chosen.empty()) return 0;
  const Text path = WithProjectExtension(chosen);
  if (!MayOverwrite(app, path)) return 0;
  if (WriteCurrentProject(app, path) == 0) return 0;
  app.state.LastPath = DirectoryOf(path);
  app.state.ProjectFile = path;
  ShowProjectFile(app);
  return 1;
}

// The name of the generated file `path` is, "the project file" for the project file itself, or ""
// when it may be a common file. `dir` is "" without a project file (the run checks again when it
// starts).
std::string RefusedCommonFile(const Text& path, const std::string& dir,
                              const std::string& project) {
  if (dir.empty()) return "";
  const std::string name = GeneratedFileAt(ToUtf8(path), dir);
  if (!name.empty()) return name;
  const std::string absolute = AbsolutePath(ToUtf8(path));
  return absolute == project || SameFile(absolute, project) ? "the project file" : "";
}

int CommonAdd(App& app) {
  // A file the run writes would be replaced by generated code, and the project file is no form:
  // the requester does not list them, and one typed in is not added.
  const std::string dir = app.state.ProjectHasFile == 1 ? ProjectDirectory(app.state) : "";
  const std::string project = dir.empty() ? "" : AbsolutePath(ToUtf8(app.state.ProjectFile));
  FileOffer offered;
  if (!dir.empty()) {
    offered = [dir, project](const Text& path) {
      return RefusedCommonFile(path, dir, project).empty();
    };
  }
  const std::vector<Text> chosen = app.tk.OpenFileRequester(
      U"Commonfile", RequesterStartPath(app), U"Common|*.pb*|Alle Dateien|*.*", true, offered);
  if (chosen.empty()) return 0;
  app.state.LastPath = DirectoryOf(chosen.front());
  ClearStartHint(app);
  Text generated;
  Text itself;
  for (const Text& path : chosen) {
    const std::string name = RefusedCommonFile(path, dir, project);
    if (name == "the project file") {
      itself = U"\n" + path;
    } else if (!name.empty()) {
      generated += U"\n" + path + U" (the " + FromUtf8(name) + U" the run writes)";
    } else {
      app.tk.AppendListItem(kGadgetCommonFiles, path);
      app.state.ProjectSaved = 0;
    }
  }
  Text text;
  if (!generated.empty()) {
    text = U"Not added: a generation run would overwrite it with generated code." + generated +
           U"\n\nSave the form under another name.";
  }
  if (!itself.empty()) {
    text += (text.empty() ? U"" : U"\n\n") +
            Text(U"Not added: the project file itself is no form; add the forms it lists.") +
            itself;
  }
  if (!text.empty()) ShowMessage(app, U"Commonfile", text);
  return 0;
}

int CommonDelete(App& app) {
  const int selected = app.tk.GetListSelected(kGadgetCommonFiles);
  if (selected < 0) return 0;
  app.tk.RemoveListItem(kGadgetCommonFiles, selected);
  app.state.ProjectSaved = 0;
  return 0;
}

int CommonFirst(App& app) {
  Toolkit& tk = app.tk;
  const int selected = tk.GetListSelected(kGadgetCommonFiles);
  if (selected < 0) return 0;
  const Text text = tk.GetListItemText(kGadgetCommonFiles, selected);
  tk.RemoveListItem(kGadgetCommonFiles, selected);
  tk.InsertListItem(kGadgetCommonFiles, 0, text);
  tk.SelectListItem(kGadgetCommonFiles, -1);
  app.state.ProjectSaved = 0;
  return 0;
}

}  // namespace corvane
