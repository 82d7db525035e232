#pragma once
// A DialogView over a real dialog window made from one of the shell's
// templates: every control is reached by its template id through plat's
// item calls, on the dialog's own thread.

#include <functional>
#include <string>
#include <string_view>

#include "login/DialogView.h"

namespace shell {

class TemplateDialogView : public DialogView {
 public:
  // ender ends the run (once, with the result; the window may go at once).
  TemplateDialogView(plat::HWND dialog, std::function<void(int)> ender)
      : dialog_(dialog), ender_(std::move(ender)) {}

  plat::HWND Window() const override { return dialog_; }
  bool HasItem(int id) const override;
  std::string ItemText(int id) const override;
  void SetItemText(int id, std::string_view text) override;
  void LimitItemText(int id, size_t limit) override;
  void FocusItem(int id) override;
  bool IsItemChecked(int id) const override;
  void SetItemChecked(int id, bool checked) override;
  void AddListItem(int id, std::string_view text) override;
  int ListSelection(int id) const override;
  void SetListSelection(int id, int index) override;
  std::string ListItemText(int id, int index) const override;
  void BringToFront() override;
  void End(int result) override;

  // Whether End was called, and with what.
  bool Ended() const { return ended_; }
  int Result() const { return result_; }

 private:
  bool IsComboBox(int id) const;

  plat::HWND dialog_;
  std::function<void(int)> ender_;
  bool ended_ = false;
  int result_ = 0;
};

}  // namespace shell
