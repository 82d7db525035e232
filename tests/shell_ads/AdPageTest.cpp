// Reading the ad server's HTML ad pages: banner pages, movie pages, relative
// links made absolute on the page's server (its port kept), and pages that
// are refused: a missing marker, or a link that is no web address.
#include "ads/AdPage.h"

#include <gtest/gtest.h>

namespace {

using shell::ads::ReadAdPage;
using zevauth::ServerAddress;

TEST(AdPage, PagesAndWhatTheyName) {
  struct Case {
    std::string page;
    bool read;
    std::string link, media;
    bool movie;
  };
  const ServerAddress server{"ads.example", 7200};
  const std::vector<Case> cases = {
      {R"(<a href="http://adv.example/1"><img src="http://ads.example/b.gif"></a>)", true, "http://adv.example/1",
       "http://ads.example/b.gif", false},
      {R"(<A HREF="https://adv.example/x"><IMG SRC="/img/b.gif"></A>)", true, "https://adv.example/x",
       "/img/b.gif", false},
      // A link on the page's own server keeps its port.
      {R"(<a href="/click?ad=1"><img src="/b.gif"></a>)", true, "http://ads.example:7200/click?ad=1", "/b.gif",
       false},
      {"<a href=\"x\">.. <a  href=http://adv.example/m>"
       "<embed src=\"http://cdn.example/http://ads.example/m.swf\"></a>",
       true, "http://adv.example/m", "http://ads.example/m.swf", true},
      // Failures: no link, no image, no quote after them, a movie without its link or address.
      {R"(<img src="/b.gif">)", false, "", "", false},
      {R"(<a href="http://adv.example/1">no image</a>)", false, "", "", false},
      {R"(<a href="http://adv.example/1)", false, "", "", false},
      {R"(<a href="http://adv.example/1"><img src="/b.gif)", false, "", "", false},
      {R"(<a href="http://adv.example/1"><embed src="/m.swf">)", false, "", "", false},
      {R"(<a href="http://adv.example/1"><embed src="http://ads.example/m.swf">)", false, "", "", false},
      // Links that would reach the browser as something else than a web page.
      {R"x(<a href="javascript:alert(1)"><img src="/b.gif"></a>)x", false, "", "", false},
      {R"(<a href="file:///etc/passwd"><img src="/b.gif"></a>)", false, "", "", false},
      {R"(<a href=""><img src="/b.gif"></a>)", false, "", "", false},
      {"", false, "", "", false},
  };
  for (const Case& c : cases) {
    const auto ad = ReadAdPage(c.page, server);
    ASSERT_EQ(ad.has_value(), c.read) << c.page;
    if (!ad) continue;
    EXPECT_EQ(ad->link, c.link) << c.page;
    EXPECT_EQ(ad->mediaAddress, c.media) << c.page;
    EXPECT_EQ(ad->movie, c.movie) << c.page;
  }
}

TEST(AdPage, APageOnPortEightyNamesNoPort) {
  const auto ad = ReadAdPage(R"(<a href="/c"><img src="/b.gif"></a>)", ServerAddress{"ads.example", 80});
  ASSERT_TRUE(ad);
  EXPECT_EQ(ad->link, "http://ads.example/c");
}

}  // namespace
