// What other programs do to our windows on a real screen: a window moved by
// a tool or a window manager is where plat has it, so a box it owns stands
// over it; a window destroyed by another program closes as its close button
// closes it, never ending the program on an X error; another program's
// window with the keyboard is the foreground, of that program.
#include <signal.h>

#include <future>
#include <sstream>

#include "SdlFixture.h"
#include "plat/dialog.h"
#include "plat/msgbox.h"

namespace plat::test {
namespace {

class SdlOutside : public SdlDisplay {};

// The place xdotool reports for an X window ("Position: X,Y (screen: 0)").
bool screenPlace(const std::string& id, POINT* at) {
  const std::string geometry = programOutput({"/usr/bin/xdotool", "getwindowgeometry", id});
  const size_t p = geometry.find("Position: ");
  if (p == std::string::npos) return false;
  char comma = 0;
  std::istringstream in(geometry.substr(p + 10));
  return static_cast<bool>(in >> at->x >> comma >> at->y) && comma == ',';
}

TEST_F(SdlOutside, AMovedWindowIsWhereTheScreenHasItAndItsBoxStandsOverIt) {
  resetMessageBoxAutomation();
  HWND owner = topLevel("owner", WS_POPUP | WS_VISIBLE, 10, 10, 320, 240);
  ASSERT_NE(owner, nullptr);
  const std::string ownerId = x.waitForVisibleWindow("owner");
  ASSERT_FALSE(ownerId.empty());
  ASSERT_TRUE(x.xdotool({"windowmove", "--sync", ownerId, "290", "210"}));
  RECT r{};
  ASSERT_TRUE(pumpUntil([&] { return getWindowRect(owner, &r) && r.left == 290 && r.top == 210; }))
      << "plat has the window at " << r.left << "," << r.top;
  EXPECT_EQ(r.right - r.left, 320) << "the size stays";

  auto answer = std::async(std::launch::async, [&] { return messageBox(owner, "Over its owner.", "over", MB_OK); });
  ASSERT_TRUE(pumpUntil([&] { return !x.waitForVisibleWindow("over", 50).empty(); }, 10000));
  HWND box = findWindow(kDialogClass, "over");
  ASSERT_NE(box, nullptr);
  RECT b{};
  ASSERT_TRUE(getWindowRect(box, &b));
  // Centred over the owner's place: 290 + 320 / 2 and 210 + 240 / 2.
  EXPECT_NEAR((b.left + b.right) / 2, 450, 1);
  EXPECT_NEAR((b.top + b.bottom) / 2, 330, 1);
  POINT shown{};
  ASSERT_TRUE(screenPlace(x.waitForVisibleWindow("over"), &shown));
  EXPECT_EQ(shown.x, b.left) << "the screen shows the box where plat has it";
  EXPECT_EQ(shown.y, b.top);
  ASSERT_TRUE(pumpUntil([&] {
    (void)x.xdotool({"search", "--name", "^over$", "windowfocus", "--sync", "key", "Return"});
    return answer.wait_for(std::chrono::milliseconds(0)) == std::future_status::ready;
  }, 10000));
  EXPECT_EQ(answer.get(), IDOK);
  destroyWindow(owner);
}

// xdotool windowclose destroys the X window, as a window manager's kill does.
TEST_F(SdlOutside, AWindowDestroyedByAnotherProgramClosesAsItsCloseButtonDoes) {
  struct Case {
    const char* what;
    const char* mode;
  } cases[] = {{"the window closes and the program ends well", "close"},
               {"a refused close leaves the window on the screen", "refuse"}};
  for (const Case& c : cases) {
    ChildProgram app;
    ASSERT_TRUE(app.start({ZEV_WINDOW_APP, "gone", c.mode, "300"}, "ready")) << c.what;
    const std::string id = x.waitForVisibleWindow("gone", 10000);
    ASSERT_FALSE(id.empty()) << c.what;
    ASSERT_TRUE(x.xdotool({"windowclose", id})) << c.what;
    if (std::string(c.mode) == "close") {
      EXPECT_EQ(app.line(10000), "closed") << c.what;
      EXPECT_EQ(app.exitStatus(10000), 0) << c.what;
      continue;
    }
    ASSERT_EQ(app.line(10000), "refused") << c.what;
    const std::string again = x.waitForVisibleWindow("gone", 10000);
    EXPECT_FALSE(again.empty()) << c.what << ": shown again";
    EXPECT_NE(again, id) << c.what << ": in a new screen window";
    kill(app.pid(), SIGTERM);
    EXPECT_EQ(app.exitStatus(10000), 3) << c.what << ": still running until then";
  }
}

TEST_F(SdlOutside, AnotherProgramsWindowWithTheKeyboardIsTheForegroundOfThatProgram) {
  HWND ours = topLevel("ours", WS_POPUP | WS_VISIBLE, 10, 10, 200, 100);
  ASSERT_NE(ours, nullptr);
  ASSERT_TRUE(x.waitForFocusedWindow("ours"));
  ASSERT_TRUE(pumpUntil([&] { return getForegroundWindow() == ours; }));
  ChildProgram other;
  ASSERT_TRUE(other.start({ZEV_WINDOW_APP, "other", "close", "300"}, "ready"));
  ASSERT_TRUE(x.xdotool({"search", "--name", "^other$", "windowfocus", "--sync"}));
  HWND foreground = nullptr;
  ASSERT_TRUE(pumpUntil([&] { return (foreground = getForegroundWindow()) != ours && foreground; }));
  EXPECT_EQ(getActiveWindow(), nullptr) << "none of ours is active";
  EXPECT_EQ(getWindowProcessId(foreground), static_cast<DWORD>(other.pid()));
  EXPECT_TRUE(isWindow(foreground));
  // Back to ours: ours again.
  ASSERT_TRUE(x.xdotool({"search", "--name", "^ours$", "windowfocus", "--sync"}));
  ASSERT_TRUE(pumpUntil([&] { return getForegroundWindow() == ours; }));
  kill(other.pid(), SIGTERM);
  EXPECT_EQ(other.exitStatus(10000), 0);
  destroyWindow(ours);
}

}  // namespace
}  // namespace plat::test
