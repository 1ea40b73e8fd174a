/*
 * Starts other programs and adapts arguments and standard streams to each system. On Windows,
 * arguments come from the wide command line, and a program is started by CreateProcessW with each
 * word quoted into one command line. Files are opened through the shell there, and system error
 * codes are turned into text. Elsewhere, posix_spawnp takes the words as an argv array, a detached
 * thread reaps the child, and OpenWithSystem runs open or xdg-open through StartProgram.
 * UseBinaryStandardStreams switches the Windows console to UTF-8 and puts its code page back at
 * exit.
 */
#include "platform/process.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <cstdio>
#include <cstdlib>

#include "platform/fs/win32_text.h"
#else
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>
#endif

namespace corvane {

#ifdef _WIN32

std::vector<std::string> ProgramArguments(int argc, char** argv) {
  int count = 0;
  wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  // When the wide command line cannot be split, argv's code-page copy is used instead, still
  // skipping the program name.
  if (wide == nullptr) return std::vector<std::string>(argv + 1, argv + argc);
  std::vector<std::string> args;
  // Starting at 1 skips the program name, as argv + 1 does on the other systems.
  for (int i = 1; i < count; ++i) args.push_back(Narrow(wide[i]));
  ::LocalFree(wide);
  return args;
}

namespace {

// Zero means there is nothing to restore; it is set only after the code page was actually changed.
UINT saved_console_code_page = 0;

void RestoreConsoleCodePage() { ::SetConsoleOutputCP(saved_console_code_page); }

}  // namespace

namespace {

// One argument as the C runtime's command-line parser reads it back: quoted when it is empty or
// holds blanks or quotes, backslashes doubled before a quote.
std::wstring QuoteArgument(const std::wstring& word) {
  // A word with no blanks or quotes passes as it is, but an empty word still needs quotes or it
  // would vanish as an argument.
  if (!word.empty() && word.find_first_of(L" \t\n\v\"") == std::wstring::npos) return word;
  std::wstring quoted = L"\"";
  size_t backslashes = 0;
  for (wchar_t c : word) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    // Backslashes before a quote are doubled and one more escapes the quote: a\"b becomes a\\\"b
    // inside the quotes. Backslashes elsewhere stay as they are.
    if (c == L'"')
      quoted.append(backslashes * 2 + 1, L'\\');
    else
      quoted.append(backslashes, L'\\');
    backslashes = 0;
    quoted += c;
  }
  quoted.append(backslashes * 2, L'\\');
  return quoted + L"\"";
}

std::string WindowsReason(DWORD code) {
  wchar_t* buffer = nullptr;
  const DWORD length = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::wstring text = length > 0 && buffer != nullptr ? std::wstring(buffer, length) : L"";
  if (buffer != nullptr) ::LocalFree(buffer);
  // Drops the line end and final period of the system's message so the reason fits inside a
  // sentence.
  while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L'.')) {
    text.pop_back();
  }
  return text.empty() ? "error " + std::to_string(code) : Narrow(text);
}

}  // namespace

bool StartProgram(const std::vector<std::string>& words, std::string& reason) {
  if (words.empty() || words.front().empty()) {
    reason = "no program named";
    return false;
  }
  std::wstring command_line;
  for (const std::string& word : words) {
    if (!command_line.empty()) command_line += L' ';
    command_line += QuoteArgument(Widen(word));
  }
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process{};
  if (!::CreateProcessW(nullptr, command_line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process)) {
    reason = WindowsReason(::GetLastError());
    return false;
  }
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);
  return true;
}

bool OpenWithSystem(const std::string& path, std::string& reason) {
  const auto result = reinterpret_cast<INT_PTR>(
      ::ShellExecuteW(nullptr, L"open", Widen(path).c_str(), nullptr, nullptr, SW_SHOWNORMAL));
  // ShellExecuteW reports success with a value above 32.
  if (result > 32) return true;
  // The result is one of the shell's own small codes; the thread's last error says why in words.
  reason = WindowsReason(::GetLastError());
  return false;
}

void UseBinaryStandardStreams() {
  std::fflush(stdout);
  std::fflush(stderr);
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  // A console shows the UTF-8 as text while the program runs; its own code page comes back after.
  const UINT code_page = ::GetConsoleOutputCP();
  // Zero means there is no console. Nothing changes when the console already shows UTF-8 or the
  // switch fails.
  if (code_page != 0 && code_page != CP_UTF8 && ::SetConsoleOutputCP(CP_UTF8)) {
    saved_console_code_page = code_page;
    std::atexit(RestoreConsoleCodePage);
  }
}

#else

std::vector<std::string> ProgramArguments(int argc, char** argv) {
  return std::vector<std::string>(argv + 1, argv + argc);
}

void UseBinaryStandardStreams() {}

bool StartProgram(const std::vector<std::string>& words, std::string& reason) {
  if (words.empty() || words.front().empty()) {
    reason = "no program named";
    return false;
  }
  std::vector<char*> argv;
  // The pointers stay valid because `words` outlives the spawn call.
  for (const std::string& word : words) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);
  pid_t child = 0;
  const int error = ::posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), environ);
  if (error != 0) {
    reason = std::strerror(error);
    return false;
  }
  // The child is reaped when it ends, so that no finished program lingers as a zombie.
  std::thread([child] {
    int status = 0;
    // The wait is retried when a signal interrupts it.
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return true;
}

bool OpenWithSystem(const std::string& path, std::string& reason) {
#ifdef __APPLE__
  return StartProgram({"open", path}, reason);
#else
  return StartProgram({"xdg-open", path}, reason);
#endif
}

#endif

}  // namespace corvane
