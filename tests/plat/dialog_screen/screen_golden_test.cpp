// The golden dialogs opened on the SDL2 display under Xvfb: the screen shows,
// where each dialog stands, exactly the pixels the headless display drew
// into its golden image (a mismatch writes NAME-SCREEN-FAILED.png beside it).

#include <atomic>

#include "golden_cases.h"
#include "message_box_cases.h"
#include "plat/msgbox.h"
#include "screen_fixture.h"

namespace {

using namespace plat;
using namespace dialog_test;

TEST_F(DialogScreen, EveryGoldenDialogShowsItsGoldenPixelsOnTheScreen) {
  for (const GoldenCase& c : goldenCases()) {
    SCOPED_TRACE(c.golden);
    HWND dialog = openGoldenDialog(c);
    ASSERT_NE(dialog, nullptr);
    ScreenComparison last;
    // The screen catches up with the drawing within a few presents.
    const bool same = zevtest::waitUntil([&] {
      pumpPending();
      last = compareScreenWith(dialog, goldenPath(c.golden), false);
      return last.read && last.differing == 0;
    }, 10000);
    if (!same) last = compareScreenWith(dialog, goldenPath(c.golden), true);
    EXPECT_TRUE(same) << last.detail;
    destroyWindow(dialog);
    pumpPending();
  }
}

}  // namespace

namespace {

using namespace plat;
using namespace dialog_test;

// Message boxes look on the screen as they do headless, and a real Esc or
// a real click answers them; the message-box automation records the answer.
TEST_F(DialogScreen, MessageBoxesShowTheirGoldenPixelsAndTakeRealInput) {
  for (const MessageBoxCase& c : messageBoxCases()) {
    SCOPED_TRACE(c.golden);
    AutomationReset reset;
    std::atomic<int> result{-1};
    UiThread thread([&] { result = messageBox(nullptr, c.text, c.caption, c.style); });
    ASSERT_TRUE(waitForMessageBox(1, 10000, nullptr));
    ASSERT_TRUE(x.waitForFocusedWindow(c.caption));
    HWND box = findWindow(kDialogClass, c.caption);
    ASSERT_NE(box, nullptr);
    ScreenComparison last;
    const bool same = zevtest::waitUntil([&] {
      last = compareScreenWith(box, goldenPath(c.golden), false);
      return last.read && last.differing == 0;
    }, 10000);
    if (!same) last = compareScreenWith(box, goldenPath(c.golden), true);
    EXPECT_TRUE(same) << last.detail;
    // The test's answer: a click on its button.
    RECT r{};
    getWindowRect(getDlgItem(box, c.answer), &r);
    ASSERT_TRUE(x.xdotool({"mousemove", std::to_string((r.left + r.right) / 2), std::to_string((r.top + r.bottom) / 2),
                           "click", "1"}));
    thread.join();
    EXPECT_EQ(result.load(), c.answer);
    ASSERT_EQ(recordedMessageBoxes().size(), 1u);
    EXPECT_EQ(recordedMessageBoxes()[0].result, c.answer);
  }
}

}  // namespace
