// The ad cache folder: files named by the hash of their address (Python's
// hashlib is the oracle), pruned by age and by size with 64-bit limits, and
// ad files over their cap refused.
#include "ads/AdCache.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>

#include "../shell_core/ShellTestHome.h"
#include "ShellLimits.h"
#include "core/ShellFolder.h"
#include "plat/clock.h"
#include "plat/registry.h"

namespace {

namespace fs = std::filesystem;
using shell::ads::AdCache;
using shell::ads::kFileTimePerDay;

class AdCacheTest : public shell_test::ShellTestHome {
 protected:
  AdCacheTest() : cache_(shell::GetAdCacheFolder()) { fs::create_directories(cache_.Folder()); }

  // A file of `kilobytes` KB last written `days` days ago.
  void Put(const std::string& name, int kilobytes, double days) {
    const std::string path = cache_.Folder() + "/" + name;
    home_.write(path.substr(home_.path().size() + 1), std::string(size_t(kilobytes) * 1024, 'x'));
    fs::last_write_time(path, fs::file_time_type::clock::now() -
                                  std::chrono::duration_cast<fs::file_time_type::duration>(
                                      std::chrono::duration<double>(days * 86400.0)));
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(cache_.Folder()))
      if (fs::is_regular_file(entry.symlink_status())) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  AdCache cache_;
};

TEST_F(AdCacheTest, FilesAreNamedByTheHashOfTheirAddressInsideTheFolder) {
  const std::string address = "http://127.0.0.1:7200/../../evil/banner.gif?x=..\\..\\y";
  const std::string hash = shell_test::CommandOutput(
      "python3 -c \"import hashlib,sys; print(hashlib.new('ripemd160', sys.argv[1].encode()).hexdigest())\" '" +
      address + "'");
  const std::string file = cache_.FileFor(address, "gif");
  EXPECT_EQ(file, cache_.Folder() + "/" + hash.substr(0, 40) + ".gif");
  EXPECT_EQ(cache_.FileFor(address, "swf"), cache_.Folder() + "/" + hash.substr(0, 40) + ".swf");
  EXPECT_NE(cache_.FileFor("http://127.0.0.1:7200/b.gif", "gif"), file);
  EXPECT_EQ(cache_.FileFor(address, "../x"), "");
  EXPECT_EQ(cache_.FileFor(address, ""), "");
}

TEST_F(AdCacheTest, OldFilesGoWhateverTheSizeAndTheRestAreHeldToTheLimit) {
  struct Case {
    int32_t days, sizeKilobytes;
    std::vector<std::string> left;
  };
  const std::vector<Case> cases = {
      {14, 5120, {"b.gif", "c.gif", "d.gif"}},        // a.gif is 20 days old
      {14, 0, {"b.gif", "c.gif", "d.gif"}},           // 0 switches the size limit off
      {14, -5, {"b.gif", "c.gif", "d.gif"}},
      {14, 5, {"c.gif", "d.gif"}},                    // 6 KB of 2 KB files: the oldest goes
      {14, 1, {}},
      {5, 5120, {"c.gif", "d.gif"}},                  // b.gif is 10 days old
      {0, 5120, {}},
      {2147483647, 4194305, {"a.gif", "b.gif", "c.gif", "d.gif"}},  // limits that overflow 32 bits
  };
  for (const Case& c : cases) {
    for (const auto& entry : fs::directory_iterator(cache_.Folder())) fs::remove(entry.path());
    Put("a.gif", 2, 20);
    Put("b.gif", 2, 10);
    Put("c.gif", 2, 1);
    Put("d.gif", 2, 0.5);
    fs::create_directories(cache_.Folder() + "/folder.gif");
    // A link to an old file elsewhere is not the cache's: neither counted nor removed.
    home_.write("outside.gif", std::string(64 * 1024, 'o'));
    fs::last_write_time(home_ / "outside.gif", fs::file_time_type::clock::now() - std::chrono::hours(24 * 40));
    fs::create_symlink(home_ / "outside.gif", cache_.Folder() + "/link.gif");
    cache_.Prune(c.days, c.sizeKilobytes, plat::fileTimeNow());
    EXPECT_EQ(Names(), c.left) << c.days << " days, " << c.sizeKilobytes << " KB";
    EXPECT_TRUE(fs::is_directory(cache_.Folder() + "/folder.gif"));
    EXPECT_TRUE(fs::is_symlink(cache_.Folder() + "/link.gif"));
    EXPECT_TRUE(fs::exists(home_ / "outside.gif"));
  }
}

// "Older than the limit" is strictly older: a file exactly 10 days old stays
// with a 10-day limit, one 100 ns older goes.
TEST_F(AdCacheTest, AFileExactlyAsOldAsTheDayLimitStays) {
  struct Case {
    const char* name;
    uint64_t pastTheLimit;  // 100-nanosecond units beyond 10 days
    bool stays;
  };
  const Case cases[] = {{"exactly 10 days", 0, true}, {"10 days and a tick", 1, false}};
  // A last-write time on a whole second (1 December 2026), in 100 ns units since 1601.
  constexpr time_t kWritten = 1796083200;
  constexpr uint64_t kWrittenFileTime = (uint64_t(kWritten) + 11644473600ull) * 10000000ull;
  constexpr uint64_t kTenDays = 10ull * 864000000000ull;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const auto& entry : fs::directory_iterator(cache_.Folder())) fs::remove(entry.path());
    Put("a.gif", 1, 0);
    const std::string path = cache_.Folder() + "/a.gif";
    const timespec times[2] = {{kWritten, 0}, {kWritten, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    cache_.Prune(10, 5120, kWrittenFileTime + kTenDays + c.pastTheLimit);
    EXPECT_EQ(fs::exists(path), c.stays);
  }
}

TEST_F(AdCacheTest, StoringPrunesWithTheRegistryLimitsAndRefusesOversizedFiles) {
  shell_ads_test::PutShellLimit("AdCacheDays", 3);
  Put("old.gif", 1, 4);
  Put("new.gif", 1, 1);
  std::string file;
  ASSERT_TRUE(cache_.Store("http://a.example/b.gif", "gif", "GIF89a", file));
  EXPECT_EQ(shell_test::CommandOutput("cat '" + file + "'"), "GIF89a");
  EXPECT_EQ(Names().size(), 2u);  // old.gif went, new.gif and the ad stay
  EXPECT_FALSE(fs::exists(cache_.Folder() + "/old.gif"));

  EXPECT_FALSE(cache_.Store("http://a.example/big.gif", "gif", std::string(shell::ads::kMaxAdImageBytes + 1, 'x'),
                            file));
  EXPECT_TRUE(file.empty());
  EXPECT_TRUE(cache_.Store("http://a.example/big.swf", "swf", std::string(shell::ads::kMaxAdImageBytes + 1, 'x'),
                           file));
  EXPECT_FALSE(cache_.Store("http://a.example/huge.swf", "swf",
                            std::string(shell::ads::kMaxAdMovieBytes + 1, 'x'), file));
  EXPECT_EQ(Names().size(), 3u);
}

TEST_F(AdCacheTest, AMissingFolderIsMadeOnTheFirstStore) {
  fs::remove_all(cache_.Folder());
  std::string file;
  ASSERT_TRUE(cache_.Store("http://a.example/b.gif", "gif", "GIF89a", file));
  EXPECT_TRUE(fs::exists(file));
}

}  // namespace
