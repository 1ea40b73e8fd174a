/*
 * Turns a finished run's stop reason and result into an exit status and the lines for standard
 * error. RunExitStatus checks stop reasons before readiness; RunEndMessages builds its lines in a
 * fixed order: the #PB_Any hint, failed files, the stop or cancel reason, then compile problems.
 */
#include "outcome/run_outcome.h"

#include "outcome/exit_status.h"

namespace corvane {

int RunExitStatus(const RunContext& run, const RunResult& result) {
  // Stop reasons come first, so these runs give 3 or 2 whatever `ready` says.
  if (run.stop == StopReason::kCommonFileUnreadable) return kExitFailures;
  if (run.stop == StopReason::kUnfinishedMigration) return kExitFailures;
  if (run.stop == StopReason::kCommonFileIsGenerated) return kExitUsage;
  // Any other stop that left the run unready, kPbAnyWindow or kNone, gives 1.
  if (!result.ready) return kExitCancel;
  // One failed file or one problem is enough for 3.
  return result.failures.empty() && run.project_problems == 0 ? kExitReady : kExitFailures;
}

std::string PbAnyHint(const std::string& project) {
  return "a window opened with #PB_Any has no constant; give it one (e.g. #Window_0) in the form "
         "designer, or let \"corvane-cli migrate " +
         project + "\" convert the form to constants";
}

std::string CommonFileIsGeneratedMessage(const std::string& path) {
  return "the common file " + path +
         " is one of the files the run writes; save the form under another name";
}

std::string ProjectProblemsMessage(size_t problems) {
  // The count picks the word: 1 gives "1 problem", 2 gives "2 problems".
  return "the written project will not compile: " + std::to_string(problems) +
         (problems == 1 ? " problem" : " problems") + ", each named in a note of the log";
}

std::vector<std::string> RunEndMessages(const RunContext& run, const RunResult& result,
                                        const std::string& project,
                                        const std::string& cancel_reason) {
  std::vector<std::string> lines;
  if (run.stop == StopReason::kPbAnyWindow) lines.push_back(PbAnyHint(project));
  for (const FileFailure& failure : result.failures) lines.push_back(DescribeFailure(failure));
  if (run.stop == StopReason::kCommonFileIsGenerated) {
    lines.push_back(CommonFileIsGeneratedMessage(run.stop_file));
  } else if (!result.ready && run.stop == StopReason::kNone) {
    lines.push_back("the run ended with \"Cancel.\"" +
                    (cancel_reason.empty() ? std::string() : ": " + cancel_reason));
    if (!run.stop_note.empty()) lines.push_back(ToUtf8(run.stop_note));
  }
  // Only a ready run reports this, matching the status 3 from RunExitStatus.
  if (result.ready && run.project_problems > 0) {
    lines.push_back(ProjectProblemsMessage(run.project_problems));
  }
  return lines;
}

}  // namespace corvane
