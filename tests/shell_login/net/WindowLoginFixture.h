#pragma once
// The login against the testbed's servers with its dialogs as real windows
// (TemplateDialogHost over the program's templates), operated from the test
// thread through plat's dialog automation as a member would: typed into,
// ticked, picked and pressed, while the login thread (or the thread of a
// modal flow) pumps them. Message boxes are answered by a helper thread.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "LoginTestHome.h"
#include "Programs.h"
#include "TestShell.h"
#include "TestbedProcess.h"
#include "core/ShellStrings.h"
#include "login/LoginControlIds.h"
#include "login/TemplateDialogHost.h"
#include "login/ZEVloginMgr.h"
#include "plat/dialog_automation.h"

namespace shell_login_test {

class WindowLogin : public LoginTestHome {
 protected:
  static constexpr plat::DWORD kDialogWaitMs = 20000;

  WindowLogin() : shell_(ZEV_AUTH_MODULE) { plat::resetDialogAutomation(); }
  ~WindowLogin() override { plat::resetDialogAutomation(); }
  void SetUp() override {
    ASSERT_TRUE(server_.Running());
    home_.write("shell/eula.abc", "Play fair.");
  }

  std::unique_ptr<shell::ZEVloginMgr> Manager() {
    auto manager = std::make_unique<shell::ZEVloginMgr>(shell_, host_);
    manager->SetCommunity("ZEV");
    const std::string address = server_.DirAddress();
    const size_t colon = address.rfind(':');
    manager->AddDirServer({address.substr(0, colon), std::stoi(address.substr(colon + 1))});
    return manager;
  }

  // The next dialog of the template shown after the last one this test
  // took (null on time-out).
  plat::HWND NextDialog(int templateId) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kDialogWaitMs);
    while (std::chrono::steady_clock::now() < deadline) {
      plat::DialogInfo info;
      if (plat::waitForDialog(static_cast<plat::UINT>(templateId), 200, &info) && info.serial > lastSerial_) {
        lastSerial_ = info.serial;
        return info.hwnd;
      }
    }
    ADD_FAILURE() << "no dialog " << templateId;
    return nullptr;
  }
  // A control as it stands now, once everything posted to the dialog was handled.
  static plat::DialogControlState Control(plat::HWND dialog, int id) {
    EXPECT_TRUE(plat::waitForDialogIdle(dialog, kDialogWaitMs));
    return plat::readDialogControl(dialog, id).value_or(plat::DialogControlState{});
  }
  // True once the control has the focus (bounded): the focus comes back
  // after the message box that a refused OK shows.
  static bool Focused(plat::HWND dialog, int id) {
    return zevtest::waitUntil([&] { return Control(dialog, id).focused; }, kDialogWaitMs);
  }
  // The texts of the message boxes, once there are count of them (bounded).
  static std::vector<std::string> Boxes(size_t count) {
    zevtest::waitUntil([&] { return BoxTexts().size() >= count; }, kDialogWaitMs);
    return BoxTexts();
  }
  static void Type(plat::HWND dialog, int id, const std::string& text) {
    ASSERT_TRUE(plat::typeIntoControl(dialog, id, text)) << id;
  }
  static void Press(plat::HWND dialog, int id) { ASSERT_TRUE(plat::pressDialogButton(dialog, id)) << id; }
  static bool Closed(plat::HWND dialog) { return plat::waitForDialogClosed(dialog, kDialogWaitMs); }
  // Waits for the login thread to end (bounded).
  static bool LoopEnded(shell::ZEVloginMgr& manager) { return manager.Wait(60000) == plat::WAIT_OBJECT_0 + 1; }
  std::string Text(plat::UINT id) { return shell::LoadShellString(id); }

  // Creates the member through the Login, agreement and New Account windows.
  void CreateMember(const std::string& member, const std::string& password) {
    using namespace shell::login_ids;
    auto manager = Manager();
    manager->StartLoginThread();
    Press(NextDialog(kLoginTemplate), kNewAccountButton);
    Press(NextDialog(kPolicyTemplate), 1);
    plat::HWND account = NextDialog(kAccountTemplate);
    Type(account, kMemberName, member);
    Type(account, kPassword, password);
    Type(account, kVerifyPassword, password);
    Press(account, 1);
    ASSERT_TRUE(LoopEnded(*manager));
    ASSERT_EQ(shell_.loggedIn, 1);
    shell_.loggedIn = 0;
  }

  authnettest::TestbedProcess server_{authnettest::TestbedOptions{{}, {}, 3600, true}};
  TestShell shell_;
  shell::TemplateDialogHost host_;
  MessageBoxAnswerer answerer_;
  uint64_t lastSerial_ = 0;
};

}  // namespace shell_login_test
