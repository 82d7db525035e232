// What an IRC line hands the IRC client: the ET_IrcEvent message it becomes,
// slot by slot, or no message; and whether reading goes on after it in the
// same step (a line the game has no use for ends the step's reading).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "duvo/core/EventArgs.h"
#include "game/net/IrcEventToMsg.h"
#include "game/net/IrcLineConnection.h"
#include "game/net/IrcLineToMsg.h"

namespace {

// Read after every case's line: it shows whether reading went on.
constexpr const char* kNextLine = ":next!u@h PRIVMSG #room :more";
constexpr const char* kNextMessage = "1 next | more";

// A message as "<kind> <sender> | #<number> or <text> | ..." over its used
// slots; the pool's bookkeeping is checked on the way, so two messages that
// read alike are alike.
std::string Describe(const Msg& m) {
  if (m.GetCode() != ET_IrcEvent) return "code " + std::to_string(m.GetCode());
  if (m.GetParamType(0) != Msg::kString || m.GetParamType(1) != Msg::kShort) return "slots 0 and 1 mistyped";
  std::string d = std::to_string(EventArgs::IrcEventKindOf(m)) + " " + m.GetParamText(0);
  size_t pool = 0;
  for (int i = 0; i < Msg::kSlotCount; ++i) {
    const int32_t type = m.GetParamType(i);
    if (type == Msg::kString) {
      const char* text = m.GetParamText(i);
      if (m.GetParamLength(i) != std::strlen(text) + 1) d += " (length " + std::to_string(m.GetParamLength(i)) + ")";
      pool += m.GetParamLength(i);
      if (i > 1) d += std::string(" | ") + text;
    } else if ((type == Msg::kLong || type == Msg::kShort) && i > 1) {
      d += " | #" + std::to_string(m.GetParamLong(i));
    } else if (type != Msg::kEmpty && i > 1) {
      d += " | type " + std::to_string(type);
    }
  }
  if (pool != m.GetPoolUsed()) d += " (pool " + std::to_string(m.GetPoolUsed()) + ")";
  return d;
}

// One step of the client's reading: messages until a line gives no event.
std::vector<std::string> ReadStep(IrcLineConnection& connection) {
  std::vector<std::string> got;
  for (int guard = 0; guard < 8; ++guard) {
    Msg msg;
    const IrcLineConnection::Read read = connection.ReadMessage(msg);
    if (read == IrcLineConnection::kNoEvent) break;
    if (read == IrcLineConnection::kMessage) got.push_back(Describe(msg));
  }
  return got;
}

std::vector<std::string> Received(const std::string& line) {
  IrcLineConnection connection;
  const std::string bytes = line + "\r\n" + kNextLine + "\r\n";
  connection.InjectReceived(bytes.data(), bytes.size());
  return ReadStep(connection);
}

struct Case {
  std::string line;
  // The message, "" for none; `ends`: no event, so the next line waits.
  std::string message;
  bool ends = false;
};

void Check(const Case& c) {
  std::vector<std::string> expected;
  if (!c.message.empty()) expected.push_back(c.message);
  if (!c.ends) expected.push_back(kNextMessage);
  EXPECT_EQ(Received(c.line), expected) << c.line;
}

TEST(IrcLineMessage, TheCommandsTheGameReads) {
  const Case cases[] = {
      // The bot's commands, to us and in the channel, with quoted words.
      {":zbot!zbot@127.0.0.1 PRIVMSG ip0000000000 :start_game 18000 0 2", "0 zbot | start_game 18000 0 2"},
      {":zbot!z@h PRIVMSG ip1 :list_item answer 0 ip5 \"Big Green Tree\"",
       "0 zbot | list_item answer 0 ip5 \"Big Green Tree\""},
      {":ip5!u@127.0.0.1 PRIVMSG #room :chat \"nice one, well played\"", "1 ip5 | chat \"nice one, well played\""},
      {":bot!b@h PRIVMSG ip1 :logon_now 77 \"hi there\"", "0 bot | logon_now 77 \"hi there\""},
      // A text without its ':' loses the first ':' inside it instead.
      {":bob!b@h PRIVMSG ip1 hello:there :x", "0 bob | hellothere :x"},
      {":bob!b@h PRIVMSG ip1 plain text", "0 bob | plain text"},
      {":bob!b@h PRIVMSG #room :a:b", "1 bob | a:b"},
      // No target, no text.
      {":bob!b@h PRIVMSG", "0 bob | "},
      {":bob!b@h PRIVMSG #room :", "1 bob | "},
      {":bob!b@h PRIVMSG #room", "1 bob | "},
      // A prefix without '!' is the sender whole.
      {":irc.test PRIVMSG ip1 :hi", "0 irc.test | hi"},
      // Blanks between the words count as one.
      {":bob!b@h   PRIVMSG   #room   :spaced  out ", "1 bob | spaced  out "},
      // Numeric replies: the number, not the text.
      {":irc.test 255 ip1 :I have 3 clients", "2 irc.test | #255"},
      {":irc.test 001 ip1 :Welcome", "2 irc.test | #1"},
      {":irc.test 376 ip1 :End of MOTD", "2 irc.test | #376"},
      {":irc.test 401 ip1 bot :No such nick", "2 irc.test | #401"},
      {":irc.test 404 ip1 #room :Cannot send to channel", "2 irc.test | #404"},
      {":irc.test 406 ip1 gone :There was no such nickname", "2 irc.test | #406"},
      {":irc.test 353 ip1 = #room :ip1 ip5 @zbot", "2 irc.test | #353"},
      {":irc.test 255", "2 irc.test | #255"},
      {":irc.test 12abc x", "2 irc.test | #12"},
      {":irc.test -7 x", "2 irc.test | #-7"},
      {":irc.test \t255 x", "2 irc.test | #255"},
      {":irc.test 0000000000255 x", "2 irc.test | #255"},
      // Error replies: the number and the text after the target.
      {":irc.test 433 * ip1 :Nickname is already in use", "3 irc.test | #433 | ip1 Nickname is already in use"},
      {":irc.test 403 ip1 #x :No such channel", "3 irc.test | #403 | #x No such channel"},
      {":irc.test 422 ip1 :MOTD File is missing", "3 irc.test | #422 | MOTD File is missing"},
      {":irc.test 902 ip1 :odd", "3 irc.test | #902 | odd"},
      // Joins and parts: the channel after its '#'.
      {":ip1!u@h JOIN :#room", "5 ip1 | room"},
      {":ip1!u@h JOIN #room", "5 ip1 | room"},
      {":ip1!u@h JOIN room", "5 ip1 | "},
      {":ip1!u@h JOIN", "5 ip1 | "},
      {":ip1!u@h PART #room :bye", "6 ip1 | room"},
      {":ip1!u@h PART #room#two", "6 ip1 | room#two"},
      {":op!u@h KICK #room ip2 :out", "7 op | ip2 | room | :out"},
      {":bot!u@h QUIT :Quit: gone", "10 bot | :Quit: gone"},
      {":bot!u@h QUIT", "10 bot | "},
      // Lines that give no message but let reading go on.
      {":a!u@h NICK b", ""},
      {":irc.test NOTICE ip1 :*** Looking up", ""},
      {":bob!b@h PRIVMSG ip1 :\x01VERSION\x01", ""},
      {":bob!b@h NOTICE ip1 :\x01PING 1\x01", ""},
      // Lines that give no event: reading ends for this step.
      {"PING :irc.test", "", true},
      {":irc.test MODE ip1 +i", "", true},
      {":irc.test 000 ip1 :zero", "", true},
      {":irc.test TOPIC #room :new", "", true},
  };
  for (const Case& c : cases) Check(c);
}

// Where the way a line becomes a message changes what arrives.
TEST(IrcLineMessage, TheCornersOfTheWayThrough) {
  const std::string longText(520, 'x');
  const Case cases[] = {
      // A sender with a ':' loses it, and the text keeps its own.
      {":b:ob!u@h PRIVMSG #room :hi", "1 bob | :hi"},
      {"::odd!b@h PRIVMSG #room :hi", "1 odd | :hi"},
      {":irc:test 255 ip1 :hi", "2 irctest | #255"},
      // A text that opens with '"' loses that quote; leading blanks go.
      {":bob!b@h PRIVMSG #room :\"quoted\" rest", "1 bob | quoted\" rest"},
      {":bob!b@h PRIVMSG #room :\"", "1 bob | "},
      {":bob!b@h PRIVMSG #room :   three blanks", "1 bob | three blanks"},
      {":bob!b@h PRIVMSG #room :   ", "1 bob | "},
      {":bob!b@h PRIVMSG #room :  \"both\" kinds", "1 bob | both\" kinds"},
      // Quoted words of the line itself are read as words.
      {":bob!b@h PRIVMSG \"#room\" :hi", "1 bob | hi"},
      {":bob!b@h \"PRIVMSG\" ip1 :hi", "0 bob | hi"},
      {":bob!b@h PRIVMSG ip1 \"quoted text\" after", "0 bob | quoted text\" after"},
      {":ip1!u@h JOIN \"#room\"", "5 ip1 | room\""},
      {":bot!u@h QUIT \"gone now\"", "10 bot | gone now\""},
      // A sender that opens with '"' runs as a quoted word, here to the end.
      {":\"bob!b@h PRIVMSG #room :hi", "1 bob hi | "},
      // No sender: the text's first word takes its place.
      {":!u@h PRIVMSG #room :first second third", "1 first | second third"},
      {": PRIVMSG #room :hi", "1 hi | "},
      // A line that does not open with ':' has a first word of another kind.
      {"  :bob!b@h PRIVMSG #room :hi", "1 bob | hi"},
      {"PRIVMSG #room :hi", "", true},
      {"xbob PRIVMSG #room :hi", "1 bob | hi"},
      // Commands are known by how they begin.
      {":bob!b@h PRIVMSGX #room :hi", "1 bob | hi"},
      {":ip1!u@h JOINED #room", "5 ip1 | room"},
      // The event text is cut at 512 characters, its head included.
      {":bob PRIVMSG #r :" + longText.substr(0, 494), "1 bob | " + longText.substr(0, 492)},
      {":bob PRIVMSG #r " + longText.substr(0, 495), "1 bob | " + longText.substr(0, 493)},
      {":" + std::string(495, 's') + " PRIVMSG #r :hi", "1 " + std::string(495, 's') + " | "},
      {":ip1 QUIT :" + longText.substr(0, 500), "10 ip1 | :" + longText.substr(0, 498)},
      {":ip1 PART #" + longText.substr(0, 500), "6 ip1 | " + longText.substr(0, 498)},
      {":ip1 JOIN :#" + longText.substr(0, 499), "5 ip1 | " + longText.substr(0, 497)},
  };
  for (const Case& c : cases) Check(c);
}

// Lines put together from the pieces that steer the reading, each read both
// straight into its message and by its event text: wherever the line is
// taken straight, the two agree.
TEST(IrcLineMessage, LinesTakenStraightGiveTheirEventTextsMessage) {
  const char* const pieces[] = {":",    "\"",   " ",    "  ",   "!",    "#",      "@h",    "bob",   "ip1",
                                "PRIVMSG", "JOIN", "PART", "QUIT", "NOTICE", "NICK", "KICK", "255", "433",
                                "401",  "0",    "x",    "\x01", "\t",   "-",    "chat",   "PING"};
  uint32_t seed = 12345;
  auto next = [&seed](uint32_t n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % n;
  };
  int taken = 0;
  for (int round = 0; round < 20000; ++round) {
    std::string line = ":";
    const uint32_t count = 1 + next(14);
    for (uint32_t i = 0; i < count; ++i) line += pieces[next(sizeof pieces / sizeof pieces[0])];
    if (round % 50 == 0) line += std::string(next(500), 'y');
    line = line.substr(0, 512);
    Msg straight;
    const IrcLineRead read = IrcLineToMsg(line.c_str(), straight);
    if (read == IrcLineRead::kByTheEventText) continue;
    ++taken;
    IrcLineConnection formatter;
    char text[IrcLineConnection::kEventSize];
    IrcParseLine(&formatter, line.c_str(), text, sizeof text);
    Msg byText;
    const bool message = text[0] != '\0' && IrcEventToMsg(text, byText) != 0;
    const IrcLineRead expected = text[0] == '\0' ? IrcLineRead::kNoEvent
                                 : message      ? IrcLineRead::kMessage
                                                : IrcLineRead::kNoMessage;
    ASSERT_EQ(static_cast<int>(read), static_cast<int>(expected)) << line;
    if (message) {
      ASSERT_EQ(Describe(straight), Describe(byText)) << line;
    }
  }
  // Most lines of these shapes are taken straight.
  EXPECT_GT(taken, 10000);
}

}  // namespace
