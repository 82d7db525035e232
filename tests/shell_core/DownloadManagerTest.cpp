// The download manager's names and paths, and a run with nothing required.

#include "core/ZEVdownloadMgr.h"

#include <gtest/gtest.h>

#include "ShellTestHome.h"
#include "core/ShellCore.h"
#include "core/ShellFiles.h"
#include "core/Updater.h"
#include "plat/msgbox.h"
#include "plat/queue.h"

namespace {

using shell::ZEVdownloadMgr;

class DownloadManager : public shell_test::ShellTestHome {};

// A shell core of the test's own: its window on a headless screen and its
// instance lock below ZEV_HOME, out of reach of any other shell running.
class DownloadsEnd : public shell_test::ShellTestHome {
 protected:
  shell_test::EnvironmentOverride screen_{"ZEV_HEADLESS_SCREEN", "shell-downloads-" + std::to_string(getpid())};
  shell_test::EnvironmentOverride runtime_{"XDG_RUNTIME_DIR", std::nullopt};
};

TEST_F(DownloadManager, BasesNamesAndRequestPaths) {
  shell::Updater updater;
  int error = 0;
  ASSERT_TRUE(updater.Init(error));
  ZEVdownloadMgr& manager = *updater.DownloadManager();
  struct Case {
    const char* base;
    const char* expected;
  };
  for (const Case& c : {Case{"zev", "/zev/"}, Case{"/zev/", "/zev/"}, Case{"\\zev\\", "\\zev\\"}, Case{"", "/"}}) {
    manager.SetUpdateBase(c.base);
    EXPECT_EQ(manager.UpdateBase(), c.expected) << c.base;
  }
  manager.SetUpdateBase("/zev/");
  EXPECT_EQ(ZEVdownloadMgr::CompressedName("Data\\Pic.GIF"), "Data\\Pic.GI_");
  EXPECT_EQ(manager.RequestPath(ZEVdownloadMgr::CompressedName("Data\\Pic.GIF")), "/zev/data\\pic.gi_");
  EXPECT_EQ(manager.RequestPath("My File%?#.txt"), "/zev/my%20file%25%3F%23.txt")
      << "bytes that would break or change the request line are escaped";
}

TEST_F(DownloadManager, OnlyBackgroundFilesOutOfDateSucceedsAtOnce) {
  shell::Updater updater;
  int error = 0;
  ASSERT_TRUE(updater.Init(error));
  updater.AddUpdateServer(zevauth::ServerAddress::Parse("127.0.0.1:1"));
  updater.QueueFile(shell::FileListEntry("later.dat -B 10 d t"));
  ASSERT_TRUE(updater.StartDownloads());
  ASSERT_EQ(updater.DownloadManager()->Wait(10000), plat::WAIT_OBJECT_0 + 1);
  EXPECT_TRUE(updater.DownloadsDone());
}

TEST_F(DownloadManager, OnlyItsOwnLeftoversAreSwept) {
  const std::string temp = shell::GetTempFolder();
  home_.write("home/tmp/ZEVother.TMP", "not the download manager's");
  shell::Updater updater;
  int error = 0;
  ASSERT_TRUE(updater.Init(error));
  const std::string folder = updater.DownloadManager()->TemporaryFolder();
  ASSERT_FALSE(folder.empty());
  home_.write(folder.substr(home_.path().size() + 1) + "ZEV1abc.TMP.gi_", "left over");
  home_.write(folder.substr(home_.path().size() + 1) + "notes.txt", "someone else's");
  ZEVdownloadMgr::SweepTemporaryFiles(folder);
  EXPECT_FALSE(testing_support::exists(folder + "ZEV1abc.TMP.gi_"));
  EXPECT_TRUE(testing_support::exists(folder + "notes.txt"));
  EXPECT_TRUE(testing_support::exists(home_ / "home/tmp/ZEVother.TMP")) << "nothing outside its own folder";
}

// The end of the downloads reaches the shell as a posted message. A shell
// whose queue is full cannot take it: the log says so instead of the shell
// waiting on downloads that have long ended without a word why.
TEST_F(DownloadsEnd, AnEndTheShellWindowCannotTakeIsLogged) {
  plat::resetMessageBoxAutomation();
  shell::ShellCore core;
  ASSERT_TRUE(core.Init(nullptr, "http://127.0.0.1:1/cfg"));
  size_t posted = 0;
  while (plat::postMessage(core.Window(), plat::WM_NULL, 0, 0)) ASSERT_LE(++posted, plat::kQueueLimit);
  shell::Updater updater;
  updater.OnDownloadsFinished(true);
  plat::MSG msg;
  while (plat::peekMessage(&msg, nullptr, 0, 0, plat::PM_REMOVE)) {
  }
  const std::string log = testing_support::readFile(inShell("ZEVlog.txt"));
  EXPECT_NE(log.find("ZEVplay: The end of the downloads could not be passed to the shell window.\r\n"),
            std::string::npos)
      << log;
  core.RequestQuit();
}

}  // namespace
