// References on a page turned into host and path.
#include <gtest/gtest.h>

#include "html/UrlResolver.h"

namespace html {
namespace {

// Feeds tables of references and addresses to the resolver and compares the host and path it
// writes through its output arguments with literal values. Relative references are joined to the
// folder of the page they stand on, with traversal, escaping and a length limit applied, while
// hosts unfit for a request line are refused. The last two tests cover splitting an address that
// has no page behind it and cutting the query off for traces.
TEST(HtmlUrlResolverTest, ResolvesReferencesAgainstThePage) {
  const std::string page = "HTTP://host/a/b/page.html";
  struct Case {
    const char* reference;
    const char* host;
    const char* path;
  } cases[] = {
      {"x.gif", "host", "/a/b/x.gif"},
      {"../x.gif", "host", "/a/x.gif"},
      {"../../x.gif", "host", "/x.gif"},
      {"../../../x.gif", "host", "/x.gif"},  // never above the root
      {"/y/x.gif", "host", "/y/x.gif"},
      {"//other/z.html", "other", "/z.html"},
      {"http://other/z.html", "other", "/z.html"},
      {"HTTP://other:8080/z.html", "other:8080", "/z.html"},
      {"http://other", "other", ""},
      {"https://other/z.html", "host", "/a/b/https://other/z.html"},  // another scheme is relative
      {"mailto:me@x", "host", "/a/b/mailto:me@x"},
      {"./x.gif", "host", "/a/b/./x.gif"},
      {"my pic.gif", "host", "/a/b/my%20pic.gif"},
      {"/a\r\nHost: evil", "host", "/a%0D%0AHost:%20evil"},
  };
  for (const Case& c : cases) {
    std::string host, path;
    EXPECT_TRUE(ResolveURL(c.reference, page, host, path)) << c.reference;
    EXPECT_EQ(host, c.host) << c.reference;
    EXPECT_EQ(path, c.path) << c.reference;
  }
}

TEST(HtmlUrlResolverTest, RefusesHostsThatCouldBreakARequest) {
  // Both start non-empty so that the checks below show a refusal clears them instead of leaving
  // old values behind.
  std::string host = "x", path = "y";
  EXPECT_FALSE(ResolveURL("//bad host/x.gif", "HTTP://host/", host, path));
  EXPECT_EQ(host, "");
  EXPECT_EQ(path, "");
  EXPECT_FALSE(ResolveURL("//a\r\nb/x.gif", "HTTP://host/", host, path));
  EXPECT_FALSE(ResolveURL("//user@evil/x", "HTTP://host/", host, path));
}

TEST(HtmlUrlResolverTest, LongRelativePathsAreCut) {
  std::string host, path;
  // The folder "/d/" takes 3 of the 255 characters, so 252 of the 400 remain.
  ResolveURL(std::string(400, 'p'), "HTTP://host/d/page.html", host, path);
  EXPECT_EQ(path.size(), 255u);
  EXPECT_EQ(path.substr(0, 3), "/d/");
}

TEST(HtmlUrlResolverTest, SplitsNavigationAddresses) {
  struct Case {
    const char* url;
    const char* host;
    const char* path;
  } cases[] = {
      {"http://host/a.html", "host", "/a.html"},
      {"HTTP://10.0.0.1:8080/x/", "10.0.0.1:8080", "/x/"},
      {"host", "host", "/"},
      {"host/a b", "host", "/a%20b"},
  };
  for (const Case& c : cases) {
    std::string host, path;
    SplitURL(c.url, host, path);
    EXPECT_EQ(host, c.host) << c.url;
    EXPECT_EQ(path, c.path) << c.url;
  }
}

TEST(HtmlUrlResolverTest, TracesLeaveTheQueryOut) {
  EXPECT_EQ(WithoutQuery("www.test/login.cgi?user=a&ticket=secret"), "www.test/login.cgi");
  EXPECT_EQ(WithoutQuery("www.test/a.html"), "www.test/a.html");
}

}  // namespace
}  // namespace html
