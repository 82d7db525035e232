// The start-up progress dialog in a real window: a private X server (Xvfb,
// started and stopped here by its id), the dialog shown by the SDL2 backend
// four seconds into a start-up whose files come slowly from the testbed's
// nginx, and its Cancel clicked with xdotool as a player clicks it. Skipped
// when Xvfb, xdotool or the SDL2 backend is missing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "XServer.h"

#include "duvo/core/xErrorCodes.h"
#include "plat/display.h"
#include "plat/window.h"
#include "support/PacedStartup.h"

namespace {

using namespace progress_probe;

TEST(RealProgressDialog, CancelClickedWithTheMouseEndsTheStartUp) {
  if (!zevtest::XServer::toolsPresent()) GTEST_SKIP() << "Xvfb, xdotool or import missing";
  zevtest::XServer x;
  ASSERT_TRUE(x.start());
  setenv("ZEV_DISPLAY", "sdl", 1);
  if (std::string(plat::activeDisplayBackend().name()) != "sdl") GTEST_SKIP() << "built without the SDL2 backend";

  AutomationReset automation;
  TickShift ticks;
  {
    PacedStartup startup("progress-x11");
    ASSERT_TRUE(startup.content.ready());
    ticks.by(StartupProgressDialog::kShowDelayMs);
    startup.start();

    // Shown, in the middle of the mandatory downloads, and on the X screen.
    ASSERT_EQ(startup.runUntil([] {
      return shown() && text(PROGRESS_ITEM_DETAIL) == "Downloading file updates..." && barPosition() > 0;
    }), 0);
    const std::vector<std::string> find = {"search", "--onlyvisible", "--name", "^Startup Progress$"};
    ASSERT_TRUE(zevtest::waitUntil([&] {
      startup.runUntil([] { return true; });
      return x.xdotool(find);
    })) << "the dialog has no window on the X server";

    // The middle of Cancel, from the corner of the dialog's frame (the X
    // window holds the frame: plat draws it).
    plat::HWND dialog = window();
    plat::RECT frame{}, button{};
    ASSERT_TRUE(plat::getWindowRect(dialog, &frame));
    ASSERT_TRUE(plat::getWindowRect(plat::getDlgItem(dialog, PROGRESS_ITEM_CANCEL), &button));
    const int cx = (button.left + button.right) / 2 - frame.left;
    const int cy = (button.top + button.bottom) / 2 - frame.top;
    std::vector<std::string> click = find;
    click.insert(click.end(), {"mousemove", "--window", "%1", std::to_string(cx), std::to_string(cy), "click", "1"});
    ASSERT_TRUE(x.xdotool(click));

    const int16_t raised = startup.runUntil([] { return false; }, {}, 10000);
    EXPECT_EQ(raised, ERR_QUIT) << "the click did not end the start-up";
    EXPECT_EQ(startup.rig.progressNotices, (std::vector<int32_t>{PROGRESS_CANCELLED, PROGRESS_CLOSED}));
    EXPECT_EQ(startup.rig.root.count(ET_UpdateDone), 0) << "the files were all in before the click";
    EXPECT_FALSE(openDialog());
  }
  x.stop();
}

}  // namespace
