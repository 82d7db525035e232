#pragma once
// The New Account dialog (template 134): member name, password and its
// verification. Create (OK) ends with 1 once all three pass their checks
// and the password follows the new-password rule.

#include <string>

#include "login/DialogLogic.h"

namespace shell {

class ZEVaccountDlg : public DialogLogic {
 public:
  ZEVaccountDlg();

  bool OnInitDialog(DialogView& view) override;
  bool OnCommand(DialogView& view, int id, int code) override;

  const std::string& GetMemberName() const { return memberName_; }
  const std::string& GetPassword() const { return password_; }

 private:
  std::string memberName_;
  std::string password_;
};

}  // namespace shell
