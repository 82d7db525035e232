/*
 * Checks how names from an update script become paths on disk, with one program path as the base.
 * MakeClientFileSpec puts a client path under the program's folder, and MakeDownloadFileSpec adds
 * ".upd" to that result, so the second needs a record the first has filled. IsVersionFolderUsable
 * stands apart and only judges text.
 */
#include <gtest/gtest.h>

#include <string>

#include "game/startup/UpdatePaths.h"

namespace {

const xFileSpec kProgram("/games/zantor/Zantor.so");

struct PathCase {
  const char* clientPath;
  const char* expected;  // null: refused
};

// Client paths use ":" (or "\") between folders; nothing may lead out of the
// program's folder.
TEST(UpdatePaths, ClientPathsStayInTheProgramFolder) {
  // Only a component that is exactly ".." climbs, so "..." passes as a plain file name.
  const PathCase cases[] = {
      {"Zant.srf", "/games/zantor/Zant.srf"},
      {"Srf:Words.srf", "/games/zantor/Srf/Words.srf"},
      {"Srf\\Words.srf", "/games/zantor/Srf/Words.srf"},
      {"A:B:c.txt", "/games/zantor/A/B/c.txt"},
      {"...", "/games/zantor/..."},
      {"..", nullptr},
      {"..:Zant.srf", nullptr},
      {"Srf:..:..:etc:passwd", nullptr},
      {"Srf\\..\\x", nullptr},
      {"Srf/../x", nullptr},
      {":Zant.srf", nullptr},
      {"\\Zant.srf", nullptr},
      {"/etc/passwd", nullptr},
      {"Srf::Words.srf", nullptr},
      {"Srf:", nullptr},
      {"", nullptr},
      {"Srf:\x01name", nullptr},
      {"a\tb", nullptr},
  };
  for (const PathCase& c : cases) {
    xFileSpec out;
    const bool made = MakeClientFileSpec(kProgram, c.clientPath, out);
    if (c.expected) {
      EXPECT_TRUE(made) << c.clientPath;
      EXPECT_STREQ(out.path, c.expected) << c.clientPath;
    } else {
      EXPECT_FALSE(made) << c.clientPath;
    }
  }
}

// A cut path record would name another file (the ".upd" cut off: the file
// itself), so a path that does not fit is refused whole.
TEST(UpdatePaths, PathsThatDoNotFitAreRefused) {
  xFileSpec out, copy;
  // "/games/zantor/" has 14 characters, so the name gets 245 and the whole path 259, which still
  // fits; ".upd" would make it 263, and one more "n" makes it 260.
  std::string name(259 - std::string("/games/zantor/").size(), 'n');
  EXPECT_TRUE(MakeClientFileSpec(kProgram, name.c_str(), out));
  EXPECT_FALSE(MakeDownloadFileSpec(out, copy));
  name += "n";
  EXPECT_FALSE(MakeClientFileSpec(kProgram, name.c_str(), out));
  ASSERT_TRUE(MakeClientFileSpec(kProgram, "Zant.srf", out));
  ASSERT_TRUE(MakeDownloadFileSpec(out, copy));
  EXPECT_STREQ(copy.path, "/games/zantor/Zant.srf.upd");
}

// A blank, a line break or a control character, 0x7F included, would break up the request line
// that carries the folder.
TEST(UpdatePaths, VersionFoldersMustSuitARequestLine) {
  EXPECT_TRUE(IsVersionFolderUsable("zantor/v1.2"));
  EXPECT_TRUE(IsVersionFolderUsable("/content/1.0.0"));
  EXPECT_FALSE(IsVersionFolderUsable(""));
  EXPECT_FALSE(IsVersionFolderUsable("v1 HTTP/1.0"));
  EXPECT_FALSE(IsVersionFolderUsable("v1\r\nHost: elsewhere"));
  EXPECT_FALSE(IsVersionFolderUsable("v1\x7f"));
}

}  // namespace
