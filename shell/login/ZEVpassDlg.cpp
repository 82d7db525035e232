#include "login/ZEVpassDlg.h"

#include "login/LoginControlIds.h"
#include "login/NewPasswordRule.h"
#include "login/ViewItemCheck.h"

namespace shell {

using namespace login_ids;

ZEVpassDlg::ZEVpassDlg(std::string memberName)
    : DialogLogic(kPasswordTemplate, 0, kHelpControl), memberName_(std::move(memberName)) {}

bool ZEVpassDlg::OnInitDialog(DialogView& view) {
  DialogLogic::OnInitDialog(view);
  // The password fields start empty: a dialog that showed the current
  // password would hand it to anybody at the keyboard.
  view.SetItemText(kMemberName, memberName_);
  view.LimitItemText(kCurrentPassword, kPasswordLimit);
  view.LimitItemText(kPassword, kPasswordLimit);
  view.LimitItemText(kVerifyPassword, kPasswordLimit);
  return true;
}

bool ZEVpassDlg::OnCommand(DialogView& view, int id, int code) {
  if (id != 1) return DialogLogic::OnCommand(view, id, code);
  std::string current, password;
  if (ValidateDlgItem(view, kCurrentPassword, kCurrentPasswordLabel, current, kPasswordLimit, true) &&
      TakeNewPassword(view, password)) {
    currentPassword_ = std::move(current);
    newPassword_ = std::move(password);
    view.End(1);
  }
  return true;
}

}  // namespace shell
