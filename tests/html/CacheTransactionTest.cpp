// A request's cache steps over several fetches of one URL, as a server would
// answer them.
#include <gtest/gtest.h>

#include <dirent.h>

#include <filesystem>

#include "html/CacheTransaction.h"

namespace html {
namespace {

// Each test gets its own new folder, so entries never carry over from one test to the next.
class CacheTransactionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X characters in place, so this has to be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/zev-webcache-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    folder_ = pattern;
    cache_.SetFolder(folder_);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  // One fetch: the validators the request sends, then the server's answer.
  struct Fetch {
    std::string validators;
    std::string body;
    bool stored = false;
    bool loaded = false;
  };
  // Plays one request from start to end in the order a transaction expects: Prepare, OnStatus,
  // LoadCachedBody if asked for, then Finish. The transaction is new on each call while cache_
  // stays, so only what was stored links one fetch to the next.
  Fetch Run(const char* status, const std::string& body, const std::string& etag = "\"v1\"",
            const std::string& modified = "Sat, 01 Jan 2000 00:00:00 GMT", bool complete = true) {
    Fetch f;
    CacheTransaction t(cache_, "127.0.0.1:8080", "/page.html");
    f.validators = t.Prepare();
    ReplyDecision d = t.OnStatus(status);
    std::string received = body;
    if (d.loadFromCache) {
      std::vector<char> data;
      f.loaded = t.LoadCachedBody(data);
      // The loaded buffer holds one byte more than the body, at its end, which is cut off here.
      if (f.loaded) received.assign(data.data(), data.size() - 1);
    }
    f.body = received;
    f.stored = t.Finish(d.failed, received.data(), received.size(), complete, etag, modified);
    return f;
  }

  // Counts only files whose name starts with M; whatever else the cache keeps in the folder is
  // left out.
  size_t Entries() const {
    size_t n = 0;
    for (const auto& e : std::filesystem::directory_iterator(folder_))
      if (e.path().filename().string()[0] == 'M') ++n;
    return n;
  }

  std::string folder_;
  WebCache cache_;
};

TEST_F(CacheTransactionTest, FirstFetchStoresThenValidatorsThen304ThenReplace) {
  Fetch first = Run("200", "version one");
  EXPECT_EQ(first.validators, "");
  EXPECT_TRUE(first.stored);

  Fetch second = Run("304", "");
  EXPECT_EQ(second.validators,
            "If-Modified-Since: Sat, 01 Jan 2000 00:00:00 GMT\r\nIf-None-Match: \"v1\"\r\n");
  EXPECT_TRUE(second.loaded);
  EXPECT_EQ(second.body, "version one");
  EXPECT_FALSE(second.stored);  // a copy answered by 304 is not rewritten

  Fetch third = Run("200", "version two", "\"v2\"");
  EXPECT_TRUE(third.stored);
  EXPECT_EQ(Entries(), 1u);
  // The 304 now yields the second body, so the replacement took over the entry and not just its
  // count.
  EXPECT_EQ(Run("304", "").body, "version two");
}

// With neither an ETag nor a date there is nothing to send back, so each fetch is a full one and
// must replace the entry before it instead of adding another.
TEST_F(CacheTransactionTest, APageWithoutValidatorsKeepsOneEntry) {
  for (int i = 0; i < 3; ++i) {
    Fetch f = Run("200", "body " + std::to_string(i), "", "");
    EXPECT_EQ(f.validators, "");
    EXPECT_TRUE(f.stored);
  }
  EXPECT_EQ(Entries(), 1u);
}

TEST_F(CacheTransactionTest, FailuresAndCutBodiesLeaveTheCacheAlone) {
  Run("200", "good");
  EXPECT_FALSE(Run("500", "Internal error").stored);
  EXPECT_FALSE(Run("404", "").stored);
  // Neither error status removed the copy: it can still answer a 304.
  EXPECT_EQ(Run("304", "").body, "good");
  // A body cut short: the old copy goes (it is being replaced), the short one is not kept.
  Fetch cut = Run("200", "go", "\"v2\"", "", /*complete=*/false);
  EXPECT_FALSE(cut.stored);
  EXPECT_EQ(Entries(), 0u);
}

// The cache is empty, so there is no body to load and nothing to store.
TEST_F(CacheTransactionTest, A304WithoutAUsableCopyFails) {
  Fetch f = Run("304", "");
  EXPECT_FALSE(f.loaded);
  EXPECT_FALSE(f.stored);
}

}  // namespace
}  // namespace html
