// The Login dialog in a real window: an X server of its own (Xvfb, started
// and stopped here by its id) through the SDL2 backend, xdotool typing the
// member name and the password into it and pressing Enter for OK, the login
// thread pumping the dialog, the testbed's servers signing the member in.
// Skipped when Xvfb, xdotool or the SDL2 backend is missing.
#include <cstdlib>

#include "XServer.h"
#include "net/WindowLoginFixture.h"
#include "plat/display.h"
#include "plat/window.h"

namespace shell_login_test {
namespace {

using namespace shell::login_ids;

class RealLoginWindow : public WindowLogin {
 protected:
  // The backend is chosen at the first window call: the X server comes first.
  static void SetUpTestSuite() {
    if (!zevtest::XServer::toolsPresent() || !x_.start()) return;
    setenv("ZEV_DISPLAY", "sdl", 1);
    sdl_ = std::string(plat::activeDisplayBackend().name()) == "sdl";
  }
  static void TearDownTestSuite() { x_.stop(); }

  static inline zevtest::XServer x_;
  static inline bool sdl_ = false;
};

TEST_F(RealLoginWindow, TheMemberTypesNameAndPasswordAndEnterLogsIn) {
  if (!sdl_) GTEST_SKIP() << "Xvfb, xdotool or the SDL2 backend missing";
  CreateMember("mia", "secret1");
  auto manager = Manager();
  manager->StartLoginThread();
  plat::HWND login = NextDialog(kLoginTemplate);
  ASSERT_NE(login, nullptr);
  ASSERT_TRUE(x_.xdotool({"search", "--sync", "--onlyvisible", "--name", "^Login to start game$", "windowfocus",
                          "--sync"}));
  // The keyboard is in the member name (the first field), its text selected.
  ASSERT_TRUE(zevtest::waitUntil([&] { return Control(login, kMemberName).focused; }, kDialogWaitMs));
  ASSERT_TRUE(x_.xdotool({"type", "--delay", "20", "mia"}));
  ASSERT_TRUE(x_.xdotool({"key", "Tab"}));
  ASSERT_TRUE(x_.xdotool({"type", "--delay", "20", "secret1"}));
  ASSERT_TRUE(zevtest::waitUntil([&] { return Control(login, kPassword).text == "secret1"; }, kDialogWaitMs));
  EXPECT_EQ(Control(login, kMemberName).text, "mia");
  ASSERT_TRUE(x_.xdotool({"key", "Return"}));
  ASSERT_TRUE(LoopEnded(*manager));
  EXPECT_EQ(shell_.loggedIn, 1);
  EXPECT_TRUE(BoxTexts().empty());
  std::string member, password;
  manager->GetCredentials(member, password);
  EXPECT_EQ(member, "mia");
  EXPECT_FALSE(Leaked("secret1"));
}

}  // namespace
}  // namespace shell_login_test
