// The GTK file chooser behind wx's file dialog, where wx gives no way in.
#pragma once

#include <functional>
#include <string>

namespace corvane {

// Lists in the chooser (a GtkFileChooser, as wxFileDialog::GetHandle gives it) only the files
// that its filter matches and `offered` accepts (by full path). Each of the chooser's filters is
// replaced by one of the same name that asks the old one and then `offered`, so wx's filter index
// still holds. False when GTK's calls are not at hand; the chooser then lists as before.
bool OfferOnlyInChooser(void* chooser, std::function<bool(const std::string& path)> offered);

// Whether the chooser's current filter lists the local file at `path`.
bool ChooserLists(void* chooser, const std::string& path);

}  // namespace corvane
