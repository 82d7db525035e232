// The download-failed dialog (141) in a real window: the SDL2 backend on an
// X server of its own (Xvfb, started and stopped here by its id), the list
// of failed files shown, and the Enter key typed with xdotool pressing its
// default button OK. Skipped when Xvfb, xdotool or the SDL2 backend is missing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "XServer.h"
#include "core/ZEVdownloadErrDlg.h"
#include "plat/dialog_automation.h"
#include "plat/display.h"

namespace {

TEST(DownloadFailedWindow, EnterTypedOnTheKeyboardClosesItWithOK) {
  if (!zevtest::XServer::toolsPresent()) GTEST_SKIP() << "Xvfb, xdotool or import missing";
  if (!zevtest::XServer::firstInProcess()) GTEST_SKIP() << "one X server a process: run it alone";
  zevtest::XServer x;
  ASSERT_TRUE(x.start());
  setenv("ZEV_DISPLAY", "sdl", 1);
  if (std::string(plat::activeDisplayBackend().name()) != "sdl") GTEST_SKIP() << "built without the SDL2 backend";
  plat::resetDialogAutomation();

  // The user's side, on a thread of its own while the dialog runs modally here.
  std::vector<std::vector<std::string>> rows;
  // What went wrong on the user's side; empty when the keyboard closed the dialog.
  std::future<std::string> user = std::async(std::launch::async, [&]() -> std::string {
    plat::DialogInfo info;
    if (!plat::waitForDialog(shell::ZEVdownloadErrDlg::kDialogId, 10000, &info)) return "the dialog never opened";
    // A step that fails ends the dialog, so the test fails instead of waiting on it.
    auto fail = [&](const char* why) {
      plat::endDialog(info.hwnd, plat::IDABORT);
      return std::string(why);
    };
    if (!x.waitForFocusedWindow("Download failed", 10000)) return fail("its window never had the keyboard");
    std::optional<plat::DialogControlState> list = plat::readDialogControl(info.hwnd, shell::ZEVdownloadErrDlg::kList);
    if (list) rows = list->rows;
    if (!x.xdotool({"key", "--delay", "30", "Return"})) return fail("xdotool failed");
    if (!plat::waitForDialogClosed(info.hwnd, 10000)) return fail("Enter did not close it");
    return {};
  });
  shell::ZEVdownloadErrDlg dialog({{"data\\pic.gi_", 404, shell::kPhaseDownload}}, nullptr);
  dialog.DoModal();
  ASSERT_EQ(user.get(), "");

  const std::vector<std::vector<std::string>> expected = {{"data\\pic.gi_", "Download Error 404"}};
  EXPECT_EQ(rows, expected);
  const std::vector<plat::DialogInfo> shown = plat::recordedDialogs();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].result, plat::IDOK) << "Enter pressed the default button";
}

}  // namespace
