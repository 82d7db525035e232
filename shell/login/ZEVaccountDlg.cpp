/*
 * Collects a new member's name and password, and replaces the kept texts only when an OK passes.
 */
#include "login/ZEVaccountDlg.h"

#include "login/LoginControlIds.h"
#include "login/NewPasswordRule.h"
#include "login/ViewItemCheck.h"

namespace shell {

using namespace login_ids;

ZEVaccountDlg::ZEVaccountDlg() : DialogLogic(kAccountTemplate, kLinkControl, kHelpControl) {}

bool ZEVaccountDlg::OnInitDialog(DialogView& view) {
  DialogLogic::OnInitDialog(view);
  view.LimitItemText(kMemberName, kMemberNameLimit);
  view.LimitItemText(kPassword, kPasswordLimit);
  view.LimitItemText(kVerifyPassword, kPasswordLimit);
  return true;
}

bool ZEVaccountDlg::OnCommand(DialogView& view, int id, int code) {
  if (id != 1) return DialogLogic::OnCommand(view, id, code);
  std::string member, password;
  // The password fields are not looked at until the name passes. Both texts are kept before End,
  // which may take the window down; after a failed check the dialog stays open.
  if (ValidateDlgItem(view, kMemberName, kMemberLabel, member, kMemberNameLimit, true) &&
      TakeNewPassword(view, password)) {
    memberName_ = std::move(member);
    password_ = std::move(password);
    view.End(1);
  }
  return true;
}

}  // namespace shell
