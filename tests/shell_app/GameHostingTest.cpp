// Game hosting: which library a page may make the shell load, the game
// started in the game frame's rectangle with the member and the two
// callbacks, the game window found only at exactly that rectangle, kept on
// the frame at every layout, and stopped; a refused library quits with the
// shell's message.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>

#include "../shell_core/ShellTestHome.h"
#include "FakeGameState.h"
#include "app/GameFrameHook.h"
#include "app/GameLibraryPolicy.h"
#include "app/GameMember.h"
#include "app/ShellApp.h"
#include "app/ShellCallbacks.h"
#include "core/ShellCore.h"
#include "core/ShellStrings.h"
#include "html/HTMLDisplay.h"
#include "plat/clock.h"
#include "plat/input.h"
#include "plat/module.h"
#include "plat/msgbox.h"
#include "plat/queue.h"
#include "plat/window.h"

namespace {

TEST(GameLibraryPolicy, OnlyTheGameLibraryByItsFileNameIsAllowed) {
  struct Case {
    const char* hookParam;
    const char* allowed;  // the file name the shell folder is searched for; "" refused
  };
  const Case cases[] = {
      {"Zantor.dll", "Zantor.dll"},
      {"ZANTOR.DLL", "ZANTOR.DLL"},
      {"zantor.so", "zantor.so"},
      {"Zantor", "Zantor"},
      {"C:\\Games\\Zantor.dll", "Zantor.dll"},       // the folder of a page never counts
      {"../../../tmp/Zantor.dll", "Zantor.dll"},
      {"/tmp/evil.so", ""},
      {"ZEVauth.dll", ""},
      {"Zantor.dll.so", ""},
      {"Zantor.exe", ""},
      {"", ""},
      {"plugins\\", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(shell::AllowedGameLibraryName(c.hookParam), c.allowed) << c.hookParam;
}

class MemberStandIn : public shell::GameMember {
 public:
  int GetCertificate(uint8_t* out, int* size) override {
    static const char kCertificate[] = "certificate-bytes";
    const int length = sizeof kCertificate - 1;
    if (!out) {
      *size = length;
      return 0;
    }
    std::memcpy(out, kCertificate, static_cast<size_t>(length));
    *size = length;
    return 0;
  }
  std::string GetMemberName() override { return "mia"; }
  uint32_t GetUserId() override { return 1001; }
  int PrivateDecrypt(const uint8_t*, int, uint8_t*, int*) override { return -1; }
};

class GameHosting : public shell_test::ShellTestHome {
 protected:
  void SetUp() override {
    plat::resetMessageBoxAutomation();
    shell::SetGameMember(&member_);
    plat::WindowClass wc;
    wc.className = "GameHostingMain";
    wc.windowProc = &plat::defWindowProc;
    (void)plat::registerClass(wc);
    main_ = plat::createWindow(0, "GameHostingMain", "main", plat::WS_POPUP, 0, 0, 800, 600, nullptr, nullptr,
                               nullptr, nullptr);
    ASSERT_TRUE(display_.Create(main_, 0, 0, 800, 600, false));
  }
  void TearDown() override {
    hook_.reset();
    display_.DestroyWindow();
    plat::destroyWindow(main_);
    shell::SetGameMember(nullptr);
    plat::resetMessageBoxAutomation();
  }
  // A hook whose game library is the stand-in of that path.
  void MakeHook(const std::string& library) {
    shell::GameFrameHook::Services services;
    services.loadLibrary = [library](std::string_view, std::string* why) { return plat::loadModule(library, why); };
    hook_ = std::make_unique<shell::GameFrameHook>(services);
  }
  FakeGameState& Game() {
    auto entry = reinterpret_cast<FakeGameStateProc>(plat::getProcAddress(LoadedLibrary(), "FakeGameState"));
    return *entry();
  }
  plat::HMODULE LoadedLibrary() { return plat::moduleHandle(loaded_); }
  static plat::RECT WindowRectInParent(plat::HWND window) {
    plat::RECT own{}, parent{};
    plat::getWindowRect(window, &own);
    plat::getWindowRect(plat::getParent(window), &parent);
    return {own.left - parent.left, own.top - parent.top, own.right - parent.left, own.bottom - parent.top};
  }

  MemberStandIn member_;
  plat::HWND main_ = nullptr;
  html::HTMLDisplay display_;
  std::unique_ptr<shell::GameFrameHook> hook_;
  std::string loaded_ = FAKE_GAME_MODULE;
};

TEST_F(GameHosting, TheGameStartsInTheFrameAndFollowsItsLayouts) {
  MakeHook(FAKE_GAME_MODULE);
  ASSERT_EQ(hook_->Create("Zantor.dll", &display_, nullptr), 0);
  const html::RECT frame{0, 120, 639, 599};  // inclusive edges, as the control gives them
  hook_->Move(0, &frame);
  ASSERT_TRUE(hook_->IsLoaded());
  FakeGameState& game = Game();
  EXPECT_EQ(game.starts, 1);
  EXPECT_EQ(game.parent, display_.GetHwnd());
  EXPECT_EQ(game.rect.left, 0);
  EXPECT_EQ(game.rect.top, 120);
  EXPECT_EQ(game.rect.right, 640);
  EXPECT_EQ(game.rect.bottom, 600);
  EXPECT_EQ(game.login, "certificate-bytes");
  EXPECT_EQ(game.nickname, "mia");
  EXPECT_EQ(game.userId, "1001");
  EXPECT_EQ(game.age, "");  // no birth date in the profile
  EXPECT_EQ(hook_->GetGameThread(), 4242u);
  ASSERT_EQ(hook_->GetGameWindow(), game.window);

  // A second game frame once the library is loaded is refused.
  EXPECT_EQ(hook_->Create("Zantor.dll", &display_, nullptr), -1);

  // Later layouts move the game window and never start it again.
  const html::RECT moved{10, 100, 649, 579};
  hook_->Move(0, &moved);
  EXPECT_EQ(game.starts, 1);
  const plat::RECT at = WindowRectInParent(game.window);
  EXPECT_EQ(at.left, 10);
  EXPECT_EQ(at.top, 100);
  EXPECT_EQ(at.right, 650);
  EXPECT_EQ(at.bottom, 580);

  EXPECT_TRUE(hook_->QueryClose()) << "a game without ClientDLLqueryClose may always close";
  hook_->Stop();
  EXPECT_EQ(game.stops, 1);
  EXPECT_EQ(game.window, nullptr);
}

TEST_F(GameHosting, CharactersTypedIntoTheMainWindowReachTheGame) {
  shell::ShellApp::Options options;
  options.game.loadLibrary = [](std::string_view, std::string* why) { return plat::loadModule(FAKE_GAME_MODULE, why); };
  shell::ShellApp app(std::move(options));
  ASSERT_TRUE(app.CreateMainWindow());
  html::HTMLDisplay page;
  ASSERT_TRUE(page.Create(app.MainWindow(), 0, 0, 800, 600, false));
  ASSERT_EQ(app.GameHook().Create("Zantor.dll", &page, nullptr), 0);
  const html::RECT frame{0, 120, 639, 599};
  app.GameHook().Move(0, &frame);
  FakeGameState& game = Game();
  game.typed.clear();

  // Typed text comes as characters to the window with the keyboard: the
  // shell's main window hands them on to the game, as it does its keys.
  plat::showWindow(app.MainWindow(), plat::SW_SHOW);
  plat::setFocus(app.MainWindow());
  ASSERT_TRUE(plat::injectTextInput("hi"));
  const plat::DWORD end = plat::tickCount() + 5000;
  while (game.typed != "hi" && plat::tickCount() < end) {
    plat::MSG msg;
    while (plat::peekMessage(&msg, nullptr, 0, 0, plat::PM_REMOVE)) {
      plat::translateMessage(&msg);
      plat::dispatchMessage(&msg);
    }
  }
  EXPECT_EQ(game.typed, "hi");
  app.GameHook().Stop();
  page.DestroyWindow();
  plat::destroyWindow(app.MainWindow());
}

TEST_F(GameHosting, AWindowOnePixelOffTheFrameIsNotTheGameWindow) {
  loaded_ = FAKE_GAME_OFF_BY_ONE_MODULE;
  MakeHook(FAKE_GAME_OFF_BY_ONE_MODULE);
  ASSERT_EQ(hook_->Create("Zantor.dll", &display_, nullptr), 0);
  const html::RECT frame{0, 120, 639, 599};
  hook_->Move(0, &frame);
  ASSERT_EQ(Game().starts, 1);
  ASSERT_NE(Game().window, nullptr);
  EXPECT_EQ(hook_->GetGameWindow(), nullptr);
  EXPECT_EQ(Game().stops, 0);
  hook_->Destroy(0);  // the frame goes: the game is stopped and the library unloaded
  EXPECT_FALSE(hook_->IsLoaded());
}

TEST_F(GameHosting, ALibraryThePageMayNotNameQuitsWithTheShellsMessage) {
  shell::ShellCore core;
  hook_ = std::make_unique<shell::GameFrameHook>();  // the program's own policy
  ASSERT_EQ(hook_->Create("/tmp/evil.so", &display_, nullptr), 0);
  plat::queueMessageBoxAnswer(plat::IDOK);
  const html::RECT frame{0, 0, 99, 99};
  hook_->Move(0, &frame);
  EXPECT_FALSE(hook_->IsLoaded());
  const auto boxes = plat::recordedMessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text.rfind(shell::LoadShellString(195), 0), 0u) << boxes[0].text;
  EXPECT_TRUE(shell::IsQuitting());
}

TEST_F(GameHosting, TheGameLibraryIsRefusedWhenTheSignedManifestDoesNotListIt) {
  // An allowed name, a real library in the shell folder, but no manifest entry.
  std::filesystem::copy_file(FAKE_GAME_MODULE, inShell("Zantor.so"));
  std::string why;
  EXPECT_EQ(shell::LoadGameLibrary("Zantor.dll", &why), nullptr);
  EXPECT_FALSE(why.empty());
}

TEST(ShellCallbacks, TheQueryAnswersTheMemberInAnyCaseAndNeverGivesNull) {
  MemberStandIn member;
  shell::SetGameMember(&member);
  EXPECT_STREQ(shell::ShellQueryValue("USERID"), "1001");
  EXPECT_STREQ(shell::ShellQueryValue("userid"), "1001");
  EXPECT_STREQ(shell::ShellQueryValue("FIRSTNAME"), "");
  ASSERT_NE(shell::ShellQueryValue(nullptr), nullptr);
  // A decryption that does not succeed gives 0.
  EXPECT_EQ(shell::ShellTransformValue(0x12345678u), 0u);
  shell::SetGameMember(nullptr);
  EXPECT_STREQ(shell::ShellQueryValue("userid"), "0");
}

}  // namespace
