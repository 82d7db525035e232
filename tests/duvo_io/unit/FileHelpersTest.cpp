/*
 * Checks path and file helpers, a list of named numbers and texts, and profile files, mostly by
 * doing something and reading it back. The list is formatted to one line and parsed into a second
 * list; the profile values are written and then read through the same spec. The memory test
 * switches on a process-wide allocation failure and has to switch it off again before it uses the
 * list further.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "duvo/core/xError.h"
#include "duvo/core/xErrorCodes.h"
#include "duvo/core/xMemory.h"
#include "duvo/io/FileHelpers.h"
#include "duvo/io/NameValueList.h"
#include "support/IoTestFolder.h"

namespace {

// The temporary name replaces what follows the last separator, be it a backslash, slash or colon,
// and that separator is kept. Folder comparison ignores case.
TEST(FileHelpers, FolderTextsAndFileCalls) {
  EXPECT_STREQ(TempFilePathBeside("C:\\Game\\Srf\\Main.srf"), "C:\\Game\\Srf\\TempFile.tmp");
  EXPECT_STREQ(TempFilePathBeside("/opt/game/Srf/Main.srf"), "/opt/game/Srf/TempFile.tmp");
  EXPECT_STREQ(TempFilePathBeside("Srf:Main.srf"), "Srf:TempFile.tmp");
  EXPECT_STREQ(TempFilePathBeside("Main.srf"), "TempFile.tmp");
  EXPECT_EQ(SameFolder("C:\\Game\\SRF\\a.srf", "c:\\game\\srf\\B.srf"), 1);
  EXPECT_EQ(SameFolder("C:\\Game\\Srf\\a.srf", "C:\\Game\\a.srf"), 0);

  IoTestFolder dir("helpers");
  dir.write("a.srf", "A");
  EXPECT_EQ(FileExists(dir.file("A.SRF").c_str()), 1);
  EXPECT_EQ(FileRename(dir.file("a.srf").c_str(), dir.file("b.srf").c_str()), 1);
  dir.write("c.srf", "C");
  // Renaming onto an existing file is refused and leaves the source in place, which is why the
  // first removal of b.srf succeeds and the second does not.
  EXPECT_EQ(FileRename(dir.file("b.srf").c_str(), dir.file("c.srf").c_str()), 0);
  EXPECT_EQ(FileRemove(dir.file("b.srf").c_str()), 1);
  EXPECT_EQ(FileRemove(dir.file("b.srf").c_str()), 0);
  EXPECT_EQ(FileExists(dir.file("b.srf").c_str()), 0);
}

TEST(NameValueList, FormatThenParseGivesTheSameEntries) {
  NameValueList list;
  list.SetNumber("Score", 42);
  list.SetText("Name", "Ann Lee");
  list.SetNumber("delta-x.1", -7);
  list.SetText("Score", "high");  // replaces and becomes a text
  std::string line(list.Format());
  EXPECT_EQ(line, "Score = \"high\";  Name = \"Ann Lee\";  delta-x.1 = -7;  ");
  NameValueList back;
  // Parse takes a writable buffer, so it gets a copy.
  std::string copy = line;
  back.Parse(copy.data());
  ASSERT_EQ(back.Count(), 3);
  for (int i = 0; i < 3; ++i) {
    const char* name = list.Name(i);
    EXPECT_STREQ(back.Name(i), name);
    // The two fallbacks differ on purpose: a name that both lists failed to find would compare as
    // "?" against "!" and not pass as equal.
    EXPECT_STREQ(back.Text(name, "?"), list.Text(name, "!"));
    EXPECT_EQ(back.Kind(name), list.Kind(name));
  }
  EXPECT_EQ(back.Number("delta-x.1", 0), -7);
  EXPECT_EQ(back.Number("absent", 5), 5);
  EXPECT_EQ(back.IsText("Name"), 1);
  EXPECT_EQ(back.Find("absent"), -1);
  char unterminated[] = "a = \"open";
  back.Parse(unterminated);
  EXPECT_STREQ(back.Text("a", ""), "open");
}

}  // namespace

#include "duvo/io/xFileProfile.h"

namespace {

TEST(FileProfile, WritesThenReadsThroughTheSpec) {
  IoTestFolder dir("profile");
  xFileSpec spec(dir.file("Update.ini").c_str());
  EXPECT_EQ(xFileWriteProfileString(spec, "Files", "Count", "3"), 1);
  EXPECT_EQ(xFileWriteProfileString(spec, "Files", "Name1", "Srf:Main.srf"), 1);
  char buffer[8];
  // Section and key match without regard to case. Eight bytes hold seven characters and the
  // terminating null, and the result counts the seven.
  EXPECT_EQ(IniReadString(spec, "files", "name1", "", buffer, sizeof buffer), 7u) << "cut to the buffer";
  EXPECT_STREQ(buffer, "Srf:Mai");
  EXPECT_EQ(IniReadInt(spec, "Files", "Count", -1), 3);
  EXPECT_EQ(IniReadInt(spec, "Files", "Missing", -1), -1);
}

TEST(NameValueList, RunningOutOfMemoryRaisesOneAndKeepsTheListWhole) {
  NameValueList list;
  list.SetText("Name", "Ann");
  // The argument is how many allocations still succeed: 0 fails the very next one, 2 lets two
  // through, and -1 ends the failing.
  xMemFailAfter(0);
  EXPECT_EQ(xGuard([&] { list.SetText("a name long enough to need a block of its own", "x"); }), ERR_NO_MEMORY);
  xMemFailAfter(2);  // the name's copy succeeds, the value's or the lists' growth does not
  EXPECT_EQ(
      xGuard([&] { list.SetText("another name long enough to need a block", "a value long enough as well, surely"); }),
      ERR_NO_MEMORY);
  xMemFailAfter(-1);
  // A count of 1 shows that neither failed call left a name without its value behind.
  ASSERT_EQ(list.Count(), 1);
  EXPECT_STREQ(list.Name(0), "Name");
  EXPECT_STREQ(list.Text("Name", ""), "Ann");
  list.SetNumber("Score", 3);
  EXPECT_EQ(std::string(list.Format()), "Name = \"Ann\";  Score = 3;  ");
}

}  // namespace
