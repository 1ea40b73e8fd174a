#include "app/application.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "analysis/generation_run.h"
#include "analysis/write_boundary.h"
#include "app/convert_forms.h"
#include "app/main_window.h"
#include "app/numbers.h"
#include "app/object_tree_view.h"
#include "app/open_in_editor.h"
#include "app/settings.h"
#include "app/watch_forms.h"
#include "dialogs/info_licence.h"
#include "dialogs/start_dialog.h"
#include "dialogs/user_gadget_dialog.h"
#include "outcome/exit_status.h"
#include "outcome/run_outcome.h"
#include "platform/fs/fs.h"
#include "platform/memory.h"
#include "platform/thread/thread.h"
#include "project/outside_folders.h"
#include "project/project_commands.h"
#include "project/project_file.h"
#include "rename/replace_dialog.h"
#include "resources/resources.h"

namespace corvane {

namespace {

void HandleEvent(App& app, const Event& event);

constexpr int kSplitterDivider = 100;
// The common-file list's width beside the object tree.
constexpr int kUpperDivider = 360;

// --- Guards: one run at a time.

// True (after telling the user) while a run is active; the command is then not carried out.
bool RefusedDuringRun(App& app) {
  if (!app.run_active) return false;
  ShowMessage(app, U"Info", U"A generation is running. Please wait until it has finished.");
  return true;
}

// --- The handler table. Every handler takes the event type (menu, size and close handlers
// ignore it) and returns 0.

using Handler = int (*)(App&, int event_type);

int Nothing(App&, int) { return 0; }

// A project command that touches the common files or the model, held back during a run.
template <int (*Command)(App&)>
int ProjectCommand(App& app, int) {
  if (!RefusedDuringRun(app)) Command(app);
  return 0;
}

template <int (*Command)(App&)>
int Plain(App& app, int) {
  Command(app);
  return 0;
}

// The dialog lists act on a double click, the buttons on a click; the handlers they share cannot
// tell a list's single click from a button's.
template <Handler Action>
int OnDoubleClick(App& app, int event_type) {
  return event_type == kEventTypeLeftDoubleClick ? Action(app, event_type) : 0;
}

template <Handler Action>
int OnClick(App& app, int event_type) {
  return event_type == kEventTypeLeftClick ? Action(app, event_type) : 0;
}

template <int kGadget>
int SwitchBox(App& app, int event_type) {
  return SwitchBoxClick(app, kGadget, event_type);
}

int Licence(App& app, int) { return ShowLicence(app, kWindowMain); }
int MenuExit(App& app, int) { return QueryExit(app); }
int MenuStart(App& app, int) { return MenuStartGenerate(app); }
int SizeMain(App& app, int) { return ResizeMain(app); }
int SizeReplace(App& app, int) { return ResizeReplaceDialog(app); }

constexpr int kMenuSlots = 17;
constexpr int kGadgetSlots = 27;
constexpr int kWindowSlots = 4;

// Menu items 0..16, gadgets 0..26, windows 0..3 resized, windows 0..3 close box.
constexpr Handler kCallEvent[kMenuSlots + kGadgetSlots + 2 * kWindowSlots] = {
    // Menu items.
    ProjectCommand<ProjectNew>,
    ProjectCommand<ProjectLoad>,
    ProjectCommand<ProjectSave>,
    ProjectCommand<ProjectSaveAs>,
    Plain<OpenUserGadgetList>,
    MenuExit,
    ProjectCommand<CommonAdd>,
    ProjectCommand<CommonDelete>,
    ProjectCommand<CommonFirst>,
    MenuStart,
    Plain<ShowInfo>,
    Licence,
    ProjectCommand<MenuConvertForms>,
    Plain<ToggleWatchForms>,
    Plain<EditEditorSetting>,
    Plain<CopyLogLines>,
    Plain<FindInLog>,
    // Gadgets.
    EventGadget_Cmd,
    OpenCommonFileEvent,
    OpenLogLineEvent,
    SwitchBox<3>,
    SwitchBox<4>,
    SwitchBox<5>,
    SwitchBox<6>,
    SwitchBox<7>,
    SwitchBox<8>,
    SwitchBox<9>,
    SwitchBox<10>,
    StartButtonClick,
    Nothing,  // labels of the search-and-replace dialog
    Nothing,
    Nothing,
    OldNameEvent,                    // old names
    OnDoubleClick<BindSelected>,     // new names
    OnDoubleClick<ReleaseSelected>,  // bound pairs
    OnClick<BindSelected>,
    OnClick<ReleaseSelected>,
    ContinueReplace,
    UserGadgetEdit,
    UserGadgetAdd,
    UserGadgetDelete,
    SaveUserGadgets,
    Nothing,  // the recognised renames' line of the search-and-replace dialog
    ObjectTreeEvent,
    // Windows resized.
    SizeMain,
    Nothing,
    SizeReplace,
    Nothing,
    // Close boxes.
    MenuExit,
    Plain<CloseStartWindow>,
    Plain<CancelReplace>,
    Plain<CloseUserGadgetWindow>,
};

constexpr const Handler* CallEventMenu = kCallEvent;
constexpr const Handler* CallEventGadget = CallEventMenu + kMenuSlots;
constexpr const Handler* CallEventSize = CallEventGadget + kGadgetSlots;
constexpr const Handler* CallEventExit = CallEventSize + kWindowSlots;

int CallHandler(App& app, const Handler* table, int size, int number, int event_type) {
  if (number >= 0 && number < size) table[number](app, event_type);
  return 0;
}

// --- The GUI side of the request channel.

template <typename T>
T* ParamAs(const GuiRequest* request) {
  return reinterpret_cast<T*>(request->Param);
}

bool IsRequestType(int type) { return type >= RequestCloseStart && type <= RequestRunEnded; }

// "The written project will not compile: 3 problems, each listed in the log."
Text ProblemsText(size_t problems) {
  return U"The written project will not compile: " + Decimal(static_cast<int64_t>(problems)) +
         (problems == 1 ? U" problem, listed in the log." : U" problems, each listed in the log.");
}

// What the GUI thread keeps of a run that has ended, taken while the worker still holds the run:
// its result, corvane-cli's exit status, the lines --generate prints on standard error, and the
// box of a run that stopped on a common file ("" for none).
struct EndedRun {
  RunResult result;
  int exit_status = 0;
  std::vector<std::string> messages;
  Text stop_box;
};

// The box of a run that stopped on a common file, "" for any other run; such a run wrote nothing.
Text CommonFileStopText(const RunContext& run) {
  Text text;
  if (run.stop == StopReason::kCommonFileUnreadable) {
    const std::vector<FileFailure> failures = run.host.Failures();
    const std::string reason = failures.empty() ? std::string() : failures.back().reason;
    text = FileErrorMessage(U"Cannot read the common file", run.stop_file, reason);
  } else if (run.stop == StopReason::kCommonFileIsGenerated) {
    text = FromUtf8(CommonFileIsGeneratedMessage(run.stop_file));
    text[0] = U'T';
  } else {
    return text;
  }
  return text + U"\n\nThe run stopped; no file was changed.";
}

// The log line that explains the last "Cancel." of the log list, "" when none does.
std::string CancelReason(App& app) {
  const std::vector<Text> log = app.tk.GetListItems(kGadgetLog);
  for (size_t i = log.size(); i-- > 0;) {
    if (log[i] != kLogCancel) continue;
    // A note that follows an error tells where; the error stays the reason.
    if (i > 1 && log[i - 1].starts_with(U" -> Note: ") && log[i - 2].starts_with(U" -> Error: ")) {
      --i;
    }
    return i > 0 && !log[i - 1].empty() ? ToUtf8(log[i - 1]) : std::string();
  }
  return std::string();
}

EndedRun KeepEndedRun(App& app, const RunEnded& ended) {
  EndedRun kept;
  kept.result = ended.result;
  kept.exit_status = RunExitStatus(ended.run, ended.result);
  kept.messages =
      RunEndMessages(ended.run, ended.result, ToUtf8(app.state.ProjectFile), CancelReason(app));
  kept.stop_box = CommonFileStopText(ended.run);
  return kept;
}

// --generate: a clean run quits at once; any other keeps the window and its log open until the user
// closes it, after saying why on standard error as corvane-cli does. Uses that a conversion before
// the run left for the user count as failures, as they do for corvane-cli migrate.
void EndGenerateOption(App& app, const EndedRun& ended) {
  app.exit_status = ended.exit_status;
  std::vector<std::string> messages = ended.messages;
  if (app.exit_status == kExitReady && app.uses_left_by_conversion > 0) {
    app.exit_status = kExitFailures;
    messages.push_back("the conversion to constants left " +
                       std::to_string(app.uses_left_by_conversion) +
                       " uses for you to convert by hand, each named in the log");
  }
  if (app.exit_status == kExitReady) {
    app.ExitApplication = 1;
    return;
  }
  if (!app.PrintError) return;
  for (const std::string& line : messages) app.PrintError(line);
}

// The files a run left alone because they lie outside the project in a folder nobody allowed,
// each once. A file that failed for another reason, or a missing one (never created outside), is
// not among them. Empty under --generate, where nobody is asked.
std::vector<std::string> OutsideFilesToAsk(App& app, const RunResult& ended) {
  std::vector<std::string> files;
  if (app.generate_and_quit) return files;
  const std::string project = AbsolutePath(ToUtf8(app.state.ProjectFile));
  const WriteBoundary boundary(DirectoryPart(project),
                               AllowedOutsideFolders(app.SettingsFile, project));
  for (const FileFailure& failure : ended.failures) {
    if (failure.action != FileAction::kWrite || boundary.MayWrite(failure.path) ||
        FileSize(failure.path) == kPathMissing) {
      continue;
    }
    if (std::find(files.begin(), files.end(), failure.path) == files.end()) {
      files.push_back(failure.path);
    }
  }
  return files;
}

// After "Ready.": one message box for every file the run could not read, back up or write, and
// why, and for the problems that keep the written project from compiling, which the status bar
// shows as well. The files `asked` names are left to the question that follows.
void ShowRunOutcome(App& app, const RunResult& ended, const std::vector<std::string>& asked) {
  if (!ended.ready) return;
  Text text;
  for (const FileFailure& failure : ended.failures) {
    if (failure.action == FileAction::kWrite &&
        std::find(asked.begin(), asked.end(), failure.path) != asked.end()) {
      continue;
    }
    if (text.empty()) text = U"Not every file could be read or written:";
    text += U"\n" + FromUtf8(DescribeFailure(failure));
  }
  const bool failed = !text.empty();
  if (ended.project_problems > 0) {
    SetStatusText(app, ProblemsText(ended.project_problems));
    text += (text.empty() ? U"" : U"\n\n") + ProblemsText(ended.project_problems);
  }
  if (!text.empty()) ShowMessage(app, failed ? U"Error" : U"Info", text);
}

// True when the run stopped on a window opened with #PB_Any and the user had the forms
// converted: the run then starts again. Offered once: a run after a conversion that stops the
// same way ends as it is.
bool ConvertedAfterStop(App& app, const RunResult& ended) {
  const bool after_conversion = std::exchange(app.rerun_after_conversion, false);
  if (ended.stop != StopReason::kPbAnyWindow || after_conversion) return false;
  const ConversionResult conversion = ConvertForms(app);
  if (conversion.declined) {
    // As corvane-cli points to migrate: the stop line alone does not say how to go on.
    AddLogLine(app, U" -> Note: the forms stay as they are; \"Action > " +
                        Text(kConvertFormsMenuText) +
                        U"\" converts them to constants whenever you choose, then run again");
  }
  if (!conversion.converted) return false;
  app.uses_left_by_conversion = conversion.uses_left;
  app.rerun_after_conversion = true;
  StartGenerationRun(app);
  return app.run_active;
}

// One question names the files outside the project and their folders; a yes is kept in the
// settings for this project, so that the next run (which repeats the renames) may change them.
void AskToAllowOutside(App& app, const std::vector<std::string>& files) {
  if (files.empty()) return;
  std::vector<std::string> folders;
  for (const std::string& file : files) {
    const std::string folder = WriteBoundary::RealFolder(file);
    if (std::find(folders.begin(), folders.end(), folder) == folders.end()) {
      folders.push_back(folder);
    }
  }
  Text text = U"These files lie outside the project's folder and were not changed:";
  for (const std::string& file : files) text += U"\n" + FromUtf8(file);
  text += folders.size() == 1 ? U"\n\nAllow this project to change files in this folder?"
                              : U"\n\nAllow this project to change files in these folders?";
  for (const std::string& folder : folders) text += U"\n" + FromUtf8(folder);
  text += U"\n\nThe answer is kept in the settings; the next run brings the renames to them.";
  if (app.tk.MessageRequester(Text(kQuestionTitle), text, MessageButtons::kYesNo) !=
      MessageResult::kYes) {
    return;
  }
  const std::string project = AbsolutePath(ToUtf8(app.state.ProjectFile));
  SaveOwnGroup(app, [&] { return RememberAllowedFolders(app.SettingsFile, project, folders); });
}

// The end of a run on the GUI thread, after the worker's last request has been answered. Standard
// error is told before any box, so a tool's user sees why even while a box waits.
void EndRun(App& app, const EndedRun& ended) {
  if (ConvertedAfterStop(app, ended.result)) return;
  if (app.generate_and_quit) EndGenerateOption(app, ended);
  const std::vector<std::string> outside = OutsideFilesToAsk(app, ended.result);
  ShowRunOutcome(app, ended.result, outside);
  AskToAllowOutside(app, outside);
  if (!ended.stop_box.empty()) ShowMessage(app, U"Error", ended.stop_box);
}

void ReplyPending(App& app, int64_t result) {
  app.pending_answered = true;
  ReplyGuiRequest(app.PendingRequest, result);
}

// The action of one request; returns false when the reply is deferred or already given.
bool ActOnRequest(App& app, int type, GuiRequest* request, int64_t& result) {
  switch (type) {
    case RequestCloseStart:
      CloseStartWindow(app);
      return true;
    case RequestOpenReplace:
      app.pending_answered = false;
      OpenReplaceDialog(app, static_cast<int>(request->Param));
      return false;
    case RequestCloseReplace:
      CloseReplaceDialog(app);
      return true;
    case RequestLog:
      AddLogLine(app, Text(*ParamAs<const Text>(request)));
      return true;
    case RequestEnableMain:
      EnableMainWindow(app);
      return true;
    case RequestReadCommonFiles:
      *ParamAs<std::vector<Text>>(request) = app.tk.GetListItems(kGadgetCommonFiles);
      return true;
    case RequestSaveProjectAs:
      result = ProjectSaveAs(app);
      return true;
    case RequestReadTodoList:
      *ParamAs<std::vector<Text>>(request) = TodoListItems(app);
      return true;
    case RequestWriteProject: {
      const WriteProjectRequest& write = *ParamAs<const WriteProjectRequest>(request);
      AppProjectHost host(app);
      result = WriteProject(host, app.model, app.state, write.path, write.mode);
      return true;
    }
    case RequestRunEnded: {
      app.run_active = false;
      WatchRunEnded(app);
      // The record lives on the worker's stack until the reply; what follows may take long (boxes,
      // a question, the next run), so what it says is kept and the worker let go first.
      const RunEnded* ended = ParamAs<const RunEnded>(request);
      const EndedRun kept = ended != nullptr ? KeepEndedRun(app, *ended) : EndedRun{};
      ReplyPending(app, 0);
      EndRun(app, kept);
      RefreshObjectTree(app, /*always=*/true);
      return false;
    }
    default:
      return true;
  }
}

// The worker: the run, then the request that ends it on the GUI thread (which lists the files
// that failed). The project's lock is let go before that, so a run started right after finds it
// free. After that reply the worker touches nothing but its own stack.
void RunWorker(App* app, DirectoryLock* lock) {
  ChannelRunHost host(app->channel);
  RunContext run{app->model, app->state, host};
  run.allowed_outside =
      AllowedOutsideFolders(app->SettingsFile, AbsolutePath(ToUtf8(app->state.ProjectFile)));
  const RunResult result = GenerateThread(run);
  lock->Unlock();
  ReturnFreeMemory();  // the program stays open: a large run's memory goes back to the system
  const RunEnded ended{run, result};
  app->channel.SendGuiRequest(RequestRunEnded, reinterpret_cast<intptr_t>(&ended));
}

// --- Start-up.

void AddApplicationMenuEntries(App& app) {
  app.tk.MenuItem(kMenuAbout, U"");
  app.tk.MenuItem(kMenuPreferences, U"");
}

void CreateMainSplitter(App& app) {
  app.upper_splitter =
      app.tk.SplitterGadget(kAnyNumber, kWindowMain, 0, 0, 800, 300, kGadgetCommonFiles,
                            kGadgetObjectTree, kSplitterSeparator | kSplitterVertical);
  app.main_splitter = app.tk.SplitterGadget(kAnyNumber, kWindowMain, 0, 0, 800, 600,
                                            app.upper_splitter, kGadgetLog, kSplitterSeparator);
}

void AddShortcuts(App& app) {
  app.tk.AddKeyboardShortcut(kWindowMain, kShortcutControl | 'N', kMenuProjectNew);
  app.tk.AddKeyboardShortcut(kWindowMain, kShortcutControl | 'L', kMenuProjectLoad);
  app.tk.AddKeyboardShortcut(kWindowMain, kShortcutControl | 'S', kMenuProjectSave);
  app.tk.AddKeyboardShortcut(kWindowMain, kShortcutControl | 'C', kMenuLogCopy);
  app.tk.AddKeyboardShortcut(kWindowMain, kShortcutControl | 'F', kMenuLogFind);
}

// A message box or requester runs a loop of its own; the worker's requests are served there too,
// so that a box the user leaves open never holds a run up.
void ServeRequestsUnderRequesters(App& app) {
  App* const shared = &app;
  app.tk.SetModalEventHandler(IsRequestEvent, [shared](const Event& event) {
    shared->event_data = event.data;
    EventGadget_Cmd(*shared, event.type);
  });
}

void EventLoop(App& app) {
  while (app.ExitApplication != 1) DispatchEvent(app, app.tk.WaitEvent());
}

// The macOS application-menu entries raise the program's own items in a later pass of the loop.
void PostApplicationMenuItem(App& app, int item) {
  int mapped = -1;
  if (item == kMenuAbout) mapped = kMenuInfo;
  if (item == kMenuPreferences) mapped = kMenuUserGadget;
  if (item == kMenuQuit) mapped = kMenuExit;
  if (mapped < 0) return;
  Event event;
  event.kind = EventKind::kMenu;
  event.window = kWindowMain;
  event.object = mapped;
  app.tk.PostEvent(event);
}

// --generate: the run starts at once, without the start dialog; the end of the run ends the loop.
// The settings are left as they were: a tool run does not change the program's last project.
int GenerateAndQuit(App& app) {
  if (app.arguments.empty() || app.state.ProjectHasFile == 0 ||
      app.state.ProjectFile != FromUtf8(app.arguments.front())) {
    ShowMessage(app, U"Error", U"Cannot read the project to generate.");
    return kExitUsage;
  }
  StartGenerationRun(app);
  EventLoop(app);
  return app.exit_status;
}

}  // namespace

int Main(App& app) {
  app.InfoText = ComposeInfoText();
  app.ExitApplication = 0;
  // Missing icons leave the menu and toolbar without pictures; the program still starts.
  CreateIconImages(app.tk);
  // The source model and the handler table exist already: App holds the one model of the process,
  // and the table is a constant.
  OpenMainWindow(app);
  if (!app.tk.IsWindow(kWindowMain)) return 1;
  AddApplicationMenuEntries(app);
  CreateMainToolBar(app);
  app.tk.AddStatusBarField(kFieldFullWidth);
  CreateMainSplitter(app);
  AddShortcuts(app);
  ServeRequestsUnderRequesters(app);
  LoadSettings(app);
  StartFormWatch(app);
  ShowProjectModified(app);
  // The window's place and divider of the last session; the first start keeps the fixed ones.
  const double share = RestoreMainWindowPlace(app);
  ResizeMain(app);
  const int lists = app.tk.GadgetGeometry(MainSplitter(app)).height;
  app.tk.SetSplitterPosition(MainSplitter(app),
                             share < 0 ? kSplitterDivider : static_cast<int>(share * lists + 0.5));
  app.tk.SetSplitterPosition(app.upper_splitter, kUpperDivider);
  if (app.generate_and_quit) return GenerateAndQuit(app);
  app.tree_view = MakeObjectTreeView();
  RefreshObjectTree(app);
  EventLoop(app);
  app.tk.SetModalEventHandler(nullptr, nullptr);
  SaveSettings(app);
  return 0;
}

void DispatchEvent(App& app, const Event& event) {
  const auto start = std::chrono::steady_clock::now();
  HandleEvent(app, event);
  ShowProjectModified(app);
  // A save, a load or a changed common-file list reads the tree again (on its own thread).
  RefreshObjectTree(app);
  app.longest_event =
      std::max(app.longest_event, std::chrono::duration_cast<std::chrono::nanoseconds>(
                                      std::chrono::steady_clock::now() - start));
}

namespace {

void HandleEvent(App& app, const Event& event) {
  switch (event.kind) {
    case EventKind::kMenu:
      PostApplicationMenuItem(app, event.object);
      MyEventMenu(app, event.object);
      return;
    case EventKind::kGadget:
      app.event_data = event.data;
      MyEventGadget(app, event.object, event.type);
      return;
    case EventKind::kSizeWindow:
      MyEventSize(app, event.window);
      return;
    case EventKind::kCloseWindow:
      MyEventExit(app, event.window);
      return;
    case EventKind::kTimer:
      if (event.window == kWindowMain && event.object == kTimerWatchForms) OnWatchTimer(app);
      return;
    case EventKind::kFolderChanged:
      if (event.window == kWindowMain) OnWatchTimer(app);
      return;
    default:
      return;
  }
}

}  // namespace

int MyEventMenu(App& app, int item) { return CallHandler(app, CallEventMenu, kMenuSlots, item, 0); }

int MyEventGadget(App& app, int gadget, int event_type) {
  return CallHandler(app, CallEventGadget, kGadgetSlots, gadget, event_type);
}

int MyEventSize(App& app, int window) {
  return CallHandler(app, CallEventSize, kWindowSlots, window, 0);
}

int MyEventExit(App& app, int window) {
  return CallHandler(app, CallEventExit, kWindowSlots, window, 0);
}

int QueryExit(App& app) {
  if (RefusedDuringRun(app)) return 0;
  if (QuerySaveProject(app) == 0) return 0;
  app.ExitApplication = 1;
  return 0;
}

int MenuStartGenerate(App& app) {
  if (RefusedDuringRun(app)) return 0;
  if (app.state.ProjectHasFile == 0 && ProjectSaveAs(app) == 0) return 0;
  OpenStartDialog(app);
  return 0;
}

bool IsRequestEvent(const Event& event) {
  return event.kind == EventKind::kGadget && event.window == kWindowMain &&
         event.object == kGadgetCommand;
}

int EventGadget_Cmd(App& app, int event_type) {
  if (!IsRequestType(event_type)) return 0;
  auto* request = reinterpret_cast<GuiRequest*>(app.event_data);
  // A request event without its record cannot be answered; it is dropped.
  if (request == nullptr) return 0;
  app.PendingRequest = request;
  int64_t result = 0;
  if (ActOnRequest(app, event_type, request, result)) ReplyPending(app, result);
  return 0;
}

void StartGenerationRun(App& app) {
  if (RefusedDuringRun(app)) return;
  // Another process (corvane-cli, a second corvane) may be generating the same project.
  auto lock = std::make_shared<DirectoryLock>();
  if (app.state.ProjectHasFile != 0 &&
      lock->TryLock(ProjectDirectory(app.state)) == DirectoryLock::Status::kBusy) {
    ShowMessage(app, U"Info", Text(kProjectBusyText));
    app.tk.DisableGadget(kGadgetStart, false);
    return;
  }
  ClearStartHint(app);
  // Names added to the user gadget list since the last run count in this one.
  BuildKeySets(app.model);
  SetStatusText(app, app.state.ProjectFile);
  app.run_active = true;
  WatchRunStarting(app);
  App* const shared = &app;
  StartDetachedThread([shared, lock] { RunWorker(shared, lock.get()); });
}

}  // namespace corvane
