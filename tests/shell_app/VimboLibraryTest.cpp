// The movie binding: a movie played to its end in a child window of the
// main window through the real movie player, a file that cannot be read
// skipped with nothing shown, and a player that cannot be loaded quitting
// with the shell's message.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "../shell_core/ShellTestHome.h"
#include "app/VimboLibrary.h"
#include "core/ShellCore.h"
#include "core/ShellStrings.h"
#include "plat/module.h"
#include "plat/msgbox.h"
#include "plat/waveout.h"
#include "plat/window.h"

namespace {

class VimboLibraryTest : public shell_test::ShellTestHome {
 protected:
  void SetUp() override {
    plat::stepNullAudioByHand();
    plat::resetMessageBoxAutomation();
    plat::WindowClass wc;
    wc.className = "VimboLibraryMain";
    wc.windowProc = &plat::defWindowProc;
    (void)plat::registerClass(wc);
    main_ = plat::createWindow(0, "VimboLibraryMain", "main", plat::WS_POPUP | plat::WS_VISIBLE, 0, 0, 400, 300,
                               nullptr, nullptr, nullptr, nullptr);
  }
  void TearDown() override {
    plat::destroyWindow(main_);
    plat::resetMessageBoxAutomation();
  }
  int Children() {
    int n = 0;
    plat::enumChildWindows(main_, [&](plat::HWND) { return ++n, true; });
    return n;
  }
  static plat::HMODULE LoadPlayer(std::string_view, std::string* why) { return plat::loadModule(VIMBO_MODULE, why); }
  plat::HWND main_ = nullptr;
};

TEST_F(VimboLibraryTest, TheSplashMoviePlaysToItsEndInAChildWindow) {
  shell::VimboLibrary vimbo(main_, &LoadPlayer);
  ASSERT_GE(vimbo.Load(), 0);
  // The player keeps time by the sound device; the null one's clock runs
  // only as the test turns it.
  std::atomic<bool> played{false};
  std::atomic<int> movieMs{0};
  std::thread clock([&] {
    while (!played) {
      plat::advanceNullAudio(40);
      movieMs += 40;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  });
  const int result = vimbo.PlayFile(std::string(ZEV_TEST_SOURCE_DIR) + "/testbed/shellcontent/files/splash.swf");
  played = true;
  clock.join();
  EXPECT_EQ(result, 0);
  // 24 frames at 12 a second: the play ended with the movie, not before.
  EXPECT_GE(movieMs, 1900);
  EXPECT_FALSE(vimbo.IsPlaying());
  EXPECT_EQ(Children(), 0) << "the play window goes with the play";
}

TEST_F(VimboLibraryTest, EscOnAnotherThreadEndsThePlayThatWaitsForMessages) {
  shell::VimboLibrary vimbo(main_, &LoadPlayer);
  ASSERT_GE(vimbo.Load(), 0);
  // The movie's clock never runs here, so only the end asked for ends it.
  std::thread esc([&] {
    for (int i = 0; i < 500 && !vimbo.IsPlaying(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    vimbo.EndPlay();
  });
  EXPECT_EQ(vimbo.PlayFile(std::string(ZEV_TEST_SOURCE_DIR) + "/testbed/shellcontent/files/splash.swf"), 0);
  esc.join();
  EXPECT_FALSE(vimbo.IsPlaying());
  EXPECT_EQ(Children(), 0);
}

TEST_F(VimboLibraryTest, AMovieThatCannotBeReadIsSkipped) {
  shell::VimboLibrary vimbo(main_, &LoadPlayer);
  ASSERT_GE(vimbo.Load(), 0);
  EXPECT_EQ(vimbo.PlayFile(shellFolder() + "/missing.swf"), -1);
  EXPECT_EQ(Children(), 0);
  EXPECT_TRUE(plat::recordedMessageBoxes().empty());
}

TEST_F(VimboLibraryTest, APlayerThatCannotBeLoadedQuitsWithTheShellsMessage) {
  shell::ShellCore core;
  shell::VimboLibrary vimbo(main_, [](std::string_view, std::string*) -> plat::HMODULE { return nullptr; });
  plat::queueMessageBoxAnswer(plat::IDOK);
  EXPECT_EQ(vimbo.Load(), shell::VimboLibrary::kNoLibrary);
  const auto boxes = plat::recordedMessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text.rfind(shell::LoadShellString(143), 0), 0u) << boxes[0].text;
  EXPECT_TRUE(shell::IsQuitting());
  EXPECT_EQ(vimbo.BeginPlay(nullptr, 0, main_, nullptr), shell::VimboLibrary::kNotBound);
}

}  // namespace
