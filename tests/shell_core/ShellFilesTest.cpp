// Paths, folders and temporary files.

#include "core/ShellFiles.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <set>

#include "ShellTestHome.h"
#include "core/ShellFolder.h"
#include "core/ShellPaths.h"
#include "plat/path.h"

namespace {

using namespace shell;
using shell_test::EnvironmentOverride;
using shell_test::ShellTestHome;

// Checks the path helpers as pure string functions, then the shell folder setting, then the calls
// that touch the disk. The string functions accept both separators, mixed within one path, because
// names reach the shell in either form. The disk tests run on the fixture's test home and look at
// the result through stat or plat, not just at the returned string.
TEST(ShellPaths, PathsAreCutAtTheirSeparators) {
  struct Case {
    const char* path;
    const char* directory;
    const char* name;
    const char* extension;
  };
  // The cut falls at the last separator of either kind, and the extension is sought in the name
  // after it. So "v1.2\\readme" has no extension despite the dot in its folder, and
  // "archive.tar.gz" yields just "gz".
  const Case cases[] = {
      {"C:\\ZEV\\Srf\\Main.srf", "C:\\ZEV\\Srf", "Main.srf", "srf"},
      {"a/b\\c.txt", "a/b", "c.txt", "txt"},  // the only backslash comes after a slash
      {"C:\\ZEV\\Srf/Main.srf", "C:\\ZEV\\Srf", "Main.srf", "srf"},
      {"/opt/zev/ZEVshell", "/opt/zev", "ZEVshell", ""},
      {"setup.ex_", "", "setup.ex_", "ex_"},
      {"v1.2\\readme", "v1.2", "readme", ""},
      {"archive.tar.gz", "", "archive.tar.gz", "gz"},
      {"folder\\", "folder", "", ""},
      {"", "", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DirectoryOf(c.path), c.directory) << c.path;
    EXPECT_EQ(FileNameOf(c.path), c.name) << c.path;
    EXPECT_EQ(ExtensionOf(c.path), c.extension) << c.path;
  }
  std::string text = "a/b\\c/d";
  ToBackslashes(text);
  EXPECT_EQ(text, "a\\b\\c\\d");
  ToSlashes(text);
  EXPECT_EQ(text, "a/b/c/d");
  EXPECT_EQ(WithTrailingSeparator("/opt/zev"), "/opt/zev/");
  EXPECT_EQ(WithTrailingSeparator("C:\\ZEV\\"), "C:\\ZEV\\");
  // An empty path stays empty; a separator added here would turn "no folder" into the root.
  EXPECT_EQ(WithTrailingSeparator(""), "");
}

TEST(ShellFolder, TheShellFolderGetsItsSeparatorAndHoldsTheAdCache) {
  // The folder is shared state that outlives a test, so it is emptied first and again at the end.
  SetShellFolder("");
  EXPECT_EQ(GetShellFolder(), "");
  SetShellFolder("/opt/zev");
  EXPECT_EQ(GetShellFolder(), "/opt/zev/");
  EXPECT_EQ(GetAdCacheFolder(), "/opt/zev/AdCache");
  SetShellFolder("C:\\ZEV\\");
  EXPECT_EQ(GetShellFolder(), "C:\\ZEV\\");
  SetShellFolder("");
}

class Files : public ShellTestHome {};

TEST_F(Files, FoldersOfAFileAreMadeAlongTheWay) {
  // A bare name has no folder part to create, which counts as failure.
  EXPECT_FALSE(CreateFolderForFile("bare-name.txt"));
  EXPECT_TRUE(CreateFolderForFile(inShell("Srf\\Deep/er\\Main.srf")));
  EXPECT_TRUE(plat::folderExists(inShell("Srf/Deep/er")));
  // The existence check accepts a folder as well as a file.
  EXPECT_TRUE(ShellFileExists(inShell("Srf")));
  EXPECT_TRUE(CreateFolderForFile(inShell("Srf\\Other.srf")));  // already there
  // A plain file named like a needed folder blocks the path, so creation has to report false.
  home_.write("shell/blocker", "a file");
  EXPECT_FALSE(CreateFolderForFile(inShell("blocker/inside/x.txt")));
  EXPECT_FALSE(ShellFileExists(inShell("nothing")));
  EXPECT_FALSE(ShellFileExists(""));
}

TEST_F(Files, TheCurrentFolderEndsInASeparator) {
  const std::string folder = GetCurrentFolder();
  EXPECT_EQ(folder, plat::currentFolder() + "/");
}

TEST_F(Files, TheTemporaryFolderIsTheUsersPrivateOneOrElseTheDriveRoot) {
  EXPECT_EQ(GetTempFolder(), home_ / "home/tmp/");
  struct stat st {};
  ASSERT_EQ(stat((home_ / "home/tmp").c_str(), &st), 0);
  // The mask drops the file type bits and leaves the permissions: 0700 admits the owner alone.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  // Without a private folder to be had.
  home_.write("nohome", "a file");
  // ZEV_HOME now names a plain file, under which no tmp folder can be made, so the fallback is
  // returned.
  EnvironmentOverride broken("ZEV_HOME", home_ / "nohome");
  EXPECT_EQ(GetTempFolder(), "c:\\");
}

TEST_F(Files, TemporaryFilesAreCreatedPrivateUniqueAndKeepTheExtension) {
  std::set<std::string> names;
  for (const char* remote : {"setup.ex_", "Srf\\Main.sr_", "v1.2\\readme", "README"}) {
    const std::string path = MakeTempFileName(GetTempFolder(), remote);
    ASSERT_FALSE(path.empty()) << remote;
    // insert() reports false in second for a name already in the set, which is how a repeated name
    // would show.
    EXPECT_TRUE(names.insert(path).second) << path;
    EXPECT_EQ(DirectoryOf(path) + "/", GetTempFolder()) << path;
    // rfind with position 0 can match at the start alone, so this tests for the prefix.
    EXPECT_EQ(FileNameOf(path).rfind(GetTempPrefix(), 0), 0u) << path;
    const std::string extension = ExtensionOf(remote);
    if (extension.empty()) {
      // Without a remote extension the local name must hold no dot at all; "v1.2\\readme" checks
      // that the folder's dot is not taken for one.
      EXPECT_EQ(FileNameOf(path).find('.'), std::string::npos) << path;
    } else {
      EXPECT_EQ(ExtensionOf(path), extension) << path;
    }
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0) << path;  // created, not only named
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(st.st_size, 0);
  }
  // A missing folder is not created on the way; the empty string is the sign of failure.
  EXPECT_EQ(MakeTempFileName(inShell("no/such/folder"), "x.txt"), "");
}

}  // namespace
