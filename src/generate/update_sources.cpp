#include "generate/update_sources.h"

#include <array>
#include <iterator>
#include <vector>

#include "analysis/error_text.h"
#include "analysis/include_file.h"
#include "generate/backup.h"
#include "generate/handlers.h"
#include "generate/rename_rules.h"
#include "platform/fs/fs.h"
#include "rename/constant_lists.h"

namespace corvane {
namespace {

constexpr char kBackupPattern[] = "*.pb*";

constexpr TextView kHash = U"#";
constexpr TextView kPrefixEnd = U"_";
constexpr TextView kNoTail = U"";
constexpr TextView kOpenWindow = U"Open_";
constexpr TextView kOpenCall = U"()";

// A handler file: its lines, the name prefixes of its procedures (the second may be empty) and the
// object kind whose handlers it holds.
struct HandlerFile {
  TextList SourceModel::*lines;
  TextView prefixes[2];
  int32_t kind;
};

const HandlerFile kHandlerFiles[] = {
    {&SourceModel::LinesEventMenu, {kEventMenuPrefix, U""}, kKindMenuItem},
    {&SourceModel::LinesEventGadget, {kEventGadgetPrefix, U""}, kKindGadget},
    {&SourceModel::LinesEventWindow, {kEventSizePrefix, kEventExitPrefix}, kKindWindow},
};

// One list of rules per handler file, in the order of kHandlerFiles.
using HandlerRules = std::array<RenameRules, std::size(kHandlerFiles)>;

void ApplyToHandlerFiles(SourceModel& model, const HandlerRules& rules) {
  for (size_t i = 0; i < rules.size(); ++i) rules[i].ApplyToLines(model.*kHandlerFiles[i].lines);
}

// Main.pb and the three handler files, in this order.
std::vector<TextList*> CodeLists(SourceModel& model) {
  return {&model.LinesMain, &model.LinesEventMenu, &model.LinesEventGadget,
          &model.LinesEventWindow};
}

void ApplyToCodeLists(SourceModel& model, const RenameRules& rules) {
  for (TextList* lines : CodeLists(model)) rules.ApplyToLines(*lines);
}

// "#" + Old + "_" of a window: the constants of its objects.
void AddConstantPrefix(RenameRules& rules, const ReplaceRecord& record) {
  rules.Add({kHash, record.Old, kPrefixEnd, record.New, Replace::kPlainPrefix});
}

// "#" + Old as a whole word.
void AddConstant(RenameRules& rules, const ReplaceRecord& record) {
  rules.Add({kHash, record.Old, kNoTail, record.New, Replace::kWholeWord});
}

// "Open_" + Old + "()" of a window.
void AddOpenCall(RenameRules& rules, const ReplaceRecord& record) {
  rules.Add({kOpenWindow, record.Old, kOpenCall, record.New, Replace::kWholeWord});
}

// A handler prefix + Old + "_" of a window: the handlers of its objects.
void AddHandlerPrefixes(RenameRules& rules, const HandlerFile& file, const ReplaceRecord& record) {
  for (TextView prefix : file.prefixes) {
    if (!prefix.empty())
      rules.Add({prefix, record.Old, kPrefixEnd, record.New, Replace::kPlainPrefix});
  }
}

// A handler prefix + Old as a whole word: the object's own handler.
void AddHandlerNames(RenameRules& rules, const HandlerFile& file, const ReplaceRecord& record) {
  for (TextView prefix : file.prefixes) {
    if (!prefix.empty()) rules.Add({prefix, record.Old, kNoTail, record.New, Replace::kWholeWord});
  }
}

// Prefixes, constants and open calls, in this order: what the include files receive.
RenameRules IncludeFileRules(const std::vector<ReplaceRecord>& records) {
  RenameRules rules;
  for (const ReplaceRecord& record : records) {
    if (record.Kind == kKindWindow) AddConstantPrefix(rules, record);
  }
  for (const ReplaceRecord& record : records) AddConstant(rules, record);
  for (const ReplaceRecord& record : records) {
    if (record.Kind == kKindWindow) AddOpenCall(rules, record);
  }
  return rules;
}

void UpdateIncludeFile(SourceModel& model, const Text& path, const RenameRules& rules,
                       RunLog& log) {
  TextFormat format = TextFormat::kNone;
  if (!ReadIncludeFile(model, path, log, &format)) return;
  const size_t count = rules.ApplyToLines(model.LinesInclude);
  if (count == 0) return;
  log.WriteLog(U" -> Update Includefile " + path + U" / Count Change: " +
               Decimal(static_cast<int64_t>(count)));
  // A file that had a byte order mark keeps one, so its characters read back the same.
  const std::string bytes =
      EncodeLines(model.LinesInclude, IncludeWriteEncoding(format, model.LinesInclude));
  if (!WriteFileAtomic(ToUtf8(path), bytes)) {
    log.RecordFailure({ToUtf8(path), FileAction::kWrite, LastFsError().Reason()});
    log.WriteLog(U" -> Error WriteFile " + path + U" / " + ErrorText(LastErrorCode()));
  }
}

}  // namespace

void MakeBackup(const std::string& project_dir, RunLog& log) {
  const std::string backup = project_dir + kBackupDirectory;
  CreateDirectory(backup);  // fails harmlessly when it exists already
  std::vector<FsFailure> failures;
  // The copies of the previous run go to the history before they are replaced.
  const bool kept = KeepBackupHistory(backup, failures);
  if (!CopyDirectory(project_dir, backup, kBackupPattern, &failures) || !kept) {
    log.WriteLog(U"- Error CopyDirectory");
  }
  for (const FsFailure& failure : failures) {
    log.RecordFailure({failure.path, FileAction::kBackUp, failure.error.Reason()});
  }
}

void UpdatePrefixes(SourceModel& model) {
  RenameRules main;
  HandlerRules handlers;
  for (const ReplaceRecord& record : model.ListReplace) {
    if (record.Kind != kKindWindow) continue;
    AddConstantPrefix(main, record);
    for (size_t i = 0; i < handlers.size(); ++i) {
      AddHandlerPrefixes(handlers[i], kHandlerFiles[i], record);
      AddConstantPrefix(handlers[i], record);
    }
  }
  main.ApplyToLines(model.LinesMain);
  ApplyToHandlerFiles(model, handlers);
}

void UpdateProcedures(SourceModel& model) {
  HandlerRules handlers;
  for (const ReplaceRecord& record : model.ListReplace) {
    for (size_t i = 0; i < handlers.size(); ++i) {
      if (record.Kind == kHandlerFiles[i].kind) {
        AddHandlerNames(handlers[i], kHandlerFiles[i], record);
      }
    }
  }
  ApplyToHandlerFiles(model, handlers);
}

void UpdateConstants(SourceModel& model) {
  RenameRules rules;
  for (const ReplaceRecord& record : model.ListReplace) AddConstant(rules, record);
  ApplyToCodeLists(model, rules);
}

void UpdateOpenWindow(SourceModel& model) {
  RenameRules rules;
  for (const ReplaceRecord& record : model.ListReplace) {
    if (record.Kind == kKindWindow) AddOpenCall(rules, record);
  }
  ApplyToCodeLists(model, rules);
}

void UpdateIncludeFiles(SourceModel& model, RunLog& log) {
  const RenameRules rules = IncludeFileRules(model.ListReplace);
  // Every file is read even without renames: the read creates a missing include file.
  for (const Text& path : model.ListIncludeFile) UpdateIncludeFile(model, path, rules, log);
}

}  // namespace corvane
