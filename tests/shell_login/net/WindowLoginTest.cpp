// The login dialogs as windows: each opened by the login manager's own flow
// (or the password change and the profile check), typed into and pressed
// through plat's automation, against the testbed's servers.
#include <future>
#include <thread>

#include "WindowLoginFixture.h"
#include "core/ShellSettings.h"
#include "login/PasswordChange.h"
#include "login/ProfileCheck.h"
#include "login/ProfileFields.h"

namespace shell_login_test {
namespace {

using namespace shell::login_ids;

// One TestShell serves three managers in turn and nothing resets its count, so loggedIn goes 1, 2,
// 3 as each start signs in. Member list, tick and password can reach a later start only through
// what the earlier one stored.
TEST_F(WindowLogin, ANewAccountAfterTheAgreementThenTheRememberedPasswordNextTime) {
  auto manager = Manager();
  manager->StartLoginThread();
  plat::HWND login = NextDialog(kLoginTemplate);
  EXPECT_EQ(Control(login, kMemberName).items, std::vector<std::string>{});  // nobody logged in here before
  EXPECT_EQ(Control(login, kMemberName).selection, -1);
  Type(login, kMemberName, std::string(300, 'm'));  // the combo box's field takes 255
  EXPECT_EQ(Control(login, kMemberName).text.size(), kMemberNameLimit);
  Press(login, kNewAccountButton);
  // The New Account button ends the Login window before the agreement opens, so the old handle is
  // not used again after this.
  ASSERT_TRUE(Closed(login));

  plat::HWND agreement = NextDialog(kPolicyTemplate);
  EXPECT_EQ(Control(agreement, kAgreementText).text, "Play fair.");
  Press(agreement, 1);

  plat::HWND account = NextDialog(kAccountTemplate);
  Type(account, kMemberName, std::string(300, 'm'));  // the edit takes 255
  EXPECT_EQ(Control(account, kMemberName).text.size(), kMemberNameLimit);
  // Typing has to replace the 255 letters left by the limit check: the next login expects the
  // listed name to be exactly "mia".
  Type(account, kMemberName, "mia");
  Type(account, kPassword, "sec12");  // one letter short
  Type(account, kVerifyPassword, "sec12");
  Press(account, 1);
  EXPECT_EQ(Boxes(1), std::vector<std::string>{"Passwords must be at least 6 letters long."});
  EXPECT_TRUE(Focused(account, kPassword));
  // A refused OK leaves the same window open, so its handle stays good and the member name need
  // not be typed again.
  Type(account, kPassword, "secret1");
  Type(account, kVerifyPassword, "secret1");
  Press(account, 1);
  ASSERT_TRUE(LoopEnded(*manager));
  EXPECT_EQ(shell_.loggedIn, 1);
  EXPECT_NE(manager->GetUserId(), 0u);
  // Destroyed by hand, because the assignment below builds the new manager before it lets go of
  // the old one, and two would then live at once.
  manager.reset();

  // The member ticks "Remember password" at the next login.
  manager = Manager();
  manager->StartLoginThread();
  login = NextDialog(kLoginTemplate);
  EXPECT_EQ(Control(login, kMemberName).text, "mia");
  EXPECT_EQ(Control(login, kRememberPassword).check, plat::BST_UNCHECKED);
  // Pressing a check box toggles it. It was unticked just above, so one press ticks it, and the
  // next start must find it ticked.
  Press(login, kRememberPassword);
  Type(login, kPassword, "secret1");
  Press(login, 1);
  ASSERT_TRUE(LoopEnded(*manager));
  EXPECT_EQ(shell_.loggedIn, 2);
  manager.reset();

  // Next start: the box is ticked and the password filled in; OK signs in.
  manager = Manager();
  manager->StartLoginThread();
  login = NextDialog(kLoginTemplate);
  EXPECT_EQ(Control(login, kRememberPassword).check, plat::BST_CHECKED);
  EXPECT_EQ(Control(login, kPassword).text, "secret1");
  Press(login, 1);
  ASSERT_TRUE(LoopEnded(*manager));
  EXPECT_EQ(shell_.loggedIn, 3);
  // The one box is the complaint about "sec12". A second would mean that one of the three logins
  // ended in a message.
  EXPECT_EQ(BoxTexts().size(), 1u);
  EXPECT_FALSE(Leaked("secret1"));
}

TEST_F(WindowLogin, AWrongPasswordIsToldAndTheLoginWindowComesBackUntilTheRightOne) {
  CreateMember("mia", "secret1");
  auto manager = Manager();
  manager->StartLoginThread();
  plat::HWND login = NextDialog(kLoginTemplate);
  Type(login, kMemberName, "mia");
  Type(login, kPassword, "secret9");
  Press(login, 1);
  // The template is the same as before, but NextDialog accepts only a higher serial, so this is
  // the reopened window and not the refused one.
  login = NextDialog(kLoginTemplate);
  EXPECT_EQ(Boxes(1), std::vector<std::string>{Text(133) + "  " + Text(135)});
  EXPECT_EQ(shell_.loggedIn, 0);
  // Only the password is typed. The login below succeeds only if the reopened window has "mia"
  // filled in by itself.
  Type(login, kPassword, "secret1");
  Press(login, 1);
  ASSERT_TRUE(LoopEnded(*manager));
  // CreateMember set the count back to 0, so the 1 belongs to this login alone and the refused try
  // added nothing.
  EXPECT_EQ(shell_.loggedIn, 1);
  EXPECT_FALSE(Leaked("secret9"));
}

TEST_F(WindowLogin, CancelInTheLoginWindowQuitsTheShell) {
  auto manager = Manager();
  manager->StartLoginThread();
  Press(NextDialog(kLoginTemplate), 2);
  // The flags are read only after the login thread has ended, so a late quit request or login
  // notice can't slip past the checks.
  ASSERT_TRUE(LoopEnded(*manager));
  // In this test only RequestQuit sets the flag, so the login flow itself must have asked the
  // shell to quit.
  EXPECT_TRUE(shell_.quitting);
  EXPECT_EQ(shell_.loggedIn, 0);
}

TEST_F(WindowLogin, ChangePasswordInItsModalWindowNeedsTheCurrentOne) {
  CreateMember("mia", "secret1");
  auto manager = Manager();
  manager->StartLoginThread();
  plat::HWND login = NextDialog(kLoginTemplate);
  Type(login, kMemberName, "mia");
  Type(login, kPassword, "secret1");
  Press(login, 1);
  ASSERT_TRUE(LoopEnded(*manager));

  // The change runs modally on a thread of its own, as the export does.
  std::thread change([&] { shell::ChangePassword(*manager, host_, nullptr); });
  // ChangePassword holds its own thread until the dialog is finished, which leaves this thread
  // free to operate the window.
  plat::HWND dialog = NextDialog(kPasswordTemplate);
  EXPECT_EQ(Control(dialog, kMemberName).text, "mia");
  EXPECT_EQ(Control(dialog, kCurrentPassword).text, "");
  EXPECT_EQ(Control(dialog, kPassword).text, "");
  Type(dialog, kCurrentPassword, "secret1");
  Type(dialog, kPassword, "secret2");
  Type(dialog, kVerifyPassword, "secret3");
  Press(dialog, 1);
  EXPECT_EQ(Boxes(1), std::vector<std::string>{"Passwords don't match."});
  EXPECT_TRUE(Focused(dialog, kPassword));
  // Only the repeated password is corrected. The change goes through only if the refused OK kept
  // "secret1" and "secret2" in the other two fields.
  Type(dialog, kVerifyPassword, "secret2");
  Press(dialog, 1);
  // The thread uses the manager by reference, so it must be finished before the credentials are
  // read and before the manager is destroyed.
  change.join();
  std::string member, password;
  // The running manager must hold the new password at once, without another login.
  manager->GetCredentials(member, password);
  EXPECT_EQ(password, "secret2");
  manager.reset();

  // The server takes the new password at the next login.
  manager = Manager();
  manager->StartLoginThread();
  login = NextDialog(kLoginTemplate);
  Type(login, kMemberName, "mia");
  Type(login, kPassword, "secret2");
  Press(login, 1);
  ASSERT_TRUE(LoopEnded(*manager));
  // One login before the change and one after it make 2; the password change posts no login notice
  // of its own.
  EXPECT_EQ(shell_.loggedIn, 2);
  EXPECT_FALSE(Leaked("secret2"));
}

TEST_F(WindowLogin, AMemberWithoutProfileFillsInTheProfileWindow) {
  CreateMember("mia", "secret1");
  auto manager = Manager();
  manager->StartLoginThread();
  plat::HWND login = NextDialog(kLoginTemplate);
  Type(login, kMemberName, "mia");
  Type(login, kPassword, "secret1");
  Press(login, 1);
  ASSERT_TRUE(LoopEnded(*manager));

  shell::ProfileFields fields;
  // Two separate choices: the required list decides what the window insists on, while readMask
  // below names the fields the caller gets back. Here they have nothing in common.
  fields.SetRequired("NAME,EMAIL");
  const int32_t readMask = shell::ProfileFields::ParseFieldList("BIRTHDATE,GENDER");
  auto check = std::async(std::launch::async,
                          [&] { return shell::CheckMemberProfile(*manager, fields, host_, shell_, readMask); });
  // The check waits on its own thread for this window, so its result can't be asked for until the
  // window has been answered.
  plat::HWND profile = NextDialog(153);
  EXPECT_EQ(Control(profile, 1084).text, "*");  // e-mail is required
  EXPECT_EQ(Control(profile, 1085).text, "");   // the phone is not
  EXPECT_EQ(Control(profile, 1072).items.size(), 51u);
  Type(profile, 1008, "Mia Lane");
  // A bare "mia" is not accepted as an e-mail address. The box and the focus on 1009 show which
  // field was refused.
  Type(profile, 1009, "mia");
  Press(profile, 1);
  EXPECT_EQ(Boxes(1), std::vector<std::string>{Text(157)});
  EXPECT_TRUE(Focused(profile, 1009));
  Type(profile, 1009, "mia@example.org");
  ASSERT_TRUE(plat::pickComboItem(profile, 1073, 5));  // JUN
  Type(profile, 1018, "15");
  Type(profile, 1019, "1980");
  ASSERT_TRUE(plat::pickComboItem(profile, 1070, 1));  // FEMALE
  Press(profile, 1);
  // The bounded wait comes first, because get() alone would hang the test if the check never
  // returned.
  ASSERT_EQ(check.wait_for(std::chrono::seconds(60)), std::future_status::ready);
  EXPECT_EQ(check.get(), shell::ProfileCheckOutcome::kContinue);
  // List positions count from 0, so position 5 is the sixth month: with day 15 and year 1980 it
  // gives "06-15-1980".
  EXPECT_EQ(fields.GetField(shell::kFieldBirthDate), "06-15-1980");
  EXPECT_EQ(fields.GetField(shell::kFieldGender), "F");
  // The name and e-mail are not in readMask, so they are checked in a fresh record read through
  // the manager instead of in fields.
  shell::AuthProfileRecord record;
  int mask = 0;
  ASSERT_EQ(manager->ReadProfile(record.data(), &mask), 0);
  EXPECT_EQ(record.Field(shell::kFieldEmail), "mia@example.org");
  // The window has one name field; "Mia Lane" must have been split, with "Mia" stored as the first
  // name.
  EXPECT_EQ(record.Field(shell::kFieldFirstName), "Mia");
}

}  // namespace
}  // namespace shell_login_test
