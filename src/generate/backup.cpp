#include "generate/backup.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <optional>

#include "platform/fs/path.h"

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

// The longest file name most file systems take, in bytes.
constexpr size_t kMaxNameBytes = 255;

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

// The history entries, oldest first. A symlink is no entry of ours, whatever its name: it is
// never pruned, so nothing it points to is removed.
std::vector<EntryName> HistoryEntries(const std::string& history) {
  std::vector<DirectoryEntry> listing;
  std::vector<EntryName> entries;
  if (!ListDirectory(history, listing)) return entries;
  for (const DirectoryEntry& item : listing) {
    if (!item.is_directory || item.is_symlink) continue;
    if (std::optional<EntryName> entry = ParseEntryName(item.name)) entries.push_back(*entry);
  }
  std::sort(entries.begin(), entries.end());
  return entries;
}

// A file of a backup state: a regular file of its own (no symlink, which could name any file of
// the user's), no temporary file of a writer that was cut off, and none larger than a run reads.
bool IsStateFile(const std::string& dir, const DirectoryEntry& item) {
  return item.is_regular_file && !item.is_symlink && !IsWriterTempName(item.name) &&
         FileSize(dir + "/" + item.name) <= kMaxFileBytes;
}

// The files of a backup state, as paths relative to its folder: its own and those of Includes/,
// sorted. False when the folder cannot be listed, or Includes/ is a symlink.
bool StateFiles(const std::string& dir, std::vector<std::string>& files,
                std::vector<FsFailure>& failures) {
  const auto failed = [&failures](const std::string& path) {
    failures.push_back({path, LastFsError()});
    return false;
  };
  files.clear();
  std::vector<DirectoryEntry> listing;
  if (!ListDirectory(dir, listing)) return failed(dir);
  bool has_includes = false;
  for (const DirectoryEntry& item : listing) {
    if (IsStateFile(dir, item)) files.push_back(item.name);
    if (item.name != kBackupIncludes) continue;
    if (item.is_symlink) {
      failures.push_back({dir + "/" + kBackupIncludes, FsError{kSymlinkRefused}});
      return false;
    }
    has_includes = item.is_directory;
  }
  const std::string includes = dir + "/" + kBackupIncludes;
  if (has_includes) {
    if (!ListDirectory(includes, listing)) return failed(includes);
    for (const DirectoryEntry& item : listing) {
      if (IsStateFile(includes, item)) {
        files.push_back(std::string(kBackupIncludes) + "/" + item.name);
      }
    }
  }
  std::sort(files.begin(), files.end());
  return true;
}

bool SameState(const std::string& dir, const std::vector<std::string>& files,
               const std::string& entry) {
  std::vector<std::string> kept;
  std::vector<FsFailure> ignored;
  if (!StateFiles(entry, kept, ignored) || kept != files) return false;
  return std::all_of(files.begin(), files.end(), [&](const std::string& file) {
    return SameFileBytes(dir + "/" + file, entry + "/" + file);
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

bool KeepBackupHistory(const std::string& backup_dir, std::vector<FsFailure>& failures,
                       std::string* entry) {
  std::vector<std::string> files;
  if (!StateFiles(backup_dir, files, failures)) return false;
  if (files.empty()) return true;
  const std::string history = backup_dir + "/" + kBackupHistory;
  if (!MakeOwnDirectory(history)) {
    failures.push_back({history, LastFsError()});
    return false;
  }
  std::vector<EntryName> entries = HistoryEntries(history);
  if (!entries.empty() && SameState(backup_dir, files, history + "/" + entries.back().name)) {
    if (entry != nullptr) *entry = history + "/" + entries.back().name;
    return true;
  }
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
  if (entry != nullptr) *entry = history + "/" + name;
  const size_t before = failures.size();
  RemoveOldEntries(history, failures);
  return failures.size() == before;
}

bool BackUpFiles(const std::string& backup_dir, const std::vector<std::string>& files,
                 std::vector<FsFailure>& failures) {
  if (!MakeOwnDirectory(backup_dir)) {
    failures.push_back({backup_dir, LastFsError()});
    return false;
  }
  // Copies of an earlier state that could not be kept are not overwritten.
  if (!KeepBackupHistory(backup_dir, failures)) return false;
  bool ok = true;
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
  const std::string tidy = LexicalPath(absolute_path);
  std::vector<std::string> steps;
  for (size_t from = 0; from <= tidy.size();) {
    size_t end = tidy.find('/', from);
    if (end == std::string::npos) end = tidy.size();
    if (end > from) steps.push_back(tidy.substr(from, end - from));
    from = end + 1;
  }
  // "_" leads every step and stands for nothing else, so the name reads back to one path.
  std::string name;
  for (const std::string& step : steps) {
    name += '_';
    for (const char c : step) {
      if (c == '%') {
        name += "%25";
      } else if (c == '_') {
        name += "%5F";
      } else if (c == ':') {
        name += "%3A";  // a drive's colon, which no Windows file name may hold
      } else {
        name += c;
      }
    }
  }
  if (name.size() <= kMaxNameBytes) return name;
  // Too long for a file name: the end of the path (where the file's own name is), after a hash
  // of the whole name that keeps it apart from every other.
  uint64_t hash = 14695981039346656037ull;  // FNV-1a
  for (const char c : name) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  char lead[24];
  std::snprintf(lead, sizeof lead, "%016llx~", static_cast<unsigned long long>(hash));
  return lead + name.substr(name.size() - (kMaxNameBytes - std::string_view(lead).size()));
}

bool BackUpIncludeFile(const std::string& backup_dir, const std::string& path) {
  const std::string absolute_path = AbsolutePath(path);
  const std::string includes = backup_dir + "/" + kBackupIncludes;
  return MakeOwnDirectory(backup_dir) && MakeOwnDirectory(includes) &&
         CopyRegularFile(absolute_path, includes + "/" + IncludeBackupName(absolute_path));
}

bool BackupState::Holds(const std::string& path) const {
  return everything || std::binary_search(files.begin(), files.end(), path);
}

std::string BackupState::WhyNotHeld(const std::string& path) const {
  for (const FsFailure& failure : failures) {
    if (failure.path == path) return failure.error.Reason();
  }
  return failures.empty() ? "not in the backup" : failures.front().error.Reason();
}

void NoteNoBackup(const std::string& file, const std::string& reason, RunLog& log) {
  log.RecordFailure({file, FileAction::kWrite, "no backup could be made: " + reason});
  log.WriteLog(U" -> Note: not updated, no backup could be made of " + FromUtf8(file) + U" / " +
               FromUtf8(reason));
}

}  // namespace corvane
