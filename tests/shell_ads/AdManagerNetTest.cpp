// The ad manager against the testbed's ad server on loopback: the requests as
// the server receives them, banners and the movie cached and offered, the
// rotation at its frequency, redirects, the cache's age and size limits, the
// empty ad when the server is gone, and hostile replies refused.
#include <gtest/gtest.h>

#include "AdTestShell.h"
#include "ads/ZEVadMgr.h"
#include "core/ShellLog.h"

namespace shell_ads_test {
namespace {

using shell::ads::ZEVadMgr;

class AdManagerTest : public AdTest {
 protected:
  // A manager for the test's ad server with the ad hook's types, rotating tags.
  std::unique_ptr<ZEVadMgr> Start(const std::string& tags, int32_t frequency,
                                  const ZEVadMgr::Timings& timings = FastTimings()) {
    auto manager = std::make_unique<ZEVadMgr>(shell_, timings);
    shell_.failuresNow = [watched = manager.get()] { return watched->FailureCount(); };
    manager->AddAdServer(zevauth::ServerAddress::Parse(shell_.config.adServer));
    EXPECT_EQ(manager->Init(), connmgr::E_SUCCESS);
    manager->AddAdType("gif", "image/gif");
    manager->AddAdType("swf", "application/x-vimbo-movie");
    manager->AddAdType("swf", "application/octet-stream");
    manager->Configure({true, tags, frequency, "AdCache"});
    return manager;
  }
  bool WaitForOffers(size_t count, double seconds = 20) {
    return shell_.PumpUntil([&] { return shell_.Offers().size() >= count; }, seconds);
  }
  // The cache's file for an address (named as the manager names it).
  std::string CachedFor(const std::string& path, const std::string& extension) {
    return shell::ads::AdCache(CacheFolder()).FileFor(server_.Base() + path, extension);
  }
};

TEST_F(AdManagerTest, ABannerIsFetchedCachedAndOfferedWithTheRequestsAsWritten) {
  auto manager = Start("/ads/banner?tags=a b", 999999);
  ASSERT_TRUE(WaitForOffers(1));
  const Offer first = shell_.Offers()[0];
  EXPECT_EQ(first.file, CachedFor("/img/banner1.gif", "gif"));
  EXPECT_EQ(first.link, server_.Base() + "/click?ad=1");
  EXPECT_EQ(ReadFile(first.file).substr(0, 6), "GIF89a");

  // The page request: the tags without their blanks, the headers in order, no cookie yet.
  const auto pages = server_.Requests("/ads/banner");
  ASSERT_GE(pages.size(), 1u);
  EXPECT_EQ(server_.Records("request")[0][1], "/ads/banner?tags=ab");
  EXPECT_EQ(pages[0], (std::vector<std::string>{"Host: 127.0.0.1", "From: member@zevnet.example", "Accept: */*",
                                                "User-Agent: ZEVshell 1.0", "Connection: close"}));
  // The page's reply set the server's cookie: the image request sends it.
  const auto images = server_.Requests("/img/banner1.gif");
  ASSERT_EQ(images.size(), 1u);
  EXPECT_EQ(images[0], (std::vector<std::string>{"Host: 127.0.0.1", "From: member@zevnet.example", "Accept: */*",
                                                 "User-Agent: ZEVshell 1.0", "Cookie: zevad=member1",
                                                 "Connection: close"}));

  // The next fetch starts at once and waits; with 999999 seconds it is never shown.
  ASSERT_TRUE(shell_.PumpUntil([&] { return html_net::fs::exists(CachedFor("/img/banner2.gif", "gif")); }));
  EXPECT_TRUE(manager->RotationTimerExists());
  EXPECT_EQ(shell_.Offers().size(), 1u);
}

TEST_F(AdManagerTest, AdsChangeAtTheFrequency) {
  // 30 "seconds" of 20 ms: a new banner every 600 ms.
  auto manager = Start("/ads/banner", 30);
  ASSERT_TRUE(WaitForOffers(3));
  const auto offers = shell_.Offers();
  EXPECT_EQ(offers[0].link, server_.Base() + "/click?ad=1");
  EXPECT_EQ(offers[1].link, server_.Base() + "/click?ad=2");
  EXPECT_EQ(offers[2].link, server_.Base() + "/click?ad=3");
  for (size_t i = 1; i < 3; ++i) EXPECT_GE(offers[i].tick - offers[i - 1].tick, 590u) << i;
}

TEST_F(AdManagerTest, RedirectsAreFollowed) {
  for (const char* tags : {"/redirect/banner", "/redirect/absolute"}) {
    shell_.cookies.Clear();
    auto manager = Start(tags, 999999);
    const size_t before = shell_.Offers().size();
    ASSERT_TRUE(WaitForOffers(before + 1)) << tags;
    manager->Stop();
    EXPECT_NE(shell_.Offers().back().file, "");
    // The redirect's target is asked for right after the redirect.
    const auto records = server_.Records("request");
    auto at = std::find_if(records.begin(), records.end(), [&](const auto& r) { return r[1] == tags; });
    ASSERT_TRUE(at != records.end() && at + 1 != records.end()) << tags;
    EXPECT_EQ((*(at + 1))[1], "/ads/banner") << tags;
  }
}

TEST_F(AdManagerTest, ImagesAndMoviesAreNamedByAddressWithTheirTypesExtension) {
  struct Case {
    std::string tags, cachedPath, extension, link;
  };
  const std::vector<Case> cases = {
      {"/ads/direct", "/ads/direct", "gif", ""},  // no ad page: no link; the type names the extension
      {"/ads/sponsor", "/movie/sponsor.swf", "swf", "/click?ad=sponsor"},
  };
  for (const Case& c : cases) {
    auto manager = Start(c.tags, 999999);
    const size_t before = shell_.Offers().size();
    ASSERT_TRUE(WaitForOffers(before + 1)) << c.tags;
    const Offer offer = shell_.Offers().back();
    EXPECT_EQ(offer.file, CachedFor(c.cachedPath, c.extension)) << c.tags;
    EXPECT_EQ(offer.link, c.link.empty() ? "" : server_.Base() + c.link) << c.tags;
    manager->Stop();
  }
  EXPECT_EQ(ReadFile(CachedFor("/movie/sponsor.swf", "swf")).substr(0, 4), std::string("FWS\x03", 4));
}

TEST_F(AdManagerTest, AnImageTheCacheHoldsIsShownWithoutFetchingItAgain) {
  auto manager = Start("/ads/fixed", 10);  // 200 ms
  ASSERT_TRUE(WaitForOffers(3));
  EXPECT_EQ(server_.Count("/img/banner1.gif"), 1u);
  for (const Offer& offer : shell_.Offers()) EXPECT_EQ(offer.file, CachedFor("/img/banner1.gif", "gif"));
}

TEST_F(AdManagerTest, StoringAnAdAgesAndSizesTheCache) {
  PutShellLimit("AdCacheDays", 1);
  PutShellLimit("AdCacheSize", 8);  // KB
  html_net::fs::create_directories(CacheFolder());
  auto put = [&](const std::string& name, size_t bytes, int hoursOld) {
    const std::string path = CacheFolder() + "/" + name;
    html_net::WriteFile(path, std::string(bytes, 'x'));
    html_net::fs::last_write_time(path, html_net::fs::file_time_type::clock::now() - std::chrono::hours(hoursOld));
  };
  put("old.gif", 100, 48);    // older than a day
  put("big.gif", 7000, 2);    // with the banner over 8 KB, so the oldest that is left goes too
  put("small.gif", 500, 1);
  auto manager = Start("/ads/banner", 999999);
  ASSERT_TRUE(WaitForOffers(1));
  // The first store only aged the cache; the second finds it over its size.
  ASSERT_TRUE(shell_.PumpUntil([&] { return html_net::fs::exists(CachedFor("/img/banner2.gif", "gif")); }));
  manager->Stop();
  const std::string banner = html_net::fs::path(CachedFor("/img/banner1.gif", "gif")).filename().string();
  auto files = CachedFiles();
  EXPECT_TRUE(std::find(files.begin(), files.end(), "old.gif") == files.end());
  EXPECT_TRUE(std::find(files.begin(), files.end(), "big.gif") == files.end());
  EXPECT_TRUE(std::find(files.begin(), files.end(), "small.gif") != files.end());
  EXPECT_TRUE(std::find(files.begin(), files.end(), banner) != files.end());
}

// The empty ad comes at the third failure in a row; the sixth stops fetching.
TEST_F(AdManagerTest, WithoutAServerTheEmptyAdIsOfferedOnceAndFetchingStops) {
  shell_.config.adServer = "127.0.0.1:" + std::to_string(zevtest::FreeLoopbackPort());
  auto manager = Start("/ads/banner", 30);
  ASSERT_TRUE(shell_.PumpUntil([&] { return manager->FailureCount() >= 6; }));
  // Stopped: no more attempts come.
  shell_.PumpUntil([] { return false; }, 0.5);
  EXPECT_EQ(manager->FailureCount(), 6u);
  const auto offers = shell_.Offers();
  ASSERT_EQ(offers.size(), 1u);
  EXPECT_EQ(offers[0].file, "");
  EXPECT_EQ(offers[0].link, "");
  EXPECT_EQ(offers[0].failures, 3u);
}

TEST_F(AdManagerTest, StopEndsAFetchThatWaitsToBeShown) {
  auto log = std::make_shared<shell::ShellLog>();
  ASSERT_TRUE(log->Open());
  shell::InstallShellLog(log);
  auto manager = Start("/ads/banner", 999999);
  ASSERT_TRUE(WaitForOffers(1));
  ASSERT_TRUE(shell_.PumpUntil([&] { return server_.Count("/img/banner2.gif") == 1; }));
  // The second ad waits for the timer that would fire in 999999 "seconds".
  manager->Stop();
  EXPECT_FALSE(manager->IsRunning());
  manager.reset();
  shell::InstallShellLog(nullptr);
  EXPECT_EQ(ReadFile(inShell(shell::ShellLog::kFileName)).find("did not stop"), std::string::npos);
}

TEST_F(AdManagerTest, HostileRepliesAreRefused) {
  struct Case {
    std::string tags;
    const char* why;
  };
  const std::vector<Case> cases = {
      {"/hostile/huge.gif", "an image larger than any ad"},
      {"/hostile/hugepage", "a page larger than any ad"},
      {"/hostile/jslink", "a javascript: link"},
      {"/hostile/filelink", "a file: link"},
      {"/hostile/inject", "an image address with a line break"},
      {"/redirect/loop", "endless redirects"},
      {"/silent", "a server that never answers"},
      {"/nothing-here", "a 404"},
  };
  for (const Case& c : cases) {
    auto manager = Start(c.tags, 999999);
    ASSERT_TRUE(shell_.PumpUntil([&] { return manager->FailureCount() >= 1; })) << c.why;
    manager->Stop();
    EXPECT_TRUE(shell_.Offers().empty()) << c.why;
    EXPECT_TRUE(CachedFiles().empty()) << c.why;
  }
  EXPECT_EQ(server_.Log().find("X-Injected"), std::string::npos);
  EXPECT_EQ(server_.Count("/img/banner1.gif HTTP"), 0u);
  EXPECT_LE(server_.Count("/redirect/loop"), size_t(ZEVadMgr::kMaxHops + 1));
}

TEST_F(AdManagerTest, AServerCannotChooseWhereItsFileGoesNorSetAnotherDomainsCookie) {
  auto manager = Start("/hostile/traversal", 999999);
  ASSERT_TRUE(WaitForOffers(1));
  manager->Stop();
  const Offer offer = shell_.Offers()[0];
  EXPECT_EQ(html_net::fs::path(offer.file).parent_path().string(), CacheFolder());
  EXPECT_EQ(CachedFiles().size(), 1u);
  for (const auto& entry : html_net::fs::recursive_directory_iterator(home_.path()))
    EXPECT_EQ(entry.path().filename().string().find("banner.gif"), std::string::npos) << entry.path();

  auto other = Start("/hostile/cookie", 999999);
  ASSERT_TRUE(WaitForOffers(2));  // the ad itself is fine
  other->Stop();
  EXPECT_EQ(shell_.cookies.Get("other.example", "/"), "");
  EXPECT_EQ(shell_.cookies.Size(), 0u);
}

}  // namespace
}  // namespace shell_ads_test
