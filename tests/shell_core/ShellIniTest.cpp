// ZEVShell.ini and the dates.ini time stamps of installed files.

#include "core/ShellIni.h"

#include <gtest/gtest.h>

#include "ShellTestHome.h"
#include "core/ShellFiles.h"
#include "core/ShellFolder.h"
#include "plat/profile.h"

namespace {

using namespace shell;
using shell_test::ShellTestHome;

// Writes ini files into the test home and compares what the shell's readers and writers make of
// them with what plat reads from the same files. The first tests cover settings: defaults, writing
// back and number limits. The rest cover time stamps, which live in a dates.ini beside the stamped
// file, keyed by its bare name. Stamps are set with a full path but read with a name relative to
// the shell folder, so both forms have to lead to the same record.
class Ini : public ShellTestHome {
 protected:
  // A value as plat reads it (not through the code under test).
  static std::string Raw(const std::string& file, const char* section, const char* key) {
    // Without the flush the read could be answered from plat's cache instead of the file on disk.
    plat::flushProfileCache();
    // The default is a text that no test stores, so an absent key can be told from an empty value.
    return plat::readProfileString(section, key, "<missing>", file);
  }
};

TEST_F(Ini, ValuesDefaultsAndWritingBack) {
  home_.write("shell/ZEVShell.ini", "[ZEVSettings]\r\nConfigServerURL=http://config.example/shell.cfg\r\nEmpty=\r\n");
  EXPECT_EQ(ShellIniReadString("ConfigServerURL", "none"), "http://config.example/shell.cfg");
  EXPECT_EQ(ShellIniReadString("configserverurl", "none"), "http://config.example/shell.cfg");
  // A key present without a value is treated like a missing one, so the caller's default applies.
  EXPECT_EQ(ShellIniReadString("Empty", "fallback"), "fallback");
  EXPECT_EQ(ShellIniReadString("UseFullScreen", "0"), "0");
  EXPECT_EQ(Raw(inShell("ZEVShell.ini"), "ZEVSettings", "UseFullScreen"), "<missing>");  // no write back asked

  // The last argument asks for the default to be written back when the key is missing. The default
  // is passed as text, and that text is what lands in the file.
  EXPECT_EQ(ShellIniReadInt("NewShellDownloadTimeout", "120000", kShellIniFile, true), 120000);
  EXPECT_EQ(Raw(inShell("ZEVShell.ini"), "ZEVSettings", "NewShellDownloadTimeout"), "120000");
  // Writing one key back must leave the others in the section as they were.
  EXPECT_EQ(Raw(inShell("ZEVShell.ini"), "ZEVSettings", "ConfigServerURL"), "http://config.example/shell.cfg");

  home_.write("shell/Numbers.ini", "[ZEVSettings]\r\nHuge=99999999999999\r\nText=12abc\r\nMinus=-7\r\n");
  // A number too large for an int is held at the greatest value, 2147483647, instead of wrapping
  // round.
  EXPECT_EQ(ShellIniReadInt("Huge", "0", "Numbers.ini"), 2147483647);
  // Reading stops at the first character that is not a digit, so "12abc" gives 12.
  EXPECT_EQ(ShellIniReadInt("Text", "0", "Numbers.ini"), 12);
  EXPECT_EQ(ShellIniReadInt("Minus", "0", "Numbers.ini"), -7);
}

TEST_F(Ini, AFullPathIsReadWhileTheShellFolderIsNotSet) {
  home_.write("elsewhere/ZEVShell.ini", "[ZEVSettings]\r\nConfigServerURL=http://early.example/\r\n");
  // With no shell folder there is nothing to put in front of a name, so the path has to be used as
  // given.
  SetShellFolder("");
  EXPECT_EQ(ShellIniReadString("ConfigServerURL", "", home_ / "elsewhere/ZEVShell.ini"), "http://early.example/");
}

TEST_F(Ini, TimeStampsOfOneFileMeetWhateverItsSeparators) {
  struct Case {
    const char* name;       // as files.lst names it, relative to the shell folder
    const char* datesFile;  // where its record lives, relative to the shell folder
    const char* key;
  };
  const Case cases[] = {
      {"Main.srf", "dates.ini", "Main.srf"},
      {"Srf\\Main.srf", "Srf/dates.ini", "Main.srf"},
      {"Srf/Music.srf", "Srf/dates.ini", "Music.srf"},
      {"Srf/Voice\\Deep/x.srf", "Srf/Voice/Deep/dates.ini", "x.srf"},
  };
  int n = 0;
  for (const Case& c : cases) {
    // The counter gives every case its own stamp, 04/01/1999 up to 04/04/1999, so a record read
    // from the wrong place would not match.
    const std::string stamp = "04/0" + std::to_string(++n) + "/1999 10:00";
    // Only the folder is made, not the file itself: a stamp can be recorded for a file that is not
    // there.
    ASSERT_TRUE(CreateFolderForFile(GetShellFolder() + c.name)) << c.name;
    EXPECT_EQ(GetFileTimestamp(c.name), "") << c.name;
    ASSERT_TRUE(SetFileTimestamp(GetShellFolder() + c.name, stamp)) << c.name;
    EXPECT_EQ(GetFileTimestamp(c.name), stamp) << c.name;
    EXPECT_EQ(Raw(inShell(c.datesFile), "timestamps", c.key), stamp) << c.name;
  }
  // Names that could change the file's structure are refused.
  EXPECT_FALSE(SetFileTimestamp(GetShellFolder() + "[evil", "x"));
  // In an ini file "[" at the start of a line opens a section and "=" ends the key, so neither
  // name could be read back as written.
  EXPECT_FALSE(SetFileTimestamp(GetShellFolder() + "a=b", "x"));
}

TEST_F(Ini, ABatchOfTimeStampsLandsInEachFolderAndARefusedNameSpoilsOnlyItsOwnFile) {
  ASSERT_TRUE(CreateFolderForFile(GetShellFolder() + "Srf\\Main.srf"));
  ASSERT_TRUE(SetFileTimestamp(GetShellFolder() + "Old.txt", "01/01/1999 09:00"));
  // The batch spans two folders, names Srf with both separators and stamps a.txt twice, so entries
  // must be grouped by folder and applied in order.
  EXPECT_TRUE(SetFileTimestamps({{GetShellFolder() + "a.txt", "04/01/1999 10:00"},
                                 {GetShellFolder() + "Srf\\Main.srf", "04/02/1999 10:00"},
                                 {GetShellFolder() + "Srf/Music.srf", "04/03/1999 10:00"},
                                 {GetShellFolder() + "a.txt", "04/04/1999 10:00"}}));
  EXPECT_EQ(GetFileTimestamp("a.txt"), "04/04/1999 10:00") << "the later stamp of one file wins";
  EXPECT_EQ(GetFileTimestamp("Srf\\Main.srf"), "04/02/1999 10:00");
  EXPECT_EQ(GetFileTimestamp("Srf/Music.srf"), "04/03/1999 10:00");
  EXPECT_EQ(GetFileTimestamp("Old.txt"), "01/01/1999 09:00") << "the other records stay";

  // A name that would break dates.ini refuses its whole file, and nothing
  // of that file is half written; the other folder's file is still written.
  EXPECT_FALSE(SetFileTimestamps({{GetShellFolder() + "b.txt", "05/01/1999 10:00"},
                                  {GetShellFolder() + "[evil", "x"},
                                  {GetShellFolder() + "Srf/Music.srf", "05/03/1999 10:00"}}));
  // b.txt is a valid name, but it shares the shell folder's dates.ini with "[evil" and is dropped
  // along with it.
  EXPECT_EQ(GetFileTimestamp("b.txt"), "");
  EXPECT_EQ(GetFileTimestamp("Srf/Music.srf"), "05/03/1999 10:00");
}

}  // namespace
