/*
 * Parses a command's arguments against its CommandSpec. ParseCommand splits args into options,
 * which TakeOption looks up and stores under their long name, and plain values, which
 * TakeArguments then hands to the spec's arguments in order. "--" ends the options, and -h or
 * --help before it skips parsing. Each mistake returns at once as one sentence; "" means success.
 */
#include "cli/command_line.h"

#include <algorithm>

namespace corvane {

namespace {

bool IsHelp(const std::string& arg) { return arg == "-h" || arg == "--help"; }

// An argument that reads as an option rather than a value ("-" alone is a value).
bool LooksLikeOption(const std::string& arg) { return arg.size() > 1 && arg[0] == '-'; }

const OptionSpec* FindOption(const CommandSpec& command, const std::string& name) {
  for (const OptionSpec& option : command.options) {
    if (name == option.name || (!option.short_name.empty() && name == option.short_name)) {
      return &option;
    }
  }
  return nullptr;
}

// Takes the option at args[at] (moving `at` past a separate value) into `parsed`.
std::string TakeOption(const CommandSpec& command, const std::vector<std::string>& args, size_t& at,
                       ParsedCommand& parsed) {
  const std::string& arg = args[at];
  // Only a long option can carry its value after "="; "--bind=A=B" splits at the first "=" into
  // "--bind" and "A=B", while "-q=1" is looked up whole.
  const size_t eq = arg.starts_with("--") ? arg.find('=') : std::string::npos;
  const std::string name = arg.substr(0, eq);
  const OptionSpec* option = FindOption(command, name);
  if (option == nullptr) return "unknown option " + name;
  // Stored under the long name even when the short name was given, so Has and Values need only the
  // long name.
  std::vector<std::string>& values = parsed.options[option->name];
  if (option->value.empty()) {
    if (eq != std::string::npos) return option->name + " takes no value";
    // assign rather than push_back, so a flag given twice is not an error.
    values.assign(1, std::string());
    return "";
  }
  std::string value;
  if (eq != std::string::npos) {
    value = arg.substr(eq + 1);
  } else if (at + 1 < args.size() && !LooksLikeOption(args[at + 1])) {
    value = args[++at];
  }
  if (value.empty()) return option->name + " needs a value (" + option->value + ")";
  if (option->check) {
    if (std::string wrong = option->check(value); !wrong.empty()) {
      return option->name + " " + wrong;
    }
  }
  // Checked after the value passes its check, so a bad second value reports its own mistake first.
  if (!values.empty() && !option->repeatable) return option->name + " is given twice";
  values.push_back(std::move(value));
  return "";
}

// Hands the plain arguments to the command's arguments in order.
std::string TakeArguments(const CommandSpec& command, const std::vector<std::string>& plain,
                          ParsedCommand& parsed) {
  size_t next = 0;
  for (const ArgumentSpec& argument : command.arguments) {
    if (next >= plain.size()) return "no " + argument.name + " given";
    // A many argument takes all the rest; any argument spec after it then finds nothing and fails
    // with "no ... given".
    const size_t end = argument.many ? plain.size() : next + 1;
    for (; next < end; ++next) {
      if (plain[next].empty()) return "the " + argument.name + " argument is empty";
      parsed.arguments.push_back(plain[next]);
    }
  }
  if (next < plain.size()) return "unexpected argument " + plain[next];
  return "";
}

}  // namespace

std::string ParsedCommand::Value(const std::string& option, const std::string& fallback) const {
  const auto it = options.find(option);
  // A flag's value is "", so a flag given yields "" and only a missing option or one with no
  // values yields fallback.
  return it == options.end() || it->second.empty() ? fallback : it->second.back();
}

const std::vector<std::string>& ParsedCommand::Values(const std::string& option) const {
  // A static empty vector lets a missing option return a reference that outlives the call.
  static const std::vector<std::string> kNone;
  const auto it = options.find(option);
  return it == options.end() ? kNone : it->second;
}

std::string ParseCommand(const CommandSpec& command, const std::vector<std::string>& args,
                         ParsedCommand& parsed, bool& help) {
  const auto options_end = std::find(args.begin(), args.end(), "--");
  // Help counts only before "--"; after it "-h" is a plain value.
  help = std::any_of(args.begin(), options_end, IsHelp);
  if (help) return "";
  std::vector<std::string> plain;
  bool options_ended = false;
  for (size_t at = 0; at < args.size(); ++at) {
    const std::string& arg = args[at];
    // Only the first "--" ends the options; a later one is a plain value.
    if (!options_ended && arg == "--") {
      options_ended = true;
    } else if (!options_ended && LooksLikeOption(arg)) {
      if (std::string wrong = TakeOption(command, args, at, parsed); !wrong.empty()) return wrong;
    } else {
      plain.push_back(arg);
    }
  }
  return TakeArguments(command, plain, parsed);
}

}  // namespace corvane
