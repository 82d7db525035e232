/*
 * Checks against real files that writing an INI value edits the text in place and that later reads
 * see the result. File contents are compared byte for byte, so line ends, blank lines and comments
 * count as much as values. Writes go through one small helper; the result is then read back as raw
 * text, through the profile readers, or both. The cache tests instead rewrite, delete or redate
 * the file without the profile functions and expect the next read to notice. The remaining tests
 * cover refused input, path lookup and threads sharing one file.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <thread>

#include "../paths/scratch_folder.h"
#include "plat/path.h"
#include "plat/profile.h"

namespace {

using testing_support::readFile;
using testing_support::ScratchFolder;

// Reduces the nonzero-on-success result to a bool. Null pointers pass through unchanged because
// they carry meaning: a null value deletes the key, and a null key deletes the whole section.
bool write(const std::string& file, const char* section, const char* key, const char* value) {
  return plat::writePrivateProfileString(section, key, value, file.c_str()) != 0;
}

TEST(ProfileWrite, EditsTheFileTheWayAPersonWould) {
  struct Case {
    const char* name;
    const char* before;  // nullptr: no file yet
    const char* section;
    const char* key;
    const char* value;
    const char* after;
  };
  // A written line ends in CR LF, while untouched lines keep the ends they had. Names match
  // without regard to case, and the caller's spelling of the key wins: Key=old written through a
  // and KEY becomes KEY=new in the same place. A new key goes right after the section's last key,
  // ahead of the blank line and comment that follow. A last line without an end gets one first.
  // Deleting a section takes the comments inside it along.
  const Case cases[] = {
      {"creates the file", nullptr, "Client", "NoSoundSupport", "1", "[Client]\r\nNoSoundSupport=1\r\n"},
      {"appends a section", "[A]\r\nx=1\r\n", "B", "y", "2", "[A]\r\nx=1\r\n[B]\r\ny=2\r\n"},
      {"appends a section after a last line without end", "[A]\nx=1", "B", "y", "2", "[A]\nx=1\r\n[B]\r\ny=2\r\n"},
      {"replaces in place", "[A]\nx=1\nKey=old\nz=3\n", "a", "KEY", "new", "[A]\nx=1\nKEY=new\r\nz=3\n"},
      {"replaces the first of two", "[A]\nk=1\nk=2\n", "A", "k", "9", "[A]\nk=9\r\nk=2\n"},
      {"appends after the last key of the section", "[A]\nx=1\n\n; about B\n[B]\ny=2\n", "A", "new", "v",
       "[A]\nx=1\nnew=v\r\n\n; about B\n[B]\ny=2\n"},
      {"appends into an empty section", "[A]\n[B]\n", "A", "k", "v", "[A]\nk=v\r\n[B]\n"},
      {"appends at the end of a file without line end", "[A]\nx=1", "A", "y", "2", "[A]\nx=1\r\ny=2\r\n"},
      {"writes into the first of two sections", "[A]\n[B]\n[a]\n", "A", "k", "v", "[A]\nk=v\r\n[B]\n[a]\n"},
      {"keeps a value's blanks as written", "[A]\n", "A", "k", " v ", "[A]\nk= v \r\n"},
      {"deletes a key", "[A]\nx=1\ny=2\n", "A", "X", nullptr, "[A]\ny=2\n"},
      {"deletes a section", "[A]\nx=1\n; note\n[B]\ny=2\n", "a", nullptr, nullptr, "[B]\ny=2\n"},
      {"deleting what is missing changes nothing", "[A]\nx=1\n", "A", "zz", nullptr, "[A]\nx=1\n"},
  };
  for (const Case& c : cases) {
    // A new folder for each case, so the file of the previous case can't stand in for one that
    // should be absent.
    ScratchFolder folder;
    const std::string file = folder / "edit.ini";
    if (c.before) folder.write("edit.ini", c.before);
    // Deleting a key that isn't there must report success as well.
    EXPECT_TRUE(write(file, c.section, c.key, c.value)) << c.name;
    EXPECT_EQ(readFile(file), c.after) << c.name;
  }
}

TEST(ProfileWrite, WritesAreVisibleToTheNextRead) {
  ScratchFolder folder;
  const std::string file = folder / "Zant.ini";
  ASSERT_TRUE(write(file, "Settings for Ann", "Volume", "3"));
  EXPECT_EQ(plat::getPrivateProfileInt("settings for ann", "volume", 0, file.c_str()), 3u);
  ASSERT_TRUE(write(file, "Settings for Ann", "Volume", "5"));
  EXPECT_EQ(plat::getPrivateProfileInt("Settings for Ann", "Volume", 0, file.c_str()), 5u);
  ASSERT_TRUE(write(file, "Settings for Ann", "Volume", nullptr));
  // The default 7 differs from both values stored before, so a stale 3 or 5 would show.
  EXPECT_EQ(plat::getPrivateProfileInt("Settings for Ann", "Volume", 7, file.c_str()), 7u);
  // Volume is already deleted, so this gives the section a key to lose when it is removed whole.
  ASSERT_TRUE(write(file, "Settings for Ann", "HostVoice", "0"));
  ASSERT_TRUE(write(file, "Settings for Ann", nullptr, nullptr));
  EXPECT_EQ(plat::readProfileString("Settings for Ann", "HostVoice", "gone", file), "gone");
}

TEST(ProfileWrite, RefusesWhatWouldChangeTheFilesStructure) {
  ScratchFolder folder;
  folder.write("dates.ini", "[timestamps]\r\nMain.SRF=1999-01-01\r\n");
  const std::string file = folder / "dates.ini";
  struct Case {
    const char* section;
    const char* key;
    const char* value;
  };
  // Each row would read back as something else: a line break starts a new line, an equals sign
  // moves the split between key and value, and a leading bracket or semicolon turns the key into a
  // header or comment. A blank key and a null section are refused too.
  const Case cases[] = {
      {"timestamps", "x", "1\r\n[injected]\r\nk=v"},
      {"timestamps", "x", "line\nbreak"},
      {"timestamps", "a=b", "1"},
      {"timestamps", "[x]", "1"},
      {"timestamps", ";x", "1"},
      {"timestamps", "   ", "1"},
      {"time]stamps", "x", "1"},
      {"time\nstamps", "x", "1"},
      {"timestamps", "x\ny", "1"},
      {nullptr, "x", "1"},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(write(file, c.section, c.key, c.value)) << (c.key ? c.key : "") << " " << (c.value ? c.value : "");
  }
  // One comparison after all the rows is enough, since a refused write that touched the file would
  // still show here.
  EXPECT_EQ(readFile(file), "[timestamps]\r\nMain.SRF=1999-01-01\r\n");
  // Section, key and value are all valid here, so only the folder can make the write fail.
  EXPECT_FALSE(write(folder / "missing-folder/x.ini", "S", "k", "v")) << "the folder must exist";
}

TEST(ProfileWrite, PathsAreFoundWithoutRegardToCase) {
  ScratchFolder folder;
  folder.write("Game/zant.ini", "[Client]\nGotoGameRoom=0\n");
  // Backslashes as separators, and both folder and file spelled in another case than on disk.
  const std::string systemPath = folder.path() + "\\GAME\\Zant.INI";
  // The stored 0 differs from the default 5, so 0 proves that the file was found.
  EXPECT_EQ(plat::getPrivateProfileInt("Client", "GotoGameRoom", 5, systemPath.c_str()), 0u);
  ASSERT_TRUE(write(systemPath, "Client", "GotoGameRoom", "1"));
  EXPECT_EQ(readFile(folder / "Game/zant.ini"), "[Client]\nGotoGameRoom=1\r\n");
  // The write must reuse the existing folder, not create a second one in the caller's spelling.
  EXPECT_FALSE(testing_support::exists(folder / "GAME"));
}

TEST(ProfileWrite, BareNamesResolveAgainstTheCurrentFolder) {
  // The process id keeps test runs apart that share the same current folder.
  const std::string name = "p2-profile-" + std::to_string(getpid()) + ".ini";
  const std::string inCurrent = plat::currentFolder() + "/" + name;
  ASSERT_TRUE(write(name, "S", "k", "here"));
  EXPECT_EQ(readFile(inCurrent), "[S]\r\nk=here\r\n");
  EXPECT_EQ(plat::readProfileString("S", "k", "", name), "here");
  // This file lies outside any scratch folder, so it has to be removed by hand.
  unlink(inCurrent.c_str());
}

TEST(ProfileCache, SeesChangesMadeOutside) {
  ScratchFolder folder;
  folder.write("c.ini", "[S]\nk=aaaa\n");
  const std::string file = folder / "c.ini";
  EXPECT_EQ(plat::readProfileString("S", "k", "", file), "aaaa");
  folder.write("c.ini", "[S]\nk=bbbb\n");  // same size, same second
  EXPECT_EQ(plat::readProfileString("S", "k", "", file), "bbbb");
  folder.write("c.ini", "[S]\nk=a longer value\n");
  EXPECT_EQ(plat::readProfileString("S", "k", "", file), "a longer value");
  unlink(file.c_str());
  EXPECT_EQ(plat::readProfileString("S", "k", "gone", file), "gone");
  // A change made with an old time stamp is noticed too (the size differs).
  folder.write("c.ini", "[S]\nk=cc\n");
  EXPECT_EQ(plat::readProfileString("S", "k", "", file), "cc");
  folder.write("c.ini", "[S]\nk=ddd\n");
  // Sets access and modification time far into the past. A cache that reloads only when the file
  // is newer would still answer cc.
  const timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
  utimensat(AT_FDCWD, file.c_str(), old, 0);
  EXPECT_EQ(plat::readProfileString("S", "k", "", file), "ddd");
}

TEST(ProfileCache, ManyFilesAtOnceStayApart) {
  ScratchFolder folder;
  constexpr int kFiles = 45;  // more than the cache keeps
  for (int i = 0; i < kFiles; ++i) folder.write("f" + std::to_string(i) + ".ini", "[S]\nk=" + std::to_string(i) + "\n");
  // The second round returns to files the cache has had to drop, and a mix-up between entries
  // would show as another file's index.
  for (int round = 0; round < 2; ++round) {
    for (int i = 0; i < kFiles; ++i) {
      const std::string file = folder / ("f" + std::to_string(i) + ".ini");
      // The default -1 can't equal an index from 0 to 44, so a failed lookup is not mistaken for a
      // value.
      EXPECT_EQ(plat::getPrivateProfileInt("S", "k", -1, file.c_str()), static_cast<plat::UINT>(i)) << file;
    }
  }
  ASSERT_TRUE(write(folder / "f3.ini", "S", "k", "333"));
  EXPECT_EQ(plat::getPrivateProfileInt("S", "k", -1, (folder / "f3.ini").c_str()), 333u);
}

TEST(ProfileWrite, ThreadsWritingTogetherLoseNothing) {
  ScratchFolder folder;
  const std::string file = folder / "shared.ini";
  constexpr int kThreads = 4;
  constexpr int kKeys = 25;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // The index is captured by value because the loop goes on changing it; the path can be a
    // reference because the threads are joined before it goes away.
    threads.emplace_back([&file, t] {
      for (int k = 0; k < kKeys; ++k) {
        const std::string key = "t" + std::to_string(t) + "k" + std::to_string(k);
        EXPECT_TRUE(write(file, "S", key.c_str(), std::to_string(k).c_str()));
        // Each thread must see its own key at once, even while the others are writing.
        EXPECT_EQ(plat::readProfileString("S", key, "", file), std::to_string(k));
      }
    });
  }
  for (auto& thread : threads) thread.join();
  // All 4 * 25 = 100 keys must be there. Two overlapping edits of the same old text would lose one
  // of them.
  for (int t = 0; t < kThreads; ++t) {
    for (int k = 0; k < kKeys; ++k) {
      const std::string key = "t" + std::to_string(t) + "k" + std::to_string(k);
      EXPECT_EQ(plat::getPrivateProfileInt("S", key.c_str(), -1, file.c_str()), static_cast<plat::UINT>(k)) << key;
    }
  }
}

}  // namespace

namespace {

// Inputs the fuzz target once broke on: a last line ending in a bare CR.
TEST(ProfileWrite, FilesEndingInABareCarriageReturn) {
  struct Case {
    const char* before;
    const char* section;
    const char* after;
  };
  // The lone CR does not count as a line end, so a full CR LF is added after it before k=v. In the
  // second row the header has no closing bracket, yet the rest of its line, without the CR, serves
  // as the section name.
  const Case cases[] = {
      {"[Client]\r\nGotoGameR2om=1\r", "Client", "[Client]\r\nGotoGameR2om=1\r\r\nk=v\r\n"},
      {"x=1\r\n[ameRoomName=\"Room one\"\r", "ameRoomName=\"Room one\"", "x=1\r\n[ameRoomName=\"Room one\"\r\r\nk=v\r\n"},
  };
  for (const Case& c : cases) {
    ScratchFolder folder;
    folder.write("cr.ini", c.before);
    const std::string file = folder / "cr.ini";
    ASSERT_TRUE(write(file, c.section, "k", "v"));
    EXPECT_EQ(readFile(file), c.after);
    EXPECT_EQ(plat::readProfileString(c.section, "k", "<missing>", file), "v");
    // The stray CR after the 1 must not spoil the number; the second row has no Client section and
    // gives the default 5.
    EXPECT_EQ(plat::getPrivateProfileInt("Client", "GotoGameR2om", 5, file.c_str()),
              std::string(c.section) == "Client" ? 1u : 5u);
  }
}

}  // namespace
