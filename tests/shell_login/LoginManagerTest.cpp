// The login manager against a recording stand-in for ZEVauth: the binding
// (time-outs, servers, once only, missing pieces), the attempts and the
// message for every result, and the login loop with its dialogs.
#include <gtest/gtest.h>

#include <future>

#include "LoginTestHome.h"
#include "ScriptedDialogs.h"
#include "TestShell.h"
#include "core/SettingsAccess.h"
#include "core/ShellSettings.h"
#include "login/LoginControlIds.h"
#include "login/TemplateDialogHost.h"
#include "login/ZEVloginMgr.h"

namespace shell_login_test {
namespace {

using namespace shell::login_ids;
using shell::ZEVloginMgr;

// Builds the value byte by byte, lowest first, so alignment and host byte order do not matter: 10
// 01 00 00 in hex reads as 272. The caller keeps at + 3 inside the record, as operator[] does not
// check.
uint32_t Get32(const std::vector<uint8_t>& r, size_t at) {
  return uint32_t(r[at]) | uint32_t(r[at + 1]) << 8 | uint32_t(r[at + 2]) << 16 | uint32_t(r[at + 3]) << 24;
}

// A UTF-16 slot as the library reads it: units up to the first zero.
std::string Slot(const std::vector<uint8_t>& r, size_t at, size_t units) {
  std::string text;
  for (size_t i = 0; i < units; ++i) {
    const unsigned unit = r[at + 2 * i] | r[at + 2 * i + 1] << 8;
    if (unit == 0) break;
    text.push_back(static_cast<char>(unit));
  }
  return text;
}

// With position 0 rfind can match only at the front, so a text that has start further in gives
// false.
bool StartsWith(const std::string& text, const std::string& start) { return text.rfind(start, 0) == 0; }

class LoginManager : public LoginTestHome {
 protected:
  // Both are built on the same module path, so calls the manager makes through shell_ show up in
  // the state read through fake_.
  LoginManager() : fake_(FAKE_AUTH_MODULE), shell_(FAKE_AUTH_MODULE) {}
  // A fatal failure here makes gtest skip the test body, which would otherwise use a module that
  // is not there.
  void SetUp() override { ASSERT_TRUE(fake_.Loaded()); }

  std::string Text(plat::UINT id) { return shell::LoadShellString(id); }
  void SetMachineValue(const char* name, uint32_t value) {
    ASSERT_TRUE(shell::SettingsWriteDword(shell::kMachineRoot, name, value));
  }
  // Waits for the login thread to finish (bounded).
  bool LoopEnded(ZEVloginMgr& manager) { return manager.Wait(20000) == plat::WAIT_OBJECT_0 + 1; }

  FakeAuthModule fake_;
  TestShell shell_;
  ScriptedDialogHost dialogs_;
  // Declared last and so destroyed first: its thread is joined before the dialogs, the shell and
  // the settings folder go away.
  MessageBoxAnswerer answerer_;
};

TEST_F(LoginManager, InitRecordCarriesTheTimeoutsAndTheServersGoOverOnce) {
  struct Case {
    uint32_t timeout, first, retry, wait;
  };
  // The expected times follow a quarter of the time-out in whole seconds: for 5, 5 / 4 = 1 gives
  // 1000, three times that 3000, and the undivided time-out 5000. For 1 the quarter is 0, so the
  // first two are 0.
  const Case cases[] = {{40, 10000, 30000, 40000}, {5, 1000, 3000, 5000}, {1, 0, 0, 1000}};
  for (const Case& c : cases) {
    // The module's state outlives the manager; without the reset the second case would count two
    // inits and four servers.
    fake_.State().Reset();
    SetMachineValue("AuthTimeout", c.timeout);
    ZEVloginMgr manager(shell_, dialogs_);
    manager.AddDirServer({"dir1.example", 27001});
    manager.AddDirServer({"127.0.0.1", 80});
    ASSERT_EQ(manager.LoadAuthLibrary(0), 0);
    EXPECT_EQ(manager.LoadAuthLibrary(0), 0);  // bound: nothing again
    // Taken only after both loads: Init and AddDirServer lock the same mutex, which is not
    // recursive, so holding it across a load would hang.
    std::lock_guard guard(fake_.State().lock);
    EXPECT_EQ(fake_.State().initCalls, 1);
    const std::vector<uint8_t>& record = fake_.State().initRecord;
    EXPECT_EQ(Get32(record, 0), 272u);
    EXPECT_STREQ(reinterpret_cast<const char*>(record.data() + 4), "ZEVauth.DLL");
    EXPECT_EQ(Get32(record, 260), c.first) << c.timeout;
    EXPECT_EQ(Get32(record, 264), c.retry) << c.timeout;
    EXPECT_EQ(Get32(record, 268), c.wait) << c.timeout;
    EXPECT_EQ(fake_.State().dirServers, (std::vector<std::string>{"dir1.example:27001", "127.0.0.1:80"}));
  }
}

TEST_F(LoginManager, FailuresOfTheBindingAreReportedOnce) {
  {
    fake_.State().initResult = -2;
    ZEVloginMgr manager(shell_, dialogs_);
    manager.AddDirServer({"127.0.0.1", 1});
    EXPECT_EQ(manager.LoadAuthLibrary(0), -2);
    EXPECT_EQ(manager.LoadAuthLibrary(0), 0);  // bound although AuthInit failed
    std::lock_guard guard(fake_.State().lock);
    EXPECT_EQ(fake_.State().initCalls, 1);
    EXPECT_TRUE(fake_.State().dirServers.empty());
  }
  {
    // A path with no module behind it gives -10 from the load, while a call needing an entry point
    // gives -13.
    TestShell noLibrary(home_ / "missing/ZEVauth.so");
    ZEVloginMgr manager(noLibrary, dialogs_);
    EXPECT_EQ(manager.LoadAuthLibrary(0), -10);
    EXPECT_EQ(manager.QueryProfile(1, nullptr), -13);
  }
  {
    // A password recall before the library has arrived fails at once.
    shell_.missingFiles.insert("ZEVauth.DLL");
    ZEVloginMgr manager(shell_, dialogs_);
    EXPECT_EQ(manager.LoadAuthLibrary(0), -2);
    EXPECT_EQ(manager.DecryptPassword(shell::PasswordKey("mia"), {1, 2, 3}), "");
    ASSERT_FALSE(shell_.Waits().empty());
    // A wait of 0 shows that the recall asks for the file without holding up its caller.
    EXPECT_EQ(shell_.Waits().back(), std::make_pair(std::string("ZEVauth.DLL"), plat::DWORD(0)));
    shell_.missingFiles.clear();
  }
  EXPECT_EQ(fake_.State().decryptCalls, 0);
}

TEST_F(LoginManager, MissingEntryPointsAnswer13) {
  FakeAuthModule initOnly(FAKE_AUTH_INIT_ONLY_MODULE);
  TestShell shell(FAKE_AUTH_INIT_ONLY_MODULE);
  ZEVloginMgr manager(shell, dialogs_);
  ASSERT_EQ(manager.LoadAuthLibrary(0), 0);
  uint8_t record[9736] = {};
  int value = 0;
  EXPECT_EQ(manager.PrivateDecrypt(record, 4, record, &value), -13);
  EXPECT_EQ(manager.GetCertificate(nullptr, &value), -13);
  EXPECT_EQ(manager.CreateProfile(record), -13);
  EXPECT_EQ(manager.UpdateProfile(record, &value), -13);
  EXPECT_EQ(manager.ReadProfile(record, &value), -13);
  EXPECT_EQ(manager.QueryProfile(-1, &value), -13);
  // The local variable named shell does not hide the namespace here, since lookup before :: skips
  // variables.
  EXPECT_TRUE(manager.EncryptPassword(shell::PasswordKey("mia"), "pw").empty());
  EXPECT_EQ(manager.Authenticate("mia", "pw", "ZEV", "", false), -13);
  ASSERT_EQ(BoxTexts().size(), 1u);
  // Only the start is compared, because an error text has the shell's closing sentence after it.
  EXPECT_TRUE(StartsWith(BoxTexts()[0], Text(142)));

  FakeAuthModule noInit(FAKE_AUTH_NO_INIT_MODULE);
  TestShell shellNoInit(FAKE_AUTH_NO_INIT_MODULE);
  // Without AuthInit the load itself fails, whereas the module above loads and fails later, at the
  // call for the missing entry.
  ZEVloginMgr withoutInit(shellNoInit, dialogs_);
  EXPECT_EQ(withoutInit.LoadAuthLibrary(0), -13);
}

TEST_F(LoginManager, UnreachableServersAreTriedAuthAttemptsTimesWithOneMessage) {
  struct Case {
    std::optional<uint32_t> attempts;
    std::vector<int> results;
    int calls;
  };
  // With no setting three tries are made, and a setting of 0 still makes one. {-2, 0} stops at the
  // second call because that one succeeds, and -8 is not retried.
  const Case cases[] = {
      {std::nullopt, {-2}, 3}, {5, {-2}, 5}, {0, {-2}, 1}, {std::nullopt, {-2, 0}, 2}, {std::nullopt, {-8}, 1},
  };
  for (const Case& c : cases) {
    plat::resetMessageBoxAutomation();
    fake_.State().Reset();
    fake_.State().loginResults = c.results;
    if (c.attempts) {
      SetMachineValue("AuthAttempts", *c.attempts);
    } else {
      // The settings last through the loop, so the 0 written by the third case would otherwise
      // still rule the fourth.
      shell::SettingsDeleteKey(shell::kMachineRoot, "AuthAttempts");
    }
    ZEVloginMgr manager(shell_, dialogs_);
    const int result = manager.Authenticate("mia", "pw", "ZEV", "", false);
    EXPECT_EQ(fake_.State().loginCalls, c.calls);
    const auto texts = BoxTexts();
    if (result == 0) {
      EXPECT_TRUE(texts.empty());
    } else {
      ASSERT_EQ(texts.size(), 1u);
      EXPECT_EQ(texts[0], Text(result == -2 ? 139 : 138));
    }
  }
}

TEST_F(LoginManager, EveryResultShowsItsMessage) {
  struct Case {
    int result;
    int message;  // 0: none
    bool error;
    bool quits;
  };
  // Besides success, -6 and -10 show nothing here, as the login loop has its own texts for them.
  // Of the results listed, -7 is the one that also makes the shell quit.
  const Case cases[] = {
      {0, 0, false, false},     {-6, 0, false, false},    {-10, 0, false, false},   {-8, 138, false, false},
      {-9, 138, false, false},  {-11, 138, false, false}, {-2, 139, false, false},  {-7, 140, true, true},
      {-3, 141, true, false},   {-4, 141, true, false},   {-5, 141, true, false},   {-12, 141, true, false},
      {-1, 142, true, false},   {-13, 142, true, false},  {-16, 142, true, false},  {-22, 142, true, false},
  };
  SetMachineValue("AuthAttempts", 1);
  for (const Case& c : cases) {
    plat::resetMessageBoxAutomation();
    fake_.State().Reset();
    fake_.State().loginResults = {c.result};
    // A new shell per case, because -7 raises quitting and that flag changes what later attempts
    // show.
    TestShell shell(FAKE_AUTH_MODULE);
    ZEVloginMgr manager(shell, dialogs_);
    EXPECT_EQ(manager.Authenticate("mia", "pw", "ZEV", "", false), c.result);
    const auto texts = BoxTexts();
    if (c.message == 0) {
      EXPECT_TRUE(texts.empty()) << c.result;
    } else {
      ASSERT_EQ(texts.size(), 1u) << c.result;
      std::string expected = Text(c.message);
      // Message 141 has the result number put into it, so the expected text is built here instead
      // of being read from the strings.
      if (c.message == 141) expected = "Authentication error " + std::to_string(c.result) + ".";
      // Errors end with the shell's closing sentence.
      EXPECT_EQ(texts[0], c.error ? expected + Text(181) : expected) << c.result;
    }
    EXPECT_EQ(shell.quitting.load(), c.quits) << c.result;
  }
  // While the shell quits, an unreachable or refusing server says nothing.
  for (int result : {-2, -8}) {
    plat::resetMessageBoxAutomation();
    // No Reset is needed for the script: the call count goes on, but a one-entry list answers with
    // that entry for any index.
    fake_.State().loginResults = {result};
    TestShell quitting(FAKE_AUTH_MODULE);
    ZEVloginMgr manager(quitting, dialogs_);
    ASSERT_EQ(manager.LoadAuthLibrary(0), 0);
    quitting.quitting = true;
    EXPECT_EQ(manager.Authenticate("mia", "pw", "ZEV", "", false), result);
    EXPECT_TRUE(BoxTexts().empty()) << result;
  }
}

TEST_F(LoginManager, SuccessKeepsTheCredentialsAndSendsTheRecordsAsLaidOut) {
  ZEVloginMgr manager(shell_, dialogs_);
  manager.SetCommunity("ZEV");
  ASSERT_EQ(manager.Authenticate("Mia", "old-secret", "ZEV", "new-secret", false), 0);
  std::string member, password;
  manager.GetCredentials(member, password);
  EXPECT_EQ(member, "Mia");
  EXPECT_EQ(password, "new-secret");  // the new one after a change
  EXPECT_EQ(manager.GetUserId(), 4242u);
  std::lock_guard guard(fake_.State().lock);
  const std::vector<uint8_t>& request = fake_.State().loginRequests.at(0);
  EXPECT_EQ(Get32(request, 0), 648u);
  // Each slot starts where the one before it ends, at two bytes a unit: 4 + 128 = 132, 132 + 128 =
  // 260, 260 + 256 = 516, 516 + 128 = 644, and the last four bytes make 648.
  EXPECT_EQ(Slot(request, 4, 64), "Mia");
  EXPECT_EQ(Slot(request, 132, 64), "old-secret");
  EXPECT_EQ(Slot(request, 260, 128), "ZEV");
  EXPECT_EQ(Slot(request, 516, 64), "new-secret");
  EXPECT_EQ(Get32(request, 644), 0u);
  EXPECT_TRUE(shell::SettingsOpenForRead(shell::kUserRoot, "Players\\Mia\\"));  // the member is known now
  EXPECT_FALSE(Leaked("old-secret"));
  EXPECT_FALSE(Leaked("new-secret"));
}

TEST_F(LoginManager, CancelInTheLoginDialogQuits) {
  // Steps are queued before the thread starts; each dialog the manager opens takes the next one.
  dialogs_.Then(Press(2));
  ZEVloginMgr manager(shell_, dialogs_);
  manager.StartLoginThread();
  ASSERT_TRUE(LoopEnded(manager));
  EXPECT_TRUE(shell_.quitting);
  EXPECT_EQ(fake_.State().loginCalls, 0);
  ASSERT_EQ(dialogs_.Runs().size(), 1u);
  EXPECT_EQ(dialogs_.Runs()[0].templateId, kLoginTemplate);
  EXPECT_TRUE(dialogs_.Runs()[0].foreground);
}

TEST_F(LoginManager, ALoginDialogThatCannotBeMadeEndsTheShellInsteadOfSpinning) {
  // The program's host over a template the program does not carry.
  shell::TemplateDialogHost windows;
  shell::DialogLogic missing(9999, 0, 0);
  EXPECT_EQ(windows.RunModeless(missing, nullptr, false, [] { return true; }), shell::DialogHost::kNoWindow);
  EXPECT_EQ(windows.RunModal(missing, nullptr), shell::DialogHost::kNoWindow);

  struct NoWindows : shell::DialogHost {
    // Notes the template asked for and reports that no window came, so the loop's reaction can be
    // counted.
    int RunModeless(shell::DialogLogic& dialog, plat::HWND, bool, const std::function<bool()>&) override {
      shown.push_back(dialog.TemplateId());
      return kNoWindow;
    }
    int RunModal(shell::DialogLogic&, plat::HWND) override { return kNoWindow; }
    std::vector<int> shown;
  } host;
  // The manager uses host from its thread, so host is declared first and outlives it.
  ZEVloginMgr manager(shell_, host);
  manager.StartLoginThread();
  ASSERT_TRUE(LoopEnded(manager));
  EXPECT_TRUE(shell_.quitting);
  // One entry means the dialog was asked for once; a loop that tried again would add more.
  EXPECT_EQ(host.shown, std::vector<int>{kLoginTemplate});
  EXPECT_EQ(fake_.State().loginCalls, 0);
}

TEST_F(LoginManager, RejectedLoginTellsOfCapsLockAndOffersTheDialogAgain) {
  // The first login is rejected and the second succeeds, so the loop ends by itself after two
  // dialogs.
  fake_.State().loginResults = {-10, 0};
  shell_.capsLock = true;
  dialogs_.Then(TypeAndPress({{kMemberName, "mia"}, {kPassword, "PW"}}, 1));
  dialogs_.Then(TypeAndPress({{kMemberName, "mia"}, {kPassword, "pw"}}, 1));
  ZEVloginMgr manager(shell_, dialogs_);
  manager.StartLoginThread();
  ASSERT_TRUE(LoopEnded(manager));
  EXPECT_EQ(fake_.State().loginCalls, 2);
  ASSERT_EQ(BoxTexts().size(), 1u);
  EXPECT_EQ(BoxTexts()[0], Text(133) + Text(134) + "  " + Text(135));
  EXPECT_EQ(shell_.loggedIn, 1);
  EXPECT_FALSE(shell_.quitting);
  // True and false come in pairs, one pair for each of the two logins, so a rejected login also
  // clears the mark.
  EXPECT_EQ(shell_.authenticating, (std::vector<bool>{true, false, true, false}));

  // Without Caps Lock the hint is left out.
  plat::resetMessageBoxAutomation();
  fake_.State().Reset();
  fake_.State().loginResults = {-10};
  shell_.capsLock = false;
  dialogs_.Then(TypeAndPress({{kMemberName, "mia"}, {kPassword, "pw"}}, 1));
  // The -10 repeats for the rest of the script, so the loop ends here only through Cancel.
  dialogs_.Then(Press(2));
  ZEVloginMgr again(shell_, dialogs_);
  again.StartLoginThread();
  ASSERT_TRUE(LoopEnded(again));
  ASSERT_EQ(BoxTexts().size(), 1u);
  EXPECT_EQ(BoxTexts()[0], Text(133) + "  " + Text(135));
}

TEST_F(LoginManager, NewAccountNeedsTheAgreementAndCancelReturnsToLogin) {
  // No eula.abc: the Login dialog again, no agreement shown.
  dialogs_.Then(Press(kNewAccountButton));
  // The second dialog shows that the missing agreement led back to login; Cancel then ends the
  // loop.
  dialogs_.Then(Press(2));
  {
    ZEVloginMgr manager(shell_, dialogs_);
    manager.StartLoginThread();
    ASSERT_TRUE(LoopEnded(manager));
  }
  auto runs = dialogs_.Runs();
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[1].templateId, kLoginTemplate);
  EXPECT_EQ(shell_.Waits().back(), std::make_pair(std::string("eula.abc"), plat::DWORD(40000)));

  // Declined, accepted then cancelled, accepted and created after a taken name.
  home_.write("shell/eula.abc", std::string(20000, 'a'));
  // Cancel in the first part raised the flag, and shell_ is shared with the manager below.
  shell_.quitting = false;
  // The -6 answers the account CardShark and the 0 the account CardShark007.
  fake_.State().loginResults = {-6, 0};
  dialogs_.Then(Press(kNewAccountButton));
  dialogs_.Then(Press(2));  // decline
  dialogs_.Then(Press(kNewAccountButton));
  dialogs_.Then(Press(1));  // accept
  dialogs_.Then(Press(2));  // cancel the new account
  dialogs_.Then(Press(kNewAccountButton));
  dialogs_.Then(Press(1));
  dialogs_.Then(TypeAndPress({{kMemberName, "CardShark"}, {kPassword, "secret1"}, {kVerifyPassword, "secret1"}}, 1));
  dialogs_.Then(
      TypeAndPress({{kMemberName, "CardShark007"}, {kPassword, "secret1"}, {kVerifyPassword, "secret1"}}, 1));
  ZEVloginMgr manager(shell_, dialogs_);
  manager.StartLoginThread();
  ASSERT_TRUE(LoopEnded(manager));
  runs = dialogs_.Runs();
  const std::vector<int> shown = {kLoginTemplate, kPolicyTemplate, kLoginTemplate, kPolicyTemplate,
                                  kAccountTemplate, kLoginTemplate, kPolicyTemplate, kAccountTemplate,
                                  kAccountTemplate};
  // Runs keeps counting from the first part, hence the 2. Index 3 below is shown[1], the first
  // agreement.
  ASSERT_EQ(runs.size(), 2 + shown.size());
  for (size_t i = 0; i < shown.size(); ++i) EXPECT_EQ(runs[2 + i].templateId, shown[i]) << i;
  // The agreement is the first 15360 bytes of the file.
  EXPECT_EQ(runs[3].initial.ItemText(kAgreementText), std::string(15360, 'a'));
  ASSERT_EQ(BoxTexts().size(), 1u);
  EXPECT_EQ(BoxTexts()[0], Text(136));
  EXPECT_EQ(shell_.loggedIn, 1);
  std::lock_guard guard(fake_.State().lock);
  ASSERT_EQ(fake_.State().loginRequests.size(), 2u);
  EXPECT_EQ(Get32(fake_.State().loginRequests[1], 644), 1u);  // create
  EXPECT_EQ(Slot(fake_.State().loginRequests[1], 4, 64), "CardShark007");
}

// A new account the service refuses says why, and the account dialog comes
// back for another try: a taken name (-6) gives message 136, a member not
// found at creation (-10) message 137.
TEST_F(LoginManager, ARefusedNewAccountSaysWhyAndAsksAgain) {
  struct Case {
    int result;
    int message;
  };
  const Case cases[] = {{-6, 136}, {-10, 137}};
  home_.write("shell/eula.abc", std::string(200, 'a'));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.result);
    plat::resetMessageBoxAutomation();
    fake_.State().Reset();
    // The script's second entry lets the retry succeed, which ends the loop without a Cancel.
    fake_.State().loginResults = {c.result, 0};
    dialogs_.Then(Press(kNewAccountButton));
    dialogs_.Then(Press(1));  // accept the agreement
    dialogs_.Then(TypeAndPress({{kMemberName, "CardShark"}, {kPassword, "secret1"}, {kVerifyPassword, "secret1"}}, 1));
    dialogs_.Then(
        TypeAndPress({{kMemberName, "CardShark007"}, {kPassword, "secret1"}, {kVerifyPassword, "secret1"}}, 1));
    // A new shell starts loggedIn at zero, so the 1 below counts this case alone.
    TestShell shell(FAKE_AUTH_MODULE);
    ZEVloginMgr manager(shell, dialogs_);
    manager.StartLoginThread();
    ASSERT_TRUE(LoopEnded(manager));
    const auto texts = BoxTexts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_TRUE(StartsWith(texts[0], Text(c.message))) << texts[0];
    EXPECT_EQ(shell.loggedIn, 1);
  }
}

TEST_F(LoginManager, StoppingTheManagerEndsAnOpenDialog) {
  std::promise<void> open;
  // The step presses nothing, so the dialog stays open. The promise tells the test that it is up,
  // because a manager stopped earlier might not have opened it at all.
  dialogs_.Then([&open](FakeDialogView&, DialogLogic&) { open.set_value(); });
  auto manager = std::make_unique<ZEVloginMgr>(shell_, dialogs_);
  manager->StartLoginThread();
  ASSERT_EQ(open.get_future().wait_for(std::chrono::seconds(20)), std::future_status::ready);
  manager.reset();  // the dialog is open, waiting for the member
  ASSERT_EQ(dialogs_.Runs().size(), 1u);
  EXPECT_EQ(dialogs_.Runs()[0].result, shell::DialogHost::kStopped);
  // Stopping is not the member's Cancel, so the shell is not told to quit.
  EXPECT_FALSE(shell_.quitting);
}

}  // namespace
}  // namespace shell_login_test
