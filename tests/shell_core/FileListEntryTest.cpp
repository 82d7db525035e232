// files.lst lines into entries, refused names, and the up-to-date rule
// against the file on disk and its dates.ini record.

#include "core/FileListEntry.h"

#include <gtest/gtest.h>

#include "ShellTestHome.h"
#include "core/ShellIni.h"

namespace {

using shell::FileListEntry;

// A line is read as a name, then options, a size and two more tokens that become the timestamp,
// joined by one blank; what follows is ignored. The last row shows the order: `x"y" 1 2 3` splits
// into x, y, 1, 2, 3, so y lands in the size field and reads as 0, and the timestamp is "1 2".
TEST(FileListEntry, LinesIntoFields) {
  struct Case {
    const char* line;
    const char* name;
    int size;
    const char* timestamp;
    char digit;
    bool firstStage;
    bool background;
  };
  const Case cases[] = {
      {"Data\\pic.gif -B 2048 12/01/99 10:30:00", "Data\\pic.gif", 2048, "12/01/99 10:30:00", 0, false, true},
      {"\"  My File.txt\" 5 d t", "My File.txt", 5, "d t", 0, false, false},
      {"a.dll -R -3 100 d t", "a.dll", 100, "d t", '3', true, false},
      {"a.dll -x 100 d t", "a.dll", 100, "d t", 0, false, false},
      {"a.dll -P 100 d t extra", "a.dll", 100, "d t", 0, false, false},
      {"a.dll 100 d t extra more", "a.dll", 100, "d t", 0, false, false},
      {"a.dll -b 100 d t", "a.dll", 100, "d t", 0, false, false},      // options are case-sensitive
      {"a.dll -1 -7 12kb d t", "a.dll", 12, "d t", '7', false, false},  // last digit wins; leading digits
      {"a.dll - xyz d t", "a.dll", 0, "d t", 0, false, false},          // "-" alone ignored; no digits: 0
      {"a.dll\t-B\t9\td\tt\r\n", "a.dll", 9, "d t", 0, false, true},    // tabs, CRLF
      {"a.dll -5 -6 7 d t", "a.dll", 7, "d t", '6', false, false},
      {"x\"y\" 1 2 3", "x", 0, "1 2", 0, false, false},                 // quote glued to text: a new token
  };
  for (const Case& c : cases) {
    const FileListEntry entry(c.line);
    EXPECT_EQ(entry.Name(), c.name) << c.line;
    EXPECT_EQ(entry.Size(), c.size) << c.line;
    EXPECT_EQ(entry.Timestamp(), c.timestamp) << c.line;
    EXPECT_EQ(entry.TypeDigit(), c.digit) << c.line;
    EXPECT_EQ(entry.FirstStage(), c.firstStage) << c.line;
    EXPECT_EQ(entry.Background(), c.background) << c.line;
    EXPECT_FALSE(entry.Refused()) << c.line;
  }
}

TEST(FileListEntry, MalformedLinesGiveTheEmptyEntry) {
  // In `a.dll -B 1 2` the option is taken first, which leaves a size and half a timestamp. The
  // entry has to come back wholly empty, so the -B already read must not survive in it.
  for (const char* line : {"", "   ", "a.dll 100", "a.dll 100 d", "\"a b\" \"c 1 d t", "a.dll -B 1 2", "a.dll -B -R 5 d"}) {
    const FileListEntry entry(line);
    EXPECT_TRUE(entry.Empty()) << line;
    EXPECT_EQ(entry.Size(), 0) << line;
    EXPECT_EQ(entry.Timestamp(), "") << line;
    EXPECT_FALSE(entry.Background() || entry.FirstStage()) << line;
    EXPECT_FALSE(entry.Refused()) << line;
  }
}

TEST(FileListEntry, NamesThatLeaveTheShellFolderAreRefused) {
  for (const char* name : {"..\\evil.dll", "Data/../../evil", "/etc/passwd", "\\windows\\x.dll", "C:\\x.dll",
                           "c:x.dll", "Data\\\\x", "Data\\.\\x", "Data\\", "a\x01.txt", "\"..\""}) {
    // The tail " 10 d t" completes the line, so the name alone can cause the refusal. Refused() is
    // what tells these entries from malformed ones: both kinds are Empty().
    const FileListEntry entry(std::string(name) + " 10 d t");
    EXPECT_TRUE(entry.Empty()) << name;
    EXPECT_TRUE(entry.Refused()) << name;
  }
  EXPECT_FALSE(FileListEntry("Data\\..x\\y..z 10 d t").Refused()) << "dots inside a name are fine";
}

class FileListUpToDate : public shell_test::ShellTestHome {};

// The conditions are met one at a time, so each expectation depends on the files and records left
// by the steps before it.
TEST_F(FileListUpToDate, NeedsTheFileItsSizeAndItsExactRecord) {
  const FileListEntry entry("Data\\Pic.gif 5 12/01/99 10:30a");
  // LocalPath appends the name as the list spells it, backslash included. The file written below
  // lies at Data/Pic.gif, so the check has to resolve separator and case itself.
  EXPECT_EQ(entry.LocalPath(), shellFolder() + "/Data\\Pic.gif");
  EXPECT_FALSE(entry.IsUpToDate()) << "missing file";

  home_.write("shell/Data/Pic.gif", "12345");
  EXPECT_FALSE(entry.IsUpToDate()) << "no dates.ini record: fetched once more";

  ASSERT_TRUE(shell::SetFileTimestamp(inShell("Data/Pic.gif"), "12/01/99 10:30A"));
  EXPECT_FALSE(entry.IsUpToDate()) << "the record differs in letter case only";

  ASSERT_TRUE(shell::SetFileTimestamp(inShell("Data/Pic.gif"), "12/01/99 10:30a"));
  EXPECT_TRUE(entry.IsUpToDate());
  EXPECT_TRUE(FileListEntry("data/pic.GIF 5 12/01/99 10:30a").IsUpToDate()) << "either separator, any case";

  // The write leaves the dates.ini record as it was, so six bytes against the listed five is the
  // one thing that no longer fits.
  home_.write("shell/Data/Pic.gif", "123456");
  EXPECT_FALSE(entry.IsUpToDate()) << "size differs";
  EXPECT_FALSE(FileListEntry().IsUpToDate());
}

}  // namespace
