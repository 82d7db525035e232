#pragma once
// The Change Password dialog (template 144): the member name (shown), the
// current password, the new password and its verification, all three typed
// by the member: none is filled in, and the current password goes to the
// server, which checks it before it takes the new one. OK ends with 1 once
// the fields pass their checks and the new password follows the
// new-password rule.

#include <string>

#include "login/DialogLogic.h"

namespace shell {

class ZEVpassDlg : public DialogLogic {
 public:
  explicit ZEVpassDlg(std::string memberName);

  bool OnInitDialog(DialogView& view) override;
  bool OnCommand(DialogView& view, int id, int code) override;

  const std::string& GetMemberName() const { return memberName_; }
  // The new password.
  const std::string& GetPassword() const { return newPassword_; }
  const std::string& GetCurrentPassword() const { return currentPassword_; }

 private:
  std::string memberName_;
  std::string currentPassword_;
  std::string newPassword_;
};

}  // namespace shell
