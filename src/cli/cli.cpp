/*
 * Dispatches the corvane-cli command line. CliMain answers help and version itself, finds the
 * first argument in the command table, and hands the remaining arguments to ParseCommand, which
 * checks them against that command's options. Each option may carry a checker that returns "" or
 * what the option takes. CliMain then runs the command or prints a one-line usage error. init is
 * the one command run here: it writes a new project file naming its common files, and refuses an
 * existing path, an unreadable file, or a file at the name of a generated file.
 */
#include "cli/cli.h"

#include <algorithm>

#include "analysis/generated_files.h"
#include "cli/generate_command.h"
#include "cli/help_texts.h"
#include "cli/migrate_command.h"
#include "cli/report.h"
#include "cli/user_path.h"
#include "cli/watch_command.h"
#include "outcome/run_outcome.h"
#include "outcome/version.h"
#include "platform/fs/fs.h"

namespace corvane {

namespace {

// --- Checks of option values; each returns "" or what the option takes.

std::string CheckBinding(const std::string& value) {
  // "auto" passes as it is; otherwise there must be an '=' with text on both sides: "a=b" passes,
  // while "=b", "a=" and "ab" fail.
  if (value == "auto") return "";
  const size_t eq = value.find('=');
  if (eq != std::string::npos && eq != 0 && eq + 1 != value.size()) return "";
  return "takes OLD=NEW or auto, not " + value;
}

std::string SwitchKeys() {
  std::string keys;
  for (const SwitchInfo& info : kSwitchTable) {
    keys += (keys.empty() ? "" : ", ") + ToUtf8(Text(info.key));
  }
  return keys;
}

std::string CheckSwitch(const std::string& value) {
  const size_t eq = value.find('=');
  // Without an '=' the key is empty and matches no switch, so "Foo" fails with the list of keys;
  // with one, the setting must be exactly "0" or "1", so "KEY=yes" fails.
  const std::string key = value.substr(0, eq == std::string::npos ? 0 : eq);
  const std::string setting = eq == std::string::npos ? "" : value.substr(eq + 1);
  const bool known =
      std::any_of(std::begin(kSwitchTable), std::end(kSwitchTable),
                  [&key](const SwitchInfo& info) { return FromUtf8(key) == info.key; });
  if (known && (setting == "0" || setting == "1")) return "";
  return "takes KEY=0 or KEY=1 with KEY one of " + SwitchKeys() + "; not " + value;
}

std::string CheckUnbound(const std::string& value) {
  return value == "cancel" || value == "continue" ? "" : "takes cancel or continue, not " + value;
}

std::string CheckSeconds(const std::string& value) {
  // At most six digits caps the value at 999999; an empty value, a sign or a decimal point fails.
  const bool digits =
      !value.empty() && value.size() <= 6 &&
      std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; });
  return digits ? "" : "takes a number of seconds from 0 to 999999, not " + value;
}

OptionSpec WaitOption() { return {"--wait", "", "SECONDS", false, CheckSeconds}; }

std::string CheckFolder(const std::string& value) {
  // Only an existing directory passes; a plain file or a missing path fails.
  return FileSize(value) == kPathIsDirectory ? "" : "takes a folder that exists, not " + value;
}

OptionSpec AllowOutsideOption() { return {"--allow-outside", "", "DIR", true, CheckFolder}; }

// The options of generate that a watched run takes: all but those of a dry run and --quiet.
std::vector<OptionSpec> WatchOptions() {
  return {{"--bind", "", "OLD=NEW", true, CheckBinding},
          {"--unbound", "", "cancel|continue", false, CheckUnbound},
          {"--switch", "", "KEY=0|1", true, CheckSwitch},
          {"--user-gadgets", "", "FILE", false, nullptr},
          {"--log", "", "FILE", false, nullptr},
          AllowOutsideOption(),
          WaitOption()};
}

// --- The commands that need no file of their own.

int InitCommand(const ParsedCommand& parsed, std::ostream& out, std::ostream& err) {
  // The path is made absolute first, so the existence test, the messages and the directory used
  // for the generated-name test all see the same path; any existing entry, file or directory,
  // stops init before anything is written.
  const std::string project = AbsolutePath(parsed.arguments.front());
  if (FileSize(project) != kPathMissing) {
    err << "corvane-cli: " << UserPath(project) << " exists already; init does not overwrite it\n";
    return kExitUsage;
  }
  PlainProjectHost host;
  for (size_t i = 1; i < parsed.arguments.size(); ++i) {
    // Relative to the working directory, as a shell user means it; the project file stores it
    // relative to itself when it lies in the project's directory.
    const std::string file = AbsolutePath(parsed.arguments[i]);
    // A negative size means the path is missing or is a directory; a directory gets its own
    // message, anything else the system's error text.
    const int64_t size = FileSize(file);
    if (size < 0) {
      err << "corvane-cli: " << UserPath(file) << ": "
          << (size == kPathIsDirectory ? "is a directory" : LastSystemErrorText()) << "\n";
      return kExitUsage;
    }
    // A form saved under the name of a file the run writes would be replaced by generated code.
    if (!GeneratedFileAt(file, DirectoryPart(project)).empty()) {
      err << "corvane-cli: " << CommonFileIsGeneratedMessage(UserPath(file)) << "\n";
      return kExitUsage;
    }
    host.files.push_back(FromUtf8(file));
  }
  SourceModel model;
  ProjectState state;
  // Every switch starts at its table default through its member pointer, so a switch added to
  // kSwitchTable is set here without a change to this loop.
  for (const SwitchInfo& info : kSwitchTable) state.switches.*info.member = info.settings_default;
  // The model is empty: the project file is written with only the common files the host holds.
  if (!WriteProject(host, model, state, FromUtf8(project), kWriteOldLists)) {
    err << "corvane-cli: cannot write " << UserPath(project)
        << (state.LastWriteError.empty() ? "" : ": " + state.LastWriteError) << "\n";
    return kExitUsage;
  }
  // The count is pluralised: "1 common file", "0 common files", "3 common files".
  out << "Created " << UserPath(project) << " with " << host.files.size() << " common file"
      << (host.files.size() == 1 ? "" : "s") << ".\n";
  return kExitReady;
}

// --- The table of commands: each names its options, arguments, help and run once.

const std::vector<CommandSpec>& Commands() {
  // Built once on the first call and shared by CliMain and the main help.
  static const std::vector<CommandSpec> kCommands = {
      {"generate",
       "PROJECT",
       "Runs one generation on the project.",
       {{"--bind", "", "OLD=NEW|auto", true, CheckBinding},
        {"--unbound", "", "cancel|continue", false, CheckUnbound},
        {"--switch", "", "KEY=0|1", true, CheckSwitch},
        {"--user-gadgets", "", "FILE", false, nullptr},
        {"--check", "", "", false, nullptr},
        {"--diff", "", "", false, nullptr},
        {"--quiet", "-q", "", false, nullptr},
        {"--log", "", "FILE", false, nullptr},
        AllowOutsideOption(),
        WaitOption()},
       {{"PROJECT"}},
       GenerateHelp,
       GenerateCommand},
      {"init",
       "PROJECT.pbm FILE...",
       "Writes a new project file naming its common files.",
       {},
       {{"PROJECT.pbm"}, {"COMMONFILE", true}},
       InitHelp,
       InitCommand},
      {"migrate",
       "PROJECT",
       "Turns windows, gadgets and other objects made with\n#PB_Any into constants, in the "
       "forms and their uses.",
       {{"--diff", "", "", false, nullptr}, AllowOutsideOption(), WaitOption()},
       {{"PROJECT"}},
       MigrateHelp,
       MigrateCommand},
      {"report",
       "PROJECT",
       "Lists handler procedures whose object is gone and\nconstants that no file of the project "
       "declares.",
       {},
       {{"PROJECT"}},
       ReportHelp,
       ReportCommand},
      {"watch",
       "PROJECT",
       "Runs a generation, then another each time a form,\nthe project file or the user gadget "
       "list is saved.",
       WatchOptions(),
       {{"PROJECT"}},
       WatchHelp,
       WatchCommand},
  };
  return kCommands;
}

// The one-line message for a usage mistake, pointing at the help that explains it.
int UsageError(const std::string& mistake, const std::string& command, std::ostream& err) {
  // "no command given" with no command prints "corvane-cli: no command given (see corvane-cli
  // --help)"; with "generate" it points at "corvane-cli generate --help".
  err << "corvane-cli: " << mistake << " (see corvane-cli" << (command.empty() ? "" : " ")
      << command << " --help)\n";
  return kExitUsage;
}

}  // namespace

int CliMain(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (args.empty()) return UsageError("no command given", "", err);
  const std::string& first = args.front();
  // Help and version are recognised only as the first argument; after a command name they go to
  // ParseCommand.
  if (first == "-h" || first == "--help") {
    out << MainHelp(Commands());
    return kExitReady;
  }
  if (first == "-V" || first == "--version") {
    out << VersionText("corvane-cli");
    return kExitReady;
  }
  const auto command =
      std::find_if(Commands().begin(), Commands().end(),
                   [&first](const CommandSpec& spec) { return spec.name == first; });
  if (command == Commands().end()) {
    // An unmatched argument starting with '-', such as "-x", is reported as an unknown option;
    // anything else as an unknown command.
    return UsageError((first.starts_with("-") ? "unknown option " : "unknown command ") + first, "",
                      err);
  }
  ParsedCommand parsed;
  bool help = false;
  const std::string mistake =
      ParseCommand(*command, std::vector<std::string>(args.begin() + 1, args.end()), parsed, help);
  // A help request wins over any mistake ParseCommand found in the same arguments.
  if (help) {
    out << command->help();
    return kExitReady;
  }
  if (!mistake.empty()) return UsageError(mistake, command->name, err);
  // The command's own return value becomes the exit code.
  return command->run(parsed, out, err);
}

}  // namespace corvane
