// The shell's login against the testbed's directory, authentication and
// profile servers, through the real ZEVauth bound by ordinal: new account
// with the agreement, logins right and wrong, an unknown member, no server,
// the remembered password on the next start, the password change, and the
// profile check of the game sign-in. The dialogs are played by a script;
// the secrets must never reach the log or a trace.
#include <gtest/gtest.h>

#include "LoginTestHome.h"
#include "ScriptedDialogs.h"
#include "TestShell.h"
#include "TestbedProcess.h"
#include "core/SettingsAccess.h"
#include "core/ShellSettings.h"
#include "login/LoginControlIds.h"
#include "login/PasswordChange.h"
#include "login/ProfileCheck.h"
#include "login/ProfileQueries.h"
#include "login/ZEVloginMgr.h"

namespace shell_login_test {
namespace {

using namespace shell::login_ids;
using authnettest::TestbedOptions;
using authnettest::TestbedProcess;
using shell::ZEVloginMgr;

class TestbedLogin : public LoginTestHome {
 protected:
  TestbedLogin() : shell_(ZEV_AUTH_MODULE) {}
  void SetUp() override {
    ASSERT_TRUE(server_.Running());
    home_.write("shell/eula.abc", "Play fair.");
  }

  std::unique_ptr<ZEVloginMgr> Manager(const std::string& dirAddress = {}) {
    auto manager = std::make_unique<ZEVloginMgr>(shell_, dialogs_);
    manager->SetCommunity("ZEV");
    const std::string address = dirAddress.empty() ? server_.DirAddress() : dirAddress;
    const size_t colon = address.rfind(':');
    manager->AddDirServer({address.substr(0, colon), std::stoi(address.substr(colon + 1))});
    return manager;
  }
  // Runs the login loop to its end (bounded).
  void RunLoop(ZEVloginMgr& manager) {
    manager.StartLoginThread();
    ASSERT_EQ(manager.Wait(60000), plat::WAIT_OBJECT_0 + 1);
  }
  // Creates the member through the New Account dialog.
  void CreateMember(const std::string& member, const std::string& password) {
    dialogs_.Then(Press(kNewAccountButton));
    dialogs_.Then(Press(1));  // accept the agreement
    dialogs_.Then(TypeAndPress({{kMemberName, member}, {kPassword, password}, {kVerifyPassword, password}}, 1));
    auto manager = Manager();
    RunLoop(*manager);
    ASSERT_EQ(shell_.loggedIn, 1);
    shell_.loggedIn = 0;
  }
  size_t AuthMessages() const {
    size_t n = 0;
    for (const auto& m : server_.Received()) n += m.server == "auth";
    return n;
  }
  std::string Text(plat::UINT id) { return shell::LoadShellString(id); }

  TestbedProcess server_{TestbedOptions{{}, {}, 3600, true}};
  TestShell shell_;
  ScriptedDialogHost dialogs_;
  MessageBoxAnswerer answerer_;
};

TEST_F(TestbedLogin, ANewAccountLogsInAndTheRememberedPasswordIsFilledInNextTime) {
  CreateMember("mia", "secret1");
  EXPECT_TRUE(BoxTexts().empty());

  // The member ticks "Remember password" at the next login.
  dialogs_.Then([](FakeDialogView& view, DialogLogic& dialog) {
    EXPECT_EQ(view.ItemText(kMemberName), "mia");  // listed, most recent first
    EXPECT_EQ(view.ItemText(kPassword), "");
    view.SetItemChecked(kRememberPassword, true);
    view.Type(kPassword, "secret1");
    view.Click(dialog, 1);
  });
  {
    auto manager = Manager();
    RunLoop(*manager);
    EXPECT_EQ(shell_.loggedIn, 1);
    EXPECT_NE(manager->GetUserId(), 0u);
  }
  // Next start: the password is there, and OK signs in.
  dialogs_.Then(Press(1));
  auto manager = Manager();
  RunLoop(*manager);
  EXPECT_EQ(shell_.loggedIn, 2);
  const auto runs = dialogs_.Runs();
  EXPECT_EQ(runs.back().initial.ItemText(kPassword), "secret1");
  EXPECT_TRUE(runs.back().initial.IsItemChecked(kRememberPassword));
  EXPECT_TRUE(BoxTexts().empty());
  EXPECT_FALSE(Leaked("secret1"));
}

TEST_F(TestbedLogin, AnUnknownMemberIsNotRecognizedAndTheDialogComesBack) {
  dialogs_.Then(TypeAndPress({{kMemberName, "nobody"}, {kPassword, "whatever"}}, 1));
  dialogs_.Then(Press(2));
  auto manager = Manager();
  RunLoop(*manager);
  ASSERT_EQ(BoxTexts().size(), 1u);
  EXPECT_EQ(BoxTexts()[0], Text(133) + "  " + Text(135));
  EXPECT_EQ(dialogs_.Runs().size(), 2u);
  EXPECT_EQ(shell_.loggedIn, 0);
  EXPECT_FALSE(Leaked("whatever"));
}

TEST_F(TestbedLogin, AWrongPasswordIsNotRecognizedAndTheDialogComesBack) {
  CreateMember("mia", "secret1");
  const size_t before = dialogs_.Runs().size();
  // The testbed answers a wrong password as it answers an unknown member:
  // the message, then the Login dialog again, and the right password signs in.
  dialogs_.Then(TypeAndPress({{kMemberName, "mia"}, {kPassword, "secret9"}}, 1));
  dialogs_.Then(TypeAndPress({{kMemberName, "mia"}, {kPassword, "secret1"}}, 1));
  auto manager = Manager();
  RunLoop(*manager);
  ASSERT_EQ(BoxTexts().size(), 1u);
  EXPECT_EQ(BoxTexts()[0], Text(133) + "  " + Text(135));
  EXPECT_EQ(dialogs_.Runs().size() - before, 2u);
  EXPECT_FALSE(shell_.quitting);
  EXPECT_NE(shell_.loggedIn, 0);
  EXPECT_FALSE(Leaked("secret9"));
  EXPECT_FALSE(Leaked("secret1"));
}

TEST_F(TestbedLogin, NoReachableServerIsToldOnceAfterTheAttempts) {
  const uint16_t refusing = authnettest::refusingLoopbackPort();
  shell::SettingsWriteDword(shell::kMachineRoot, "AuthTimeout", 4);
  dialogs_.Then(TypeAndPress({{kMemberName, "mia"}, {kPassword, "secret1"}}, 1));
  dialogs_.Then(Press(2));
  auto manager = Manager("127.0.0.1:" + std::to_string(refusing));
  RunLoop(*manager);
  ASSERT_EQ(BoxTexts().size(), 1u);
  EXPECT_EQ(BoxTexts()[0], Text(139));
  const std::string log = testing_support::readFile(inShell("ZEVlog.txt"));
  for (int attempt = 1; attempt <= 3; ++attempt)
    EXPECT_NE(log.find("attempt " + std::to_string(attempt) + ": result -2"), std::string::npos) << attempt;
  EXPECT_EQ(log.find("attempt 4"), std::string::npos);
}

TEST_F(TestbedLogin, ChangePasswordNeedsTheCurrentOneAndTakesTheNew) {
  CreateMember("mia", "secret1");
  ASSERT_TRUE(shell::SetRememberPass(true));
  dialogs_.Then(TypeAndPress({{kMemberName, "mia"}, {kPassword, "secret1"}}, 1));
  auto manager = Manager();
  RunLoop(*manager);
  ASSERT_EQ(shell_.loggedIn, 1);

  // The new password equal to the current one: nothing goes to the server.
  const size_t before = AuthMessages();
  dialogs_.Then(TypeAndPress({{kCurrentPassword, "secret1"}, {kPassword, "secret1"}, {kVerifyPassword, "secret1"}}, 1));
  shell::ChangePassword(*manager, dialogs_, nullptr);
  EXPECT_EQ(AuthMessages(), before);

  dialogs_.Then([](FakeDialogView& view, DialogLogic& dialog) {
    EXPECT_EQ(view.ItemText(kMemberName), "mia");
    EXPECT_EQ(view.ItemText(kCurrentPassword), "");  // nothing filled in
    EXPECT_EQ(view.ItemText(kPassword), "");
    view.Type(kCurrentPassword, "secret1");
    view.Type(kPassword, "secret2");
    view.Type(kVerifyPassword, "secret2");
    view.Click(dialog, 1);
  });
  shell::ChangePassword(*manager, dialogs_, nullptr);
  EXPECT_GT(AuthMessages(), before);
  EXPECT_TRUE(BoxTexts().empty());
  std::string member, password;
  manager->GetCredentials(member, password);
  EXPECT_EQ(password, "secret2");
  manager.reset();

  // The next start recalls the new password, and the server takes it.
  dialogs_.Then([](FakeDialogView& view, DialogLogic& dialog) {
    EXPECT_EQ(view.ItemText(kPassword), "secret2");
    view.Click(dialog, 1);
  });
  auto next = Manager();
  RunLoop(*next);
  EXPECT_EQ(shell_.loggedIn, 2);
  EXPECT_FALSE(Leaked("secret1"));
  EXPECT_FALSE(Leaked("secret2"));
}

TEST_F(TestbedLogin, AMemberWithoutProfileIsAskedForOneAndTheGameReadsItsAge) {
  CreateMember("mia", "secret1");
  dialogs_.Then(TypeAndPress({{kMemberName, "mia"}, {kPassword, "secret1"}}, 1));
  auto manager = Manager();
  RunLoop(*manager);
  shell::ProfileFields fields;
  fields.SetRequired("NAME,EMAIL");
  const int32_t readMask = shell::ProfileFields::ParseFieldList("BIRTHDATE,GENDER");

  // The testbed answers the query with -15: the dialog, then a new profile.
  dialogs_.Then([](FakeDialogView& view, DialogLogic& dialog) {
    view.Type(1008, "Mia Lane");
    view.Type(1009, "mia@example.org");
    view.SetListSelection(1073, 5);  // JUN
    view.Type(1018, "15");
    view.Type(1019, "1980");
    view.SetListSelection(1070, 1);
    view.Click(dialog, 1);
  });
  ASSERT_EQ(shell::CheckMemberProfile(*manager, fields, dialogs_, shell_, readMask),
            shell::ProfileCheckOutcome::kContinue);
  const size_t shown = dialogs_.Runs().size();
  EXPECT_EQ(dialogs_.Runs().back().templateId, 153);
  EXPECT_EQ(fields.GetField(shell::kFieldBirthDate), "06-15-1980");
  EXPECT_EQ(fields.GetField(shell::kFieldEmail), "");  // not among the read fields
  EXPECT_EQ(shell::AnswerProfileQuery("age", manager->GetUserId(), fields, {2000, 6, 15}), "20");
  EXPECT_EQ(shell::AnswerProfileQuery("USERID", manager->GetUserId(), fields, {2000, 6, 15}),
            std::to_string(manager->GetUserId()));

  // Now every required field is there: no dialog.
  ASSERT_EQ(shell::CheckMemberProfile(*manager, fields, dialogs_, shell_, readMask),
            shell::ProfileCheckOutcome::kContinue);
  EXPECT_EQ(dialogs_.Runs().size(), shown);

  // The profile editor changes the e-mail address on the server.
  dialogs_.Then([](FakeDialogView& view, DialogLogic& dialog) {
    EXPECT_EQ(view.ItemText(1009), "mia@example.org");
    view.Type(1009, "mia.lane@example.org");
    view.Click(dialog, 1);
  });
  EXPECT_EQ(shell::EditProfile(*manager, fields, dialogs_), 0);
  shell::AuthProfileRecord record;
  int mask = 0;
  ASSERT_EQ(manager->ReadProfile(record.data(), &mask), 0);
  EXPECT_EQ(record.Field(shell::kFieldEmail), "mia.lane@example.org");
  EXPECT_EQ(record.Field(shell::kFieldLastName), "Lane");
  EXPECT_TRUE(BoxTexts().empty());
}

}  // namespace
}  // namespace shell_login_test
