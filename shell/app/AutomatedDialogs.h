#pragma once
// Dialogs without windows, answered by the shell's automation: each dialog
// keeps its controls in memory (the controls of its template), and an answer
// for its template, when the automation has one, types into controls and
// presses a button as a member at the keyboard would. A dialog without an
// answer stays open (the log says which one waits) until an answer arrives,
// its thread is asked to stop or the shell quits; a modal one then ends with
// Cancel.
//
// It serves the automation's runs and the dialogs that have no window yet
// (see WindowDialogs.h): the same dialog logic runs behind it, so what a
// member could type, the automation can.

#include <condition_variable>
#include <map>
#include <mutex>
#include <string>

#include "app/ShellAutomation.h"
#include "app/ShellDialogs.h"
#include "plat/sync.h"

namespace shell {

class AutomatedDialogView : public DialogView {
 public:
  struct Control {
    std::string text;
    size_t limit = 0;  // 0: none
    bool checked = false;
    std::vector<std::string> items;
    int selection = -1;
  };
  explicit AutomatedDialogView(int templateId);

  plat::HWND Window() const override { return nullptr; }
  bool HasItem(int id) const override { return controls_.count(id) != 0; }
  std::string ItemText(int id) const override;
  void SetItemText(int id, std::string_view text) override;
  void LimitItemText(int id, size_t limit) override;
  void FocusItem(int) override {}
  bool IsItemChecked(int id) const override;
  void SetItemChecked(int id, bool checked) override;
  void AddListItem(int id, std::string_view text) override;
  int ListSelection(int id) const override;
  void SetListSelection(int id, int index) override;
  std::string ListItemText(int id, int index) const override;
  void BringToFront() override {}
  void End(int result) override;

  // The member's side: typing keeps to the edit's limit; a check box is ticked.
  void Type(int id, const std::string& text);
  bool Ended() const { return ended_; }
  int Result() const { return result_; }

 private:
  std::map<int, Control> controls_;
  bool ended_ = false;
  int result_ = 0;
};

class AutomatedDialogs : public ShellDialogs, public DialogHost {
 public:
  explicit AutomatedDialogs(ShellAutomation& automation) : automation_(automation) {}

  DialogHost& Host() override { return *this; }
  int RunModeless(DialogLogic& dialog, plat::HWND owner, bool foreground,
                  const std::function<bool()>& keepRunning) override;
  int RunModal(DialogLogic& dialog, plat::HWND owner) override;

  void ShowBackToGame(const std::string& gameName) override;
  void HideBackToGame() override;
  plat::HWND BackToGameWindow() const override { return nullptr; }
  void RunShutdownNotice() override;
  void EndShutdownNotice() override;

  bool BackToGameShown() const { return backToGameShown_; }

 private:
  int Run(DialogLogic& dialog, bool modal, const std::function<bool()>& keepRunning);

  ShellAutomation& automation_;
  bool backToGameShown_ = false;
  std::mutex shutdownLock_;
  std::condition_variable shutdownEnded_;
  bool shutdownNoticeEnded_ = false;
};

}  // namespace shell
