#include "dialogs/info_licence.h"

#include <vector>

#include "app/application.h"
#include "app/main_window.h"
#include "app/numbers.h"
#include "resources/resources.h"

namespace corvane {

namespace {

constexpr TextView kRevisionLead = U"\nRev. ";
constexpr int64_t kRevision = 398323;
constexpr TextView kInfoNotice = U"Writes the event handling of your PureBasic forms for you.";

constexpr TextView kLicenceTitle = U"Licence";
constexpr int kLicenceWidth = 600;
constexpr int kLicenceHeight = 480;

// The licence text without carriage returns, cut at each line feed; a rest after the last line
// feed is not a line.
std::vector<Text> LicenceLines() {
  std::vector<Text> lines;
  Text line;
  for (char32_t c : FromUtf8(LicenceText())) {
    if (c == U'\r') continue;
    if (c == U'\n') {
      lines.push_back(line);
      line.clear();
    } else {
      line.push_back(c);
    }
  }
  return lines;
}

// Events that still reach their handlers while the licence window is open: the worker's requests,
// so that a running generation is never stalled, and everything of the dialogs a request may open
// meanwhile (the search-and-replace dialog), so that they never look dead.
bool PassesLicenceLoop(const Event& event) {
  if (IsRequestEvent(event)) return true;
  const bool dialog = event.window == kWindowStart || event.window == kWindowReplace ||
                      event.window == kWindowUserGadget;
  return dialog && (event.kind == EventKind::kGadget || event.kind == EventKind::kCloseWindow ||
                    event.kind == EventKind::kSizeWindow);
}

// Waits for the close event of the licence window and discards everything else but the events
// above; the text fills the window at every size.
void RunLicenceLoop(App& app, int window, int list) {
  for (;;) {
    const Event event = app.tk.WaitEvent();
    if (event.kind == EventKind::kCloseWindow && event.window == window) return;
    if (event.kind == EventKind::kSizeWindow && event.window == window) {
      app.tk.ResizeGadget(list, 0, 0, app.tk.WindowInnerWidth(window),
                          app.tk.WindowInnerHeight(window));
    }
    if (PassesLicenceLoop(event)) DispatchEvent(app, event);
    // Nothing else could close it, but a vanished window must not leave the loop waiting.
    if (!app.tk.IsWindow(window)) return;
  }
}

}  // namespace

Text ComposeInfoText() {
  return Text(kMainTitle) + Text(kRevisionLead) + Decimal(kRevision) + U"\n\n" + Text(kInfoNotice);
}

int ShowInfo(App& app) {
  app.tk.MessageRequester(Text(kInfoTitle), app.InfoText, MessageButtons::kOk);
  return 0;
}

int ShowLicence(App& app, int owner) {
  Toolkit& tk = app.tk;
  tk.DisableWindow(owner, true);
  const int flags = kWindowTitleBar | kWindowCloseBox | kWindowResizable | kWindowScreenCentered;
  const int window = tk.OpenWindow(kAnyNumber, 0, 0, kLicenceWidth, kLicenceHeight,
                                   Text(kLicenceTitle), flags, kNoParent);
  if (window == kNoObject) {
    // Only the disabled owner could send a close event: give it back instead of waiting.
    tk.DisableWindow(owner, false);
    return 0;
  }
  const int list = tk.ListViewGadget(kAnyNumber, window, 0, 0, kLicenceWidth, kLicenceHeight);
  tk.SetDialogKeys(window, kNoObject);  // Esc closes it, as it closes the program's dialogs
  for (const Text& line : LicenceLines()) tk.AppendListItem(list, line);
  const int outer_licence = app.licence_window;
  app.licence_window = window;
  RunLicenceLoop(app, window, list);
  app.licence_window = outer_licence;
  // A dialog opened by a request meanwhile keeps the main window disabled until it closes.
  if (owner == kWindowMain) {
    EnableMainWindow(app);
  } else {
    tk.DisableWindow(owner, false);
  }
  tk.CloseWindow(window);
  return 0;
}

}  // namespace corvane
