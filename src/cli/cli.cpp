#include "cli/cli.h"

#include <CLI/CLI.hpp>
#include <chrono>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <streambuf>
#include <thread>

#include "analysis/file_names.h"
#include "analysis/generation_run.h"
#include "cli/cli_host.h"
#include "cli/dry_run.h"
#include "cli/help_texts.h"
#include "cli/migrate_command.h"
#include "cli/report.h"
#include "platform/fs/fs.h"
#include "platform/fs/write_recorder.h"
#include "project/find_project.h"
#include "project/settings_location.h"
#include "project/user_gadget_list.h"

namespace corvane {

namespace {

struct GenerateArgs {
  std::string project;
  std::vector<std::string> bindings;
  std::string unbound = "cancel";
  std::vector<std::string> switches;
  std::optional<std::string> user_gadgets;
  bool check = false;
  bool diff = false;
  bool quiet = false;
  std::optional<std::string> log_file;
  int wait_seconds = kDefaultLockWaitSeconds;
};

struct InitArgs {
  std::string project;
  std::vector<std::string> files;
};

// Splits "A=B" into A and B; false when there is no "=" or a side is empty.
bool SplitPair(const std::string& text, std::string& left, std::string& right) {
  const size_t eq = text.find('=');
  if (eq == std::string::npos || eq == 0 || eq + 1 == text.size()) return false;
  left = text.substr(0, eq);
  right = text.substr(eq + 1);
  return true;
}

const SwitchInfo* FindSwitch(const std::string& key) {
  for (const SwitchInfo& info : kSwitchTable) {
    if (FromUtf8(key) == info.key) return &info;
  }
  return nullptr;
}

std::string SwitchKeys() {
  std::string keys;
  for (const SwitchInfo& info : kSwitchTable) {
    keys += (keys.empty() ? "" : ", ") + ToUtf8(Text(info.key));
  }
  return keys;
}

std::string CheckBinding(const std::string& value) {
  std::string left, right;
  return SplitPair(value, left, right) ? "" : "takes OLD=NEW, not " + value;
}

std::string CheckSwitch(const std::string& value) {
  std::string left, right;
  if (SplitPair(value, left, right) && FindSwitch(left) != nullptr &&
      (right == "0" || right == "1")) {
    return "";
  }
  return "takes KEY=0 or KEY=1 with KEY one of " + SwitchKeys() + "; not " + value;
}

// Every option takes one value per occurrence, so a repeated option never swallows the project.
CLI::Option* SingleValue(CLI::Option* option) { return option->allow_extra_args(false); }

void AddGenerate(CLI::App& app, GenerateArgs& args) {
  CLI::App* generate = app.add_subcommand("generate");
  generate->add_option("PROJECT", args.project)->required();
  SingleValue(generate->add_option("--bind", args.bindings))
      ->check(CLI::Validator(CheckBinding, "OLD=NEW"));
  SingleValue(generate->add_option("--unbound", args.unbound))
      ->check(CLI::IsMember({"cancel", "continue"}));
  SingleValue(generate->add_option("--switch", args.switches))
      ->check(CLI::Validator(CheckSwitch, "KEY=0|1"));
  SingleValue(generate->add_option("--user-gadgets", args.user_gadgets));
  generate->add_flag("--check", args.check);
  generate->add_flag("--diff", args.diff);
  generate->add_flag("-q,--quiet", args.quiet);
  SingleValue(generate->add_option("--log", args.log_file));
  SingleValue(generate->add_option("--wait", args.wait_seconds))->check(CLI::Range(0, 999999));
}

void AddMigrate(CLI::App& app, MigrateArgs& args) {
  CLI::App* migrate = app.add_subcommand("migrate");
  migrate->add_option("PROJECT", args.project)->required();
  migrate->add_flag("--diff", args.diff);
  SingleValue(migrate->add_option("--wait", args.wait_seconds))->check(CLI::Range(0, 999999));
}

void AddInit(CLI::App& app, InitArgs& args) {
  CLI::App* init = app.add_subcommand("init");
  init->add_option("PROJECT", args.project)->required();
  init->add_option("COMMONFILE", args.files)->required();
}

// The user gadget names from the named file (which must exist) or from the desktop program's
// UserList.INI (when it exists).
bool LoadUserGadgets(const std::optional<std::string>& named, SourceModel& model,
                     std::ostream& err) {
  const std::string path = named.value_or(FindSettingsPaths(/*create=*/false).user_list_file);
  if (!named && FileSize(path) < 0) return true;
  if (!ReadUserGadgetFile(path, model.ListUserGadget)) {
    err << "corvane-cli: cannot read the user gadget list " << path << ": "
        << LastFsError().Reason() << "\n";
    return false;
  }
  return true;
}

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

}  // namespace

bool LockProject(const std::string& dir, int wait_seconds, DirectoryLock& lock, std::ostream& err) {
  using Clock = std::chrono::steady_clock;
  DirectoryLock::Status status = lock.TryLock(dir);
  if (status == DirectoryLock::Status::kBusy) {
    err << "corvane-cli: waiting for another run on " << dir << " to end\n" << std::flush;
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(wait_seconds);
    while (status == DirectoryLock::Status::kBusy && Clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      status = lock.TryLock(dir);
    }
  }
  if (status == DirectoryLock::Status::kBusy) {
    err << "corvane-cli: another run on " << dir << " did not end within " << wait_seconds
        << " s\n";
    return false;
  }
  if (status == DirectoryLock::Status::kFailed && !LastFsError().missing()) {
    err << "corvane-cli: cannot lock " << dir << ": " << LastFsError().Reason()
        << "; running without the lock\n";
  }
  return true;
}

namespace {

// Finds and reads the project named by `argument` and the user gadget list; 0, or the exit
// status after telling why not.
// With `lock`, the project directory's lock is taken first and held by `lock` to the end of the
// run: a second run on the project waits, and reads the project file only once this one has
// written it.
int OpenProject(const std::string& argument, const std::optional<std::string>& user_gadgets,
                SourceModel& model, ProjectState& state, PlainProjectHost& project_host,
                std::ostream& err, DirectoryLock* lock = nullptr, int wait_seconds = 0) {
  const FoundProject found = FindProject(argument);
  if (found.path.empty()) {
    err << "corvane-cli: " << found.error << "\n";
    return kExitUsage;
  }
  if (lock != nullptr && !LockProject(DirectoryPart(found.path), wait_seconds, *lock, err)) {
    return kExitUsage;
  }
  std::string bytes;
  if (!ReadFileBytes(found.path, bytes)) {
    err << "corvane-cli: cannot read the project file " << found.path << ": "
        << LastFsError().Reason() << "\n";
    return kExitUsage;
  }
  if (!LoadUserGadgets(user_gadgets, model, err)) return kExitUsage;
  BuildKeySets(model);
  state.ProjectFile = FromUtf8(found.path);
  if (!ReadProject(project_host, model, state, state.ProjectFile)) {
    err << "corvane-cli: cannot read the project file " << found.path << "\n";
    return kExitUsage;
  }
  return 0;
}

int Generate(const GenerateArgs& args, std::ostream& out, std::ostream& err) {
  // The log: standard output unless --quiet or a dry run (whose output is the report or the
  // diff), and the --log file.
  const bool dry_run = args.check || args.diff;
  std::vector<std::ostream*> log_targets;
  if (!args.quiet && !dry_run) log_targets.push_back(&out);
  std::ofstream log_file;
  if (args.log_file) {
    if (!OpenOutputFile(*args.log_file, log_file)) {
      err << "corvane-cli: cannot write the log file " << *args.log_file << ": "
          << LastFsError().Reason() << "\n";
      return kExitUsage;
    }
    log_targets.push_back(&log_file);
  }
  TeeBuffer log_buffer(log_targets);
  std::ostream log(&log_buffer);

  CliOptions options;
  for (const std::string& pair : args.bindings) {
    std::string left, right;
    SplitPair(pair, left, right);
    options.bindings.push_back({Trim(FromUtf8(left)), Trim(FromUtf8(right))});
  }
  options.continue_unbound = args.unbound == "continue";

  // One run per process; a model of its own keeps repeated calls (tests) independent.
  SourceModel model;
  ProjectState state;
  PlainProjectHost project_host;
  DirectoryLock lock;
  if (const int status = OpenProject(args.project, args.user_gadgets, model, state, project_host,
                                     err, &lock, args.wait_seconds)) {
    return status;
  }
  for (const std::string& pair : args.switches) {
    std::string key, value;
    SplitPair(pair, key, value);
    state.switches.*FindSwitch(key)->member = value == "1" ? 1 : 0;
    state.ProjectSaved = 0;
  }

  CliHost host(model, state, project_host, options, log, err);
  RunContext run{model, state, host};
  run.dry_run = dry_run;
  std::vector<RecordedFile> recorded;
  RunResult result;
  if (dry_run) {
    WriteRecorder recorder;
    result = GenerateThread(run);
    recorded = recorder.Files();
  } else {
    result = GenerateThread(run);
  }
  log.flush();
  if (run.stop == StopReason::kPbAnyWindow) {
    err << "corvane-cli: a window opened with #PB_Any has no constant; give it one (e.g. "
           "#Window_0) in the form designer, or let \"corvane-cli migrate "
        << args.project << "\" convert the form to constants\n";
  }
  for (const FileFailure& failure : result.failures) {
    err << "corvane-cli: " << DescribeFailure(failure) << "\n";
  }
  if (!result.ready) {
    if (dry_run) {
      err << "corvane-cli: the run would end with \"Cancel.\"" << host.CancelReason() << "\n";
    }
    return kExitCancel;
  }
  host.ReportUnusedBindings();
  if (run.project_problems > 0) {
    err << "corvane-cli: the written project will not compile: " << run.project_problems
        << (run.project_problems == 1 ? " problem" : " problems")
        << ", each named in a note of the log\n";
    return kExitFailures;
  }
  if (!result.failures.empty()) return kExitFailures;
  if (!dry_run) return kExitReady;
  return ReportPendingChanges(PendingChanges(recorded, ProjectDirectory(state)), args.diff, out,
                              err);
}

// Loads and analyses the project as a run's first step would, writing nothing, and lists what
// the user should look at.
int Report(const std::string& argument, std::ostream& out, std::ostream& err) {
  SourceModel model;
  ProjectState state;
  PlainProjectHost project_host;
  if (const int status = OpenProject(argument, std::nullopt, model, state, project_host, err)) {
    return status;
  }
  std::ostringstream log;
  const CliOptions options;
  CliHost host(model, state, project_host, options, log, err);
  RunContext run{model, state, host};
  bool analysed = false;
  {
    WriteRecorder recorder;
    analysed = GenerateStep1(run);
  }
  if (!analysed) {
    host.WriteLog(Text(kLogCancel));
    err << "corvane-cli: cannot analyse the project" << host.CancelReason() << "\n";
    return kExitUsage;
  }
  // A file that could not be read would make the findings wrong (every handler of an unread form
  // an orphan) or hide them: its failure is the report.
  const std::vector<FileFailure> failures = host.Failures();
  for (const FileFailure& failure : failures) {
    err << "corvane-cli: " << DescribeFailure(failure) << "\n";
  }
  if (!failures.empty()) return kExitFailures;
  const std::string dir = ProjectDirectory(state);
  std::vector<std::string> findings = OrphanHandlers(model, dir);
  for (std::string& finding : UndeclaredConstants(dir)) findings.push_back(std::move(finding));
  for (const std::string& finding : findings) out << finding << "\n";
  out.flush();
  return findings.empty() ? kExitReady : kExitCancel;
}

int Init(const InitArgs& args, std::ostream& out, std::ostream& err) {
  const std::string project = AbsolutePath(args.project);
  if (FileSize(project) != kPathMissing) {
    err << "corvane-cli: " << project << " exists already; init does not overwrite it\n";
    return kExitUsage;
  }
  PlainProjectHost host;
  for (const std::string& argument : args.files) {
    // Relative to the working directory, as a shell user means it; the project file stores it
    // relative to itself when it lies in the project's directory.
    const std::string file = AbsolutePath(argument);
    const int64_t size = FileSize(file);
    if (size < 0) {
      err << "corvane-cli: " << file << ": "
          << (size == kPathIsDirectory ? "is a directory" : LastSystemErrorText()) << "\n";
      return kExitUsage;
    }
    host.files.push_back(FromUtf8(file));
  }
  SourceModel model;
  ProjectState state;
  for (const SwitchInfo& info : kSwitchTable) state.switches.*info.member = info.settings_default;
  if (!WriteProject(host, model, state, FromUtf8(project), kWriteOldLists)) {
    err << "corvane-cli: cannot write " << project
        << (state.LastWriteError.empty() ? "" : ": " + state.LastWriteError) << "\n";
    return kExitUsage;
  }
  out << "Created " << project << " with " << host.files.size() << " common file"
      << (host.files.size() == 1 ? "" : "s") << ".\n";
  return kExitReady;
}

// The one-line message for a usage mistake, pointing at the help of the command it concerns.
int UsageError(CLI::App& app, const CLI::ParseError& error, std::ostream& err) {
  std::string command = "corvane-cli";
  const std::vector<CLI::App*> selected = app.get_subcommands();
  if (!selected.empty()) command += " " + selected.front()->get_name();
  err << "corvane-cli: " << error.what() << " (see " << command << " --help)\n";
  return kExitUsage;
}

}  // namespace

int CliMain(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  CLI::App app("", "corvane-cli");
  app.formatter(std::make_shared<HelpTexts>());
  app.set_version_flag("-V,--version", std::string(kVersionText));
  app.require_subcommand(1, 1);
  GenerateArgs generate;
  InitArgs init;
  std::string report;
  AddGenerate(app, generate);
  AddInit(app, init);
  MigrateArgs migrate;
  AddMigrate(app, migrate);
  app.add_subcommand("report")->add_option("PROJECT", report)->required();

  if (args.empty()) {
    err << "corvane-cli: no command given (see corvane-cli --help)\n";
    return kExitUsage;
  }
  const std::string& first = args[0];
  const bool command =
      first == "generate" || first == "init" || first == "report" || first == "migrate";
  const bool option = first == "-h" || first == "--help" || first == "-V" || first == "--version";
  if (!command && !option) {
    err << "corvane-cli: unknown " << (first.starts_with("-") ? "option " : "command ") << first
        << " (see corvane-cli --help)\n";
    return kExitUsage;
  }
  try {
    // CLI11 takes the arguments last first.
    app.parse(std::vector<std::string>(args.rbegin(), args.rend()));
  } catch (const CLI::CallForHelp&) {
    out << app.help();
    return kExitReady;
  } catch (const CLI::CallForVersion& version) {
    out << version.what() << "\n";
    return kExitReady;
  } catch (const CLI::ParseError& error) {
    return UsageError(app, error, err);
  }
  if (app.got_subcommand("generate")) return Generate(generate, out, err);
  if (app.got_subcommand("init")) return Init(init, out, err);
  if (app.got_subcommand("migrate")) return MigrateCommand(migrate, out, err);
  return Report(report, out, err);
}

}  // namespace corvane
