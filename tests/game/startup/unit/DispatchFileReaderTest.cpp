/*
 * Writes small dispatch INI texts into a scratch folder, reads them back through ReadDispatchFile
 * and checks the outcome and the DispatchInfo it fills. The free functions each build one section,
 * and a test joins them in the order and number it needs. The fixture's read() puts the text on
 * disk and parses it into one shared record, so expectations after a call describe the latest
 * read. Client INI settings are empty unless a test passes its own.
 */
#include <gtest/gtest.h>

#include <string>

#include "game/startup/ClientIniSettings.h"
#include "game/startup/DispatchFileReader.h"
#include "support/IniFile.h"
#include "support/IoTestFolder.h"

namespace {

const VersionNumber kFormat(1, 0, 0, VersionNumber::kUnset);

// The last two values match the section names that content() and gameList() put before their
// numbers, so keep them in step.
std::string header(const std::string& version = "1.0.0", const std::string& show = "ZNT") {
  return "[Dispatch File]\r\nFile Version=" + version + "\r\nShow ID=" + show +
         "\r\nShow Name=Zantor\r\nKEM Update Script Server Path=/zantor/update/UpdateScript.ini\r\n"
         "Content Server Section=Content Server\r\nGame List Server Section=Game List Server\r\n";
}

// An empty host falls back to "content<n>.test", so this cannot produce a section without a host.
// An empty port leaves the whole line out instead of writing an empty value.
std::string content(int n, const std::string& host = "", const std::string& port = "8080") {
  std::string s = "[Content Server " + std::to_string(n) + "]\r\nHTTP Server Name=" +
                  (host.empty() ? "content" + std::to_string(n) + ".test" : host) + "\r\n";
  if (!port.empty()) s += "HTTP Server Port=" + port + "\r\n";
  return s;
}

// Passing `extra` replaces all the default lines, so a test must spell out every key it still
// wants. The server name is written in any case.
std::string gameList(int n, const std::string& extra = "IRC Server Port=6668\r\nIRC Server Password=pw\r\n"
                                                       "IRC Channel Name=#lobby\r\nIRC Channel Password=cpw\r\n"
                                                       "IRC Bot Nickname=zbot\r\n") {
  return "[Game List Server " + std::to_string(n) + "]\r\nIRC Server Name=irc" + std::to_string(n) + ".test\r\n" +
         extra;
}

class DispatchFile : public ::testing::Test {
 protected:
  // Each call overwrites the same Dispatch.ini and reuses `info`, so a test with several reads
  // also relies on the reader replacing the earlier lists.
  bool read(const std::string& text, const ClientIniSettings& ini = ClientIniSettings()) {
    writeIni(folder, "Dispatch.ini", text);
    return ReadDispatchFile(xFileSpec(folder.file("Dispatch.ini").c_str()), kFormat, "ZNT", ini, info);
  }
  IoTestFolder folder{"dispatch-reader"};
  DispatchInfo info;
};

TEST_F(DispatchFile, ReadsTheHeaderAndBothServerLists) {
  ASSERT_TRUE(read(header() + content(1) + content(2, "10.0.0.2", "81") + gameList(1)));
  EXPECT_STREQ(info.fileVersion.Format(), "1.0.0");
  EXPECT_EQ(info.showId, "ZNT");
  EXPECT_EQ(info.showName, "Zantor");
  EXPECT_EQ(info.updateScriptPath, "/zantor/update/UpdateScript.ini");
  ASSERT_EQ(info.contentServerCount, 2);
  EXPECT_EQ(info.contentServers[0].host, "content1.test");
  EXPECT_EQ(info.contentServers[0].port, 8080);
  EXPECT_EQ(info.contentServers[1].host, "10.0.0.2");
  EXPECT_EQ(info.contentServers[1].port, 81);
  ASSERT_EQ(info.gameListServerCount, 1);
  const GameListServerInfo& irc = info.gameListServers[0];
  // Server name and password are compared as C strings, by their text; a plain EXPECT_EQ could
  // compare addresses.
  EXPECT_STREQ(irc.serverName, "irc1.test");
  EXPECT_EQ(irc.port, 6668);
  EXPECT_STREQ(irc.password, "pw");
  EXPECT_EQ(irc.channelName, "#lobby");
  EXPECT_EQ(irc.channelPassword, "cpw");
  EXPECT_EQ(irc.botNickname, "zbot");
}

// The format version must be exactly 1.0.0; the product code exactly "ZNT".
TEST_F(DispatchFile, RefusesOtherFormatsAndProducts) {
  struct Case {
    std::string version, show;
    bool accepted;
  };
  // "1.0" passes because a missing third part counts as 0, but a fourth part, even 0 or a
  // wildcard, makes the version differ.
  const Case cases[] = {
      {"1.0.0", "ZNT", true},   {"1.0.0.0", "ZNT", false}, {"1.0.0.*", "ZNT", false},
      {"1.0", "ZNT", true},     {"1.0.1", "ZNT", false},   {"", "ZNT", false},
      {"1.0.0", "znt", false},  {"1.0.0", "ZNTX", false},  {"1.0.0", "", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(read(header(c.version, c.show) + content(1) + gameList(1)), c.accepted) << c.version << " " << c.show;
  EXPECT_FALSE(read(content(1) + gameList(1))) << "no header at all";
}

TEST_F(DispatchFile, AGapEndsAListAndTenIsTheMost) {
  // Content sections 1, 2 and 4 give two servers because 3 is missing; game list sections 1 and 3
  // give one.
  ASSERT_TRUE(read(header() + content(1) + content(2) + content(4) + gameList(1) + gameList(3)));
  EXPECT_EQ(info.contentServerCount, 2);
  EXPECT_EQ(info.gameListServerCount, 1);
  std::string many = header();
  // Twelve of each are written and ten kept, so index 9 holds "content10.test".
  for (int n = 1; n <= 12; ++n) many += content(n) + gameList(n);
  ASSERT_TRUE(read(many));
  EXPECT_EQ(info.contentServerCount, 10);
  EXPECT_EQ(info.gameListServerCount, 10);
  EXPECT_EQ(info.contentServers[9].host, "content10.test");
}

TEST_F(DispatchFile, NeedsAContentAndAGameListServer) {
  EXPECT_FALSE(read(header() + content(1)));
  EXPECT_FALSE(read(header() + gameList(1)));
}

// Missing ports are the protocols' own ports, missing passwords empty.
TEST_F(DispatchFile, MissingPortsAndPasswordsHaveSensibleValues) {
  ASSERT_TRUE(read(header() + content(1, "", "") + gameList(1, "IRC Channel Name=#lobby\r\nIRC Bot Nickname=zbot\r\n")));
  EXPECT_EQ(info.contentServers[0].port, 80);
  EXPECT_EQ(info.gameListServers[0].port, 6667);
  EXPECT_STREQ(info.gameListServers[0].password, "");
  EXPECT_EQ(info.gameListServers[0].channelPassword, "");
}

// An entry without its channel or bot would leave the player waiting for a
// bot that never answers.
TEST_F(DispatchFile, EntriesWithoutChannelOrBotAreDropped) {
  const std::string noBot = "IRC Channel Name=#lobby\r\n";
  const std::string noChannel = "IRC Bot Nickname=zbot\r\n";
  const std::string emptyChannel = "IRC Channel Name=\r\nIRC Bot Nickname=zbot\r\n";
  // Entries 1, 3 and 4 are dropped and 2 and 5 move up to indexes 0 and 1. Unlike a gap in the
  // numbering, a dropped entry does not end the list, and an empty channel counts as a missing
  // one.
  ASSERT_TRUE(read(header() + content(1) + gameList(1, noBot) + gameList(2) + gameList(3, noChannel) +
                   gameList(4, emptyChannel) + gameList(5)));
  ASSERT_EQ(info.gameListServerCount, 2);
  EXPECT_STREQ(info.gameListServers[0].serverName, "irc2.test");
  EXPECT_STREQ(info.gameListServers[1].serverName, "irc5.test");
  EXPECT_FALSE(read(header() + content(1) + gameList(1, noBot) + gameList(2, noChannel))) << "none left";
  ClientIniSettings ini;
  ini.listBotNick = "inibot";
  ASSERT_TRUE(read(header() + content(1) + gameList(1, noBot), ini)) << "the client INI may supply the bot";
  EXPECT_EQ(info.gameListServers[0].botNickname, "inibot");
}

TEST_F(DispatchFile, ClientIniOverridesTheFirstGameListServer) {
  ClientIniSettings ini;
  // Longer than the record keeps: of 80 characters the first 63 come back.
  ini.listServerName = std::string(80, 'h').c_str();
  ini.listServerPort = 0;
  ini.listChannelName = "#ini";
  ASSERT_TRUE(read(header() + content(1) + gameList(1) + gameList(2), ini));
  EXPECT_EQ(std::string(info.gameListServers[0].serverName), std::string(63, 'h'));
  EXPECT_EQ(info.gameListServers[0].port, 6668) << "port 0 keeps the file's";
  EXPECT_EQ(info.gameListServers[0].channelName, "#ini");
  EXPECT_EQ(info.gameListServers[0].botNickname, "zbot");
  // The overrides stop at index 0; the second server keeps what the file says.
  EXPECT_STREQ(info.gameListServers[1].serverName, "irc2.test");
  EXPECT_EQ(info.gameListServers[1].channelName, "#lobby");
  // `ini` still carries the long name and "#ini" from above; this read adds a non-zero port and a
  // password, which replace the file's 6668 and "pw".
  ini.listServerPort = 7000;
  ini.listServerPassword = "secret";
  ASSERT_TRUE(read(header() + content(1) + gameList(1), ini));
  EXPECT_EQ(info.gameListServers[0].port, 7000);
  EXPECT_STREQ(info.gameListServers[0].password, "secret");
}

}  // namespace
