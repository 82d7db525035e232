// A round against the testbed's room bot on a real InspIRCd, with the bot's
// house player in the room: the countdown to the first round, the
// composition round with an answer typed through the game's window and
// counted by the bot, the voting round with a click on the house player's
// answer and the bot's results counted on the rows, and the category screen of the next round,
// all under the stand-in game room and on the real clock.
#include <gtest/gtest.h>

#include <cctype>

#include "LiveRoomFixture.h"
#include "StandInRoom.h"
#include "duvo/media/SharedConstants.h"
#include "game/screens/presentation/Backdrop.h"
#include "game/screens/presentation/PictureLayer.h"
#include "game/screens/widgets/ButtonControl.h"

namespace {

class LiveRound : public livetest::LiveRoom {
 protected:
  const char* FolderName() override { return "round"; }
  std::vector<std::string> BotOptions() override {
    return {"--start-delay", "300",  "--rounds",   "2",    "--comp",         "20000", "--vote", "14000",
            "--scores",      "9000", "--category", "9000", "--house-player", "Hal"};
  }
  void SetUp() override {
    LiveRoom::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    backdrop = std::make_unique<Backdrop>(&root, 1);
    backdrop->Init(crectDefaultBounds, -100);
    room = std::make_unique<roundtest::StandInRoom>(&root);
    room->Build();
  }
  void TearDown() override {
    room.reset();
    backdrop.reset();
    LiveRoom::TearDown();
  }
  void ClickButton(ButtonControl* button) {
    const xRect r = button->GetHitRect();
    Click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  }
  std::unique_ptr<Backdrop> backdrop;
  std::unique_ptr<roundtest::StandInRoom> room;
};

TEST_F(LiveRound, TheRoundScreensPlayARoundWithTheBot) {
  ASSERT_TRUE(EnterRoom()) << "raised " << raised;

  ASSERT_TRUE(Until([&] { return room->current == room->countdown; }, 20000)) << "the bot's start_game";
  CompositionScreen* composition = room->composition;
  ASSERT_TRUE(Until([&] { return std::string(composition->GetMessage()) == "Type your answer and press Enter"; },
                    30000))
      << "raised " << raised;
  // Words of the round's letters, typed into the answer line.
  std::string answer;
  for (const char* letter = master->GetAcronym(); *letter; ++letter)
    answer += std::string(answer.empty() ? "" : " ") + static_cast<char>(std::tolower(*letter)) + "ees";
  Type(answer);
  Key(plat::VK_RETURN);
  ASSERT_TRUE(Until([&] { return std::string(composition->GetMessage()).rfind("Answer accepted: ", 0) == 0; }));
  // The bot counts the house player's answer and ours.
  ASSERT_TRUE(Until([&] { return composition->GetAnswerCount() >= 2; }, 15000));

  VotingRound* voting = room->voting;
  ASSERT_TRUE(Until([&] { return std::string(voting->GetMessage()) == "Choose your favorite"; }, 30000))
      << "raised " << raised;
  const int32_t house = voting->Panel()->RowOf("house1");
  ASSERT_GE(house, 0) << "the house player's answer has a row";
  ASSERT_GE(voting->Panel()->RowOf(master->GetOwnNick()), 0);
  ClickButton(voting->Panel()->RowButton(house));
  ASSERT_TRUE(Until([&] { return std::string(voting->GetMessage()) == "Vote Accepted"; }));
  ASSERT_TRUE(Until([&] { return voting->ScoresKnown() != 0; }, 20000)) << "the bot's start_scores";
  ASSERT_TRUE(Until([&] { return voting->Panel()->GetState() >= 3; }, 15000)) << "the results on the rows";
  // The rows counted up (the awards come after a pause of 4 s): we voted for
  // the house player and the house player for us, one vote each as the bot
  // tallied them. Every row stayed at 0 while the bot sent no vote counts.
  ASSERT_TRUE(Until([&] { return voting->Panel()->GetState() >= 4; }, 15000)) << "the rows counted";
  EXPECT_EQ(voting->Panel()->Row(house).votes, 1);
  EXPECT_EQ(voting->Panel()->Row(voting->Panel()->RowOf(master->GetOwnNick())).votes, 1);

  // Round two opens with the category screen; the round's winner chooses.
  CategoryScreen* category = room->category;
  ASSERT_TRUE(Until([&] { return room->current == category && *category->GetInstruction(); }, 30000))
      << "raised " << raised;
  const std::string instruction = category->GetInstruction();
  EXPECT_TRUE(instruction == "Please choose the next category." ||
              instruction == "Please wait while Hal chooses the next category.")
      << instruction;
  ASSERT_TRUE(Until([&] { return composition->IsShowing(); }, 30000)) << "the second round";
  EXPECT_EQ(raised, 0);
}

}  // namespace
