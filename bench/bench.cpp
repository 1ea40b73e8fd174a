// Times whole generation runs on synthetic projects of growing size: W windows with G gadgets each
// (buttons, strings, texts, lists), a menu item per ten gadgets, and, for the timed second run,
// the handler files and Main.pb the first run wrote (so the existing files have the same size).
//
// Every run and every floor runs in a process of its own. "second s" is the best of three runs over
// the unchanged project, "floor s" the best of three copies of its files, "peak MiB" the largest
// peak of those runs. "kept MiB" is what a process that stays open still holds after a second run
// made as the desktop program makes it: on a thread of its own, the allocator untuned, the free
// memory given back at the end.
//
// Each size is ten times the one before. --quick leaves out the two largest.
//
// Then the worst cases for memory, each read by a run of its own: a project file, a user gadget
// list and a form of one line of 200 MB (20 MB with --quick), a name or path line of that size
// (refused), and a project file and a user gadget list of 200 MB of short names; "peak MiB" over
// the file's size must stay within 3.
//
//   corvane-bench [--quick]
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "cli/cli.h"
#include "platform/fs/fs.h"
#include "platform/memory.h"

namespace {

namespace fs = std::filesystem;

struct Size {
  int windows;
  int gadgets;  // per window
};

// Writes the form file and returns its line count.
size_t WriteForm(const fs::path& file, const Size& size) {
  std::ofstream out(file);
  size_t lines = 0;
  for (int w = 0; w < size.windows; ++w) {
    out << "Procedure OpenWindow_" << w << "(x = 0, y = 0, width = 800, height = 600)\n";
    out << "  OpenWindow(#Window_" << w
        << ", x, y, width, height, \"Window\", #PB_Window_SystemMenu)\n";
    out << "  CreateMenu(0, WindowID(#Window_" << w << "))\n";
    out << "  MenuTitle(\"File\")\n";
    lines += 4;
    for (int g = 0; g < size.gadgets; ++g) {
      if (g % 10 == 0) {
        out << "  MenuItem(#MenuItem_" << g << ", \"Item " << g << "\\tCtrl+" << g % 10 << "\")\n";
        ++lines;
      }
      static const char* kKinds[] = {"ButtonGadget", "StringGadget", "TextGadget",
                                     "ListViewGadget"};
      out << "  " << kKinds[g % 4] << "(#Gadget_" << g << ", 10, " << g << ", 100, 20, \"G" << g
          << "\")\n";
      ++lines;
    }
    out << "EndProcedure\n\n";
    lines += 2;
  }
  return lines;
}

double Seconds(const std::chrono::steady_clock::time_point& start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double TimedGenerate(const fs::path& project) {
  std::ostringstream out, err;
  const auto start = std::chrono::steady_clock::now();
  const int status = corvane::CliMain({"generate", project.string()}, out, err);
  const double seconds = Seconds(start);
  if (status != corvane::kExitReady) {
    std::fprintf(stderr, "run failed (%d):\n%s%s", status, out.str().c_str(), err.str().c_str());
    std::exit(1);
  }
  return seconds;
}

// The floor: reading every file of the project once and writing the same bytes to where the run
// writes them, through the same atomic writer the run uses: beside the project's files, and a
// second time into the backup for the files the run backs up. `bytes` is the project's text.
double TimedFloor(const fs::path& dir, const fs::path& scratch, uint64_t& bytes) {
  fs::create_directories(scratch / "Backup");
  bytes = 0;
  const auto start = std::chrono::steady_clock::now();
  for (const auto& entry : fs::directory_iterator(dir)) {
    if (!entry.is_regular_file()) continue;
    std::string content;
    corvane::ReadFileBytes(entry.path().string(), content);
    const fs::path name = entry.path().filename();
    corvane::WriteFileAtomic((scratch / name).string(), content);
    if (fs::exists(dir / "Backup" / name)) {
      corvane::WriteFileAtomic((scratch / "Backup" / name).string(), content);
    }
    bytes += content.size();
  }
  return Seconds(start);
}

// The resident memory of this process now.
double ResidentMiB() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0;
  long resident = 0;
  statm >> pages >> resident;
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / 1048576.0;
}

double PeakMiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024.0;  // kilobytes on Linux
}

size_t CountLines(const fs::path& dir) {
  size_t lines = 0;
  for (const auto& entry : fs::directory_iterator(dir)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path());
    for (std::string line; std::getline(in, line);) ++lines;
  }
  return lines;
}

constexpr int kRepeats = 3;

struct Figures {
  size_t form_lines = 0;
  size_t lines = 0;
  double first = 0;
  double second = 0;
  double floor = 0;
  uint64_t bytes = 0;
  double peak_mib = 0;
  double kept_mib = 0;
};

// Runs `step` in a fresh process, as a user's corvane-cli runs, so that no run profits from the
// memory an earlier one left behind and the peak memory is that run's own. The child's figures
// come back through a pipe.
template <typename Step>
bool InChild(Step step, Figures& figures, bool tuned = true) {
  int fds[2];
  if (pipe(fds) != 0) return false;
  const pid_t child = fork();
  if (child < 0) return false;
  if (child == 0) {
    close(fds[0]);
    if (tuned) corvane::TuneAllocatorForLargeRuns();
    Figures f = figures;
    step(f);
    f.peak_mib = PeakMiB();
    const bool sent = write(fds[1], &f, sizeof f) == static_cast<ssize_t>(sizeof f);
    _exit(sent ? 0 : 1);
  }
  close(fds[1]);
  const bool received =
      read(fds[0], &figures, sizeof figures) == static_cast<ssize_t>(sizeof figures);
  close(fds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  return received && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The first run, then runs over the unchanged project and copies of its files (the floor), each in
// its own process. A run over unchanged files does the same work each time, so the best of a few
// runs and of a few floors keeps a busy machine's pauses out of the ratio.
bool MeasureSize(const Size& size, const fs::path& root, Figures& f) {
  fs::remove_all(root);
  fs::create_directories(root);
  f.form_lines = WriteForm(root / "form.pbf", size);
  std::ostringstream out, err;
  corvane::CliMain({"init", (root / "project.pbm").string(), (root / "form.pbf").string()}, out,
                   err);
  const fs::path project = root / "project.pbm";
  if (!InChild([&](Figures& g) { g.first = TimedGenerate(project); }, f)) return false;
  double peak = 0;
  double best = 0;
  for (int i = 0; i < kRepeats; ++i) {
    if (!InChild([&](Figures& g) { g.second = TimedGenerate(project); }, f)) return false;
    best = i == 0 ? f.second : std::min(best, f.second);
    peak = std::max(peak, f.peak_mib);
  }
  f.second = best;
  f.peak_mib = peak;
  const auto kept = [&](Figures& g) {
    std::thread worker([&] { TimedGenerate(project); });
    worker.join();
    corvane::ReturnFreeMemory();
    g.kept_mib = ResidentMiB();
  };
  if (!InChild(kept, f, false)) return false;
  f.peak_mib = peak;
  // Lines read and written by each of those runs: every file of the project after them.
  f.lines = CountLines(root);
  const fs::path scratch = fs::temp_directory_path() / "corvane-bench-floor";
  for (int i = 0; i < kRepeats; ++i) {
    const Figures before = f;
    if (!InChild([&](Figures& g) { g.floor = TimedFloor(root, scratch, g.bytes); }, f))
      return false;
    f.floor = i == 0 ? f.floor : std::min(before.floor, f.floor);
    f.peak_mib = before.peak_mib;
  }
  return true;
}

// The worst cases for memory: a file the run reads whole, made of `head` and then `bytes` of one
// long line (`short_names` false) or of short names, one a line.
struct WorstCase {
  const char* label;
  enum Role { kProject, kUserList, kForm } role;
  const char* head;
  bool short_names;
  int status;  // how the run ends
};

constexpr WorstCase kWorstCases[] = {
    {"one line: a project file", WorstCase::kProject, "", false, corvane::kExitCancel},
    {"one line: a user gadget list", WorstCase::kUserList, "", false, corvane::kExitCancel},
    {"one line: a path in [FILES]", WorstCase::kProject, "[FILES]\n", false, corvane::kExitUsage},
    {"one line: a user gadget name", WorstCase::kUserList, "[USERGADGET]\n", false,
     corvane::kExitUsage},
    {"one line: a form", WorstCase::kForm, "", false, corvane::kExitFailures},
    {"short names: a project file", WorstCase::kProject, "[GADGET]\n", true, corvane::kExitCancel},
    {"short names: a user gadget list", WorstCase::kUserList, "[USERGADGET]\n", true,
     corvane::kExitCancel},
};

// Writes `bytes` of filler after `head`: one line, or distinct names of 8 characters
// ("G0000001"; a list that repeats names would be folded by the name sets).
void WriteFiller(const fs::path& file, const std::string& head, size_t bytes, bool short_names) {
  std::ofstream out(file, std::ios::binary);
  out << head;
  if (short_names) {
    std::string piece;
    size_t next = 0;
    for (size_t done = 0; done < bytes; done += piece.size()) {
      piece.clear();
      for (; piece.size() < (1 << 20); ++next) {
        char name[16];
        std::snprintf(name, sizeof name, "G%07zu\n", next % 10000000);
        piece += name;
      }
      out << piece;
    }
    return;
  }
  const std::string piece(1 << 20, 'x');
  for (size_t done = 0; done < bytes; done += piece.size()) out << piece;
}

// Runs one worst case in a process of its own. Returns the peak memory of the run, -1 when it
// did not end as expected.
double WorstCasePeak(const fs::path& root, size_t bytes, const WorstCase& c) {
  fs::remove_all(root);
  fs::create_directories(root / "empty");
  const fs::path file = root / (c.role == WorstCase::kForm ? "Form.pbf" : "one.pbm");
  WriteFiller(file, c.head, bytes, c.short_names);
  std::ofstream(root / "empty" / "p.pbm") << "[FILES]\n";
  std::ofstream(root / "form.pbm") << "[FILES]\nForm.pbf\n";
  std::vector<std::string> args = {"generate", file.string()};
  if (c.role == WorstCase::kUserList)
    args = {"generate", "--user-gadgets", file.string(), (root / "empty/p.pbm").string()};
  if (c.role == WorstCase::kForm) args = {"generate", (root / "form.pbm").string()};
  Figures f;
  const auto run = [&](Figures&) {
    std::ostringstream out, err;
    if (corvane::CliMain(args, out, err) != c.status) _exit(1);
  };
  const bool ok = InChild(run, f);
  fs::remove_all(root);
  return ok ? f.peak_mib : -1;
}

}  // namespace

int main(int argc, char** argv) {
  const bool quick = argc > 1 && std::string(argv[1]) == "--quick";
  std::vector<Size> sizes = {{10, 100}, {32, 313}, {100, 1000}, {1000, 1000}};
  if (quick) sizes = {{10, 100}, {32, 313}};
  const fs::path root = fs::temp_directory_path() / "corvane-bench";
  std::printf("%8s %8s %10s %9s %9s %11s %7s %8s %7s %9s %9s %9s\n", "windows", "gadgets",
              "form lines", "first s", "second s", "lines/s", "growth", "floor s", "ratio",
              "text MiB", "peak MiB", "kept MiB");
  double previous = 0;
  for (const Size& size : sizes) {
    Figures f;
    if (!MeasureSize(size, root, f)) {
      std::fprintf(stderr, "corvane-bench: the measurement of %d x %d failed\n", size.windows,
                   size.gadgets);
      return 1;
    }
    const double growth = previous > 0 ? f.second / previous : 0;
    std::printf("%8d %8d %10zu %9.3f %9.3f %11.0f %7.2f %8.3f %7.1f %9.1f %9.1f %9.1f\n",
                size.windows, size.windows * size.gadgets, f.form_lines, f.first, f.second,
                f.lines / f.second, growth, f.floor, f.second / f.floor, f.bytes / 1048576.0,
                f.peak_mib, f.kept_mib);
    std::fflush(stdout);
    previous = f.second;
  }
  const size_t one_line = (quick ? 20 : 200) * size_t{1000000};
  std::printf("\n%-34s %9s %9s %7s\n", "worst case", "file MiB", "peak MiB", "ratio");
  for (const WorstCase& c : kWorstCases) {
    const double peak = WorstCasePeak(root, one_line, c);
    if (peak < 0) {
      std::fprintf(stderr, "corvane-bench: the run \"%s\" failed\n", c.label);
      return 1;
    }
    const double mib = static_cast<double>(one_line) / 1048576.0;
    std::printf("%-34s %9.1f %9.1f %7.2f\n", c.label, mib, peak, peak / mib);
    std::fflush(stdout);
  }
  fs::remove_all(root);
  fs::remove_all(fs::temp_directory_path() / "corvane-bench-floor");
  return 0;
}
