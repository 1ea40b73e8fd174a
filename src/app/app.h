// The desktop application's state: everything the handlers of the program share. One App lives for
// the whole process; tests make their own on the headless toolkit.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "analysis/source_model.h"
#include "app/request_channel.h"
#include "platform/toolkit/toolkit.h"
#include "project/project_state.h"

namespace corvane {

struct DesktopWatch;
struct ObjectTreeView;

struct App {
  App(Toolkit& toolkit, SourceModel& source_model, ProjectState& project_state)
      : tk(toolkit),
        model(source_model),
        state(project_state),
        channel([this](int type, GuiRequest* request) { PostRequest(type, request); }) {}

  // Posts a request of the worker as a gadget event for the hidden command button.
  void PostRequest(int type, GuiRequest* request) {
    Event event;
    event.kind = EventKind::kGadget;
    event.window = 0;
    event.object = 0;
    event.type = type;
    event.data = reinterpret_cast<intptr_t>(request);
    tk.PostEvent(event);
  }

  Toolkit& tk;
  SourceModel& model;
  ProjectState& state;
  RequestChannel channel;

  // The data of the event being handled (a request's record for the hidden command button).
  intptr_t event_data = 0;

  int ExitApplication = 0;
  // The log list holds the hint of a start without a project, which goes with the first command
  // that fills the list or the log.
  bool start_hint_shown = false;
  // The remembered project while none is open after a start that named a missing one: it stays
  // the last project in the settings, as that start did not replace it.
  Text kept_project;
  Text InfoText;
  // The record of the most recent request; `pending_answered` says whether it has had its reply,
  // so that a late "Continue" or close box never replies twice.
  GuiRequest* PendingRequest = nullptr;
  bool pending_answered = true;
  // True from the start of a run to its end (the worker's last request); commands that would touch
  // the model or start a second run are held back meanwhile.
  std::atomic<bool> run_active{false};
  // The main window's splitter (its number is chosen by the toolkit), the share of its height
  // that the upper list keeps (-1 until the first layout) and the divider position last set.
  int main_splitter = kNoObject;
  // The splitter of its upper part: the common-file list on the left, the object tree on the right.
  int upper_splitter = kNoObject;
  double splitter_share = -1;
  int splitter_position = -1;
  // The licence window while it is open (its number is chosen by the toolkit).
  int licence_window = kNoObject;

  // Files beside the executable.
  std::string SettingsFile;
  std::string UserListFile;
  // Program parameters (without the program's own name); the first names a project to open.
  std::vector<std::string> arguments;
  // Set by --generate PROJECT (an IDE's tool): the program runs the generation at once with the
  // project's switches and quits when the run ends, with exit_status telling how it ended.
  bool generate_and_quit = false;
  int exit_status = 0;
  // Where --generate tells why a run did not end clean, one line each (the desktop program: its
  // standard error); nothing when empty.
  std::function<void(const std::string&)> PrintError;
  // Set while a run started again after the forms were converted to constants; the uses that
  // conversion left for the user make a --generate run end as finished with failures.
  bool rerun_after_conversion = false;
  size_t uses_left_by_conversion = 0;
  // The watch of the project's forms (app/watch_forms.h); empty until start-up sets it up.
  std::shared_ptr<DesktopWatch> form_watch;
  // The object tree beside the common-file list (app/object_tree_view.h); empty until start-up.
  std::shared_ptr<ObjectTreeView> tree_view;
  // The longest time one event took on the GUI thread, handler and display updates together.
  std::chrono::nanoseconds longest_event{0};
};

}  // namespace corvane
