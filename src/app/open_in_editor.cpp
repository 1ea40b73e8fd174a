/*
 * Opens files in the user's editor and finds files named in log lines. The "Editor" setting's
 * command is split by SplitCommand, gets %FILE and %LINE filled in by FillPlaceholders, and is
 * started as a program; an empty command falls back to the system's opener. FileInLogLine scans a
 * log line for a path with a known ending that the caller's `exists` accepts, plus a ":N" after
 * it. The double-click handlers resolve paths against the project's folder through Resolved before
 * checking or opening them, so the path checked is the path opened.
 */
#include "app/open_in_editor.h"

#include <algorithm>

#include "app/main_window.h"
#include "app/numbers.h"
#include "app/settings.h"
#include "platform/fs/fs.h"
#include "platform/prefs/prefs.h"
#include "platform/process.h"
#include "project/project_commands.h"
#include "project/project_file.h"

namespace corvane {

namespace {

constexpr TextView kEditorGroup = U"Editor";
constexpr TextView kCommandKey = U"Command";
constexpr TextView kFilePlaceholder = U"%FILE";
constexpr TextView kLinePlaceholder = U"%LINE";

// The file names a log line may end a path with, lower case.
constexpr TextView kFileEndings[] = {U".pb",  U".pbi", U".pbf", U".pbp",
                                     U".pbm", U".ini", U".txt", U".csv"};

// Any character above 127 counts as part of a name, so a candidate end is skipped while letters go
// on: "Main.pbi" is not cut at ".pb", because 'i' follows.
bool IsNameChar(char32_t c) {
  return (c >= U'0' && c <= U'9') || (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') ||
         c == U'_' || c > 127;
}

// Only ASCII letters are lowered, and the ending table is lower case, so "MAIN.PB" matches ".pb".
char32_t Lower(char32_t c) { return (c >= U'A' && c <= U'Z') ? c + 32 : c; }

// `end` is exclusive: for "a.pb:3", end 4 and ".pb" compare positions 1 to 3 against the ending.
bool EndsWithAt(TextView line, size_t end, TextView ending) {
  if (end < ending.size()) return false;
  for (size_t i = 0; i < ending.size(); ++i) {
    if (Lower(line[end - ending.size() + i]) != ending[i]) return false;
  }
  return true;
}

// The 1-based line written as ":N" at `at`, 0 for none.
int LineNumberAt(TextView line, size_t at) {
  // No ':' or no digit after it gives 0.
  if (at >= line.size() || line[at] != U':') return 0;
  int64_t number = 0;
  size_t i = at + 1;
  // Digits stop once the number reaches 100000000, so at most nine are read and the result fits an
  // int: ":123456789012" gives 123456789.
  for (; i < line.size() && line[i] >= U'0' && line[i] <= U'9' && number < 100000000; ++i) {
    number = number * 10 + (line[i] - U'0');
  }
  return i > at + 1 ? static_cast<int>(number) : 0;
}

std::string ProjectFolder(const App& app) {
  return app.state.ProjectHasFile != 0 ? DirectoryPart(AbsolutePath(ToUtf8(app.state.ProjectFile)))
                                       : std::string();
}

// A path as written in the log or the common-file list, resolved from the project's folder.
std::string Resolved(const App& app, const Text& path) {
  // Without a project file the path is used as written, relative to the process's working
  // directory.
  const std::string folder = ProjectFolder(app);
  return folder.empty() ? ToUtf8(path) : ResolvePath(folder, ToUtf8(path));
}

// A negative size is taken as no file.
bool IsFile(const std::string& path) { return FileSize(path) >= 0; }

}  // namespace

// Example: `geany "my file" %FILE:%LINE` gives the words geany, my file and %FILE:%LINE. Only the
// quote that opened a group closes it, so "it's" keeps its apostrophe.
CommandWords SplitCommand(TextView command) {
  CommandWords result;
  Text word;
  bool in_word = false;
  char32_t quote = 0;
  for (char32_t c : command) {
    if (quote != 0) {
      if (c == quote) {
        quote = 0;
      } else {
        word += c;
      }
    } else if (c == U'"' || c == U'\'') {
      quote = c;
      // Marking the word started here makes an empty pair of quotes yield an empty word.
      in_word = true;
    } else if (c == U' ' || c == U'\t') {
      if (in_word) result.words.push_back(std::move(word));
      // The moved-from word is cleared so that the next word starts empty.
      word.clear();
      in_word = false;
    } else {
      word += c;
      in_word = true;
    }
  }
  if (quote != 0) {
    result.words.clear();
    result.error = U"a quote is not closed";
    return result;
  }
  if (in_word) result.words.push_back(std::move(word));
  if (result.words.empty()) result.error = U"no program is named";
  return result;
}

std::vector<Text> FillPlaceholders(const std::vector<Text>& words, TextView file, int line) {
  const Text number = Decimal(std::max(line, 1));
  std::vector<Text> filled;
  for (const Text& word : words) {
    Text out;
    // The scan goes forward past each inserted text, so a %LINE inside the file name is never
    // replaced.
    for (size_t i = 0; i < word.size();) {
      const TextView rest = TextView(word).substr(i);
      if (rest.starts_with(kFilePlaceholder)) {
        out += file;
        i += kFilePlaceholder.size();
      } else if (rest.starts_with(kLinePlaceholder)) {
        out += number;
        i += kLinePlaceholder.size();
      } else {
        out += word[i++];
      }
    }
    filled.push_back(std::move(out));
  }
  return filled;
}

std::optional<FileReference> FileInLogLine(TextView line,
                                           const std::function<bool(const Text& path)>& exists) {
  // Where a path may start: the line's start, or after a blank or an opening bracket.
  std::vector<size_t> starts{0};
  // At most 256 starts are kept, which bounds the work on long lines; no start is recorded at the
  // line's very end.
  for (size_t i = 0; i + 1 < line.size() && starts.size() < 256; ++i) {
    if (line[i] == U' ' || line[i] == U'(' || line[i] == U'\t') starts.push_back(i + 1);
  }
  for (size_t end = 1; end <= line.size(); ++end) {
    if (end < line.size() && IsNameChar(line[end])) continue;
    const bool named = std::any_of(std::begin(kFileEndings), std::end(kFileEndings),
                                   [&](TextView ending) { return EndsWithAt(line, end, ending); });
    if (!named) continue;
    for (size_t start : starts) {
      if (start >= end) break;
      // Trimming drops blanks that lie between a start and the path.
      const Text path = Trim(line.substr(start, end - start), U" \t");
      if (path.empty() || !exists(path)) continue;
      return FileReference{path, LineNumberAt(line, end)};
    }
  }
  return std::nullopt;
}

Text ReadEditorCommand(const App& app) {
  return ReadSetting(kEditorGroup, kCommandKey, app.SettingsFile, U"");
}

bool WriteEditorCommand(App& app, const Text& command) {
  // The write counts as done only when reading the setting back gives the command without its
  // outer blanks.
  return SaveOwnGroup(app, [&] {
    WriteSetting(kEditorGroup, kCommandKey, command, app.SettingsFile);
    return ReadEditorCommand(app) == Trim(command, U" \t");
  });
}

bool OpenInEditor(App& app, const std::string& path, int line) {
  const Text command = ReadEditorCommand(app);
  std::string reason;
  // Without a command the line number cannot be passed on, and the file alone is opened.
  if (command.empty()) {
    if (OpenWithSystem(path, reason)) return true;
    ShowMessage(
        app, U"Error",
        U"Cannot open " + FromUtf8(path) + U" with the system's opener: " + FromUtf8(reason));
    return false;
  }
  const CommandWords split = SplitCommand(command);
  if (split.error.empty()) {
    std::vector<std::string> words;
    for (const Text& word : FillPlaceholders(split.words, FromUtf8(path), line)) {
      words.push_back(ToUtf8(word));
    }
    // A failed start falls through to the message below with StartProgram's reason.
    if (StartProgram(words, reason)) return true;
  } else {
    reason = ToUtf8(split.error);
  }
  ShowMessage(app, U"Error",
              U"Cannot start the editor (" + command + U") for " + FromUtf8(path) + U": " +
                  FromUtf8(reason) + U"\n\nFile > Preferences > Editor sets its command.");
  return false;
}

int EditEditorSetting(App& app) {
  const Text old_command = ReadEditorCommand(app);
  const Text command = Trim(
      app.tk.InputRequester(U"Editor",
                            U"Command that opens a file in your editor; %FILE stands for the file, "
                            U"%LINE for the line (e.g. geany %FILE:%LINE).\nEmpty: the system's "
                            U"opener, without a line.",
                            old_command),
      U" \t");
  if (command.empty()) {
    // An empty answer is also a cancelled one: a set command goes only when the user says so.
    if (old_command.empty() ||
        app.tk.MessageRequester(U"Editor",
                                U"Remove the editor command and open files with the system's "
                                U"opener?",
                                MessageButtons::kYesNo) != MessageResult::kYes) {
      return 0;
    }
  } else if (const CommandWords split = SplitCommand(command); !split.error.empty()) {
    ShowMessage(app, U"Error", U"The editor command is not kept: " + split.error + U".");
    return 0;
  }
  // An unchanged command is not written again.
  if (command == old_command) return 0;
  WriteEditorCommand(app, command);
  return 0;
}

int OpenCommonFileEvent(App& app, int event_type) {
  if (event_type != kEventTypeLeftDoubleClick) return 0;
  const int selected = app.tk.GetListSelected(kGadgetCommonFiles);
  if (selected < 0) return 0;
  // A common file opens with no line.
  OpenInEditor(app, Resolved(app, app.tk.GetListItemText(kGadgetCommonFiles, selected)), 0);
  return 0;
}

int OpenLogLineEvent(App& app, int event_type) {
  if (event_type != kEventTypeLeftDoubleClick) return 0;
  const int selected = app.tk.GetListSelected(kGadgetLog);
  if (selected < 0) return 0;
  const Text line = app.tk.GetListItemText(kGadgetLog, selected);
  // The check resolves the path the same way as the opening below.
  const auto found =
      FileInLogLine(line, [&app](const Text& path) { return IsFile(Resolved(app, path)); });
  if (!found) {
    SetStatusText(app, U"This log line names no file that exists.");
    return 0;
  }
  OpenInEditor(app, Resolved(app, found->path), found->line);
  return 0;
}

int CopyLogLines(App& app) {
  const int selected = app.tk.GetListSelected(kGadgetLog);
  Text text;
  if (selected >= 0) {
    text = app.tk.GetListItemText(kGadgetLog, selected);
  } else {
    // With no line selected, each line of the log is copied followed by a newline.
    for (const Text& line : app.tk.GetListItems(kGadgetLog)) text += line + U"\n";
  }
  app.tk.SetClipboardText(text);
  return 0;
}

int FindInLog(App& app) {
  const Text wanted = app.tk.InputRequester(U"Find", U"Find in the log:", U"");
  if (wanted.empty()) return 0;
  const Text upper = UpperCase(wanted);
  const std::vector<Text> lines = app.tk.GetListItems(kGadgetLog);
  const size_t count = lines.size();
  const int selected = app.tk.GetListSelected(kGadgetLog);
  // The search starts after the selected line and wraps round to it.
  for (size_t step = 1; step <= count; ++step) {
    const size_t i = (static_cast<size_t>(selected + count) + step) % count;
    // Both sides are upper-cased, so letter case is ignored.
    if (UpperCase(lines[i]).find(upper) != Text::npos) {
      app.tk.SelectListItem(kGadgetLog, static_cast<int>(i));
      return 0;
    }
  }
  SetStatusText(app, U"Not found in the log: " + wanted);
  return 0;
}

}  // namespace corvane
