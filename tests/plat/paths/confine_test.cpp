/*
 * Checks that relative paths are resolved below a root folder and can't lead out of it, whether
 * through "..", an absolute or drive path, or a symbolic link. Each test gets two scratch folders:
 * the root, and an outside one holding a file that must stay as it was. confinePath yields a path
 * or nothing, while openConfined yields a descriptor or a negative errno value, and the same
 * refused inputs go through both.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>

#include "plat/path.h"
#include "scratch_folder.h"

namespace {

using testing_support::ScratchFolder;

class Confinement : public ::testing::Test {
 protected:
  void SetUp() override {
    root.write("Srf/Main.SRF", "srf");
    outside.write("secret.txt", "secret");
    // Links planted inside the root that lead out of it.
    symlink(outside.path().c_str(), (root / "escape").c_str());
    symlink((outside / "secret.txt").c_str(), (root / "Srf/link.txt").c_str());
    // The target counts from Srf, where the link lives, so the first ".." reaches the root and the
    // second its parent.
    symlink("../../", (root / "Srf/up").c_str());
  }
  ScratchFolder root;
  ScratchFolder outside;
};

TEST_F(Confinement, ResolvesHarmlessPathsBelowTheRoot) {
  struct Case {
    const char* relative;
    const char* expected;
  };
  // Parts that exist take the case found on disk, while parts yet to be made keep the case given,
  // so "srf\New" gives "Srf/New".
  const Case cases[] = {
      {"srf\\main.srf", "Srf/Main.SRF"},
      {"SRF/Main.srf", "Srf/Main.SRF"},
      {".\\srf\\.\\main.srf", "Srf/Main.SRF"},
      {"srf\\New\\file.TXT", "Srf/New/file.TXT"},
      {"New.txt", "New.txt"},
  };
  for (const Case& c : cases) {
    const auto resolved = plat::confinePath(root.path(), c.relative);
    ASSERT_TRUE(resolved) << c.relative;
    EXPECT_EQ(*resolved, root.path() + "/" + c.expected) << c.relative;
  }
}

TEST_F(Confinement, RefusesHostilePaths) {
  // These are std::string and not char pointers so that the last case can carry a zero byte: its
  // explicit length of 5 keeps the "x" behind it.
  const std::string cases[] = {
      "",
      ".",
      "..",
      "..\\secret.txt",
      "srf\\..\\..\\secret.txt",
      "srf/../main.srf",  // ".." is refused even when it would stay inside
      "/etc/passwd",
      "\\etc\\passwd",
      "C:\\System\\settings.ini",
      "c:win.ini",
      "escape\\secret.txt",
      "ESCAPE\\secret.txt",  // the link is found without regard to case
      "escape",
      "srf\\link.txt",
      "srf\\up\\x",
      std::string("srf\0x", 5),
  };
  for (const std::string& relative : cases) {
    EXPECT_FALSE(plat::confinePath(root.path(), relative)) << relative;
    // Creation and folder making are both switched on, so a path wrongly let through would succeed
    // and leave a trace, not fail merely because something was missing.
    const int fd = plat::openConfined(root.path(), relative, O_WRONLY | O_CREAT, 0644, true);
    EXPECT_LT(fd, 0) << relative;
    if (fd >= 0) close(fd);
  }
  EXPECT_EQ(testing_support::readFile(outside / "secret.txt"), "secret");
  EXPECT_FALSE(testing_support::exists(outside / "x"));
}

TEST_F(Confinement, OpensAndCreatesWithoutFollowingLinks) {
  // Srf is found by case, while Deep and Er don't exist and are made because the last argument is
  // true.
  const int fd = plat::openConfined(root.path(), "srf\\Deep\\Er\\file.bin", O_WRONLY | O_CREAT | O_EXCL, 0600, true);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(write(fd, "data", 4), 4);
  close(fd);
  EXPECT_EQ(testing_support::readFile(root / "Srf/Deep/Er/file.bin"), "data");

  // With O_TRUNC, following the link would empty the outside file at once, which the content check
  // at the end of the test would show.
  EXPECT_EQ(plat::openConfined(root.path(), "srf\\link.txt", O_WRONLY | O_TRUNC), -EPERM);
  EXPECT_EQ(plat::openConfined(root.path(), "escape\\secret.txt", O_RDONLY), -EPERM);
  EXPECT_EQ(plat::openConfined(root.path(), "..\\x", O_RDONLY), -EPERM);
  EXPECT_EQ(plat::openConfined(root.path(), "missing\\file", O_WRONLY | O_CREAT), -ENOENT)
      << "folders are made only when asked";
  // Main.SRF is a plain file used as a folder, which is told apart from a refused path (EPERM) and
  // from a missing one (ENOENT).
  EXPECT_EQ(plat::openConfined(root.path(), "srf\\main.srf\\x", O_RDONLY), -ENOTDIR);
  EXPECT_EQ(testing_support::readFile(outside / "secret.txt"), "secret");
}

}  // namespace
