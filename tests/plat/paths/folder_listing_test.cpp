// Listing a folder: files with their sizes and times, folders, links listed
// as links (never followed), the missing folder and the file given as one.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <map>

#include "plat/clock.h"
#include "plat/folder_listing.h"
#include "scratch_folder.h"

namespace plat::test {

using testing_support::ScratchFolder;
namespace {

TEST(FolderListing, EachEntryWithItsKindSizeAndTime) {
  ScratchFolder scratch;
  const std::string root = scratch / "Cache";
  ASSERT_EQ(::mkdir(root.c_str(), 0755), 0);
  std::ofstream(root + "/a.gif") << "12345";
  std::ofstream(root + "/empty");
  ASSERT_EQ(::mkdir((root + "/sub").c_str(), 0755), 0);
  // One link leads to a file and the other to a folder, so following either would show as the
  // wrong kind below.
  ASSERT_EQ(::symlink("/etc/passwd", (root + "/link").c_str()), 0);
  ASSERT_EQ(::symlink("sub", (root + "/folderlink").c_str()), 0);
  struct stat st {};
  // The time is taken from the file system itself, to be compared with the listed one.
  ASSERT_EQ(::stat((root + "/a.gif").c_str(), &st), 0);

  std::vector<FolderEntry> entries;
  // Found as plat finds every path: backslashes and any case.
  ASSERT_EQ(listFolder(scratch / "CACHE", &entries), 0);
  // The order of a listing isn't relied on, so the entries are looked up by name.
  std::map<std::string, FolderEntry> byName;
  for (const FolderEntry& e : entries) byName[e.name] = e;
  ASSERT_EQ(byName.size(), 5u) << "no . or ..";
  // Only plain files report a size. Folders and links must give 0, even though the file system has
  // a size of its own for them.
  const struct {
    const char* name;
    FolderEntryKind kind;
    uint64_t size;
  } expected[] = {
      {"a.gif", FolderEntryKind::File, 5},     {"empty", FolderEntryKind::File, 0},
      {"sub", FolderEntryKind::Folder, 0},     {"link", FolderEntryKind::Link, 0},
      {"folderlink", FolderEntryKind::Link, 0},
  };
  for (const auto& c : expected) {
    ASSERT_TRUE(byName.count(c.name)) << c.name;
    EXPECT_EQ(byName[c.name].kind, c.kind) << c.name;
    EXPECT_EQ(byName[c.name].size, c.size) << c.name;
  }
  // Seconds and nanoseconds both go into the conversion, so a listing that dropped the fraction
  // would normally fail here.
  EXPECT_EQ(byName["a.gif"].modifiedTime, fileTimeFromUnix(st.st_mtim.tv_sec, static_cast<uint32_t>(st.st_mtim.tv_nsec)));
}

TEST(FolderListing, AMissingFolderOrAFileIsAnError) {
  ScratchFolder scratch;
  std::ofstream(scratch / "file") << "x";
  // The list starts with one entry, so finding it empty afterwards shows that a failed call clears
  // it.
  std::vector<FolderEntry> entries{FolderEntry{}};
  EXPECT_EQ(listFolder(scratch / "missing", &entries), ENOENT);
  EXPECT_TRUE(entries.empty());
  EXPECT_EQ(listFolder(scratch / "file", &entries), ENOTDIR);
  // This path alone would give ENOTDIR, so EINVAL shows that a null list is reported ahead of it.
  EXPECT_EQ(listFolder(scratch / "file", nullptr), EINVAL);
}

}  // namespace
}  // namespace plat::test
