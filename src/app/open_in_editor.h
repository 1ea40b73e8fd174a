// Opening a file at a line in the user's editor: the "Editor" setting's command, split into words
// once and started without a shell, or the system's opener when no command is set; and the file
// (and line) a log line names.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/app.h"
#include "platform/text/text.h"

namespace corvane {

// The command split into words: blanks separate words, double or single quotes group blanks into
// a word (the quotes themselves are dropped; a backslash is an ordinary character, as in Windows
// paths). `error` is set, and `words` empty, when a quote is left open or no word is given.
struct CommandWords {
  std::vector<Text> words;
  Text error;
};
CommandWords SplitCommand(TextView command);

// The words with "%FILE" and "%LINE" replaced inside each word, left to right, so that a file name
// holding "%LINE" or quotes stays what it is. A line below 1 is given as 1.
std::vector<Text> FillPlaceholders(const std::vector<Text>& words, TextView file, int line);

// A file a log line names: its path as the line writes it, and the 1-based line (0 for none).
struct FileReference {
  Text path;
  int line = 0;
};

// The file a log line names ("EventGadget.pb:22: ...", " -> Write File /p/Main.pb", " -> Note:
// /p/Form.pbf not read (...)"): the longest text ending in a source or project file name that
// `exists` accepts, taken from the line's start or after a blank; a ":N" right after it gives the
// line. Nothing when no such file is named.
std::optional<FileReference> FileInLogLine(TextView line,
                                           const std::function<bool(const Text& path)>& exists);

// The "Editor" setting (our own group of the settings file; "" when not set).
Text ReadEditorCommand(const App& app);
// Stores the setting after the program's own groups; a failure is shown in a box.
bool WriteEditorCommand(App& app, const Text& command);

// Opens `path` at `line` (0: no line) in the editor of the setting, or with the system's opener
// when none is set. A failure is said in a box naming the command or the file and the reason;
// false then.
bool OpenInEditor(App& app, const std::string& path, int line);

// Menu item "Preferences > Editor...": asks for the editor command.
int EditEditorSetting(App& app);

// Double clicks: a common file, a log line naming a file.
int OpenCommonFileEvent(App& app, int event_type);
int OpenLogLineEvent(App& app, int event_type);

// Log list: copies the selected line (or, with none selected, the whole log) to the clipboard;
// asks for a text and selects the next line holding it (letter case ignored).
int CopyLogLines(App& app);
int FindInLog(App& app);

}  // namespace corvane
