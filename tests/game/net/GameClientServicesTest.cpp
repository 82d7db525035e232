// The client INI, the player settings and the game clock.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "duvo/core/xClock.h"
#include "game/core/GameClientServices.h"
#include "game/startup/ClientIniSettings.h"
#include "game/startup/ReadFileVersion.h"
#include "plat/clock.h"
#include "plat/profile.h"

namespace {

// Gives each test a folder with two small INI files. The process id in its name keeps tests
// running in parallel processes from overwriting each other's files.
class ClientIniTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = std::filesystem::path(std::getenv("ZEV_BINARY_DIR")) / "test-output" / "game_net" /
             std::to_string(getpid());
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "Zant.ini") << "[GameRoom]\r\nServerPort=abc\r\n[DispatchServer]\r\nDispatchFile=/x\r\n";
    std::ofstream(folder / "OTHER.INI") << "[Client]\r\nGotoGameRoom=1\r\n";
    // The files are written with streams, past the profile functions, so their cache has to be
    // dropped or a read could return older contents.
    plat::flushProfileCache();
  }
  void TearDown() override { std::filesystem::remove_all(folder); }
  std::filesystem::path folder;
};

TEST_F(ClientIniTest, TheCommandLinesIniWinsWhenItExistsElseZantIniBesideTheLibrary) {
  GameClientServices services;
  std::string other = (folder / "OTHER.INI").string();
  services.ChooseClientIni(("host.exe " + other).c_str(), folder.c_str());
  EXPECT_EQ(std::string(services.GetClientIniPath()), other);
  EXPECT_EQ(services.ReadIniInt("Client", "GotoGameRoom", 0), 1);
  // The file named on the command line does not exist, so the choice falls back to Zant.ini in the
  // folder passed as the second argument.
  services.ChooseClientIni(("host.exe " + (folder / "missing.ini").string()).c_str(), folder.c_str());
  EXPECT_EQ(std::string(services.GetClientIniPath()), (folder / "Zant.ini").string());
  // A key that is present but not a number reads as 0, here "abc"; the default of 7 is returned
  // only when the key is missing.
  EXPECT_EQ(services.ReadIniInt("GameRoom", "ServerPort", 7), 0);
  EXPECT_EQ(services.ReadIniInt("GameRoom", "Missing", 7), 7);
  EXPECT_EQ(services.ReadIniInt("DispatchServer", "HTTPServerPort", 80), 80);
  EXPECT_EQ(services.ReadIniString("DispatchServer", "DispatchFile", "d"), "/x");
}

TEST_F(ClientIniTest, EveryKeyHasItsDefaultAndTheFixedRoomFillsARecord) {
  GameClientServices services;
  services.SetClientIniPath((folder / "Zant.ini").string());
  // Replaces the fixture's Zant.ini. The dispatch keys and the product id are now absent and must
  // come from the defaults, while the room keys fill the gameRoom record.
  std::ofstream(folder / "Zant.ini") << "[GameRoom]\r\nServerName=127.0.0.1\r\nServerPort=6667\r\nChannelName=room\r\n"
                                        "ZoroZizNickname=zbot\r\n[Client]\r\nGotoGameRoom=1\r\n";
  plat::flushProfileCache();
  ClientIniSettings s = ReadClientIniSettings(services);
  EXPECT_EQ(s.dispatchPort, 80);
  EXPECT_EQ(s.dispatchFile, ClientIniSettings::kDefaultDispatchFile);
  EXPECT_EQ(s.productId, "ZNT");
  EXPECT_EQ(s.gotoGameRoom, 1);
  EXPECT_EQ(s.noSoundSupport, 0);
  EXPECT_STREQ(s.gameRoom.serverName, "127.0.0.1");
  EXPECT_EQ(s.gameRoom.port, 6667);
  EXPECT_STREQ(s.gameRoom.channelName, "room");
  EXPECT_STREQ(s.gameRoom.botNick, "zbot");
  EXPECT_EQ(s.listServerPort, 0);
}

TEST_F(ClientIniTest, EachPlayerHasASectionOfHisOwn) {
  GameClientServices services;
  services.SetClientIniPath((folder / "Zant.ini").string());
  services.SetNickname("Ann");
  services.SetPlayerSettingInt("Volume", 5);
  services.SetNickname("Ben");
  EXPECT_EQ(services.PlayerSettingsSection(), "Settings for Ben");
  // Ann's 5 is stored in a section named after her, so Ben gets the default of 3. Switching back
  // to Ann finds the 5 again.
  EXPECT_EQ(services.GetPlayerSettingInt("Volume", 3), 3);
  services.SetNickname("Ann");
  EXPECT_EQ(services.GetPlayerSettingInt("Volume", 3), 5);
  EXPECT_EQ(services.ReadInstallerOriginId(), "err");
}

TEST(GameClock, SecondsRoundUpAndSurviveTheTickWrap) {
  // Static, so that the lambda without captures given as the tick source can read it; the test
  // moves time by assigning to it.
  static uint32_t now = 0;
  xSetTickSource([] { return now; });
  xResetMilliseconds();
  GameClientServices services;
  struct Case {
    // Milliseconds since the start and the seconds expected for them. A started second counts as
    // whole: 2000 gives 2, but 2001 already gives 3.
    uint32_t after;
    uint32_t seconds;
  } cases[] = {{0, 0}, {1500, 2}, {2000, 2}, {2001, 3}};
  // The clock measures from its start and not from tick 0, so starting at any of these ticks and
  // reading at once gives 0.
  for (const Case& c : cases) {
    now = c.after;
    services.StartClock();
    now = c.after;  // read at once: 0
    EXPECT_EQ(services.GetClockSeconds(), 0u);
  }
  now = 0;
  services.StartClock();
  for (const Case& c : cases) {
    now = c.after;
    EXPECT_EQ(services.GetClockSeconds(), c.seconds) << c.after;
  }
  // Started just before the 32-bit wrap: 3 s later is still 3 s.
  now = 0xFFFFF000u;
  services.StartClock();
  now = 0xFFFFF000u + 3000u;
  EXPECT_EQ(services.GetClockSeconds(), 3u);
  // The tick source is set outside the fixture's reach and outlives this test, so it is removed at
  // the end.
  xSetTickSource(nullptr);
}

TEST(ReadFileVersionTest, AMissingFileGivesZeroAndEmptyTexts) {
  // Filled with values other than the expected ones, so the zeros and empty texts below prove that
  // the call writes its outputs even when the file cannot be found.
  int major = 9, minor = 9, build = 9, revision = 9;
  char description[8] = "x", comments[8] = "x", special[8] = "x";
  EXPECT_EQ(ReadFileVersion("/no/such/file.dll", &major, &minor, &build, &revision, description, sizeof description,
                            comments, sizeof comments, special, sizeof special),
            0);
  EXPECT_EQ(major + minor + build + revision, 0);
  EXPECT_STREQ(description, "");
  EXPECT_STREQ(special, "");
}

}  // namespace
