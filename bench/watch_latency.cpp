// Times corvane-cli watch on the demo project: from a save of the form (written anew and renamed
// over it, as a designer saves) to the last file the run wrote, and to the watch's line for the
// run. Each save gives the main window a new title, so the run rewrites CommonFile.pb. Both
// include the quiet time the watch waits before it reads the form (0.2 s) and the poll
// interval; the figure beyond the quiet time is printed too.
//
//   corvane-watch-bench CORVANE_CLI DEMO_DIR [SAVES]
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

std::string ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Seconds since the epoch, as file times are kept.
double Now() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The newest modification time of the project's files, Backup/ left out.
double NewestWrite(const fs::path& dir) {
  double newest = 0;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
    struct stat info {};
    if (!entry.is_regular_file() || stat(entry.path().c_str(), &info) != 0) continue;
    newest = std::max(newest, static_cast<double>(info.st_mtim.tv_sec) +
                                  static_cast<double>(info.st_mtim.tv_nsec) * 1e-9);
  }
  return newest;
}

// Reads one line of the watch's output; false at its end.
bool ReadLine(FILE* from, std::string& line) {
  line.clear();
  for (int c = std::fgetc(from); c != EOF; c = std::fgetc(from)) {
    if (c == '\n') return true;
    line += static_cast<char>(c);
  }
  return false;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: corvane-watch-bench CORVANE_CLI DEMO_DIR [SAVES]\n");
    return 2;
  }
  const int saves = argc > 3 ? std::stoi(argv[3]) : 20;
  const fs::path dir =
      fs::temp_directory_path() / ("corvane-watch-bench-" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::copy(argv[2], dir, fs::copy_options::recursive);
  const fs::path form = dir / "demo.pbf";
  const std::string original = ReadAll(form);

  int out[2];
  if (pipe(out) != 0) return 2;
  const pid_t child = fork();
  if (child == 0) {
    dup2(out[1], 1);
    close(out[0]);
    close(out[1]);
    execl(argv[1], argv[1], "watch", dir.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(out[1]);
  FILE* lines = fdopen(out[0], "r");
  std::string line;
  if (!ReadLine(lines, line)) return 2;  // the first run

  std::vector<double> to_write, to_line;
  for (int i = 0; i < saves; ++i) {
    {
      std::ofstream next(dir / "demo.pbf.new", std::ios::binary);
      // A new window title each time, so that the run has CommonFile.pb to write.
      std::string bytes = original;
      const size_t title = bytes.find("\"Corvane Demo\"");
      if (title != std::string::npos) bytes.insert(title + 13, " " + std::to_string(i));
      next << bytes;
    }
    const double saved_at = Now();
    const Clock::time_point saved = Clock::now();
    fs::rename(dir / "demo.pbf.new", form);
    if (!ReadLine(lines, line)) break;
    const Clock::time_point printed = Clock::now();
    to_line.push_back(std::chrono::duration<double>(printed - saved).count());
    to_write.push_back(NewestWrite(dir) - saved_at);
    if (line.find("Ready. (exit status 0)") == std::string::npos) {
      std::fprintf(stderr, "run %d: %s\n", i, line.c_str());
    }
  }
  kill(child, SIGTERM);
  int status = 0;
  waitpid(child, &status, 0);
  fs::remove_all(dir);

  const double quiet = 0.2;
  std::printf("saves: %zu\n", to_line.size());
  std::printf(
      "save -> last file written: median %.3f s, max %.3f s (beyond the quiet time: "
      "median %.3f s, max %.3f s)\n",
      Median(to_write), *std::max_element(to_write.begin(), to_write.end()),
      Median(to_write) - quiet, *std::max_element(to_write.begin(), to_write.end()) - quiet);
  std::printf("save -> the watch's line: median %.3f s, max %.3f s\n", Median(to_line),
              *std::max_element(to_line.begin(), to_line.end()));
  std::printf("watch exit status after SIGTERM: %d\n",
              WIFEXITED(status) ? WEXITSTATUS(status) : -1);
  return 0;
}
