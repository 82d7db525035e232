// The dialog base: a dialog of the shell's resources run modally, and
// modeless on a thread of its own with its own pump, reached the way a user
// reaches it through plat's dialog automation; Back to Game's button and
// Enter key bringing the main window back.

#include "core/ZEVdlg.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <thread>

#include "ShellTestHome.h"
#include "core/BackToGame.h"
#include "core/ShellCore.h"
#include "core/ZEVdownloadErrDlg.h"
#include "plat/spawn.h"
#include "plat/trace.h"
#include "plat/dialog_automation.h"
#include "plat/input.h"
#include "plat/queue.h"
#include "plat/thread.h"
#include "plat/window.h"

namespace {

using namespace shell;
using shell_test::ShellTestHome;

constexpr plat::DWORD kWait = 10000;

// Counts the main window's returns to the front.
class FrontCounter : public ShellApplicationSeam {
 public:
  void BringToFront() override { ++count; }
  std::atomic<int> count{0};
};

bool WaitUntil(const std::function<bool()>& condition) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWait);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::yield();
  }
  return true;
}

class ShellDialogs : public ShellTestHome {
 protected:
  ShellDialogs() { plat::resetDialogAutomation(); }
  ~ShellDialogs() override { plat::resetDialogAutomation(); }
};

TEST_F(ShellDialogs, ModalRunEndsWithTheButtonPressed) {
  for (int button : {plat::IDOK, plat::IDCANCEL}) {
    plat::queueDialogScript(BackToGame::kDialogId, [button](plat::HWND dialog) {
      EXPECT_EQ(plat::getDlgItemText(dialog, plat::IDOK), "Return to");
      plat::sendMessage(dialog, plat::WM_COMMAND, static_cast<plat::WPARAM>(button), 0);
    });
    ZEVdlg dialog(BackToGame::kDialogId, 0, 0, nullptr);
    EXPECT_EQ(dialog.DoModal(), button);
    EXPECT_EQ(dialog.Handle(), nullptr) << "the run is over";
  }
  const std::vector<plat::DialogInfo> shown = plat::recordedDialogs();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_TRUE(shown[0].modal);
  EXPECT_EQ(shown[0].templateNumber, 155u);
  EXPECT_EQ(shown[0].caption, "ZEVshell");
  EXPECT_EQ(shown[1].result, plat::IDCANCEL);
}

TEST_F(ShellDialogs, AMissingTemplateGivesMinusOneAndNoWindow) {
  ZEVdlg missing(9999, 0, 0, nullptr);
  EXPECT_EQ(missing.DoModal(), -1);
  EXPECT_FALSE(missing.Create());
  EXPECT_FALSE(missing.PumpMessages());
}

// Back to Game modeless on a second thread, with the caller's loop of the
// dialog base: Create, then the pump with a 20 ms sleep while it goes on.
class BackToGameThread {
 public:
  explicit BackToGameThread(std::string game) {
    thread_ = std::thread([this, game] {
      plat::ensureMessageQueue();
      BackToGame window;
      shown_.set_value(window.Show(game));
      while (window.PumpMessages()) plat::sleepMilliseconds(20);
      pumpedAfterEnd_ = window.PumpMessages();
      endedWith_ = window.Result();
    });
    started_ = shown_.get_future().get();
  }
  ~BackToGameThread() { join(); }
  bool started() const { return started_; }
  void join() {
    if (thread_.joinable()) thread_.join();
  }
  std::atomic<bool> pumpedAfterEnd_{true};
  std::atomic<plat::INT_PTR> endedWith_{-5};

 private:
  std::promise<bool> shown_;
  bool started_ = false;
  std::thread thread_;
};

TEST_F(ShellDialogs, BackToGameOnASecondThreadNamesTheGameAndBringsTheMainWindowBack) {
  FrontCounter application;
  ShellCore core(ShellCore::Seams{&application, {}});
  auto thread = std::make_unique<BackToGameThread>("Zantor");
  ASSERT_TRUE(thread->started());
  plat::DialogInfo info;
  ASSERT_TRUE(plat::waitForDialog(BackToGame::kDialogId, kWait, &info));
  EXPECT_FALSE(info.modal);
  EXPECT_NE(info.thread, plat::currentThreadId());
  EXPECT_TRUE(plat::getWindowLongPtr(info.hwnd, plat::GWL_EXSTYLE) & plat::WS_EX_TOPMOST) << "topmost";
  std::optional<plat::DialogControlState> button = plat::readDialogControl(info.hwnd, plat::IDOK);
  ASSERT_TRUE(button);
  EXPECT_EQ(button->text, "Return to Zantor ...");

  // A click brings the main window back and leaves the window open.
  ASSERT_TRUE(plat::pressDialogButton(info.hwnd, plat::IDOK));
  ASSERT_TRUE(WaitUntil([&] { return application.count == 1; }));
  // Enter on the focused button does the same, once, through the thread's own pump.
  ASSERT_TRUE(plat::runOnDialogThread(info.hwnd, [&] { plat::setFocus(plat::getDlgItem(info.hwnd, plat::IDOK)); }));
  ASSERT_TRUE(plat::waitForDialogIdle(info.hwnd, kWait));
  ASSERT_TRUE(plat::injectKeyPress(plat::VK_RETURN));
  ASSERT_TRUE(WaitUntil([&] { return application.count >= 2; }));
  ASSERT_TRUE(plat::waitForDialogIdle(info.hwnd, kWait));
  EXPECT_EQ(application.count, 2) << "one Enter, one return to the game";
  EXPECT_TRUE(plat::isWindow(info.hwnd));

  // The main window, restored, ends it; the pump then ends at once.
  ASSERT_TRUE(plat::runOnDialogThread(info.hwnd, [hwnd = info.hwnd] {
    auto* self = reinterpret_cast<ZEVdlg*>(plat::getWindowLongPtr(hwnd, plat::DWLP_USER));
    self->End(7);
  }));
  EXPECT_TRUE(plat::waitForDialogClosed(info.hwnd, kWait));
  thread->join();
  EXPECT_FALSE(thread->pumpedAfterEnd_);
  EXPECT_EQ(thread->endedWith_, 7);
}

TEST_F(ShellDialogs, ButtonTextStaysWithin255Bytes) {
  EXPECT_EQ(BackToGame::ButtonText("Return to", "Zantor"), "Return to Zantor ...");
  EXPECT_EQ(BackToGame::ButtonText("Return to", std::string(400, 'g')).size(), 255u);
}

// The link picture opens the home page on a click (notification 0) only: a
// double click's notice (1) opens nothing. An opener that cannot be started
// makes each attempt show in the trace, at once and on the dialog's thread.
TEST_F(ShellDialogs, OnlyAClickOnTheLinkPictureOpensTheHomePage) {
  struct Case {
    const char* name;
    plat::WORD notification;
    size_t attempts;
  };
  const Case cases[] = {{"a click", 0, 1}, {"a double click", 1, 0}};
  plat::setLinkOpener("/nonexistent/zev-test-opener");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::mutex lock;
    size_t attempts = 0;
    const plat::TraceSink previous = plat::setTraceSink([&](std::string_view line) {
      std::lock_guard guard(lock);
      if (line.find("browser could not be asked") != std::string_view::npos) ++attempts;
    });
    plat::queueDialogScript(ZEVdownloadErrDlg::kDialogId, [&](plat::HWND dialog) {
      const plat::WPARAM command = plat::makeLong(static_cast<plat::WORD>(ZEVdownloadErrDlg::kLinkPicture), c.notification);
      plat::sendMessage(dialog, plat::WM_COMMAND, command, 0);
      plat::endDialog(dialog, plat::IDOK);
    });
    ZEVdlg dialog(ZEVdownloadErrDlg::kDialogId, ZEVdownloadErrDlg::kLinkPicture, ZEVdownloadErrDlg::kHelpButton, nullptr);
    EXPECT_EQ(dialog.DoModal(), plat::IDOK);
    plat::setTraceSink(previous);
    std::lock_guard guard(lock);
    EXPECT_EQ(attempts, c.attempts);
  }
  plat::setLinkOpener("");
}

TEST_F(ShellDialogs, WithoutALinkControlNothingIsSubclassed) {
  plat::WNDPROC before = nullptr, during = nullptr;
  plat::queueDialogScript(BackToGame::kDialogId, [&](plat::HWND dialog) {
    during = plat::getWindowProc(plat::getDlgItem(dialog, plat::IDOK));
    plat::endDialog(dialog, plat::IDOK);
  });
  // The button's own procedure, as a dialog without the base shows it.
  plat::queueDialogScript(BackToGame::kDialogId, [&](plat::HWND dialog) {
    before = plat::getWindowProc(plat::getDlgItem(dialog, plat::IDOK));
    plat::endDialog(dialog, plat::IDOK);
  });
  ZEVdlg dialog(BackToGame::kDialogId, 0, 0, nullptr);
  ASSERT_EQ(dialog.DoModal(), plat::IDOK);
  ASSERT_EQ(plat::dialogBoxParam(nullptr, BackToGame::kDialogId, nullptr, nullptr, 0), plat::IDOK);
  EXPECT_NE(during, nullptr);
  EXPECT_EQ(during, before);
}

}  // namespace
