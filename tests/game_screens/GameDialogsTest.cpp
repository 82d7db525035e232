// The game's two dialogs through stand-ins for their windows (the dialog
// layer's views): the About dialog's texts, one at a time, closed by its
// keys, OK and its close box; the problem-player dialog in a room of a
// scripted IRC server: who is listed, the presets of clean and other rooms,
// OK without a player, ignoring the player chosen (also of two names that
// differ only in case), and complaints as the bot receives them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ChatFixture.h"
#include "FakeDialogViews.h"
#include "duvo/io/xFile.h"
#include "game/GameThreadState.h"
#include "game/xPump.h"

namespace {

using widgettest::FakeAboutView;
using widgettest::FakeProblemView;

// Opens the two dialogs with fake views in place of windows and checks what their logic writes,
// enables and sends. The About tests need only a view factory and the static dialog functions. The
// problem-player tests first log on to a scripted server, add players and open the chat; they then
// act on the view and check the notices to the owner, the ignore state in the chat box and the
// lines sent to the bot. Dialog, factory and recorded notices are static state, so each fixture
// resets what it uses.
class About : public ::testing::Test {
 protected:
  void SetUp() override {
    FakeAboutView::made = 0;
    FakeAboutView::texts.clear();
  }
  void TearDown() override {
    // Closes a dialog that a failed test left open, before its factory is taken away.
    AboutDialog::Close();
    SetAboutDialogViewFactory(nullptr);
  }
};

TEST_F(About, NeedsItsWindowToOpen) {
  // No factory is set at this point, so there is no view to be had and the dialog must stay closed
  // rather than count as open.
  AboutDialog::Show(nullptr);
  EXPECT_FALSE(AboutDialog::IsOpen());
}

TEST_F(About, ShowsTheLibrarysFileAndUnknownServerValues) {
  SetAboutDialogViewFactory(&FakeAboutView::Make);
  AboutDialog::Show(nullptr);
  AboutDialog::Show(nullptr);
  EXPECT_EQ(FakeAboutView::made, 1) << "one at a time";
  xFileSpec self;
  xGuard([&] { self = xFileGetApplicationFileSpec(); });
  EXPECT_EQ(FakeAboutView::texts[ABOUT_ITEM_CLIENT_FILE], self.c_str());
  // This program carries the library's resources, its version record 1,0,0,1 among them.
  EXPECT_EQ(FakeAboutView::texts[ABOUT_ITEM_CLIENT_VERSION], "1.0.0");
  // The record's four numbers are shown in two fields: the first three as the version, the fourth
  // as the build.
  EXPECT_EQ(FakeAboutView::texts[ABOUT_ITEM_CLIENT_BUILD], "1");
  for (int32_t item : {ABOUT_ITEM_SERVER_FILE, ABOUT_ITEM_SERVER_VERSION, ABOUT_ITEM_SERVER_BUILD})
    EXPECT_EQ(FakeAboutView::texts[item], "?");
}

TEST_F(About, ItsKeysOkAndCloseBoxRemoveIt) {
  SetAboutDialogViewFactory(&FakeAboutView::Make);
  struct Case {
    const char* how;
    void (*act)();
  };
  const Case cases[] = {
      {"slash", [] { AboutDialog::OnChar('/'); }},
      {"question mark", [] { AboutDialog::OnChar('?'); }},
      {"OK", [] { AboutDialog::OnCommand(ABOUT_ITEM_OK); }},
      {"close box", [] { AboutDialog::OnClose(); }},
      {"destroyed from outside", [] { AboutDialog::OnDestroy(); }},
  };
  for (const Case& c : cases) {
    AboutDialog::Show(nullptr);
    ASSERT_TRUE(AboutDialog::IsOpen()) << c.how;
    // A key without a meaning here must leave the dialog open; otherwise the case below would
    // prove nothing.
    AboutDialog::OnChar('x');
    ASSERT_TRUE(AboutDialog::IsOpen()) << c.how;
    c.act();
    EXPECT_FALSE(AboutDialog::IsOpen()) << c.how;
    EXPECT_EQ(AboutDialog::Window(), nullptr) << c.how << ": the handle is forgotten, so it opens again";
  }
  // One view for each of the five cases, so every Show after a close really made a new one.
  EXPECT_EQ(FakeAboutView::made, 5);
}

class ProblemPlayer : public widgettest::ChatTest {
 protected:
  void SetUp() override {
    ChatTest::SetUp();
    notices.clear();
    SetProblemPlayerViewFactory(&FakeProblemView::Make);
  }
  // The dialog is closed while the factory, the chat and its owner still exist. The 0 keeps it
  // from sending a notice during teardown.
  void TearDown() override {
    ProblemPlayerDialog::Close(0);
    SetProblemPlayerViewFactory(nullptr);
    ChatTest::TearDown();
  }
  void Room(int16_t filtered) {
    LogOn(filtered);
    // Two names that differ only in case, and one with the byte \330, which stands for a quote
    // inside a name and is shown as one in the list.
    PlayerDBService::AddPlayer("bob1", 0, "Bob");
    PlayerDBService::AddPlayer("bob2", 0, "bob");
    PlayerDBService::AddPlayer("quo", 0, "Quo\330te");
    OpenChat();
  }
  FakeProblemView& Open() {
    EXPECT_NE(ProblemPlayerDialog::Open(nullptr, &Notice, parent.get()), nullptr);
    // The dialog owns this view, so the reference is good only until the dialog closes; after
    // that, open again and take the new one.
    return *FakeProblemView::last;
  }
  // Passed as a plain function pointer, so it is static and has to collect into a static list.
  static void Notice(int32_t notice, int32_t zero, EventHandler* owner) {
    EXPECT_EQ(zero, 0);
    EXPECT_NE(owner, nullptr);
    notices.push_back(notice);
  }
  std::vector<std::string> BotLines() {
    // Lets the traffic finish first, or a line still on its way would be missed. The 14 characters
    // cut off below are the prefix "PRIVMSG zbot :".
    Settle();
    std::vector<std::string> out;
    for (const std::string& l : Sent())
      if (l.rfind("PRIVMSG zbot :", 0) == 0) out.push_back(l.substr(14));
    return out;
  }
  static inline std::vector<int32_t> notices;
};

TEST_F(ProblemPlayer, AloneInTheRoomItSaysSo) {
  LogOn(0);
  FakeProblemView& view = Open();
  // The form is chosen by who is there: with no other player the dialog opens a different
  // resource, without the list.
  EXPECT_EQ(FakeProblemView::lastResource, PROBLEM_NOBODY);
  EXPECT_TRUE(view.shown);
  view.Press(PROBLEM_ITEM_CANCEL);
  EXPECT_EQ(notices, (std::vector<int32_t>{PROBLEM_NOTICE_CANCEL}));
}

TEST_F(ProblemPlayer, ListsTheOthersAndPresetsAnUnfilteredRoom) {
  Room(0);
  FakeProblemView& view = Open();
  EXPECT_EQ(FakeProblemView::lastResource, PROBLEM_FORM);
  EXPECT_EQ(view.entries, (std::vector<std::string>{"Bob", "bob", "Quo\"te"})) << "all but the player, quotes shown";
  // The preset is ticked although its box is still disabled; ticking the complaint box only
  // enables the fields.
  EXPECT_TRUE(view.IsChecked(PROBLEM_ITEM_HARASSMENT));
  EXPECT_FALSE(view.IsChecked(PROBLEM_ITEM_IGNORE));
  for (int32_t item : {PROBLEM_ITEM_BAD_LANGUAGE, PROBLEM_ITEM_HARASSMENT, PROBLEM_ITEM_OTHER, PROBLEM_ITEM_DESCRIPTION})
    EXPECT_FALSE(view.enables[item]) << item;
  view.Tick(PROBLEM_ITEM_COMPLAIN, true);
  EXPECT_TRUE(view.enables[PROBLEM_ITEM_HARASSMENT]);
  EXPECT_TRUE(view.enables[PROBLEM_ITEM_DESCRIPTION]);
  EXPECT_FALSE(view.enables[PROBLEM_ITEM_BAD_LANGUAGE]) << "only in a clean room";
  EXPECT_EQ(xGameThread().modelessDialog, view.Window()) << "the pump hands it its messages";
}

TEST_F(ProblemPlayer, ACleanRoomPresetsBadLanguage) {
  Room(1);
  FakeProblemView& view = Open();
  EXPECT_TRUE(view.IsChecked(PROBLEM_ITEM_BAD_LANGUAGE));
  view.Tick(PROBLEM_ITEM_COMPLAIN, true);
  EXPECT_TRUE(view.enables[PROBLEM_ITEM_BAD_LANGUAGE]);
}

TEST_F(ProblemPlayer, OkWithoutAPlayerAsksForOne) {
  Room(0);
  FakeProblemView& view = Open();
  // Nothing is chosen and nothing typed, so OK reports the error, moves the focus to the list and
  // stays open without telling the owner.
  view.Press(PROBLEM_ITEM_OK);
  EXPECT_EQ(view.errors, (std::vector<std::string>{"Problem Player Error: Please select a Problem Player from the list."}));
  EXPECT_EQ(view.focused, PROBLEM_ITEM_PLAYER);
  EXPECT_TRUE(notices.empty());
  EXPECT_TRUE(ProblemPlayerDialog::IsOpen());
}

TEST_F(ProblemPlayer, IgnoringReachesThePlayerChosenNotOneOfAnotherCase) {
  Room(0);
  FakeProblemView& view = Open();
  view.Choose(1);  // "bob", listed after "Bob"
  EXPECT_FALSE(view.IsChecked(PROBLEM_ITEM_IGNORE));
  view.Tick(PROBLEM_ITEM_IGNORE, true);
  view.Press(PROBLEM_ITEM_OK);
  Settle();
  EXPECT_EQ(notices, (std::vector<int32_t>{PROBLEM_NOTICE_OK}));
  // The ignoring is kept by player id, not by shown name, which is what tells the two apart.
  EXPECT_TRUE(box->IsIgnored("bob2"));
  EXPECT_FALSE(box->IsIgnored("bob1"));
  EXPECT_TRUE(BotLines().empty()) << "no complaint asked for";
  // With 1 the owner is told of the closing; with 0 it is not.
  ProblemPlayerDialog::Close(1);
  EXPECT_EQ(notices.back(), PROBLEM_NOTICE_CLOSED);
  // Opened again, the entry shows the ignoring; OK unchanged sends nothing.
  FakeProblemView& again = Open();
  again.Choose(0);
  EXPECT_FALSE(again.IsChecked(PROBLEM_ITEM_IGNORE));
  again.Choose(1);
  EXPECT_TRUE(again.IsChecked(PROBLEM_ITEM_IGNORE));
  EXPECT_TRUE(ProblemPlayerDialog::IsIgnored(1));
  // Drops what the first OK sent, so anything found here comes from the second.
  router.commands.clear();
  again.Press(PROBLEM_ITEM_OK);
  EXPECT_TRUE(router.commands.empty());
}

TEST_F(ProblemPlayer, ATypedNamePrefersAPlayerOfThatCase) {
  Room(0);
  FakeProblemView& view = Open();
  view.Choose(0);
  // A search that ignored case would stop at "Bob", the first in the list; the exact match has to
  // win.
  view.typed = "bob";  // typed over the chosen "Bob"
  view.Tick(PROBLEM_ITEM_IGNORE, true);
  view.Press(PROBLEM_ITEM_OK);
  Settle();
  EXPECT_TRUE(box->IsIgnored("bob2"));
  EXPECT_FALSE(box->IsIgnored("bob1"));
}

TEST_F(ProblemPlayer, AComplaintReachesTheBotWithItsQuotesEscaped) {
  Room(0);
  // Both complaints below are expected to carry this one value, so the test relies on the game
  // time standing still.
  uint32_t now = GetGameClientServices()->GetGameTime();
  FakeProblemView& view = Open();
  view.Choose(2);
  view.Tick(PROBLEM_ITEM_COMPLAIN, true);
  // Changes the box without a command to the dialog, so the logic finds it cleared only when it
  // reads the boxes.
  view.SetCheck(PROBLEM_ITEM_HARASSMENT, false);
  view.Tick(PROBLEM_ITEM_OTHER, true);
  view.texts[PROBLEM_ITEM_DESCRIPTION] = "he said \"go\" twice";
  view.Press(PROBLEM_ITEM_OK);
  const auto lines = BotLines();
  ASSERT_EQ(lines.size(), 1u);
  // The kind is 3 for other, and 2 for harassment further down. Quotes enclose the two texts, so
  // quotes inside them travel as \330.
  EXPECT_EQ(lines[0], "complain " + std::to_string(now) + " 3 \"Quo\330te\" \"he said \330go\330 twice\"");
  ProblemPlayerDialog::Close(0);
  FakeProblemView& empty = Open();
  empty.Choose(0);
  empty.Tick(PROBLEM_ITEM_COMPLAIN, true);
  empty.Press(PROBLEM_ITEM_OK);
  // One line again, not two: this counts on BotLines giving only what was sent since the last
  // call.
  const auto second = BotLines();
  ASSERT_EQ(second.size(), 1u);
  EXPECT_EQ(second[0], "complain " + std::to_string(now) + " 2 \"Bob\" \"NONE\"") << "an empty description";
}

TEST_F(ProblemPlayer, ClosingUnregistersItFromThePump) {
  Room(0);
  FakeProblemView& view = Open();
  // The handle is copied now, as the view may not be used once the dialog is closed.
  const plat::HWND window = view.Window();
  ProblemPlayerDialog::Hide();
  EXPECT_FALSE(view.shown);
  ProblemPlayerDialog::Restore();
  EXPECT_TRUE(view.shown);
  ProblemPlayerDialog::Close(0);
  EXPECT_TRUE(notices.empty()) << "closed without telling";
  EXPECT_NE(xGameThread().modelessDialog, window);
}

}  // namespace
