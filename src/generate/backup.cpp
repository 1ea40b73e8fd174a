#include "generate/backup.h"

#include <algorithm>
#include <charconv>
#include <optional>

#include "platform/fs/write_recorder.h"

namespace corvane {
namespace {

// A history entry's name split into its time stamp and the number that keeps runs within one
// second apart (0 when the name has none).
struct EntryName {
  std::string stamp;
  unsigned number = 0;
  std::string name;
  bool operator<(const EntryName& other) const {
    return stamp != other.stamp ? stamp < other.stamp : number < other.number;
  }
};

bool IsDigits(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// "yyyymmdd-hhmmss" or "yyyymmdd-hhmmss-n"; anything else in History/ is not ours and is left be.
std::optional<EntryName> ParseEntryName(const std::string& name) {
  constexpr size_t kStampSize = 15;
  if (name.size() < kStampSize || name[8] != '-' || !IsDigits(name.substr(0, 8)) ||
      !IsDigits(name.substr(9, 6))) {
    return std::nullopt;
  }
  EntryName entry{name.substr(0, kStampSize), 0, name};
  if (name.size() == kStampSize) return entry;
  const std::string_view suffix = std::string_view(name).substr(kStampSize);
  if (suffix.size() < 2 || suffix[0] != '-' || !IsDigits(suffix.substr(1))) return std::nullopt;
  const auto [end, error] =
      std::from_chars(suffix.data() + 1, suffix.data() + suffix.size(), entry.number);
  if (error != std::errc() || entry.number == 0) return std::nullopt;
  return entry;
}

// An entry is copied under this prefix and renamed when whole, so a run that is cut off never
// leaves a partial entry that would pass for a state; a leftover is removed by the next run.
constexpr char kPartialPrefix[] = ".partial-";

void RemovePartialEntries(const std::string& history) {
  std::vector<DirectoryEntry> listing;
  if (!ListDirectory(history, listing)) return;
  for (const DirectoryEntry& item : listing) {
    if (item.name.starts_with(kPartialPrefix)) RemoveTree(history + "/" + item.name);
  }
}

// The history entries, oldest first.
std::vector<EntryName> HistoryEntries(const std::string& history) {
  std::vector<DirectoryEntry> listing;
  std::vector<EntryName> entries;
  if (!ListDirectory(history, listing)) return entries;
  for (const DirectoryEntry& item : listing) {
    if (!item.is_directory) continue;
    if (std::optional<EntryName> entry = ParseEntryName(item.name)) entries.push_back(*entry);
  }
  std::sort(entries.begin(), entries.end());
  return entries;
}

// The regular files of a backup state, as paths relative to its folder: its own and those of
// Includes/, sorted.
std::vector<std::string> StateFiles(const std::string& dir) {
  std::vector<std::string> files;
  std::vector<DirectoryEntry> listing;
  if (ListDirectory(dir, listing)) {
    for (const DirectoryEntry& item : listing) {
      if (item.is_regular_file) files.push_back(item.name);
    }
  }
  if (ListDirectory(dir + "/" + kBackupIncludes, listing)) {
    for (const DirectoryEntry& item : listing) {
      if (item.is_regular_file) files.push_back(std::string(kBackupIncludes) + "/" + item.name);
    }
  }
  std::sort(files.begin(), files.end());
  return files;
}

bool SameBytes(const std::string& a, const std::string& b) {
  if (FileSize(a) != FileSize(b)) return false;
  std::string left, right;
  return ReadFileBytes(a, left) && ReadFileBytes(b, right) && left == right;
}

bool SameState(const std::string& dir, const std::vector<std::string>& files,
               const std::string& entry) {
  if (StateFiles(entry) != files) return false;
  return std::all_of(files.begin(), files.end(), [&](const std::string& file) {
    return SameBytes(dir + "/" + file, entry + "/" + file);
  });
}

// A new entry's name: now, or just after the newest entry when that is not older (several runs
// within one second, or a clock set back), so the newest entry always sorts last.
std::string NewEntryName(const std::vector<EntryName>& entries) {
  EntryName name{UtcTimestamp(), 0, {}};
  if (!entries.empty() && !(entries.back() < name)) {
    name.stamp = entries.back().stamp;
    name.number = entries.back().number + 1;
  }
  return name.number == 0 ? name.stamp : name.stamp + "-" + std::to_string(name.number);
}

bool CopyState(const std::string& dir, const std::vector<std::string>& files,
               const std::string& entry, std::vector<FsFailure>& failures) {
  const auto failed = [&failures](const std::string& path) {
    failures.push_back({path, LastFsError()});
    return false;
  };
  if (!CreateDirectory(entry)) return failed(entry);
  const bool has_includes = std::any_of(files.begin(), files.end(), [](const std::string& file) {
    return file.starts_with(std::string(kBackupIncludes) + "/");
  });
  if (has_includes && !CreateDirectory(entry + "/" + kBackupIncludes)) {
    return failed(entry + "/" + kBackupIncludes);
  }
  for (const std::string& file : files) {
    if (!CopyRegularFile(dir + "/" + file, entry + "/" + file)) return failed(dir + "/" + file);
  }
  return true;
}

void RemoveOldEntries(const std::string& history, std::vector<FsFailure>& failures) {
  const std::vector<EntryName> entries = HistoryEntries(history);
  if (entries.size() <= kBackupHistoryKept) return;
  for (size_t i = 0; i < entries.size() - kBackupHistoryKept; ++i) {
    const std::string path = history + "/" + entries[i].name;
    if (!RemoveTree(path)) failures.push_back({path, LastFsError()});
  }
}

}  // namespace

bool KeepBackupHistory(const std::string& backup_dir, std::vector<FsFailure>& failures) {
  // A dry run (--check, --diff) writes nothing, so there is no new state to keep apart from.
  if (ActiveWriteRecorder() != nullptr) return true;
  const std::vector<std::string> files = StateFiles(backup_dir);
  if (files.empty()) return true;
  const std::string history = backup_dir + "/" + kBackupHistory;
  std::vector<EntryName> entries = HistoryEntries(history);
  if (!entries.empty() && SameState(backup_dir, files, history + "/" + entries.back().name)) {
    return true;
  }
  CreateDirectory(history);  // fails harmlessly when it exists already
  RemovePartialEntries(history);
  const std::string name = NewEntryName(entries);
  const std::string partial = history + "/" + kPartialPrefix + name;
  if (!CopyState(backup_dir, files, partial, failures)) {
    RemoveTree(partial);
    return false;
  }
  if (!RenamePath(partial, history + "/" + name)) {
    failures.push_back({partial, LastFsError()});
    RemoveTree(partial);
    return false;
  }
  const size_t before = failures.size();
  RemoveOldEntries(history, failures);
  return failures.size() == before;
}

bool BackUpFiles(const std::string& backup_dir, const std::vector<std::string>& files,
                 std::vector<FsFailure>& failures) {
  CreateDirectory(backup_dir);  // fails harmlessly when it exists already
  bool ok = KeepBackupHistory(backup_dir, failures);
  for (const std::string& file : files) {
    if (!CopyRegularFile(file, backup_dir + "/" + FilePart(file))) {
      failures.push_back({file, LastFsError()});
      ok = false;
    }
  }
  return ok;
}

std::string IncludeBackupName(const std::string& absolute_path) {
  // "." and ".." steps are resolved by the text, so one file gets one name ("/p/../lib/x.pbi"
  // and "/lib/x.pbi" alike).
  std::vector<std::string> steps;
  for (size_t from = 0; from <= absolute_path.size();) {
    size_t end = absolute_path.find('/', from);
    if (end == std::string::npos) end = absolute_path.size();
    const std::string step = absolute_path.substr(from, end - from);
    if (step == "..") {
      if (!steps.empty()) steps.pop_back();
    } else if (!step.empty() && step != ".") {
      steps.push_back(step);
    }
    from = end + 1;
  }
  std::string name;
  for (const std::string& step : steps) name += "_" + step;
  return name;
}

bool BackUpIncludeFile(const std::string& backup_dir, const std::string& path) {
  const std::string absolute_path = AbsolutePath(path);
  const std::string includes = backup_dir + "/" + kBackupIncludes;
  // Each fails harmlessly when the folder exists already.
  CreateDirectory(backup_dir);
  CreateDirectory(includes);
  return CopyRegularFile(absolute_path, includes + "/" + IncludeBackupName(absolute_path));
}

}  // namespace corvane
