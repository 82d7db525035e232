#pragma once
// Dialogs without windows: a view that keeps each control's state in memory,
// and a host that runs a dialog's logic on the calling thread and plays a
// script of steps on it, as a member at the keyboard would: each step types
// into controls and presses buttons (OnCommand), until the dialog ends.

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "login/DialogLogic.h"

namespace shell_login_test {

using shell::DialogLogic;
using shell::DialogView;

class FakeDialogView : public DialogView {
 public:
  struct Control {
    std::string text;
    size_t limit = 0;  // 0: none
    bool checked = false;
    std::vector<std::string> items;
    int selection = -1;
  };

  // Every control of the template the test names exists; others do not.
  explicit FakeDialogView(std::map<int, Control> controls) : controls_(std::move(controls)) {}

  plat::HWND Window() const override { return nullptr; }
  bool HasItem(int id) const override { return controls_.count(id) != 0; }
  std::string ItemText(int id) const override;
  void SetItemText(int id, std::string_view text) override;
  void LimitItemText(int id, size_t limit) override;
  void FocusItem(int id) override { focus_ = id; }
  bool IsItemChecked(int id) const override;
  void SetItemChecked(int id, bool checked) override;
  void AddListItem(int id, std::string_view text) override;
  int ListSelection(int id) const override;
  void SetListSelection(int id, int index) override;
  std::string ListItemText(int id, int index) const override;
  void BringToFront() override { broughtToFront_ = true; }
  void End(int result) override;

  // The member's side: typing respects the edit's limit, as an edit does.
  void Type(int id, const std::string& text);
  void Click(DialogLogic& dialog, int id, int code = shell::kNotifyClicked) { dialog.OnCommand(*this, id, code); }
  void Select(DialogLogic& dialog, int id, int index);

  const Control& At(int id) const { return controls_.at(id); }
  int Focus() const { return focus_; }
  bool Ended() const { return ended_; }
  int Result() const { return result_; }
  bool BroughtToFront() const { return broughtToFront_; }

 private:
  std::map<int, Control> controls_;
  int focus_ = 0;
  bool ended_ = false;
  int result_ = 0;
  bool broughtToFront_ = false;
};

// The controls of a template by id (labels carry their texts).
std::map<int, FakeDialogView::Control> ControlsOf(int templateId);

// One step on an open dialog.
using DialogStep = std::function<void(FakeDialogView& view, DialogLogic& dialog)>;

// What a run saw: the template, the controls right after OnInitDialog, and
// at the end.
struct DialogRun {
  int templateId = 0;
  bool modal = false;
  bool foreground = false;
  FakeDialogView initial{{}};
  FakeDialogView final{{}};
  int result = 0;
};

class ScriptedDialogHost : public shell::DialogHost {
 public:
  // Steps are consumed in order across all dialogs; a step runs on the next
  // dialog shown while the one before it has ended. When the script runs out
  // a modal dialog ends with 2 (Cancel); a modeless one waits for more steps
  // until its thread is asked to stop, and then ends with kStopped.
  void Then(DialogStep step);
  // Runs done so far.
  std::vector<DialogRun> Runs() const;
  size_t StepsLeft() const;

  int RunModeless(DialogLogic& dialog, plat::HWND owner, bool foreground,
                  const std::function<bool()>& keepRunning) override;
  int RunModal(DialogLogic& dialog, plat::HWND owner) override;

 private:
  int Run(DialogLogic& dialog, bool modal, bool foreground, const std::function<bool()>& keepRunning);

  mutable std::mutex lock_;
  std::condition_variable added_;
  std::deque<DialogStep> steps_;
  std::vector<DialogRun> runs_;
};

// Common steps.
DialogStep TypeAndPress(std::map<int, std::string> texts, int button);
DialogStep Press(int button);

}  // namespace shell_login_test
