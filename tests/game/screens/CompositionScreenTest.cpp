// The composition round under the stand-in game room, driven by the scripted
// bot's commands and typed into through the game's window: the
// announcement, the letters, a refused and an accepted answer (and what
// reaches the bot), the count of answers, the hide into the voting round,
// the filter of clean rooms, the host voice heard in the mixer's output, the
// acronym tiles' layout and bounds, the hide's grace, and the host-voice
// setting the player changes during the last seconds.
#include <gtest/gtest.h>

#include <algorithm>

#include "RoundFixture.h"
#include "SoundCapture.h"
#include "duvo/gfx/AnimationList.h"
#include "duvo/gfx/StyledTextFields.h"
#include "game/screens/presentation/PictureLayer.h"
#include "game/screens/room/ControlPanel.h"
#include "game/screens/sound/SoundPlayer.h"
#include "game/screens/widgets/ButtonControl.h"
#include "game/screens/widgets/CountdownTimer.h"

namespace {

using roundtest::RoundTest;

class Composition : public RoundTest {
 protected:
  CompositionScreen* Screen() { return room->composition; }
  // The bot opens a round and the screen runs until the player may type.
  void OpenRound(const std::string& acronym, uint32_t phaseMs = 30000) {
    for (int ch = 0; ch < 4; ++ch) SetSoundMuted(ch, 0);
    Bot("start_comp_round " + std::to_string(phaseMs + 4000) + " " + std::to_string(phaseMs) + " 2 " + acronym +
        " \"Sports\"");
    ASSERT_TRUE(RunUntilRoomHears(ET_Started, Screen())) << "the countdown never began";
    ASSERT_TRUE(RunUntil([&] { return std::string(Screen()->GetMessage()) == "Type your answer and press Enter"; }));
    Sent();
  }
  std::string Text(int16_t field) { return GetStyledTextFields()->GetText(field, nullptr, 0); }
};

TEST_F(Composition, TheRoundIsAnnouncedAndAFittingAnswerReachesTheBot) {
  OpenRound("LBJ");
  EXPECT_EQ(Text(25), "Sports");
  EXPECT_EQ(Text(31), "3 Letter Round");
  EXPECT_EQ(Backdrop::CurrentCategory(), CategoryIndex("Sports")) << "the category's art behind the round";
  AcronymDisplay* letters = Screen()->Acronym();
  ASSERT_EQ(letters->GetLetterCount(), 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(letters->Layer()->IsCelShown(static_cast<int16_t>(i)), 1) << "letter " << i;
  EXPECT_EQ(letters->Layer()->GetCelFrame(0), 2 + 15 * 11 + 10) << "L is up, held on its last entry frame";

  // A wrong first letter is refused and nothing is sent.
  TypeLine("Xtra big jumps");
  EXPECT_STREQ(Screen()->GetMessage(), "Your answer doesn't match the acronym.");
  EXPECT_TRUE(SentStarting("response").empty());

  Erase(14);
  TypeLine("Lazy \"big\" jumps");
  const std::vector<std::string> sent = SentStarting("PRIVMSG zbot :response answer ");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_NE(sent[0].find(" " + Own() + " 2 \"Lazy ''big'' jumps\""), std::string::npos) << sent[0];
  EXPECT_EQ(std::string(Screen()->GetMessage()).rfind("Answer accepted: ", 0), 0u) << Screen()->GetMessage();

  // The first count takes the bot's number, later ones count on.
  Bot("answer_received 3");
  ASSERT_TRUE(RunUntil([&] { return Screen()->GetAnswerCount() == 3; }));
  EXPECT_EQ(Text(22), "Answers Accepted");
  Bot("answer_received 1");
  ASSERT_TRUE(RunUntil([&] { return Screen()->GetAnswerCount() == 4; }));
  EXPECT_EQ(Text(23), "4");
  Step(40);
  ExpectGolden("composition-answered", xRect(0, 0, 640, 480));

  // The voting round takes over once the screen has gone.
  Bot("start_voting_round 30000 20000 2");
  ASSERT_TRUE(RunUntilRoomHears(ET_Stopped, Screen()));
  EXPECT_FALSE(Screen()->IsShowing());
  EXPECT_EQ(room->current, room->voting);
}

TEST_F(Composition, PressingEnterAgainSendsTheAnswerAgain) {
  OpenRound("IA");
  TypeLine("I am");
  TypeLine("");
  EXPECT_EQ(SentStarting("PRIVMSG zbot :response answer ").size(), 2u);
}

TEST_F(Composition, TheCountdownsEndDisablesTheEntry) {
  OpenRound("AB", 2000);
  ASSERT_TRUE(RunUntil([&] { return std::string(Screen()->GetMessage()) == "Time is up!"; }));
  EXPECT_EQ(Screen()->Entry()->IsInputEnabled(), 0);
  TypeLine("A b");
  EXPECT_TRUE(SentStarting("response").empty());
}

// The slowest answer of a minute's round: its time (" 5x.x secs", as wide
// as any the caption shows) is drawn as large as the quickest's, its letters
// inside the caption's box with ground between them and the box's rim.
TEST_F(Composition, TheSlowestAnswersTimeStandsInsideItsCaption) {
  OpenRound("LBJ", 60000);
  CountdownTimer* countdown = Screen()->Countdown();
  // The countdown runs the phase's time less its opening: the answer comes
  // in its last second.
  ASSERT_TRUE(Until([&] { return countdown->GetElapsed() + 900 >= countdown->GetDuration(); }, 2000));
  TypeLine("Lazy big jumps");
  Step(40);
  const TextField* caption = GetStyledTextFields()->Field(3);
  ASSERT_EQ(caption->text.size(), std::string(" 59.9 secs").size()) << caption->text << ", " << Screen()->GetMessage();
  EXPECT_EQ(caption->sizeInUse, caption->sizes[0]) << "the caption shrank its text";
  // The narrow caption frame is shown beside the progress art: moved by its
  // left edge less the wide caption frame's.
  PictureLayer* art = countdown->Layer();
  xRect box = art->GetFrameRect(251);
  const int16_t shift = static_cast<int16_t>(art->GetFrameRect(9).left - art->GetFrameRect(253).left);
  box.left = static_cast<int16_t>(box.left + shift);
  box.right = static_cast<int16_t>(box.right + shift);
  // The letters: the caption's white, within the text's bounds.
  screen->Capture();
  const xRect text = caption->textBounds;
  int left = 640, right = -1;
  for (int y = text.top; y < text.bottom; ++y)
    for (int x = text.left; x < text.right; ++x) {
      const uint32_t c = screen->At(x, y);
      if ((c >> 16 & 255) >= 0xC0 && (c >> 8 & 255) >= 0xC0 && (c & 255) >= 0xC0) {
        left = std::min(left, x);
        right = std::max(right, x + 1);
      }
    }
  ASSERT_LT(left, right) << "no letters drawn";
  constexpr int kClear = 2 + 4;  // the rim and ground beyond it
  EXPECT_GE(left - box.left, kClear) << caption->text << " from x " << left << " in the box " << box.left << ".."
                                     << box.right;
  EXPECT_GE(box.right - right, kClear) << caption->text << " to x " << right << " in the box " << box.left << ".."
                                       << box.right;
}

TEST_F(Composition, AFaceOffRoundSpeaksNoOpeningAndShowsNoArtAfterItsFirstRound) {
  for (int ch = 0; ch < 4; ++ch) SetSoundMuted(ch, 0);
  // The room shows the screen in its face-off mode; without the opening
  // words the title comes at once.
  Bot("start_faceoff_comp_round 34000 30000 2 AB");
  ASSERT_TRUE(RunUntil([&] { return Text(31) == "2 Letter Face-off"; }, 8));
  ASSERT_TRUE(RunUntilRoomHears(ET_Started, Screen(), 300));
  EXPECT_EQ(Backdrop::CurrentCategory(), Backdrop::kNoCategory) << "no category art in face-off round 2";
  EXPECT_EQ(Screen()->GetMode(), CompositionScreen::kFaceOffRound);
}

// A five-letter face-off round's longest answer (the robot players' longest
// words) stands whole in the entry as the player types it.
TEST_F(Composition, TheLongestFaceOffAnswerStandsWholeInTheEntry) {
  const std::string answer = "Accidentally Tap-dancing Moustached Vegetables Wonderful";
  Bot("start_faceoff_comp_round 34000 30000 3 ATMVW");
  ASSERT_TRUE(RunUntil([&] { return std::string(Screen()->GetMessage()) == "Type your answer and press Enter"; }));
  ASSERT_GE(Screen()->Entry()->GetMaxLength(), static_cast<int16_t>(answer.size()));
  Type(answer);
  Settle(answer.size() + 10);
  // Its lines one after the other, without the caret and the blank the
  // entry keeps after it.
  std::string shown;
  for (const auto& line : GetStyledTextFields()->Field(24)->lines) shown += (shown.empty() ? "" : " ") + line.text;
  shown.erase(std::remove(shown.begin(), shown.end(), kCaretMark), shown.end());
  shown.erase(shown.find_last_not_of(' ') + 1);
  EXPECT_EQ(shown, answer);
}

class CleanRoomComposition : public RoundTest {
 protected:
  CleanRoomComposition() : RoundTest(false, 1) {}
};

TEST_F(CleanRoomComposition, AFilteredWordIsRefusedWithItsNameInTheMessage) {
  Bot("start_comp_round 34000 30000 2 DH \"Sports\"");
  ASSERT_TRUE(RunUntil([&] { return std::string(room->composition->GetMessage()) == "Type your answer and press Enter"; }));
  TypeLine("darn hat");
  EXPECT_STREQ(room->composition->GetMessage(), "Oops, \"darn\" is a very naughty word!");
  EXPECT_TRUE(SentStarting("response").empty());
}

// ---- The host's voice and the effects in the mixer's output ----

class ComposedAloud : public RoundTest {
 protected:
  ComposedAloud() : RoundTest(true) {}
};

TEST_F(ComposedAloud, TheHostSpeaksTheOpeningTheLettersAndTheGoInOrder) {
  for (int ch = 0; ch < 4; ++ch) SetSoundMuted(ch, 0);
  SetMusicMuted(1);  // the voice alone, so its envelope can be found
  plat::clearNullAudioPlayed();
  Bot("start_comp_round 34000 30000 2 AB \"Sports\"");
  ASSERT_TRUE(RunUntil([&] { return std::string(room->composition->GetMessage()) == "Type your answer and press Enter"; }));
  Step(90);  // "Go! Type your answer." to its end
  const std::vector<double> heard = soundtest::Envelope(soundtest::SamplesOf(plat::nullAudioPlayed(), 0));
  soundtest::ExpectClipsInOrder(heard, {1201, 1202, 1203}, 0.7);
}

// ---- The acronym tiles ----

class Tiles : public widgettest::WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    display = std::make_unique<AcronymDisplay>(parent.get());
    display->Create(xPoint(314, 136));
  }
  void TearDown() override {
    display.reset();
    WidgetTest::TearDown();
  }
  std::unique_ptr<AcronymDisplay> display;
};

TEST_F(Tiles, LetterFramesAndPairGapsAreThoseOfTheGamesTable) {
  struct Case {
    char a, b;
    int32_t gap;
  };
  for (const Case& c : {Case{'A', 'T', -5}, Case{'L', 'T', -11}, Case{'T', 'J', -12}, Case{'F', 'J', 3},
                        Case{'Y', 'J', 2}, Case{'T', 'A', -5}, Case{'A', 'B', 5}, Case{'J', 'T', 5}})
    EXPECT_EQ(AcronymDisplay::PairGap(c.a, c.b), c.gap) << c.a << c.b;
  EXPECT_EQ(AcronymDisplay::EntryFrameOf('A'), 1);
  EXPECT_EQ(AcronymDisplay::EntryFrameOf('H'), 106);
  EXPECT_EQ(AcronymDisplay::EntryFrameOf('I'), 122);
  EXPECT_EQ(AcronymDisplay::EntryFrameOf('Z'), 377);
  EXPECT_EQ(AcronymDisplay::EntryFrameOf('a'), AcronymDisplay::kNoFrame);
}

TEST_F(Tiles, LettersAreCentredWithTheirPairGaps) {
  // Tiles are 32 wide at (0, 0): "LTA" spans 32 - 11 + 32 - 5 + 32 = 80.
  display->SetAcronym("LTA");
  const int left = 314 - 80 / 2;
  EXPECT_EQ(display->GetPosition(0).x, left);
  EXPECT_EQ(display->GetPosition(1).x, left + 32 - 11);
  EXPECT_EQ(display->GetPosition(2).x, left + 32 - 11 + 32 - 5);
  EXPECT_EQ(display->GetPosition(0).y, 136);
}

TEST_F(Tiles, AnAcronymBeyondTheSevenSlotsShowsItsFirstSevenAndGapsForOtherCharacters) {
  // The bot's acronym is outside input: "ABCDEFGHIJ" once wrote past the
  // seven letter slots.
  display->SetAcronym("ABCDEFGHIJ");
  EXPECT_EQ(display->GetLetterCount(), AcronymDisplay::kMaxLetters);
  EXPECT_EQ(display->GetEntryFrame(6), AcronymDisplay::EntryFrameOf('G'));
  display->SetAcronym("A-1Z");
  EXPECT_EQ(display->GetEntryFrame(1), AcronymDisplay::kNoFrame);
  EXPECT_EQ(display->GetEntryFrame(2), AcronymDisplay::kNoFrame);
  EXPECT_EQ(display->GetPosition(3).x - display->GetPosition(0).x, 3 * (32 + 5)) << "gaps keep a letter's place";
  // Shown and hidden, only the real letters come and go.
  parent->SendEventCode(display.get(), ET_Start);
  ASSERT_TRUE(UntilEvent(ET_Started, 400));
  EXPECT_EQ(display->Layer()->IsCelShown(0), 1);
  EXPECT_EQ(display->Layer()->IsCelShown(1), 0);
  EXPECT_EQ(display->Layer()->IsCelShown(3), 1);
  parent->SendEventCode(display.get(), ET_Stop);
  ASSERT_TRUE(UntilEvent(ET_Stopped, 400));
  EXPECT_EQ(parent->Count(ET_Stopped), 1);
}

TEST(CompositionGrace, IsTwoSecondsLessWhatTheDeadlineHasPassed) {
  struct Case {
    uint32_t sinceShow, leftAtShow, grace;
  };
  for (const Case& c : {Case{5000, 30000, 2000}, Case{30000, 30000, 2000}, Case{30500, 30000, 1500},
                        Case{31999, 30000, 1}, Case{32000, 30000, 1}, Case{90000, 30000, 1}})
    EXPECT_EQ(CompositionScreen::GraceDelay(c.sinceShow, c.leftAtShow), c.grace) << c.sinceShow;
}

// ---- The host-voice setting in the last seconds ----

class MuteInTheLastSeconds : public RoundTest {
 protected:
  void SetUp() override {
    RoundTest::SetUp();
    services.SetClientIniPath((folder + "/Zant.ini").c_str());
    panel = std::make_unique<ControlPanel>(room.get());
    panel->Setup(30000);
  }
  void TearDown() override {
    panel.reset();
    RoundTest::TearDown();
  }
  std::unique_ptr<ControlPanel> panel;
};

TEST_F(MuteInTheLastSeconds, APlayersChangeInTheControlPanelStandsAfterTheRound) {
  // Effects and host voice both on: at five seconds left the screen sets the
  // host voice to the effects' setting (on), then the player switches the
  // host voice off in the control panel. Restoring the flag kept at the
  // alarm once switched it on again behind the player's back.
  for (int ch = 0; ch < 4; ++ch) SetSoundMuted(ch, 0);
  Bot("start_comp_round 16000 12000 2 AB \"Sports\"");
  ASSERT_TRUE(RunUntilRoomHears(ET_Started, room->composition));
  ASSERT_TRUE(RunUntil([&] { return room->composition->Countdown()->GetAlarmCount() == 1; }, 400))
      << "the five-second alarm";
  EXPECT_EQ(GetHostVoiceMuted(), 0);
  room->SendEventCode(panel.get(), ET_Start);
  ASSERT_TRUE(RunUntil([&] { return panel->IsShown() && panel->CheckBox(ControlPanel::kHostVoice)->IsShown(); }));
  Settle(20);
  Click(376, 96);
  Settle(10);
  ASSERT_EQ(GetHostVoiceMuted(), 1) << "the panel's host voice box";
  Bot("start_voting_round 30000 20000 2");
  ASSERT_TRUE(RunUntilRoomHears(ET_Stopped, room->composition));
  EXPECT_EQ(GetHostVoiceMuted(), 1);
}

TEST(HostVoiceMute, TheKeptFlagReturnsOnlyOverTheScreensOwnValue) {
  screentest::ChooseSound(false);
  EventHandler root(nullptr);
  std::unique_ptr<SoundPlayer> master(GetSoundPlayer(&root, 1));
  master->Start();
  struct Case {
    int16_t before, setTo, playerSets, after;
  };
  // -1: the player changes nothing.
  for (const Case& c : {Case{0, 1, -1, 0}, Case{1, 0, -1, 1}, Case{0, 0, 1, 1}, Case{1, 1, 0, 0}, Case{0, 1, 0, 0}}) {
    SetHostVoiceMuted(c.before);
    HostVoiceMuteSave save;
    save.Save(c.setTo);
    EXPECT_EQ(GetHostVoiceMuted(), c.setTo);
    if (c.playerSets >= 0) SetHostVoiceMuted(c.playerSets);
    save.Restore();
    EXPECT_EQ(GetHostVoiceMuted(), c.after) << c.before << c.setTo << c.playerSets;
    EXPECT_FALSE(save.IsSaved());
  }
  master.reset();
  ResetSoundVariant();
}

}  // namespace
