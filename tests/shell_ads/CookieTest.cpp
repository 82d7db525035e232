// Cookies of ad replies by the rules browsers use (RFC 6265): which replies
// set which cookies, which requests get them back, and what is refused.
#include "ads/CookieStore.h"

#include <gtest/gtest.h>

namespace {

using namespace shell::ads;

// Each row is one reply parsed on its own, with no store involved. The rows fix the defaults: the
// host is lowercased into the domain, and a missing path, or one without a leading slash, becomes
// "/".
TEST(SetCookie, WhatAReplySets) {
  struct Case {
    std::string value, host;
    bool stored;
    std::string domain, path;
    // True when the reply names no domain. Naming the host itself still clears it, as for
    // ads.example.com, but the single-label localhost keeps it set. Of two Domain attributes the
    // last counts, so other.example followed by example.com is accepted.
    bool hostOnly;
    // The name=value pair alone, trimmed and without attributes: " id=7 ; Path=/ads ; HttpOnly"
    // gives "id=7".
    std::string text;
  };
  const std::vector<Case> cases = {
      {"zevad=member1", "ads.example.com", true, "ads.example.com", "/", true, "zevad=member1"},
      {" id=7 ; Path=/ads ; HttpOnly", "Ads.Example.COM", true, "ads.example.com", "/ads", true, "id=7"},
      {"id=7; path=relative", "ads.example.com", true, "ads.example.com", "/", true, "id=7"},
      {"id=7; Domain=.Example.com; Path=/", "ads.example.com", true, "example.com", "/", false, "id=7"},
      {"id=7; domain=ads.example.com", "ads.example.com", true, "ads.example.com", "/", false, "id=7"},
      {"id=7; domain=localhost", "localhost", true, "localhost", "/", true, "id=7"},
      {"id=7; domain=127.0.0.1", "127.0.0.1", true, "127.0.0.1", "/", false, "id=7"},
      {"id=7; xdomain=other.example; xpath=/p", "ads.example.com", true, "ads.example.com", "/", true, "id=7"},
      {"a=1; Domain=other.example; Domain=example.com", "ads.example.com", true, "example.com", "/", false, "a=1"},
      {"id=", "h.example", true, "h.example", "/", true, "id="},
      // Refused: another server's domain, a top-level domain, a bare name, control characters.
      {"stolen=1; Domain=other.example; Path=/", "ads.example.com", false, "", "", true, ""},
      {"stolen=1; Domain=.com", "ads.example.com", false, "", "", true, ""},
      {"stolen=1; Domain=xample.com", "ads.example.com", false, "", "", true, ""},
      {"stolen=1; Domain=0.0.1", "127.0.0.1", false, "", "", true, ""},
      {"justaname", "h.example", false, "", "", true, ""},
      {"=value", "h.example", false, "", "", true, ""},
      {"a=1\rX-Injected: 1", "h.example", false, "", "", true, ""},
      {"a=" + std::string(kMaxCookieLength, 'x'), "h.example", false, "", "", true, ""},
      {"a=1", "", false, "", "", true, ""},
  };
  for (const Case& c : cases) {
    const auto cookie = ParseSetCookie(c.value, c.host);
    // A mismatch ends the whole test here, because the checks below dereference the result.
    ASSERT_EQ(cookie.has_value(), c.stored) << c.value;
    // For refused rows the remaining columns are only fillers and are never compared.
    if (!cookie) continue;
    EXPECT_EQ(cookie->domain, c.domain) << c.value;
    EXPECT_EQ(cookie->path, c.path) << c.value;
    EXPECT_EQ(cookie->hostOnly, c.hostOnly) << c.value;
    EXPECT_EQ(cookie->text, c.text) << c.value;
  }
}

// Get answers with one cookie even when several match, so the three set here compete. For
// /ads/banner on ads.example.com all three match, and deep=3 wins with a path of 11 characters
// against 1.
TEST(CookieStore, RequestsGetTheCookiesOfTheirHostAndPath) {
  CookieStore store;
  ASSERT_TRUE(store.SetFromReply("host=1", "ads.example.com"));
  ASSERT_TRUE(store.SetFromReply("wide=2; Domain=example.com", "ads.example.com"));
  ASSERT_TRUE(store.SetFromReply("deep=3; Path=/ads/banner", "ads.example.com"));
  struct Case {
    std::string host, path, cookie;
  };
  // An empty expected cookie means that nothing matches. The row with ?tags=x shows that a query
  // does not spoil the path match.
  const std::vector<Case> cases = {
      {"ads.example.com", "/click?ad=1", "host=1"},          // host-only beats the domain's: same path, longer domain
      {"ADS.example.com", "/", "host=1"},
      {"www.example.com", "/click", "wide=2"},              // the domain cookie covers other hosts below it
      {"example.com", "/", "wide=2"},
      {"ads.example.com", "/ads/banner?tags=x", "deep=3"},  // the longest path first
      {"ads.example.com", "/ads/banner/more", "deep=3"},
      {"ads.example.com", "/ads/bannerx", "host=1"},         // not below /ads/banner
      {"x.ads.example.com", "/ads/banner", "wide=2"},        // host-only cookies stay with their host
      {"notexample.com", "/", ""},
      {"example.com.evil.example", "/", ""},
      {"other.example", "/", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(store.Get(c.host, c.path), c.cookie) << c.host << c.path;
}

TEST(CookieStore, ASecondCookieForTheSameDomainAndPathReplacesTheFirst) {
  CookieStore store;
  ASSERT_TRUE(store.SetFromReply("zevad=member1; path=/", "ads.example"));
  ASSERT_TRUE(store.SetFromReply("zevad=member2; path=/", "ads.example"));
  // The size proves a replacement: a leftover first entry could otherwise hide behind the right
  // answer from Get.
  EXPECT_EQ(store.Size(), 1u);
  EXPECT_EQ(store.Get("ads.example", "/"), "zevad=member2");
  EXPECT_FALSE(store.SetFromReply("stolen=1; Domain=other.example", "ads.example"));
  EXPECT_EQ(store.Get("other.example", "/"), "");
}

TEST(CookieStore, AFullStoreRefusesNewPathsButStillReplaces) {
  CookieStore store;
  // Every cookie gets a path of its own, /p0, /p1 and so on, so none replaces another and the
  // store ends exactly full.
  for (size_t i = 0; i < CookieStore::kMaxCookies; ++i)
    ASSERT_TRUE(store.SetFromReply("c=" + std::to_string(i) + "; Path=/p" + std::to_string(i), "h.example"));
  EXPECT_FALSE(store.SetFromReply("c=new; Path=/another", "h.example"));
  // Path /p7 is already taken, so this needs no free place. It relies on the limit being at least
  // 8.
  EXPECT_TRUE(store.SetFromReply("c=again; Path=/p7", "h.example"));
  EXPECT_EQ(store.Size(), CookieStore::kMaxCookies);
  // Of the stored paths only /p7 covers /p7/x; /p70, if present, does not.
  EXPECT_EQ(store.Get("h.example", "/p7/x"), "c=again");
}

TEST(CookieMatching, DomainsAndPaths) {
  EXPECT_TRUE(DomainMatches("a.b.example", "b.example"));
  // The text ends in b.example, but the character before it is "a" and not a dot.
  EXPECT_FALSE(DomainMatches("ab.example", "b.example"));
  // Here a dot does precede the suffix, yet numeric addresses have no parent domains.
  EXPECT_FALSE(DomainMatches("10.0.0.1", "0.0.1"));
  EXPECT_TRUE(PathMatches("/a/b", "/a"));
  // A cookie path ending in a slash brings its own boundary; without one, the next character of
  // the request must be a slash, which "/ab" lacks.
  EXPECT_TRUE(PathMatches("/a/b", "/a/"));
  EXPECT_FALSE(PathMatches("/ab", "/a"));
  EXPECT_FALSE(PathMatches("/", "/a"));
}

}  // namespace
