// The game's two dialogs as the dialog toolkit makes them from the game's
// templates, driven through the toolkit's automation and the game's own pump:
// the About dialog's texts, one at a time, closed by OK, Enter, '/', its
// close box and its owner; the problem-player dialog in a room of a scripted
// IRC server: who is listed, the presets of clean and other rooms, OK
// without a player, ignoring the player chosen (also of two names that
// differ only in case), complaints as the bot receives them, and its close
// box, which cancels without ending the game.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ChatFixture.h"
#include "duvo/io/xFile.h"
#include "game/core/GameThreadState.h"
#include "game/core/XApplication.h"
#include "game/core/xPump.h"
#include "game/screens/room/AboutDialog.h"
#include "game/screens/room/ProblemPlayerDialog.h"
#include "plat/controls.h"
#include "plat/dialog_automation.h"
#include "plat/input.h"
#include "plat/keys.h"
#include "plat/msgbox.h"
#include "plat/window.h"

namespace {

// One limit serves every wait for a dialog and every read of its controls here, so a dialog that
// doesn't come or go shows as a failed expectation.
constexpr plat::DWORD kWait = 2000;

// Counts the quit requests that reach the game's application.
class CountingApplication : public XApplication {
 public:
  void Start() override {}
  void RunStep() override {}
  void Restart() override {}
  void Close() override { ++closes; }
  void Activate(int16_t) override {}
  void Escape() override {}
  // GoogleTest builds a new fixture for each test and this object is a member of it, so the count
  // starts at 0 every time.
  int closes = 0;
};

// A failed read marks the test failed but doesn't stop it: the caller gets a default state instead
// of an empty optional, so checks that follow such a failure say nothing about the dialog.
plat::DialogControlState Control(plat::HWND dialog, int id) {
  std::optional<plat::DialogControlState> state = plat::readDialogControl(dialog, id, kWait);
  EXPECT_TRUE(state.has_value()) << "control " << id;
  return state.value_or(plat::DialogControlState{});
}

// Dialogs are matched by the template they were made from, not by handle or caption, so a second
// copy of the same dialog would make this 2.
size_t OpenDialogsOf(plat::UINT resource) {
  size_t n = 0;
  for (const plat::DialogInfo& info : plat::listOpenDialogs())
    if (plat::dialogHasTemplate(info, resource)) ++n;
  return n;
}

// Puts a counting application into the game thread's state, so that a close meant for the dialog
// but reaching the game can be seen. Open shows the dialog and finds its handle through the
// automation; the tests then act on that handle and let Drain deliver what was posted.
class About : public widgettest::WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    plat::resetDialogAutomation();
    xGameThread().application = &app;
  }
  void TearDown() override {
    // Runs after tests that have already closed the dialog too, so Close has to accept being
    // called with none open.
    AboutDialog::Close();
    // The application is a member of this fixture and dies with it; a pointer left here would
    // dangle in the next test.
    xGameThread().application = nullptr;
    plat::resetDialogAutomation();
    WidgetTest::TearDown();
  }
  // Show's call gives no handle, so it is taken from the dialog found with template 102. The
  // expectation doesn't stop the test: if the wait fails, the handle is whatever an unfilled
  // DialogInfo holds.
  plat::HWND Open() {
    AboutDialog::Show(Window());
    plat::DialogInfo info;
    EXPECT_TRUE(plat::waitForDialog(102, kWait, &info));
    return info.hwnd;
  }
 public:
  // The player clicks the dialog's background and presses a key.
  void ClickThenPress(plat::HWND dialog, plat::UINT key) {
    plat::injectMouseButton(dialog, 4, 4, true, true);
    plat::injectMouseButton(dialog, 4, 4, true, false);
    // The click is delivered before the key goes in, so the key meets the focus as the click left
    // it.
    Drain();
    Key(key);
  }
  CountingApplication app;
};

TEST_F(About, ShowsTheLibrarysFileAndUnknownServerValues) {
  const plat::HWND dialog = Open();
  // A second Show with the dialog already up must neither make another one nor change the handle.
  AboutDialog::Show(Window());
  EXPECT_EQ(OpenDialogsOf(102), 1u) << "one at a time";
  ASSERT_EQ(AboutDialog::Window(), dialog);
  xFileSpec self;
  // The expected file is asked of the library at run time, so no program name is fixed in the
  // test.
  xGuard([&] { self = xFileGetApplicationFileSpec(); });
  EXPECT_EQ(Control(dialog, ABOUT_ITEM_CLIENT_FILE).text, self.c_str());
  // This program carries the library's resources, its version record 1,0,0,1 among them.
  EXPECT_EQ(Control(dialog, ABOUT_ITEM_CLIENT_VERSION).text, "1.0.0");
  // The record's four numbers are split in two: 1,0,0 becomes the version "1.0.0" and the last 1
  // the build.
  EXPECT_EQ(Control(dialog, ABOUT_ITEM_CLIENT_BUILD).text, "1");
  for (int32_t item : {ABOUT_ITEM_SERVER_FILE, ABOUT_ITEM_SERVER_VERSION, ABOUT_ITEM_SERVER_BUILD})
    EXPECT_EQ(Control(dialog, item).text, "?");
  // The automation reports the typing as done even though the text must stay "1"; draining before
  // the second read gives a change the time to show.
  EXPECT_TRUE(plat::typeIntoControl(dialog, ABOUT_ITEM_CLIENT_BUILD, "99"));
  Drain();
  EXPECT_EQ(Control(dialog, ABOUT_ITEM_CLIENT_BUILD).text, "1") << "what it shows cannot be typed over";
  const std::vector<plat::DialogInfo> shown = plat::recordedDialogs();
  // Must stop the test here, since back() on an empty vector is undefined.
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.back().caption, "About Zantor");
  EXPECT_FALSE(shown.back().modal);
}

TEST_F(About, OkEnterSlashItsCloseBoxAndItsOwnerRemoveIt) {
  struct Case {
    const char* how;
    // A plain function pointer, so the lambdas capture nothing and get the fixture as an argument.
    // What they call on it must be public: a derived test may not reach a protected member through
    // a reference to About.
    void (*act)(About& test, plat::HWND dialog);
  };
  const Case cases[] = {
      {"OK", [](About&, plat::HWND d) { EXPECT_TRUE(plat::pressDialogButton(d, ABOUT_ITEM_OK)); }},
      {"a click into it, then Enter", [](About& t, plat::HWND d) { t.ClickThenPress(d, plat::VK_RETURN); }},
      {"slash", [](About&, plat::HWND d) { (void)plat::postMessage(d, plat::WM_CHAR, '/', 1); }},
      {"question mark", [](About&, plat::HWND d) { (void)plat::postMessage(d, plat::WM_CHAR, '?', 1); }},
      // What a click on the close box posts.
      {"close box", [](About&, plat::HWND d) { (void)plat::postMessage(d, plat::WM_SYSCOMMAND, plat::SC_CLOSE, 0); }},
      {"destroyed with its owner", [](About&, plat::HWND d) { plat::destroyWindow(d); }},
  };
  // All the ways to close share one test, so each Open after the first also shows that the close
  // before it left nothing behind.
  for (const Case& c : cases) {
    const plat::HWND dialog = Open();
    ASSERT_TRUE(AboutDialog::IsOpen()) << c.how;
    EXPECT_EQ(xGameThread().modelessDialog, dialog) << c.how << ": the pump hands it its keys";
    (void)plat::postMessage(dialog, plat::WM_CHAR, 'x', 1);
    Drain();
    // The 'x' just posted has been handled and must not have closed the dialog. Without this
    // check, a dialog that closes on any character would pass the slash and question mark cases.
    ASSERT_TRUE(AboutDialog::IsOpen()) << c.how;
    c.act(*this, dialog);
    Drain();
    EXPECT_TRUE(plat::waitForDialogClosed(dialog, kWait)) << c.how;
    EXPECT_FALSE(AboutDialog::IsOpen()) << c.how;
    EXPECT_EQ(AboutDialog::Window(), nullptr) << c.how << ": the handle is forgotten, so it opens again";
    EXPECT_EQ(xGameThread().modelessDialog, nullptr) << c.how;
  }
  EXPECT_EQ(app.closes, 0) << "the dialog's close box is not the game's";
}

// Room fills the scripted room with three other players, Open brings up the dialog with Notice as
// its callback, and the tests then compare two results: the notices collected and the lines sent
// to the bot.
class ProblemPlayer : public widgettest::ChatTest {
 protected:
  void SetUp() override {
    ChatTest::SetUp();
    // The vector is static and outlives each fixture, so notices from an earlier test would
    // otherwise be compared here.
    notices.clear();
    plat::resetDialogAutomation();
    plat::resetMessageBoxAutomation();
    xGameThread().application = &app;
  }
  void TearDown() override {
    // The argument decides whether the callback hears of it: 0 closes silently, while 1 sends
    // PROBLEM_NOTICE_CLOSED.
    ProblemPlayerDialog::Close(0);
    xGameThread().application = nullptr;
    plat::resetDialogAutomation();
    plat::resetMessageBoxAutomation();
    ChatTest::TearDown();
  }
  // Pass 1 for a clean room, 0 for any language. Two of the players differ only in the case of
  // their names, so only the ids bob1 and bob2 tell them apart for certain. The byte \330 stands
  // for a double quote within a name.
  void Room(int16_t filtered) {
    LogOn(filtered);
    PlayerDBService::AddPlayer("bob1", 0, "Bob");
    PlayerDBService::AddPlayer("bob2", 0, "bob");
    PlayerDBService::AddPlayer("quo", 0, "Quo\330te");
    OpenChat();
  }
  // The dialog has two templates, and waiting for the right one is itself a check: PROBLEM_FORM
  // when there are others in the room, PROBLEM_NOBODY when there are none.
  plat::HWND Open(plat::UINT resource = PROBLEM_FORM) {
    EXPECT_NE(ProblemPlayerDialog::Open(Window(), &Notice, parent.get()), nullptr);
    plat::DialogInfo info;
    EXPECT_TRUE(plat::waitForDialog(resource, kWait, &info)) << resource;
    return info.hwnd;
  }
  // Handed over as a plain function pointer, so it can't reach a fixture object and collects into
  // a static vector.
  static void Notice(int32_t notice, int32_t zero, EventHandler* owner) {
    EXPECT_EQ(zero, 0);
    EXPECT_NE(owner, nullptr);
    notices.push_back(notice);
  }
  std::vector<std::string> BotLines() {
    // Lets the commands still under way go out before the sent lines are read. The prefix "PRIVMSG
    // zbot :" is 14 characters long, so substr(14) leaves just the text the bot gets.
    Settle();
    std::vector<std::string> out;
    for (const std::string& l : Sent())
      if (l.rfind("PRIVMSG zbot :", 0) == 0) out.push_back(l.substr(14));
    return out;
  }
  static bool Enabled(plat::HWND dialog, int id) { return Control(dialog, id).enabled; }
  static bool Checked(plat::HWND dialog, int id) { return Control(dialog, id).check == plat::BST_CHECKED; }
  static inline std::vector<int32_t> notices;
  CountingApplication app;
};

TEST_F(ProblemPlayer, AloneInTheRoomItSaysSo) {
  // Logs on without Room, so no other player is added and the dialog has nobody to list.
  LogOn(0);
  const plat::HWND dialog = Open(PROBLEM_NOBODY);
  EXPECT_TRUE(plat::isWindowVisible(dialog));
  std::vector<plat::DialogControlState> controls;
  ASSERT_TRUE(plat::readDialogControls(dialog, &controls, kWait));
  bool said = false;
  for (const auto& c : controls) said = said || c.text == "There is no one to complain about at this time.";
  EXPECT_TRUE(said);
  EXPECT_TRUE(plat::pressDialogButton(dialog, PROBLEM_ITEM_CANCEL));
  EXPECT_EQ(notices, (std::vector<int32_t>{PROBLEM_NOTICE_CANCEL}));
}

TEST_F(ProblemPlayer, ListsTheOthersAndPresetsAnUnfilteredRoom) {
  Room(0);
  const plat::HWND dialog = Open();
  // The later tests pick by these positions: 0 is "Bob", 1 is "bob" and 2 is the name with the
  // quote.
  EXPECT_EQ(Control(dialog, PROBLEM_ITEM_PLAYER).items, (std::vector<std::string>{"Bob", "bob", "Quo\"te"}))
      << "all but the player, quotes shown";
  // The reason is chosen in advance although its button stays disabled until a complaint is asked
  // for.
  EXPECT_TRUE(Checked(dialog, PROBLEM_ITEM_HARASSMENT));
  EXPECT_FALSE(Checked(dialog, PROBLEM_ITEM_IGNORE));
  for (int32_t item : {PROBLEM_ITEM_BAD_LANGUAGE, PROBLEM_ITEM_HARASSMENT, PROBLEM_ITEM_OTHER, PROBLEM_ITEM_DESCRIPTION})
    EXPECT_FALSE(Enabled(dialog, item)) << item;
  EXPECT_TRUE(plat::pressDialogButton(dialog, PROBLEM_ITEM_COMPLAIN));
  EXPECT_TRUE(Enabled(dialog, PROBLEM_ITEM_HARASSMENT));
  EXPECT_TRUE(Enabled(dialog, PROBLEM_ITEM_DESCRIPTION));
  EXPECT_FALSE(Enabled(dialog, PROBLEM_ITEM_BAD_LANGUAGE)) << "only in a clean room";
  EXPECT_EQ(xGameThread().modelessDialog, dialog) << "the pump hands it its messages";
}

TEST_F(ProblemPlayer, ACleanRoomPresetsBadLanguage) {
  Room(1);
  const plat::HWND dialog = Open();
  EXPECT_TRUE(Checked(dialog, PROBLEM_ITEM_BAD_LANGUAGE));
  EXPECT_TRUE(plat::pressDialogButton(dialog, PROBLEM_ITEM_COMPLAIN));
  EXPECT_TRUE(Enabled(dialog, PROBLEM_ITEM_BAD_LANGUAGE));
}

TEST_F(ProblemPlayer, OkWithoutAPlayerAsksForOne) {
  Room(0);
  const plat::HWND dialog = Open();
  // Queued before the press, because the message box comes up during it and needs its answer
  // ready.
  plat::queueMessageBoxAnswer(plat::IDOK);
  EXPECT_TRUE(plat::pressDialogButton(dialog, PROBLEM_ITEM_OK));
  const std::vector<plat::MessageBoxRecord> boxes = plat::recordedMessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, "Problem Player Error");
  EXPECT_EQ(boxes[0].text, "Please select a Problem Player from the list.");
  EXPECT_TRUE(Control(dialog, PROBLEM_ITEM_PLAYER).focused);
  EXPECT_TRUE(notices.empty());
  EXPECT_TRUE(ProblemPlayerDialog::IsOpen());
}

TEST_F(ProblemPlayer, IgnoringReachesThePlayerChosenNotOneOfAnotherCase) {
  Room(0);
  plat::HWND dialog = Open();
  EXPECT_TRUE(plat::pickComboItem(dialog, PROBLEM_ITEM_PLAYER, 1));  // "bob", listed after "Bob"
  EXPECT_FALSE(Checked(dialog, PROBLEM_ITEM_IGNORE));
  EXPECT_TRUE(plat::pressDialogButton(dialog, PROBLEM_ITEM_IGNORE));
  EXPECT_TRUE(plat::pressDialogButton(dialog, PROBLEM_ITEM_OK));
  Settle();
  EXPECT_EQ(notices, (std::vector<int32_t>{PROBLEM_NOTICE_OK}));
  // Checked by id: a lookup that ignored case would find "Bob", listed first, and ignore bob1
  // instead.
  EXPECT_TRUE(box->IsIgnored("bob2"));
  EXPECT_FALSE(box->IsIgnored("bob1"));
  EXPECT_TRUE(BotLines().empty()) << "no complaint asked for";
  ProblemPlayerDialog::Close(1);
  EXPECT_TRUE(plat::waitForDialogClosed(dialog, kWait));
  EXPECT_EQ(notices.back(), PROBLEM_NOTICE_CLOSED);
  // Opened again, the entry shows the ignoring; OK unchanged sends nothing.
  dialog = Open();
  EXPECT_TRUE(plat::pickComboItem(dialog, PROBLEM_ITEM_PLAYER, 0));
  EXPECT_FALSE(Checked(dialog, PROBLEM_ITEM_IGNORE));
  EXPECT_TRUE(plat::pickComboItem(dialog, PROBLEM_ITEM_PLAYER, 1));
  EXPECT_TRUE(Checked(dialog, PROBLEM_ITEM_IGNORE));
  EXPECT_TRUE(ProblemPlayerDialog::IsIgnored(1));
  // Emptied right before OK, so anything recorded afterwards comes from that press.
  router.commands.clear();
  EXPECT_TRUE(plat::pressDialogButton(dialog, PROBLEM_ITEM_OK));
  EXPECT_TRUE(router.commands.empty());
}

TEST_F(ProblemPlayer, ATypedNamePrefersAPlayerOfThatCase) {
  Room(0);
  const plat::HWND dialog = Open();
  EXPECT_TRUE(plat::pickComboItem(dialog, PROBLEM_ITEM_PLAYER, 0));
  EXPECT_TRUE(plat::typeIntoControl(dialog, PROBLEM_ITEM_PLAYER, "bob"));  // over the chosen "Bob"
  // Makes sure the typing replaced the earlier choice; otherwise a failure below could be blamed
  // on the name lookup.
  ASSERT_EQ(Control(dialog, PROBLEM_ITEM_PLAYER).text, "bob");
  EXPECT_TRUE(plat::pressDialogButton(dialog, PROBLEM_ITEM_IGNORE));
  EXPECT_TRUE(plat::pressDialogButton(dialog, PROBLEM_ITEM_OK));
  Settle();
  EXPECT_TRUE(box->IsIgnored("bob2"));
  EXPECT_FALSE(box->IsIgnored("bob1"));
}

TEST_F(ProblemPlayer, AComplaintReachesTheBotWithItsQuotesEscaped) {
  Room(0);
  // Both complaints below are expected to carry this one time, so the test relies on the game
  // clock standing still meanwhile.
  const uint32_t now = GetGameClientServices()->GetGameTime();
  plat::HWND dialog = Open();
  EXPECT_TRUE(plat::pickComboItem(dialog, PROBLEM_ITEM_PLAYER, 2));
  EXPECT_TRUE(plat::pressDialogButton(dialog, PROBLEM_ITEM_COMPLAIN));
  EXPECT_TRUE(plat::pressDialogButton(dialog, PROBLEM_ITEM_OTHER));
  EXPECT_FALSE(Checked(dialog, PROBLEM_ITEM_HARASSMENT)) << "one reason at a time";
  EXPECT_TRUE(plat::typeIntoControl(dialog, PROBLEM_ITEM_DESCRIPTION, "he said \"go\" twice"));
  EXPECT_TRUE(plat::pressDialogButton(dialog, PROBLEM_ITEM_OK));
  const auto lines = BotLines();
  ASSERT_EQ(lines.size(), 1u);
  // The 3 is the reason "other"; the harassment preset gives 2 below. Real quotes delimit the name
  // and the description, so each typed quote is sent as \330: "go" inside the text becomes
  // \330go\330.
  EXPECT_EQ(lines[0], "complain " + std::to_string(now) + " 3 \"Quo\330te\" \"he said \330go\330 twice\"");
  ProblemPlayerDialog::Close(0);
  dialog = Open();
  EXPECT_TRUE(plat::pickComboItem(dialog, PROBLEM_ITEM_PLAYER, 0));
  EXPECT_TRUE(plat::pressDialogButton(dialog, PROBLEM_ITEM_COMPLAIN));
  EXPECT_TRUE(plat::pressDialogButton(dialog, PROBLEM_ITEM_OK));
  const auto second = BotLines();
  // One line, not two: the first complaint was handed over by the earlier call and isn't reported
  // again.
  ASSERT_EQ(second.size(), 1u);
  EXPECT_EQ(second[0], "complain " + std::to_string(now) + " 2 \"Bob\" \"NONE\"") << "an empty description";
}

TEST_F(ProblemPlayer, ItsCloseBoxCancelsWithoutEndingTheGame) {
  Room(0);
  const plat::HWND dialog = Open();
  (void)plat::postMessage(dialog, plat::WM_SYSCOMMAND, plat::SC_CLOSE, 0);
  // The posted message takes effect only once the queue is pumped, unlike a button press, whose
  // result can be read straight away.
  Settle();
  EXPECT_EQ(notices, (std::vector<int32_t>{PROBLEM_NOTICE_CANCEL}));
  EXPECT_EQ(app.closes, 0);
}

TEST_F(ProblemPlayer, HidingKeepsItAndClosingUnregistersItFromThePump) {
  Room(0);
  const plat::HWND dialog = Open();
  // The same handle is tested before and after, so hiding must keep the window and not make a new
  // one on Restore.
  ProblemPlayerDialog::Hide();
  EXPECT_FALSE(plat::isWindowVisible(dialog));
  EXPECT_EQ(plat::getFocus(), Window()) << "the keys go back to the game with the dialog hidden";
  ProblemPlayerDialog::Restore();
  EXPECT_TRUE(plat::isWindowVisible(dialog));
  EXPECT_TRUE(Control(dialog, PROBLEM_ITEM_PLAYER).focused) << "shown again, it has the keys again";
  ProblemPlayerDialog::Close(0);
  EXPECT_TRUE(plat::waitForDialogClosed(dialog, kWait));
  EXPECT_TRUE(notices.empty()) << "closed without telling";
  EXPECT_EQ(xGameThread().modelessDialog, nullptr);
}

}  // namespace
