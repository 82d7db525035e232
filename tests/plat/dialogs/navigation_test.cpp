// Keyboard navigation in dialogs, with real keys injected as the display
// gives them, through the dialog thread's pump and its is-dialog-message
// step: Tab and Shift-Tab between tab stops, arrows inside a radio group,
// Enter and Esc, for modal and modeless dialogs.

#include <gtest/gtest.h>

#include <atomic>
#include <functional>

#include "dialog_test_support.h"
#include "form_dialog.h"
#include "running_form.h"
#include "plat/input.h"
#include "plat/keys.h"

namespace {

using namespace plat;
using namespace dialog_test;

enum class Key { tab, shiftTab, up, down, left, right, enter, escape, space };

void press(Key key) {
  switch (key) {
    case Key::tab: injectKeyPress(VK_TAB); break;
    case Key::shiftTab:
      injectKeyDown(VK_SHIFT);
      injectKeyPress(VK_TAB);
      injectKeyUp(VK_SHIFT);
      break;
    case Key::up: injectKeyPress(VK_UP); break;
    case Key::down: injectKeyPress(VK_DOWN); break;
    case Key::left: injectKeyPress(VK_LEFT); break;
    case Key::right: injectKeyPress(VK_RIGHT); break;
    case Key::enter: injectKeyPress(VK_RETURN); break;
    case Key::escape: injectKeyPress(VK_ESCAPE); break;
    case Key::space: injectKeyPress(VK_SPACE); break;
  }
}

// A key and the dialog idle after it, so the step's state can be read.
void pressAndSettle(HWND dialog, Key key) {
  press(key);
  ASSERT_TRUE(waitForDialogIdle(dialog, 10000));
}

// The id of the control that holds the focus, and which speed is checked.
struct Seen {
  int focused = 0;
  int speed = 0;
  bool sound = false;
};

Seen look(HWND dialog) {
  Seen seen;
  std::vector<DialogControlState> controls;
  EXPECT_TRUE(readDialogControls(dialog, &controls));
  for (const auto& c : controls) {
    if (c.focused) seen.focused = c.id;
    if (c.id >= 211 && c.id <= 213 && c.check == BST_CHECKED) seen.speed = c.id;
    if (c.id == 220) seen.sound = c.check == BST_CHECKED;
  }
  return seen;
}

struct Step {
  Key key;
  int focused;
  int speed;
};

// Every tab stop in order and back, the radio group both ways with its wrap.
const Step kWalk[] = {
    {Key::tab, 202, 0},      {Key::tab, 211, 0},       {Key::down, 212, 212},  {Key::right, 213, 213},
    {Key::down, 211, 211},   {Key::up, 213, 213},      {Key::left, 212, 212},  {Key::tab, 220, 212},
    {Key::tab, 230, 212},    {Key::tab, 231, 212},     {Key::tab, 240, 212},   {Key::tab, 250, 212},
    {Key::tab, IDOK, 212},   {Key::tab, IDCANCEL, 212}, {Key::tab, 201, 212},  {Key::shiftTab, IDCANCEL, 212},
    {Key::shiftTab, IDOK, 212},
};

void walk(HWND dialog) {
  EXPECT_EQ(look(dialog).focused, 201) << "the first tab stop has the focus";
  for (const Step& step : kWalk) {
    pressAndSettle(dialog, step.key);
    const Seen seen = look(dialog);
    EXPECT_EQ(seen.focused, step.focused) << "after key " << static_cast<int>(step.key);
    EXPECT_EQ(seen.speed, step.speed) << "after key " << static_cast<int>(step.key);
  }
}

TEST(DialogKeys, TabArrowsEnterAndEscWorkInAModalDialog) {
  struct Ending {
    bool walkFirst;
    std::vector<Key> keys;
    INT_PTR result;
  };
  const Ending endings[] = {
      {true, {Key::enter}, IDOK},                   // on the focused OK, after the walk
      {false, {Key::enter}, IDOK},                  // in an edit: the default button
      {false, {Key::escape}, IDCANCEL},             // anywhere
      {false, {Key::shiftTab, Key::enter}, IDCANCEL},  // a focused Cancel is the default then
  };
  for (size_t i = 0; i < std::size(endings); ++i) {
    SCOPED_TRACE(i);
    AutomationReset reset;
    formLog().clear();
    std::atomic<INT_PTR> result{0};
    UiThread thread([&] { result = dialogBoxParam(nullptr, kFormDialog, nullptr, formProc, 0); });
    DialogInfo dialog;
    ASSERT_TRUE(waitForDialog(kFormDialog, 10000, &dialog));
    if (endings[i].walkFirst) walk(dialog.hwnd);
    for (Key key : endings[i].keys) {
      press(key);
      if (key != endings[i].keys.back()) {
        ASSERT_TRUE(waitForDialogIdle(dialog.hwnd, 10000));
      }
    }
    thread.join();
    EXPECT_EQ(result.load(), endings[i].result);
    EXPECT_TRUE(formLog().saw(static_cast<int>(endings[i].result), BN_CLICKED));
  }
}

TEST(DialogKeys, SpaceTogglesTheFocusedCheckBox) {
  AutomationReset reset;
  std::atomic<INT_PTR> result{0};
  UiThread thread([&] { result = dialogBoxParam(nullptr, kFormDialog, nullptr, formProc, 0); });
  DialogInfo dialog;
  ASSERT_TRUE(waitForDialog(kFormDialog, 10000, &dialog));
  for (int i = 0; i < 3; ++i) pressAndSettle(dialog.hwnd, Key::tab);  // 202, 211, 220
  pressAndSettle(dialog.hwnd, Key::space);
  EXPECT_EQ(look(dialog.hwnd).focused, 220);
  EXPECT_TRUE(look(dialog.hwnd).sound);
  press(Key::escape);
  thread.join();
  EXPECT_EQ(result.load(), IDCANCEL);
}

// Keys typed faster than the dialog handles them each go to the focus the
// keys before them left: three Tabs and a space at once check the box.
TEST(DialogKeys, KeysTypedAheadFollowTheFocus) {
  AutomationReset reset;
  std::atomic<INT_PTR> result{0};
  UiThread thread([&] { result = dialogBoxParam(nullptr, kFormDialog, nullptr, formProc, 0); });
  DialogInfo dialog;
  ASSERT_TRUE(waitForDialog(kFormDialog, 10000, &dialog));
  ASSERT_TRUE(waitForDialogIdle(dialog.hwnd, 10000));
  for (Key key : {Key::tab, Key::tab, Key::tab, Key::space}) press(key);  // 202, 211, 220, toggled
  ASSERT_TRUE(waitForDialogIdle(dialog.hwnd, 10000));
  EXPECT_EQ(look(dialog.hwnd).focused, 220);
  EXPECT_TRUE(look(dialog.hwnd).sound);
  press(Key::escape);
  thread.join();
  EXPECT_EQ(result.load(), IDCANCEL);
}

TEST(DialogKeys, AModelessDialogGetsItsKeysOnlyThroughItsThreadsStep) {
  AutomationReset reset;
  for (bool throughTheStep : {true, false}) {
    SCOPED_TRACE(throughTheStep);
    std::atomic<HWND> made{nullptr};
    UiThread thread([&] {
      HWND dialog = createDialogParam(nullptr, kFormDialog, nullptr, formProc, 0);
      showWindow(dialog, SW_SHOWNORMAL);
      made = dialog;
      if (throughTheStep) {
        pumpUntilQuit(dialog);
      } else {
        MSG msg;
        while (getMessage(&msg, nullptr, 0, 0) > 0) {
          translateMessage(&msg);
          dispatchMessage(&msg);
        }
      }
      destroyWindow(dialog);
    });
    DialogInfo dialog;
    ASSERT_TRUE(waitForDialog(kFormDialog, 10000, &dialog));
    EXPECT_FALSE(dialog.modal);
    press(Key::tab);
    ASSERT_TRUE(waitForDialogIdle(dialog.hwnd, 10000));
    EXPECT_EQ(look(dialog.hwnd).focused, throughTheStep ? 202 : 201);
    press(Key::escape);
    ASSERT_TRUE(waitForDialogIdle(dialog.hwnd, 10000));
    // Esc pressed Cancel, whose command ends the dialog: a modeless one is hidden.
    EXPECT_EQ(isWindowVisible(dialog.hwnd), throughTheStep ? 0 : 1);
    thread.quit();
    thread.join();
  }
}

// The group the program narrowed (the first choice disabled, another checked
// from the code) is still one tab stop, entered at the checked choice.
TEST(DialogKeys, TabEntersARadioGroupAtItsCheckedButtonAndNeverAtADisabledOne) {
  RunningForm form;
  ASSERT_TRUE(form.ready());
  enableWindow(form.item(211), 0);
  sendMessage(form.item(212), BM_SETCHECK, BST_CHECKED, 0);
  const Step steps[] = {{Key::tab, 202, 212}, {Key::tab, 212, 212}, {Key::tab, 220, 212}, {Key::shiftTab, 212, 212},
                        {Key::up, 213, 213}};
  for (const Step& step : steps) {
    pressAndSettle(form.hwnd(), step.key);
    EXPECT_EQ(look(form.hwnd()).focused, step.focused) << "after key " << static_cast<int>(step.key);
    EXPECT_EQ(look(form.hwnd()).speed, step.speed) << "after key " << static_cast<int>(step.key);
  }
}

// Enter and Esc press their buttons only while a person could press them.
TEST(DialogKeys, EnterAndEscDoNothingWhileTheirButtonIsDisabledOrHidden) {
  struct Case {
    const char* name;
    int button;
    Key key;
    bool hide;
  };
  const Case cases[] = {
      {"disabled OK, Enter", IDOK, Key::enter, false},
      {"hidden OK, Enter", IDOK, Key::enter, true},
      {"disabled Cancel, Esc", IDCANCEL, Key::escape, false},
      {"hidden Cancel, Esc", IDCANCEL, Key::escape, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunningForm form;
    ASSERT_TRUE(form.ready());
    if (c.hide)
      showWindow(form.item(c.button), SW_HIDE);
    else
      enableWindow(form.item(c.button), 0);
    pressAndSettle(form.hwnd(), c.key);
    EXPECT_TRUE(isWindowVisible(form.hwnd())) << "the dialog ended";
    EXPECT_FALSE(formLog().saw(c.button, BN_CLICKED));
    // Pressable again, the same key ends it.
    showWindow(form.item(c.button), SW_SHOW);
    enableWindow(form.item(c.button), 1);
    press(c.key);
    form.join();
    EXPECT_EQ(form.result(), c.button);
  }
}

void pressWithAlt(UINT letter) {
  injectKeyDown(VK_MENU);
  injectKeyPress(letter);
  injectKeyUp(VK_MENU);
}

// The underlined letters: with Alt anywhere, alone where the focus takes no
// characters. "&Name:" labels the edit after it; "&Sound" is a check box.
TEST(DialogMnemonics, AltAndALetterOrTheLetterAloneReachTheControlThatShowsIt) {
  struct Case {
    const char* name;
    int focusFirst;
    std::function<void()> keys;
    int focused;
    bool sound;
    const char* nameText;
  };
  const Case cases[] = {
      {"Alt+N from the password", 202, [] { pressWithAlt('N'); }, 201, false, ""},
      {"Alt+S in the name edit", 201, [] { pressWithAlt('S'); }, 220, true, ""},
      {"Alt+S twice", 201, [] { pressWithAlt('S'); pressWithAlt('S'); }, 220, false, ""},
      {"s alone on a radio button", 211, [] { injectTextInput("s"); }, 220, true, ""},
      {"n alone on the check box", 220, [] { injectTextInput("n"); }, 201, false, ""},
      {"s typed into the name edit", 201, [] { injectTextInput("s"); }, 201, false, "s"},
      {"Alt+Q, a letter nothing shows", 202, [] { pressWithAlt('Q'); }, 202, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunningForm form;
    ASSERT_TRUE(form.ready());
    sendMessage(form.hwnd(), WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(form.item(c.focusFirst)), 1);
    ASSERT_TRUE(waitForDialogIdle(form.hwnd(), 10000));
    c.keys();
    ASSERT_TRUE(waitForDialogIdle(form.hwnd(), 10000));
    EXPECT_EQ(look(form.hwnd()).focused, c.focused);
    EXPECT_EQ(look(form.hwnd()).sound, c.sound);
    EXPECT_EQ(getWindowText(form.item(201)), c.nameText);
  }
}

// A dialog made hidden, whose procedure leaves the focus where it is (on a
// window outside it), takes it to its first tab stop once it is shown and
// activated, and gives it to no window outside it on later activations.
TEST(DialogFocus, AHiddenDialogShownLaterFocusesItsFirstTabStop) {
  AutomationReset reset;
  WindowClass wc;
  wc.className = "DialogFocusOutside";
  wc.windowProc = defWindowProc;
  registerClass(wc);
  HWND outside = createWindow(0, "DialogFocusOutside", "outside", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr,
                              nullptr, nullptr, nullptr);
  ASSERT_NE(outside, nullptr);
  setFocus(outside);
  auto keepFocus = [](HWND, UINT, WPARAM, LPARAM) -> INT_PTR { return 0; };
  HWND dialog = createDialogParam(nullptr, kNestedDialog, nullptr, keepFocus, 0);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(getFocus(), outside) << "made hidden, it takes nothing yet";
  showWindow(dialog, SW_SHOW);
  EXPECT_EQ(getActiveWindow(), dialog);
  EXPECT_EQ(getFocus(), getDlgItem(dialog, 301)) << "the first tab stop";
  // Away and back: the focus it had comes back to it.
  setActiveWindow(outside);
  setFocus(outside);
  setActiveWindow(dialog);
  EXPECT_EQ(getFocus(), getDlgItem(dialog, 301));
  destroyWindow(dialog);
  destroyWindow(outside);
}

}  // namespace
