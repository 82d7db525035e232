#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "duvo/core/xErrorCodes.h"
#include "support/ContentServer.h"
#include "support/HttpPeers.h"
#include "support/SteppedClock.h"
#include "support/UpdateRig.h"

namespace {

namespace fs = std::filesystem;

class DispatchClientTest : public ::testing::Test {
 protected:
  // Runs until the dispatch information arrives or a code is raised.
  int16_t run() { return rig.runUntil([&] { return rig.root.count(ET_DispatchDone) > 0; }); }
  bool localFileLeft() const { return fs::exists(rig.game.file("Dispatch.ini")); }

  UpdateRig rig{"dispatch-client"};
};

TEST_F(DispatchClientTest, ReadsTheTestbedsDispatchFile) {
  ContentServer content("dispatch-content");
  ASSERT_TRUE(content.ready());
  // The update script is not part of this test.
  rig.root.onMessage = nullptr;
  rig.requestDispatch(content.port());
  ASSERT_EQ(run(), 0);
  const DispatchInfo& info = rig.dispatch->GetDispatchInfo();
  EXPECT_EQ(EventArgs::PointerArg(*rig.root.last(ET_DispatchDone), 0), &info);
  EXPECT_EQ(info.showId, "ZNT");
  EXPECT_EQ(info.updateScriptPath, "zantor/update/UpdateScript.ini");
  ASSERT_EQ(info.contentServerCount, 1);
  EXPECT_EQ(info.contentServers[0].host, "127.0.0.1");
  EXPECT_EQ(info.contentServers[0].port, content.port());
  ASSERT_EQ(info.gameListServerCount, 1);
  EXPECT_STREQ(info.gameListServers[0].serverName, "127.0.0.1");
  EXPECT_EQ(info.gameListServers[0].port, 6667);
  // The lobby's channel as the IRC client joins it ("JOIN #" + name).
  EXPECT_EQ(info.gameListServers[0].channelName, "lobby");
  EXPECT_EQ(info.gameListServers[0].botNickname, "zbot");
  EXPECT_FALSE(localFileLeft());
  EXPECT_EQ(rig.dispatch->GetTransfer()->GetServiceCount(), 0);
  // What the dialog shows, from the library's string table.
  EXPECT_EQ(progress_probe::text(PROGRESS_ITEM_STATUS), "Contacting Dispatch Server");
  EXPECT_EQ(progress_probe::text(PROGRESS_ITEM_DETAIL), "Processing dispatch information...");
  EXPECT_EQ(progress_probe::text(PROGRESS_ITEM_REMAINING), "Done");
  EXPECT_EQ(progress_probe::barPosition(), 100);
  // The default path begins with "/": two slashes in the request line.
  EXPECT_NE(content.accessLog().find("GET //zantor/dispatch/client/Dispatch.ini HTTP/1.0"), std::string::npos);
}

TEST_F(DispatchClientTest, TheClientIniOverridesTheFirstGameListServer) {
  ContentServer content("dispatch-overrides");
  ASSERT_TRUE(content.ready());
  writeIni(rig.game, "Zant.ini", "[GameListServer]\r\nServerPort=7000\r\nServerName=irc.local\r\nServerPassword=\r\n");
  rig.root.onMessage = nullptr;
  rig.requestDispatch(content.port());
  ASSERT_EQ(run(), 0);
  const GameListServerInfo& irc = rig.dispatch->GetDispatchInfo().gameListServers[0];
  EXPECT_STREQ(irc.serverName, "irc.local");
  EXPECT_EQ(irc.port, 7000);
  EXPECT_EQ(irc.channelName, "lobby");
}

// A file the game cannot use ends the start with 30 and is not left behind.
TEST_F(DispatchClientTest, ARefusedFileRaisesThirtyAndIsDeleted) {
  httppeers::Nginx nginx("dispatch-refused");
  ASSERT_TRUE(nginx.ready());
  nginx.put("Dispatch.ini",
            "[Dispatch File]\r\nFile Version=1.0.0\r\nShow ID=ZNT\r\nContent Server Section=C\r\n"
            "Game List Server Section=G\r\n[C 1]\r\nHTTP Server Name=127.0.0.1\r\n");
  nginx.put("Old.ini", "[Dispatch File]\r\nFile Version=1.0.0.0\r\nShow ID=ZNT\r\n");
  for (const char* path : {"Dispatch.ini", "Old.ini"}) {
    UpdateRig rig2(std::string("dispatch-refused-") + path);
    rig2.requestDispatch(nginx.port(), path);
    EXPECT_EQ(rig2.runUntil([&] { return rig2.root.count(ET_DispatchDone) > 0; }), ERR_DISPATCH) << path;
    EXPECT_FALSE(fs::exists(rig2.game.file("Dispatch.ini"))) << path;
    EXPECT_EQ(rig2.root.count(ET_DispatchDone), 0) << path;
  }
}

TEST_F(DispatchClientTest, ADownloadErrorRaisesThirty) {
  httppeers::Nginx nginx("dispatch-missing");
  ASSERT_TRUE(nginx.ready());
  rig.requestDispatch(nginx.port(), "no/such/Dispatch.ini");
  EXPECT_EQ(run(), ERR_DISPATCH);
  EXPECT_FALSE(localFileLeft());
}

// Nothing starts the download within 120 s: the dispatch client's own timer.
TEST_F(DispatchClientTest, NoStartWithinTwoMinutesRaisesThirty) {
  SteppedClock clock;
  rig.requestDispatch(zevtest::FreeLoopbackPort());
  ASSERT_EQ(xGuard([&] { rig.root.execute(); }), 0);
  clock.step(119999);
  ASSERT_EQ(xGuard([&] { rig.root.execute(); }), 0);
  ASSERT_EQ(xGuard([&] { rig.root.execute(); }), 0);
  clock.step(2);  // the timer fires once its deadline lies in the past
  int16_t code = xGuard([&] { rig.root.execute(); });
  if (code == 0) code = xGuard([&] { rig.root.execute(); });
  EXPECT_EQ(code, ERR_DISPATCH);
}

}  // namespace
