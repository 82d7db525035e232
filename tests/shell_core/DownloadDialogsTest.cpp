// The start-up status window (dialog 101 inside the shell's hidden window)
// and the download-failed dialog (141), as the user sees and operates them
// through plat's dialog automation.

#include <gtest/gtest.h>

#include <memory>

#include "ShellTestHome.h"
#include "core/DownloadProgressDlg.h"
#include "core/DownloadProgressWindow.h"
#include "core/ZEVdownloadErrDlg.h"
#include "plat/controls.h"
#include "plat/dialog_automation.h"
#include "plat/cursor.h"
#include "plat/messages.h"
#include "plat/msgbox.h"
#include "plat/queue.h"
#include "plat/window.h"

namespace {

using namespace shell;
using shell_test::ShellTestHome;

// Upper bound for each wait on a dialog or its controls, so a dialog that never appears fails the
// test instead of hanging it.
constexpr plat::DWORD kWait = 10000;

// Queued answers, dialog scripts and recorded boxes are kept by plat, outside the fixture. They
// are reset before and after each test because the tests count the boxes and dialogs recorded.
class DownloadDialogs : public ShellTestHome {
 protected:
  DownloadDialogs() {
    plat::resetDialogAutomation();
    plat::resetMessageBoxAutomation();
  }
  ~DownloadDialogs() override {
    // Runs after the test body has ended, so a progress dialog local to the test is gone before
    // the window it was created in.
    if (hidden_) plat::destroyWindow(hidden_);
    plat::resetDialogAutomation();
    plat::resetMessageBoxAutomation();
  }
  // A stand-in for the shell's hidden window: a framed top-level window, not shown.
  plat::HWND MakeHiddenWindow() {
    plat::WindowClass windowClass;
    windowClass.windowProc = plat::defWindowProc;
    windowClass.className = "DownloadDialogsHidden";
    plat::registerClass(windowClass);
    // The style does not include visibility, so the window starts hidden. The status window test
    // relies on this when it finds the window visible after Create.
    hidden_ = plat::createWindow(0, "DownloadDialogsHidden", "ZEVshell", plat::WS_OVERLAPPEDWINDOW, 40, 30, 50, 50,
                                 nullptr, nullptr, nullptr, nullptr);
    return hidden_;
  }
  static plat::DialogControlState Control(plat::HWND dialog, int id) {
    // A control that cannot be read fails the test but yields a default state, so the remaining
    // checks still run and the empty optional is never dereferenced.
    std::optional<plat::DialogControlState> control = plat::readDialogControl(dialog, id, kWait);
    EXPECT_TRUE(control) << id;
    return control.value_or(plat::DialogControlState{});
  }
  // Screen coordinates let the edges of different controls be compared directly.
  static plat::RECT ScreenRect(plat::HWND dialog, int id) {
    plat::RECT rect{};
    plat::getWindowRect(plat::getDlgItem(dialog, id), &rect);
    return rect;
  }
  plat::HWND hidden_ = nullptr;
  // The test's own clock in milliseconds. Progress updates are limited by time, and advancing this
  // value by hand makes that limit exact without sleeping.
  uint32_t now_ = 10000;
};

TEST_F(DownloadDialogs, TheStatusWindowFillsTheHiddenWindowAndShowsTheProgress) {
  ASSERT_NE(MakeHiddenWindow(), nullptr);
  // The clock captures the fixture and not a copy of the value, so each later change to now_ is
  // seen by the dialog.
  DownloadProgressDlg progress(std::make_unique<DialogProgressView>(), [this] { return now_; });
  ASSERT_TRUE(progress.Create(hidden_));
  plat::DialogInfo info;
  ASSERT_TRUE(plat::waitForDialog(101, kWait, &info));
  plat::HWND dialog = info.hwnd;
  EXPECT_EQ(plat::getParent(dialog), hidden_) << "a child of the hidden window";
  EXPECT_TRUE(plat::isWindowVisible(hidden_));
  plat::RECT client{}, inner{};
  plat::getClientRect(hidden_, &client);
  plat::getClientRect(dialog, &inner);
  // A client rectangle starts at 0,0, so equal right and bottom edges mean equal size.
  EXPECT_EQ(client.right, inner.right);
  EXPECT_EQ(client.bottom, inner.bottom);
  EXPECT_FALSE(Control(dialog, kProgressBar).visible);
  EXPECT_FALSE(Control(dialog, kProgressCancel).visible);
  EXPECT_TRUE(Control(dialog, kProgressHomeButton).visible);
  // The button's image is compared by handle, which works only because loading the same icon again
  // yields the same handle.
  plat::HICON mark = plat::loadIcon(nullptr, plat::ResourceId(139u));
  EXPECT_NE(mark, nullptr) << "the service's mark";
  EXPECT_EQ(plat::sendDlgItemMessage(dialog, kProgressHomeButton, plat::BM_GETIMAGE, plat::IMAGE_ICON, 0),
            reinterpret_cast<plat::LRESULT>(mark));

  progress.SetStatus("Retrieving configuration ...", "");
  // Replaces both lines of the first call; only this second pair is expected on the screen.
  progress.SetStatus("Downloading required files", "ZEVauth.so");
  EXPECT_EQ(Control(dialog, kProgressStatus1).text, "Downloading required files");
  EXPECT_EQ(Control(dialog, kProgressStatus2).text, "ZEVauth.so");

  // The total becomes the range of the bar, here 921600, and the last argument decides whether
  // Cancel is offered.
  progress.StartProgress(900 * 1024, "Expanding 3 files", true);
  const plat::DialogControlState bar = Control(dialog, kProgressBar);
  EXPECT_TRUE(bar.visible);
  EXPECT_EQ(bar.rangeHigh, 900 * 1024);
  EXPECT_TRUE(Control(dialog, kProgressCancel).visible);
  EXPECT_EQ(Control(dialog, kProgressDetail).text, "Expanding 3 files");
  // While Cancel is shown, the text lines end 4 pixels to its left so that they do not run under
  // it. Once it is hidden, the status line reaches to the button's right edge, as checked at the
  // end.
  EXPECT_EQ(ScreenRect(dialog, kProgressStatus1).right, ScreenRect(dialog, kProgressCancel).left - 4);
  EXPECT_EQ(ScreenRect(dialog, kProgressDetail).right, ScreenRect(dialog, kProgressCancel).left - 4);

  // Everything transferred, nothing expanded: a third of the bar.
  now_ += 1000;
  // Transferring counts for one third of the bar and expanding for two. With a total of 900K, 900K
  // transferred and 0K expanded give 300K; 900K expanded adds 600K and fills the bar.
  progress.UpdateProgress(900 * 1024, 0);
  EXPECT_EQ(Control(dialog, kProgressBar).position, 300 * 1024);
  EXPECT_EQ(Control(dialog, kProgressStatus1).text, "Transferred: 900K  Expanded: 0K");
  // Only 100 ms after the last update shown, so the new figures are not drawn yet.
  now_ += 100;
  progress.UpdateProgress(900 * 1024, 900 * 1024);
  EXPECT_EQ(Control(dialog, kProgressBar).position, 300 * 1024) << "within 500 ms: unchanged";
  // Now 600 ms after the last update shown, past the 500 ms limit. The figures are the same as in
  // the ignored call, so the clock alone makes the difference.
  now_ += 500;
  progress.UpdateProgress(900 * 1024, 900 * 1024);
  EXPECT_EQ(Control(dialog, kProgressBar).position, 900 * 1024) << "all expanded: full";

  progress.ShowCancel(false);
  EXPECT_FALSE(Control(dialog, kProgressCancel).visible);
  EXPECT_EQ(ScreenRect(dialog, kProgressStatus1).right, ScreenRect(dialog, kProgressCancel).right);
}

TEST_F(DownloadDialogs, CancelAsksAndOnlyYesStopsTheWork) {
  DownloadProgressDlg progress(std::make_unique<DialogProgressView>());
  ASSERT_TRUE(progress.Create(nullptr));
  plat::DialogInfo info;
  ASSERT_TRUE(plat::waitForDialog(101, kWait, &info));
  // Cancel is hidden until progress starts with it enabled, so this has to come before the button
  // is pressed.
  progress.StartProgress(100, "", true);
  // The answer is queued first because pressing the button raises the question box at once.
  plat::queueMessageBoxAnswer(plat::IDNO);
  ASSERT_TRUE(plat::pressDialogButton(info.hwnd, plat::IDCANCEL));
  // Answering No leaves the work running and the button usable: the next press asks again, which
  // makes the two boxes counted below.
  EXPECT_TRUE(progress.GoOn());
  plat::queueMessageBoxAnswer(plat::IDYES);
  ASSERT_TRUE(plat::pressDialogButton(info.hwnd, plat::IDCANCEL));
  EXPECT_FALSE(progress.GoOn());
  const auto boxes = plat::recordedMessageBoxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[1].text, "Are you sure you want to cancel the operation?");
}

TEST_F(DownloadDialogs, TheErrorDialogListsEveryFailedFileInOrder) {
  std::vector<plat::DialogControlState> shown;
  // Queued before DoModal, which returns only when the dialog closes. The script runs while it is
  // open, copies the controls into shown and ends it with OK, since they can no longer be read
  // afterwards.
  plat::queueDialogScript(ZEVdownloadErrDlg::kDialogId, [&](plat::HWND dialog) {
    ASSERT_TRUE(plat::readDialogControls(dialog, &shown, kWait));
    EXPECT_TRUE(plat::getWindowLongPtr(plat::getDlgItem(dialog, ZEVdownloadErrDlg::kLinkPicture), plat::GWL_STYLE) &
                plat::SS_NOTIFY)
        << "the picture's clicks reach the dialog";
    // With the cursor cleared first, the hand found below can only have been set by this mouse
    // move.
    plat::setCursor(nullptr);
    plat::sendMessage(plat::getDlgItem(dialog, ZEVdownloadErrDlg::kLinkPicture), plat::WM_MOUSEMOVE, 0, 0);
    EXPECT_EQ(plat::getCursor(), plat::loadCursor(nullptr, plat::ResourceId(131u))) << "the hand over the picture";
    EXPECT_TRUE(plat::pressDialogButton(dialog, plat::IDOK));
  });
  // The phase chooses the wording in the list: kPhaseDownload with 404 gives "Download Error 404",
  // and kPhaseValidation with 9010 gives "Validation Error 9010". File names are listed just as
  // they were passed in.
  ZEVdownloadErrDlg dialog({{"data\\pic.gi_", 404, kPhaseDownload}, {"ZEVauth.so", 9010, kPhaseValidation}}, nullptr);
  dialog.DoModal();
  const std::vector<plat::DialogInfo> recorded = plat::recordedDialogs();
  ASSERT_EQ(recorded.size(), 1u);
  EXPECT_EQ(recorded[0].caption, "Download failed");
  EXPECT_TRUE(recorded[0].modal);
  EXPECT_EQ(recorded[0].result, plat::IDOK);
  const plat::DialogControlState* list = nullptr;
  for (const plat::DialogControlState& control : shown) {
    // Points into shown, so that vector must not be changed while list is in use.
    if (control.id == ZEVdownloadErrDlg::kList) list = &control;
  }
  ASSERT_NE(list, nullptr);
  const std::vector<std::vector<std::string>> rows = {{"data\\pic.gi_", "Download Error 404"},
                                                      {"ZEVauth.so", "Validation Error 9010"}};
  EXPECT_EQ(list->rows, rows);
}

}  // namespace
