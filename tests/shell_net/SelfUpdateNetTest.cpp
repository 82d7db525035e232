// The shell core's start against nginx (the configuration files fetched
// from the configuration URL's folder, the single-instance and updater
// locks), and the self-update end to end: the shell stand-in fetches a
// newer program, hands over to the stand-in updater, which swaps it in and
// starts it; an unsigned or wrongly signed program is refused and the
// shell goes on; a library that fails its check is not loaded.

#include <gtest/gtest.h>

#include <filesystem>

#include "../shell_core/ManifestTestKeys.h"
#include "ShellNetFixture.h"
#include "core/ShellCore.h"
#include "plat/instance_lock.h"
#include "plat/msgbox.h"
#include "plat/window.h"

namespace {

namespace fs = std::filesystem;
using shell_net::UpdateServer;
using testing_support::EnvironmentOverride;
using testing_support::readFile;

class ShellStart : public shell_net::ShellNetTest {
 protected:
  // Locks go below ZEV_HOME, one folder per test.
  EnvironmentOverride runtime_{"XDG_RUNTIME_DIR", std::nullopt};
};

TEST_F(ShellStart, FetchesTheConfigurationFromTheURLsFolder) {
  const std::string root = Folder("root");
  home_.write("root/cfg/shell.cfg", "width = 800\nupdateserver = 127.0.0.1:1\nShellVersion = 2.0\n");
  home_.write("root/cfg/files.lst", "a.txt 1 d t\n");
  UpdateServer server(Folder("nginx"), root);

  plat::resetMessageBoxAutomation();
  shell::ShellCore core;
  ASSERT_TRUE(core.Init(nullptr, "http://" + server.Host() + "/cfg"));
  EXPECT_TRUE(plat::isWindow(core.Window()));
  EXPECT_EQ(plat::getClassName(core.Window()), "ZEVPLAYWNDCLASS");
  ASSERT_TRUE(core.WaitForFile("shell.cfg", 30000));
  ASSERT_TRUE(core.WaitForFile("FILES.LST", 30000));
  core.ParseShellConfig();
  EXPECT_EQ(shell::ShellGetWidth(), 800);
  EXPECT_EQ(shell::ShellGetShellVersion(), "2.0");
  EXPECT_EQ(readFile(inShell("files.lst")), "a.txt 1 d t\n");
  EXPECT_EQ(server.CountOf("/cfg/shell.cfg"), 1);
  EXPECT_EQ(server.CountOf("/cfg/files.lst"), 1);

  // A second start while this one runs is refused (and told so).
  plat::queueMessageBoxAnswer(plat::IDOK);
  shell::ShellCore second;
  EXPECT_FALSE(second.Init(nullptr, "http://" + server.Host() + "/cfg"));
  auto boxes = plat::recordedMessageBoxes();
  ASSERT_FALSE(boxes.empty());
  EXPECT_NE(boxes.back().text.find("only have one copy"), std::string::npos);

  core.RequestQuit();
  EXPECT_FALSE(plat::isWindow(core.Window())) << "the quit destroys the hidden window";
  EXPECT_TRUE(core.IsQuitting());
}

TEST_F(ShellStart, RefusesToStartWhileTheUpdaterRuns) {
  plat::InstanceLock updating = plat::InstanceLock::acquire("ShellUpdate");
  ASSERT_TRUE(updating.held());
  plat::resetMessageBoxAutomation();
  plat::queueMessageBoxAnswer(plat::IDOK);
  shell::ShellCore core;
  EXPECT_FALSE(core.Init(nullptr, "http://127.0.0.1:1/cfg"));
  const auto boxes = plat::recordedMessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].text.find("currently updating itself"), std::string::npos);
}

class SelfUpdate : public ShellStart {
 protected:
  // The new program: a script that says it was started and with what.
  std::string NewProgram() const {
    return "#!/bin/sh\necho \"restarted $1\" > '" + (home_ / "restarted.txt") + "'\n";
  }

  // Publishes shell.cfg (a newer version), files.lst, the compressed new
  // program and the manifest text; installs the shell stand-in and the
  // updater in the shell folder; runs it and returns its output.
  std::string RunShell(const std::string& manifest, const std::string& library = "",
                       const std::string& published = "1.0.0.2", bool withUpdater = true) {
    home_.write("root/cfg/shell.cfg", "updateserver = " + server_->Host() + "\nShellVersion = " + published + "\n");
    home_.write("root/cfg/files.lst", "");
    if (!manifest.empty()) home_.write("root/cfg/manifest.sig", manifest);
    home_.write("root/zev/zevshel_", shell_net::Mscompress(home_ / "work", NewProgram()));
    home_.write("shell/eula.abc", "agreement");
    fs::copy_file(ZEV_TEST_UPDATE_PROBE, inShell("ZEVshell"));
    if (withUpdater) fs::copy_file(ZEV_TEST_SHELL_UPDATER, inShell("ShellUpdate"));
    const std::string url = "http://" + server_->Host() + "/cfg";
    std::string command = "cd '" + shellFolder() + "' && ";
    if (!library.empty()) command += "ZEV_PROBE_LIBRARY='" + library + "' ";
    command += "./ZEVshell '" + url + "' 2>&1";
    return shell_test::CommandOutput(command);
  }

  std::unique_ptr<UpdateServer> server_ = std::make_unique<UpdateServer>(Folder("nginx"), Folder("root"));
};

TEST_F(SelfUpdate, ASignedProgramIsInstalledByTheUpdaterAndStarted) {
  // The probe runs as 1.0.0.1: a newer and an older published version both
  // hand over.
  for (const char* published : {"1.0.0.2", "1.0.0.0"}) {
    fs::remove_all(home_ / "shell");
    fs::remove(home_ / "restarted.txt");
    fs::create_directories(home_ / "shell");
    const std::string manifest = shell_test::SignedManifest(
        {shell_test::EntryFor("ZEVshel_", NewProgram()), shell_test::EntryFor("ShellUpdate", readFile(ZEV_TEST_SHELL_UPDATER))});
    const std::string output = RunShell(manifest, "", published);
    EXPECT_NE(output.find("handed-over"), std::string::npos) << published << "\n" << output;
    ASSERT_TRUE(shell_net::Eventually([&] { return fs::exists(home_ / "restarted.txt"); }, 60))
        << "the updater started the new program for " << published;
    EXPECT_EQ(readFile(home_ / "restarted.txt"), "restarted http://" + server_->Host() + "/cfg\n");
    EXPECT_EQ(readFile(inShell("ZEVshell")), NewProgram()) << "the program was swapped for the new one";
    EXPECT_FALSE(fs::exists(inShell("ZEVshel_"))) << "the download is gone";
  }
  EXPECT_EQ(server_->CountOf("/zev/zevshel_"), 2);
}

TEST_F(SelfUpdate, OnlyAnUpdaterTheManifestListsIsStarted) {
  const auto newProgram = shell_test::EntryFor("ZEVshel_", NewProgram());
  const auto otherUpdater = shell_test::EntryFor("ShellUpdate", "#!/bin/sh\n");
  struct Case {
    const char* what;
    std::vector<shell::ManifestEntry> entries;
    bool withUpdater;
    const char* expected;
  } cases[] = {
      {"no updater at all", {newProgram}, false, "box There is no shell updater available."},
      {"an updater the manifest does not list", {newProgram}, true, "went-on"},
      {"an updater other than the listed one", {newProgram, otherUpdater}, true, "went-on"},
  };
  for (const Case& c : cases) {
    fs::remove_all(home_ / "shell");
    fs::create_directories(home_ / "shell");
    const std::string output = RunShell(shell_test::SignedManifest(c.entries), "", "1.0.0.2", c.withUpdater);
    EXPECT_NE(output.find(c.expected), std::string::npos) << c.what << "\n" << output;
    EXPECT_TRUE(readFile(inShell("ZEVshell")) == readFile(ZEV_TEST_UPDATE_PROBE)) << c.what << ": the program stays";
  }
  EXPECT_EQ(server_->CountOf("/zev/zevshel_"), 0) << "nothing is fetched for an updater that is not trusted";
  EXPECT_FALSE(fs::exists(home_ / "restarted.txt"));
}

TEST_F(SelfUpdate, AnUnsignedOrWronglySignedProgramIsRefusedAndTheShellGoesOn) {
  const auto otherKey = shell_test::ReadKey(std::string(ZEV_TEST_SOURCE_DIR) + "/testbed/keys/authserver.der");
  const std::string wronglySigned =
      shell::FileManifest::Sign({shell_test::EntryFor("ZEVshel_", NewProgram())}, otherKey);
  ASSERT_FALSE(wronglySigned.empty());
  const std::string listsOther = shell_test::SignedManifest({shell_test::EntryFor("other.txt", "x")});
  for (const std::string& manifest : {std::string(), wronglySigned, listsOther}) {
    fs::remove_all(home_ / "shell");
    fs::create_directories(home_ / "shell");
    const std::string output = RunShell(manifest);
    EXPECT_NE(output.find("went-on"), std::string::npos) << output;
    EXPECT_TRUE(readFile(inShell("ZEVshell")) == readFile(ZEV_TEST_UPDATE_PROBE)) << "the program stays";
  }
  EXPECT_EQ(server_->CountOf("/zev/zevshel_"), 0) << "nothing untrusted was even fetched";
  EXPECT_FALSE(fs::exists(home_ / "restarted.txt"));
}

TEST_F(SelfUpdate, ALibraryThatFailsItsCheckIsNotLoaded) {
  const std::string library = readFile(ZEV_TEST_PROBE_MODULE);
  // The manifest lists another build of the library than the one present.
  const std::string manifest = shell_test::SignedManifest({shell_test::EntryFor("Game.so", library + "x")});
  fs::create_directories(home_ / "shell");
  home_.write("shell/Game.so", library);
  std::string output = RunShell(manifest, "Game.dll");
  EXPECT_NE(output.find("library-refused differs from the manifest"), std::string::npos) << output;

  fs::remove_all(home_ / "shell");
  fs::create_directories(home_ / "shell");
  home_.write("shell/Game.so", library);
  output = RunShell(shell_test::SignedManifest({shell_test::EntryFor("Game.so", library)}), "Game.dll");
  EXPECT_NE(output.find("library-loaded"), std::string::npos) << output;
}

}  // namespace
