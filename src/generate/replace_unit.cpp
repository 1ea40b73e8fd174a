/*
 * Replaces a group of files as one unit that a later run can finish or undo after an interruption.
 * ReplaceAsOneUnit stages each file's old and new bytes, plus a record of their stamps, in a
 * folder under the backup directory. It then overwrites the files in order, rewriting the record
 * with a done mark after each one, and puts back what it replaced when a step fails. The record is
 * the state shared across runs: while it exists UnitUnfinished reports true, and RecoverUnit reads
 * it to carry the unit forward or back. RecoveryNotes and UnfinishedUnitMessage turn the outcome
 * into text for the user.
 */
#include "generate/replace_unit.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace corvane {
namespace {

constexpr char kRecordName[] = "record";
// ParseRecord rejects any text whose first line differs from this, so changing it makes records
// left by earlier runs unreadable.
constexpr char kRecordHead[] = "corvane replace unit 1";

// One file of the record: where it is, the stamps of its two contents, whether it was replaced.
struct Entry {
  std::string path;
  FileStamp old_stamp;
  FileStamp new_stamp;
  // Set once the file holds its new bytes; RecordText writes it as a "done <index>" line.
  bool done = false;
};

std::string UnitDir(const std::string& backup_dir) { return backup_dir + "/" + kUnitDirectory; }
std::string RecordPath(const std::string& dir) { return dir + "/" + kRecordName; }
// Staged copies are named by content and position, e.g. "new-2" for the new bytes of the third
// file, matching that entry's place in the record.
std::string StagedPath(const std::string& dir, const char* which, size_t index) {
  return dir + "/" + which + "-" + std::to_string(index);
}

// A path on one line of the record: "%", CR and LF escaped.
std::string Escape(const std::string& path) {
  std::string out;
  for (const char c : path) {
    // "%" is escaped too so that Unescape can tell a literal percent from a code: "a%b" becomes
    // "a%25b", and a line break becomes "%0A".
    if (c == '%') {
      out += "%25";
    } else if (c == '\n') {
      out += "%0A";
    } else if (c == '\r') {
      out += "%0D";
    } else {
      out += c;
    }
  }
  return out;
}

bool Unescape(const std::string& text, std::string& path) {
  path.clear();
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      path += text[i];
      continue;
    }
    // A "%" needs two more characters. Any code other than 25, 0A or 0D, or a cut-off one, makes
    // the whole record unreadable.
    if (i + 2 >= text.size()) return false;
    const std::string code = text.substr(i + 1, 2);
    if (code == "25") {
      path += '%';
    } else if (code == "0A") {
      path += '\n';
    } else if (code == "0D") {
      path += '\r';
    } else {
      return false;
    }
    i += 2;
  }
  return true;
}

std::string RecordText(const std::vector<Entry>& entries) {
  std::string text = std::string(kRecordHead) + "\n";
  char numbers[128];
  for (const Entry& entry : entries) {
    // Each file line reads "file <old size> <old hash> <new size> <new hash> <path>", with each
    // hash as 16 hex digits. The path goes last, so any spaces it holds need no escaping.
    std::snprintf(numbers, sizeof numbers, "file %lld %016llx %lld %016llx ",
                  static_cast<long long>(entry.old_stamp.size),
                  static_cast<unsigned long long>(entry.old_stamp.hash),
                  static_cast<long long>(entry.new_stamp.size),
                  static_cast<unsigned long long>(entry.new_stamp.hash));
    text += numbers + Escape(entry.path) + "\n";
  }
  // Done marks follow all file lines. ParseRecord only accepts a done index of a file line it has
  // already read, so every mark is found.
  for (size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].done) text += "done " + std::to_string(i) + "\n";
  }
  return text;
}

bool ParseStamp(std::istringstream& in, FileStamp& stamp) {
  long long size = 0;
  std::string hash;
  // A negative size, or a hash of any length other than 16 characters, fails the parse.
  if (!(in >> size >> hash) || size < 0 || hash.size() != 16) return false;
  char* end = nullptr;
  stamp = {size, std::strtoull(hash.c_str(), &end, 16)};
  // strtoull must consume all 16 characters; a non-hex character stops it early and the stamp is
  // rejected.
  return end == hash.c_str() + hash.size();
}

bool ParseRecord(const std::string& text, std::vector<Entry>& entries) {
  std::istringstream lines(text);
  std::string line;
  if (!std::getline(lines, line) || line != kRecordHead) return false;
  while (std::getline(lines, line)) {
    std::istringstream in(line);
    std::string word;
    in >> word;
    if (word == "file") {
      Entry entry;
      if (!ParseStamp(in, entry.old_stamp) || !ParseStamp(in, entry.new_stamp)) return false;
      std::string rest;
      std::getline(in, rest);
      // What follows the second stamp must be the separating space and then a path of at least one
      // character.
      if (rest.size() < 2 || rest[0] != ' ' || !Unescape(rest.substr(1), entry.path)) return false;
      entries.push_back(std::move(entry));
    } else if (word == "done") {
      size_t index = 0;
      if (!(in >> index) || index >= entries.size()) return false;
      entries[index].done = true;
    } else {
      return false;
    }
  }
  // A record that names no file counts as unreadable, so RecoverUnit reports it as a failure.
  return !entries.empty();
}

// A file of the unit's folder: never written through a symlink.
bool WriteOwn(const std::string& path, const std::string& bytes) {
  return WriteFileAtomicStream(
      path, [&bytes](const ByteSink& sink) { return sink(bytes); }, WriteTarget::kNoLink);
}

// The record goes first: a folder without one holds nothing a later run must act on.
bool RemoveUnit(const std::string& dir, std::vector<FsFailure>& failures) {
  // A missing record is no failure here; only then is the folder itself removed.
  if (!RemoveTree(RecordPath(dir)) && !LastFsError().missing()) {
    failures.push_back({RecordPath(dir), LastFsError()});
    return false;
  }
  if (!RemoveTree(dir)) {
    failures.push_back({dir, LastFsError()});
    return false;
  }
  return true;
}

// Puts back the old contents of the files replaced so far, last first; a file that no longer
// holds its new content was changed by someone else and is left as it is.
void PutBack(const std::string& dir, const std::vector<UnitFile>& files, UnitResult& result) {
  // Set only when writing old bytes back fails. That keeps the record for RecoverUnit, while a
  // file someone else changed does not keep it.
  bool keep_record = false;
  while (!result.replaced.empty()) {
    // Relies on `replaced` holding the paths of files 0, 1, ... in order, as ReplaceAsOneUnit
    // pushes them, so its size minus one indexes `files`.
    const size_t index = result.replaced.size() - 1;
    const UnitFile& file = files[index];
    if (!FileStillHolds(file.path, file.new_bytes)) {
      // An FsError without a code marks a file changed by someone else, as opposed to a failed
      // write.
      result.not_put_back.push_back({file.path, FsError{}});
    } else if (!WriteFileAtomic(file.path, file.old_bytes)) {
      result.not_put_back.push_back({file.path, LastFsError()});
      keep_record = true;
    }
    result.replaced.pop_back();
  }
  std::vector<FsFailure> ignored;
  if (!keep_record) RemoveUnit(dir, ignored);
}

enum class Holds { kOld, kNew, kOther };

Holds WhatItHolds(const Entry& entry) {
  // New is tested first, so a file whose old and new stamps are equal counts as holding its new
  // content.
  if (FileStillHolds(entry.path, entry.new_stamp)) return Holds::kNew;
  if (FileStillHolds(entry.path, entry.old_stamp)) return Holds::kOld;
  return Holds::kOther;
}

// Writes the staged content `which` of entry `index` over its file.
bool WriteStaged(const std::string& dir, const char* which, size_t index, const Entry& entry,
                 const FileStamp& stamp, Recovery& recovery) {
  const std::string staged = StagedPath(dir, which, index);
  std::string bytes;
  if (!ReadFileBytes(staged, bytes)) {
    recovery.failures.push_back({staged, LastFsError()});
    return false;
  }
  // The staged copy must match the stamp in the record, or its file is not written.
  if (StampOf(bytes) != stamp) {
    recovery.failures.push_back({staged, FsError{}});
    return false;
  }
  if (!WriteFileAtomic(entry.path, bytes)) {
    recovery.failures.push_back({entry.path, LastFsError()});
    return false;
  }
  return true;
}

std::string Joined(const std::vector<std::string>& paths) {
  std::string text;
  for (const std::string& path : paths) text += (text.empty() ? "" : ", ") + path;
  return text;
}

// The reason of a failure; a staged copy without an error code did not hold what the record says.
std::string ReasonOf(const FsFailure& failure) {
  return failure.error.code == 0 ? "it does not hold what the record says" : failure.error.Reason();
}

}  // namespace

UnitResult ReplaceAsOneUnit(const std::string& backup_dir, const std::vector<UnitFile>& files) {
  UnitResult result;
  const std::string dir = UnitDir(backup_dir);
  const auto not_staged = [&](const std::string& path) {
    result.status = UnitStatus::kNotStaged;
    result.failure = {path, LastFsError()};
    RemoveTree(dir);
    return result;
  };
  // What a staging cut off before its record left behind.
  if (FileSize(dir) != kPathMissing) RemoveTree(dir);
  if (!MakeOwnDirectory(dir)) return not_staged(dir);
  std::vector<Entry> entries;
  for (size_t i = 0; i < files.size(); ++i) {
    entries.push_back({files[i].path, StampOf(files[i].old_bytes), StampOf(files[i].new_bytes)});
    // Both copies of every file are written before the record, so a record only exists once all
    // staging is complete.
    for (const auto& [which, bytes] :
         {std::pair{"old", &files[i].old_bytes}, std::pair{"new", &files[i].new_bytes}}) {
      if (!WriteOwn(StagedPath(dir, which, i), *bytes))
        return not_staged(StagedPath(dir, which, i));
    }
  }
  // Until this write succeeds, a cut-off run leaves a folder without a record, which the next call
  // and RecoverUnit simply remove.
  if (!WriteOwn(RecordPath(dir), RecordText(entries))) return not_staged(RecordPath(dir));

  for (size_t i = 0; i < files.size(); ++i) {
    const UnitFile& file = files[i];
    // Each file is checked against its old bytes just before it is overwritten, so a file edited
    // since the caller read it stops the unit.
    if (!FileStillHolds(file.path, file.old_bytes)) {
      result.status = UnitStatus::kChanged;
      result.failure = {file.path, FsError{}};
    } else if (!WriteFileAtomic(file.path, file.new_bytes)) {
      result.status = UnitStatus::kWriteFailed;
      result.failure = {file.path, LastFsError()};
    } else {
      result.replaced.push_back(file.path);
      entries[i].done = true;
      // The record is rewritten after every replacement, so a cut-off leaves done marks that match
      // the files already written.
      if (!WriteOwn(RecordPath(dir), RecordText(entries))) {
        result.status = UnitStatus::kWriteFailed;
        result.failure = {RecordPath(dir), LastFsError()};
      }
    }
    // Any failure stops the loop and undoes the files replaced so far. When only the record write
    // failed, that includes the file just written.
    if (result.status != UnitStatus::kDone) {
      PutBack(dir, files, result);
      return result;
    }
  }
  // Every file is replaced by now; failures to remove the folder go only into `cleanup`.
  RemoveUnit(dir, result.cleanup);
  return result;
}

bool UnitUnfinished(const std::string& backup_dir) {
  // Tests the record, not the folder: a folder without a record is left over from cut-off staging
  // and holds nothing unfinished.
  return FileSize(RecordPath(UnitDir(backup_dir))) != kPathMissing;
}

Recovery RecoverUnit(const std::string& backup_dir, const MayWrite& may_write) {
  Recovery recovery;
  const std::string dir = UnitDir(backup_dir);
  if (FileSize(dir) == kPathMissing) return recovery;
  std::string text;
  if (!ReadFileBytes(RecordPath(dir), text)) {
    if (LastFsError().missing()) {
      // Staging was cut off before the record: no file was replaced.
      RemoveTree(dir);
      return recovery;
    }
    recovery.outcome = RecoveryOutcome::kFailed;
    recovery.failures.push_back({RecordPath(dir), LastFsError()});
    return recovery;
  }
  std::vector<Entry> entries;
  if (!ParseRecord(text, entries)) {
    recovery.outcome = RecoveryOutcome::kFailed;
    recovery.failures.push_back({RecordPath(dir), FsError{}});
    return recovery;
  }
  for (const Entry& entry : entries) {
    // If `may_write` refuses any path, nothing is written and the record stays.
    if (may_write && !may_write(entry.path)) recovery.outside.push_back(entry.path);
  }
  if (!recovery.outside.empty()) {
    recovery.outcome = RecoveryOutcome::kFailed;
    return recovery;
  }
  std::vector<Holds> holds;
  bool edited_after_replace = false;
  bool any_old = false;
  for (const Entry& entry : entries) {
    recovery.files.push_back(entry.path);
    holds.push_back(WhatItHolds(entry));
    if (holds.back() == Holds::kOther) {
      recovery.left_as_saved.push_back(entry.path);
      // Only a file marked done and holding other content forces going forward. A file not yet
      // done that holds other content is simply left as saved.
      edited_after_replace = edited_after_replace || entry.done;
    }
    any_old = any_old || holds.back() == Holds::kOld;
  }
  // Forward when a replaced file has been edited since (rolling back would leave that edit among
  // old files), or nothing is left to do; back otherwise, as if the unit had never started.
  const bool forward = edited_after_replace || !any_old;
  // Example: file 0 is done and holds new, files 1 and 2 hold old. There is no edit and any_old is
  // true, so the unit goes back and file 0 gets old-0. Had file 0 been edited, it would go
  // forward: files 1 and 2 get new-1 and new-2, and file 0 stays as saved.
  recovery.outcome = forward ? RecoveryOutcome::kCompleted : RecoveryOutcome::kRolledBack;
  for (size_t n = 0; n < entries.size(); ++n) {
    // Rolling back visits the entries last first, as PutBack does: with three entries, forward
    // visits 0, 1, 2 and back visits 2, 1, 0.
    const size_t i = forward ? n : entries.size() - 1 - n;
    if (forward && holds[i] == Holds::kOld) {
      WriteStaged(dir, "new", i, entries[i], entries[i].new_stamp, recovery);
    } else if (!forward && holds[i] == Holds::kNew) {
      WriteStaged(dir, "old", i, entries[i], entries[i].old_stamp, recovery);
    }
  }
  // The record is removed only when every write succeeded. Any failure keeps it for the next run
  // and turns the outcome into kFailed.
  if (recovery.failures.empty()) RemoveUnit(dir, recovery.failures);
  if (!recovery.failures.empty()) recovery.outcome = RecoveryOutcome::kFailed;
  return recovery;
}

std::vector<std::string> RecoveryNotes(const Recovery& recovery) {
  std::vector<std::string> notes;
  const std::string earlier =
      " -> Note: the migration to constants that an earlier run left unfinished ";
  switch (recovery.outcome) {
    case RecoveryOutcome::kNone:
      return notes;
    case RecoveryOutcome::kCompleted:
      notes.push_back(earlier + "is completed: " + Joined(recovery.files));
      break;
    case RecoveryOutcome::kRolledBack:
      notes.push_back(earlier + "is rolled back: " + Joined(recovery.files) +
                      " are as they were before it");
      break;
    case RecoveryOutcome::kFailed:
      for (const FsFailure& failure : recovery.failures) {
        notes.push_back(earlier + "could not be finished: " + failure.path + ": " +
                        ReasonOf(failure) + "; its record stays for the next run");
      }
      for (const std::string& path : recovery.outside) {
        notes.push_back(" -> Note: not updated, " + path +
                        " is outside the project; the record of an unfinished migration in " +
                        "Backup/ names it, and nothing is changed");
      }
      break;
  }
  // These notes are added for every outcome, after the outcome's own notes.
  for (const std::string& path : recovery.left_as_saved) {
    notes.push_back(" -> Note: not updated, " + path +
                    " changed after the migration was cut off; it stays as it was saved");
  }
  return notes;
}

std::string UnfinishedUnitMessage(const std::string& project_dir) {
  return "a migration to constants of " + project_dir +
         " was cut off; nothing was changed: run \"corvane-cli migrate\" on the project to "
         "complete it or roll it back";
}

}  // namespace corvane
