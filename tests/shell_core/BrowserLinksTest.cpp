// Opening pages in the browser: a stand-in opener program records the
// arguments it is started with.

#include "core/BrowserLinks.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <sstream>

#include "ShellTestHome.h"
#include "plat/spawn.h"
#include "plat/thread.h"
#include "plat/window.h"

namespace {

using namespace shell;
using shell_test::EnvironmentOverride;
using shell_test::ShellTestHome;

// Each successful open leaves one report, opened.txt, which Opened reads and deletes. A test must
// therefore call Opened after one open and before the next, or it may read the wrong run's report.
class Browser : public ShellTestHome {
 protected:
  Browser() : out_("ZEV_TEST_OPENER_OUT", home_ / "opened.txt") {
    // The script writes the argument count and then one argument per line to a .part file, and
    // renames it at the end. Opened waits only for the final name, so it cannot read a
    // half-written report.
    home_.write("opener.sh", "#!/bin/sh\n{ echo \"$#\"; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } > "
                             "\"$ZEV_TEST_OPENER_OUT.part\" && mv \"$ZEV_TEST_OPENER_OUT.part\" \"$ZEV_TEST_OPENER_OUT\"\n");
    chmod((home_ / "opener.sh").c_str(), 0755);
    plat::setLinkOpener(home_ / "opener.sh");
  }
  ~Browser() override { plat::setLinkOpener(""); }

  // The opener's arguments, once it has run (bounded wait).
  std::vector<std::string> Opened() {
    // Up to 2000 sleeps of 5 ms, about 10 seconds, because the opener runs as a process of its own
    // and may finish after OpenInBrowser returns.
    for (int i = 0; i < 2000 && !testing_support::exists(home_ / "opened.txt"); ++i) plat::sleepMilliseconds(5);
    std::istringstream lines(testing_support::readFile(home_ / "opened.txt"));
    std::string count;
    std::getline(lines, count);
    std::vector<std::string> arguments;
    for (std::string line; std::getline(lines, line);) arguments.push_back(line);
    // The count exposes an argument with a line break in it: it would count as 1 but be read back
    // as two lines.
    EXPECT_EQ(count, std::to_string(arguments.size()));
    std::remove((home_ / "opened.txt").c_str());
    return arguments;
  }
  EnvironmentOverride out_;
};

TEST_F(Browser, TheAddressReachesTheBrowserAsOneArgumentUnchanged) {
  // The space, quotes, semicolon, ampersand, $(x) and bar would split the address or start
  // commands if it went through a shell. The one-element list expected below proves that it did
  // not.
  const std::string url = "http://www.zevnet.example/a b\"c';rm -rf ~ & $(x)|y";
  ASSERT_TRUE(OpenInBrowser(nullptr, url, true, plat::SW_SHOWNORMAL));
  EXPECT_EQ(Opened(), std::vector<std::string>{url});
}

TEST_F(Browser, HomeAndHelpPagesOpenTheirAddresses) {
  ASSERT_TRUE(OpenHomePage(nullptr));
  EXPECT_EQ(Opened(), std::vector<std::string>{"http://www.zevnet.example/"});
  ASSERT_TRUE(OpenHelpPage(nullptr));
  EXPECT_EQ(Opened(), std::vector<std::string>{kHelpPageURL});
  EXPECT_EQ(GetHomePageURL(), "http://www.zevnet.example/");
}

TEST_F(Browser, OnlyWebAddressesAreOpened) {
  // An http address is refused too when it contains a line break, so the scheme alone does not
  // decide.
  for (const char* url : {"file:///etc/passwd", "javascript:alert(1)", "--help", "", "ftp://h/x",
                          "http://h/\nsecond line"}) {
    EXPECT_FALSE(OpenInBrowser(nullptr, url, false, plat::SW_SHOWNORMAL)) << url;
  }
  // The scheme is matched without regard to case, yet the address is handed on in its original
  // spelling.
  ASSERT_TRUE(OpenInBrowser(nullptr, "HTTPS://Secure.example/x", false, plat::SW_SHOWNORMAL));
  EXPECT_EQ(Opened(), std::vector<std::string>{"HTTPS://Secure.example/x"});  // the refused ones never ran
}

}  // namespace
