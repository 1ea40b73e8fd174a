#include "cli/generate_command.h"

#include <fstream>
#include <streambuf>
#include <vector>

#include "analysis/generation_run.h"
#include "cli/cli_host.h"
#include "cli/dry_run.h"
#include "cli/user_path.h"
#include "generate/backup.h"
#include "generate/replace_unit.h"
#include "outcome/exit_status.h"
#include "outcome/run_outcome.h"
#include "platform/fs/fs.h"
#include "platform/fs/write_recorder.h"
#include "platform/fs/write_sink.h"
#include "project/find_project.h"
#include "project/outside_folders.h"
#include "project/project_lock.h"
#include "project/settings_location.h"
#include "project/user_gadget_list.h"

namespace corvane {

namespace {

struct GenerateArgs {
  std::string project;
  std::vector<std::string> bindings;
  bool continue_unbound = false;
  std::vector<std::string> switches;
  std::optional<std::string> user_gadgets;
  bool dry_run = false;  // --check or --diff
  bool diff = false;
  bool quiet = false;
  std::optional<std::string> log_file;
  std::vector<std::string> allow_outside;
  int wait_seconds = kDefaultLockWaitSeconds;
};

GenerateArgs ReadArgs(const ParsedCommand& parsed) {
  GenerateArgs args;
  args.project = parsed.arguments.front();
  args.bindings = parsed.Values("--bind");
  args.continue_unbound = parsed.Value("--unbound") == "continue";
  args.switches = parsed.Values("--switch");
  if (parsed.Has("--user-gadgets")) args.user_gadgets = parsed.Value("--user-gadgets");
  args.diff = parsed.Has("--diff");
  args.dry_run = args.diff || parsed.Has("--check");
  args.quiet = parsed.Has("--quiet");
  if (parsed.Has("--log")) args.log_file = parsed.Value("--log");
  args.allow_outside = parsed.Values("--allow-outside");
  if (parsed.Has("--wait")) args.wait_seconds = std::stoi(parsed.Value("--wait"));
  return args;
}

// "A=B" split at its first "="; the command line has checked that both sides are there.
std::pair<std::string, std::string> SplitPair(const std::string& text) {
  const size_t eq = text.find('=');
  return {text.substr(0, eq), text.substr(eq + 1)};
}

// --- The bindings and switches.

CliOptions BindingOptions(const GenerateArgs& args) {
  CliOptions options;
  for (const std::string& pair : args.bindings) {
    if (pair == "auto") {
      options.bind_recognised = true;
      continue;
    }
    const auto [old_name, new_name] = SplitPair(pair);
    options.bindings.push_back({Trim(FromUtf8(old_name)), Trim(FromUtf8(new_name))});
  }
  options.continue_unbound = args.continue_unbound;
  return options;
}

void ApplySwitches(const GenerateArgs& args, ProjectState& state) {
  for (const std::string& pair : args.switches) {
    const auto [key, value] = SplitPair(pair);
    for (const SwitchInfo& info : kSwitchTable) {
      if (FromUtf8(key) == info.key) state.switches.*info.member = value == "1" ? 1 : 0;
    }
    state.ProjectSaved = 0;
  }
}

// --- The log and the messages.

// Copies what is written into every one of its targets.
class TeeBuffer : public std::streambuf {
 public:
  explicit TeeBuffer(std::vector<std::ostream*> targets) : targets_(std::move(targets)) {}

 protected:
  int overflow(int c) override {
    if (c == traits_type::eof()) return traits_type::not_eof(c);
    const char ch = static_cast<char>(c);
    return xsputn(&ch, 1) == 1 ? c : traits_type::eof();
  }
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    for (std::ostream* target : targets_) target->write(s, n);
    return n;
  }
  int sync() override {
    for (std::ostream* target : targets_) target->flush();
    return 0;
  }

 private:
  std::vector<std::ostream*> targets_;
};

// Where a run's log and messages go: the log to standard output (unless --quiet, or a dry run,
// whose output is the report or the diff) and the --log file; the messages to standard error
// and, after the log lines they follow, the --log file too, so that a file the user opens says
// everything a terminal would.
class RunOutput {
 public:
  RunOutput(bool log_to_out, std::ostream& out, std::ostream& err, std::ofstream* file)
      : log_buffer_(Targets(log_to_out ? &out : nullptr, file)),
        err_buffer_(Targets(&err, file)),
        log_(&log_buffer_),
        err_(&err_buffer_) {}

  std::ostream& log() { return log_; }
  std::ostream& err() { return err_; }

 private:
  static std::vector<std::ostream*> Targets(std::ostream* first, std::ofstream* file) {
    std::vector<std::ostream*> targets;
    if (first != nullptr) targets.push_back(first);
    if (file != nullptr) targets.push_back(file);
    return targets;
  }

  TeeBuffer log_buffer_;
  TeeBuffer err_buffer_;
  std::ostream log_;
  std::ostream err_;
};

// --- The run.

// A dry run records every write in memory; `recorded` gets what it would have written.
RunResult RunGeneration(RunContext& run, bool dry_run, std::vector<RecordedFile>& recorded) {
  if (!dry_run) return GenerateThread(run);
  WriteRecorder recorder;
  const UseWriteSink recording(recorder);
  RunResult result = GenerateThread(run);
  recorded = recorder.Files();
  return result;
}

// Says that a run ended with "Cancel." and why, unless the host or the stop has said why already;
// a dry run always says that it would.
void TellCancelReason(const GenerateArgs& args, const RunContext& run, const CliHost& host,
                      std::ostream& err) {
  const bool told = host.ReportedUnbound() || run.stop == StopReason::kPbAnyWindow;
  if (told && !args.dry_run) return;
  err << "corvane-cli: the run " << (args.dry_run ? "would end" : "ended") << " with \"Cancel.\""
      << (told ? "" : host.CancelReason()) << "\n";
  if (!run.stop_note.empty()) err << "corvane-cli: " << ToUtf8(run.stop_note) << "\n";
}

// The messages at the end of a run and its exit status.
int EndOfRun(const GenerateArgs& args, const RunContext& run, const RunResult& result,
             const CliHost& host, const std::vector<RecordedFile>& recorded, std::ostream& out,
             std::ostream& err) {
  if (run.stop == StopReason::kPbAnyWindow)
    err << "corvane-cli: " << PbAnyHint(args.project) << "\n";
  for (FileFailure failure : result.failures) {
    failure.path = UserPath(failure.path);
    err << "corvane-cli: " << DescribeFailure(failure) << "\n";
  }
  if (const int status = CommonFileStop(run, err)) return status;
  host.ReportUnusedBindings();
  const int status = RunExitStatus(run, result);
  if (!result.ready) TellCancelReason(args, run, host, err);
  if (result.ready && run.project_problems > 0) {
    err << "corvane-cli: " << ProjectProblemsMessage(run.project_problems) << "\n";
  }
  // A dry run that would end clean tells what it would change.
  if (status != kExitReady || !args.dry_run) return status;
  return ReportPendingChanges(PendingChanges(recorded, ProjectDirectory(run.state), run.boundary),
                              args.diff, out, err);
}

// The user gadget names from the named file (which must exist) or from the desktop program's
// UserList.INI (when it exists). A file that cannot be read is named; the desktop program's list
// stops the run only when it is there (a FIFO, a file closed to this user): one behind a folder
// this user may not enter may not exist at all, and the run goes on without it.
bool LoadUserGadgets(const std::optional<std::string>& named, SourceModel& model,
                     std::ostream& err) {
  const std::string path = named.value_or(FindSettingsPaths(/*create=*/false).user_list_file);
  if (ReadUserGadgetFile(path, model.ListUserGadget)) return true;
  const FsError error = LastFsError();
  if (!named && error.missing()) return true;
  err << "corvane-cli: cannot read the user gadget list " << UserPath(AbsolutePath(path)) << ": "
      << error.Reason();
  if (!named && FileSize(path) < 0) {
    err << "; the run goes on without it\n";
    return true;
  }
  err << "\n";
  return false;
}

}  // namespace

// A run stopped by a common file: the status, after naming the file of a refused project (an
// unreadable one is named among the failures); 0 for any other run.
int CommonFileStop(const RunContext& run, std::ostream& err) {
  if (run.stop == StopReason::kCommonFileIsGenerated) {
    err << "corvane-cli: " << CommonFileIsGeneratedMessage(UserPath(run.stop_file)) << "\n";
  }
  const bool stopped = run.stop == StopReason::kCommonFileUnreadable ||
                       run.stop == StopReason::kCommonFileIsGenerated;
  return stopped ? RunExitStatus(run, RunResult{}) : 0;
}

std::vector<std::string> AllowedOutside(const std::vector<std::string>& given,
                                        const std::string& project) {
  std::vector<std::string> folders = given;
  for (std::string& folder :
       AllowedOutsideFolders(FindSettingsPaths(/*create=*/false).settings_file, project)) {
    folders.push_back(std::move(folder));
  }
  return folders;
}

int RefuseUnfinishedMigration(const ProjectState& state, bool changes_nothing, std::ostream& err) {
  const std::string dir = ProjectDirectory(state);
  if (!changes_nothing || !UnitUnfinished(dir + kBackupDirectory)) return 0;
  err << "corvane-cli: " << UnfinishedUnitMessage(UserPath(dir)) << "\n";
  return kExitUsage;
}

int ReadProjectFile(const std::string& argument, SourceModel& model, ProjectState& state,
                    PlainProjectHost& project_host, std::ostream& err, DirectoryLock* lock,
                    int wait_seconds) {
  const FoundProject found = FindProject(argument);
  if (found.path.empty()) {
    err << "corvane-cli: " << found.error << "\n";
    return kExitUsage;
  }
  const std::string dir = DirectoryPart(found.path);
  if (lock != nullptr &&
      !LockProject(dir, wait_seconds, *lock, err, "corvane-cli", UserPath(dir))) {
    return kExitUsage;
  }
  state.ProjectFile = FromUtf8(found.path);
  if (!ReadProject(project_host, model, state, state.ProjectFile)) {
    err << "corvane-cli: cannot read the project file " << UserPath(found.path) << ": "
        << LastFsError().Reason() << "\n";
    return kExitUsage;
  }
  return 0;
}

int OpenProject(const std::string& argument, const std::optional<std::string>& user_gadgets,
                SourceModel& model, ProjectState& state, PlainProjectHost& project_host,
                std::ostream& err, DirectoryLock* lock, int wait_seconds) {
  if (const int status =
          ReadProjectFile(argument, model, state, project_host, err, lock, wait_seconds)) {
    return status;
  }
  if (!LoadUserGadgets(user_gadgets, model, err)) return kExitUsage;
  BuildKeySets(model);
  return 0;
}

int GenerateCommand(const ParsedCommand& parsed, std::ostream& out, std::ostream& err) {
  const GenerateArgs args = ReadArgs(parsed);
  // One run per process; a model of its own keeps repeated calls (tests) independent.
  SourceModel model;
  ProjectState state;
  PlainProjectHost project_host;
  DirectoryLock lock;
  if (const int status = OpenProject(args.project, args.user_gadgets, model, state, project_host,
                                     err, &lock, args.wait_seconds)) {
    return status;
  }
  if (const int status = RefuseUnfinishedMigration(state, args.dry_run, err)) return status;
  ApplySwitches(args, state);
  // The log file is made only once there is a project to run.
  std::ofstream log_file;
  if (args.log_file && !OpenOutputFile(*args.log_file, log_file)) {
    err << "corvane-cli: cannot write the log file " << *args.log_file << ": "
        << LastFsError().Reason() << "\n";
    return kExitUsage;
  }
  RunOutput output(!args.quiet && !args.dry_run, out, err, args.log_file ? &log_file : nullptr);
  const CliOptions options = BindingOptions(args);
  CliHost host(model, state, project_host, options, output.log(), output.err());
  RunContext run{model, state, host};
  run.allowed_outside = AllowedOutside(args.allow_outside, ToUtf8(state.ProjectFile));
  std::vector<RecordedFile> recorded;
  const RunResult result = RunGeneration(run, args.dry_run, recorded);
  output.log().flush();
  const int status = EndOfRun(args, run, result, host, recorded, out, output.err());
  output.err().flush();
  return status;
}

}  // namespace corvane
