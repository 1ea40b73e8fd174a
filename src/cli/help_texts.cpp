/*
 * Builds the --help text of the program and of each command as plain strings, assembled from
 * literals at each call. Generate, report, migrate, watch and the main help share one description
 * of the PROJECT argument. Generate and the main help also share the exit-status table. MainHelp
 * is the only text built from data: it lays out each command's synopsis and summary in two
 * columns.
 */
#include "cli/help_texts.h"

namespace corvane {

namespace {

// Column at which MainHelp starts each command summary. A wrapped summary line is indented by the
// same amount, so it stays under the first.
constexpr size_t kSummaryColumn = 30;

// Shared by every text that takes a PROJECT argument. It ends in a newline, so a caller appends it
// directly after "Arguments:\n" and adds its own blank line before any section that follows.
constexpr char kProjectArgument[] =
    "  PROJECT                     The project file (.pbm), a directory that holds exactly\n"
    "                              one, or a source file in such a directory.\n";

// Appended only to GenerateHelp and MainHelp. It also gives the meanings of 0 and 1 for report,
// whose own help states them in its prose. Migrate and watch write their own exit-status sections,
// because their statuses mean different things.
constexpr char kExitStatus[] =
    "Exit status:\n"
    "  0  the run ended with \"Ready.\"; for --check, --diff and report: nothing to look at\n"
    "  1  the run ended with \"Cancel.\"; for --check and --diff also: a file would change;\n"
    "     for report: something to look at\n"
    "  2  usage error, or the project cannot be read or is in use\n"
    "  3  the run finished with failures (each on standard error), or the written\n"
    "     project will not compile (each problem a note of the log)\n";

}  // namespace

// Options are listed in a fixed layout with descriptions in a column of their own. Any new option
// has to copy that indentation by hand, since nothing here aligns it.
std::string GenerateHelp() {
  // The first literal is wrapped in std::string because two char arrays cannot be joined with +.
  // Without the wrap, adding kProjectArgument would not compile.
  return std::string(
             "Usage: corvane-cli generate [options] PROJECT\n"
             "Runs one generation on the project. The log goes to standard output, messages to\n"
             "standard error, naming files as they resolve from the current directory.\n"
             "\n"
             "Options:\n"
             "  -h, --help                  Displays help on commandline options.\n"
             "  --bind <OLD=NEW>            Binds a vanished name of the last run to its new\n"
             "                              name (names without \"#\"). May be repeated.\n"
             "  --bind auto                 Also binds each rename the form code shows: a\n"
             "                              vanished and an added name whose creation lines\n"
             "                              (same function, arguments and window) differ only\n"
             "                              in the name, one to one. Each is a note of the\n"
             "                              log; an explicit --bind OLD=NEW wins.\n"
             "  --unbound <cancel|continue> What happens when vanished names are left unbound:\n"
             "                              cancel the run (the default) or go on without them.\n"
             "  --switch <KEY=0|1>          Sets a switch for this run; the project file keeps\n"
             "                              it. KEY is one of Parend, PB_Ignore, Multilang,\n"
             "                              Image_Include, Image_Null, UseCallFast, Utf8,\n"
             "                              MacMenuEvents. May be repeated.\n"
             "  --user-gadgets <file>       Reads the user gadget list from <file> (default: the\n"
             "                              desktop program's UserList.INI, if it exists).\n"
             "  --check                     Writes nothing; exits with 1 when a file would\n"
             "                              change, naming it on standard error. Needs no\n"
             "                              write access.\n"
             "  --diff                      Writes nothing; prints a unified diff of every file\n"
             "                              that would change (for patch -p1 or git apply in\n"
             "                              the project directory); files outside the project\n"
             "                              follow in a section of their own, with absolute\n"
             "                              paths (for git apply --unsafe-paths -p0).\n"
             "  -q, --quiet                 Prints no log; failures still go to standard error.\n"
             "  --log <file>                Also writes the log to <file>, replacing it (with\n"
             "                              --quiet too), and the messages of standard error\n"
             "                              after it; made once the project is found.\n"
             "  --allow-outside <DIR>       Lets the run change files in DIR, a folder outside\n"
             "                              the project (a shared include, a handler file\n"
             "                              linked from elsewhere); Folder1 = DIR in the\n"
             "                              [AllowOutside] group of CV4.INI does so for good.\n"
             "                              May be repeated.\n"
             "  --wait <seconds>            Waits this long for another run on the same project\n"
             "                              to end (default: 60).\n"
             "\n"
             "Arguments:\n") +
         kProjectArgument + "\n" + kExitStatus;
}

// Unlike the other commands, init lists its own arguments and no exit-status section. That is
// because it takes a .pbm to create plus common files, not the shared PROJECT argument.
std::string InitHelp() {
  return "Usage: corvane-cli init [options] PROJECT.pbm COMMONFILE...\n"
         "Writes a new project file naming the common files (the form code), with the default\n"
         "switches. Never overwrites a file.\n"
         "\n"
         "Options:\n"
         "  -h, --help                  Displays help on commandline options.\n"
         "\n"
         "Arguments:\n"
         "  PROJECT.pbm                 The project file to create.\n"
         "  COMMONFILE                  A form file or source that exists; a relative path is\n"
         "                              taken relative to the current directory.\n";
}

// Report's exit meanings (0 nothing to report, 1 otherwise) are stated in the description.
// kExitStatus is therefore not appended here.
std::string ReportHelp() {
  return std::string(
             "Usage: corvane-cli report [options] PROJECT\n"
             "Lists, as file:line: text, what to look at after renames and deletions: handler\n"
             "procedures in EventMenu.pb, EventGadget.pb and EventWindow.pb whose window, menu\n"
             "item or gadget is no longer in the form code, and constants named in Main.pb, the\n"
             "handler files or the include files that no file of the project declares. Writes\n"
             "nothing. Exits with 0 when there is nothing to report, 1 otherwise.\n"
             "\n"
             "Options:\n"
             "  -h, --help                  Displays help on commandline options.\n"
             "\n"
             "Arguments:\n") +
         kProjectArgument;
}

std::string MigrateHelp() {
  // Some description lines are split across two literals mid-sentence ("common " / "files\n"). The
  // adjacent literals are joined at compile time, so the printed line breaks only where a "\n"
  // appears.
  return std::string(
             "Usage: corvane-cli migrate [options] PROJECT\n"
             "Turns every window, gadget, menu, toolbar, status bar and font that the common "
             "files\n"
             "create with #PB_Any into a constant of the variable's name (Window_0 = OpenWindow(\n"
             "#PB_Any, ...) becomes OpenWindow(#Window_0, ...)), declared in the form designer's\n"
             "enumerations (FormWindow, FormGadget, ...), and the variable's uses in the forms\n"
             "into the constant; in Main.pb, the handler files and the include files Main.pb\n"
             "names into the name the generated project declares (#Window_0_Button_0).\n"
             "Changed files are copied into Backup/ first and replaced whole. A use that cannot "
             "be\n"
             "converted safely (the variable assigned, its address taken, a parameter or local of\n"
             "the same name, a variable that held two objects) stays and is listed on standard\n"
             "error as file:line: text.\n"
             "\n"
             "Options:\n"
             "  -h, --help                  Displays help on commandline options.\n"
             "  --diff                      Writes nothing; prints a unified diff of every file\n"
             "                              that would change (for patch -p1 or git apply in\n"
             "                              the project directory); files outside the project\n"
             "                              follow in a section of their own, with absolute\n"
             "                              paths (for git apply --unsafe-paths -p0).\n"
             "  --allow-outside <DIR>       Lets the run change files in DIR, a folder outside\n"
             "                              the project (a shared include, a handler file\n"
             "                              linked from elsewhere); Folder1 = DIR in the\n"
             "                              [AllowOutside] group of CV4.INI does so for good.\n"
             "                              May be repeated.\n"
             "  --wait <seconds>            Waits this long for another run on the same project\n"
             "                              to end (default: 60).\n"
             "\n"
             "Arguments:\n") +
         kProjectArgument +
         "\n"
         "Exit status:\n"
         "  0  every object and use was converted (or there was nothing to convert)\n"
         "  2  usage error, the project cannot be read or is in use, or a form cannot be\n"
         "     converted (one line says why); nothing was changed\n"
         "  3  uses were left for you (listed), or a file could not be written\n";
}

// Watch has a separate exit-status section because its status does not follow the runs it makes.
// The watch ends with 0 on Ctrl-C or SIGTERM whatever the runs ended with.
std::string WatchHelp() {
  return std::string(
             "Usage: corvane-cli watch [options] PROJECT\n"
             "Runs a generation on the project as generate does, then again each time one of\n"
             "its common files (the forms), the project file or the user gadget list is saved\n"
             "by anyone but the run itself. A save during a run starts one more run after it.\n"
             "A run starts once the saved files have been quiet for 0.2 seconds, so a form is\n"
             "never read half-written. Prints one line per run: the time, how it ended, its\n"
             "notes and its exit status; messages go to standard error as for generate. A run\n"
             "that stops on vanished names lists them there and waits for the next save.\n"
             "Ctrl-C or SIGTERM (on Windows Ctrl-C, Ctrl-Break or closing the console) ends\n"
             "the watch between runs, never in the middle of one.\n"
             "\n"
             "Options:\n"
             "  -h, --help                  Displays help on commandline options.\n"
             "  --bind <OLD=NEW>            As for generate, for every run. May be repeated.\n"
             "  --unbound <cancel|continue> As for generate (default: cancel the run).\n"
             "  --switch <KEY=0|1>          As for generate. May be repeated.\n"
             "  --user-gadgets <file>       As for generate; a save of <file> starts a run.\n"
             "  --log <file>                Writes each run's log to <file>, replacing it.\n"
             "  --allow-outside <DIR>       As for generate. May be repeated.\n"
             "  --wait <seconds>            Waits this long for another run on the same project\n"
             "                              to end, at each run (default: 60).\n"
             "\n"
             "Arguments:\n") +
         kProjectArgument +
         "\n"
         "Exit status:\n"
         "  0  stopped by Ctrl-C or SIGTERM (whatever the runs ended with)\n"
         "  2  usage error, or the project cannot be found\n";
}

// The command list comes from the caller's CommandSpec entries, in the order given. A command
// added there appears here without any change to this function.
std::string MainHelp(const std::vector<CommandSpec>& commands) {
  std::string text =
      "Usage: corvane-cli [options] <command> [command options]\n"
      "Corvane: writes the event handling of a PureBasic project around its form code.\n"
      "\n"
      "Options:\n"
      "  -h, --help                  Displays help on commandline options.\n"
      "  -V, --version               Displays version information.\n"
      "\n"
      "Commands:\n";
  for (const CommandSpec& command : commands) {
    // The head is two spaces, the name and the synopsis. Its length decides how much padding
    // follows.
    const std::string head = "  " + command.name + " " + command.synopsis;
    // Pads the head out to column 30. A head already 30 characters or longer gets a single space
    // instead, so the summary is never glued to the synopsis. For example, a 12-character head
    // gets 18 spaces, while a 32-character head gets one space and its summary starts at column
    // 33. The conditional also keeps the size_t subtraction from wrapping around to a huge count.
    text +=
        head + std::string(head.size() < kSummaryColumn ? kSummaryColumn - head.size() : 1, ' ');
    // The summary is copied character by character so that every newline in it can be followed by
    // 30 spaces. This puts each continuation line in the summary column instead of at the left
    // margin.
    for (const char c : command.summary) {
      text += c;
      if (c == '\n') text += std::string(kSummaryColumn, ' ');
    }
    // Ends the command's entry. The summary strings carry no final newline of their own.
    text += "\n";
  }
  // After the command list come the shared PROJECT description, a pointer to the per-command help,
  // and the exit-status table. The std::string on the left keeps every following + a string
  // concatenation.
  return text + "\nArguments:\n" + kProjectArgument +
         "\n"
         "Run 'corvane-cli <command> --help' for the options of a command.\n"
         "\n" +
         kExitStatus;
}

}  // namespace corvane
