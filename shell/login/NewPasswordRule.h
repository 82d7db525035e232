#pragma once
// The rule for a new password (New Account and Change Password): at least 6
// characters (string 144 "Passwords must be at least %d letters long."),
// and equal to its verification (string 145 "Passwords don't match."); the
// message in an information box, then the focus to the password field.

#include <string>

#include "login/DialogView.h"

namespace shell {

bool CheckNewPassword(DialogView& view, const std::string& password, const std::string& verify);

// The password field (1010) and its verification (1034), both required and
// within 50 characters, then the rule; the password when all pass.
bool TakeNewPassword(DialogView& view, std::string& password);

}  // namespace shell
