#include "analysis/generation_run.h"

#include <algorithm>

#include "analysis/collect_objects.h"
#include "analysis/file_names.h"
#include "analysis/generated_files.h"
#include "analysis/prefix.h"
#include "analysis/source_loading.h"
#include "analysis/write_boundary.h"
#include "check/project_check.h"
#include "collect/form_conversion.h"
#include "collect/images_fonts.h"
#include "collect/inline_images.h"
#include "collect/language.h"
#include "collect/window_params.h"
#include "generate/backup.h"
#include "generate/common_file.h"
#include "generate/designer_wiring.h"
#include "generate/dispatcher.h"
#include "generate/handlers.h"
#include "generate/main_program.h"
#include "generate/replace_unit.h"
#include "generate/update_sources.h"
#include "generate/write_files.h"
#include "pbany/pb_any.h"
#include "platform/fs/fs.h"
#include "platform/fs/path.h"
#include "platform/fs/write_sink.h"
#include "project/project_file.h"
#include "rename/constant_lists.h"
#include "rename/recognise.h"
#include "rename/unbound_handlers.h"

namespace corvane {

namespace {

constexpr TextView kNoteNamesKept =
    U" -> Note: not every source received the renames; the project file keeps the names of the "
    U"last run, so the next run can apply them again";

void LogCountLines(RunContext& run) {
  const SourceModel& m = run.model;
  const std::pair<TextView, size_t> counts[] = {
      {U" -> Count Window: ", m.ListWindowID.size()},
      {U" -> Count MenuBar: ", m.ListMenuID.size()},
      {U" -> Count MenuItem: ", m.ListMenuItemID.size()},
      {U" -> Count StatusBar: ", m.ListStatusBarID.size()},
      {U" -> Count ToolBar: ", m.ListToolBarID.size()},
      {U" -> Count Gadget: ", m.ListGadgetID.size()},
      {U" -> Count Image: ", m.ListImage.size()},
  };
  for (const auto& [text, count] : counts) {
    run.host.WriteLog(Text(text) + Decimal(static_cast<int64_t>(count)));
  }
}

void CopyCurrentListsToOld(SourceModel& m) {
  m.ListOldWindowID = ToLines(m.ListWindowID);
  m.ListOldMenuID = ToLines(m.ListMenuID);
  m.ListOldMenuItemID = ToLines(m.ListMenuItemID);
  m.ListOldStatusBarID = ToLines(m.ListStatusBarID);
  m.ListOldToolBarID = ToLines(m.ListToolBarID);
  m.ListOldGadgetID.clear();
  for (const GadgetRecord& gadget : m.ListGadgetID) m.ListOldGadgetID.emplace_back(gadget.Name);
}

// Says in the log that a file of the project was left alone because it could not be read.
void NoteKeptFiles(RunContext& run, const std::vector<FsFailure>& refused) {
  for (const FsFailure& file : refused) {
    const std::string reason = file.error.Reason();
    run.host.RecordFailure({file.path, FileAction::kRead, reason});
    run.host.WriteLog(U" -> Note: " + FromUtf8(file.path) + U" not read (" + FromUtf8(reason) +
                      U"), so it is not written in this run");
    run.kept_files.push_back(file.path);
  }
}

// True when a failure kept this run's renames from a file that holds user code: a common file
// that was not read, or Main.pb, a handler file or an include file not read or not written (or
// left as it is, LeaveNotUpdated).
bool RenamesMissedAFile(const RunContext& run, const std::string& dir) {
  std::vector<std::string> user_files = {dir + kMainFileName, dir + kEventMenuFileName,
                                         dir + kEventGadgetFileName, dir + kEventWindowFileName};
  for (const NameList* list : {&run.model.ListCommonFile, &run.model.ListIncludeFile}) {
    for (const Text& path : *list) user_files.push_back(ToUtf8(path));
  }
  std::sort(user_files.begin(), user_files.end());
  for (const FileFailure& failure : run.host.Failures()) {
    if (failure.action != FileAction::kBackUp &&
        std::binary_search(user_files.begin(), user_files.end(), failure.path)) {
      return true;
    }
  }
  return false;
}

// The written project read back as the compiler would: each problem that keeps it from compiling
// is a note, and the count tells the front end.
void NoteProjectProblems(RunContext& run) {
  // Renames rewrite include files in step 3, and a common file may be one of them: then the
  // common files are read again as they are now.
  static const std::vector<CommonFileNames> kReadAgain;
  const std::vector<CommonFileNames>& read =
      run.model.ListReplace.empty() ? run.common_names : kReadAgain;
  const std::vector<Text> notes = ProjectProblemNotes(
      run.model, ProjectDirectory(run.state), run.state.switches.SwitchMultilang != 0, read);
  for (const Text& note : notes) run.host.WriteLog(note);
  run.project_problems = notes.size();
}

// A common file that is one of the files the run writes would be replaced by generated code; the
// run is refused before anything is read or written. False after logging the first such file.
bool CommonFilesAreNotGenerated(RunContext& run, const std::string& dir) {
  for (const Text& path : run.model.ListCommonFile) {
    const std::string name = GeneratedFileAt(ToUtf8(path), dir);
    if (name.empty()) continue;
    run.host.WriteLog(U" -> Error: Common file " + path + U" is the " + FromUtf8(name) +
                      U" that the run writes; save the form under another name. Stop!");
    run.stop = StopReason::kCommonFileIsGenerated;
    run.stop_file = ToUtf8(path);
    return false;
  }
  return true;
}

// Finds the include files Main.pb names. When Main.pb exists but cannot be read again for this,
// its include files are unknown and miss the renames: a failure, so the names are kept.
void ScanMainForIncludeFiles(RunContext& run, const std::string& dir) {
  if (ScanIncludeFiles(run.model, dir, T(kMainFileName))) return;
  const std::string main = dir + kMainFileName;
  if (std::find(run.kept_files.begin(), run.kept_files.end(), main) != run.kept_files.end()) {
    return;  // already reported as not read
  }
  const std::string reason = LastFsError().Reason();
  run.host.RecordFailure({main, FileAction::kRead, reason});
  run.host.WriteLog(U" -> Note: " + FromUtf8(main) + U" not read for its include files (" +
                    FromUtf8(reason) + U"), so they are not updated in this run");
}

// What the project file holds now; size kPathMissing when it cannot be read.
FileStamp ProjectFileStamp(const ProjectState& state) {
  std::string bytes;
  if (!ReadFileBytes(ToUtf8(state.ProjectFile), bytes)) return {};
  return StampOf(bytes);
}

// Saves the project file, unless it changed since the run began (another program saved it): then
// it is left as that program saved it. One that is gone is written again, or the write says why
// not.
void SaveProjectFile(RunContext& run, bool keep_names) {
  const std::string path = ToUtf8(run.state.ProjectFile);
  if (run.project_read.size != kPathMissing && !FileStillHolds(path, run.project_read) &&
      FileSize(path) != kPathMissing) {
    LeaveNotUpdated(run.host, path, kChangedDuringRun);
    return;
  }
  if (run.host.WriteProjectFile(run.state.ProjectFile,
                                keep_names ? kWriteOldLists : kWriteCurrentLists) == 0) {
    run.host.RecordFailure({path, FileAction::kWrite, run.state.LastWriteError});
  }
}

void EndCancelled(RunContext& run) {
  run.host.WriteLog(Text(kLogCancel));
  run.host.WriteLog(Text());
  run.host.EnableMainWindow();
}

// A migration to constants that a killed process left unfinished is completed or rolled back
// before the run reads a form or backs anything up, so that both see one consistent project;
// false when it could not be (the run then stops).
bool RecoverUnfinishedMigration(RunContext& run) {
  if (!CurrentWrites().ReachesDisk() || !run.state.ProjectHasFile) return true;
  const std::string backup = ProjectDirectory(run.state) + kBackupDirectory;
  const WriteBoundary boundary(ProjectDirectory(run.state), run.allowed_outside);
  const Recovery recovery =
      RecoverUnit(backup, [&boundary](const std::string& path) { return boundary.MayWrite(path); });
  for (const std::string& note : RecoveryNotes(recovery)) run.host.WriteLog(FromUtf8(note));
  if (recovery.outcome != RecoveryOutcome::kFailed) return true;
  for (const std::string& path : recovery.outside) {
    run.host.RecordFailure({path, FileAction::kWrite, "outside the project"});
  }
  for (const FsFailure& failure : recovery.failures) {
    run.host.RecordFailure({failure.path, FileAction::kWrite,
                            failure.error.code == 0 ? "not what the migration's record says"
                                                    : failure.error.Reason()});
  }
  run.stop = StopReason::kUnfinishedMigration;
  return false;
}

}  // namespace

std::string ProjectDirectory(const ProjectState& state) {
  return DirectoryPart(AbsolutePath(ToUtf8(state.ProjectFile)));
}

bool GenerateStep1(RunContext& run) {
  SourceModel& m = run.model;
  const Switches& sw = run.state.switches;
  if (!run.state.ProjectHasFile && !run.host.SaveProjectAs()) return false;
  const std::string dir = ProjectDirectory(run.state);
  run.project_read = ProjectFileStamp(run.state);

  run.host.WriteLog(U"Generate Code Step 1 ...");
  run.host.WriteLog(U"- Check Main.pb");
  const MainFormat format = CheckMainFormat(dir);
  run.host.WriteLog(MainFormatLogLine(format));
  // A main source with a UTF-8 mark keeps UTF-8 with its mark, on the first run as on every other.
  if (format == MainFormat::kUtf8) {
    m.WriteFormat = WriteEncoding::kUtf8Bom;
  } else {
    m.WriteFormat = sw.SwitchUtf8 ? WriteEncoding::kUtf8Bom : WriteEncoding::kLatin1;
  }

  run.host.WriteLog(U"- Load Files...");
  ResetSourceModel(m);
  for (const Text& item : run.host.ReadCommonFiles()) {
    // Relative to the project directory, so a project can move.
    m.ListCommonFile.push_back(FromUtf8(ResolvePath(dir, ToUtf8(item))));
  }
  if (!CommonFilesAreNotGenerated(run, dir)) {
    run.host.EnableMainWindow();
    return false;
  }
  FormConversion conversion = ConvertFormFiles(m, dir, run.host);
  if (!conversion.unreadable.empty()) {
    run.stop = StopReason::kCommonFileUnreadable;
    run.stop_file = conversion.unreadable;
    run.host.EnableMainWindow();
    return false;
  }
  LoadedSources loaded = LoadSources(m, sw, dir);
  for (const Text& path : m.ListUnmarkedUtf8) run.host.WriteLog(UnmarkedUtf8Note(path));
  for (const SingleByteFile& file : m.ListUnmarkedSingleByte) {
    run.host.WriteLog(UnmarkedSingleByteNote(file.Path, file.Line));
  }
  if (m.ListCommonFile.empty()) {
    run.host.WriteLog(U"None Files to Generate.");
    run.host.EnableMainWindow();
    return false;
  }
  NoteKeptFiles(run, loaded.refused);
  run.missing_files = std::move(loaded.missing);
  run.read_files = std::move(loaded.read);
  ScanMainForIncludeFiles(run, dir);
  NoteLeftOutProcedures(conversion, run.host);
  run.common_names = std::move(conversion.declared);
  run.designer_events = std::move(conversion.left_out);
  run.common_procedures = std::move(conversion.procedures);

  run.host.WriteLog(U"- Interpret code...");
  // PrefixIdentifiers fails only on a window opened with #PB_Any.
  if (!PrefixIdentifiers(m, run.host)) run.stop = StopReason::kPbAnyWindow;
  if (run.stop != StopReason::kNone || !CollectObjects(m, run.host, &run.stop_note)) {
    run.host.EnableMainWindow();
    return false;
  }
  for (const PbAnyGadgets& found : FindPbAnyGadgets(m.LinesSource)) {
    run.host.WriteLog(PbAnyGadgetNote(found, run.host.PbAnyConversion()));
  }
  if (sw.SwitchParend) SetParentWindow(m);
  if (sw.SwitchPBIgnore) IgnoreWindowPosition(m);
  ExpandMenuItemTab(m);
  if (sw.SwitchMultilang) {
    WrapLanguageTexts(m);
    CollectLanguageTexts(m, dir, run.host);
    UpdateLoadLanguage(m);
  }
  BuildFontSection(m);
  ReplaceLoadImageCalls(m);
  if (sw.SwitchImageInclude != 0) EmbedUnnamedImages(m, run.host);
  BuildImageSection(m, sw);
  if (sw.SwitchImageNull) ClearImageGadgetImages(m);
  BuildConstantSections(m);
  return true;
}

bool GenerateStep2(RunContext& run) {
  run.host.WriteLog(U"Generate Code Step 2 ...");
  run.host.WriteLog(U"- Check Constants...");
  // Read only when names vanished and others were added: its creation lines show the renames.
  PreviousFormCode previous(ProjectDirectory(run.state) + kCommonFileName);
  for (int kind = 1; kind <= 6; ++kind) {
    if (!CheckConstants(run.model, kind, run.host, &previous)) return false;
  }
  // The per-kind name lists are done with; the renames found are in ListReplace.
  NameList().swap(run.model.ListOldConst);
  NameList().swap(run.model.ListNewConst);
  run.model.ListRecognised.clear();
  run.model.ListLikely.clear();
  return true;
}

void GenerateStep3(RunContext& run) {
  SourceModel& m = run.model;
  run.host.WriteLog(U"Generate Code Step 3 ...");
  run.host.WriteLog(U"- Make Backup...");
  run.boundary = WriteBoundary(ProjectDirectory(run.state), run.allowed_outside,
                               !CurrentWrites().ReachesDisk());
  run.backup = MakeBackup(ProjectDirectory(run.state), run.host);
  run.host.WriteLog(U"- Update Prefix");
  UpdatePrefixes(m);
  run.host.WriteLog(U"- Update Procedure");
  UpdateProcedures(m);
  run.host.WriteLog(U"- Update Constants");
  UpdateConstants(m);
  run.host.WriteLog(U"- Update Open Window");
  UpdateOpenWindow(m);
  run.host.WriteLog(U"- Update IncludeFiles");
  UpdateIncludeFiles(m, ProjectDirectory(run.state), run.host, &run.backup, &run.boundary);
  // Once, in the run in which their object vanished unbound: the next run's names no longer hold
  // it, and `corvane-cli report` lists such procedures from then on.
  for (const Text& note : UnboundHandlerNotes(m)) run.host.WriteLog(note);
}

void GenerateStep4(RunContext& run) {
  SourceModel& m = run.model;
  const Switches& sw = run.state.switches;
  run.host.WriteLog(U"Generate Code Step 4 ...");
  run.host.WriteLog(U"- Create new code...");
  UpdateMainProgram(m, sw);
  BuildCommonFile(m, sw);
  if (sw.SwitchUseCallFast) {
    FillCallEventTables(m);
  } else {
    FillSelectDispatch(m);
  }
  DesignerWiring wiring = WireDesignerEvents(run.designer_events, m, run.common_procedures);
  if (sw.SwitchMacMenuEvents) AddMacMenuHandlers(m);
  AddMenuHandlers(m, &wiring.handlers);
  AddSizeHandlers(m, &wiring.handlers);
  AddExitHandlers(m);
  AddGadgetHandlers(m, &wiring.handlers);
  PutBackCommentBlocks(m);
  NoteDesignerWiring(run.designer_events, wiring, m, run.host.PbAnyConversion(), run.host);
  LogCountLines(run);

  run.host.WriteLog(U"- Write Files...");
  const std::string dir = ProjectDirectory(run.state);
  WriteGeneratedFiles(
      m, sw, dir, run.host,
      {run.kept_files, run.missing_files, &run.backup, &run.read_files, &run.boundary});
  // When a file with user code missed this run's renames, the project keeps the names of the last
  // run: the next run then sees the same vanished names and can apply the same renames.
  const bool keep_names = RenamesMissedAFile(run, dir);
  // Without a rename bound in step 2 no file can have missed one; the names are kept all the same.
  if (keep_names && !m.ListReplace.empty()) run.host.WriteLog(Text(kNoteNamesKept));
  SaveProjectFile(run, keep_names);
  // Before the old names become the current ones: the check asks for the old names too.
  NoteProjectProblems(run);
  if (!keep_names) CopyCurrentListsToOld(m);
  run.host.WriteLog(Text(kLogReady));
  run.host.WriteLog(Text());
  run.host.EnableMainWindow();
}

RunResult GenerateThread(RunContext& run) {
  const size_t earlier = run.host.Failures().size();
  run.host.CloseStartDialog();
  RunResult result;
  result.ready = RecoverUnfinishedMigration(run) && GenerateStep1(run) && GenerateStep2(run);
  if (result.ready) {
    GenerateStep3(run);
    GenerateStep4(run);
  } else {
    EndCancelled(run);
  }
  ReleaseRunText(run.model);
  std::vector<FileFailure> failures = run.host.Failures();
  result.failures.assign(failures.begin() + static_cast<std::ptrdiff_t>(earlier), failures.end());
  result.stop = run.stop;
  result.project_problems = run.project_problems;
  return result;
}

}  // namespace corvane
