// Several files replaced as one unit (the migration to constants changes the forms and the user's
// files together; a mix of both does not compile). Every old and every new content is first
// written and flushed into Backup/Migration/, beside a small record that lists the files with a
// size and hash of both contents; then the files are replaced one after another in the order
// given, each marked done in the record. A failure puts back the files already replaced. A process
// killed midway leaves the record behind, and the next run completes the unit or rolls it back
// (RecoverUnit) before it reads or backs up anything.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/fs/fs.h"

namespace corvane {

// The folder under Backup/ that holds the record and the staged contents while a unit runs.
inline constexpr char kUnitDirectory[] = "Migration";

struct UnitFile {
  std::string path;       // absolute; symlinks are followed when it is written
  std::string old_bytes;  // as read; the file must still hold them when it is replaced
  std::string new_bytes;
};

enum class UnitStatus {
  kDone,         // every file replaced
  kNotStaged,    // the contents could not be staged in the backup; nothing was replaced
  kChanged,      // `failure.path` changed since it was read; the files before it are put back
  kWriteFailed,  // `failure.path` could not be written; the files before it are put back
};

struct UnitResult {
  UnitStatus status = UnitStatus::kDone;
  std::vector<std::string> replaced;  // the files that now hold their new contents, in order
  FsFailure failure;                  // what stopped the unit
  // After a failure: the files that could not be put back (changed meanwhile, or the write
  // failed). When one failed to be written, the record stays and the next run finishes the job.
  std::vector<FsFailure> not_put_back;
  // Done, but the record could not be removed (the next run removes it, saying so).
  std::vector<FsFailure> cleanup;
};

// Replaces `files` (in this order) as one unit, with the record in `backup_dir`/Migration/. The
// caller holds the project's lock, has made `backup_dir` and recovered any earlier unit.
UnitResult ReplaceAsOneUnit(const std::string& backup_dir, const std::vector<UnitFile>& files);

// True when `backup_dir` holds the record of a unit that did not end (a killed run).
bool UnitUnfinished(const std::string& backup_dir);

enum class RecoveryOutcome {
  kNone,        // no unit was left unfinished
  kCompleted,   // every file now holds its new content
  kRolledBack,  // every file holds its content from before the unit again
  kFailed,      // the record could not be read, or a file could not be written: it stays
};

struct Recovery {
  RecoveryOutcome outcome = RecoveryOutcome::kNone;
  std::vector<std::string> files;          // the unit's files
  std::vector<std::string> left_as_saved;  // changed by someone since the kill: left alone
  std::vector<FsFailure> failures;         // for kFailed
  // For kFailed: files the record names that the caller may not write (outside the project).
  std::vector<std::string> outside;
};

// Whether a recovery may write the file at a path; every file when not given.
using MayWrite = std::function<bool(const std::string&)>;

// Completes or rolls back an unfinished unit in `backup_dir`: completed when a file already
// replaced has been edited since (its edit is kept) or every file is replaced, rolled back
// otherwise. A file that holds neither its old nor its new content is never touched. A record that
// names a file `may_write` refuses (a project from elsewhere can ship one) changes nothing: the
// recovery fails with that file in `outside`. The caller holds the project's lock.
Recovery RecoverUnit(const std::string& backup_dir, const MayWrite& may_write = nullptr);

// The log lines that say what a recovery did (" -> Note: ..."); none when there was nothing to do.
std::vector<std::string> RecoveryNotes(const Recovery& recovery);

// The message for a command that changes nothing (a dry run, report) on a project whose unit
// did not end: it tells to run `migrate`.
std::string UnfinishedUnitMessage(const std::string& project_dir);

}  // namespace corvane
