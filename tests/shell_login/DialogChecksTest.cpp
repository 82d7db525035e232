// The login dialogs' field checks, driven as a member would: typing into
// the controls (within their edit limits) and pressing buttons, with the
// message boxes they show read back from plat's automation.
#include <gtest/gtest.h>

#include "LoginTestHome.h"
#include "ScriptedDialogs.h"
#include "core/ShellSettings.h"
#include "login/LoginControlIds.h"
#include "login/ZEVaccountDlg.h"
#include "login/ZEVloginDlg.h"
#include "login/ZEVpassDlg.h"
#include "login/ZEVpolicyDlg.h"

namespace shell_login_test {
namespace {

using namespace shell::login_ids;

class DialogChecks : public LoginTestHome {
 protected:
  // As a fixture member it exists before the test body starts and until after it ends, so it
  // covers every click a test makes.
  MessageBoxAnswerer answerer_;
};

// One set of typed fields and the outcome of pressing OK. The focus is the control a refusal
// should leave the member in; the accepted row has no use for it and holds 0.
struct FieldCase {
  const char* name;
  std::string member, password, verify;
  const char* message;  // nullptr: accepted
  int focus;
};

TEST_F(DialogChecks, NewAccountChecksEveryFieldAndThePasswordRule) {
  const std::string longName(300, 'n');
  // Each refused row breaks one rule at the point where it is checked. The five letters are typed
  // alike in both fields, so only the length can be at fault, and the six-letter row puts the
  // limit exactly between 5 and 6. Both a short password and a mismatch send the member back to
  // the first password field, not to the verify field.
  const FieldCase cases[] = {
      {"empty name", "", "secret1", "secret1", "Please enter Member name:.", kMemberName},
      {"empty password", "mia", "", "", "Please enter Password:.", kPassword},
      {"empty verify", "mia", "secret1", "", "Please enter Verify password:.", kVerifyPassword},
      {"five letters", "mia", "abcde", "abcde", "Passwords must be at least 6 letters long.", kPassword},
      {"mismatch", "mia", "abcdef", "abcdeg", "Passwords don't match.", kPassword},
      {"six letters", "mia", "abcdef", "abcdef", nullptr, 0},
  };
  for (const FieldCase& c : cases) {
    // Boxes recorded for an earlier row must not count for this one. The dialog and its view are
    // new for each row for the same reason.
    plat::resetMessageBoxAutomation();
    shell::ZEVaccountDlg dialog;
    FakeDialogView view(ControlsOf(kAccountTemplate));
    dialog.OnInitDialog(view);
    view.Type(kMemberName, c.member);
    view.Type(kPassword, c.password);
    view.Type(kVerifyPassword, c.verify);
    view.Click(dialog, 1);
    if (ExpectOkOutcome(view, c.message, c.focus, c.name)) {
      EXPECT_EQ(dialog.GetMemberName(), c.member);
      EXPECT_EQ(dialog.GetPassword(), c.password);
    }
  }
}

TEST_F(DialogChecks, EditLimitsStopLongNamesAndTheCheckRefusesThemIfSetOtherwise) {
  shell::ZEVloginDlg dialog(nullptr, "");
  FakeDialogView view(ControlsOf(kLoginTemplate));
  dialog.OnInitDialog(view);
  EXPECT_EQ(view.At(kMemberName).limit, 255u);
  EXPECT_EQ(view.At(kPassword).limit, 50u);
  // Type respects the edit limit and cuts 256 characters to 255, whereas SetItemText below
  // bypasses it. That is the only way here to get an overlong name as far as the check behind OK.
  view.Type(kMemberName, std::string(256, 'x'));
  EXPECT_EQ(view.ItemText(kMemberName).size(), 255u);  // cannot be typed

  view.SetItemText(kMemberName, std::string(256, 'x'));  // set otherwise
  // Filled in so that an empty password cannot be the cause of the refusal.
  view.Type(kPassword, "pw");
  view.Click(dialog, 1);
  EXPECT_FALSE(view.Ended());
  ASSERT_EQ(BoxTexts().size(), 1u);
  EXPECT_EQ(BoxTexts()[0], "Member name: limited to 255 characters.");
  EXPECT_EQ(view.Focus(), kMemberName);
}

TEST_F(DialogChecks, LoginKeepsRememberChoiceAndNewAccountEndsWith1008) {
  // Gives the check box a known starting state; the unchecked box expected below depends on it.
  ASSERT_TRUE(shell::SetRememberPass(false));
  {
    // This dialog is gone before the second one is built, so the check mark seen there can only
    // come from the stored setting, which pressing OK has to write.
    shell::ZEVloginDlg dialog(nullptr, "");
    FakeDialogView view(ControlsOf(kLoginTemplate));
    dialog.OnInitDialog(view);
    EXPECT_FALSE(view.IsItemChecked(kRememberPassword));
    EXPECT_TRUE(view.At(kMemberName).items.empty());  // nobody logged in before
    EXPECT_EQ(view.ListSelection(kMemberName), -1);
    view.Type(kMemberName, "mia");
    view.Type(kPassword, "pw");
    view.SetItemChecked(kRememberPassword, true);
    view.Click(dialog, 1);
    EXPECT_EQ(view.Result(), 1);
    EXPECT_EQ(dialog.GetMemberName(), "mia");
    EXPECT_EQ(dialog.GetPassword(), "pw");
    EXPECT_TRUE(shell::GetRememberPass());
  }
  shell::ZEVloginDlg dialog(nullptr, "");
  FakeDialogView view(ControlsOf(kLoginTemplate));
  dialog.OnInitDialog(view);
  EXPECT_TRUE(view.IsItemChecked(kRememberPassword));
  // No password has been typed into this dialog, yet the button ends it, and with a result
  // different from the 1 that OK gives.
  view.Click(dialog, kNewAccountButton);
  EXPECT_EQ(view.Result(), kNewAccountResult);
}

TEST_F(DialogChecks, ChangePasswordStartsEmptyAndNeedsTheCurrentPassword) {
  shell::ZEVpassDlg dialog("mia");
  FakeDialogView view(ControlsOf(kPasswordTemplate));
  dialog.OnInitDialog(view);
  EXPECT_EQ(view.ItemText(kMemberName), "mia");
  EXPECT_EQ(view.ItemText(kCurrentPassword), "");
  EXPECT_EQ(view.ItemText(kPassword), "");
  EXPECT_EQ(view.ItemText(kVerifyPassword), "");
  for (int id : {kCurrentPassword, kPassword, kVerifyPassword}) EXPECT_EQ(view.At(id).limit, 50u);

  // The new password is long enough and repeated correctly, which leaves the empty current
  // password as the only thing to refuse.
  view.Type(kPassword, "newpass1");
  view.Type(kVerifyPassword, "newpass1");
  view.Click(dialog, 1);
  EXPECT_FALSE(view.Ended());
  ASSERT_EQ(BoxTexts().size(), 1u);
  EXPECT_EQ(BoxTexts()[0], "Please enter Current password:.");
  EXPECT_EQ(view.Focus(), kCurrentPassword);

  // The same dialog goes on after the refusal and keeps what was typed: the new password is still
  // "newpass1", so verifying with "newpass2" fails, and correcting that one field is enough for
  // the last click.
  view.Type(kCurrentPassword, "oldpass1");
  view.Type(kVerifyPassword, "newpass2");
  view.Click(dialog, 1);
  // Boxes are not reset between clicks, so the newest is the last in the list and the earlier
  // refusal is still in front of it.
  EXPECT_EQ(BoxTexts().back(), "Passwords don't match.");
  view.Type(kVerifyPassword, "newpass1");
  view.Click(dialog, 1);
  EXPECT_EQ(view.Result(), 1);
  EXPECT_EQ(dialog.GetCurrentPassword(), "oldpass1");
  EXPECT_EQ(dialog.GetPassword(), "newpass1");
}

TEST_F(DialogChecks, AgreementShowsItsTextAndAnswersAcceptOrDecline) {
  // A click ends the dialog, so each answer gets a new one; the button's id, 1 to accept or 2 to
  // decline, comes back as the result.
  for (int button : {1, 2}) {
    shell::ZEVpolicyDlg dialog("Be kind.\r\nNo cheating.");
    FakeDialogView view(ControlsOf(kPolicyTemplate));
    dialog.OnInitDialog(view);
    EXPECT_EQ(view.ItemText(kAgreementText), "Be kind.\r\nNo cheating.");
    view.Click(dialog, button);
    EXPECT_EQ(view.Result(), button);
  }
}

}  // namespace
}  // namespace shell_login_test
