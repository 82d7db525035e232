// The headless display: modes, framebuffers and views, PNG goldens, cursor count.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "../windows/recording_window.h"
#include "plat/display.h"
#include "plat/window.h"

namespace {

using namespace plat;

// The golden images beside this file (found through the source tree, so the
// test runs from any folder).
std::string goldenPath(const std::string& name) {
  return (std::filesystem::path(ZEV_TEST_SOURCE_DIR) / "tests/plat/display/golden" / name).string();
}

// Output goes to the build tree (beside bin/), wherever the test is started from.
std::string outputFolder() {
  const char* root = std::getenv("ZEV_BINARY_DIR");
  // Without the variable, two steps up from the executable give the build folder: /build/bin/test
  // leads to /build.
  const std::filesystem::path base =
      root ? std::filesystem::path(root) : std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path();
  const std::string folder = (base / "test-output" / "plat_display").string();
  std::filesystem::create_directories(folder);
  return folder;
}

TEST(DisplayMode, SetQueryAndRestoreForTheSession) {
  setVirtualDisplay(DisplayMode{});
  EXPECT_EQ(getDisplayMode(), (DisplayMode{1024, 768, 32})) << "the default desktop";
  struct Case {
    DisplayMode wanted;
    bool accepted;
  };
  // The refused cases, 12 bits per pixel and 100 by 100, must leave the mode before them in force
  // and stay out of the history.
  const Case cases[] = {
      {{800, 600, 8}, true},   {{640, 480, 16}, true}, {{800, 600, 12}, false},
      {{100, 100, 32}, false}, {{800, 600, 32}, true},
  };
  std::vector<DisplayMode> expectedHistory;
  for (const auto& c : cases) {
    const DisplayMode before = getDisplayMode();
    EXPECT_EQ(changeDisplayMode(c.wanted), c.accepted) << c.wanted.width << "x" << c.wanted.bitsPerPixel;
    EXPECT_EQ(getDisplayMode(), c.accepted ? c.wanted : before);
    if (c.accepted) expectedHistory.push_back(c.wanted);
  }
  setDisplayModeChangesRefused(true);
  // This mode is a valid one, so only the refusal switch can make the call fail. The attempt is
  // not recorded either.
  EXPECT_FALSE(changeDisplayMode(DisplayMode{1024, 768, 32}));
  setDisplayModeChangesRefused(false);
  restoreDisplayMode();
  // A restore that changes something is recorded like any other change, so the history holds the
  // three accepted modes and then the default.
  expectedHistory.push_back(DisplayMode{});
  EXPECT_EQ(getDisplayMode(), DisplayMode{});
  restoreDisplayMode();  // nothing to restore: not recorded again
  EXPECT_EQ(displayModeHistory(), expectedHistory);

  // Setting up a virtual display also starts an empty history. The default is put back at the end
  // for the tests that follow.
  setVirtualDisplay(DisplayMode{1280, 1024, 8});
  EXPECT_EQ(getDisplayMode(), (DisplayMode{1280, 1024, 8}));
  EXPECT_TRUE(displayModeHistory().empty());
  setVirtualDisplay(DisplayMode{});
}

// Fills the whole client area of a window through its view, honouring the clip.
void fillThroughView(HWND hwnd, uint32_t colour) {
  FramebufferView view;
  ASSERT_TRUE(getWindowFramebuffer(hwnd, &view));
  RECT client;
  getClientRect(hwnd, &client);
  for (int y = 0; y < client.bottom; ++y) {
    for (int x = 0; x < client.right; ++x) {
      // The view's origin is the window's client corner within the top-level framebuffer. For the
      // grandchild of the fixture below, x = 6 becomes 14 + 6 = 20, which is the clip's right edge
      // and is skipped.
      const int tx = view.origin.x + x;
      const int ty = view.origin.y + y;
      if (tx < view.clip.left || tx >= view.clip.right || ty < view.clip.top || ty >= view.clip.bottom) continue;
      // The stride counts bytes, so the row offset is added to a byte pointer before indexing by
      // whole pixels.
      reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(view.pixels) + ty * view.stride)[tx] = colour;
    }
  }
  markWindowDirty(hwnd);
}

// The child covers x 4 to 20 and y 3 to 13 of the 32 by 24 top level. The grandchild starts at
// (14, 7) and would reach (26, 15), so it sticks out of the child on the right and below; the
// clipping tests depend on this.
class NestedWindows : public ::testing::Test {
 protected:
  void SetUp() override {
    test::ensureClass("DisplayWindow");
    top = test::makeTopLevel("DisplayWindow", 200, 100, 32, 24);
    child = test::makeChild("DisplayWindow", top, 4, 3, 16, 10);
    grandchild = test::makeChild("DisplayWindow", child, 10, 4, 12, 8);
    // Parents are filled before their children: all share one framebuffer and a clip is a single
    // rectangle, so a parent filled later would paint over them.
    fillThroughView(top, 0x203040);
    fillThroughView(child, 0xFF0000);
    fillThroughView(grandchild, 0x00FF00);
    FramebufferView view;
    getWindowFramebuffer(top, &view);
    // A single white pixel marks the top left corner; the resize test looks for it afterwards.
    view.pixels[0] = 0xFFFFFF;
  }
  void TearDown() override { destroyWindow(top); }
  HWND top = nullptr, child = nullptr, grandchild = nullptr;
};

TEST_F(NestedWindows, ChildrenAreClippedViewsOfTheTopLevelFramebuffer) {
  FramebufferView view;
  ASSERT_TRUE(getWindowFramebuffer(grandchild, &view));
  EXPECT_EQ(view.topLevel, top);
  EXPECT_EQ(view.width, 32);
  EXPECT_EQ(view.height, 24);
  EXPECT_EQ(view.stride, 32 * 4);
  // Offsets add up through the parents: 4 + 10 = 14 across and 3 + 4 = 7 down.
  EXPECT_EQ(view.origin.x, 14);
  EXPECT_EQ(view.origin.y, 7);
  EXPECT_EQ(view.clip.left, 14);
  EXPECT_EQ(view.clip.top, 7);
  EXPECT_EQ(view.clip.right, 20) << "cut by the child's right edge";
  EXPECT_EQ(view.clip.bottom, 13) << "cut by the child's bottom edge";

  std::vector<uint32_t> pixels;
  int w = 0, h = 0;
  ASSERT_TRUE(readWindowPixels(grandchild, &pixels, &w, &h));
  EXPECT_EQ(w, 12);
  EXPECT_EQ(h, 8);
  EXPECT_EQ(pixels[0], 0x00FF00u);
  // Column 7 of the grandchild is framebuffer column 14 + 7 = 21, beyond the clip's right edge at
  // 20.
  EXPECT_EQ(pixels[7], 0u) << "outside the clip reads as 0";
}

TEST_F(NestedWindows, AParentDcChildIsClippedByItsParentOnly) {
  test::ensureClass("DisplayParentDc", test::recordingProc, CS_PARENTDC);
  HWND canvas = test::makeChild("DisplayParentDc", child, 2, 2, 4, 4);
  FramebufferView view;
  ASSERT_TRUE(getWindowFramebuffer(canvas, &view));
  EXPECT_EQ(view.origin.x, 6);
  EXPECT_EQ(view.origin.y, 5);
  // The clip is the whole of the child, (4, 3) to (20, 13), not the canvas's own 4 by 4 area, so
  // drawing may spill over the canvas's edges. The origin is still the canvas's own corner.
  EXPECT_EQ(view.clip.left, 4);
  EXPECT_EQ(view.clip.top, 3);
  EXPECT_EQ(view.clip.right, 20);
  EXPECT_EQ(view.clip.bottom, 13);
}

TEST_F(NestedWindows, PixelsMatchTheGoldenImage) {
  const auto result = compareWindowWithGolden(top, goldenPath("nested_children.png"));
  EXPECT_TRUE(result.matches) << result.detail;
}

TEST_F(NestedWindows, AMismatchWritesTheFailedImageBesideTheGolden) {
  // The failed image is written next to the golden, so the comparison uses a copy in the output
  // folder and leaves the source tree alone.
  const std::string folder = outputFolder();
  const std::string golden = folder + "/copy.png";
  std::filesystem::copy_file(goldenPath("nested_children.png"), golden,
                             std::filesystem::copy_options::overwrite_existing);
  // Removes the image of an earlier run, so that loading it below proves this comparison wrote it.
  std::filesystem::remove(folder + "/copy-FAILED.png");
  FramebufferView view;
  getWindowFramebuffer(top, &view);
  // Row 5, column 30 lies in the top level's own area, right of the child; the detail text must
  // name the same pixel as (30, 5).
  view.pixels[5 * 32 + 30] = 0x123456;
  const auto result = compareWindowWithGolden(top, golden);
  EXPECT_FALSE(result.matches);
  EXPECT_NE(result.detail.find("(30, 5)"), std::string::npos) << result.detail;
  std::vector<uint32_t> written;
  int w = 0, h = 0;
  ASSERT_TRUE(loadPng(folder + "/copy-FAILED.png", &written, &w, &h));
  EXPECT_EQ(written[5 * 32 + 30], 0x123456u);

  // A golden that is not a PNG at all is refused, not read.
  std::ofstream(golden, std::ios::binary | std::ios::trunc) << "\x89PNG\r\n\x1a\n truncated";
  EXPECT_FALSE(compareWindowWithGolden(top, golden).matches);
}

TEST_F(NestedWindows, ResizingKeepsTheOverlapAndOldViewsStayUsable) {
  FramebufferView before;
  ASSERT_TRUE(getWindowFramebuffer(top, &before));
  // Wider but shorter, so one resize shows both new columns and lost rows.
  setWindowPos(top, nullptr, 0, 0, 64, 10, SWP_NOMOVE | SWP_NOZORDER);
  before.pixels[23 * 32 + 31] = 1;  // still its own memory: no fault
  FramebufferView after;
  ASSERT_TRUE(getWindowFramebuffer(top, &after));
  EXPECT_EQ(after.width, 64);
  EXPECT_EQ(after.height, 10);
  EXPECT_EQ(after.pixels[0], 0xFFFFFFu);
  // The child's corner (4, 3) is still red, now found with the new row length of 64. Column 40
  // below lies past the old width of 32 and must read as 0.
  EXPECT_EQ(after.pixels[3 * 64 + 4], 0xFF0000u);
  EXPECT_EQ(after.pixels[40], 0u);
}

class CountingBackend : public DisplayBackend {
 public:
  const char* name() const override { return "counting"; }
  void present(HWND topLevel, const FramebufferView& view) override {
    ++presents;
    lastFirstPixel = view.pixels[0];
  }
  int presents = 0;
  uint32_t lastFirstPixel = 0;
};

TEST(Presentation, EachDirtyTopLevelWindowIsPresentedOncePerPumpPass) {
  auto owned = std::make_unique<CountingBackend>();
  // Ownership passes to the display, so this plain pointer is used only until another backend
  // replaces it at the end.
  CountingBackend* backend = owned.get();
  useDisplayBackend(std::move(owned));
  EXPECT_STREQ(activeDisplayBackend().name(), "counting");
  test::ensureClass("PresentWindow");
  HWND top = test::makeTopLevel("PresentWindow", 0, 0, 8, 8);
  HWND child = test::makeChild("PresentWindow", top, 2, 2, 4, 4);
  test::drainQueue();
  // Creating the windows may already have caused presents, so counting starts after the queue is
  // drained.
  backend->presents = 0;
  for (int rectangle = 0; rectangle < 5; ++rectangle) {
    fillThroughView(child, 0x00AA00);
    fillThroughView(top, 0x0000AA);
  }
  MSG msg;
  // Peeking makes a pump pass even with no message waiting. The ten fills share one top-level
  // window and give one present, whose first pixel is from the last fill of the top level.
  peekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE);
  EXPECT_EQ(backend->presents, 1) << "many drawings, one present";
  EXPECT_EQ(backend->lastFirstPixel, 0x0000AAu);
  peekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE);
  EXPECT_EQ(backend->presents, 1) << "nothing new drawn";
  destroyWindow(top);
  useDisplayBackend(std::make_unique<CountingBackend>());
}

TEST(Cursor, ShowCursorKeepsARealCount) {
  // The call returns the count after its change, so subtracting 1 gives the count before it. The
  // first hide in the table returns to that value, hence its expected 0.
  const int start = showCursor(true) - 1;
  struct Step {
    bool show;
    int expected;  // relative to the start
  };
  const Step steps[] = {{false, 0}, {false, -1}, {false, -2}, {true, -1}, {true, 0}, {true, 1}};
  for (const auto& s : steps) EXPECT_EQ(showCursor(s.show), start + s.expected);
  // The steps end one above the start; this last hide restores the count.
  showCursor(false);
}

}  // namespace
