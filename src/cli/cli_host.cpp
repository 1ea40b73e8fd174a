/*
 * Answers a generation run's calls directly, on the caller's thread. WriteLog prints each log line
 * and remembers the last meaningful one as the reason for a later "Cancel.". OpenReplaceDialog
 * binds vanished to added names from the --bind pairs, and with --bind auto from the recognised
 * renames, then decides whether the run goes on. Across every opening it gathers the names asked
 * about and the bindings used, which ReportUnusedBindings reads after the run; MayBindLater uses
 * the kind that cancelled the run to hold back bindings a later kind might have used.
 */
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

bool Contains(const LineList& names, const Text& name) {
  return std::any_of(names.begin(), names.end(), [&name](const Line& n) { return n == name; });
}

bool Contains(const std::vector<Text>& names, const Text& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

void CliHost::WriteLog(const Text& line) {
  if (line == kLogReady) ready_ = true;
  if (line == kLogCancel) {
    ready_ = false;
    // Read before last_line_ is updated below, so the reason is the line before "Cancel.", not
    // "Cancel." itself.
    cancel_reason_ = last_line_;
  }
  // A note that follows an error tells where; the error stays the reason of a "Cancel.".
  const bool after_error =
      line.starts_with(U" -> Note: ") && last_line_.starts_with(U" -> Error: ");
  // Empty lines are skipped too. E.g. " -> Error: X", " -> Note: Y", "Cancel." gives the reason "
  // -> Error: X".
  if (!line.empty() && !after_error) last_line_ = line;
  out_ << ToUtf8(line) << '\n' << std::flush;
}

int CliHost::OpenReplaceDialog(int kind) {
  old_names_ = model_.ListVanishedConst;
  new_names_ = model_.ListAddedConst;
  todo_.clear();
  // Unlike the three lists, these sets grow across every opening, so they cover the whole run.
  seen_vanished_.insert(old_names_.begin(), old_names_.end());
  seen_added_.insert(new_names_.begin(), new_names_.end());
  // resize keeps the flags of earlier openings, so a binding used for any kind stays marked.
  binding_used_.resize(options_.bindings.size());
  for (size_t i = 0; i < options_.bindings.size(); ++i) {
    const Binding& bind = options_.bindings[i];
    if (!Contains(old_names_, bind.old_name) || !Contains(new_names_, bind.new_name)) continue;
    binding_used_[i] = true;
    todo_.push_back(MakePairText(bind.old_name, bind.new_name));
    TakeName(old_names_, bind.old_name);
    TakeName(new_names_, bind.new_name);
  }
  // Runs after the explicit pairs, so it only binds names they left.
  if (options_.bind_recognised) {
    for (const ReplaceRecord& pair : model_.ListRecognised) {
      // An explicit --bind of either name has taken it already and wins.
      if (!Contains(old_names_, pair.Old) || !Contains(new_names_, pair.New)) continue;
      todo_.push_back(MakePairText(pair.Old, pair.New));
      TakeName(old_names_, pair.Old);
      TakeName(new_names_, pair.New);
      WriteLog(U" -> Note: " + KindWord(kind) + U" " + pair.Old + U" renamed " + pair.New +
               U" (the same creation line), bound by --bind auto");
    }
  }
  if (old_names_.empty() || options_.continue_unbound) return kReplaceContinue;
  // Lets ReportedUnbound and MayBindLater know the run stopped here and at which kind.
  cancelled_kind_ = kind;
  ReportUnbound(kind);
  return kReplaceCancel;
}

void CliHost::CloseReplaceDialog() {
  old_names_.clear();
  new_names_.clear();
  todo_.clear();
}

int CliHost::WriteProjectFile(const Text& path, int mode) {
  // A failed save is one of the run's failures, named with its reason once the run has ended;
  // the message box text a desktop program would show adds nothing to that line.
  project_.messages.clear();
  const int result = WriteProject(project_, model_, state_, path, mode);
  project_.messages.clear();
  return result;
}

std::string CliHost::CancelReason() const {
  return cancel_reason_.empty() ? std::string() : ": " + ToUtf8(cancel_reason_);
}

bool CliHost::MayBindLater(const Text& old_name) const {
  // 0 means no kind cancelled the run, so no binding is waiting for a later one.
  if (cancelled_kind_ == 0) return false;
  // Only the kinds after the cancelled one, up to kKindGadget, were never asked about.
  for (int kind = cancelled_kind_ + 1; kind <= kKindGadget; ++kind) {
    if (Contains(OldNamesOf(model_, kind), old_name)) return true;
    // After a window was bound, the names of its objects carry the window's new name.
    for (const ReplaceRecord& record : model_.ListReplace) {
      // E.g. after window W1 was bound to W2, an OLD of W2_Button matches through the prefix
      // "W2_".
      if (record.Kind == kKindWindow && old_name.starts_with(record.New + U"_")) return true;
    }
  }
  return false;
}

void CliHost::ReportUnusedBindings() const {
  for (size_t i = 0; i < options_.bindings.size(); ++i) {
    if (i < binding_used_.size() && binding_used_[i]) continue;
    const Binding& bind = options_.bindings[i];
    // A binding whose OLD was never asked about but may belong to a kind not reached is held back.
    if (seen_vanished_.count(bind.old_name) == 0 && MayBindLater(bind.old_name)) continue;
    const std::string pair = ToUtf8(bind.old_name) + "=" + ToUtf8(bind.new_name);
    // The first failing check names the reason: OLD never vanished, then NEW never added, else the
    // remaining case.
    if (seen_vanished_.count(bind.old_name) == 0) {
      err_ << "corvane-cli: --bind " << pair << " binds nothing: " << ToUtf8(bind.old_name)
           << " is not among the vanished names\n";
    } else if (seen_added_.count(bind.new_name) == 0) {
      err_ << "corvane-cli: --bind " << pair << " binds nothing: " << ToUtf8(bind.new_name)
           << " is not among the added names\n";
    } else {
      err_ << "corvane-cli: --bind " << pair << " binds nothing: the two names are of different"
           << " kinds, or either is bound already\n";
    }
  }
}

void CliHost::ReportUnbound(int kind) const {
  err_ << "corvane-cli: " << ToUtf8(KindWord(kind))
       << " names of the last run have vanished and are not bound (bind each with --bind "
          "OLD=NEW, or pass --unbound continue to drop them)\n";
  err_ << "corvane-cli: vanished (old):";
  for (const Text& name : old_names_) err_ << ' ' << ToUtf8(name);
  err_ << "\ncorvane-cli: added (new):";
  for (const Text& name : new_names_) err_ << ' ' << ToUtf8(name);
  err_ << "\n";
}

}  // namespace corvane
