#pragma once
// A shell dialog (ZEVdlg: the translation's template first, the hand cursor
// over the home-page picture, its own pump) whose behaviour is a
// DialogLogic: the logic fills the controls at WM_INITDIALOG and answers
// WM_COMMAND through a view of the window, and the view's End ends the run
// the way the dialog base does (a modeless window is destroyed, a modal loop
// left).

#include <optional>

#include "core/ZEVdlg.h"
#include "login/DialogLogic.h"
#include "login/TemplateDialogView.h"

namespace shell {

class LogicDialog : public ZEVdlg {
 public:
  // logic outlives the dialog.
  LogicDialog(DialogLogic& logic, plat::HWND owner);

  plat::INT_PTR OnInitDialog(plat::WPARAM wParam, plat::LPARAM lParam) override;
  plat::INT_PTR OnCommand(plat::WPARAM wParam, plat::LPARAM lParam) override;

  // The view while the window exists (from WM_INITDIALOG on).
  TemplateDialogView* View() { return view_ ? &*view_ : nullptr; }
  // Whether the logic ended the run, and with what.
  bool Ended() const { return view_ && view_->Ended(); }
  int LogicResult() const { return view_ ? view_->Result() : 0; }

 private:
  DialogLogic& logic_;
  std::optional<TemplateDialogView> view_;
};

}  // namespace shell
