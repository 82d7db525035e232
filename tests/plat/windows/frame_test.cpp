// Frames, captions and the work area; reparenting; clicks on a frame.
#include <gtest/gtest.h>

#include "plat/display.h"
#include "plat/gdi.h"
#include "plat/input.h"
#include "plat/metrics.h"
#include "recording_window.h"

namespace {

using namespace plat;

// The frame parts as this window system states them: border 1, dialog frame
// 3, sizing frame 4, caption 19, client edge 2.
TEST(Frames, TheWindowRectangleGrownFromTheClientOne) {
  // The insets are sums of the parts. A caption row has 22 at the top from dialog frame 3 plus
  // caption 19, a sizing frame makes that 4 + 19 = 23, and a client edge adds 2 on each side, so 3
  // + 19 + 2 = 24.
  struct Case {
    const char* what;
    DWORD style;
    DWORD exStyle;
    RECT insets;  // left, top, right, bottom
  } cases[] = {
      {"a pop-up has no frame", WS_POPUP, 0, {0, 0, 0, 0}},
      {"a border", WS_POPUP | WS_BORDER, 0, {1, 1, 1, 1}},
      {"a caption brings a dialog frame", WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, {3, 22, 3, 3}},
      {"a sizing frame", WS_POPUP | WS_CAPTION | WS_THICKFRAME, 0, {4, 23, 4, 4}},
      {"the overlapped window", WS_OVERLAPPEDWINDOW, 0, {4, 23, 4, 4}},
      {"a client edge inside", WS_CAPTION, WS_EX_CLIENTEDGE, {5, 24, 5, 5}},
      {"a modal dialog frame", WS_POPUP, WS_EX_DLGMODALFRAME, {3, 3, 3, 3}},
      {"a child with a border", WS_CHILD | WS_BORDER, 0, {1, 1, 1, 1}},
  };
  test::ensureClass("FrameWindow");
  for (const Case& c : cases) {
    // A client area of 200 by 150, placed away from the origin so that a wrong offset shows apart
    // from a wrong size.
    RECT r{100, 50, 300, 200};
    ASSERT_TRUE(adjustWindowRectEx(&r, c.style, 0, c.exStyle));
    EXPECT_EQ(r.left, 100 - c.insets.left) << c.what;
    EXPECT_EQ(r.top, 50 - c.insets.top) << c.what;
    EXPECT_EQ(r.right, 300 + c.insets.right) << c.what;
    EXPECT_EQ(r.bottom, 200 + c.insets.bottom) << c.what;
    // The child row checks the arithmetic alone, because no parent is made here for a child window
    // to live in.
    if (c.style & WS_CHILD) continue;
    // A window of that size has exactly that client area, where the frame leaves it.
    HWND window = createWindow(c.exStyle, "FrameWindow", "t", c.style, r.left, r.top, r.right - r.left,
                               r.bottom - r.top, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr) << c.what;
    RECT client;
    ASSERT_TRUE(getClientRect(window, &client));
    EXPECT_EQ(client.right, 200) << c.what;
    EXPECT_EQ(client.bottom, 150) << c.what;
    // Client point 0, 0 has to land on the 100, 50 the rectangle was grown from. This ties the
    // frame of a real window to the insets adjustWindowRectEx reports.
    POINT origin{0, 0};
    ASSERT_TRUE(clientToScreen(window, &origin));
    EXPECT_EQ(origin.x, 100) << c.what;
    EXPECT_EQ(origin.y, 50) << c.what;
    // The log is not cleared between rows, so entries are matched by handle and the last WM_SIZE
    // wins; -1 stays if none came. The size is packed with the width in the low word: 150 * 65536
    // + 200.
    const auto sizes = test::MessageLog::instance().all();
    LPARAM lastSize = -1;
    for (const auto& m : sizes)
      if (m.hwnd == window && m.message == WM_SIZE) lastSize = m.lParam;
    EXPECT_EQ(lastSize, static_cast<LPARAM>(makeLong(200, 150))) << c.what << ": WM_SIZE tells the client size";
    destroyWindow(window);
  }
  EXPECT_EQ(getSystemMetrics(SM_CYCAPTION), 19);
  EXPECT_EQ(getSystemMetrics(SM_CXVSCROLL), 16);
  // Width 8 sits in the low word and height 16 in the high one.
  EXPECT_EQ(getDialogBaseUnits(), static_cast<LONG>(makeLong(8, 16)));
}

TEST(Frames, TheWorkAreaIsTheVirtualScreen) {
  // The display mode outlives the test, so the default one is set again at the end; otherwise
  // later tests would run on an 800 by 600 screen.
  setVirtualDisplay(DisplayMode{800, 600, 32});
  RECT area;
  ASSERT_TRUE(systemParametersInfo(SPI_GETWORKAREA, 0, &area, 0));
  EXPECT_EQ(area.right, 800);
  EXPECT_EQ(area.bottom, 600);
  EXPECT_EQ(getSystemMetrics(SM_CXSCREEN), 800);
  // An action that is not supported has to answer false, so that a caller does not go on to use a
  // rectangle nobody filled.
  EXPECT_FALSE(systemParametersInfo(0x1234, 0, &area, 0));
  setVirtualDisplay(DisplayMode{});
}

TEST(Frames, TheCaptionShowsWhetherTheWindowIsActive) {
  test::ensureClass("CaptionWindow");
  HWND first = createWindow(0, "CaptionWindow", "first", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 0, 0,
                            120, 80, nullptr, nullptr, nullptr, nullptr);
  HWND second = createWindow(0, "CaptionWindow", "second", WS_POPUP | WS_CAPTION | WS_VISIBLE, 200, 0, 120, 80,
                             nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(first && second);
  // Reads row 10, column 60 of the presented picture, frame included. With a 3-pixel frame and a
  // 19-pixel caption, rows 3 to 21 belong to the caption. The mask drops the top byte, leaving the
  // colour as 0xRRGGBB.
  auto captionColour = [](HWND hwnd) {
    std::vector<uint32_t> shown;
    int w = 0, h = 0;
    readPresentedPixels(hwnd, &shown, &w, &h);
    return shown[static_cast<size_t>(10) * w + 60] & 0xFFFFFF;  // inside the caption, clear of the text
  };
  EXPECT_EQ(getActiveWindow(), second) << "the last one shown";
  EXPECT_EQ(captionColour(second), 0x000080u) << "active: dark blue";
  EXPECT_EQ(captionColour(first), 0x808080u) << "inactive: grey";
  // Activation concerns two windows, the one that gains it and the one that loses it. No messages
  // are pumped before the reads, so both captions must be up to date without the test's help.
  setActiveWindow(first);
  EXPECT_EQ(captionColour(first), 0x000080u);
  EXPECT_EQ(captionColour(second), 0x808080u);
  destroyWindow(first);
  destroyWindow(second);
}

TEST(Frames, ClicksOnTheFrameCloseAndMoveTheWindow) {
  test::ensureClass("ClickFrame");
  HWND window = createWindow(0, "ClickFrame", "frame", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 40, 40, 200,
                             100, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  // Creating the window leaves messages and log entries of its own. Both are removed so that the
  // checks below see what the click caused.
  test::drainQueue();
  test::MessageLog::instance().clear();
  // The close button sits at the caption's right end: (frame right - 3 - 2 - 17 .. - 5).
  const POINT close{40 + 200 - 3 - 2 - 8, 40 + 3 + 9};
  // The point works out to 227, 52. The frame's right edge is at 240, so the button spans x 218 to
  // 235 and the point is near its middle.
  ASSERT_TRUE(injectMouseButtonAt(close, nullptr, MouseButton::left, true));
  ASSERT_TRUE(injectMouseButtonAt(close, nullptr, MouseButton::left, false));
  test::drainQueue();
  bool closing = false;
  // The low four bits of WM_SYSCOMMAND's wParam are reserved for the system, so they are masked
  // off before comparing with SC_CLOSE.
  for (const auto& m : test::MessageLog::instance().all())
    if (m.hwnd == window && m.message == WM_SYSCOMMAND && (m.wParam & 0xFFF0) == SC_CLOSE) closing = true;
  EXPECT_TRUE(closing) << "the close button asks the window to close";
  EXPECT_EQ(test::MessageLog::instance().count(window, WM_LBUTTONDOWN), 0u) << "the frame keeps its clicks";
  // WM_SYSCOMMAND's default destroyed it; a new one is dragged by its caption.
  EXPECT_FALSE(isWindow(window));
  window = createWindow(0, "ClickFrame", "frame", WS_POPUP | WS_CAPTION | WS_VISIBLE, 40, 40, 200, 100, nullptr,
                        nullptr, nullptr, nullptr);
  // The caption covers screen rows 43 to 61, so a press at 80, 50 takes hold of it. The pointer
  // then travels by 30, 20 and the window's corner must follow by the same amount, from 40, 40 to
  // 70, 60.
  ASSERT_TRUE(injectMouseButtonAt(POINT{80, 50}, nullptr, MouseButton::left, true));
  ASSERT_TRUE(injectMouseMoveAt(POINT{110, 70}, nullptr));
  ASSERT_TRUE(injectMouseButtonAt(POINT{110, 70}, nullptr, MouseButton::left, false));
  test::drainQueue();
  RECT r;
  ASSERT_TRUE(getWindowRect(window, &r));
  EXPECT_EQ(r.left, 70);
  EXPECT_EQ(r.top, 60);
  destroyWindow(window);
}

TEST(Reparenting, AWindowMovesUnderAnotherParentAndBack) {
  test::ensureClass("ParentWindow");
  HWND host = test::makeTopLevel("ParentWindow", 0, 0, 300, 200);
  HWND dialog = createWindow(0, "ParentWindow", "dialog", WS_POPUP | WS_VISIBLE, 20, 30, 100, 50, nullptr, nullptr,
                             nullptr, nullptr);
  ASSERT_TRUE(host && dialog);
  EXPECT_EQ(setParent(dialog, host), nullptr) << "it was a top-level window";
  EXPECT_EQ(getParent(dialog), host);
  POINT origin{0, 0};
  ASSERT_TRUE(clientToScreen(dialog, &origin));
  EXPECT_EQ(origin.x, 20) << "its rectangle now counts in the host's client area";
  HWND found = nullptr;
  // Returning true keeps the enumeration going, so found ends as the last child reported; the
  // dialog is the one child the host has.
  enumChildWindows(host, [&](HWND h) {
    found = h;
    return true;
  });
  EXPECT_EQ(found, dialog);
  // The point is 5, 5 inside the dialog, whose corner is at 20, 30. The host covers it too, so the
  // child has to win.
  EXPECT_EQ(windowFromPoint(POINT{25, 35}), dialog);
  // The host is already the dialog's parent, so this would close a loop. A null answer alone
  // proves little, since moving a top-level window also returns null; the getParent check after it
  // shows that nothing changed.
  EXPECT_EQ(setParent(host, dialog), nullptr) << "a parent inside the window itself is refused";
  EXPECT_EQ(getParent(host), nullptr);
  // Drawing into it lands in the host's picture.
  HDC dc = getDC(dialog);
  ASSERT_NE(dc, nullptr);
  HBRUSH red = createSolidBrush(rgb(255, 0, 0));
  RECT all{0, 0, 100, 50};
  fillRect(dc, &all, red);
  releaseDC(dialog, dc);
  deleteObject(red);
  std::vector<uint32_t> pixels;
  int w = 0, h = 0;
  ASSERT_TRUE(readWindowPixels(host, &pixels, &w, &h));
  // Host pixel 25, 35 is dialog pixel 5, 5, inside the filled area. The read-back value has red in
  // the highest of its three colour bytes.
  EXPECT_EQ(pixels[static_cast<size_t>(35) * w + 25] & 0xFFFFFF, 0xFF0000u);
  // setParent answers with the parent it replaced, here the host, and a null parent makes the
  // window top level.
  EXPECT_EQ(setParent(dialog, nullptr), host) << "back to the top level";
  EXPECT_EQ(getParent(dialog), nullptr);
  ASSERT_TRUE(readWindowPixels(dialog, &pixels, &w, &h)) << "a picture of its own again";
  EXPECT_EQ(w, 100);
  // The dialog is no longer the host's child, so it is destroyed by its own call.
  destroyWindow(dialog);
  destroyWindow(host);
}

}  // namespace
