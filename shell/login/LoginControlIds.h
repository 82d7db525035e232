#pragma once
// Template and control ids of the login dialogs (the shell's resources).

namespace shell::login_ids {

constexpr int kLoginTemplate = 133;
constexpr int kAccountTemplate = 134;
constexpr int kPolicyTemplate = 142;
constexpr int kPasswordTemplate = 144;

constexpr int kLinkControl = 1011;
constexpr int kHelpControl = 1036;

constexpr int kMemberName = 1006;  // a combo box with an edit field in Login, an edit elsewhere
constexpr int kMemberLabel = 1015;
constexpr int kPassword = 1010;  // the new password in Change Password
constexpr int kPasswordLabel = 1016;
constexpr int kVerifyPassword = 1034;
constexpr int kVerifyLabel = 1017;
constexpr int kRememberPassword = 1004;
constexpr int kNewAccountButton = 1008;
constexpr int kAgreementText = 1035;
// Change Password's current password: the server checks it.
constexpr int kCurrentPassword = 1037;
constexpr int kCurrentPasswordLabel = 1038;

constexpr int kNewAccountResult = 1008;

constexpr size_t kMemberNameLimit = 255;
constexpr size_t kPasswordLimit = 50;
constexpr size_t kShortestPassword = 6;

}  // namespace shell::login_ids
