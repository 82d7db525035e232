/*
 * Exercises the file layer on real files in a folder of each test's own: opening by mode, reading
 * and writing in blocks and lines, building paths, searching folders, and renaming and deleting.
 * Files are reached through handles that the layer keeps in process-wide state, along with the
 * search path and a count of nested startups, so startups and cleanups must balance. Failures
 * mostly arrive as raised codes, which xGuard catches and returns, with the path in the error
 * subject; some calls return 0 instead.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "duvo/core/xError.h"
#include "duvo/io/xFile.h"
#include "support/IoTestFolder.h"

namespace {

class FileLayer : public ::testing::Test {
 protected:
  void SetUp() override { xFileStartup(100); }
  void TearDown() override {
    // The search path outlives a single test, so folders added by one would otherwise be searched
    // by the next.
    xFileResetSearchPath();
    xFileCleanup();
  }
  // The folder spec of the test folder (a file-name part to be replaced).
  xFileSpec folderSpec(const std::string& sub = "") const {
    // For "second" this gives <folder>/second/x. Opening Srf:Main.srf along the path then swaps
    // the x for the name and looks for <folder>/second/Srf/Main.srf.
    return xFileSpec((dir.str() + "/" + sub + (sub.empty() ? "" : "/") + "x").c_str());
  }
  xFileSpec spec(const std::string& name) const { return xFileSpec(dir.file(name).c_str()); }
  // Named after the running test, so tests do not meet in one folder. As a member it is destroyed
  // after TearDown, when the layer has already closed its files.
  IoTestFolder dir{"file-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name())};
};

TEST_F(FileLayer, OpenModesFollowTheTable) {
  // Mode 2 reads and needs the file to exist; 4 writes, creating a missing file but keeping
  // present contents; 5 creates and empties.
  struct Case {
    const char* name;
    short mode;
    bool existsBefore;
    int16_t raised;
    const char* contentAfter;
  } cases[] = {
      {"missing-read", 2, false, ERR_FILE_OPEN, nullptr},
      {"present-read", 2, true, 0, "old text"},
      {"missing-write", 4, false, 0, ""},
      {"present-write", 4, true, 0, "old text"},  // not truncated
      {"missing-create", 5, false, 0, ""},
      {"present-create", 5, true, 0, ""},  // emptied
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.existsBefore) dir.write(c.name, "old text");
    xFileSpec s = spec(c.name);
    unsigned short volatile h = 0;
    int16_t code = xGuard([&] { h = xFileOpen(s, c.mode); });
    EXPECT_EQ(code, c.raised);
    if (code) {
      // The subject is the full path in parentheses with a space before it, ready to be appended
      // to a message. The handle is still 0 because the raise came before the assignment.
      EXPECT_EQ(std::string(xGetErrorSubject()), " (" + dir.file(c.name) + ")");
      EXPECT_EQ(h, 0);
      continue;
    }
    EXPECT_EQ(xFileGetAttr(h), c.mode);
    xFileClose(h);
    // Closing also zeroes the caller's variable, so a test that wants the old number must copy it
    // first.
    EXPECT_EQ(h, 0);
    EXPECT_EQ(dir.read(c.name), c.contentAfter);
  }
}

TEST_F(FileLayer, ReadsAndWritesLargeBlocksWhole) {
  std::string data(250001, '\0');
  // The i / 300 term breaks the 256-byte period of i * 7. A block misplaced by 32768 bytes would
  // otherwise look right; with the term its values are off by 109 or 110.
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 7 + i / 300);
  unsigned short volatile h = xFileOpen(spec("big"), 5);
  xFileWrite(h, data.data(), static_cast<uint32_t>(data.size()));
  EXPECT_EQ(xFileGetEOF(h), static_cast<int32_t>(data.size()));
  EXPECT_EQ(xFileSeek(h, 0, 0), 0);
  // Asking for ten bytes more than the file has returns the shorter count and is no error; the
  // end-of-file value appears when a read starts at the end.
  std::string back(data.size() + 10, 'x');
  EXPECT_EQ(xFileRead(h, back.data(), static_cast<uint32_t>(back.size())), data.size());
  back.resize(data.size());
  EXPECT_EQ(back, data);
  EXPECT_EQ(xFileRead(h, back.data(), 0), 0u);
  EXPECT_EQ(xFileRead(h, back.data(), 10), 0xFFFFFFFFu) << "end of file is all bits set, not 0";
  // Setting the end of file below the present size shortens the file, here from 250001 bytes to
  // 10.
  xFileSetEOF(h, 10);
  EXPECT_EQ(xFileGetSize(h), 10);
  xFileClose(h);
}

// A write's pieces are at most 32768 bytes and end on the file's 32 KB
// boundaries: the first runs up to the next boundary.
TEST_F(FileLayer, WritePiecesEndOnThirtyTwoKilobyteBoundaries) {
  struct Case {
    int64_t position;
    uint32_t left;
    uint32_t piece;
  } cases[] = {
      {0, 100000, 32768}, {100, 100000, 32668}, {32767, 100000, 1}, {32768, 100000, 32768},
      {98304, 1696, 1696}, {65535, 5, 1},       {1 << 20, 0, 0},     {(int64_t{1} << 32) + 10, 40000, 32758},
  };
  // The piece is the smaller of what is left and 32768 - position % 32768: at 100 that is 32668,
  // and at 65535 it is 1. The position above 4 GB has 10 as its remainder and gives 32758, so it
  // must not be cut to 32 bits.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "at " << c.position << ", " << c.left << " left");
    EXPECT_EQ(xFileWritePiece(c.position, c.left), c.piece);
  }
}

// Writes of every size at every kind of place (on and off the boundaries,
// after a seek back) leave exactly the bytes written.
TEST_F(FileLayer, WritesAtAnyPlaceLeaveTheirBytes) {
  std::string data(300000, '\0');
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 13 + i / 251);
  unsigned short volatile h = xFileOpen(spec("pieces"), 5);
  std::string expected;
  size_t at = 0;
  // The first write of 100 puts the next ones off the boundaries: the 32768 bytes that start at
  // 100 need a piece of 32668 and one of 100. The sizes add up to 299980, within the data.
  for (uint32_t size : {100u, 32768u, 100000u, 7000u, 65536u, 1u, 94575u}) {
    xFileWrite(h, data.data() + at, size);
    expected.append(data, at, size);
    at += size;
  }
  xFileSeek(h, 1000, 0);
  // Overwrites bytes 1000 to 70999, crossing the boundaries at 32768 and 65536, and must leave the
  // rest of the file and its length alone.
  xFileWrite(h, data.data(), 70000);
  expected.replace(1000, 70000, data, 0, 70000);
  xFileClose(h);
  EXPECT_TRUE(dir.read("pieces") == expected);
}

TEST_F(FileLayer, ReadLineHandlesEveryLineEnding) {
  // The number is the count of bytes taken from the file, terminator included, while the text
  // comes without it. CR LF and LF CR each count as one ending, but CR CR is two and gives an
  // empty line between; a zero byte ends a line too.
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::pair<uint32_t, std::string>> lines;
  } cases[] = {
      {"crlf", "ab\r\ncd", {{4, "ab"}, {2, "cd"}}},
      {"lfcr", "ab\n\rcd", {{4, "ab"}, {2, "cd"}}},
      {"lf", "ab\ncd\n", {{3, "ab"}, {3, "cd"}}},
      {"cr", "ab\rcd", {{3, "ab"}, {2, "cd"}}},
      {"crcr", "ab\r\rcd", {{3, "ab"}, {1, ""}, {2, "cd"}}},
      {"nul", std::string("ab\0cd", 5), {{3, "ab"}, {2, "cd"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dir.write(c.name, c.text);
    unsigned short volatile h = xFileOpen(spec(c.name), 2);
    char buffer[100];
    for (const auto& [consumed, text] : c.lines) {
      EXPECT_EQ(xFileReadLine(h, buffer, sizeof buffer), consumed);
      EXPECT_EQ(std::string(buffer), text);
    }
    EXPECT_EQ(xFileReadLine(h, buffer, sizeof buffer), 0xFFFFFFFFu);
    xFileClose(h);
  }
}

// Lines and buffers that end together: a line that fills the buffer exactly
// comes back without its terminator, and the next read starts at that
// terminator (an empty line); a pair whose first byte ends the buffer is
// completed from the file and never gives an empty line of its own.
TEST_F(FileLayer, ReadLineAtTheBuffersEnd) {
  // The size includes the terminating null, so 3 holds two characters and 5 holds four. In
  // split-crlf the four are "abc" and the CR; the LF is fetched from beyond the buffer, which
  // makes 5 bytes taken. In split-crcr the second CR is no partner and is left for the next read.
  struct Case {
    const char* name;
    std::string text;
    short size;
    std::vector<std::pair<uint32_t, std::string>> lines;
  } cases[] = {
      {"exact-crlf", "ab\r\ncd", 3, {{2, "ab"}, {2, ""}, {2, "cd"}}},
      {"exact-lf", "ab\ncd", 3, {{2, "ab"}, {1, ""}, {2, "cd"}}},
      {"exact-end", "ab", 3, {{2, "ab"}}},
      {"split-crlf", "abc\r\nde", 5, {{5, "abc"}, {2, "de"}}},
      {"split-lfcr", "abc\n\rde", 5, {{5, "abc"}, {2, "de"}}},
      {"split-crcr", "abc\r\rde", 5, {{4, "abc"}, {1, ""}, {2, "de"}}},
      {"split-at-end", "abc\r", 5, {{4, "abc"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dir.write(c.name, c.text);
    unsigned short volatile h = xFileOpen(spec(c.name), 2);
    std::vector<char> buffer(static_cast<size_t>(c.size));
    for (const auto& [consumed, text] : c.lines) {
      EXPECT_EQ(xFileReadLine(h, buffer.data(), c.size), consumed);
      EXPECT_EQ(std::string(buffer.data()), text);
    }
    EXPECT_EQ(xFileReadLine(h, buffer.data(), c.size), 0xFFFFFFFFu);
    xFileClose(h);
  }
}

TEST_F(FileLayer, ReadLineLosesNoByteOfLongLines) {
  std::string line1(1000, 'a'), line2 = "bcd";
  for (size_t i = 0; i < line1.size(); ++i) line1[i] = static_cast<char>('a' + i % 26);
  // Buffer sizes put the cut inside the text, right before the CR and
  // right between CR and LF.
  for (short size : {2, 5, 7, 64, 1001, 1002}) {
    SCOPED_TRACE(size);
    dir.write("long", line1 + "\r\n" + line2 + "\r\n");
    unsigned short volatile h = xFileOpen(spec("long"), 2);
    std::vector<char> buffer(static_cast<size_t>(size));
    // A piece that fills the buffer continues in the next one; any shorter
    // piece (an empty one too) ends its line.
    std::vector<std::string> lines;
    std::string current;
    uint32_t total = 0;
    for (uint32_t n; (n = xFileReadLine(h, buffer.data(), size)) != 0xFFFFFFFFu;) {
      // A read that took nothing without reporting the end would keep this loop going for good.
      ASSERT_GT(n, 0u);
      total += n;
      std::string piece(buffer.data());
      current += piece;
      // With size 5, the 1000 letters come as 250 full pieces of four, and the empty piece made by
      // the terminator ends the line. "bcd" is three characters, shorter than four, and ends its
      // line at once.
      if (piece.size() < static_cast<size_t>(size - 1)) {
        lines.push_back(current);
        current.clear();
      }
    }
    xFileClose(h);
    // The 4 stands for the two CR LF pairs, so each size must account for 1007 bytes.
    EXPECT_EQ(total, line1.size() + line2.size() + 4);
    EXPECT_EQ(lines, (std::vector<std::string>{line1, line2}));
  }
}

// The name replaces the last part of the path, and its colons and backslashes turn into the
// separator the path itself uses. A path without a folder yields the bare name.
TEST_F(FileLayer, ChangeFileSpecCases) {
  struct Case {
    const char* path;
    const char* name;
    const char* result;
  } cases[] = {
      {"C:\\Game\\Zantor.dll", "Srf:Main.srf", "C:\\Game\\Srf\\Main.srf"},
      {"/opt/game/Zantor.so", "Srf:Main.srf", "/opt/game/Srf/Main.srf"},
      {"/opt/game/Zantor.so", "Srf\\Main.srf", "/opt/game/Srf/Main.srf"},
      {"Zantor.dll", "Main.srf", "Main.srf"},
      {".\\", "Fonts:Zant.ttf", ".\\Fonts\\Zant.ttf"},
  };
  for (const Case& c : cases) {
    xFileSpec s(c.path);
    xFileChangeFileSpec(s, c.name);
    EXPECT_STREQ(s.path, c.result) << c.path;
  }
  xFileSpec longSpec("/a/b");
  xFileChangeFileSpec(longSpec, std::string(400, 'n').c_str());
  // An overlong result is cut to 259 characters plus the null, with no error raised.
  EXPECT_EQ(strlen(longSpec.path), 259u);
  EXPECT_EQ(xFileIsAbsolutePath("C:x"), 1);
  EXPECT_EQ(xFileIsAbsolutePath("\\x"), 1);
  EXPECT_EQ(xFileIsAbsolutePath("x\\y"), 0);
}

TEST_F(FileLayer, SearchPathHoldsFourFoldersInOrder) {
  xFileSpec f[5] = {xFileSpec("/1/x"), xFileSpec("/2/x"), xFileSpec("/3/x"), xFileSpec("/4/x"), xFileSpec("/5/x")};
  for (int i = 0; i < 4; ++i) xFileAddToSearchPath(f[i]);
  // The fifth folder is refused by a raise and the four already there stay; removing one makes
  // room for it.
  EXPECT_EQ(xGuard([&] { xFileAddToSearchPath(f[4]); }), ERR_FILE_SEARCH_PATH_FULL);
  EXPECT_EQ(xFileSearchPathCount(), 4);
  xFileRemoveFromSearchPath(f[0]);
  EXPECT_EQ(xFileSearchPathCount(), 3);
  xFileAddToSearchPath(f[4]);  // room again
  EXPECT_EQ(xFileSearchPathCount(), 4);
}

TEST_F(FileLayer, OpensAlongTheSearchPath) {
  // The first folder exists but lacks the file, so the search has to move on to the second to find
  // it.
  dir.write("second/Srf/Main.srf", "found");
  std::filesystem::create_directories(dir.file("first"));
  xFileAddToSearchPath(folderSpec("first"));
  xFileAddToSearchPath(folderSpec("second"));
  // Mixed case on disk and in the name: looked up without regard to case.
  unsigned short volatile h = xFileOpen("srf:MAIN.SRF", 2);
  char text[16] = {};
  xFileRead(h, text, sizeof text - 1);
  EXPECT_STREQ(text, "found");
  xFileClose(h);

  xFileSpec found;
  EXPECT_EQ(xFileFindOnPath("Srf:Main.srf", &found), 1);
  EXPECT_EQ(std::string(found.path), dir.file("second/Srf/Main.srf"));
  // The output may be null when the caller just wants to know whether the file is there.
  EXPECT_EQ(xFileFindOnPath("Srf:None.srf", nullptr), 0);

  // Read: missing everywhere raises the code of the last folder.
  EXPECT_EQ(xGuard([&] { xFileOpen("Srf:None.srf", 2); }), ERR_FILE_OPEN);
  EXPECT_EQ(std::string(xGetErrorSubject()), " (" + dir.file("second/Srf/None.srf") + ")");
  // Write into a folder that is not there: the first folder's error at once.
  EXPECT_EQ(xGuard([&] { xFileOpen("Nowhere:new.txt", 4); }), ERR_FILE_CREATE);
  // Writing does not move on to the second folder, so the subject names the first, unlike the
  // failed read above.
  EXPECT_EQ(std::string(xGetErrorSubject()), " (" + dir.file("first/Nowhere/new.txt") + ")");
}

TEST_F(FileLayer, HandlesThatAreNotOpenRaiseOne) {
  dir.write("f", "x");
  unsigned short volatile h = xFileOpen(spec("f"), 2);
  // Keeps the number before the close zeroes h. The loop then tries a closed handle, zero and a
  // number that was not handed out here, and each call must raise 1.
  unsigned short stale = h;
  xFileClose(h);
  char b[4];
  for (unsigned short handle : {stale, static_cast<unsigned short>(0), static_cast<unsigned short>(999)}) {
    EXPECT_EQ(xGuard([&] { xFileRead(handle, b, 1); }), 1);
    EXPECT_EQ(xGuard([&] { xFileWrite(handle, b, 1); }), 1);
    EXPECT_EQ(xGuard([&] { xFileSeek(handle, 0, 0); }), 1);
    EXPECT_EQ(xGuard([&] { xFileGetEOF(handle); }), 1);
    EXPECT_EQ(xGuard([&] { xFileReadLine(handle, b, 4); }), 1);
  }
}

TEST_F(FileLayer, NestedStartupsCloseFilesOnlyAtTheOutermostCleanup) {
  dir.write("f", "x");
  // SetUp has already started the layer, so this is the second level: the first cleanup returns to
  // level one and the second closes the file.
  xFileStartup(10);
  unsigned short volatile h = xFileOpen(spec("f"), 2);
  xFileCleanup();
  char b;
  EXPECT_EQ(xFileRead(h, &b, 1), 1u) << "still open after the inner clean-up";
  xFileCleanup();
  EXPECT_EQ(xGuard([&] { xFileRead(h, &b, 1); }), 1);
  xFileStartup(100);  // for TearDown
}

TEST_F(FileLayer, DeleteRenameAndFolders) {
  EXPECT_EQ(xGuard([&] { xFileDelete(spec("none")); }), ERR_FILE_WRITE_DELETE);
  EXPECT_EQ(std::string(xGetErrorSubject()), " (" + dir.file("none") + ")");

  dir.write("a", "A");
  dir.write("b", "B");
  // Unlike the delete above, a failed rename does not raise: it returns 0, keeps its code for
  // xFileGetLastError and leaves both files as they were.
  EXPECT_EQ(xFileRename(spec("a"), spec("b")), 0) << "a failed move is reported";
  EXPECT_EQ(xFileGetLastError(), ERR_FILE_WRITE_DELETE);
  EXPECT_EQ(dir.read("b"), "B");
  EXPECT_EQ(xFileExists(spec("a")), 1);
  EXPECT_EQ(xFileRename(spec("a"), spec("c")), 1);
  EXPECT_EQ(xFileExists(spec("a")), 0);
  EXPECT_EQ(dir.read("c"), "A");
  xFileDelete(spec("c"));
  EXPECT_EQ(xFileExists(spec("c")), 0);

  // The array has full spec size because the call writes the resulting path back over the bare
  // name "d".
  char name[kFileSpecSize] = "d";
  xFileRenameInFolder(spec("b"), name);
  EXPECT_EQ(std::string(name), dir.file("d"));
  EXPECT_EQ(dir.read("d"), "B");
  EXPECT_EQ(xGuard([&] { xFileRenameInFolder(spec("missing"), name); }), 1);

  std::string before = std::filesystem::current_path().string();
  // The last part counts as a file name, so the folder made is "made" and no file.txt appears.
  xFileMakeDirectoryAbsolute(dir.file("made/file.txt").c_str());
  EXPECT_TRUE(std::filesystem::is_directory(dir.file("made")));
  xFileMakeDirectoryAbsolute(dir.file("no/deeper/file.txt").c_str());
  EXPECT_FALSE(std::filesystem::exists(dir.file("no"))) << "one level only";
  EXPECT_EQ(std::filesystem::current_path().string(), before);
  EXPECT_NE(std::string(xFileGetApplicationFileSpec().path).find("duvo_io_tests"), std::string::npos);
}

TEST_F(FileLayer, PathsFromOutsideStayBelowTheirRoot) {
  std::filesystem::create_directories(dir.file("root/Sub"));
  std::filesystem::create_directories(dir.file("outside"));
  std::filesystem::create_directory_symlink(dir.file("outside"), dir.file("root/link"));
  // The root is given as the spec of a file in it; Update.ini need not exist, as its folder is
  // what counts.
  xFileSpec root((dir.file("root") + "/Update.ini").c_str());
  xFileSpec out;
  // These leave the root by parent steps, by an absolute path in either style, or through a
  // symbolic link inside it; the empty name is refused as well.
  for (const char* bad : {"../outside/x", "Sub/../../x", "/etc/passwd", "C:\\x", "\\x", "link/x", ""}) {
    EXPECT_EQ(xFileConfineSpec(root, bad, out), 0) << bad;
    EXPECT_EQ(xGuard([&] { xFileOpenConfined(root, bad, 5); }), ERR_FILE_CREATE) << bad;
  }
  // A name for a new file is accepted: the backslash becomes a slash and "sub" takes the spelling
  // of the folder on disk.
  EXPECT_EQ(xFileConfineSpec(root, "sub\\New.srf", out), 1);
  EXPECT_EQ(std::string(out.path), dir.file("root/Sub/New.srf"));
  unsigned short volatile h = xFileOpenConfined(root, "Sub\\New.srf", 5);
  xFileWrite(h, "ok", 2);
  xFileClose(h);
  EXPECT_EQ(dir.read("root/Sub/New.srf"), "ok");
  // Also proves that the refused opens, made in creating mode 5, left no file behind the link.
  EXPECT_TRUE(std::filesystem::is_empty(dir.file("outside")));
}

}  // namespace
