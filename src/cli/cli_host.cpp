#include "cli/cli_host.h"

#include <algorithm>

#include "rename/constant_lists.h"
#include "rename/pair_text.h"

namespace corvane {

namespace {

// Removes `name` from `names`; false when it is not there.
bool TakeName(std::vector<Text>& names, const Text& name) {
  const auto it = std::find(names.begin(), names.end(), name);
  if (it == names.end()) return false;
  names.erase(it);
  return true;
}

bool Contains(const std::vector<Text>& names, const Text& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

void CliHost::WriteLog(const Text& line) {
  if (line == kLogReady) ready_ = true;
  if (line == kLogCancel) ready_ = false;
  out_ << ToUtf8(line) << '\n' << std::flush;
}

int CliHost::OpenReplaceDialog(int kind) {
  old_names_ = model_.ListVanishedConst;
  new_names_ = model_.ListAddedConst;
  todo_.clear();
  for (const Binding& bind : options_.bindings) {
    if (!Contains(old_names_, bind.old_name) || !Contains(new_names_, bind.new_name)) continue;
    todo_.push_back(MakePairText(bind.old_name, bind.new_name));
    TakeName(old_names_, bind.old_name);
    TakeName(new_names_, bind.new_name);
  }
  if (old_names_.empty() || options_.continue_unbound) return kReplaceContinue;
  ReportUnbound(kind);
  return kReplaceCancel;
}

void CliHost::CloseReplaceDialog() {
  old_names_.clear();
  new_names_.clear();
  todo_.clear();
}

int CliHost::WriteProjectFile(const Text& path, int mode) {
  project_.messages.clear();
  const int result = WriteProject(project_, model_, state_, path, mode);
  for (const auto& [title, text] : project_.messages) {
    err_ << "corvane-cli: " << ToUtf8(title) << ": " << ToUtf8(text) << " (" << ToUtf8(path)
         << ")\n";
  }
  return result;
}

void CliHost::ReportUnbound(int kind) const {
  err_ << "corvane-cli: " << ToUtf8(KindWord(kind))
       << " names of the last run have vanished and are not bound.\n";
  err_ << "  vanished (old):";
  for (const Text& name : old_names_) err_ << ' ' << ToUtf8(name);
  err_ << "\n  added (new):";
  for (const Text& name : new_names_) err_ << ' ' << ToUtf8(name);
  err_ << "\n  Bind them with --bind OLD=NEW, or pass --unbound continue to drop them.\n";
}

}  // namespace corvane
