#include "login/LogicDialog.h"

namespace shell {

LogicDialog::LogicDialog(DialogLogic& logic, plat::HWND owner)
    : ZEVdlg(logic.TemplateId(), logic.LinkControlId(), logic.HelpControlId(), owner), logic_(logic) {}

plat::INT_PTR LogicDialog::OnInitDialog(plat::WPARAM wParam, plat::LPARAM lParam) {
  ZEVdlg::OnInitDialog(wParam, lParam);  // the home-page picture
  view_.emplace(Handle(), [this](int result) {
    if (Window())
      End(result);
    else
      (void)plat::endDialog(Handle(), result);
  });
  return logic_.OnInitDialog(*view_) ? 1 : 0;
}

plat::INT_PTR LogicDialog::OnCommand(plat::WPARAM wParam, plat::LPARAM) {
  if (!view_) return 0;
  const int id = static_cast<int>(wParam & 0xFFFF);
  const int code = static_cast<int>((wParam >> 16) & 0xFFFF);
  // The logic has the dialog base's behaviour for OK, Cancel, the picture
  // and the help button (DialogLogic::OnCommand).
  return logic_.OnCommand(*view_, id, code) ? 1 : 0;
}

}  // namespace shell
