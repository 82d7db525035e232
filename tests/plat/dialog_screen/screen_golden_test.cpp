// The golden dialogs opened on the SDL2 display under Xvfb: the screen shows,
// where each dialog stands, exactly the pixels the headless display drew
// into its golden image (a mismatch writes NAME-SCREEN-FAILED.png beside it).

#include "golden_cases.h"
#include "screen_fixture.h"

namespace {

using namespace plat;
using namespace dialog_test;

TEST_F(DialogScreen, EveryGoldenDialogShowsItsGoldenPixelsOnTheScreen) {
  for (const GoldenCase& c : goldenCases()) {
    SCOPED_TRACE(c.golden);
    formLog().clear();
    HWND dialog = createDialogParam(nullptr, c.templateId, nullptr, c.proc, 0);
    ASSERT_NE(dialog, nullptr);
    c.setUp(dialog);
    showWindow(dialog, SW_SHOWNORMAL);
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
