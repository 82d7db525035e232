// Line assembly, the PING answer and the send queue of LineConnection over a
// scripted socket.
#include <memory>
#include <string>
#include <vector>

#include "NetTestSupport.h"
#include "duvo/core/xErrorCodes.h"
#include "game/net/IrcLineConnection.h"
#include "game/net/LineConnection.h"
#include "game/net/XSockLineTransport.h"

namespace {

class LineConnectionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallScriptedTransport();
    connection.Startup();
    connection.Connect("127.0.0.1", 6667);
    socket = ScriptedTransport::last;
    socket->Connected();
  }
  void TearDown() override {
    SetLineTransportFactory(nullptr);
    PendingSocketError = 0;
  }
  std::vector<std::string> ReadAll() {
    std::vector<std::string> lines;
    char buffer[600];
    while (connection.ReadLine(buffer, sizeof buffer)) lines.emplace_back(buffer);
    return lines;
  }
  LineConnection connection;
  ScriptedTransport* socket = nullptr;
};

// Without a test's own transport, line connections run on the socket layer.
TEST(LineTransportFactory, TheSocketTransportIsTheDefault) {
  SetLineTransportFactory(nullptr);
  std::unique_ptr<LineTransport> transport(MakeLineTransport());
  EXPECT_NE(dynamic_cast<XSockLineTransport*>(transport.get()), nullptr);
  InstallScriptedTransport();
  transport.reset(MakeLineTransport());
  EXPECT_NE(dynamic_cast<ScriptedTransport*>(transport.get()), nullptr);
  SetLineTransportFactory(nullptr);
  transport.reset(MakeLineTransport());
  EXPECT_NE(dynamic_cast<XSockLineTransport*>(transport.get()), nullptr);
}

TEST_F(LineConnectionTest, EveryLineEndingEndsALineAndNoEmptyLinesAppear) {
  struct Case {
    const char* bytes;
    std::vector<std::string> lines;
  } cases[] = {
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\nb\n", {"a", "b"}},
      {"a\rb\r", {"a", "b"}},
      {"a\n\rb\n\r", {"a", "b"}},
      {"\r\n\r\n\n\ra\r\n\r\n", {"a"}},
      {"partial", {}},
  };
  for (const Case& c : cases) {
    socket->Deliver(c.bytes);
    EXPECT_EQ(ReadAll(), c.lines) << c.bytes;
  }
  // The partial line above completes with the next bytes.
  socket->Deliver(" end\n");
  EXPECT_EQ(ReadAll(), std::vector<std::string>{"partial end"});
}

TEST_F(LineConnectionTest, LineSplitAcrossReceivesIsJoined) {
  std::string line = ":server 001 nick :Welcome\r\n";
  for (char c : line) socket->Deliver(std::string(1, c));
  EXPECT_EQ(ReadAll(), std::vector<std::string>{":server 001 nick :Welcome"});
}

// Lines about the line-end scan's 16-byte steps, with every kind of end,
// delivered in two receives split at every offset (a line's bytes, its end
// and the next line's start each on either side): each line comes out
// whole, with its length known, and the next one after it.
TEST_F(LineConnectionTest, LinesOfEveryLengthSplitAnywhereComeOutWholeWithTheirLength) {
  for (size_t length : {1u, 15u, 16u, 17u, 31u, 32u, 33u, 70u, 512u}) {
    for (const char* end : {"\r\n", "\n", "\r", "\n\r\n\r"}) {
      std::string line;
      for (size_t i = 0; i < length; ++i) line += static_cast<char>('a' + i % 26);
      const std::string bytes = line + end + "next" + end;
      const size_t lastSplit = length > 40 ? 40 : bytes.size();
      for (size_t split = 0; split <= bytes.size(); split += split < lastSplit ? 1 : 37) {
        // Read after both receives (every line whole in the queue), or also
        // between them (a line begun in the first is joined with the second).
        for (bool readBetween : {false, true}) {
          std::vector<std::pair<std::string, size_t>> got;
          const char* taken = nullptr;
          socket->Deliver(bytes.substr(0, split));
          if (readBetween)
            while (connection.GetLine(&taken)) got.emplace_back(taken, connection.LineLength(taken));
          socket->Deliver(bytes.substr(split));
          while (connection.GetLine(&taken)) got.emplace_back(taken, connection.LineLength(taken));
          const std::vector<std::pair<std::string, size_t>> expected = {{line, length}, {"next", 4}};
          EXPECT_EQ(got, expected) << length << " split at " << split << (readBetween ? ", read between" : "");
        }
      }
    }
  }
}

// A line may hold 0 bytes; read as a text it ends at the first, wherever
// the receives split it, and the line goes on to its end all the same.
TEST_F(LineConnectionTest, AZeroByteEndsTheLinesTextButNotTheLine) {
  const std::string line = std::string(":a!b@c PRIVMSG #room :chat \"hi\"") + '\0' + " more" + '\0' + " end";
  const size_t text = line.find('\0');
  for (size_t split : {size_t{0}, size_t{5}, text, text + 1, text + 3, line.size()}) {
    // Read after both receives, or also between them (the line is then put
    // together from both).
    for (bool readBetween : {false, true}) {
      const char* taken = nullptr;
      socket->Deliver(line.substr(0, split));
      if (readBetween) ASSERT_FALSE(connection.GetLine(&taken)) << split;
      socket->Deliver(line.substr(split) + "\r\nnext\r\n");
      ASSERT_TRUE(connection.GetLine(&taken)) << split;
      EXPECT_EQ(connection.LineLength(taken), text) << split;
      EXPECT_EQ(std::string(taken, text), line.substr(0, text)) << split;
      ASSERT_TRUE(connection.GetLine(&taken)) << split;
      EXPECT_STREQ(taken, "next");
      EXPECT_EQ(connection.LineLength(taken), 4u);
    }
  }
}

TEST_F(LineConnectionTest, A512CharacterLineIsAcceptedAnd513RaisesUnreachable) {
  std::string longest(512, 'x');
  socket->Deliver(longest + "\n");
  char buffer[600];
  EXPECT_EQ(Raised([&] { EXPECT_TRUE(connection.ReadLine(buffer, sizeof buffer)); }), 0);
  EXPECT_EQ(std::string(buffer), longest);

  socket->Deliver(std::string(513, 'y') + "\nnext\n");
  EXPECT_EQ(Raised([&] { connection.ReadLine(buffer, sizeof buffer); }), ERR_IRC_UNREACHABLE);
}

TEST_F(LineConnectionTest, PingIsAnsweredWithItsSecondWordAndWithoutOne) {
  socket->Deliver("PING :irc.test\r\nPING\r\n");
  ReadAll();
  EXPECT_EQ(socket->TakeLines(), (std::vector<std::string>{"PONG :irc.test", "PONG "}));
}

TEST_F(LineConnectionTest, SentLinesEndWithOneLineFeedAndAreCutTo511) {
  connection.SendFormatted("NICK %s", "abc");
  connection.SendFormatted("%s", std::string(600, 'z').c_str());
  EXPECT_EQ(socket->sent.substr(0, 9), "NICK abc\n");
  EXPECT_EQ(socket->sent.size(), 9u + 512u);
  EXPECT_EQ(socket->sent.back(), '\n');
}

TEST_F(LineConnectionTest, PartialSendsKeepTheRestInOrderForTheNextWritableNotice) {
  socket->sendLimit = 3;
  connection.SendText("abcdefgh");
  EXPECT_EQ(socket->sent, "abc");
  socket->sendLimit = 0;  // would block
  socket->sink_->OnSocketEvent(1, LINE_EVENT_WRITE, 0);
  EXPECT_EQ(socket->sent, "abc");
  socket->sendLimit = -1;
  socket->sink_->OnSocketEvent(1, LINE_EVENT_WRITE, 0);
  EXPECT_EQ(socket->sent, "abcdefgh");
}

TEST_F(LineConnectionTest, FailedNoticesWaitAsPendingErrorForThePoll) {
  socket->sink_->OnSocketEvent(1, LINE_EVENT_READ, 10054);
  EXPECT_EQ(PendingSocketError, ERR_IRC_UNREACHABLE);
  EXPECT_EQ(Raised([&] { connection.TakeError(); }), ERR_IRC_UNREACHABLE);
  EXPECT_EQ(PendingSocketError, 0);
}

TEST_F(LineConnectionTest, PeerCloseDropsTheConnection) {
  socket->PeerClosed();
  EXPECT_FALSE(connection.IsConnected());
  EXPECT_FALSE(socket->open);
}

}  // namespace
