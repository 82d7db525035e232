// `make run`'s script (scripts/run) on a build: it starts the testbed and
// ZEVshell, which logs in with the testbed member (answered by the shell's
// automation here, headless) and shows its pages; a
// Ctrl-C (SIGINT to the script's process group, as a terminal sends it)
// ends the shell and every testbed server.
#include <gtest/gtest.h>

#include <signal.h>

#include "ShellProgram.h"

namespace {

using namespace shell_program;

TEST(MakeRun, StartsTheSystemAndCtrlCStopsTheShellAndEveryServer) {
  Testbed testbed("movies = 0\n", false);
  std::map<std::string, std::string> env = testbed.Environment();
  env["ZEV_HOME"] = testbed.Folder() + "/home";
  env["XDG_RUNTIME_DIR"] = testbed.Folder() + "/runtime";
  env["ZEV_LINK_OPENER"] = "/bin/true";
  env["DISPLAY"] = "";
  WriteFile(testbed.Folder() + "/answers.txt", "dialog 133 1006=guest 1010=zevplay press 1\n");
  env["ZEV_SHELL_AUTOMATION"] = testbed.Folder() + "/answers.txt";
  fs::create_directories(testbed.Folder() + "/runtime");
  fs::permissions(testbed.Folder() + "/runtime", fs::perms::owner_all);
  const std::string out = testbed.Folder() + "/run.out";
  const pid_t run =
      Spawn({std::string(ZEV_TEST_SOURCE_DIR) + "/scripts/run", testbed.View()}, env, out, "", true);
  ASSERT_GT(run, 0);
  const std::string tb = testbed.Folder() + "/tb";
  const bool shown = WaitFor([&] { return ReadFile(tb + "/shell/ZEVlog.txt").find("The display is enabled.") !=
                                          std::string::npos; }, 90000);
  std::vector<std::string> servers;
  for (const char* file : {"/auth/zevtestbed.pid", "/ads/adserver.pid", "/content/nginx.pid.testbed",
                           "/irc/inspircd.pid.testbed", "/irc/bot.pid"})
    servers.push_back(ReadFile(tb + file));
  servers.push_back(ReadFile(testbed.View() + "/shellcontent/run/nginx.pid"));
  ::kill(-run, SIGINT);
  EXPECT_EQ(WaitExit(run, 60000), 0) << ReadFile(out);
  ASSERT_TRUE(shown) << ReadFile(out) << ReadFile(tb + "/shell/ZEVlog.txt");
  EXPECT_NE(ReadFile(out).find("member \"guest\", password \"zevplay\""), std::string::npos) << ReadFile(out);
  for (const std::string& pid : servers) {
    EXPECT_TRUE(Alive(pid) == false) << "server " << pid << " still runs\n" << ReadFile(out);
  }
}

}  // namespace
