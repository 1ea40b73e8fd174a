#include "generate/update_sources.h"

#include <algorithm>
#include <unordered_set>
#include <vector>

#include "analysis/error_text.h"
#include "analysis/include_file.h"
#include "generate/backup.h"
#include "generate/handlers.h"
#include "generate/rename_rules.h"
#include "generate/write_files.h"
#include "platform/fs/fs.h"
#include "platform/fs/path.h"
#include "platform/fs/write_sink.h"
#include "rename/constant_lists.h"

namespace corvane {
namespace {

constexpr TextView kHash = U"#";
constexpr TextView kPrefixEnd = U"_";
constexpr TextView kNoTail = U"";
constexpr TextView kOpenWindow = U"Open_";

// The name prefixes of the handler procedures of a kind of object (the second may be empty).
struct HandlerNames {
  int32_t kind;
  TextView prefixes[2];
};

const HandlerNames kHandlerNames[] = {
    {kKindMenuItem, {kEventMenuPrefix, U""}},
    {kKindGadget, {kEventGadgetPrefix, U""}},
    {kKindWindow, {kEventSizePrefix, kEventExitPrefix}},
};

// The lists of the run's code that a rename reaches: Main.pb and the three handler files, each
// with the comment block kept at its end.
std::vector<TextList*> CodeLists(SourceModel& model) {
  return {&model.LinesMain,        &model.LinesEventMenu,  &model.TailEventMenu,
          &model.LinesEventGadget, &model.TailEventGadget, &model.LinesEventWindow,
          &model.TailEventWindow};
}

void ApplyToCodeLists(SourceModel& model, const RenameRules& rules) {
  for (TextList* lines : CodeLists(model)) rules.ApplyToLines(*lines);
}

// For each window record, the old window names that begin with its Old + "_" (letter case
// ignored): names after such a prefix are that other window's, not the renamed one's.
std::vector<std::vector<Text>> ForeignWindowNames(const SourceModel& model) {
  std::vector<std::vector<Text>> foreign(model.ListReplace.size());
  for (size_t i = 0; i < model.ListReplace.size(); ++i) {
    const ReplaceRecord& record = model.ListReplace[i];
    if (record.Kind != kKindWindow) continue;
    const Text prefix = UpperCase(record.Old + Text(kPrefixEnd));
    for (const Line& stored : model.ListOldWindowID) {
      Text window = stored.text();
      if (UpperCase(window).starts_with(prefix)) foreign[i].push_back(std::move(window));
    }
  }
  return foreign;
}

// The names of the last run of every kind, upper case, when a window record's new name begins
// with its old name + "_": only such a rename can meet its own result again.
std::unordered_set<Text> OldNamesIfNeeded(const SourceModel& model) {
  std::unordered_set<Text> names;
  const bool needed =
      std::any_of(model.ListReplace.begin(), model.ListReplace.end(), [](const ReplaceRecord& r) {
        return r.Kind == kKindWindow &&
               UpperCase(r.New).starts_with(UpperCase(r.Old + Text(kPrefixEnd)));
      });
  if (!needed) return names;
  for (const LineList* list :
       {&model.ListOldWindowID, &model.ListOldMenuID, &model.ListOldMenuItemID,
        &model.ListOldStatusBarID, &model.ListOldToolBarID, &model.ListOldGadgetID}) {
    for (const Line& name : *list) names.insert(UpperCase(name.text()));
  }
  return names;
}

// The rules of the passes, built once for a run's records.
class RunRules {
 public:
  explicit RunRules(const SourceModel& model)
      : records_(model.ListReplace),
        foreign_(ForeignWindowNames(model)),
        old_names_(OldNamesIfNeeded(model)) {}

  // Window renames: the handler-name prefixes and "#" + Old + "_" of the window's objects.
  void AddPrefixes(RenameRules& rules) const {
    for (size_t i = 0; i < records_.size(); ++i) {
      const ReplaceRecord& record = records_[i];
      if (record.Kind != kKindWindow) continue;
      for (const HandlerNames& names : kHandlerNames) {
        for (TextView prefix : names.prefixes) {
          if (!prefix.empty()) AddPrefix(rules, prefix, i);
        }
      }
      AddPrefix(rules, kHash, i);
    }
  }

  // The handler procedure names of renamed menu items, gadgets and windows, as whole words.
  void AddProcedures(RenameRules& rules) const {
    for (const ReplaceRecord& record : records_) {
      for (const HandlerNames& names : kHandlerNames) {
        if (record.Kind != names.kind) continue;
        for (TextView prefix : names.prefixes) {
          if (!prefix.empty()) AddWord(rules, prefix, record);
        }
      }
    }
  }

  // "#" + Old as a whole word, for every record.
  void AddConstants(RenameRules& rules) const {
    for (const ReplaceRecord& record : records_) AddWord(rules, kHash, record);
  }

  // "Open_" + Old of renamed windows as a whole word: the call, whatever its arguments.
  void AddOpenCalls(RenameRules& rules) const {
    for (const ReplaceRecord& record : records_) {
      if (record.Kind == kKindWindow) AddWord(rules, kOpenWindow, record);
    }
  }

 private:
  void AddPrefix(RenameRules& rules, TextView lead, size_t record) const {
    rules.Add({lead, records_[record].Old, kPrefixEnd, records_[record].New, Replace::kPlainPrefix,
               &foreign_[record], &old_names_});
  }
  static void AddWord(RenameRules& rules, TextView lead, const ReplaceRecord& record) {
    rules.Add({lead, record.Old, kNoTail, record.New, Replace::kWholeWord});
  }

  const std::vector<ReplaceRecord>& records_;
  std::vector<std::vector<Text>> foreign_;
  std::unordered_set<Text> old_names_;
};

// Prefixes, procedures, constants and open calls, in this order: what the include files receive.
RenameRules IncludeFileRules(const RunRules& run) {
  RenameRules rules;
  run.AddPrefixes(rules);
  run.AddProcedures(rules);
  run.AddConstants(rules);
  run.AddOpenCalls(rules);
  return rules;
}

// Whether the "*.pb*" copy of MakeBackup holds the file at `path`: a file directly in the
// project directory whose name matches.
bool InProjectBackup(const std::string& path, const std::string& project_dir) {
  return DirectoryPart(path) == project_dir && WildcardMatch(kBackupPattern, FilePart(path));
}

// A file outside the "*.pb*" copy is copied to Backup/Includes/ before it is changed; false (with
// the failure recorded and a note) when its backup did not succeed, and the file must then stay as
// it is.
bool BackUpBeforeRewrite(const std::string& file, const std::string& project_dir,
                         const BackupState* backup, RunLog& log) {
  if (backup != nullptr && backup->everything) return true;
  std::string reason;
  if (InProjectBackup(file, project_dir)) {
    if (backup == nullptr || backup->Holds(file)) return true;
    reason = backup->WhyNotHeld(file);
  } else {
    if (BackUpIncludeFile(project_dir + kBackupDirectory, file)) return true;
    reason = LastFsError().Reason();
  }
  NoteNoBackup(file, reason, log);
  return false;
}

void UpdateIncludeFile(SourceModel& model, const Text& path, const std::string& project_dir,
                       const RenameRules& rules, const BackupState* backup,
                       const WriteBoundary* boundary, RunLog& log) {
  TextFormat format = TextFormat::kNone;
  FileStamp read;
  if (!ReadIncludeFile(model, path, project_dir, log, &format, &read)) return;
  const size_t count = rules.ApplyToLinesCountingRules(model.LinesInclude);
  if (count == 0) return;
  log.WriteLog(U" -> Update Includefile " + path + U" / Count Change: " +
               Decimal(static_cast<int64_t>(count)));
  const std::string file = ToUtf8(path);
  if (boundary != nullptr && !boundary->MayWrite(file)) {
    NoteOutsideProject(file, /*missing=*/false, log);
    return;
  }
  if (!BackUpBeforeRewrite(file, project_dir, backup, log)) return;
  // A file that had a byte order mark keeps one, so its characters read back the same.
  const std::string bytes =
      EncodeLines(model.LinesInclude, IncludeWriteEncoding(format, model.LinesInclude));
  // Another run or the user's editor may have saved the file since it was read: that save wins.
  const Replacement done = ReplaceIfStillAsRead(
      file, &read, [&bytes](const ByteSink& sink) { return sink(bytes); },
      WriteTarget::kFollowLink);
  if (done == Replacement::kChanged) {
    LeaveNotUpdated(log, file, kChangedDuringRun);
  } else if (done == Replacement::kFailed) {
    log.RecordFailure({file, FileAction::kWrite, LastFsError().Reason()});
    log.WriteLog(U" -> Error WriteFile " + path + U" / " + ErrorText(LastErrorCode()));
  }
}

}  // namespace

BackupState MakeBackup(const std::string& project_dir, RunLog& log) {
  BackupState state;
  // Changes that are only recorded (a dry run) need no backup.
  if (!CurrentWrites().ReachesDisk()) {
    state.everything = true;
    return state;
  }
  const std::string backup = project_dir + kBackupDirectory;
  CopyReport report;
  bool ok = MakeOwnDirectory(backup);
  if (!ok) state.failures.push_back({backup, LastFsError()});
  // The copies of the previous run go to the history before they are replaced; copies that could
  // not be kept there are not replaced.
  ok = ok && KeepBackupHistory(backup, state.failures);
  ok = ok && CopyDirectory(project_dir, backup, kBackupPattern, report);
  state.failures.insert(state.failures.end(), report.failed.begin(), report.failed.end());
  if (!ok || !state.failures.empty()) log.WriteLog(U"- Error CopyDirectory");
  for (const FsFailure& skipped : report.skipped) {
    log.WriteLog(U" -> Note: " + FromUtf8(skipped.path) + U" not backed up (" +
                 FromUtf8(skipped.error.Reason()) + U"), as no run reads it");
  }
  for (const FsFailure& failure : state.failures) {
    // A symlink in the backup, or one of its folders that cannot be made or written, is a place
    // the run cannot write to; any other failure is a file that could not be backed up.
    const bool place = failure.error.code == kSymlinkRefused || failure.path == backup ||
                       failure.path == backup + "/" + kBackupHistory ||
                       failure.path == backup + "/" + kBackupIncludes;
    log.RecordFailure(
        {failure.path, place ? FileAction::kWrite : FileAction::kBackUp, failure.error.Reason()});
  }
  for (const std::string& name : report.copied) state.files.push_back(project_dir + name);
  std::sort(state.files.begin(), state.files.end());
  return state;
}

void UpdatePrefixes(SourceModel& model) {
  RenameRules rules;
  const RunRules run(model);  // holds the names the rules look up
  run.AddPrefixes(rules);
  ApplyToCodeLists(model, rules);
}

void UpdateProcedures(SourceModel& model) {
  RenameRules rules;
  RunRules(model).AddProcedures(rules);
  ApplyToCodeLists(model, rules);
}

void UpdateConstants(SourceModel& model) {
  RenameRules rules;
  RunRules(model).AddConstants(rules);
  ApplyToCodeLists(model, rules);
}

void UpdateOpenWindow(SourceModel& model) {
  RenameRules rules;
  RunRules(model).AddOpenCalls(rules);
  ApplyToCodeLists(model, rules);
}

void UpdateIncludeFiles(SourceModel& model, const std::string& project_dir, RunLog& log,
                        const BackupState* backup, const WriteBoundary* boundary) {
  const RunRules run(model);
  const RenameRules rules = IncludeFileRules(run);
  // Every file is read even without renames: the read creates a missing include file.
  for (const Text& path : model.ListIncludeFile) {
    UpdateIncludeFile(model, path, project_dir, rules, backup, boundary, log);
  }
}

}  // namespace corvane
