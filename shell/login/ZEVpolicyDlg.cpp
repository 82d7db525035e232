/*
 * Holds the agreement text from construction until the dialog opens, then puts it, uncut, into its
 * control after the base class's set-up.
 */
#include "login/ZEVpolicyDlg.h"

#include "login/LoginControlIds.h"

namespace shell {

ZEVpolicyDlg::ZEVpolicyDlg(std::string agreement)
    : DialogLogic(login_ids::kPolicyTemplate, login_ids::kLinkControl, login_ids::kHelpControl),
      agreement_(std::move(agreement)) {}

bool ZEVpolicyDlg::OnInitDialog(DialogView& view) {
  DialogLogic::OnInitDialog(view);
  view.SetItemText(login_ids::kAgreementText, agreement_);
  return true;
}

}  // namespace shell
