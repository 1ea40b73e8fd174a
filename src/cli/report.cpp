#include "cli/report.h"

#include <algorithm>
#include <set>
#include <sstream>
#include <vector>

#include "analysis/generation_run.h"
#include "analysis/write_boundary.h"
#include "check/findings.h"
#include "cli/cli_host.h"
#include "cli/generate_command.h"
#include "cli/user_path.h"
#include "outcome/exit_status.h"
#include "platform/fs/write_recorder.h"

namespace corvane {

// Loads and analyses the project as a run's first step would, writing nothing, and lists what
// the user should look at.
int ReportCommand(const ParsedCommand& parsed, std::ostream& out, std::ostream& err) {
  SourceModel model;
  ProjectState state;
  PlainProjectHost project_host;
  if (const int status =
          OpenProject(parsed.arguments.front(), std::nullopt, model, state, project_host, err)) {
    return status;
  }
  if (const int status = RefuseUnfinishedMigration(state, true, err)) return status;
  std::ostringstream log;
  const CliOptions options;
  CliHost host(model, state, project_host, options, log, err);
  RunContext run{model, state, host};
  bool analysed = false;
  {
    WriteRecorder recorder;
    const UseWriteSink recording(recorder);
    analysed = GenerateStep1(run);
  }
  if (!analysed) {
    for (FileFailure failure : host.Failures()) {
      failure.path = UserPath(failure.path);
      err << "corvane-cli: " << DescribeFailure(failure) << "\n";
    }
    if (const int status = CommonFileStop(run, err)) return status;
    host.WriteLog(Text(kLogCancel));
    err << "corvane-cli: cannot analyse the project" << host.CancelReason() << "\n";
    return kExitUsage;
  }
  // A file that could not be read would make the findings wrong (every handler of an unread form
  // an orphan) or hide them: its failure is the report.
  const std::vector<FileFailure> failures = host.Failures();
  for (FileFailure failure : failures) {
    failure.path = UserPath(failure.path);
    err << "corvane-cli: " << DescribeFailure(failure) << "\n";
  }
  if (!failures.empty()) return kExitFailures;
  const std::string dir = ProjectDirectory(state);
  // Names are read only inside the project, in a folder the user allowed, or from the forms.
  const WriteBoundary boundary(dir, AllowedOutside({}, ToUtf8(state.ProjectFile)));
  std::set<std::string> left_out;
  const ReadFilter may_read = [&](const std::string& path) {
    if (FileSize(path) == kPathMissing || boundary.MayWrite(path) ||
        std::find(model.ListCommonFile.begin(), model.ListCommonFile.end(), FromUtf8(path)) !=
            model.ListCommonFile.end()) {
      return true;
    }
    left_out.insert(path);
    return false;
  };
  std::vector<Finding> findings = OrphanHandlers(model, dir, may_read);
  for (Finding& finding : UndeclaredConstants(dir, may_read))
    findings.push_back(std::move(finding));
  for (const Finding& finding : findings) {
    out << UserPath(finding.file) << ":" << finding.line << ": " << finding.text << "\n";
  }
  out.flush();
  for (const std::string& path : left_out) {
    const std::string folder = WriteBoundary::RealFolder(path);
    err << "corvane-cli: not read for names: " << UserPath(path) << " is outside the project (in "
        << folder << "); " << AllowOutsideHint(folder) << "\n";
  }
  if (!left_out.empty()) return kExitFailures;
  return findings.empty() ? kExitReady : kExitCancel;
}

}  // namespace corvane
