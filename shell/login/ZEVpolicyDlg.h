#pragma once
// The License agreement dialog (template 142): shows the agreement text;
// Accept (OK) ends with 1, Decline (Cancel) with 2.

#include <string>

#include "login/DialogLogic.h"

namespace shell {

class ZEVpolicyDlg : public DialogLogic {
 public:
  explicit ZEVpolicyDlg(std::string agreement);
  bool OnInitDialog(DialogView& view) override;

 private:
  std::string agreement_;
};

}  // namespace shell
