// corvane-cli's host of a generation run. The run calls it directly on the one thread of the
// program: it prints the log, answers the rename question from the --bind pairs and writes the
// project file. There is no window, so the calls that open or enable windows do nothing.
#pragma once

#include <ostream>
#include <string>
#include <unordered_set>
#include <vector>

#include "analysis/run_host.h"
#include "analysis/source_model.h"
#include "project/project_file.h"
#include "project/project_state.h"

namespace corvane {

// One --bind OLD=NEW of the command line.
struct Binding {
  Text old_name;
  Text new_name;
};

struct CliOptions {
  std::vector<Binding> bindings;
  // --unbound continue: go on when vanished names are left unbound (else the run is cancelled).
  bool continue_unbound = false;
  // --bind auto: bind the renames recognised in the form code too, after the explicit pairs.
  bool bind_recognised = false;
};

class CliHost : public RunHost {
 public:
  CliHost(SourceModel& model, ProjectState& state, PlainProjectHost& project,
          const CliOptions& options, std::ostream& out, std::ostream& err)
      : model_(model), state_(state), project_(project), options_(options), out_(out), err_(err) {}

  // Prints `line` to the output at once, so that progress shows line by line.
  void WriteLog(const Text& line) override;
  void CloseStartDialog() override {}
  void EnableMainWindow() override {}
  std::vector<Text> ReadCommonFiles() override { return project_.files; }
  // A project on the command line always has its file.
  bool SaveProjectAs() override { return false; }
  // Binds the command line's pairs as the dialog's "Bind" would, then with --bind auto each
  // recognised rename whose names are both left (a note each); continues when no vanished name
  // is left unbound or --unbound continue was given, else reports the unbound names and cancels.
  int OpenReplaceDialog(int kind) override;
  std::vector<Text> ReadTodoList() override { return todo_; }
  void CloseReplaceDialog() override;
  // Writes the project file; 0 when it cannot, which the run records as one of its failures.
  int WriteProjectFile(const Text& path, int mode) override;
  Text PbAnyConversion() const override { return U"run corvane-cli migrate to convert them"; }

  // True when the last "Ready." or "Cancel." of the log was "Ready.".
  bool ready() const { return ready_; }
  // ": " and the last log line before "Cancel.", which says why; "" when there is none.
  std::string CancelReason() const;
  // Names each --bind whose OLD was among no vanished names or whose NEW among no added names of
  // the run, one line each on the error output. After a cancelled run, a binding that a later
  // kind of names might still have used is not named.
  void ReportUnusedBindings() const;
  // True when the run was cancelled for vanished names left unbound (and the error output says so).
  bool ReportedUnbound() const { return cancelled_kind_ != 0; }

 private:
  void ReportUnbound(int kind) const;
  // True when `old_name` may be a name of a kind the cancelled run did not get to.
  bool MayBindLater(const Text& old_name) const;

  SourceModel& model_;
  ProjectState& state_;
  PlainProjectHost& project_;
  const CliOptions& options_;
  std::ostream& out_;
  std::ostream& err_;

  // The dialog's three lists between OpenReplaceDialog and CloseReplaceDialog.
  std::vector<Text> old_names_;
  std::vector<Text> new_names_;
  std::vector<Text> todo_;
  bool ready_ = false;
  Text last_line_;
  Text cancel_reason_;
  // Every vanished and added name the run asked about, and which bindings were used.
  std::unordered_set<Text> seen_vanished_;
  std::unordered_set<Text> seen_added_;
  std::vector<bool> binding_used_;
  // The kind whose unbound names cancelled the run; 0 when none did.
  int cancelled_kind_ = 0;
};

}  // namespace corvane
