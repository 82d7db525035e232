// The IRC client against real servers on the loopback: InspIRCd and ngircd.
#include <cstring>
#include <filesystem>
#include <string>

#include "IrcServerFixture.h"
#include "NetTestSupport.h"
#include "duvo/core/EventArgs.h"
#include "game/IrcClient.h"
#include "plat/socket.h"

namespace {

// Each test gets two servers of the same kind, so that a client can move from one to the other,
// and a Recorder as the client's parent that keeps the events it receives.
class LiveIrcTest : public ::testing::TestWithParam<IrcServer::Kind> {
 protected:
  void SetUp() override {
    // Fixes the address behind the default nickname, so it has to come before the client is
    // opened: 127 * 2^24 + 1 = 2130706433.
    plat::setLocalIPv4Override(plat::inetAddress("127.0.0.1"));
    std::string error;
    // A first server that will not start skips the test, but after that a second one that will not
    // start is a failure.
    if (!first.Start(GetParam(), PrivateFolder(Name() + "-a"), &error)) GTEST_SKIP() << error;
    ASSERT_TRUE(second.Start(GetParam(), PrivateFolder(Name() + "-b"), &error)) << error;
    IrcLoginRecord login = {};
    std::strcpy(login.userName, "UnknownUser");
    std::strcpy(login.realName, "UnknownReal");
    client = new IrcClient(&parent);
    client->Open(login);
  }
  void TearDown() override {
    // TearDown also runs after a skip, when client is still null and delete does nothing.
    // Otherwise the client goes while its parent and both servers still exist.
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
          // A raised code ends the wait at once instead of using up the time limit; the return
          // below then turns it into false.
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

  // Taken before the post, so that only events answering this step count.
  size_t seen = parent.received.size();
  Post(Msg(ET_IrcPart));
  ASSERT_TRUE(WaitFor(ET_IrcParted, seen));
  // Parting leaves the connection registered, ready for the next join on the same server.
  EXPECT_EQ(client->GetState(), IrcClient::kRegistered);

  seen = parent.received.size();
  Post(EventArgs::MakeIrcJoin("127.0.0.1", first.Port(), "lobby"));
  ASSERT_TRUE(WaitFor(ET_IrcJoined, seen));

  // Another server: part, quit, connect, register and join.
  seen = parent.received.size();
  Post(EventArgs::MakeIrcJoin("127.0.0.1", second.Port(), "room"));
  ASSERT_TRUE(WaitFor(ET_IrcJoined, seen));
  EXPECT_EQ(client->GetLogin().port, second.Port());
  // WaitFor returns on the join, so the close of the old connection is looked for among the events
  // received since the post.
  bool closed = false;
  for (size_t i = seen; i < parent.received.size(); ++i) closed |= parent.received[i].GetCode() == ET_IrcClosed;
  EXPECT_TRUE(closed);

  seen = parent.received.size();
  Post(Msg(ET_Stop));
  ASSERT_TRUE(WaitFor(ET_Stopped, seen));
  EXPECT_EQ(client->GetState(), IrcClient::kStopped);
}

INSTANTIATE_TEST_SUITE_P(Servers, LiveIrcTest, ::testing::Values(IrcServer::kInspIRCd, IrcServer::kNgircd),
                         [](const auto& info) { return info.param == IrcServer::kInspIRCd ? "InspIRCd" : "ngircd"; });

}  // namespace
