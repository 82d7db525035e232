// The click-through of an ad against the testbed's ad server: the link asked
// for with the member's cookie, the page the server points to handed to the
// recording browser, links without a cookie opened at once, and servers that
// never answer or point anywhere but the web.
#include <gtest/gtest.h>

#include "AdTestShell.h"

namespace shell_ads_test {
namespace {

using shell::ads::RunAdClickThrough;

class ClickThroughTest : public AdTest {
 protected:
  ClickThroughTest() { shell_.cookies.SetFromReply("zevad=member9; path=/", "127.0.0.1"); }
  // A click on link, run on this thread to its end.
  void Click(const std::string& link) {
    RunAdClickThrough(shell::ads::MakeAdClickContext(shell_, link), link, shell_.clickLimits);
  }
};

TEST_F(ClickThroughTest, TheClickGoesToTheServerWithTheCookieAndThePageOpensInTheBrowser) {
  Click(server_.Base() + "/click?ad=2");
  const auto clicks = server_.Records("click");
  ASSERT_EQ(clicks.size(), 1u);
  EXPECT_EQ(clicks[0][1], "2");
  EXPECT_EQ(clicks[0][2], "zevad=member9");
  EXPECT_EQ(server_.Requests("/click")[0],
            (std::vector<std::string>{"Host: 127.0.0.1", "From: member@zevnet.example", "Accept: */*",
                                      "User-Agent: ZEVshell 1.0", "Cookie: zevad=member9", "Connection: close"}));
  EXPECT_EQ(Opened(1), std::vector<std::string>{"http://advertiser.example/ad2"});

  // A page in place of a redirect: its first image address is opened.
  Click(server_.Base() + "/clickpage?ad=5");
  EXPECT_EQ(Opened(1), std::vector<std::string>{"http://advertiser.example/page5"});
}

TEST_F(ClickThroughTest, ALinkWithoutACookieOpensAtOnceWithNoRequest) {
  // The cookie of another server is not this link's, wherever its name stands in the link.
  shell_.cookies.Clear();
  shell_.cookies.SetFromReply("id=1; path=/", "other.example");
  const std::string link = server_.Base() + "/click?ad=3&to=other.example/";
  Click(link);
  EXPECT_EQ(Opened(1), std::vector<std::string>{link});
  EXPECT_TRUE(server_.Records("request").empty());
}

TEST_F(ClickThroughTest, AServerThatNeverAnswersEndsAfterThreeAttempts) {
  Click(server_.Base() + "/silent");
  EXPECT_EQ(server_.Count("/silent"), 3u);
  EXPECT_TRUE(Opened().empty());

  const std::string closed = "http://127.0.0.1:" + std::to_string(zevtest::FreeLoopbackPort()) + "/click?ad=1";
  shell_.cookies.SetFromReply("zevad=member9; path=/", "127.0.0.1");
  Click(closed);
  EXPECT_TRUE(Opened().empty());
}

TEST_F(ClickThroughTest, OnlyWebPagesReachTheBrowser) {
  for (const char* path : {"/hostile/clickjs", "/hostile/clickfile"}) {
    Click(server_.Base() + path);
    EXPECT_TRUE(Opened().empty()) << path;
    EXPECT_EQ(server_.Count(path), 1u) << path;  // refused, not asked again
  }
  for (const char* link : {"javascript:alert(1)", "file:///etc/passwd"}) {
    Click(link);
    EXPECT_TRUE(Opened().empty()) << link;
  }
}

}  // namespace
}  // namespace shell_ads_test
