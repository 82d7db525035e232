#include "login/PasswordChange.h"

#include "core/ShellMessageBox.h"
#include "login/ZEVpassDlg.h"

namespace shell {

void ChangePassword(ZEVloginMgr& login, DialogHost& dialogs, plat::HWND owner) {
  const std::string member = login.GetMemberName();
  const std::string community = login.GetCommunity();
  for (;;) {
    ZEVpassDlg dialog(member);
    const int choice = dialogs.RunModal(dialog, owner);
    // A dialog that could not be shown, or was ended by the shell's quit,
    // ends the change instead of being shown again for ever.
    if (choice == 2 || choice <= 0) return;
    if (choice != 1) continue;
    // A new password equal to the current one changes nothing.
    if (dialog.GetPassword() == dialog.GetCurrentPassword()) return;
    const int result =
        login.Authenticate(member, dialog.GetCurrentPassword(), community, dialog.GetPassword(), false);
    if (result == 0) return;
    if (result == -10 || result == -6)
      ShellMessageBoxFor(owner, plat::MB_OK, kMessageError, "Authentication error %d while updating account.", result);
  }
}

}  // namespace shell
