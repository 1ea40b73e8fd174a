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

}  // namespace corvane
