// The IRC client against real servers on the loopback: InspIRCd and ngircd.
#include <chrono>
#include <cstring>
#include <functional>
#include <vector>
#include <filesystem>
#include <string>

#include "BotIrcConnection.h"
#include "IrcServerFixture.h"
#include "NetTestSupport.h"
#include "duvo/core/EventArgs.h"
#include "game/net/IrcClient.h"
#include "plat/socket.h"

namespace {

class LiveIrcTest : public ::testing::TestWithParam<IrcServer::Kind> {
 protected:
  void SetUp() override {
    plat::setLocalIPv4Override(plat::inetAddress("127.0.0.1"));
    std::string error;
    if (!first.Start(GetParam(), PrivateFolder(Name() + "-a"), &error)) GTEST_SKIP() << error;
    ASSERT_TRUE(second.Start(GetParam(), PrivateFolder(Name() + "-b"), &error)) << error;
    IrcLoginRecord login = {};
    std::strcpy(login.userName, "UnknownUser");
    std::strcpy(login.realName, "UnknownReal");
    client = new IrcClient(&parent);
    client->Open(login);
  }
  void TearDown() override {
    delete client;
    first.Stop();
    second.Stop();
    // Logs stay behind only for a failure.
    if (!HasFailure()) {
      if (!first.Folder().empty()) std::filesystem::remove_all(first.Folder());
      if (!second.Folder().empty()) std::filesystem::remove_all(second.Folder());
    }
    plat::setLocalIPv4Override(0);
  }
  std::string Name() { return GetParam() == IrcServer::kInspIRCd ? "inspircd" : "ngircd"; }
  // Runs steps until the parent has handled `code` (counted from `seen`).
  bool WaitFor(int32_t code, size_t seen = 0) {
    int16_t raised = 0;
    bool ok = RunUntil(
        [&] {
          if (raised) return true;
          for (size_t i = seen; i < parent.received.size(); ++i)
            if (parent.received[i].GetCode() == code) return true;
          return false;
        },
        [&] { raised = Raised([&] { parent.execute(); }); }, 20000);
    EXPECT_EQ(raised, 0);
    return ok && raised == 0;
  }
  void Post(Msg m) { parent.PostEvent(client, m); }

  Recorder parent;
  IrcClient* client = nullptr;
  IrcServer first;
  IrcServer second;
};

TEST_P(LiveIrcTest, ConnectRegisterJoinPartMoveToAnotherServerAndQuit) {
  Post(Msg(ET_Start));
  ASSERT_TRUE(WaitFor(ET_Started));
  // The default nickname is the 12-character "ip" name of 127.0.0.1.
  EXPECT_STREQ(client->GetNick(), "ip2130706433");

  Post(EventArgs::MakeIrcJoin("127.0.0.1", first.Port(), "room"));
  ASSERT_TRUE(WaitFor(ET_IrcJoined));
  EXPECT_TRUE(parent.Has(ET_IrcRegistered));

  size_t seen = parent.received.size();
  Post(Msg(ET_IrcPart));
  ASSERT_TRUE(WaitFor(ET_IrcParted, seen));
  EXPECT_EQ(client->GetState(), IrcClient::kRegistered);

  seen = parent.received.size();
  Post(EventArgs::MakeIrcJoin("127.0.0.1", first.Port(), "lobby"));
  ASSERT_TRUE(WaitFor(ET_IrcJoined, seen));

  // Another server: part, quit, connect, register and join.
  seen = parent.received.size();
  Post(EventArgs::MakeIrcJoin("127.0.0.1", second.Port(), "room"));
  ASSERT_TRUE(WaitFor(ET_IrcJoined, seen));
  EXPECT_EQ(client->GetLogin().port, second.Port());
  bool closed = false;
  for (size_t i = seen; i < parent.received.size(); ++i) closed |= parent.received[i].GetCode() == ET_IrcClosed;
  EXPECT_TRUE(closed);

  seen = parent.received.size();
  Post(Msg(ET_Stop));
  ASSERT_TRUE(WaitFor(ET_Stopped, seen));
  EXPECT_EQ(client->GetState(), IrcClient::kStopped);
}

// A client given up while it is in a channel (the game rebuilding its
// objects after a lost server) says QUIT before its connection goes: the
// others see it quit with its own words, not the server's for a dropped
// connection.
TEST_P(LiveIrcTest, AClientGivenUpInAChannelQuitsBeforeItsConnectionGoes) {
  Post(Msg(ET_Start));
  ASSERT_TRUE(WaitFor(ET_Started));
  Post(EventArgs::MakeIrcJoin("127.0.0.1", first.Port(), "room"));
  ASSERT_TRUE(WaitFor(ET_IrcJoined));
  bot::BotIrcConnection watcher;
  ASSERT_TRUE(watcher.Connect("127.0.0.1", first.Port()));
  watcher.Send("NICK watcher");
  watcher.Send("USER watcher * * :watcher");
  std::string quit;
  auto readUntil = [&](const std::function<bool(const bot::IrcLine&)>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
      std::vector<std::string> lines;
      if (!watcher.Poll(20, &lines)) return false;
      for (const std::string& l : lines) {
        const bot::IrcLine line = bot::ParseIrcLine(l);
        if (line.command == "001") watcher.Send("JOIN #room");
        if (done(line)) return true;
      }
      parent.execute();
    }
    return false;
  };
  ASSERT_TRUE(readUntil([](const bot::IrcLine& line) { return line.command == "366"; })) << "the watcher's join";
  const std::string nick = client->GetNick();
  delete client;
  client = nullptr;
  ASSERT_TRUE(readUntil([&](const bot::IrcLine& line) {
    if (line.command != "QUIT" || line.prefixNick != nick) return false;
    quit = line.params.empty() ? "" : line.params.back();
    return true;
  })) << "no QUIT of " << nick;
  // A dropped connection is told as the server's own words about it.
  for (const char* dropped : {"Connection closed", "Client closed connection"})
    EXPECT_EQ(quit.find(dropped), std::string::npos) << quit;
}

INSTANTIATE_TEST_SUITE_P(Servers, LiveIrcTest, ::testing::Values(IrcServer::kInspIRCd, IrcServer::kNgircd),
                         [](const auto& info) { return info.param == IrcServer::kInspIRCd ? "InspIRCd" : "ngircd"; });

}  // namespace
