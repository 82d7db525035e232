// The form dialog on the SDL2 display under Xvfb, driven as a person drives
// it: keys and clicks made by xdotool reach the X server, the SDL2 backend
// and the dialog manager, and the dialog's procedure reads what was typed.

#include <atomic>
#include <functional>

#include "dialog_test_support.h"
#include "form_dialog.h"
#include "running_form.h"
#include "screen_fixture.h"

namespace {

using namespace plat;
using namespace dialog_test;

// A control's state as the dialog's thread reads it, within the time-out.
bool controlBecomes(HWND dialog, int id, const std::function<bool(const DialogControlState&)>& wanted) {
  return zevtest::waitUntil([&] {
    const auto state = readDialogControl(dialog, id);
    return state && wanted(*state);
  }, 5000);
}

// The centre of a control in screen coordinates, as xdotool's arguments.
std::vector<std::string> clickAt(HWND dialog, int id) {
  RECT r{};
  getWindowRect(getDlgItem(dialog, id), &r);
  return {"mousemove", std::to_string((r.left + r.right) / 2), std::to_string((r.top + r.bottom) / 2), "click", "1"};
}

TEST_F(DialogScreen, RealKeysAndClicksFillAndEndTheFormDialog) {
  struct Ending {
    const char* name;
    std::function<std::vector<std::string>(HWND)> action;  // xdotool's arguments
    INT_PTR result;
  };
  const Ending endings[] = {
      {"Enter", [](HWND) { return std::vector<std::string>{"key", "Return"}; }, IDOK},
      {"Esc", [](HWND) { return std::vector<std::string>{"key", "Escape"}; }, IDCANCEL},
      {"a click on Cancel", [](HWND d) { return clickAt(d, IDCANCEL); }, IDCANCEL},
  };
  for (const Ending& ending : endings) {
    SCOPED_TRACE(ending.name);
    AutomationReset reset;
    formLog().clear();
    std::atomic<INT_PTR> result{0};
    UiThread thread([&] { result = dialogBoxParam(nullptr, kFormDialog, nullptr, formProc, 0); });
    DialogInfo dialog;
    ASSERT_TRUE(waitForDialog(kFormDialog, 10000, &dialog));
    ASSERT_TRUE(x.waitForFocusedWindow(dialog.caption)) << "the dialog has the X keyboard";
    const HWND d = dialog.hwnd;
    // Typed into the first field, Tab to the password, typed, a click on the check box.
    ASSERT_TRUE(x.xdotool({"type", "--delay", "15", "bob"}));
    EXPECT_TRUE(controlBecomes(d, 201, [](const DialogControlState& s) { return s.text == "bob"; }));
    ASSERT_TRUE(x.xdotool({"key", "Tab"}));
    EXPECT_TRUE(controlBecomes(d, 202, [](const DialogControlState& s) { return s.focused; }));
    ASSERT_TRUE(x.xdotool({"type", "--delay", "15", "pw 1"}));
    ASSERT_TRUE(x.xdotool(clickAt(d, 220)));
    EXPECT_TRUE(controlBecomes(d, 220, [](const DialogControlState& s) { return s.check == BST_CHECKED; }));
    ASSERT_TRUE(x.xdotool(ending.action(d)));
    ASSERT_TRUE(waitForDialogClosed(d, 10000));
    thread.join();
    EXPECT_EQ(result.load(), ending.result);
    std::lock_guard guard(formLog().lock);
    EXPECT_EQ(formLog().name, "bob");
    EXPECT_EQ(formLog().password, "pw 1") << "the space typed too";
    EXPECT_TRUE(formLog().sound);
  }
}

// The keys a person uses besides typing, on the real screen: Tab into a
// radio group the program narrowed lands on its checked button, Alt with an
// underlined letter reaches its control (a check box is checked, a label's
// edit gets the focus), and the letter then types into that edit.
TEST_F(DialogScreen, RealTabAndMnemonicKeysReachTheirControls) {
  RunningForm form;
  ASSERT_TRUE(form.ready());
  ASSERT_TRUE(x.waitForFocusedWindow(getWindowText(form.hwnd()))) << "the dialog has the X keyboard";
  const HWND d = form.hwnd();
  enableWindow(getDlgItem(d, 211), 0);
  sendMessage(getDlgItem(d, 212), BM_SETCHECK, BST_CHECKED, 0);
  auto focused = [](const DialogControlState& s) { return s.focused; };
  ASSERT_TRUE(x.xdotool({"key", "--delay", "30", "Tab", "Tab"}));
  EXPECT_TRUE(controlBecomes(d, 212, focused)) << "Tab entered the group at its checked button";
  ASSERT_TRUE(x.xdotool({"key", "alt+s"}));
  EXPECT_TRUE(controlBecomes(d, 220, [](const DialogControlState& s) { return s.focused && s.check == BST_CHECKED; }));
  ASSERT_TRUE(x.xdotool({"key", "alt+n"}));
  EXPECT_TRUE(controlBecomes(d, 201, focused)) << "the label's mnemonic gave its edit the focus";
  ASSERT_TRUE(x.xdotool({"type", "--delay", "15", "sn"}));
  EXPECT_TRUE(controlBecomes(d, 201, [](const DialogControlState& s) { return s.text == "sn"; }))
      << "letters typed into an edit are text, not mnemonics";
  ASSERT_TRUE(x.xdotool({"key", "Escape"}));
  ASSERT_TRUE(waitForDialogClosed(d, 10000));
  form.join();
  EXPECT_EQ(form.result(), IDCANCEL);
  std::lock_guard guard(formLog().lock);
  EXPECT_TRUE(formLog().sound);
}

}  // namespace
