/*
 * Converts the project's #PB_Any forms to constants from the GUI. ConvertForms takes the project
 * directory's lock, first completes or rolls back a conversion a killed process left behind, then
 * has MigrateProject plan the change over the common files listed in the main window. A plan that
 * cannot be carried out (an error, nothing found, a read-only file, files outside the allowed
 * folders) ends with a box before the German question is built. On Yes, WriteMigration writes the
 * files, and the log gets a line per file written, per file not put back and per use left by hand.
 * Failures go both to the log, with the " -> Note: " prefix, and to a box.
 */
#include "app/convert_forms.h"

#include <string>
#include <vector>

#include "analysis/generation_run.h"
#include "analysis/write_boundary.h"
#include "app/application.h"
#include "app/main_window.h"
#include "app/numbers.h"
#include "dialogs/info_licence.h"
#include "generate/backup.h"
#include "migrate/migrate_project.h"
#include "platform/fs/fs.h"
#include "project/outside_folders.h"
#include "project/project_commands.h"
#include "project/project_file.h"

namespace corvane {

namespace {

constexpr TextView kErrorTitle = U"Error";
constexpr TextView kNote = U" -> Note: ";
// File lists in the question are cut after this many names; the log names every file.
constexpr size_t kNamesShown = 8;

// The German singular and plural for one object kind; a kind without an entry in kKindWords is
// left out of the count text.
struct KindWords {
  PbAnyKind kind;
  TextView one;
  TextView many;
};

constexpr KindWords kKindWords[] = {
    {PbAnyKind::kWindow, U"Fenster", U"Fenster"},
    {PbAnyKind::kGadget, U"Gadget", U"Gadgets"},
    {PbAnyKind::kMenu, U"Menü", U"Menüs"},
    {PbAnyKind::kToolBar, U"Toolbar", U"Toolbars"},
    {PbAnyKind::kStatusBar, U"Statusleiste", U"Statusleisten"},
    {PbAnyKind::kFont, U"Schrift", U"Schriften"},
};

// "1 Fenster, 2 Gadgets"
Text GermanCountText(const std::vector<PbAnyObject>& objects) {
  Text text;
  // The order comes from CountByKind; the comma goes in only once text holds something, so counts
  // window 1 and gadget 2 give "1 Fenster, 2 Gadgets".
  for (const auto& [kind, count] : CountByKind(objects)) {
    for (const KindWords& words : kKindWords) {
      if (words.kind != kind) continue;
      if (!text.empty()) text += U", ";
      text +=
          Decimal(static_cast<int64_t>(count)) + U" " + Text(count == 1 ? words.one : words.many);
    }
  }
  return text;
}

// A path as the question shows it: relative to the project directory when inside it.
Text ShownPath(const std::string& path, const std::string& project_dir) {
  // A plain prefix cut: with project_dir "/p/", "/p/Forms/a.pbf" shows as "Forms/a.pbf", while a
  // path elsewhere is shown whole.
  return FromUtf8(path.starts_with(project_dir) ? path.substr(project_dir.size()) : path);
}

// One name a line, indented; the names past kNamesShown are counted.
Text ShownPaths(const std::vector<std::string>& paths, const std::string& project_dir) {
  Text text;
  // At most kNamesShown lines: 11 paths give 8 names and then "und 3 weitere".
  for (size_t i = 0; i < paths.size() && i < kNamesShown; ++i) {
    text += U"  " + ShownPath(paths[i], project_dir) + U"\n";
  }
  if (paths.size() > kNamesShown) {
    text += U"  und " + Decimal(static_cast<int64_t>(paths.size() - kNamesShown)) + U" weitere\n";
  }
  return text;
}

// The common files that create objects with #PB_Any, in project order.
std::vector<std::string> FormFiles(const ProjectMigration& migration,
                                   const std::vector<std::string>& common) {
  // used is indexed by object.file, an index into common; an index outside common is skipped, and
  // a file creating many objects is listed once.
  std::vector<bool> used(common.size(), false);
  for (const PbAnyObject& object : migration.objects) {
    if (object.file < common.size()) used[object.file] = true;
  }
  std::vector<std::string> forms;
  for (size_t i = 0; i < common.size(); ++i) {
    if (used[i]) forms.push_back(common[i]);
  }
  return forms;
}

// Each paragraph is one line, which the box wraps to its own width: broken by hand as well, it
// would be wrapped twice and come out ragged. Lists keep one name a line.
Text Question(const ProjectMigration& migration, const std::vector<std::string>& common,
              const std::string& project_dir) {
  // front() needs at least one object; ConvertForms only builds the question after checking
  // objects is not empty. The first object is the example of a variable becoming a constant.
  const PbAnyObject& first = migration.objects.front();
  std::vector<std::string> changed;
  for (const MigratedFile& file : migration.changed) changed.push_back(file.path);
  Text text = U"#PB_Any-Formulare in Konstanten umwandeln?\n\n";
  text += U"Formulare:\n" + ShownPaths(FormFiles(migration, common), project_dir) + U"\n";
  text += GermanCountText(migration.objects) + U" bekommen Konstanten statt Variablen (aus " +
          first.variable + U" wird #" + first.constant +
          U"), deklariert wie im Form-Designer. Die Global-Zeilen der Variablen entfallen; "
          U"ihre Verwendungen in den Formularen, Main.pb, den Event-Dateien und den "
          U"Include-Dateien werden zu den Konstanten.\n\n";
  text += U"Geänderte Dateien:\n" + ShownPaths(changed, project_dir);
  text += U"Sicherung der bisherigen Fassungen: " + FromUtf8(project_dir + kBackupDirectory) + U"/";
  // One use left gets the singular sentence, more the plural with their count, none adds nothing.
  const size_t left = migration.left.size();
  if (left == 1) {
    text +=
        U"\n\n1 Zeile verwendet eine Variable so, dass sie nicht sicher ersetzt werden "
        U"kann: sie bleibt, wie sie ist, und das Protokoll nennt sie.";
  } else if (left > 1) {
    text += U"\n\n" + Decimal(static_cast<int64_t>(left)) +
            U" Zeilen verwenden eine Variable so, dass sie nicht sicher ersetzt werden kann: "
            U"sie bleiben, wie sie sind, und das Protokoll nennt sie.";
  }
  return text;
}

void Note(App& app, const Text& text) { AddLogLine(app, Text(kNote) + text); }

// A failure outside a run: a line in the log, where the conversion's other lines are, and a box.
void Failed(App& app, const Text& text) {
  Note(app, text);
  ShowMessage(app, Text(kErrorTitle), text);
}

void LogWritten(App& app, const ProjectMigration& migration, const MigrationWrite& write,
                const std::string& project_dir) {
  // Only a complete write gets the summary line; it names the history entry when there is one,
  // otherwise the project's backup directory.
  if (write.status == MigrationWriteStatus::kWritten) {
    // Named by the history entry: the next run replaces the copies in Backup/ itself.
    const std::string kept =
        write.history_entry.empty() ? project_dir + kBackupDirectory : write.history_entry;
    Note(app, U"converted #PB_Any objects to constants (" +
                  FromUtf8(PbAnyCountText(migration.objects)) +
                  U"); the files as they were are in " + FromUtf8(kept) + U"/");
  }
  // The written and not-put-back lists are logged whatever the status, so a write that failed
  // halfway still names every file it touched.
  for (const std::string& path : write.written) Note(app, U"converted: " + FromUtf8(path));
  // An error code of 0 marks a file that changed on disk meanwhile and was left alone; any other
  // code a restore that failed.
  for (const FsFailure& failure : write.not_put_back) {
    Note(app, FromUtf8(failure.path) +
                  (failure.error.code == 0
                       ? U" changed during the conversion; it stays as it was saved"
                       : U" could not be put back (" + FromUtf8(failure.error.Reason()) +
                             U"); the next run completes or rolls back the conversion"));
  }
}

Text ReadOnlyText(const std::string& path) {
  return U"cannot convert: " + FromUtf8(path) + U" is read-only; nothing was changed";
}

// Says what failed; false when nothing or not everything was written.
bool ReportWriteFailure(App& app, const MigrationWrite& write, const std::string& project_dir) {
  const std::string backup = project_dir + kBackupDirectory;
  // Each enumerator returns from its case; the false after the switch covers any other value.
  switch (write.status) {
    case MigrationWriteStatus::kWritten:
      return true;
    case MigrationWriteStatus::kReadOnly:
      // This case and the write and change cases read failures.front(), so WriteMigration must
      // report at least one failure with those statuses.
      Failed(app, ReadOnlyText(write.failures.front().path));
      return false;
    case MigrationWriteStatus::kBackUpFailed: {
      Text text;
      // Every file that could not be backed up is named, each followed by "; ", and the text ends
      // with "nothing was changed".
      for (const FsFailure& failure : write.failures) {
        text += U"cannot back up " + FromUtf8(failure.path) + U" into " + FromUtf8(backup) + U": " +
                FromUtf8(failure.error.Reason()) + U"; ";
      }
      Failed(app, text + U"nothing was changed");
      return false;
    }
    case MigrationWriteStatus::kWriteFailed:
      // Whether not_put_back is empty decides between saying every file is as it was and pointing
      // to the old versions in the backup directory.
      Failed(app, U"cannot write " + FromUtf8(write.failures.front().path) + U": " +
                      FromUtf8(write.failures.front().error.Reason()) +
                      (write.not_put_back.empty()
                           ? U"; nothing was converted, every file is as it was"
                           : U"; the files before it are put back where they could be, their "
                             U"old versions are in " +
                                 FromUtf8(backup) + U"/"));
      return false;
    case MigrationWriteStatus::kChanged:
      Failed(app, U"not updated, " + FromUtf8(write.failures.front().path) +
                      U" changed during the run; run again");
      return false;
  }
  return false;
}

void LogLeftUses(App& app, const std::vector<LeftUseLine>& left) {
  for (const LeftUseLine& use : left) {
    // Each line reads "path:line: trimmed source: left as it is (reason), convert it by hand".
    Note(app, FromUtf8(use.path) + U":" + Decimal(static_cast<int64_t>(use.line)) + U": " +
                  Trim(use.text, U" \t") + U": left as it is (" +
                  FromUtf8(LeftReasonText(use.reason)) + U"), convert it by hand");
  }
}

// The conversion changes its files as one: a file outside the project, in a folder not allowed for
// it, keeps every file as it is. False after saying so.
bool OutsideFilesAllowed(App& app, const ProjectMigration& migration,
                         const std::string& project_dir) {
  std::vector<std::string> paths;
  for (const MigratedFile& file : migration.changed) paths.push_back(file.path);
  // The boundary allows the project directory plus the folders the settings allow for this project
  // file's absolute path; FilesOutside returns the changed files it does not allow.
  const WriteBoundary boundary(
      project_dir,
      AllowedOutsideFolders(app.SettingsFile, AbsolutePath(ToUtf8(app.state.ProjectFile))));
  const std::vector<std::string> outside = FilesOutside(boundary, paths);
  if (outside.empty()) return true;
  Text text = U"the forms are not converted: these files lie outside the project's folder:";
  for (const std::string& path : outside) {
    // Each refused file gets a hint built from its real folder, which can differ from the path the
    // project names.
    text += U"\n" + FromUtf8(path) + U" (" +
            FromUtf8(AllowOutsideHint(WriteBoundary::RealFolder(path))) + U")";
  }
  Failed(app, text);
  return false;
}

std::vector<std::string> CommonFilePaths(App& app) {
  std::vector<std::string> paths;
  // Each list row is resolved against the project file; rows that resolve to empty are dropped.
  // The same vector goes to MigrateProject, FormFiles and WriteMigration, so object file indexes
  // refer to it.
  for (const Text& item : app.tk.GetListItems(kGadgetCommonFiles)) {
    const Text path = ResolveCommonFilePath(item, app.state.ProjectFile);
    if (!path.empty()) paths.push_back(ToUtf8(path));
  }
  return paths;
}

}  // namespace

ConversionResult ConvertForms(App& app) {
  ConversionResult result;
  const std::string project_dir = ProjectDirectory(app.state);
  // Held to the end: another program's run on the project waits until the files are written.
  DirectoryLock lock;
  // Only kBusy refuses the conversion, with the default result: nothing converted, nothing
  // declined.
  if (lock.TryLock(project_dir) == DirectoryLock::Status::kBusy) {
    ShowMessage(app, Text(kInfoTitle), Text(kProjectBusyText));
    return result;
  }
  // A conversion a killed process left unfinished is completed or rolled back first.
  const WriteBoundary boundary(
      project_dir,
      AllowedOutsideFolders(app.SettingsFile, AbsolutePath(ToUtf8(app.state.ProjectFile))));
  // Recovery comes before planning, so the plan reads files no earlier conversion left half
  // written. Its notes are logged whatever the outcome; only kFailed stops here.
  const Recovery recovery = RecoverMigration(project_dir, boundary);
  for (const std::string& note : RecoveryNotes(recovery)) AddLogLine(app, FromUtf8(note));
  if (recovery.outcome == RecoveryOutcome::kFailed) {
    ShowMessage(app, Text(kErrorTitle),
                U"An earlier conversion that was cut off could not be completed or rolled back; "
                U"the log says why.");
    return result;
  }
  const std::vector<std::string> common = CommonFilePaths(app);
  const ProjectMigration migration = MigrateProject(project_dir, common);
  if (!migration.error.empty()) {
    Failed(app, U"the forms cannot be converted to constants: " + FromUtf8(migration.error));
    return result;
  }
  // No #PB_Any object is not a failure: an info box, and the result stays all false.
  if (migration.objects.empty()) {
    ShowMessage(app, Text(kInfoTitle),
                U"Nothing to convert: no window, gadget, menu, toolbar, status bar or font of the "
                U"common files is created with #PB_Any.");
    return result;
  }
  // Asking makes no sense when the answer cannot be carried out.
  if (const MigratedFile* file = FirstReadOnly(migration)) {
    Failed(app, ReadOnlyText(file->path));
    return result;
  }
  // Files outside the allowed folders are checked before the question for the same reason as
  // read-only files.
  if (!OutsideFilesAllowed(app, migration, project_dir)) return result;
  // Any answer but Yes counts as declined, and no file is touched.
  if (app.tk.MessageRequester(Text(kQuestionTitle), Question(migration, common, project_dir),
                              MessageButtons::kYesNo) != MessageResult::kYes) {
    result.declined = true;
    return result;
  }
  // The same common list as the plan, so the file indexes agree.
  const MigrationWrite write = WriteMigration(project_dir, migration, common);
  // The files touched are logged before the failure note and its box, so the log reads in the
  // order things happened.
  LogWritten(app, migration, write, project_dir);
  if (!ReportWriteFailure(app, write, project_dir)) return result;
  // Left uses are logged and counted only after a complete write; uses_left matches the number of
  // these lines.
  LogLeftUses(app, migration.left);
  result.converted = true;
  result.uses_left = migration.left.size();
  return result;
}

int MenuConvertForms(App& app) {
  // A project without a file goes through Save As first; when Save As returns 0 the command ends
  // without converting.
  if (app.state.ProjectHasFile == 0 && ProjectSaveAs(app) == 0) return 0;
  ConvertForms(app);
  return 0;
}

}  // namespace corvane
