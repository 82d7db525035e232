/*
 * Reads a new password and its repetition from a dialog and accepts them only when long enough and
 * equal. A failed rule shows one message and returns the focus to the first field.
 */
#include "login/NewPasswordRule.h"

#include "core/ShellMessageBox.h"
#include "core/ShellStrings.h"
#include "login/LoginControlIds.h"
#include "login/ViewItemCheck.h"

namespace shell {

namespace {
constexpr plat::UINT kStringPasswordTooShort = 144;
constexpr plat::UINT kStringPasswordsDiffer = 145;
}  // namespace

bool CheckNewPassword(DialogView& view, const std::string& password, const std::string& verify) {
  if (password.size() >= login_ids::kShortestPassword) {
    if (password == verify) return true;
    // The text goes through "%s", so a percent sign in it is not taken as a format.
    ShellMessageBoxFor(view.Window(), plat::MB_OK, kMessageInformation, "%s",
                       LoadShellString(kStringPasswordsDiffer).c_str());
  } else {
    // Here the loaded string is itself the format: its %d takes an int, hence the cast from
    // size_t.
    ShellMessageBoxFor(view.Window(), plat::MB_OK, kMessageInformation,
                       LoadShellString(kStringPasswordTooShort).c_str(),
                       static_cast<int>(login_ids::kShortestPassword));
  }
  view.FocusItem(login_ids::kPassword);
  return false;
}

bool TakeNewPassword(DialogView& view, std::string& password) {
  using namespace login_ids;
  std::string verify;
  // Evaluation stops at the first failure, so the user gets one complaint at a time. The password
  // argument may already be filled when this returns false.
  return ValidateDlgItem(view, kPassword, kPasswordLabel, password, kPasswordLimit, true) &&
         ValidateDlgItem(view, kVerifyPassword, kVerifyLabel, verify, kPasswordLimit, true) &&
         CheckNewPassword(view, password, verify);
}

}  // namespace shell
