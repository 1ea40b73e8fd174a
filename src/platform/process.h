// What a program is given when it starts: its arguments and its standard streams.
#pragma once

#include <string>
#include <vector>

namespace corvane {

// The program's arguments after its name, as UTF-8 (on Windows from the wide command line, which
// holds any character; `argv` is the system code page's lossy copy of it).
std::vector<std::string> ProgramArguments(int argc, char** argv);

// Makes standard output and standard error pass bytes as they are: no "\r" added before each
// "\n" on Windows, so a log written there equals the other systems' byte for byte; a Windows
// console shows them as UTF-8 while the program runs.
void UseBinaryStandardStreams();

// Starts the program `words[0]` (looked up on the PATH) with the other words as its arguments,
// exactly as given: no shell reads them, so no character of a word can start another command. The
// program runs on by itself; nothing waits for it. False, with the system's reason in `reason`,
// when it could not be started.
bool StartProgram(const std::vector<std::string>& words, std::string& reason);

// Opens `path` with the program the system chooses for its type (xdg-open, open, the Windows
// shell). False, with the reason, when that could not be started.
bool OpenWithSystem(const std::string& path, std::string& reason);

}  // namespace corvane
