#include "cli/watch_command.h"

#include <sstream>
#include <thread>

#include "analysis/run_log.h"
#include "analysis/source_model.h"
#include "cli/generate_command.h"
#include "outcome/exit_status.h"
#include "platform/fs/write_sink.h"
#include "platform/watch/file_watch.h"
#include "project/find_project.h"
#include "project/form_watch.h"
#include "project/project_file.h"
#include "project/project_state.h"
#include "project/settings_location.h"

namespace corvane {

namespace {

constexpr std::string_view kNotePrefix = " -> Note: ";

// The files whose save starts a run, as the project file names them now; the project file and
// the user gadget list alone when it cannot be read (its next save may mend it).
std::vector<std::string> FilesToWatch(const std::string& project_file,
                                      const ParsedCommand& parsed) {
  SourceModel model;
  ProjectState state;
  PlainProjectHost host;
  std::vector<std::string> common;
  if (ReadProject(host, model, state, FromUtf8(project_file))) {
    for (const Text& file : host.files) common.push_back(ToUtf8(file));
  }
  const std::string user_list = parsed.Has("--user-gadgets")
                                    ? parsed.Value("--user-gadgets")
                                    : FindSettingsPaths(/*create=*/false).user_list_file;
  return WatchedProjectFiles(project_file, common, user_list);
}

// Waits for the next save that is due a run; false when a stop was asked for first.
bool WaitForSave(FormWatch& watch) {
  while (!StopRequested()) {
    if (watch.Due(FormWatch::Clock::now())) return true;
    std::this_thread::sleep_for(kWatchPollInterval);
  }
  return false;
}

}  // namespace

std::string WatchRunLine(const std::string& time, const std::string& log, int status) {
  std::string ending;
  std::vector<std::string> notes;
  std::istringstream lines(log);
  for (std::string line; std::getline(lines, line);) {
    if (line == ToUtf8(Text(kLogReady)) || line == ToUtf8(Text(kLogCancel))) ending = line;
    if (line.starts_with(kNotePrefix)) notes.push_back(line.substr(kNotePrefix.size()));
  }
  std::string text = time + " " + (ending.empty() ? "Not run." : ending);
  for (size_t i = 0; i < notes.size(); ++i) text += (i == 0 ? " Notes: " : "; ") + notes[i];
  return text + " (exit status " + std::to_string(status) + ")";
}

int WatchCommand(const ParsedCommand& parsed, std::ostream& out, std::ostream& err) {
  const FoundProject found = FindProject(parsed.arguments.front());
  if (found.path.empty()) {
    err << "corvane-cli: " << found.error << "\n";
    return kExitUsage;
  }
  CatchStopRequests();
  // The run's own writes are noted, so that only someone else's save starts the next run.
  WriteNoticer noticer(CurrentWrites());
  const UseWriteSink noticing(noticer);
  FormWatch watch;
  ParsedCommand generate = parsed;
  generate.arguments = {found.path};
  do {
    watch.RunStarting(FilesToWatch(found.path, generate));
    std::ostringstream log;
    // A stop asked for now ends the watch after this run, never in the middle of its writes.
    SetStopDeferred(true);
    const int status = GenerateCommand(generate, log, err);
    SetStopDeferred(false);
    err.flush();
    out << WatchRunLine(LocalTimeOfDay(), log.str(), status) << "\n" << std::flush;
    watch.RunEnded(noticer.Take());
  } while (WaitForSave(watch));
  return kExitReady;
}

}  // namespace corvane
