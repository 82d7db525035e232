// The web cache's files, its usable-copy rule, removal and purge, and the
// decisions a request takes with it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "html/CacheFolder.h"
#include "html/CachePolicy.h"
#include "html/WebCache.h"

namespace html {
namespace {

// Runs the cache against a real temporary folder, then checks the request decisions that build on
// it. An entry is a pair of files sharing a key hash and a three-digit number: an M file with text
// lines about the copy and a D file with the body. Tests store through the cache, then read,
// damage, forge or age those files directly and look the key up again. The policy tests at the end
// need no folder: they pass plain values to the functions that choose request headers, judge a
// reply and decide what is written afterwards.
std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

bool Exists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

// Backdates a file. The clock value counts 100-nanosecond units, so a day is 864,000,000,000 of
// them; subtracting the offset between the two epochs gives Unix time in the same units.
void SetAgeDays(const std::string& path, uint64_t now, double days) {
  uint64_t fileTime = now - static_cast<uint64_t>(days * 864000000000.0);
  int64_t unixHundreds = static_cast<int64_t>(fileTime - 116444736000000000ull);
  struct timespec times[2];
  times[0].tv_sec = times[1].tv_sec = unixHundreds / 10000000;
  // The remainder is below 10,000,000 units of 100 ns, so the product stays under one second, as
  // tv_nsec requires.
  times[0].tv_nsec = times[1].tv_nsec = (unixHundreds % 10000000) * 100;
  // An ASSERT in a helper only leaves the helper; the calling test is marked failed but runs on.
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// Gives each test its own empty folder, so entry numbers start at 000 and no test sees another's
// files. Whatever a test creates beside the folder it must delete itself, since TearDown removes
// only the folder.
class WebCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A writable array, because mkdtemp replaces the X characters in place with the name it chose.
    char pattern[] = "/tmp/zev-webcache-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    folder_ = pattern;
    cache_.SetFolder(folder_);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  std::string Path(const std::string& name) const { return folder_ + "/" + name; }
  bool Store(const std::string& key, const std::string& body, const std::string& etag = "\"e1\"",
             const std::string& modified = "Mon, 01 Jan 2001 00:00:00 GMT") {
    return cache_.StoreCache(key, etag, modified, body.data(), body.size());
  }

  std::string folder_;
  WebCache cache_;
};

TEST_F(WebCacheTest, HashIsTwelveByteSumsAsHex) {
  // Ten characters fill the first ten sums with their own codes (H is 48, T is 54); the last two
  // sums get no byte and stay 00.
  EXPECT_EQ(WebCache::HashKey("HTTP://a/b"), "485454503A2F2F612F620000");
  EXPECT_EQ(WebCache::CacheKey("a", "/b"), "HTTP://a/b");
  EXPECT_EQ(WebCache::CacheKey("10.0.0.1:8080", "/x"), "HTTP://10.0.0.1:8080/x");
  // Byte 12 is added to the first sum again, modulo 256.
  EXPECT_EQ(WebCache::HashKey("HTTP://a/b/cd"), "AC5454503A2F2F612F622F63");
  // The first sum is FF + FF = 1FE, kept as FE; the other eleven get a single FF. Bytes must count
  // as unsigned here.
  EXPECT_EQ(WebCache::HashKey(std::string(13, '\xFF')), "FEFFFFFFFFFFFFFFFFFFFFFF");
}

TEST_F(WebCacheTest, StoresAnEntryUnderItsHashedNamesAndFindsIt) {
  ASSERT_TRUE(Store("HTTP://a/b", "hello"));
  const std::string m = Path("M485454503A2F2F612F620000.000");
  const std::string d = Path("D485454503A2F2F612F620000.000");
  // The order of the lines is the file format: key, data file, ETag, body size, modification date,
  // each ended by CR LF.
  EXPECT_EQ(Slurp(m), "HTTP://a/b\r\n" + d + "\r\n\"e1\"\r\n5\r\nMon, 01 Jan 2001 00:00:00 GMT\r\n");
  EXPECT_EQ(Slurp(d), "hello");
  struct stat st;
  ASSERT_EQ(::stat(m.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  WebCache::LookupResult found = cache_.LookupCache("HTTP://a/b");
  ASSERT_TRUE(found.usable);
  EXPECT_FALSE(found.replaceCachedCopy);
  EXPECT_EQ(found.copy.dataFile, d);
  EXPECT_EQ(found.copy.etag, "\"e1\"");
  EXPECT_EQ(found.copy.lastModified, "Mon, 01 Jan 2001 00:00:00 GMT");
  std::vector<char> body;
  ASSERT_TRUE(cache_.LoadCachedBody(found.copy, body));
  // Reading the buffer as a C string relies on the zero byte that LoadCachedBody puts after the
  // body.
  EXPECT_EQ(std::string(body.data()), "hello");
  EXPECT_EQ(body.size(), 6u);  // the zero byte after the body

  ASSERT_TRUE(Store("HTTP://a/b", "again"));  // a second entry takes the next number
  EXPECT_TRUE(Exists(Path("M485454503A2F2F612F620000.001")));
  EXPECT_EQ(cache_.LookupCache("HTTP://a/b").copy.dataFile, d);  // the first usable one wins
}

TEST_F(WebCacheTest, UrlsSharingAHashKeepTheirOwnEntries) {
  // Swapping bytes 12 apart keeps the sums; so does moving case between them.
  const std::string one = "HTTP://h/a0123456789AB";
  const std::string two = "HTTP://h/B0123456789Aa";
  const std::string upper = "HTTP://h/A0123456789Ab";  // equal to `one` without regard to case
  // Positions 9 and 21 share a sum. They hold a and B, B and a, or A and b, and each pair adds up
  // to A3, so all three keys collide.
  ASSERT_EQ(WebCache::HashKey(one), WebCache::HashKey(two));
  ASSERT_EQ(WebCache::HashKey(one), WebCache::HashKey(upper));
  ASSERT_TRUE(Store(one, "first"));
  ASSERT_TRUE(Store(two, "second!"));
  WebCache::LookupResult a = cache_.LookupCache(one), b = cache_.LookupCache(two);
  ASSERT_TRUE(a.usable && b.usable);
  EXPECT_NE(a.copy.dataFile, b.copy.dataFile);
  EXPECT_EQ(b.copy.size, 7u);
  // Keys are compared exactly: /A is not /a.
  EXPECT_FALSE(cache_.LookupCache(upper).usable);

  // Removal must compare the stored key, not just the hash, or the second entry would vanish along
  // with the first.
  ASSERT_TRUE(cache_.RemoveCacheEntry(one));
  EXPECT_FALSE(cache_.LookupCache(one).usable);
  EXPECT_TRUE(cache_.LookupCache(two).usable);
}

TEST_F(WebCacheTest, ACopyIsUsableOnlyWhenTheDataFileHasTheRecordedSize) {
  ASSERT_TRUE(Store("HTTP://a/b", "hello"));
  const std::string d = Path("D485454503A2F2F612F620000.000");
  // The temporary stream closes at the end of the statement, so the sixth byte is on disk before
  // the lookup compares the size with the recorded 5.
  std::ofstream(d, std::ios::binary | std::ios::app) << "!";
  WebCache::LookupResult grown = cache_.LookupCache("HTTP://a/b");
  EXPECT_FALSE(grown.usable);
  // An entry with a matching key but a bad body is reported for replacement, so that it can be
  // cleared when a fresh body arrives. A key with no entry, checked last, does not set the flag.
  EXPECT_TRUE(grown.replaceCachedCopy);
  ::unlink(d.c_str());
  WebCache::LookupResult gone = cache_.LookupCache("HTTP://a/b");
  EXPECT_FALSE(gone.usable);
  EXPECT_TRUE(gone.replaceCachedCopy);
  std::vector<char> body;
  EXPECT_FALSE(cache_.LoadCachedBody(grown.copy, body));
  EXPECT_FALSE(cache_.LookupCache("HTTP://a/other").replaceCachedCopy);
}

TEST_F(WebCacheTest, TheDataFileIsNeverTakenFromTheMetadata) {
  // A metadata file whose line 2 names a file outside the cache.
  const std::string victim = folder_ + "-victim";
  std::ofstream(victim) << "precious";
  std::ofstream(Path("M485454503A2F2F612F620000.000"), std::ios::binary)
      << "HTTP://a/b\r\n" << victim << "\r\n\r\n8\r\n\r\n";
  WebCache::LookupResult found = cache_.LookupCache("HTTP://a/b");
  EXPECT_FALSE(found.usable);
  EXPECT_EQ(found.copy.dataFile, "");
  ASSERT_TRUE(cache_.RemoveCacheEntry("HTTP://a/b"));
  EXPECT_EQ(Slurp(victim), "precious");
  ::unlink(victim.c_str());
}

TEST_F(WebCacheTest, RefusesKeysAndValuesThatWouldBreakItsLines) {
  EXPECT_FALSE(Store("HTTP://a/b\r\nHTTP://a/c", "x"));
  EXPECT_FALSE(Store("HTTP://a/b c", "x"));
  EXPECT_FALSE(Store("HTTP://a/" + std::string(WebCache::kMaxKeyLength, 'x'), "x"));
  EXPECT_FALSE(cache_.LookupCache("HTTP://a/b c").usable);
  // A line break in the ETag drops only that value, and the body is still stored. A bad key, in
  // contrast, refuses the whole entry, as a lookup could not match it.
  ASSERT_TRUE(Store("HTTP://a/b", "x", "\"e\"\r\nX-Evil: 1", "ok"));
  WebCache::LookupResult found = cache_.LookupCache("HTTP://a/b");
  ASSERT_TRUE(found.usable);
  EXPECT_EQ(found.copy.etag, "");
  EXPECT_EQ(found.copy.lastModified, "ok");
}

TEST_F(WebCacheTest, AFullHashStoresNothingMore) {
  // Takes every number of this hash with metadata of another key. The store must give up even
  // though its own key has no entry yet.
  for (int n = 0; n < WebCache::kMaxEntriesPerHash; ++n) {
    char name[64];
    std::snprintf(name, sizeof name, "M485454503A2F2F612F620000.%03X", n);
    std::ofstream(Path(name)) << "HTTP://other\r\n";
  }
  EXPECT_FALSE(Store("HTTP://a/b", "x"));
}

TEST_F(WebCacheTest, PurgeDeletesEntriesOfTheExpiryAgeOnly) {
  // One clock reading serves both the ageing and the purge, so the 14-day file is exactly 14 days
  // old and proves that the limit itself counts as expired.
  const uint64_t now = WebCache::FileTimeNow();
  ASSERT_TRUE(Store("HTTP://a/old", "o"));
  ASSERT_TRUE(Store("HTTP://a/new", "n"));
  std::string oldM, newM;
  for (const char* key : {"HTTP://a/old", "HTTP://a/new"})
    (std::string(key) == "HTTP://a/old" ? oldM : newM) = cache_.LookupCache(key).copy.dataFile;
  // Lookup returns the D file; its M partner differs only in the first letter of the name. Only
  // the M file is aged, so the purge must judge by that one and delete the fresh D file with it.
  oldM[oldM.rfind('/') + 1] = 'M';
  newM[newM.rfind('/') + 1] = 'M';
  SetAgeDays(oldM, now, 14.0);
  SetAgeDays(newM, now, 13.0);
  const std::string foreign = Path("Makefile.am");  // not a cache name: never touched
  std::ofstream(foreign) << "x";
  SetAgeDays(foreign, now, 100.0);

  // The result counts entries, not files: one pair gives 1.
  EXPECT_EQ(cache_.PurgeWebCache(now, 14), 1);
  EXPECT_FALSE(cache_.LookupCache("HTTP://a/old").usable);
  std::string oldD = oldM;
  oldD[oldD.rfind('/') + 1] = 'D';
  EXPECT_FALSE(Exists(oldD));
  EXPECT_TRUE(cache_.LookupCache("HTTP://a/new").usable);
  EXPECT_TRUE(Exists(foreign));
}

TEST_F(WebCacheTest, AnEmptyFolderTurnsTheCacheOff) {
  WebCache off;
  EXPECT_FALSE(off.StoreCache("HTTP://a/b", "", "", "x", 1));
  EXPECT_FALSE(off.LookupCache("HTTP://a/b").usable);
  // Removal reports success because there is nothing left to remove, while storing reports
  // failure.
  EXPECT_TRUE(off.RemoveCacheEntry("HTTP://a/b"));
  EXPECT_EQ(off.PurgeWebCache(WebCache::FileTimeNow()), 0);
}

TEST_F(WebCacheTest, TheFolderIsPrivateToTheUser) {
  const std::string nested = folder_ + "/xdg/zev/WebCache";
  ASSERT_TRUE(PrepareCacheFolder(nested));
  struct stat st;
  ASSERT_EQ(::stat(nested.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  // An existing folder with wider permissions must be narrowed again, not just accepted.
  ASSERT_EQ(::chmod(nested.c_str(), 0755), 0);
  ASSERT_TRUE(PrepareCacheFolder(nested));
  ASSERT_EQ(::stat(nested.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  const std::string link = folder_ + "/link";
  ASSERT_EQ(::symlink(nested.c_str(), link.c_str()), 0);
  // The link is refused although its target is a folder that was accepted a moment ago.
  EXPECT_FALSE(PrepareCacheFolder(link));
  EXPECT_FALSE(PrepareCacheFolder("relative/folder"));

  const char* saved = std::getenv("XDG_CACHE_HOME");
  // The value is copied because setenv may invalidate the pointer getenv returned. After that,
  // saved only tells whether the variable was set at all.
  std::string keep = saved ? saved : "";
  ::setenv("XDG_CACHE_HOME", "/home/u/.cache", 1);
  EXPECT_EQ(DefaultWebCacheFolder(), "/home/u/.cache/zev/WebCache");
  if (saved) ::setenv("XDG_CACHE_HOME", keep.c_str(), 1); else ::unsetenv("XDG_CACHE_HOME");
}

TEST(CachePolicyTest, ValidatorsAreSentOnlyWhenStored) {
  WebCache::CachedCopy copy;
  EXPECT_EQ(ValidatorLines(copy), "");
  copy.lastModified = "Mon, 01 Jan 2001 00:00:00 GMT";
  EXPECT_EQ(ValidatorLines(copy), "If-Modified-Since: Mon, 01 Jan 2001 00:00:00 GMT\r\n");
  copy.etag = "\"abc\"";
  EXPECT_EQ(ValidatorLines(copy), "If-Modified-Since: Mon, 01 Jan 2001 00:00:00 GMT\r\nIf-None-Match: \"abc\"\r\n");
  copy.lastModified.clear();
  EXPECT_EQ(ValidatorLines(copy), "If-None-Match: \"abc\"\r\n");
}

TEST(CachePolicyTest, StatusCodesAndWhatTheyMeanForTheCopy) {
  EXPECT_EQ(ReplyStatusCode("HTTP/1.0 200 OK"), "200");
  EXPECT_EQ(ReplyStatusCode("HTTP/1.0 404 Not Found"), "404");
  EXPECT_EQ(ReplyStatusCode("HTTP/1.0 200"), "?");
  EXPECT_EQ(ReplyStatusCode(""), "?");

  struct Case {
    const char* code;
    bool copyFound;
    bool load, replace, failed, retry;
  } cases[] = {
      {"200", false, false, false, false, false},
      {"200", true, false, true, false, false},
      {"304", true, true, false, false, false},
      {"404", false, false, false, true, false},
      {"500", true, false, false, true, true},
      {"?", false, false, false, true, true},
  };
  for (const Case& c : cases) {
    // A 200 replaces a copy only if one was found, and a 304 loads it. A 404 fails for good, while
    // a 500 or an unreadable status line fails with a retry.
    ReplyDecision d = DecideReply(c.code, c.copyFound);
    EXPECT_EQ(d.loadFromCache, c.load) << c.code;
    EXPECT_EQ(d.replaceCachedCopy, c.replace) << c.code;
    EXPECT_EQ(d.failed, c.failed) << c.code;
    EXPECT_EQ(d.retry, c.retry) << c.code;
  }
}

TEST(CachePolicyTest, WhatIsWrittenWhenTheTransferEnds) {
  struct Case {
    bool failed, replace, fromCache, complete;
    bool remove, store;
  } cases[] = {
      {false, false, false, true, false, true},   // first 200: stored
      {false, true, false, true, true, true},     // 200 over a copy: replaced
      {false, false, true, true, false, false},   // 304: nothing written
      {true, true, false, true, false, false},    // failure: cache untouched
      {false, false, false, false, false, false}, // body cut short: not cached
      {false, true, false, false, true, false},   // ... but the stale copy still goes
  };
  for (const Case& c : cases) {
    // Removal follows the replace flag unless the request failed. Storing needs a complete body
    // that came from the network without failure, so a truncated 200 over a copy removes the old
    // one and stores nothing.
    FinishDecision d = DecideFinish(c.failed, c.replace, c.fromCache, c.complete);
    EXPECT_EQ(d.removeEntries, c.remove);
    EXPECT_EQ(d.store, c.store);
  }
}

}  // namespace
}  // namespace html
