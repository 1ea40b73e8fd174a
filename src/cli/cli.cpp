#include "cli/cli.h"

#include <chrono>
#include <optional>
#include <thread>

#include "analysis/file_names.h"
#include "analysis/generation_run.h"
#include "cli/cli_host.h"
#include "cli/migrate_command.h"
#include "platform/fs/fs.h"
#include "project/settings_location.h"
#include "project/user_gadget_list.h"

namespace corvane {

namespace {

constexpr char kUsage[] =
    "Usage:\n"
    "  corvane-cli generate PROJECT.pbm [--bind OLD=NEW]... [--unbound cancel|continue]\n"
    "                                   [--switch KEY=0|1]... [--user-gadgets FILE]\n"
    "                                   [--wait SECONDS]\n"
    "  corvane-cli init PROJECT.pbm COMMONFILE...\n"
    "  corvane-cli migrate PROJECT.pbm [--diff]\n"
    "  corvane-cli --help | --version\n"
    "\n"
    "generate  runs one generation on the project; the log goes to standard output.\n"
    "          Exit status 0 after \"Ready.\" when every file was read and written and the\n"
    "          written project holds together, 3 after \"Ready.\" when a file could not be read,\n"
    "          backed up or written (each one is named on standard error with the reason) or the\n"
    "          written project will not compile (each problem is a note of the log), 1 after\n"
    "          \"Cancel.\", 2 when the run could not start (usage error, unreadable project file,\n"
    "          another run that kept the project).\n"
    "          --bind binds a vanished name of the last run to a new one (names without \"#\",\n"
    "          e.g. --bind Window_0_Button_0=Window_0_Button_Ok); --unbound says what happens to\n"
    "          vanished names left unbound (default: cancel the run); --switch sets a switch\n"
    "          (Parend, PB_Ignore, Multilang, Image_Include, Image_Null, UseCallFast, Utf8,\n"
    "          MacMenuEvents) for this run; --user-gadgets names the user gadget list (default:\n"
    "          the desktop program's UserList.INI, if it exists). One run per project at a time:\n"
    "          --wait says how long to wait for another run on the same project (default 60).\n"
    "init      writes a new project file naming the common files, with the default switches.\n"
    "migrate   turns windows, gadgets, menus, toolbars, status bars and fonts made with #PB_Any\n"
    "          into constants, in the common files and the uses in Main.pb, the handler files and\n"
    "          the include files Main.pb names (after a backup into Backup/). --diff prints the\n"
    "          changes and writes nothing. Exit status 0 when all was converted, 3 when uses were\n"
    "          left for you (listed as file:line: text), 2 when a form cannot be converted.\n";

constexpr char kVersion[] = "corvane-cli 5.20\n";

struct GenerateArgs {
  std::string project;
  CliOptions options;
  std::vector<std::pair<const SwitchInfo*, int64_t>> switches;
  std::optional<std::string> user_gadgets;
  int wait_seconds = kDefaultLockWaitSeconds;
};

int UsageError(std::ostream& err, const std::string& message) {
  err << "corvane-cli: " << message << "\n\n" << kUsage;
  return kExitUsage;
}

const SwitchInfo* FindSwitch(const std::string& key) {
  for (const SwitchInfo& info : kSwitchTable) {
    if (FromUtf8(key) == info.key) return &info;
  }
  return nullptr;
}

// Splits "A=B" into A and B; false when there is no "=" or a side is empty.
bool SplitPair(const std::string& text, std::string& left, std::string& right) {
  const size_t eq = text.find('=');
  if (eq == std::string::npos || eq == 0 || eq + 1 == text.size()) return false;
  left = text.substr(0, eq);
  right = text.substr(eq + 1);
  return true;
}

// Parses the arguments after "generate"; an empty string means success, else the error.
std::string ParseGenerate(const std::vector<std::string>& args, GenerateArgs& out) {
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& arg = args[i];
    const bool has_value = i + 1 < args.size();
    if (arg == "--bind" || arg == "--unbound" || arg == "--switch" || arg == "--user-gadgets" ||
        arg == "--wait") {
      if (!has_value) return arg + " needs a value";
      const std::string& value = args[++i];
      std::string left, right;
      if (arg == "--bind") {
        if (!SplitPair(value, left, right)) return "--bind takes OLD=NEW, not " + value;
        out.options.bindings.push_back({Trim(FromUtf8(left)), Trim(FromUtf8(right))});
      } else if (arg == "--unbound") {
        if (value != "cancel" && value != "continue") return "--unbound takes cancel or continue";
        out.options.continue_unbound = value == "continue";
      } else if (arg == "--switch") {
        const SwitchInfo* info = SplitPair(value, left, right) ? FindSwitch(left) : nullptr;
        if (info == nullptr || (right != "0" && right != "1")) {
          return "--switch takes KEY=0 or KEY=1 with one of the eight switch keys, not " + value;
        }
        out.switches.emplace_back(info, right == "1" ? 1 : 0);
      } else if (arg == "--wait") {
        if (value.empty() || value.size() > 6 ||
            value.find_first_not_of("0123456789") != std::string::npos) {
          return "--wait takes a number of seconds, not " + value;
        }
        out.wait_seconds = std::stoi(value);
      } else {
        out.user_gadgets = value;
      }
    } else if (!arg.empty() && arg[0] == '-') {
      return "unknown option " + arg;
    } else if (out.project.empty()) {
      out.project = arg;
    } else {
      return "more than one project file: " + arg;
    }
  }
  return out.project.empty() ? "generate needs a project file" : "";
}

// The user gadget names from the named file (which must exist) or from the desktop program's
// UserList.INI (when it exists).
bool LoadUserGadgets(const GenerateArgs& args, SourceModel& model, std::ostream& err) {
  const std::string path =
      args.user_gadgets.value_or(FindSettingsPaths(/*create=*/false).user_list_file);
  if (!args.user_gadgets && FileSize(path) < 0) return true;
  if (!ReadUserGadgetFile(path, model.ListUserGadget)) {
    err << "corvane-cli: cannot read the user gadget list " << path << "\n";
    return false;
  }
  return true;
}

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

int Generate(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  GenerateArgs parsed;
  if (const std::string error = ParseGenerate(args, parsed); !error.empty()) {
    return UsageError(err, error);
  }
  const std::string project = AbsolutePath(parsed.project);
  // Held to the end of the run: a second run on the project waits, and reads the project file
  // only once this one has written it.
  DirectoryLock lock;
  if (!LockProject(DirectoryPart(project), parsed.wait_seconds, lock, err)) return kExitUsage;
  std::string bytes;
  if (!ReadFileBytes(project, bytes)) {
    err << "corvane-cli: cannot read the project file " << project << ": " << LastFsError().Reason()
        << "\n";
    return kExitUsage;
  }

  // One run per process; a model of its own keeps repeated calls (tests) independent.
  SourceModel model;
  ProjectState state;
  if (!LoadUserGadgets(parsed, model, err)) return kExitUsage;
  BuildKeySets(model);
  PlainProjectHost project_host;
  state.ProjectFile = FromUtf8(project);
  if (!ReadProject(project_host, model, state, state.ProjectFile)) {
    err << "corvane-cli: cannot read the project file " << project << "\n";
    return kExitUsage;
  }
  for (const auto& [info, value] : parsed.switches) {
    state.switches.*info->member = value;
    state.ProjectSaved = 0;
  }

  CliHost host(model, state, project_host, parsed.options, out, err);
  RunContext run{model, state, host};
  const RunResult result = GenerateThread(run);
  out.flush();
  if (run.stop == StopReason::kPbAnyWindow) {
    err << "corvane-cli: a window opened with #PB_Any has no constant; give it one (e.g. "
           "#Window_0) in the form designer, or let \"corvane-cli migrate "
        << parsed.project << "\" convert the form to constants\n";
  }
  for (const FileFailure& failure : result.failures) {
    err << "corvane-cli: " << DescribeFailure(failure) << "\n";
  }
  if (!result.ready) return kExitCancel;
  if (run.project_problems > 0) {
    err << "corvane-cli: the written project will not compile: " << run.project_problems
        << (run.project_problems == 1 ? " problem" : " problems")
        << ", each named in a note of the log\n";
    return kExitFailures;
  }
  return result.failures.empty() ? kExitReady : kExitFailures;
}

int Init(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (args.size() < 3) return UsageError(err, "init needs a project file and common files");
  const std::string project = AbsolutePath(args[1]);
  if (FileSize(project) != kPathMissing) {
    err << "corvane-cli: " << project << " exists already; init does not overwrite it\n";
    return kExitUsage;
  }
  PlainProjectHost host;
  for (size_t i = 2; i < args.size(); ++i) {
    // Relative to the working directory, as a shell user means it; the project file stores it
    // relative to itself when it lies in the project's directory.
    const std::string file = AbsolutePath(args[i]);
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
    err << "corvane-cli: cannot write " << project << "\n";
    return kExitUsage;
  }
  out << "Created " << project << " with " << host.files.size() << " common file"
      << (host.files.size() == 1 ? "" : "s") << ".\n";
  return kExitReady;
}

}  // namespace

int CliMain(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (args.empty()) return UsageError(err, "no command given");
  const std::string& command = args[0];
  if (command == "--help" || command == "-h") {
    out << kUsage;
    return kExitReady;
  }
  if (command == "--version") {
    out << kVersion;
    return kExitReady;
  }
  if (command == "generate") return Generate(args, out, err);
  if (command == "init") return Init(args, out, err);
  if (command == "migrate") return MigrateCommand(args, out, err);
  return UsageError(err, "unknown command " + command);
}

}  // namespace corvane
