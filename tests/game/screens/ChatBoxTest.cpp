// The chat box in a room of a scripted IRC server, typed into through the
// game's window: the player's own lines to the channel, other players' and
// the bot's lines, private messages to a two-word name, commands and the
// bot, ignoring, the log file, wrapping, statistics, the filter, and the
// faults once met (a bare /msg, a log left open by a rebuilt chat box).
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <regex>

#include "ChatFixture.h"
#include "duvo/core/EventArgs.h"
#include "duvo/gfx/StyledTextFields.h"
#include "game/screens/presentation/ScreenTextWidth.h"
#include "game/screens/room/RoomPlayers.h"
#include "game/screens/widgets/ButtonControl.h"

namespace {

using widgettest::ChatTest;
using widgettest::StepClock;

// As the tests below use them: yellow for lines said to the room, red for private ones either way,
// green for the bot and magenta for actions.
const xColor kYellow(255, 255, 0), kRed(255, 0, 0), kGreen(0, 255, 0), kMagenta(255, 0, 255);

class Chat : public ChatTest {
 protected:
  void SetUp() override {
    ChatTest::SetUp();
    LogOn();
    // The nickname is what goes over the wire and the last argument is the name shown. "Bob" is
    // also the second word of "Big Bob", which tests the splitting of names from text.
    PlayerDBService::AddPlayer("bob7", 10, "Bob");
    PlayerDBService::AddPlayer("bigbob", 5, "Big Bob");
    OpenChat();
  }
  // Looks through all lines gathered so far in the test, so Flush() must come first, above all
  // before checking that a line was not sent.
  bool SentLine(const std::string& line) {
    for (const std::string& l : sent)
      if (l == line) return true;
    return false;
  }
  // Reading the socket takes its lines away, so they are kept here for later checks in the same
  // test.
  void Flush() {
    for (const std::string& l : Sent()) sent.push_back(l);
  }
  std::vector<std::string> sent;
};

TEST_F(Chat, OwnLinesGoToTheChannelAndShowOnce) {
  Say("hello there");
  Flush();
  EXPECT_TRUE(SentLine("PRIVMSG #room :chat \"hello there\""));
  EXPECT_EQ(LastRow(), "<Tester>: hello there");
  EXPECT_EQ(LastRowColour(), kYellow);
  char text[8];
  EXPECT_STREQ(box->Input()->GetText(text, sizeof text), "") << "the input is emptied";
  // A server that echoes the line back does not show it twice.
  Channel(Own(), "chat \"hello there\"");
  Settle();
  // One row in all: the line was shown when it was typed, and the echo from the server is dropped.
  EXPECT_EQ(Rows().size(), 1u);
}

TEST_F(Chat, OthersAndTheBotAreShownAndStrangersAreNot) {
  Channel("bob7", "chat \"hi all\"");
  Settle();
  EXPECT_EQ(LastRow(), "<Bob>: hi all");
  EXPECT_EQ(LastRowColour(), kYellow);
  Channel("stranger", "chat \"who am I\"");
  Settle();
  // The last row is still Bob's, so the stranger's line left no trace.
  EXPECT_EQ(LastRow(), "<Bob>: hi all") << "a nickname the room does not know";
  Channel("zbot", "chat \"Bob: relayed\"");
  Settle();
  EXPECT_EQ(LastRow(), "<Zoroziz>: Bob: relayed");
  EXPECT_EQ(LastRowColour(), kGreen);
  // Addressed to the player's own nickname instead of the channel, which makes it a private
  // message and turns it red.
  Socket()->Deliver(":bob7!u@h PRIVMSG " + Own() + " :chat \"psst\"\r\n");
  Settle();
  EXPECT_EQ(LastRow(), "<Bob>: psst");
  EXPECT_EQ(LastRowColour(), kRed);
  // The marker before the text turns the line into an action, shown without the angle brackets
  // round the name.
  Channel("bob7", "chat \"<<-action->>waves\"");
  Settle();
  EXPECT_EQ(LastRow(), "** Bob waves");
  EXPECT_EQ(LastRowColour(), kMagenta);
}

TEST_F(Chat, APrivateMessageReachesATwoWordName) {
  Say("/msg Big Bob see you");
  Flush();
  EXPECT_TRUE(SentLine("PRIVMSG bigbob :chat \"see you\"")) << "the first word alone names no player";
  // The player's own copy shows the name, while the line sent to the server above uses the
  // nickname.
  EXPECT_EQ(LastRow(), "<Tester>: PRIVATE MSG TO Big Bob: see you");
  EXPECT_EQ(LastRowColour(), kRed);
  Say("/msg Nobody hello");
  EXPECT_EQ(LastRow(), "<Zoroziz>: Player Nobody not found.");
}

TEST_F(Chat, AMessageToANameOfAnotherCaseGoesToThatPlayer) {
  // Differs from "Bob" in case alone, so each message must find its player by the exact name.
  PlayerDBService::AddPlayer("bob2", 0, "BOB");
  Say("/msg BOB hi");
  Flush();
  EXPECT_TRUE(SentLine("PRIVMSG bob2 :chat \"hi\""));
  Say("/msg Bob hi");
  Flush();
  EXPECT_TRUE(SentLine("PRIVMSG bob7 :chat \"hi\""));
}

TEST_F(Chat, ABareMsgCommandNamesNobody) {
  Say("/msg");
  // The two spaces are where the empty name went.
  EXPECT_EQ(LastRow(), "<Zoroziz>: Player  not found.");
  // The command is still passed on, with both texts empty rather than absent.
  const Msg& command = router.commands.back();
  EXPECT_EQ(command.GetParamLong(0), CHAT_MSG);
  EXPECT_STREQ(command.GetParamText(1), "");
  EXPECT_STREQ(command.GetParamText(2), "");
}

TEST(ChatInputLimit, AsManyXAsFitButNeverPastTheEntrysBuffer) {
  struct Case {
    int32_t frameWidth, xWidth, want;
  };
  // The limit is the frame width divided by the width of an "x", rounded down and held to 261: 405
  // / 8 gives 50, and 10000 / 1 is cut to 261. A width of zero or less cannot be divided by and
  // gives the full 261.
  for (const Case& c : {Case{400, 8, 50}, Case{405, 8, 50}, Case{10000, 1, 261}, Case{400, 0, 261},
                        Case{400, -3, 261}, Case{0, 8, 0}})
    EXPECT_EQ(ChatBox::InputLimit(c.frameWidth, c.xWidth), c.want) << c.frameWidth << " / " << c.xWidth;
}

TEST_F(Chat, ATinyFontStillLeavesTheInputItsBufferOnly) {
  // At one pixel per "x" the frame would take some 400 characters.
  StyledTextFields* fields = GetStyledTextFields();
  // The text fields are shared, so the size is kept here and put back once the new box has been
  // built with the tiny one.
  const int16_t size = fields->GetSize(182);
  fields->SetSize(182, 1);
  // The router holds a plain pointer to the box, so it is cleared before the box is destroyed.
  router.box = nullptr;
  box.reset();
  parent->Clear();
  OpenChat();
  fields->SetSize(182, size);
  EXPECT_EQ(box->GetMaxInputLength(), 261);
  char text[600];
  // Counts what the input holds; the 600 characters of room are well over the limit, so the copy
  // is not what cuts it.
  auto typed = [&] { return std::strlen(box->Input()->GetText(text, sizeof text)); };
  // The counter is the total typed so far: the waits are for 100, 200 and then 261, since the last
  // hundred does not fit whole.
  for (size_t chunk = 100; chunk <= 300; chunk += 100) {
    Type(std::string(100, 'k'));
    EXPECT_TRUE(Until([&] { return typed() >= std::min<size_t>(chunk, 261); }, 3000, 0)) << chunk;
  }
  Drain();
  EXPECT_EQ(typed(), 261u);
}

TEST_F(Chat, VotesOfOneWordAreTheScreensOthersGoToTheBot) {
  struct Case {
    const char* typed;
    int32_t kind;
  };
  // Short forms and capitals count as the same command, but a second word after the number makes
  // "/vote 3 4" something for the bot.
  for (const Case& c : {Case{"/v 3", CHAT_VOTE}, Case{"/VOTE 2", CHAT_VOTE}, Case{"/c 1", CHAT_CATEGORY},
                        Case{"/vote 3 4", CHAT_OTHER}, Case{"/dance now", CHAT_OTHER}, Case{"/logfile", CHAT_LOG},
                        Case{"/statistics", CHAT_STAT}}) {
    // Cleared for each case, so the last command cannot be one left from the case before.
    router.commands.clear();
    Say(c.typed);
    ASSERT_FALSE(router.commands.empty()) << c.typed;
    EXPECT_EQ(router.commands.back().GetParamLong(0), c.kind) << c.typed;
  }
  Flush();
  EXPECT_TRUE(SentLine("PRIVMSG zbot :chat \"/vote 3 4\"")) << "unchanged, privately to the bot";
  EXPECT_FALSE(SentLine("PRIVMSG zbot :chat \"/v 3\""));
  Say("/find big bob");
  EXPECT_STREQ(router.commands.back().GetParamText(1), "/find big bob") << "no player of that exact case: as typed";
  Say("/find Big Bob");
  EXPECT_STREQ(router.commands.back().GetParamText(1), "/find Big Bob");
}

TEST_F(Chat, AComplaintGoesToTheBotWithTheWordsAfterTheName) {
  // Both complaints below are expected with this one time, so the test relies on game time
  // standing still between them.
  const uint32_t now = GetGameClientServices()->GetGameTime();
  Say("/complain Bob is \"rude\"");
  Flush();
  // The octal 330 is the byte 0xD8, which takes the place of the quotes the player typed, as the
  // argument is itself in quotes.
  EXPECT_TRUE(SentLine("PRIVMSG zbot :complain " + std::to_string(now) + " 3 \"Bob\" \"is \330rude\330\""))
      << ::testing::PrintToString(sent);
  Say("/complain Big Bob");
  Flush();
  // With no words after the name, "NONE" is sent as the reason.
  EXPECT_TRUE(SentLine("PRIVMSG zbot :complain " + std::to_string(now) + " 3 \"Big Bob\" \"NONE\""));
  Say("/complain Nobody at all");
  EXPECT_EQ(LastRow(), "<Zoroziz>: Sorry, you must specify a player who is in this room.");
}

TEST_F(Chat, IgnoringTwiceShowsThePlayerAgain) {
  Say("/ignore Bob");
  EXPECT_EQ(LastRow(), "<Zoroziz>: Ignoring messages from Bob.");
  // The player is ignored by nickname, although the command names him as shown.
  EXPECT_TRUE(box->IsIgnored("bob7"));
  Channel("bob7", "chat \"can you hear me\"");
  Settle();
  // The notice is still the last row, so Bob's line was dropped and not just held back from the
  // log.
  EXPECT_EQ(LastRow(), "<Zoroziz>: Ignoring messages from Bob.");
  Say("/ignore Bob");
  EXPECT_EQ(LastRow(), "<Zoroziz>: Showing messages from Bob.");
  Channel("bob7", "chat \"now?\"");
  Settle();
  EXPECT_EQ(LastRow(), "<Bob>: now?");
  EXPECT_EQ(box->ToggleIgnore(""), 0);
}

TEST_F(Chat, TheLogSwitchesAndWritesItsHeaderOnlyWhenOpened) {
  // A fixed time lets the test build the same header for comparison. It falls in September 2001,
  // and the pattern below leaves day and hour open because they depend on the time zone.
  ChatLog::SetClock([]() -> std::time_t { return 1000000000; });
  Channel("bob7", "chat \"before the log\"");
  Settle();
  Say("/log");
  EXPECT_TRUE(box->IsLogging());
  EXPECT_EQ(LastRow(), "<Zoroziz>: Messages are now being logged to ZANTLOG.TXT");
  Channel("bob7", "chat \"logged\"");
  Settle();
  Say("/log");
  EXPECT_FALSE(box->IsLogging());
  EXPECT_EQ(LastRow(), "<Zoroziz>: Message logging is now off.") << "shown, not written";
  Channel("bob7", "chat \"after\"");
  Settle();
  // The clock is shared, so it is put back before other tests open a log.
  ChatLog::SetClock(nullptr);
  char header[80];
  ChatLog::FormatHeader(1000000000, header, sizeof header);
  EXPECT_TRUE(std::regex_match(std::string(header), std::regex("========== \\d+/\\d+/2001  \\d+:\\d+ ==========")));
  // Logging starts before its own notice is shown and ends before the closing one, so the file has
  // the first notice and not the second. The lines said before and after are missing too.
  EXPECT_EQ(LogText(),
            std::string(header) + "\r\n<Zoroziz>: Messages are now being logged to ZANTLOG.TXT\r\n<Bob>: logged\r\n");
}

TEST_F(Chat, SavingWritesTheHistoryAndKeepsLogging) {
  Channel("bob7", "chat \"one\"");
  Channel("bob7", "chat \"two\"");
  Settle();
  Say("/save");
  EXPECT_TRUE(box->IsLogging());
  const std::string text = LogText();
  // Both lines came before logging was on, so they can only have come from the history.
  EXPECT_NE(text.find("<Bob>: one\r\n<Bob>: two\r\n"), std::string::npos) << text;
  // Searching backwards from position 0 tests for a prefix: the file must begin with the header.
  EXPECT_EQ(text.rfind("==========", 0), 0u) << "after a header";
  Say("/save log");
  EXPECT_EQ(LastRow(), "<Zoroziz>: Message history is already being logged to ZANTLOG.TXT.");
}

TEST_F(Chat, TheLogIsNotOpenedThroughALink) {
  const std::string elsewhere = folder + "/elsewhere.txt";
  { std::ofstream(elsewhere) << "keep"; }
  // The link cannot be made while a file of that name exists, so any old log is removed first.
  std::filesystem::remove(folder + "/ZantLog.txt");
  std::filesystem::create_symlink(elsewhere, folder + "/ZantLog.txt");
  Say("/log on");
  EXPECT_FALSE(box->IsLogging());
  // The refusal is reported to the player as logging being off.
  EXPECT_EQ(LastRow(), "<Zoroziz>: Message logging is now off.");
  std::ifstream in(elsewhere);
  std::string kept;
  in >> kept;
  // The file the link points to still has its old content.
  EXPECT_EQ(kept, "keep");
}

TEST_F(Chat, ARebuiltChatBoxCanLogAgain) {
  Say("/log on");
  ASSERT_TRUE(box->IsLogging());
  router.box = nullptr;
  box.reset();  // the game room rebuilds its objects after a lost server
  // The box takes itself out of the host when it is destroyed, so nothing there points to the old
  // one.
  EXPECT_EQ(GetScreenHost()->GetChatBox(), nullptr);
  parent->Clear();
  OpenChat();
  Say("/log on");
  Channel("bob7", "chat \"second box\"");
  Settle();
  const std::string log = LogText();
  EXPECT_NE(log.find("<Bob>: second box\r\n"), std::string::npos);
  // Each header has two runs of ten equals signs and no other line here has any, so two headers
  // make 40. The second box therefore added to the file and did not start it anew.
  EXPECT_EQ(std::count(log.begin(), log.end(), '='), 2 * 2 * 10) << "two headers";
}

TEST_F(Chat, ALongLineWrapsWithIndentedContinuations) {
  std::string text;
  for (int i = 0; i < 30; ++i) text += "word" + std::to_string(i) + " ";
  Channel("bob7", "chat \"" + text + "\"");
  Settle();
  const auto rows = Rows();
  // Stops the test here if the line did not wrap, since the checks below read the rows by index.
  ASSERT_GE(rows.size(), 2u);
  EXPECT_EQ(rows[0].rfind("<Bob>: word0", 0), 0u);
  // Continuation rows start with six spaces, which sets them apart from the first row with its
  // name.
  for (size_t i = 1; i < rows.size(); ++i) EXPECT_EQ(rows[i].rfind("      ", 0), 0u) << rows[i];
}

TEST_F(Chat, StatisticsWaitForTheFaceOffToEnd) {
  host.faceOff = 1;
  Say("/stat");
  EXPECT_EQ(LastRow(), "<Zoroziz>: Can't display current statistics during the face off round.");
  // Counted after the refusal was shown, so any new row must come from the next command.
  const size_t before = Rows().size();
  Say("/stats previous");
  EXPECT_EQ(Rows().size(), before) << "the previous game's report may be shown: there was none";
  host.faceOff = 0;
  Say("/stat");
  ASSERT_GT(Rows().size(), before);
  bool header = false;
  // The report takes several rows, so the heading is looked for in all of them and not just the
  // last.
  for (const std::string& row : Rows()) header = header || row.find("Statistics") != std::string::npos;
  EXPECT_TRUE(header);
}

class CleanRoomChat : public Chat {
 protected:
  void SetUp() override {
    // Goes past Chat::SetUp to the base, because that one would log on without the filter and open
    // the chat box before the words are loaded.
    ChatTest::SetUp();
    UseResourceManagerForWordFilter(&root);
    WordFilter::Load(0);
    LogOn(1);
    PlayerDBService::AddPlayer("bigbob", 5, "Big Bob");
    OpenChat();
  }
};

TEST_F(CleanRoomChat, AFilteredWordIsRefusedAndStaysInTheField) {
  ASSERT_EQ(IsLanguageFilterOn(), 1);
  Say("oh heck");
  Flush();
  EXPECT_EQ(LastRow(), "<Zoroziz>: *** We're sorry, but we don't use words like\"heck\" here.");
  EXPECT_FALSE(SentLine("PRIVMSG #room :chat \"oh heck\""));
  char text[20];
  EXPECT_STREQ(box->Input()->GetText(text, sizeof text), "oh heck");
  // A refused line stays for the player to correct, so the test must empty the field itself or the
  // next line would be typed on after it.
  box->Input()->Buffer().Clear();
  Say("/msg Big Bob heck no");
  Flush();
  // The name is a known player, so it is split off first and the rest is checked by itself.
  EXPECT_FALSE(SentLine("PRIVMSG bigbob :chat \"heck no\"")) << "the text after the name is checked";
  box->Input()->Buffer().Clear();
  Say("/msg Heck Bob fine");
  Flush();
  // The word is found whatever its case and is quoted back as it was typed.
  EXPECT_EQ(LastRow(), "<Zoroziz>: *** We're sorry, but we don't use words like\"Heck\" here.")
      << "no player of that name: the whole line is checked";
  box->Input()->Buffer().Clear();
  Say("/msg Big Bob fine");
  Flush();
  EXPECT_TRUE(SentLine("PRIVMSG bigbob :chat \"fine\""));
}

TEST_F(Chat, TheControlsButtonAsksForTheControlPanel) {
  // The button's rectangle is relative to the chat box, so the box's place on the screen is added
  // to get the point to click.
  const xRect art = box->Controls()->GetHitRect();
  const xRect screen = box->GetScreenBounds();
  Click(screen.left + art.left + 20, screen.top + art.top + 10);
  Drain();
  // The chat box does not open the panel itself; it asks its parent to.
  EXPECT_EQ(parent->Count(ET_ShowControlPanel), 1);
}

TEST_F(Chat, TheChatBoxMatchesItsGoldenImage) {
  // Puts three kinds of row in one picture: another player's, the player's own and the bot's.
  Channel("bob7", "chat \"hi all\"");
  Say("hello Bob");
  Channel("zbot", "chat \"Bob: welcome\"");
  Settle();
  StepClock::now += 6000;
  Settle(10);
  ExpectGolden("chat-box", xRect(0, 40, 640, 480));
}

}  // namespace

