// The shell core without a network: awaited files, the pump's handling of
// WM_QUIT and of the accelerators, the hidden window's messages.

#include "core/ShellCore.h"

#include <gtest/gtest.h>

#include <thread>

#include "ShellTestHome.h"
#include "plat/messages.h"
#include "plat/queue.h"
#include "plat/window.h"

namespace {

using shell::ShellCore;

TEST(ShellCoreFiles, WaitingForFilesThatAreOrAreNotExpected) {
  ShellCore core;
  EXPECT_TRUE(core.WaitForFile("never.expected", 60000)) << "at once";
  core.ExpectFile("Data\\Pic.GIF");
  core.ExpectFile("ZEVAuth.dll");
  EXPECT_FALSE(core.WaitForFile("data/pic.gif", 150)) << "not yet there";
  std::thread worker([] { shell::ShellSignalFile("DATA/PIC.gif"); });
  EXPECT_TRUE(core.WaitForFile("data\\pic.gif", 10000)) << "set by another thread";
  worker.join();
  shell::ShellSignalFileEntry(shell::FileListEntry("ZEVauth.so 10 d t"));
  EXPECT_TRUE(core.WaitForFile("ZEVAuth.dll", 0)) << "the library plat loads for that name";
  shell::ShellSignalFile("other.txt");  // not awaited: ignored
  core.ExpectFile("late.txt");
  core.RequestQuit();
  EXPECT_FALSE(core.WaitForFile("late.txt", 10000)) << "quitting ends every wait";
  EXPECT_TRUE(shell::IsQuitting());
}

TEST(ShellCorePump, WMQuitRequestsTheQuitAndEndsThePump) {
  ShellCore core;
  plat::postQuitMessage(0);
  EXPECT_FALSE(core.PumpMessages());
  EXPECT_TRUE(core.IsQuitting());
}

struct Received {
  std::vector<std::pair<plat::UINT, plat::WPARAM>> messages;
};
Received* received = nullptr;

plat::LRESULT RecordingProc(plat::HWND window, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) {
  if (received && (message == plat::WM_CHAR || message == plat::WM_COMMAND)) received->messages.push_back({message, wParam});
  return plat::defWindowProc(window, message, wParam, lParam);
}

// An application whose hosted game takes the keys of one window.
struct GameKeysApplication : shell::ShellApplicationSeam {
  plat::HWND gameKeys = nullptr;
  bool KeysGoToTheGame(plat::HWND window) override { return window == gameKeys; }
};

// '?' and '/' become command 104, unless they are typed for the hosted game,
// which reads them as text (a chat command, a question).
TEST(ShellCorePump, QuestionMarkAndSlashBecomeCommand104ExceptForTheGame) {
  plat::WindowClass windowClass;
  windowClass.windowProc = RecordingProc;
  windowClass.className = "ShellCoreTestWindow";
  ASSERT_NE(plat::registerClass(windowClass), 0);
  plat::HWND window = plat::createWindow(0, "ShellCoreTestWindow", "", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  // WM_COMMAND from an accelerator: the command in the low word, 1 in the high.
  const plat::WPARAM help = 104 | 1 << 16;
  using Messages = std::vector<std::pair<plat::UINT, plat::WPARAM>>;
  const struct {
    bool gameHasTheKeys;
    Messages expected;
  } cases[] = {
      {false, {{plat::WM_COMMAND, help}, {plat::WM_CHAR, 'a'}, {plat::WM_COMMAND, help}}},
      {true, {{plat::WM_CHAR, '?'}, {plat::WM_CHAR, 'a'}, {plat::WM_CHAR, '/'}}},
  };
  for (const auto& c : cases) {
    GameKeysApplication application;
    if (c.gameHasTheKeys) application.gameKeys = window;
    ShellCore::Seams seams;
    seams.application = &application;
    Received log;
    received = &log;
    {
      ShellCore core(seams);
      for (const char ch : {'?', 'a', '/'})
        ASSERT_TRUE(plat::postMessage(window, plat::WM_CHAR, static_cast<unsigned char>(ch), 0));
      EXPECT_TRUE(core.PumpMessages());
    }
    received = nullptr;
    EXPECT_EQ(log.messages, c.expected) << (c.gameHasTheKeys ? "typed for the game" : "a translated key is not dispatched as a character");
  }
  plat::destroyWindow(window);
  plat::unregisterClass("ShellCoreTestWindow", nullptr);
}

}  // namespace
