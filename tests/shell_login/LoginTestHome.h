#pragma once
// What every login test runs in: its own settings folder (ZEV_HOME: the
// registry and the private secret file), its own shell folder with the
// shell's log open, no session bus (so secrets go to the private file unless
// a test brings a bus of its own), message boxes answered by a helper
// thread, and every trace line kept, so a test can show that no secret
// reached the log or a trace.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "../plat/paths/scratch_folder.h"
#include "ScriptedDialogs.h"
#include "core/LanguageResources.h"
#include "core/ShellFolder.h"
#include "core/ShellLog.h"
#include "core/ShellStrings.h"
#include "plat/msgbox.h"
#include "plat/profile.h"
#include "plat/trace.h"

namespace shell_login_test {

using testing_support::EnvironmentOverride;
using testing_support::ScratchFolder;

// Answers every message box as it opens: what answer() says, else yesNo for
// a Yes/No box and IDOK for any other.
class MessageBoxAnswerer {
 public:
  std::atomic<int> yesNo{plat::IDYES};

  explicit MessageBoxAnswerer(std::function<int(const plat::MessageBoxRecord&)> answer = {})
      : answer_(std::move(answer)), thread_([this] { Run(); }) {}
  ~MessageBoxAnswerer() {
    stop_ = true;
    thread_.join();
  }

 private:
  // Answers whatever is open, then waits (20 ms at most) for the next box;
  // a test may reset the automation at any time.
  void Run() {
    while (!stop_) {
      const std::vector<plat::MessageBoxRecord> records = plat::recordedMessageBoxes();
      for (const plat::MessageBoxRecord& record : records)
        if (record.open) plat::answerMessageBox(record.serial, answer_ ? answer_(record) : Default(record));
      plat::MessageBoxRecord next;
      plat::waitForMessageBox(records.size() + 1, 20, &next);
    }
  }

  int Default(const plat::MessageBoxRecord& record) const {
    return (record.style & 0xF) == plat::MB_YESNO ? yesNo.load() : plat::IDOK;
  }

  std::function<int(const plat::MessageBoxRecord&)> answer_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

class LoginTestHome : public ::testing::Test {
 protected:
  // sessionBus: keep the session bus the test runs in (the keyring tests).
  explicit LoginTestHome(bool sessionBus = false) : zevHome_("ZEV_HOME", home_ / "home") {
    if (!sessionBus) {
      noBus_.emplace("DBUS_SESSION_BUS_ADDRESS", std::nullopt);
      runtime_.emplace("XDG_RUNTIME_DIR", home_ / "run");
    }
    home_.makeFolder("home");
    home_.makeFolder("shell");
    home_.makeFolder("run");
    shell::SetShellFolder(home_ / "shell");
    plat::flushProfileCache();
    plat::resetMessageBoxAutomation();
    previousSink_ = plat::setTraceSink([this](std::string_view line) {
      std::lock_guard guard(traceLock_);
      trace_.emplace_back(line);
    });
    log_ = std::make_shared<shell::ShellLog>();
    log_->Open();
    shell::InstallShellLog(log_);
  }
  ~LoginTestHome() override {
    shell::InstallShellLog(nullptr);
    plat::setTraceSink(previousSink_);
    plat::resetMessageBoxAutomation();
    shell::SetShellFolder("");
  }

  std::string inShell(const std::string& name) const { return home_ / ("shell/" + name); }
  std::string inHome(const std::string& name) const { return home_ / ("home/" + name); }

  // Texts of the boxes shown so far, oldest first.
  static std::vector<std::string> BoxTexts() {
    std::vector<std::string> texts;
    for (const auto& record : plat::recordedMessageBoxes()) texts.push_back(record.text);
    return texts;
  }

  // The outcome of pressing OK on a checked dialog: with a message, the
  // dialog stays open, that one box was shown and the focus went to the
  // control; without, the dialog ended with 1 and showed nothing. True when
  // it ended.
  static bool ExpectOkOutcome(const FakeDialogView& view, const char* message, int focus, const std::string& name) {
    const std::vector<std::string> texts = BoxTexts();
    if (!message) {
      EXPECT_TRUE(texts.empty()) << name;
      EXPECT_EQ(view.Result(), 1) << name;
      return view.Ended();
    }
    EXPECT_FALSE(view.Ended()) << name;
    EXPECT_EQ(texts, std::vector<std::string>{message}) << name;
    EXPECT_EQ(view.Focus(), focus) << name;
    return false;
  }

  // True when text appears in the shell log or a trace line.
  bool Leaked(const std::string& secret) {
    if (testing_support::readFile(inShell("ZEVlog.txt")).find(secret) != std::string::npos) return true;
    std::lock_guard guard(traceLock_);
    for (const std::string& line : trace_)
      if (line.find(secret) != std::string::npos) return true;
    return false;
  }

  ScratchFolder home_;
  EnvironmentOverride zevHome_;
  std::optional<EnvironmentOverride> noBus_;
  std::optional<EnvironmentOverride> runtime_;
  std::shared_ptr<shell::ShellLog> log_;
  std::mutex traceLock_;
  std::vector<std::string> trace_;
  plat::TraceSink previousSink_;
};

}  // namespace shell_login_test
