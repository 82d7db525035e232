// The category screen under the stand-in game room and the scripted bot:
// the chooser picks by click and by typed command (and what reaches the
// bot and the chat), the others watch buttons that do nothing, time runs
// out, and the screen leaves for the next round.
#include <gtest/gtest.h>

#include "RoundFixture.h"
#include "game/screens/presentation/PictureLayer.h"
#include "game/screens/room/ControlPanel.h"
#include "game/screens/widgets/ButtonControl.h"
#include "game/screens/widgets/ButtonGrid.h"
#include "game/screens/widgets/CountdownTimer.h"

namespace {

using roundtest::RoundTest;

class Categories : public RoundTest {
 protected:
  void SetUp() override {
    RoundTest::SetUp();
    // The byte 0xD8 stands for a double quote inside a quoted argument; the instruction shown to
    // the others has real quotes in its place.
    Bot("player add bob 5 \"Bob \xD8the builder\xD8\"");
    ClientStep(4);
  }
  CategoryScreen* Screen() { return room->category; }
  // Plays the bot's opening of the round. By default the two times sent are 24000 and 20000, and
  // the 3 after them comes back as the last number of the player's response.
  void Open(const std::string& chooser, uint32_t phaseMs = 20000) {
    Bot("start_categories " + std::to_string(phaseMs + 4000) + " " + std::to_string(phaseMs) + " 3 " + chooser);
    Bot("start_list category 4");
    int i = 0;
    for (const char* name : {"Sports", "Music", "Movies", "Food"})
      Bot("list_item category " + std::to_string(i++) + " \"" + name + "\"");
    Bot("end_list category");
    // Waits for the last of the four buttons, since a click on one not yet up would be lost.
    ASSERT_TRUE(RunUntil([&] { return Screen()->Grid()->GetButton(3, 0)->IsShown() != 0; }));
    Settle(10);
    // Reading the sent lines also removes them, so what the opening sent does not show up in a
    // later check.
    Sent();
  }
  // Takes the middle of the button's present rectangle, so the tests do not depend on the layout.
  void ClickChoice(int32_t index) {
    const xRect r = Screen()->Grid()->CellRect(index, 0);
    Click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    Settle(10);
  }
  // Returns the choices sent since the last read and takes them away, which is why a second choice
  // is later expected alone in the list.
  std::vector<std::string> Choices() { return SentStarting("PRIVMSG zbot :response category "); }
};

TEST_F(Categories, TheChooserPicksByClickAndMayChangeTheChoice) {
  Open(Own());
  EXPECT_STREQ(Screen()->GetHeading(), "Pick a Category");
  EXPECT_STREQ(Screen()->GetInstruction(), "Please choose the next category.");
  EXPECT_STREQ(Screen()->Grid()->GetButton(1, 0)->GetLabel(), "Music");
  EXPECT_EQ(Screen()->Countdown()->IsShown(), 1);

  ClickChoice(1);
  EXPECT_EQ(Choices(), std::vector<std::string>{"PRIVMSG zbot :response category 1 3"});
  // The choice is shown by giving the button another style, so the style name tells which button
  // is chosen.
  EXPECT_STREQ(Screen()->Grid()->GetButton(1, 0)->GetStyleName(), "CategoriesPressed");
  Step(10);
  ExpectGolden("category-chosen", xRect(0, 0, 640, 480));
  ClickChoice(3);
  EXPECT_EQ(Choices(), std::vector<std::string>{"PRIVMSG zbot :response category 3 3"});
  EXPECT_STREQ(Screen()->Grid()->GetButton(1, 0)->GetStyleName(), "Categories") << "the earlier choice let go";

  Bot("start_comp_round 34000 30000 3 AB \"Music\"");
  // The change of screen is complete once the room hears that this one has stopped; checking the
  // current screen sooner could still find the old one.
  ASSERT_TRUE(RunUntilRoomHears(ET_Stopped, Screen()));
  EXPECT_EQ(room->current, room->composition);
}

// The game room keeps its control panel, put away, over the screens: each
// category button the chooser sees takes the click, and so does the chat
// entry under the panel's buttons.
TEST_F(Categories, TheButtonsTakeClicksUnderThePutAwayControlPanel) {
  ControlPanel panel(room.get());
  ASSERT_EQ(xGuard([&] { panel.Setup(30000); }), 0);
  // Put away but still there, which is the case under test: a panel that went on taking the mouse
  // would leave the lists below empty.
  panel.SetActive(0);
  Open(Own());
  for (int32_t index : {0, 1, 2, 3}) {
    ClickChoice(index);
    EXPECT_EQ(Choices(), std::vector<std::string>{"PRIVMSG zbot :response category " + std::to_string(index) + " 3"})
        << "button " << index;
  }
}

TEST_F(Categories, TheChooserMayTypeTheChoiceInTheChat) {
  OpenChat();
  // The room borrows the chat box, which the fixture keeps owning. It is set before the round
  // opens so that the typed command can reach the screen.
  room->chat = box.get();
  Open(Own());
  TypeLine("/category 3");
  // Typed numbers count from one and the response from zero, so "/category 3" sends 2 and marks
  // the third button.
  EXPECT_EQ(Choices(), std::vector<std::string>{"PRIVMSG zbot :response category 2 3"});
  EXPECT_STREQ(Screen()->Grid()->GetButton(2, 0)->GetStyleName(), "CategoriesPressed");
  ASSERT_TRUE(RunUntil([&] { return LastRow().find("Category was accepted") != std::string::npos; }, 30));
  // With four categories the typed range is 1 to 4: these are one below it, one above it and no
  // number at all.
  for (const char* typed : {"0", "5", "x"}) {
    TypeLine(std::string("/category ") + typed);
    ASSERT_TRUE(RunUntil([&] { return LastRow().find(std::string("Sorry,") + typed + " is invalid.") != std::string::npos; },
                         30))
        << LastRow();
  }
  // The accepted choice was taken out by the earlier read, so an empty list means that none of the
  // three bad entries was sent.
  EXPECT_TRUE(Choices().empty());
}

TEST_F(Categories, OthersWatchButtonsThatDoNothing) {
  Open("bob");
  EXPECT_STREQ(Screen()->GetHeading(), "Categories");
  EXPECT_STREQ(Screen()->GetInstruction(), "Please wait while Bob \"the builder\" chooses the next category.");
  EXPECT_EQ(Screen()->Countdown()->IsShown(), 0);
  ClickChoice(0);
  // Posted straight to the screen, past the chat box, to show that the screen itself refuses a
  // typed choice from someone who is not choosing.
  Msg typed(ET_ChatCommand);
  typed.SetParamLong(0, 2);
  typed.SetParamString(1, "2");
  room->PostEvent(Screen(), typed);
  Settle(10);
  EXPECT_TRUE(Choices().empty());
  EXPECT_EQ(Screen()->IsChoosingOpen(), 0);
}

TEST_F(Categories, AChooserTheRoomDoesNotKnowIsShownAsNotFound) {
  // No player was added under this nickname, so the screen has no name to show and puts a fixed
  // text in its place.
  Open("stranger");
  EXPECT_STREQ(Screen()->GetInstruction(), "Please wait while -Not Found- chooses the next category.");
}

TEST_F(Categories, WhenTimeRunsOutTheButtonsStop) {
  Open(Own(), 1000);
  // Made into a std::string so that the text is compared and not the pointer.
  ASSERT_TRUE(RunUntil([&] { return std::string(Screen()->GetInstruction()) == "Time is up!"; }));
  EXPECT_EQ(Screen()->IsChoosingOpen(), 0);
  // The buttons are still on the screen with their rectangles, but a click after the time sends
  // nothing.
  ClickChoice(2);
  EXPECT_TRUE(Choices().empty());
}

}  // namespace
