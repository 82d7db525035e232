#pragma once
// The Login dialog (template 133): member name (a combo box of the members
// who logged in before, most recent first), password, "Remember password",
// New Account. OK ends with 1 once both fields pass their checks (and keeps
// the box's state in RememberPass); New Account ends with 1008. With the box
// ticked, choosing or typing a member name fills in that member's
// remembered password.

#include <string>

#include "login/DialogLogic.h"
#include "login/RememberedPasswords.h"

namespace shell {

class ZEVloginDlg : public DialogLogic {
 public:
  // cipher reads old stored passwords (may be null); currentMember is the
  // member logged in so far (listed too).
  ZEVloginDlg(PasswordBlockCipher* cipher, std::string currentMember);

  bool OnInitDialog(DialogView& view) override;
  bool OnCommand(DialogView& view, int id, int code) override;

  // The texts kept by the last OK that passed.
  const std::string& GetMemberName() const { return memberName_; }
  const std::string& GetPassword() const { return password_; }

 private:
  void FillPassword(DialogView& view, const std::string& member);
  std::string TypedName(const DialogView& view) const;

  PasswordBlockCipher* cipher_;
  std::string currentMember_;
  std::string memberName_;
  std::string password_;
};

}  // namespace shell
