// The shell's start against the testbed's own configuration and update
// server (nginx serving the content the build makes from
// testbed/shellcontent): shell.cfg and files.lst fetched, the out-of-date
// files downloaded and expanded (compared with what went into mscompress),
// dates.ini written, the waiters released and the downloads reported done
// to the hidden window; a second start finds everything up to date.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "ShellNetFixture.h"
#include "core/ShellCore.h"
#include "core/ShellIni.h"
#include "core/ShellStartup.h"
#include "plat/thread.h"

namespace {

namespace fs = std::filesystem;
using testing_support::readFile;

class RecordingApplication : public shell::ShellApplicationSeam {
 public:
  void OnDownloadsDone() override { ++downloadsDone; }
  void ReportFileError(const std::string& name, const std::string& reason) override {
    errors.push_back(name + ": " + reason);
    shell::RequestQuit();
  }
  int downloadsDone = 0;
  std::vector<std::string> errors;
};

class TestbedContent : public shell_net::ShellNetTest {
 protected:
  TestbedContent() {
    const std::string built = std::string(ZEV_TEST_BINARY_DIR) + "/shellcontent";
    fs::copy(built + "/www", Folder("www"), fs::copy_options::recursive);
    server_ = std::make_unique<shell_net::UpdateServer>(Folder("nginx"), Folder("www"));
    std::string cfg = readFile(built + "/shell.cfg.in");
    for (size_t at; (at = cfg.find("@HOST@")) != std::string::npos;) cfg.replace(at, 6, server_->Host());
    home_.write("www/cfg/shell.cfg", cfg);
    home_.write("shell/ZEVauth.so", "the library the build puts beside the program");
    home_.makeFolder("shell/Data");
  }

  // One start: configuration, file list, downloads; true when they were done.
  bool Start(bool& queued) {
    RecordingApplication application;
    shell::ShellCore::Seams seams;
    seams.application = &application;
    shell::ShellCore core(std::move(seams));
    if (!core.Init(nullptr, "http://" + server_->Host() + "/cfg/")) return false;
    shell::Updater updater;
    int error = 0;
    if (!updater.Init(error)) return false;
    if (!shell::LoadShellConfig(core, updater) || !shell::LoadFileList(core, updater, queued)) return false;
    if (queued) updater.StartDownloads();
    for (int i = 0; i < 6000 && queued && application.downloadsDone == 0 && !core.IsQuitting(); ++i) {
      core.PumpMessages();
      plat::sleepMilliseconds(10);
    }
    EXPECT_TRUE(application.errors.empty()) << application.errors.front();
    EXPECT_TRUE(core.WaitForFile("eula.abc", 0));
    EXPECT_TRUE(core.WaitForFile("ZEVAuth.dll", 0));
    return !queued || application.downloadsDone == 1;
  }

  std::unique_ptr<shell_net::UpdateServer> server_;
};

TEST_F(TestbedContent, AFirstStartInstallsEverythingAndASecondFindsItCurrent) {
  bool queued = false;
  ASSERT_TRUE(Start(queued));
  EXPECT_TRUE(queued);
  const std::string source = std::string(ZEV_TEST_SOURCE_DIR) + "/testbed/shellcontent/files/";
  for (const char* name : {"eula.abc", "splashlist.txt", "Data/readme.txt", "Data/words.txt", "Data/rooms.txt"})
    EXPECT_TRUE(readFile(inShell(name)) == readFile(source + name)) << name;
  EXPECT_EQ(shell::GetFileTimestamp("Data\\words.txt"), "12/02/99 09:00a");
  EXPECT_EQ(server_->CountOf("/zev/data/words.tx_"), 1) << "published compressed";
  EXPECT_EQ(server_->CountOf("/cfg/manifest.sig"), 1);

  ASSERT_TRUE(Start(queued));
  EXPECT_FALSE(queued) << "every file is up to date now";
  EXPECT_EQ(server_->CountOf("/zev/data/words.tx_"), 1);
}

}  // namespace
