// The behaviours the application relies on from every toolkit, written once and run against each
// implementation: the headless one in the unit tests, the wx one in the GUI tests. Each test
// program instantiates ToolkitContract with a maker of its ToolkitPlayer.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/toolkit/toolkit.h"

namespace corvane {

enum class DialogKey { kEnter, kEscape };
// How a person answers a Yes/No message box: a button, or Esc (which the close box also gives).
// kReturn presses the box's default button.
enum class BoxAnswer { kYes, kNo, kEscape, kReturn };

// A person at the screen, on one toolkit. Input goes in as that toolkit's platform delivers it,
// whether or not the target is enabled; reporting it or not is the toolkit's business.
class ToolkitPlayer {
 public:
  virtual ~ToolkitPlayer() = default;
  virtual Toolkit& tk() = 0;
  // A left click on a button, check box or text label; a check box that can be clicked toggles.
  virtual void ClickGadget(int gadget) = 0;
  // A click (or double click) on a list item; the item is selected if the list can be clicked.
  virtual void ClickListItem(int gadget, int position, bool double_click) = 0;
  // A click (or double click) on a tree item; the item is selected first.
  virtual void ClickTreeItem(int gadget, int item, bool double_click) = 0;
  virtual void ChooseMenuItem(int window, int item) = 0;
  virtual void ClickToolBarButton(int window, int button) = 0;
  // kMenuQuit, kMenuAbout or kMenuPreferences, with `window` in front.
  virtual void ChooseApplicationMenuItem(int window, int item) = 0;
  virtual void ClickCloseBox(int window) = 0;
  // A key pressed while the window has the focus.
  virtual void PressKey(int window, DialogKey key) = 0;
  // The answer the person gives the next message box once it is on screen.
  virtual void AnswerNextMessageBox(BoxAnswer answer) = 0;
  // Lets the toolkit finish pending layout.
  virtual void Settle() {}
  // A file inside `folder` has just been changed on disk. A toolkit that watches the disk sees it
  // by itself; the headless one is told.
  virtual void FolderChanged(const Text& folder) { (void)folder; }
  // False for a build of the toolkit that watches no folders (WatchFolders always refuses).
  virtual bool WatchesFolders() const { return true; }
};

// Returns nullptr when the toolkit cannot start here (no display).
using MakeToolkitPlayer = std::unique_ptr<ToolkitPlayer> (*)();

// True in CI (CI set, and not "false" or "0"): a GUI test without a display fails there, so a run
// without a display cannot pass by skipping.
bool DisplayRequired();

// What an event says, for comparing and printing.
struct Reported {
  EventKind kind = EventKind::kNone;
  int window = -1;
  int object = -1;
  int type = 0;
  bool operator==(const Reported&) const = default;
};
void PrintTo(const Reported& reported, std::ostream* out);
void PrintTo(const Rect& rect, std::ostream* out);

class ToolkitContract : public ::testing::TestWithParam<MakeToolkitPlayer> {
 protected:
  void SetUp() override;
  void TearDown() override;

  Toolkit& tk() { return player_->tk(); }
  ToolkitPlayer& user() { return *player_; }
  // Opens a window that TearDown closes again.
  int Open(int number, int width, int height, const Text& title, int flags, int parent = kNoParent);
  // Window 1 with a check box, a button, a list of two items, a text label, a menu item and a
  // toolbar button (numbers in the contract's source).
  void BuildDialog();
  // The input events reported by now (size, move, repaint and activation events left out).
  std::vector<Reported> TakeReported();

  std::unique_ptr<ToolkitPlayer> player_;
  std::vector<int> opened_;
};

}  // namespace corvane
