// The shell's dialogs as toolkit windows: the program's Login template made
// into a window, the dialog logic reading and writing its controls through
// the view (an edit's limit, a combo box's list and selection, a check box),
// operated through plat's dialog automation as a user would; a template the
// program lacks goes to the windowless host.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

#include "../shell_core/ShellTestHome.h"
#include "app/WindowDialogs.h"
#include "login/DialogLogic.h"
#include "plat/dialog_automation.h"

namespace {

using shell::DialogView;

// Fills the Login template's controls and notes what they held at OK.
class NotingLogin : public shell::DialogLogic {
 public:
  // The id chooses the route: 133 has a template and becomes a window, while a test may pass an id
  // without one.
  NotingLogin(int templateId = 133) : DialogLogic(templateId, 1011, 1036) {}
  // Both names are added before the selection is made, so index 1 means "guest". The limit of 5
  // has to be in place before the test types into 1010.
  bool OnInitDialog(DialogView& view) override {
    view.LimitItemText(1010, 5);
    view.AddListItem(1006, "mia");
    view.AddListItem(1006, "guest");
    view.SetListSelection(1006, 1);
    view.SetItemChecked(1004, true);
    // 4242 is the counter-check: a HasItem that always answered true would leave hasItems false.
    hasItems = view.HasItem(1006) && view.HasItem(1010) && !view.HasItem(4242);
    return true;
  }
  bool OnCommand(DialogView& view, int id, int code) override {
    // The controls are read before the base class gets the command, because button 1 ends the run
    // and the window goes with it.
    if (id == 1) {
      member = view.ItemText(1006);
      password = view.ItemText(1010);
      remembered = view.IsItemChecked(1004);
      selection = view.ListSelection(1006);
      first = view.ListItemText(1006, 0);
    }
    return DialogLogic::OnCommand(view, id, code);
  }
  bool hasItems = false, remembered = false;
  std::string member, password, first;
  // Starts at a value that no list index has, so the expected 1 can only come from OnCommand.
  int selection = -2;
};

// The windowless host: notes that it was asked.
class Fallback : public shell::ShellDialogs, public shell::DialogHost {
 public:
  DialogHost& Host() override { return *this; }
  // The two runs return different numbers, 7 here and 8 for the modal one, so a test can tell
  // which call was passed on.
  int RunModeless(shell::DialogLogic&, plat::HWND, bool, const std::function<bool()>&) override { return ++asked, 7; }
  int RunModal(shell::DialogLogic&, plat::HWND) override { return ++asked, 8; }
  void ShowBackToGame(const std::string&) override {}
  void HideBackToGame() override {}
  plat::HWND BackToGameWindow() const override { return nullptr; }
  void RunShutdownNotice() override {}
  void EndShutdownNotice() override {}
  std::atomic<int> asked{0};
};

class WindowDialogsTest : public shell_test::ShellTestHome {
 protected:
  WindowDialogsTest() {
    auto fallback = std::make_unique<Fallback>();
    // The plain pointer is taken before the move. From then on dialogs_ owns the object, and
    // fallback_ may be used only while dialogs_ lives.
    fallback_ = fallback.get();
    dialogs_ = std::make_unique<shell::WindowDialogs>(std::move(fallback));
    plat::resetDialogAutomation();
  }
  Fallback* fallback_;
  std::unique_ptr<shell::WindowDialogs> dialogs_;
};

TEST_F(WindowDialogsTest, TheLoginDialogIsAWindowWhoseControlsTheLogicReadsAndWrites) {
  ASSERT_TRUE(shell::WindowDialogs::HasTemplate(133));
  NotingLogin login;
  std::atomic<int> result{-1};
  // RunModeless returns only when the dialog has ended, so it gets its own thread while the test
  // plays the user. The callback keeps answering true, which leaves the button as the way out.
  std::thread thread([&] { result = dialogs_->Host().RunModeless(login, nullptr, false, [] { return true; }); });
  plat::DialogInfo info;
  ASSERT_TRUE(plat::waitForDialog(plat::ResourceId(133), 10000, &info));
  EXPECT_EQ(info.caption, "Login to start game");
  // The member types a password longer than the edit takes, and presses OK.
  ASSERT_TRUE(plat::typeIntoControl(info.hwnd, 1010, "secret123"));
  ASSERT_TRUE(plat::pressDialogButton(info.hwnd, 1));
  // The join comes before the checks: login's fields are plain members written on the dialog's
  // thread, and joining orders those writes before the reads here.
  thread.join();
  EXPECT_EQ(result, 1);
  EXPECT_TRUE(login.hasItems);
  EXPECT_EQ(login.member, "guest") << "the chosen member shows in the combo box's field";
  EXPECT_EQ(login.first, "mia");
  EXPECT_EQ(login.selection, 1);
  // Nine characters were typed and the edit takes five: "secret123" is held as "secre".
  EXPECT_EQ(login.password, "secre");
  EXPECT_TRUE(login.remembered);
  EXPECT_FALSE(plat::isWindow(info.hwnd));
  EXPECT_EQ(fallback_->asked, 0);
}

TEST_F(WindowDialogsTest, AStoppedRunEndsTheWindowWithTheStoppedResult) {
  NotingLogin login;
  std::atomic<bool> keepRunning{true};
  std::atomic<int> result{-1};
  std::thread thread([&] { result = dialogs_->Host().RunModeless(login, nullptr, false, [&] { return keepRunning.load(); }); });
  plat::DialogInfo info;
  ASSERT_TRUE(plat::waitForDialog(plat::ResourceId(133), 10000, &info));
  // Turned only after the window has been seen, so the test covers stopping an open dialog and not
  // a run that never began.
  keepRunning = false;
  thread.join();
  EXPECT_EQ(result, shell::DialogHost::kStopped);
  EXPECT_FALSE(plat::isWindow(info.hwnd));
}

TEST_F(WindowDialogsTest, ADialogWithoutATemplateGoesToTheWindowlessHost) {
  NotingLogin profile(9999);  // a dialog the program has no template for
  ASSERT_FALSE(shell::WindowDialogs::HasTemplate(9999));
  // No second thread is needed here, since the windowless host answers at once.
  EXPECT_EQ(dialogs_->Host().RunModeless(profile, nullptr, false, [] { return true; }), 7);
  EXPECT_EQ(dialogs_->Host().RunModal(profile, nullptr), 8);
  EXPECT_EQ(fallback_->asked, 2);
}

TEST_F(WindowDialogsTest, BackToGameIsATopmostWindowThatNamesTheGameUntilItIsHidden) {
  dialogs_->ShowBackToGame("Zantor");
  plat::DialogInfo info;
  ASSERT_TRUE(plat::waitForDialog(plat::ResourceId(155), 5000, &info));
  EXPECT_EQ(dialogs_->BackToGameWindow(), info.hwnd);
  EXPECT_NE(plat::getWindowLongPtr(info.hwnd, plat::GWL_EXSTYLE) & plat::WS_EX_TOPMOST, 0);
  const auto button = plat::readDialogControl(info.hwnd, plat::IDOK, 1000);
  ASSERT_TRUE(button.has_value());
  EXPECT_EQ(button->text, "Return to Zantor ...");
  dialogs_->ShowBackToGame("Zantor");  // shown once
  // The same handle after the second call shows that the window was kept and not made anew.
  EXPECT_EQ(dialogs_->BackToGameWindow(), info.hwnd);
  dialogs_->HideBackToGame();
  EXPECT_FALSE(plat::isWindow(info.hwnd));
  EXPECT_EQ(dialogs_->BackToGameWindow(), nullptr);
  EXPECT_EQ(fallback_->asked, 0);
}

TEST_F(WindowDialogsTest, TheShuttingDownNoticeIsShownUntilItIsEndedFromAnotherThread) {
  // RunShutdownNotice holds its thread until the notice is ended. The test therefore waits for the
  // window first and then ends it from this thread.
  std::thread thread([&] { dialogs_->RunShutdownNotice(); });
  plat::DialogInfo info;
  ASSERT_TRUE(plat::waitForDialog(plat::ResourceId(156), 5000, &info));
  EXPECT_TRUE(plat::isWindow(info.hwnd));
  dialogs_->EndShutdownNotice();
  thread.join();
  EXPECT_FALSE(plat::isWindow(info.hwnd));
  EXPECT_EQ(fallback_->asked, 0);
}

}  // namespace
