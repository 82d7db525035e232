#pragma once
// The rest of the shell as the login code sees it, for tests: records the
// quit request, the logged-in notice and the status line, and loads the
// library from a path the test names instead of "ZEVauth.DLL".
#include <atomic>
#include <map>
#include <set>
#include <mutex>
#include <string>
#include <vector>

#include "FakeAuthState.h"
#include "login/LoginShellSeam.h"
#include "plat/module.h"

namespace shell_login_test {

class TestShell : public shell::LoginShellSeam {
 public:
  explicit TestShell(std::string modulePath = {}) : modulePath_(std::move(modulePath)) {}

  bool WaitForFile(std::string_view name, plat::DWORD milliseconds) override {
    std::lock_guard guard(lock_);
    waits.emplace_back(std::string(name), milliseconds);
    return !missingFiles.count(std::string(name)) && !quitting;
  }
  bool IsQuitting() const override { return quitting; }
  void RequestQuit() override { quitting = true; }
  void PostLoggedIn() override { ++loggedIn; }
  void SetAuthenticating(bool on) override {
    std::lock_guard guard(lock_);
    authenticating.push_back(on);
  }
  bool DownloadsDone() const override { return downloadsDone; }
  void SetStatus(const std::string& line1, const std::string& line2) override {
    std::lock_guard guard(lock_);
    status.push_back(line1 + "|" + line2);
  }
  bool IsCapsLockOn() const override { return capsLock; }
  shell::AuthModuleLoader ModuleLoader() const override {
    const std::string path = modulePath_;
    return [path](std::string_view name, std::string* why) -> plat::HMODULE {
      if (name != "ZEVauth.DLL") return nullptr;  // the shell names its library so
      return plat::loadModule(path, why);
    };
  }

  std::vector<std::pair<std::string, plat::DWORD>> Waits() const {
    std::lock_guard guard(lock_);
    return waits;
  }
  std::vector<std::string> Status() const {
    std::lock_guard guard(lock_);
    return status;
  }

  std::atomic<bool> quitting{false};
  std::atomic<int> loggedIn{0};
  std::atomic<bool> capsLock{false};
  std::atomic<bool> downloadsDone{true};
  std::set<std::string> missingFiles;  // set before use
  std::vector<bool> authenticating;

 private:
  mutable std::mutex lock_;
  std::vector<std::pair<std::string, plat::DWORD>> waits;
  std::vector<std::string> status;
  std::string modulePath_;
};

// The recording stand-in module, held loaded for one test (its state lives
// in it), with its record reset.
class FakeAuthModule {
 public:
  explicit FakeAuthModule(const std::string& path) : path(path), module_(plat::loadModule(path)) {
    auto entry = module_ ? reinterpret_cast<FakeAuthStateFn>(plat::getProcAddress(module_, "FakeAuthState")) : nullptr;
    state_ = entry ? entry() : nullptr;
    if (state_) state_->Reset();
  }
  ~FakeAuthModule() {
    if (module_) plat::freeModule(module_);
  }
  FakeAuthModule(const FakeAuthModule&) = delete;
  FakeAuthModule& operator=(const FakeAuthModule&) = delete;
  FakeAuthState& State() { return *state_; }
  bool Loaded() const { return state_ != nullptr; }

  const std::string path;

 private:
  plat::HMODULE module_;
  FakeAuthState* state_ = nullptr;
};

}  // namespace shell_login_test
