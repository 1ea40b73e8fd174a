// Small helpers shared by the tests: a temporary directory and whole-file access.
#pragma once

#ifdef _WIN32
#include <process.h>
#include <pthread_time.h>
#else
#include <signal.h>
#include <sys/resource.h>
#endif

#include <time.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/text/line.h"
#include "platform/text/text.h"

namespace corvane::testing {

using Lines = std::vector<std::string>;

inline Text AsText(const Line& line) { return line.text(); }
inline const Text& AsText(const Text& text) { return text; }

// Lines of text as UTF-8 strings, which gtest prints readably, and back.
// Either kind of list: lines or names.
template <typename List>
Lines Utf8(const List& lines) {
  Lines out;
  for (const auto& line : lines) out.push_back(ToUtf8(AsText(line)));
  return out;
}

inline LineList FromLines(const Lines& lines) {
  LineList out;
  for (const std::string& line : lines) out.emplace_back(FromUtf8(line));
  return out;
}

// The processor time this process has used, in seconds: a measure that other load on the
// machine does not change (std::clock counts the time that passed on Windows).
inline double ProcessorSeconds() {
  timespec now{};
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// A path of the tests (UTF-8) as the standard library takes it.
inline std::filesystem::path FsPath(const std::string& path) {
  return std::filesystem::path(std::u8string(path.begin(), path.end()));
}

// Copies the files directly inside `from` into the directory `to` (made if missing), file by file:
// std::filesystem::copy of a directory copies nothing, without a word, on MinGW when `to` ends in
// a separator, as the temporary directories of the tests do.
inline void CopyFiles(const std::string& from, const std::string& to) {
  std::filesystem::create_directories(FsPath(to));
  for (const auto& entry : std::filesystem::directory_iterator(FsPath(from))) {
    if (entry.is_regular_file()) {
      std::filesystem::copy_file(entry.path(), FsPath(to) / entry.path().filename());
    }
  }
}

// A fresh directory under the system's temporary directory, removed with everything in it.
class TempDir {
 public:
#ifdef _WIN32
  // "C:/Users/.../Temp/corvane-test-<pid>-<n>/", with "/" as the program's paths have it.
  TempDir() {
    static std::atomic<int> count{0};
    const std::u8string base = std::filesystem::temp_directory_path().generic_u8string();
    for (;;) {
      const std::string name =
          "corvane-test-" + std::to_string(_getpid()) + "-" + std::to_string(count.fetch_add(1));
      path_ = std::string(base.begin(), base.end());
      if (!path_.empty() && path_.back() != '/') path_ += "/";
      path_ += name;
      if (std::filesystem::create_directory(FsPath(path_))) break;
    }
    path_ += "/";
  }
#else
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "corvane-test-XXXXXX").string();
    path_ = mkdtemp(pattern.data());
    path_ += "/";
  }
#endif
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(FsPath(path_), ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  // The directory with a trailing "/".
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + name; }

 private:
  std::string path_;
};

inline void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(FsPath(path), std::ios::binary | std::ios::trunc);
  out << bytes;
}

inline std::string ReadBytes(const std::string& path) {
  std::ifstream in(FsPath(path), std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

inline bool Exists(const std::string& path) { return std::filesystem::exists(FsPath(path)); }

#ifndef _WIN32
// While it lives, writes past `bytes` fail as on a full disk (SIGXFSZ is ignored meanwhile).
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    previous_handler_ = signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved_;
    small.rlim_cur = bytes;
    active_ = setrlimit(RLIMIT_FSIZE, &small) == 0;
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    signal(SIGXFSZ, previous_handler_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

  // False when the limit could not be set.
  bool active() const { return active_; }

 private:
  rlimit saved_{};
  sighandler_t previous_handler_ = SIG_DFL;
  bool active_ = false;
};
#endif

}  // namespace corvane::testing
