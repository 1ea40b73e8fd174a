// The command line of corvane-cli read against a table of commands: each command names its options
// and arguments once, and every mistake is told in the program's own words.
#pragma once

#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace corvane {

// What a command was given: option values under the option's long name ("--bind"), a flag as an
// empty value, and the arguments in order.
struct ParsedCommand {
  std::map<std::string, std::vector<std::string>> options;
  std::vector<std::string> arguments;

  bool Has(const std::string& option) const { return options.count(option) != 0; }
  // The option's last value, or `fallback` when it was not given.
  std::string Value(const std::string& option, const std::string& fallback = "") const;
  const std::vector<std::string>& Values(const std::string& option) const;
};

// Checks one value; returns "" when it is fine, else what the option takes ("takes OLD=NEW").
using ValueCheck = std::function<std::string(const std::string& value)>;

struct OptionSpec {
  std::string name;        // "--bind"
  std::string short_name;  // "-q", or ""
  // The value's name in messages ("OLD=NEW"); "" for a flag, which takes no value.
  std::string value;
  bool repeatable = false;
  ValueCheck check;
};

struct ArgumentSpec {
  std::string name;  // "PROJECT"
  // Takes every argument left (at least one).
  bool many = false;
};

struct CommandSpec {
  std::string name;
  // The arguments in the usage line and the one-line summary of the main help.
  std::string synopsis;
  std::string summary;
  std::vector<OptionSpec> options;
  std::vector<ArgumentSpec> arguments;
  std::function<std::string()> help;
  std::function<int(const ParsedCommand&, std::ostream& out, std::ostream& err)> run;
};

// Reads `args` (after the command's name) against `command`. Returns "" with `parsed` filled, or
// the mistake in one sentence. "-h" or "--help" among the options sets `help`.
std::string ParseCommand(const CommandSpec& command, const std::vector<std::string>& args,
                         ParsedCommand& parsed, bool& help);

}  // namespace corvane
