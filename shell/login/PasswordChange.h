#pragma once
// The exported password change: the Change Password dialog for the member
// logged in, owned by the main window, until the member cancels or the
// server takes the new password. The member types the current password,
// which goes to the server with the new one, so the server checks it.

#include "login/DialogView.h"
#include "login/ZEVloginMgr.h"

namespace shell {

void ChangePassword(ZEVloginMgr& login, DialogHost& dialogs, plat::HWND owner);

}  // namespace shell
