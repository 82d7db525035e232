// The download manager's names and paths, and a run with nothing required.

#include "core/ZEVdownloadMgr.h"

#include <gtest/gtest.h>

#include "ShellTestHome.h"
#include "core/ShellFiles.h"
#include "core/Updater.h"

namespace {

using shell::ZEVdownloadMgr;

class DownloadManager : public shell_test::ShellTestHome {};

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

}  // namespace
