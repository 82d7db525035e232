// ZEVshell from start to end against the whole testbed, headless: it
// fetches its configuration, installs the service's files, takes the login
// (answered through the shell's automation), signs in to the game, shows
// its pages with the game in the start page's frame, plays the splash and
// the sponsor movie, rotates the banners, and on closing opens the
// sponsor's end page in the browser; the servers' transcripts show each step.
#include <gtest/gtest.h>

#include "ShellProgram.h"

namespace {

using shell_program::ShellProcess;
using shell_program::Testbed;

size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST(ShellProgram, AMemberLogsInSeesThePagesTheMoviesTheGameAndTheAds) {
  Testbed testbed("bannerfrequency = 2\n");
  ASSERT_TRUE(testbed.Started()) << testbed.Log();
  ShellProcess shell(testbed);
  ASSERT_TRUE(shell.Running());

  // In the order the member meets them.
  for (const char* step : {"Dialog 133 is open.", "The required downloads are done.", "A page is shown.",
                           "The member is logged in", "Signed in to the game.", "The main window is shown.",
                           "has ended.", "The sponsor movie is ", "The display is enabled."}) {
    ASSERT_TRUE(shell.WaitForLog(step)) << step << "\n" << shell.Log() << shell.Output();
  }
  const std::string log = shell.Log();
  EXPECT_LT(log.find("Playing " + testbed.ShellFolder() + "/splash.swf."), log.find("The display is enabled."));
  EXPECT_NE(log.find("The movie " + testbed.ShellFolder() + "/AdCache/"), std::string::npos)
      << "the sponsor movie came from the ad server and played";
  // The banners rotate (every 2 s here): two banner requests and two ads shown.
  ASSERT_TRUE(shell_program::WaitFor([&] { return Count(testbed.AdTranscript(), "/ads/banner") >= 2; }, 30000))
      << testbed.AdTranscript();
  ASSERT_TRUE(shell.WaitForLog("An ad is shown.", 30000)) << shell.Log();

  // Closing (SIGTERM closes the shell's windows): the shell ends and the
  // sponsor's page opens.
  EXPECT_EQ(shell.Close(), 0) << shell.Output();
  const std::string end = shell.Log();
  EXPECT_NE(end.find("The shell shuts down."), std::string::npos) << end;
  EXPECT_EQ(shell.BrowserPages(), "http://127.0.0.1:" + std::to_string(testbed.Port(4)) + "/click?ad=sponsor\n");
  EXPECT_EQ(end.find("zevplay"), std::string::npos) << "the password never reaches the log";

  // What the servers saw.
  const std::string auth = testbed.AuthTranscript();
  EXPECT_GE(Count(auth, "dir "), 1u) << auth;
  EXPECT_GE(Count(auth, "auth "), 1u);
  EXPECT_GE(Count(auth, "profile "), 1u) << "the profile check of the game sign-in";
  const std::string pages = testbed.PageServerLog();
  for (const char* path : {"/cfg/shell.cfg", "/cfg/files.lst", "/cfg/manifest.sig", "/zev/splash.swf",
                           "/pages/index.html", "/pages/top.html", "/pages/side.html", "/pages/logo.gif"})
    EXPECT_NE(pages.find(path), std::string::npos) << path << "\n" << pages;
  const std::string ads = testbed.AdTranscript();
  EXPECT_NE(ads.find("/ads/sponsor"), std::string::npos) << ads;
  EXPECT_NE(ads.find("/movie/sponsor.swf"), std::string::npos);
}

TEST(ShellProgram, ASecondStartFindsTheFilesCurrentAndWithoutMoviesShowsThePagesAtOnce) {
  Testbed testbed("movies = 0\n");
  ASSERT_TRUE(testbed.Started()) << testbed.Log();
  {
    ShellProcess first(testbed);
    ASSERT_TRUE(first.WaitForLog("The display is enabled.")) << first.Log() << first.Output();
    EXPECT_EQ(first.Close(), 0);
  }
  const size_t fetched = Count(testbed.PageServerLog(), "/zev/");
  ShellProcess second(testbed);
  ASSERT_TRUE(second.WaitForLog("The display is enabled.")) << second.Log() << second.Output();
  EXPECT_EQ(second.Log().find("Playing "), std::string::npos) << "movies are off";
  EXPECT_EQ(Count(testbed.PageServerLog(), "/zev/"), fetched) << "nothing downloaded again";
  EXPECT_EQ(second.Close(), 0);
  // Without a sponsor played, the default end page opens.
  EXPECT_NE(second.BrowserPages().find("/pages/goodbye.html"), std::string::npos) << second.BrowserPages();
}

}  // namespace
