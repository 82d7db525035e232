/*
 * Checks where temporary files go and who may open them. The folder follows ZEV_HOME, or else the
 * cache folder, and is made on demand with access for the owner alone. Each test points these
 * variables at a scratch folder, so the user's real one isn't touched. createTempFile builds on
 * that folder when given an empty one, and hands back both an open file and its path.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <set>

#include "plat/tempdir.h"
#include "scratch_folder.h"

namespace {

using testing_support::EnvironmentOverride;
using testing_support::ScratchFolder;

TEST(TempFolder, IsAPrivateFolderOfTheUser) {
  ScratchFolder home;
  EnvironmentOverride zevHome("ZEV_HOME", home.path());
  const std::string folder = plat::tempFolder();
  // The result ends in a separator, so a file name can be appended directly.
  EXPECT_EQ(folder, home.path() + "/tmp/");
  struct stat st {};
  ASSERT_EQ(lstat(folder.c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  // A folder someone widened is narrowed again.
  chmod(folder.c_str(), 0777);
  // The second call finds the folder already there and must still correct its mode, not just
  // return the path.
  EXPECT_EQ(plat::tempFolder(), folder);
  ASSERT_EQ(lstat(folder.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST(TempFolder, FallsBackToTheCacheFolder) {
  ScratchFolder cache;
  // ZEV_HOME has to be unset here, as it would otherwise be preferred over the cache folder.
  EnvironmentOverride zevHome("ZEV_HOME", std::nullopt);
  EnvironmentOverride xdg("XDG_CACHE_HOME", cache.path());
  EXPECT_EQ(plat::tempFolder(), cache.path() + "/zev/tmp/");
}

TEST(TempFolder, RefusesAFolderThatIsALink) {
  ScratchFolder home;
  ScratchFolder elsewhere;
  ASSERT_EQ(symlink(elsewhere.path().c_str(), (home / "tmp").c_str()), 0);
  EnvironmentOverride zevHome("ZEV_HOME", home.path());
  // The link leads to a real folder, yet the answer is an empty string. A caller must test for
  // that before appending a name.
  EXPECT_EQ(plat::tempFolder(), "");
  plat::File file;
  std::string path;
  // With no folder given, the file would go to the refused one, so the call fails and leaves the
  // file closed.
  EXPECT_NE(plat::createTempFile({}, "ZEV", ".gif", file, path), 0);
  EXPECT_FALSE(file.isOpen());
}

TEST(TempFiles, AreCreatedExclusivelyWithUnpredictableNames) {
  ScratchFolder home;
  EnvironmentOverride zevHome("ZEV_HOME", home.path());
  std::set<std::string> names;
  for (int i = 0; i < 20; ++i) {
    plat::File file;
    std::string path;
    ASSERT_EQ(plat::createTempFile({}, "ZEV", ".gif", file, path), 0);
    ASSERT_TRUE(file.isOpen());
    // A search from position 0 backwards can match only at the very start, so this is a prefix
    // test.
    EXPECT_EQ(path.rfind(home.path() + "/tmp/ZEV", 0), 0u) << path;
    EXPECT_EQ(path.substr(path.size() - 4), ".gif");
    // Between the prefix and the suffix stand 6 generated characters, and ".gif" adds 4.
    EXPECT_EQ(path.size(), (home.path() + "/tmp/ZEV").size() + 6 + 4);
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(file.write("GIF89a", 6).bytes, 6u);
    names.insert(path);
  }
  // A set drops repeats, so 20 names mean that all of them differ.
  EXPECT_EQ(names.size(), 20u);
}

TEST(TempFiles, InACallersFolderAndRefusingSeparators) {
  ScratchFolder folder;
  folder.makeFolder("Cache");
  plat::File file;
  std::string path;
  ASSERT_EQ(plat::createTempFile(folder.path() + "\\cache", "dl", "", file, path), 0);
  // The folder given is matched by case, and the path handed back has the spelling on disk.
  EXPECT_EQ(path.rfind(folder.path() + "/Cache/dl", 0), 0u) << path;
  // Prefix and suffix must be plain parts of a name. A separator in either could move the file to
  // another folder, so the call gives EINVAL.
  EXPECT_EQ(plat::createTempFile(folder.path(), "..\\x", "", file, path), EINVAL);
  EXPECT_EQ(plat::createTempFile(folder.path(), "x", "/y", file, path), EINVAL);
}

}  // namespace
