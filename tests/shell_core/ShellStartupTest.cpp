// The start-up steps that read the configuration, without a network: the
// configuration URL's sources, and files.lst's entries queued or signalled,
// with the messages for what is missing.

#include "core/ShellStartup.h"

#include <gtest/gtest.h>

#include "ShellTestHome.h"
#include "core/ShellCore.h"
#include "core/ShellIni.h"
#include "core/Updater.h"
#include "core/ZEVdownloadMgr.h"
#include "plat/msgbox.h"

namespace {

// Runs the start-up steps one at a time against files placed in the test home, standing in for
// what a download would have delivered. Each step reports success by its return value; on failure
// it also shows a message box, whose text the tests read back. The list and configuration steps
// take a ShellCore, which tracks awaited files and the quit request, and an Updater that has to be
// initialised first. Message boxes are answered from a queue filled before the step runs.
class ShellStartup : public shell_test::ShellTestHome {
 protected:
  ShellStartup() { plat::resetMessageBoxAutomation(); }
  ~ShellStartup() override { plat::resetMessageBoxAutomation(); }
  std::string LastBox() const {
    const auto boxes = plat::recordedMessageBoxes();
    // An empty text stands for "no box was shown", as back() on an empty list is undefined.
    return boxes.empty() ? std::string() : boxes.back().text;
  }
};

TEST_F(ShellStartup, TheConfigurationURLComesFromTheCommandLineAFileOrTheIni) {
  std::string url;
  EXPECT_TRUE(shell::ReadConfigURL("http://cfg.example/zev", url));
  EXPECT_EQ(url, "http://cfg.example/zev");
  home_.write("url.txt", "http://from.file/cfg\r\nsecond line\r\n");
  // An argument that names a file is replaced by that file's first line, without its line end.
  EXPECT_TRUE(shell::ReadConfigURL(home_ / "url.txt", url));
  EXPECT_EQ(url, "http://from.file/cfg");

  // The answer has to be queued before the call, since the box comes up inside it.
  plat::queueMessageBoxAnswer(plat::IDOK);
  EXPECT_FALSE(shell::ReadConfigURL("", url));
  EXPECT_NE(LastBox().find("No configuration URL specified."), std::string::npos);
  EXPECT_NE(testing_support::readFile(inShell("ZEVShell.ini")).find("ConfigServerURL="), std::string::npos)
      << "the key is written back for the user to fill in";
  home_.write("shell/ZEVShell.ini", "[ZEVSettings]\r\nConfigServerURL=http://from.ini/\r\n");
  // The ini file was rewritten behind plat's back, so its cached copy must be dropped before the
  // next read.
  plat::flushProfileCache();
  EXPECT_TRUE(shell::ReadConfigURL("", url));
  EXPECT_EQ(url, "http://from.ini/");
}

TEST_F(ShellStartup, FilesListEntriesAreQueuedOrSignalled) {
  shell::ShellCore core;
  shell::Updater updater;
  int error = 0;
  ASSERT_TRUE(updater.Init(error));
  // Five bytes and the stamp "d t" match the size and date in the list entry, which makes this
  // file up to date.
  home_.write("shell/current.txt", "12345");
  ASSERT_TRUE(shell::SetFileTimestamp(inShell("current.txt"), "d t"));
  home_.write("shell/files.lst",
              "current.txt 5 d t\r\n"
              "\r\n"
              "new.txt -R 10 d t\r\n"
              "..\\outside.txt 10 d t\r\n"
              "eula.abc 3 d t\r\n"
              "ZEVAuth.dll 3 d t\r\n");
  // Expecting has to come before signalling, because a signal for a file that is not awaited is
  // ignored. Together they mark files.lst as already arrived.
  core.ExpectFile("files.lst");
  core.SignalFile("files.lst");
  core.ExpectFile("current.txt");
  core.ExpectFile("eula.abc");
  bool queued = false;
  ASSERT_TRUE(shell::LoadFileList(core, updater, queued));
  EXPECT_TRUE(queued);
  EXPECT_TRUE(core.WaitForFile("current.txt", 0)) << "up to date: signalled at once";
  EXPECT_FALSE(core.WaitForFile("eula.abc", 0)) << "listed and out of date: waits for its download";
  // eula.abc and ZEVAuth.dll are not on disk, but being listed is enough to avoid the messages.
  EXPECT_TRUE(plat::recordedMessageBoxes().empty());
}

TEST_F(ShellStartup, WhatIsNeitherListedNorPresentEndsTheStart) {
  struct Case {
    const char* list;
    bool eula, auth;
    const char* message;
  };
  // Either being listed or being present is enough for each of the two files. In the last case
  // neither is on disk, and the entry ZEVauth.so counts for ZEVAuth.dll.
  const Case cases[] = {
      {"a.txt 1 d t\r\n", false, true, "No EULA file exists."},
      {"a.txt 1 d t\r\n", true, false, "No ZEVAuth.dll file exists."},
      {"a.txt 1 d t\r\n", true, true, nullptr},
      {"ZEVauth.so 1 d t\r\neula.abc 1 d t\r\n", false, false, nullptr},
  };
  for (const Case& c : cases) {
    // Clears the boxes of the case before, so that LastBox cannot return an old message.
    plat::resetMessageBoxAutomation();
    // Files from the previous case would hide a missing one; remove() just returns false when
    // there is nothing to delete.
    std::filesystem::remove(inShell("eula.abc"));
    std::filesystem::remove(inShell("ZEVauth.so"));
    if (c.eula) home_.write("shell/eula.abc", "x");
    if (c.auth) home_.write("shell/ZEVauth.so", "x");
    home_.write("shell/files.lst", c.list);
    shell::ShellCore core;
    shell::Updater updater;
    int error = 0;
    ASSERT_TRUE(updater.Init(error));
    core.ExpectFile("files.lst");
    core.SignalFile("files.lst");
    if (c.message) plat::queueMessageBoxAnswer(plat::IDOK);
    bool queued = false;
    // A case without a message is one in which the step must succeed.
    EXPECT_EQ(shell::LoadFileList(core, updater, queued), c.message == nullptr) << c.list;
    if (c.message) {
      EXPECT_NE(LastBox().find(c.message), std::string::npos) << LastBox();
      // Besides returning false, the step asks the core to quit, which ends the start.
      EXPECT_TRUE(core.IsQuitting());
    }
  }
}

TEST_F(ShellStartup, ShellConfigWithoutUpdateServersEndsTheStart) {
  shell::ShellCore core;
  shell::Updater updater;
  int error = 0;
  ASSERT_TRUE(updater.Init(error));
  // A readable configuration that lacks updateserver: the width shows that its values are stored
  // even though the step fails.
  home_.write("shell/shell.cfg", "width = 640\r\n");
  home_.write("shell/ZEVShell.ini", "[ZEVSettings]\r\nUseFullScreen=Yes\r\n");
  plat::flushProfileCache();
  core.ExpectFile("shell.cfg");
  core.SignalFile("shell.cfg");
  plat::queueMessageBoxAnswer(plat::IDOK);
  EXPECT_FALSE(shell::LoadShellConfig(core, updater));
  EXPECT_NE(LastBox().find("No update servers listed in config file."), std::string::npos);
  EXPECT_TRUE(core.Config().fullScreen) << "ZEVShell.ini's UseFullScreen applied";
  EXPECT_EQ(core.Config().width, 640);

  // A fresh core and updater keep the failed start above from affecting this one.
  shell::ShellCore second;
  home_.write("shell/shell.cfg", "updateserver = up.example:81\r\nupdatebase = files\r\n");
  second.ExpectFile("shell.cfg");
  second.SignalFile("shell.cfg");
  shell::Updater other;
  ASSERT_TRUE(other.Init(error));
  EXPECT_TRUE(shell::LoadShellConfig(second, other));
  // The base "files" reaches the download manager with a slash added at both ends.
  EXPECT_EQ(other.DownloadManager()->UpdateBase(), "/files/");
}

}  // namespace
