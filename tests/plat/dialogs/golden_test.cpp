// Each template of data/dialogs.rc drawn on the headless display and held
// against its golden image (tests/plat/dialogs/golden/; written only with
// ZEV_UPDATE_GOLDEN=1, a mismatch writes NAME-FAILED.png beside it).

#include <gtest/gtest.h>

#include "golden_cases.h"
#include "plat/display.h"
#include "plat/window.h"

namespace {

using namespace plat;
using namespace dialog_test;

TEST(DialogGoldens, EveryTemplateIsDrawnAsItsGoldenImage) {
  for (const GoldenCase& c : goldenCases()) {
    SCOPED_TRACE(c.golden);
    HWND dialog = openGoldenDialog(c);
    ASSERT_NE(dialog, nullptr);
    pumpPending();
    const GoldenComparison result = compareWindowWithGolden(dialog, goldenPath(c.golden));
    EXPECT_TRUE(result.matches) << result.detail;
    destroyWindow(dialog);
  }
}

}  // namespace
