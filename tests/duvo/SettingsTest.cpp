/*
 * Exercises the ini file helpers on real files in a temporary folder, which the fixture makes the
 * library's current folder. Values are written through the helpers, then read back through the
 * getters and in places as raw file text, so the form on disk is checked too. The last test, on
 * cutting paths, touches no files.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "TestFolder.h"
#include "duvo/core/xCurrentFolder.h"
#include "duvo/core/xHexProfile.h"
#include "duvo/core/xVasketIni.h"
#include "plat/profile.h"

namespace {

// A file that cannot be opened gives an empty string, so a search in it fails the test.
std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class Settings : public ::testing::Test {
 protected:
  TestFolder folder{"settings"};
  void SetUp() override { xSetCurrentFolder(folder.str().c_str()); }
  void TearDown() override {
    // TearDown runs before the folder member is destroyed, so the cache is flushed while the
    // directory still exists.
    xSetCurrentFolder("");
    plat::flushProfileCache();
  }
};

TEST_F(Settings, VasketIniLivesInTheLibrarysFolder) {
  char path[1100];
  xVasketIniPath(path, sizeof path);
  EXPECT_EQ(std::string(path), folder.file("vasket.ini"));
  EXPECT_TRUE(xVasketWriteString("Sound", "Volume", "7"));
  EXPECT_TRUE(xVasketWriteInt("Sound", "Balance", -3));
  // Reads the file directly after the write with no flush between, so the write must already be
  // visible there.
  EXPECT_NE(readFile(folder.file("vasket.ini")).find("Balance=-3"), std::string::npos);
  char buffer[32];
  xVasketGetString("Sound", "Volume", "none", buffer, sizeof buffer);
  EXPECT_STREQ(buffer, "7");
  xVasketGetString("Sound", "Missing", "none", buffer, sizeof buffer);
  EXPECT_STREQ(buffer, "none");
  // The value was stored as the text "7"; the integer getter parses it, and falls back to the
  // given default when the key is absent.
  EXPECT_EQ(xVasketGetInt("Sound", "Volume", 0), 7u);
  EXPECT_EQ(xVasketGetInt("Sound", "Missing", 42), 42u);
}

TEST_F(Settings, QvtSectionTextsAndNumbers) {
  EXPECT_TRUE(xQVTWriteString("Player", "someone"));
  EXPECT_TRUE(xQVTWriteLong("Games", 2147483647));
  char buffer[32];
  xQVTGetString("Player", buffer, sizeof buffer, "");
  EXPECT_STREQ(buffer, "someone");
  EXPECT_EQ(xQVTGetLong("Games", 0), 2147483647);
  EXPECT_EQ(xQVTGetLong("Absent", -12), -12);
  EXPECT_NE(readFile(folder.file("vasket.ini")).find("[QVT]"), std::string::npos);
}

TEST_F(Settings, HexProfileStrings) {
  std::string ini = folder.file("hex.ini");
  // Each byte becomes two uppercase hex digits: 01, AB, 7F and 7A for 'z'. The 'z' is no hex
  // digit, so it ends the \x7F escape.
  EXPECT_TRUE(xWriteHexProfileString("Keys", "Secret", "\x01\xAB\x7Fz", ini.c_str()));
  EXPECT_NE(readFile(ini).find("Secret=01AB7F7A"), std::string::npos);
  char buffer[16];
  xReadHexProfileString("Keys", "Secret", "none", buffer, sizeof buffer, ini.c_str());
  EXPECT_STREQ(buffer, "\x01\xAB\x7Fz");
  // The default comes back as it stands, compared without regard to case.
  xReadHexProfileString("Keys", "Missing", "NoNe", buffer, sizeof buffer, ini.c_str());
  EXPECT_STREQ(buffer, "NoNe");
  // Decoding stops at an odd digit, a bad digit and a full buffer.
  ASSERT_TRUE(plat::writePrivateProfileString("Keys", "Odd", "414", ini.c_str()));
  // 41 decodes to "A"; the pair G2 is invalid, and the good digits after it are not used.
  ASSERT_TRUE(plat::writePrivateProfileString("Keys", "Bad", "41G242", ini.c_str()));
  ASSERT_TRUE(plat::writePrivateProfileString("Keys", "Long", "4142434445", ini.c_str()));
  xReadHexProfileString("Keys", "Odd", "", buffer, sizeof buffer, ini.c_str());
  EXPECT_STREQ(buffer, "A");
  xReadHexProfileString("Keys", "Bad", "", buffer, sizeof buffer, ini.c_str());
  EXPECT_STREQ(buffer, "A");
  // Room for two decoded bytes and the terminator, so 4142434445 gives only "AB".
  char small[3];
  xReadHexProfileString("Keys", "Long", "", small, sizeof small, ini.c_str());
  EXPECT_STREQ(small, "AB");
  // At most 126 bytes are written.
  std::string many(200, 'x');
  xWriteHexProfileString("Keys", "Many", many.c_str(), ini.c_str());
  char text[300];
  plat::getPrivateProfileString("Keys", "Many", "", text, sizeof text, ini.c_str());
  // 126 bytes at two digits each make 252, and the 300-byte buffer is large enough not to be what
  // cuts the text.
  EXPECT_EQ(std::string(text).size(), 252u);
}

TEST(CurrentFolder, CutAtTheLastSeparatorOfEitherKind) {
  struct Case {
    const char* path;
    const char* folder;
  };
  // Only the last separator counts: the mixed path is cut at its slash and keeps the earlier
  // backslash. A bare name gives an empty folder.
  const Case cases[] = {
      {"/opt/zev/bin/Zantor.so", "/opt/zev/bin"},
      {"C:\\Games\\Zantor\\Zantor.dll", "C:\\Games\\Zantor"},
      {"mixed\\a/b.so", "mixed\\a"},
      {"bare.so", ""},
  };
  for (const Case& c : cases) {
    char folder[64];
    xFolderOfPath(c.path, folder, sizeof folder);
    EXPECT_STREQ(folder, c.folder) << c.path;
  }
}

}  // namespace
