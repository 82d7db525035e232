// A member in ZEVshell as `make run` starts it when things go wrong or off
// the main path: the window closed while the authentication server holds
// the login unanswered, and the links of the start page clicked. Real
// windows on the test's own Xvfb, the wall clock, only xdotool input; what
// the person sees read from screenshots (in <build>/person_screens/<case>.<pid>/),
// the shell's log and the servers' transcripts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ShellPerson.h"

namespace {

using namespace shell_person;

class OffThePathInShell : public ShellPerson {
 protected:
  // Clicks the close box at the right end of the caption of the visible
  // window whose name matches the pattern.
  bool ClickCloseOf(const std::string& namePattern) {
    MainWindow w;
    const std::string id = zevtest::programOutput({"/usr/bin/xdotool", "search", "--onlyvisible", "--name", namePattern});
    if (id.empty() || !WindowBox(id.substr(0, id.find('\n')), &w)) return false;
    return ClickAt(w.x + w.width - 11, w.y + 8);
  }
  // make run ended by itself, cleanly, and took every server with it.
  void ExpectACleanEnd(const std::vector<std::string>& servers) {
    EXPECT_EQ(WaitForMakeRun(), 0) << ReadFile(out_) << Log();
    EXPECT_EQ(ReadFile(out_).find("AddressSanitizer"), std::string::npos) << ReadFile(out_);
    EXPECT_EQ(Log().find("did not stop"), std::string::npos) << Log();
    for (const std::string& pid : servers) EXPECT_FALSE(Alive(pid)) << "server " << pid << " still runs";
  }
};

// The authentication server takes the login and never answers. The member
// gives up and closes the status window: the window goes at once and the
// shutting-down notice stands while the login's own wait runs out; then
// the shell ends cleanly (it used to leave the login thread inside the
// library and free the library and its manager under it).
TEST_F(OffThePathInShell, ClosingTheStatusWindowWhileTheLoginGoesUnansweredEndsTheShellCleanly) {
  Testbed testbed("", false);
  ASSERT_TRUE(StartAtLogin(testbed)) << ReadFile(out_);
  WriteFile(tb_ + "/auth/control.txt", "target=auth\nmode=stall\n");
  ASSERT_TRUE(LogIn()) << Log();
  ASSERT_TRUE(Logged("Dialog 133 ended with 1.")) << Log();
  EXPECT_NE(Find(ShotShowing("authenticating", "Authenticating", 10000), "Authenticating"), nullptr) << Log();
  ASSERT_TRUE(WaitFor([&] { return ReadFile(tb_ + "/auth/transcript.txt").find("auth ") != std::string::npos; }, 10000))
      << "the login never reached the authentication server\n" << Log();
  const std::vector<std::string> servers = Servers(tb_);
  ASSERT_TRUE(ClickCloseOf("^ZEVshell [0-9]")) << Log();
  EXPECT_NE(Find(ShotShowing("shutting_down", "Shutting", 10000), "Shutting"), nullptr) << Log();
  ExpectACleanEnd(servers);
  EXPECT_NE(Log().find("The shell shuts down."), std::string::npos) << Log();
}

// The start page's Rules and Help buttons: each click opens its page of the
// service in the browser (they used to be buttons for the hosted game,
// which takes no such buttons, so a click did nothing).
TEST_F(OffThePathInShell, TheStartPagesRulesAndHelpOpenTheirPagesInTheBrowser) {
  Testbed testbed("movies = 0\n", false);
  ASSERT_TRUE(StartAtLogin(testbed)) << ReadFile(out_);
  ASSERT_TRUE(LogIn()) << Log();
  ASSERT_TRUE(Logged("The display is enabled.")) << Log();
  MainWindow w;
  ASSERT_TRUE(FindMainWindow(&w)) << Log();
  const std::string pages = "http://127.0.0.1:" + std::to_string(testbed.Port(3)) + "/pages/";
  // Both buttons as the person finds them, before the pointer lights one up.
  std::vector<Word> top;
  ASSERT_TRUE(WaitFor([&] {
    top = Read("top", {w.left, w.top, 800, 120});
    return Find(top, "Rules") && Find(top, "Help");
  }, 20000)) << "the buttons are not on the page: " << Text(top);
  for (const char* button : {"Rules", "Help"}) {
    const Word* word = Find(top, button);
    ASSERT_TRUE(ClickAt(word->x + word->width / 2, word->y + word->height / 2));
    std::string page = button;
    page[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(page[0])));
    EXPECT_TRUE(Logged("Opening " + pages + page + ".html in the browser.", 10000)) << button << "\n" << Log();
    // The page is the page server's own.
    EXPECT_TRUE(fs::exists(testbed.View() + "/shellcontent/www/pages/" + page + ".html")) << page;
  }
  const std::vector<std::string> servers = Servers(tb_);
  ASSERT_TRUE(ClickClose()) << Log();
  ExpectACleanEnd(servers);
}

}  // namespace
