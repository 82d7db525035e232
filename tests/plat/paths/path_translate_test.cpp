/*
 * Checks how paths written with backslashes, drive letters and any case become native ones, and
 * how paths are split, joined and tied to the current, program and settings folders. Translation
 * matches each part against what is on disk and keeps the given spelling where nothing matches, so
 * the fixture lays out real files, some differing only by case. Environment variables are
 * overridden for one scope at a time. The one test that changes the current folder does so in a
 * forked child, because that folder belongs to the whole process.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "plat/path.h"
#include "scratch_folder.h"

namespace {

using testing_support::EnvironmentOverride;
using testing_support::ScratchFolder;

// Takes its argument by value and changes that copy, so the caller's path stays as it was.
std::string backslashed(std::string path) {
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  return path;
}

class PathTranslation : public ::testing::Test {
 protected:
  void SetUp() override {
    root.write("Zantor/Srf/Main.SRF", "srf");
    root.write("Zantor/Fonts/Zant____.ttf", "font");
    // Two names that differ only by case: an exact match wins, else the first in byte order.
    root.write("dup/aBC", "lower first");
    root.write("dup/Abc", "upper first");
  }
  ScratchFolder root;
};

TEST_F(PathTranslation, ResolvesExistingComponentsWithoutRegardToCase) {
  struct Case {
    const char* given;     // below the root, "/" turned into "\" unless it holds "/" on purpose
    const char* expected;  // below the root
  };
  // Each result depends on the files laid out by SetUp: a name that isn't there keeps the case
  // given, as in the NewFile case.
  const Case cases[] = {
      {"zantor/srf/main.srf", "Zantor/Srf/Main.SRF"},
      {"ZANTOR/SRF/MAIN.srf", "Zantor/Srf/Main.SRF"},
      {"Zantor/Srf/Main.SRF", "Zantor/Srf/Main.SRF"},
      {"zantor/fonts/ZANT____.TTF", "Zantor/Fonts/Zant____.ttf"},
      // New files and folders keep the case given, below the part that exists.
      {"ZANTOR/srf/NewFile.Txt", "Zantor/Srf/NewFile.Txt"},
      {"zantor/NewDir/Sub/x.TXT", "Zantor/NewDir/Sub/x.TXT"},
      // A leading part given exactly, the rest in another case or new.
      {"Zantor/srf/MAIN.SRF", "Zantor/Srf/Main.SRF"},
      {"Zantor/Srf/NewDir/x.TXT", "Zantor/Srf/NewDir/x.TXT"},
      {"Zantor/Srf/../fonts/zant____.TTF", "Zantor/Srf/../Fonts/Zant____.ttf"},
      // Repeated separators and "." collapse, a trailing separator stays.
      {"zantor//srf/./main.srf", "Zantor/Srf/Main.SRF"},
      {"zantor/srf/", "Zantor/Srf/"},
      // ".." is left to the file system; the lookup carries on behind it.
      {"zantor/srf/../FONTS/zant____.ttf", "Zantor/Srf/../Fonts/Zant____.ttf"},
      // Several case variants: exact first, then byte order ("Abc" < "aBC").
      {"dup/aBC", "dup/aBC"},
      {"dup/Abc", "dup/Abc"},
      {"dup/abc", "dup/Abc"},
      {"DUP/ABC", "dup/Abc"},
  };
  for (const Case& c : cases) {
    // The root is turned to backslashes too, so the whole path needs translating and not just the
    // part under test.
    const std::string given = backslashed(root.path() + "/" + c.given);
    EXPECT_EQ(plat::toNativePath(given), root.path() + "/" + c.expected) << c.given;
  }
}

TEST_F(PathTranslation, AcceptsForwardAndMixedSeparators) {
  EXPECT_EQ(plat::toNativePath(root.path() + "/zantor\\Srf/main.srf"), root.path() + "/Zantor/Srf/Main.SRF");
  EXPECT_EQ(plat::toNativePath(root.path() + "/zantor/srf/main.srf"), root.path() + "/Zantor/Srf/Main.SRF");
}

TEST_F(PathTranslation, DriveLettersMapBelowTheDriveRoot) {
  // The drive folder lies inside the scratch root, so the test never touches a real drive root.
  const std::string drive = root.path() + "/drive";
  EnvironmentOverride driveRoot("ZEV_DRIVE_ROOT", drive);
  root.write("drive/Zantor/Srf/Main.SRF", "srf");
  struct Case {
    const char* given;
    std::string expected;
  };
  // C and D, in either case, map to the same folder. "C:" alone gives that folder without a
  // separator, "C:\" keeps one, and "C:Zantor" is taken from the drive root, not from a current
  // folder of the drive.
  const Case cases[] = {
      {"C:\\ZANTOR\\srf\\main.srf", drive + "/Zantor/Srf/Main.SRF"},
      {"c:/zantor/srf/main.srf", drive + "/Zantor/Srf/Main.SRF"},
      {"D:\\Zantor\\New.ini", drive + "/Zantor/New.ini"},
      {"C:\\", drive + "/"},
      {"C:", drive},
      {"C:Zantor", drive + "/Zantor"},
  };
  for (const Case& c : cases) EXPECT_EQ(plat::toNativePath(c.given), c.expected) << c.given;
}

TEST(PathTranslationWithoutFixture, RelativeAndEmptyPaths) {
  // Remembered so that the last check can show that matching names didn't move the process to
  // another folder.
  const std::string before = plat::currentFolder();
  struct Case {
    const char* given;
    const char* expected;
  };
  // Relative paths stay relative. The folder name is one that shouldn't exist, so its case is
  // kept, and an empty path stays empty instead of becoming ".".
  const Case cases[] = {
      {"", ""},
      {".", "."},
      {".\\", "./"},
      {"..\\..", "../.."},
      {"..\\No-Such-Folder-zev\\File.TXT", "../No-Such-Folder-zev/File.TXT"},
      {"No-Such-Folder-zev\\Sub\\", "No-Such-Folder-zev/Sub/"},
      {"\\", "/"},
      {"/", "/"},
  };
  for (const Case& c : cases) EXPECT_EQ(plat::toNativePath(c.given), c.expected) << c.given;
  EXPECT_EQ(plat::currentFolder(), before) << "translation must never change the current folder";
}

TEST(PathParts, SeparatorsOfEitherKind) {
  struct Case {
    const char* path;
    const char* directory;
    const char* fileName;
  };
  // The parts are cut from the text as it stands, with no separator changed. A trailing separator
  // gives an empty file name, and a bare name gives an empty directory.
  const Case cases[] = {
      {"C:\\Zantor\\Srf\\Main.SRF", "C:\\Zantor\\Srf", "Main.SRF"},
      {"/home/u/Zantor/Main.SRF", "/home/u/Zantor", "Main.SRF"},
      {"a/b\\c", "a/b", "c"},
      {"a\\b/c", "a\\b", "c"},
      {"Main.SRF", "", "Main.SRF"},
      {"Fonts\\", "Fonts", ""},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(plat::directoryPart(c.path), c.directory) << c.path;
    EXPECT_EQ(plat::fileNamePart(c.path), c.fileName) << c.path;
  }
  // Counting from 0, "a\b/c" has separators at 1 and 3, and the later one wins whichever kind it
  // is.
  EXPECT_EQ(plat::lastSeparator("a\\b/c"), 3u);
  EXPECT_EQ(plat::lastSeparator("abc"), std::string_view::npos);
  // A "/" is put in only where the first part doesn't already end in a separator of either kind.
  // An empty first part adds none, as "/b" would be an absolute path.
  EXPECT_EQ(plat::joinPath("a", "b"), "a/b");
  EXPECT_EQ(plat::joinPath("a/", "b"), "a/b");
  EXPECT_EQ(plat::joinPath("a\\", "b"), "a\\b");
  EXPECT_EQ(plat::joinPath("", "b"), "b");
}

TEST(Folders, CurrentAndProgramFolders) {
  char buffer[4096];
  ASSERT_NE(getcwd(buffer, sizeof buffer), nullptr);
  EXPECT_EQ(plat::currentFolder(), buffer);
  const std::string program = plat::programPath();
  // This is the name of the test executable, so renaming that build target means changing it here.
  EXPECT_EQ(plat::fileNamePart(program), "plat_paths_tests");
  EXPECT_EQ(plat::programFolder(), plat::directoryPart(program));
  EXPECT_EQ(program.front(), '/');
}

TEST(Folders, ChangingTheCurrentFolderHappensInAChildProcessOnly) {
  ScratchFolder root;
  root.makeFolder("Game Folder");
  const std::string before = plat::currentFolder();
  // The child gets its own copy of the current folder, so the change can't reach the tests that
  // run later in this process.
  const pid_t pid = fork();
  if (pid == 0) {
    // Each exit code from 1 to 4 names the step that failed, which the parent then reports. The
    // child uses _exit so that it never returns into the test framework.
    if (plat::setCurrentFolder(root.path() + "\\GAME FOLDER\\") != 0) _exit(1);
    if (plat::currentFolder() != root.path() + "/Game Folder") _exit(2);
    // Bare names now resolve in the new folder, as the game's own files do.
    if (plat::toNativePath("x.ini") != "x.ini") _exit(3);
    // A missing folder must be reported. Leaving here also keeps the child from running the
    // destructor of the scratch folder, which the parent still owns.
    _exit(plat::setCurrentFolder(root.path() + "\\missing") == ENOENT ? 0 : 4);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  // The code can be trusted only if the child ended by itself and not by a signal.
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(plat::currentFolder(), before);
}

TEST(Folders, SettingsFolderFollowsTheEnvironment) {
  // An absent value unsets the variable, while an empty string sets it to nothing. The third case
  // shows that both count as not given.
  struct Case {
    std::optional<std::string> zevHome;
    std::optional<std::string> xdgConfig;
    std::string home;
    std::string expected;
  };
  // ZEV_HOME wins and is used as it is, less a trailing separator. Next comes XDG_CONFIG_HOME,
  // which counts only when absolute, so "relative/config" falls through to .config below HOME.
  const Case cases[] = {
      {"/srv/zev/", "/x/config", "/home/u", "/srv/zev"},
      {std::nullopt, "/x/config", "/home/u", "/x/config/zev"},
      {std::string(), "/x/config", "/home/u", "/x/config/zev"},
      {std::nullopt, "relative/config", "/home/u", "/home/u/.config/zev"},
      {std::nullopt, std::nullopt, "/home/u/", "/home/u/.config/zev"},
  };
  for (const Case& c : cases) {
    // All three are set in each round, so nothing from the user's own environment can decide a
    // result.
    EnvironmentOverride zevHome("ZEV_HOME", c.zevHome);
    EnvironmentOverride xdg("XDG_CONFIG_HOME", c.xdgConfig);
    EnvironmentOverride home("HOME", c.home);
    EXPECT_EQ(plat::zevHome(), c.expected);
  }
}

}  // namespace
