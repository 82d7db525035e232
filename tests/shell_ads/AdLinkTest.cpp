// Splitting the addresses that ad replies name, and refusing those that could
// change the request the shell writes or the program that opens them.
#include "ads/AdLink.h"

#include <gtest/gtest.h>

namespace {

using namespace shell::ads;

TEST(AdLink, AddressesAreSplitOrRefused) {
  struct Case {
    std::string address;
    bool split;
    std::string host;
    int port;
    std::string path;
  };
  const ServerAddress current{"ads.example", 7200};
  const std::vector<Case> cases = {
      {"/next", true, "ads.example", 7200, "/next"},
      {"\\img\\b.gif", true, "ads.example", 7200, "\\img\\b.gif"},
      {"http://cdn.example/b.gif", true, "cdn.example", 80, "/b.gif"},
      {"HTTP://Cdn.Example:8080/a/b.gif?x=1", true, "Cdn.Example", 8080, "/a/b.gif?x=1"},
      {"http://cdn.example\\b.gif", true, "cdn.example", 80, "\\b.gif"},
      // A path that climbs is still only a request path: the cache never takes names from it.
      {"/../../etc/passwd", true, "ads.example", 7200, "/../../etc/passwd"},
      {"https://cdn.example/b.gif", false, "", 0, ""},
      {"http://cdn.example", false, "", 0, ""},
      {"http:///b.gif", false, "", 0, ""},
      {"http://cdn.example:0/b.gif", false, "", 0, ""},
      {"http://cdn.example:99999/b.gif", false, "", 0, ""},
      {"ftp://cdn.example/b.gif", false, "", 0, ""},
      {"b.gif", false, "", 0, ""},
      {"", false, "", 0, ""},
      // Anything that would end the request line or add a header.
      {"/b.gif HTTP/1.0\r\nX-Injected: 1", false, "", 0, ""},
      {"/b gif", false, "", 0, ""},
      {"/b.gif\n", false, "", 0, ""},
      {"http://evil.example\r\nX: 1/b.gif", false, "", 0, ""},
      {"http://user@host.example/b.gif", false, "", 0, ""},
      {"/" + std::string(kMaxRequestPathLength, 'a'), false, "", 0, ""},
  };
  for (const Case& c : cases) {
    const auto target = SplitAdAddress(c.address, current);
    ASSERT_EQ(target.has_value(), c.split) << c.address;
    if (!target) continue;
    EXPECT_EQ(target->server.host, c.host) << c.address;
    EXPECT_EQ(target->server.port, c.port) << c.address;
    EXPECT_EQ(target->path, c.path) << c.address;
  }
}

TEST(AdLink, OnlyWebLinksAreOpened) {
  for (const char* link : {"http://adv.example/", "HTTPS://adv.example/x"}) EXPECT_TRUE(IsWebLink(link)) << link;
  for (const char* link : {"javascript:alert(1)", "file:///etc/passwd", "/click", "", "http://", "mailto:a@b",
                           "http://adv.example/\nx", "  http://adv.example/"})
    EXPECT_FALSE(IsWebLink(link)) << link;
}

TEST(AdLink, AddressTextsAndRequestPaths) {
  EXPECT_EQ(AddressText({"ads.example", 80}, "/b.gif"), "http://ads.example/b.gif");
  EXPECT_EQ(AddressText({"ads.example", 7200}, "/b.gif"), "http://ads.example:7200/b.gif");
  EXPECT_EQ(PathOfRequest("/ads/banner?tags=a/b"), "/ads/banner");
  EXPECT_EQ(PathOfRequest("/a#frag"), "/a");
  EXPECT_EQ(PathOfRequest("?x"), "/");
}

}  // namespace
