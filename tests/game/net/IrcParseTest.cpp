// IRC lines to event texts and event texts to ET_IrcEvent messages.
#include <gtest/gtest.h>

#include <strings.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "duvo/core/EventArgs.h"
#include "duvo/core/WordTokenizer.h"
#include "game/net/IrcEventToMsg.h"
#include "game/net/IrcLineConnection.h"

namespace {

// Runs one line through IrcParseLine with a new connection, so nothing carries over from one case
// to the next. The buffer starts uninitialized, so the parser has to terminate it even for a line
// that yields no event; such a line comes back as "". The return copies the text out before the
// local buffer goes away.
std::string EventText(const char* line) {
  IrcLineConnection formatter;
  char out[IrcLineConnection::kEventSize];
  IrcParseLine(&formatter, line, out, sizeof out);
  return out;
}

TEST(IrcParseLine, LinesBecomeEventTexts) {
  // An empty text means the line yields no event. In the numeric replies the word after the number
  // is dropped and the text loses its ':': "433 * ip1 :Nickname..." gives "433 ip1 Nickname...".
  // NOTICE, JOIN, PART, KICK and QUIT keep their ':'.
  struct Case {
    const char* line;
    const char* text;
  } cases[] = {
      {":irc.test 255 ip1 :I have 3 clients", "IRC_REPLY irc.test 255 I have 3 clients"},
      {":irc.test 433 * ip1 :Nickname is already in use",
       "IRC_ERROR_REPLY irc.test 433 ip1 Nickname is already in use"},
      // Replies about one target of a message are plain replies.
      {":irc.test 401 ip1 bot :No such nick", "IRC_REPLY irc.test 401 bot No such nick"},
      {":irc.test 404 ip1 #room :Cannot send to channel", "IRC_REPLY irc.test 404 #room Cannot send to channel"},
      {":irc.test 406 ip1 gone :There was no such nickname", "IRC_REPLY irc.test 406 gone There was no such nickname"},
      {":irc.test 403 ip1 #x :No such channel", "IRC_ERROR_REPLY irc.test 403 #x No such channel"},
      {":irc.test 422 ip1 :MOTD File is missing", "IRC_ERROR_REPLY irc.test 422 MOTD File is missing"},
      {":irc.test 902 ip1 :odd", "IRC_ERROR_REPLY irc.test 902 odd"},
      {":bot!b@h PRIVMSG ip1 :logon_now 77 \"hi there\"", "IRC_PRIVATE_MSG bot logon_now 77 \"hi there\""},
      {":bob!b@h PRIVMSG #room :chat \"hello\"", "IRC_PUBLIC_MSG bob chat \"hello\""},
      {":bob!b@h PRIVMSG ip1 :\x01VERSION\x01", "IRC_CTCP VERSION bob "},
      {":irc.test NOTICE ip1 :*** Looking up", "IRC_NOTICE irc.test :*** Looking up"},
      {":ip1!u@h JOIN :#room", "IRC_JOIN ip1 :#room"},
      {":ip1!u@h PART #room :bye", "IRC_PART ip1 #room :bye"},
      {":op!u@h KICK #room ip2 :out", "IRC_KICK op #room ip2 :out"},
      {":bot!u@h QUIT :Quit: gone", "IRC_QUIT bot :Quit: gone"},
      {":a!u@h NICK b", "IRC_NICK a b"},
      {"PING :irc.test", ""},
      {":irc.test MODE ip1 +i", ""},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(EventText(c.line), c.text) << c.line;
}

// A message's text loses the first ':' of the whole event text, after the
// text was cut to the buffer: in the sender, in the text, or nowhere.
TEST(IrcParseLine, AMessageLosesItsFirstColonOnceCutToTheBuffer) {
  // The order of cutting and removing shows in the sizes. "IRC_PRIVATE_MSG bob " is 20 characters,
  // so size 21 cuts just before the ':', and size 22 keeps it, then removes it; both end as the
  // same text. At size 26 the cut leaves "hello" and the later ':' is never reached, so nothing is
  // removed.
  struct Case {
    const char* line;
    // Bytes handed to the parser, terminator included: 12 leaves room for the 11 characters of
    // "IRC_PRIVATE". It must not exceed kEventSize, the real size of the buffer below.
    int size;
    const char* text;
  } cases[] = {
      {":bob!b@h PRIVMSG ip1 hello:there :x", IrcLineConnection::kEventSize, "IRC_PRIVATE_MSG bob hellothere :x"},
      {":bob!b@h PRIVMSG ip1 plain text", IrcLineConnection::kEventSize, "IRC_PRIVATE_MSG bob plain text"},
      {"::odd!b@h PRIVMSG #room :hi", IrcLineConnection::kEventSize, "IRC_PUBLIC_MSG odd :hi"},
      {":bob!b@h PRIVMSG ip1 :hello world", 30, "IRC_PRIVATE_MSG bob hello wo"},
      {":bob!b@h PRIVMSG ip1 hello :world", 26, "IRC_PRIVATE_MSG bob hello"},
      {":bob!b@h PRIVMSG ip1 :hello", 21, "IRC_PRIVATE_MSG bob "},
      {":bob!b@h PRIVMSG ip1 :hello", 22, "IRC_PRIVATE_MSG bob "},
      {":bob!b@h PRIVMSG ip1 :hello", 12, "IRC_PRIVATE"},
  };
  for (const Case& c : cases) {
    IrcLineConnection formatter;
    char out[IrcLineConnection::kEventSize];
    IrcParseLine(&formatter, c.line, out, c.size);
    EXPECT_STREQ(out, c.text) << c.line << " in " << c.size;
  }
}

TEST(IrcEventToMsg, TextsBecomeMessagesWithTheirParameters) {
  // One message serves the whole test, so the return codes are asserted: after a failed conversion
  // the slot checks would read what an earlier call left behind.
  Msg m;
  ASSERT_EQ(IrcEventToMsg("IRC_PRIVATE_MSG bot logon_now 77 \"hi there\"", m), ET_IrcEvent);
  EXPECT_STREQ(m.GetParamText(0), "bot");
  EXPECT_EQ(EventArgs::IrcEventKindOf(m), EventArgs::IRC_PRIVATE);
  EXPECT_STREQ(m.GetParamText(2), "logon_now 77 \"hi there\"");

  // The number becomes a long in slot 2, while the target "ip1" stays at the head of the text in
  // slot 3.
  ASSERT_EQ(IrcEventToMsg("IRC_ERROR_REPLY irc.test 433 ip1 Nickname is already in use", m), ET_IrcEvent);
  EXPECT_EQ(EventArgs::IrcEventKindOf(m), EventArgs::IRC_ERROR_REPLY);
  EXPECT_EQ(m.GetParamLong(2), 433);
  EXPECT_STREQ(m.GetParamText(3), "ip1 Nickname is already in use");

  // The kind is matched without regard to case, and the channel starts after its '#', which drops
  // the ':' too.
  ASSERT_EQ(IrcEventToMsg("irc_join ip1 :#room", m), ET_IrcEvent);
  EXPECT_EQ(EventArgs::IrcEventKindOf(m), EventArgs::IRC_JOIN);
  EXPECT_STREQ(m.GetParamText(2), "room");

  // Nick and channel change places: the text has the channel first, the message has the kicked
  // nick in slot 2 and the channel in slot 3.
  ASSERT_EQ(IrcEventToMsg("IRC_KICK op #room ip2 :out", m), ET_IrcEvent);
  EXPECT_STREQ(m.GetParamText(2), "ip2");
  EXPECT_STREQ(m.GetParamText(3), "room");
  EXPECT_STREQ(m.GetParamText(4), ":out");

  // Nick changes, CTCP and notices do have event texts, but no message comes of them.
  for (const char* none : {"IRC_NICK a b", "IRC_CTCP VERSION bob", "IRC_NOTICE irc.test hi", "", "OTHER x"})
    EXPECT_EQ(IrcEventToMsg(none, m), 0) << none;
}

// The message of an event text read as the text event rule reads it: the
// text split into words, the first naming the kind, the second the sender,
// the rest from the words after them.
int32_t MessageByTheWords(const char* text, Msg& m) {
  // Clearing comes before the early return, so a text of no known kind leaves an empty message
  // that can still be compared.
  m.Reset();
  WordTokenizer w;
  w.Tokenize(text, WordTokenizer::kMaxLine);
  struct Kind {
    const char* word;
    int16_t kind;
  };
  const Kind kinds[] = {{"IRC_PRIVATE_MSG", EventArgs::IRC_PRIVATE}, {"IRC_PUBLIC_MSG", EventArgs::IRC_CHANNEL_TEXT},
                        {"IRC_REPLY", EventArgs::IRC_REPLY},         {"IRC_ERROR_REPLY", EventArgs::IRC_ERROR_REPLY},
                        {"IRC_JOIN", EventArgs::IRC_JOIN},           {"IRC_PART", EventArgs::IRC_PART},
                        {"IRC_KICK", EventArgs::IRC_KICK},           {"IRC_QUIT", EventArgs::IRC_QUIT}};
  const Kind* kind = nullptr;
  for (const Kind& k : kinds)
    if (strcasecmp(w.GetWord(0), k.word) == 0) kind = &k;
  if (!kind) return 0;
  // Cuts at the first '#' only: ":#room" gives "room", "#room#two" gives "room#two", and a word
  // without '#' gives "". The result points into the word, so it is good only as long as the
  // tokenizer's words are.
  auto afterHash = [](const char* word) {
    const char* hash = std::strchr(word, '#');
    return hash ? hash + 1 : "";
  };
  m.SetCode(ET_IrcEvent);
  m.SetParamString(0, w.GetWord(1));
  m.SetParamShort(1, kind->kind);
  switch (kind->kind) {
    case EventArgs::IRC_REPLY:
      // atoi gives 0 for a word that is no number, as in "IRC_REPLY irc.test words".
      m.SetParamLong(2, std::atoi(w.GetWord(2)));
      break;
    case EventArgs::IRC_ERROR_REPLY:
      m.SetParamLong(2, std::atoi(w.GetWord(2)));
      m.SetParamString(3, w.GetRest(3));
      break;
    case EventArgs::IRC_JOIN:
    case EventArgs::IRC_PART:
      m.SetParamString(2, afterHash(w.GetWord(2)));
      break;
    case EventArgs::IRC_KICK:
      m.SetParamString(2, w.GetWord(3));
      m.SetParamString(3, afterHash(w.GetWord(2)));
      m.SetParamString(4, w.GetRest(4));
      break;
    // Private messages, channel texts and quits: everything from the third word on, with a quit's
    // ':' kept.
    default:
      m.SetParamString(2, w.GetRest(2));
  }
  return ET_IrcEvent;
}

// Code, slots and pool bytes, so two messages compare as wholes.
std::string Dump(const Msg& m) {
  std::string d = std::to_string(m.GetCode()) + " pool " + std::to_string(m.GetPoolUsed());
  for (int i = 0; i < Msg::kSlotCount; ++i) {
    const int32_t type = m.GetParamType(i);
    d += " | " + std::to_string(type) + ":" + std::to_string(m.GetParamLength(i)) + ":";
    // Built by length rather than up to the first NUL, so terminators and bytes after them count
    // in the comparison.
    if (type == Msg::kString || type == Msg::kBlock)
      d += std::string(m.GetParamText(i), m.GetParamLength(i));
    else
      d += std::to_string(m.GetParam(i));
  }
  return d;
}

TEST(IrcEventToMsg, EveryTextGivesTheMessageOfItsWords) {
  const std::string longText = "IRC_PRIVATE_MSG bot " + std::string(600, 'x');
  // The opening quote lands at offset 509 (18 characters, then 491 blanks), so a cut at 512 would
  // keep it with just two letters and lose its closing quote.
  const std::string straddling = "IRC_PUBLIC_MSG bot" + std::string(491, ' ') + "\"quoted across the cut\" after";
  const std::string longSender = "IRC_QUIT " + std::string(520, 's');
  const std::string cases[] = {
      "IRC_PRIVATE_MSG zbot start_game 18000 0 2",
      "IRC_PUBLIC_MSG ip5 chat \"nice one, well played\"",
      "irc_public_msg ip5 text",
      "IRC_PRIVATE_MSG \"bob jones\" said this",
      "IRC_PRIVATE_MSG \"bob\"tail said this",
      "IRC_PRIVATE_MSG \"unclosed sender and all",
      "IRC_PRIVATE_MSG bot \"quoted start\" then more",
      "IRC_PRIVATE_MSG bot \"unclosed text",
      "   IRC_PRIVATE_MSG    bot     spaced   out  ",
      "IRC_PRIVATE_MSG bot",
      "IRC_PRIVATE_MSG bot ",
      "IRC_PRIVATE_MSG",
      "\"IRC_PRIVATE_MSG\" bot quoted kind",
      "IRC_REPLY irc.test 255 ip1 :hi",
      "IRC_REPLY irc.test \"376\" end",
      "IRC_REPLY irc.test words",
      "IRC_REPLY irc.test",
      "IRC_ERROR_REPLY irc.test 433 ip1 Nickname is already in use",
      "IRC_JOIN ip1 :#room",
      "IRC_JOIN ip1 room",
      "IRC_PART ip1 #room#two",
      "IRC_PART ip1",
      "IRC_KICK op #room ip2 :out",
      "IRC_KICK op room",
      "IRC_QUIT ip3 :gone",
      "IRC_NICK a b",
      "IRC_CTCP VERSION bob",
      "",
      "OTHER x y",
      longText,
      straddling,
      longSender,
  };
  for (const std::string& text : cases) {
    // Both messages are new for each text, so a slot or pool byte set on one side only shows up in
    // the dumps, also where both return 0.
    Msg ours, expected;
    const int32_t code = IrcEventToMsg(text.c_str(), ours);
    EXPECT_EQ(code, MessageByTheWords(text.c_str(), expected)) << text;
    EXPECT_EQ(Dump(ours), Dump(expected)) << text;
  }
}

}  // namespace
