// Message boxes drawn by the dialog toolkit on the headless display: the box
// of each kind held against its golden image, and its keys, while the
// message-box automation still sees and answers it.

#include <gtest/gtest.h>

#include <atomic>

#include "dialog_test_support.h"
#include "golden_cases.h"
#include "Programs.h"
#include "message_box_cases.h"
#include "plat/display.h"
#include "plat/input.h"

namespace {

using namespace plat;
using namespace dialog_test;

// The box's window once it is made and shown (found earlier, it may not be a dialog yet).
HWND shownBox(const char* caption) {
  HWND box = nullptr;
  zevtest::waitUntil([&] { return (box = findWindow(kDialogClass, caption)) != nullptr && isWindowVisible(box); }, 10000);
  return box;
}

TEST(MessageBoxLook, EachKindIsDrawnAsItsGoldenImage) {
  for (const MessageBoxCase& c : messageBoxCases()) {
    SCOPED_TRACE(c.golden);
    AutomationReset reset;
    std::atomic<int> result{-1};
    UiThread thread([&] { result = messageBox(nullptr, c.text, c.caption, c.style); });
    MessageBoxRecord record;
    ASSERT_TRUE(waitForMessageBox(1, 10000, &record));
    HWND box = shownBox(c.caption);
    ASSERT_NE(box, nullptr);
    // Everything the box's thread has to paint is painted (and presented, by
    // the last look at its queue) before the pixels are read.
    std::atomic<bool> painted{false};
    ASSERT_TRUE(runOnDialogThread(box, [&] {
      pumpPending();
      painted = true;
    }));
    ASSERT_TRUE(zevtest::waitUntil([&] { return painted.load(); }, 10000));
    EXPECT_TRUE(listOpenDialogs().empty()) << "a box is the message-box automation's, not a dialog";
    const GoldenComparison look = compareWindowWithGolden(box, goldenPath(c.golden));
    EXPECT_TRUE(look.matches) << look.detail;
    ASSERT_TRUE(answerMessageBox(record.serial, c.answer));
    thread.join();
    EXPECT_EQ(result.load(), c.answer);
    EXPECT_EQ(findWindow(kDialogClass, c.caption), nullptr) << "the box's window went with it";
  }
}

// Keys reach the drawn box through its modal loop: Tab moves to the next
// button, Enter presses the focused one, Esc is Cancel or a lone OK.
TEST(MessageBoxLook, KeysAnswerTheDrawnBox) {
  struct Case {
    UINT style;
    std::vector<UINT> keys;
    int result;
  };
  const Case cases[] = {
      {MB_YESNOCANCEL, {VK_RETURN}, IDYES},
      {MB_YESNOCANCEL, {VK_TAB, VK_RETURN}, IDNO},
      {MB_YESNOCANCEL | MB_DEFBUTTON2, {VK_TAB, VK_SPACE}, IDCANCEL},
      {MB_YESNOCANCEL, {VK_ESCAPE}, IDCANCEL},
      {MB_OK, {VK_ESCAPE}, IDOK},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    AutomationReset reset;
    std::atomic<int> result{-1};
    UiThread thread([&] { result = messageBox(nullptr, "Keys?", "Keys", c.style); });
    ASSERT_TRUE(waitForMessageBox(1, 10000, nullptr));
    HWND box = shownBox("Keys");
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(waitForDialogIdle(box, 10000));
    for (UINT key : c.keys) injectKeyPress(key);  // typed ahead: each follows the focus
    thread.join();
    EXPECT_EQ(result.load(), c.result);
  }
}

// A box stands centred over the window that owns it, wherever that is on
// the screen, a child window included (a game's window inside its host).
TEST(MessageBoxLook, ABoxStandsCentredOverItsOwner) {
  WindowClass wc;
  wc.className = "BoxOwner";
  wc.windowProc = defWindowProc;
  registerClass(wc);
  struct Case {
    bool child;
    POINT centre;  // of the owner on the screen
  };
  // A 640 x 480 frame at 120,80, and a 300 x 200 child at 200,150 in it.
  const Case cases[] = {{false, {120 + 320, 80 + 240}}, {true, {120 + 200 + 150, 80 + 150 + 100}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.child ? "child" : "frame");
    AutomationReset reset;
    // The owner's thread runs the box, as the game's thread does.
    UiThread thread([&] {
      HWND frame = createWindow(0, "BoxOwner", "frame", WS_POPUP | WS_VISIBLE, 120, 80, 640, 480, nullptr, nullptr,
                                nullptr, nullptr);
      HWND inner = createWindow(0, "BoxOwner", "", WS_CHILD | WS_VISIBLE, 200, 150, 300, 200, frame, nullptr,
                                nullptr, nullptr);
      (void)messageBox(c.child ? inner : frame, "Over its owner.", "Owned", MB_OKCANCEL);
      destroyWindow(frame);
    });
    MessageBoxRecord record;
    ASSERT_TRUE(waitForMessageBox(1, 10000, &record));
    HWND box = shownBox("Owned");
    ASSERT_NE(box, nullptr);
    RECT r{};
    ASSERT_TRUE(getWindowRect(box, &r));
    EXPECT_NEAR((r.left + r.right) / 2, c.centre.x, 1);
    EXPECT_NEAR((r.top + r.bottom) / 2, c.centre.y, 1);
    ASSERT_TRUE(answerMessageBox(record.serial, IDOK));
    thread.join();
  }
}

}  // namespace
