#pragma once
// What the ads' tests run against: the testbed's ad server (started and
// stopped by its id, its log read back), a stand-in shell with a hidden
// window of its own on the test's thread, and a recording browser (an
// opener program that appends every link it is handed to a file).

#include <sys/stat.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "../html_net/NetPeers.h"
#include "../shell_core/ShellTestHome.h"
#include "ads/AdHook.h"
#include "ads/AdLinkThread.h"
#include "ads/AdMessages.h"
#include "ads/AdShell.h"
#include "core/ShellFolder.h"
#include "plat/clock.h"
#include "plat/queue.h"
#include "plat/registry.h"
#include "plat/spawn.h"
#include "plat/window.h"

namespace shell_ads_test {

using html_net::PeerProcess;
using html_net::ReadFile;

// The testbed's ad server on a loopback port of its own.
class AdServer {
 public:
  explicit AdServer(const std::string& folder)
      : folder_(folder),
        process_({"/usr/bin/python3", ZEV_ADSERVER, "--port-file", folder + "/port", "--log", folder + "/log",
                  "--advertiser", "http://advertiser.example"},
                 folder + "/stdout") {
    html_net::Eventually([&] { return ReadFile(folder_ + "/port").find('\n') != std::string::npos; }, 20);
    const std::string text = ReadFile(folder_ + "/port");
    if (text.rfind("PORT ", 0) == 0) port_ = std::stoi(text.substr(5));
  }
  int Port() const { return port_; }
  std::string Address() const { return "127.0.0.1:" + std::to_string(port_); }
  std::string Base() const { return "http://" + Address(); }

  // The log's records, each split at its tabs.
  std::vector<std::vector<std::string>> Records(const std::string& kind) const {
    std::vector<std::vector<std::string>> records;
    std::istringstream log(ReadFile(folder_ + "/log"));
    for (std::string line; std::getline(log, line);) {
      std::vector<std::string> fields;
      std::istringstream split(line);
      for (std::string field; std::getline(split, field, '\t');) fields.push_back(field);
      if (!fields.empty() && fields[0] == kind) records.push_back(fields);
    }
    return records;
  }
  // The requests whose path begins with prefix: their header lines.
  std::vector<std::vector<std::string>> Requests(const std::string& prefix) const {
    std::vector<std::vector<std::string>> found;
    for (auto& r : Records("request"))
      if (r.size() > 1 && r[1].rfind(prefix, 0) == 0) found.push_back(std::vector<std::string>(r.begin() + 2, r.end()));
    return found;
  }
  size_t Count(const std::string& prefix) const { return Requests(prefix).size(); }
  std::string Log() const { return ReadFile(folder_ + "/log"); }

 private:
  std::string folder_;
  PeerProcess process_;
  int port_ = 0;
};

struct Offer {
  std::string file, link;
  uint32_t tick = 0;
};

// The shell as the ads see it. Its hidden window lives on the thread that
// made it, which must pump (Pump, PumpUntil) for timers and banners.
class TestAdShell : public shell::ads::AdShell {
 public:
  TestAdShell() {
    plat::WindowClass wc;
    wc.windowProc = &TestAdShell::Proc;
    wc.className = "ZevAdTestShell";
    (void)plat::registerClass(wc);
    window_ = plat::createWindow(0, wc.className, "ZEVshell 1.0", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                                 nullptr);
    plat::setWindowLongPtr(window_, plat::GWL_USERDATA, reinterpret_cast<plat::LONG_PTR>(this));
  }
  ~TestAdShell() override {
    if (plat::isWindow(window_)) plat::destroyWindow(window_);
  }

  plat::HWND HiddenWindow() override { return window_; }
  std::string UserAgent() override { return "ZEVshell 1.0"; }
  shell::ads::AdShellConfig Config() override { return config; }
  shell::ads::CookieStore& Cookies() override { return cookies; }
  int OfferSponsorAd(const std::string& file, const std::string& link, const std::string& third) override {
    {
      std::lock_guard<std::mutex> hold(lock_);
      offers_.push_back({file, link, plat::tickCount()});
    }
    // As the application does once the sponsor is settled: banners go to the hook.
    if (hook && file.find(".swf") == std::string::npos) hook->QueueAd(file, link, third);
    return 0;
  }
  void OpenAdLink(const std::string& link) override {
    {
      std::lock_guard<std::mutex> hold(lock_);
      clicked_.push_back(link);
    }
    shell::ads::StartAdLinkThread(*this, link, clickLimits);
  }

  std::vector<Offer> Offers() const {
    std::lock_guard<std::mutex> hold(lock_);
    return offers_;
  }
  std::vector<std::string> Clicked() const {
    std::lock_guard<std::mutex> hold(lock_);
    return clicked_;
  }

  void Pump() {
    plat::MSG msg;
    while (plat::peekMessage(&msg, nullptr, 0, 0, plat::PM_REMOVE)) {
      plat::translateMessage(&msg);
      plat::dispatchMessage(&msg);
    }
  }
  // Pumps the thread's messages until done holds, for at most seconds.
  bool PumpUntil(const std::function<bool()>& done, double seconds = 20) {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
      Pump();
      if (done()) return true;
      if (std::chrono::steady_clock::now() > end) return false;
      plat::waitForMessage(10);
    }
  }

  shell::ads::AdShellConfig config;
  shell::ads::CookieStore cookies;
  shell::ads::AdHook* hook = nullptr;
  shell::ads::AdExchange::Limits clickLimits{shell::ads::ZEVcookieMgr::kMaxReplyBytes, 2000, 1500, 10};

 private:
  static plat::LRESULT Proc(plat::HWND hwnd, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) {
    auto* self = reinterpret_cast<TestAdShell*>(plat::getWindowLongPtr(hwnd, plat::GWL_USERDATA));
    if (self && message == shell::ads::WM_SHELL_SHOW_AD) {
      if (self->hook) self->hook->ShowQueuedAd();
      return 0;
    }
    return plat::defWindowProc(hwnd, message, wParam, lParam);
  }

  plat::HWND window_ = nullptr;
  mutable std::mutex lock_;
  std::vector<Offer> offers_;
  std::vector<std::string> clicked_;
};

// Short waits for the tests; the frequency's second is 20 ms.
inline shell::ads::ZEVadMgr::Timings FastTimings() {
  shell::ads::ZEVadMgr::Timings t;
  t.connectTimeout = 2000;
  t.inactivity = 1500;
  t.openPause = 10;
  t.roundPause = 100;
  t.retryPause = 50;
  t.perFrequencySecond = 20;
  return t;
}

// Each test: its own settings, shell folder, ad server and recording browser.
class AdTest : public shell_test::ShellTestHome {
 protected:
  AdTest() : openerOut_("ZEV_TEST_OPENER_OUT", home_ / "opened.txt"), server_(html_net::CaseFolder()) {
    home_.write("opener.sh", "#!/bin/sh\nprintf '%s\\n' \"$1\" >> \"$ZEV_TEST_OPENER_OUT\"\n");
    chmod((home_ / "opener.sh").c_str(), 0755);
    plat::setLinkOpener(home_ / "opener.sh");
    shell_.config.adServer = server_.Address();
  }
  ~AdTest() override { plat::setLinkOpener(""); }

  // The links the browser was handed so far: a last link of our own is
  // opened and waited for, so every earlier opener has had its turn.
  std::vector<std::string> Opened() {
    (void)plat::openLink("http://sentinel.example/", plat::SpawnWait::yes);
    std::vector<std::string> links;
    std::istringstream lines(ReadFile(home_ / "opened.txt"));
    for (std::string line; std::getline(lines, line);)
      if (line != "http://sentinel.example/") links.push_back(line);
    std::remove((home_ / "opened.txt").c_str());
    return links;
  }
  std::string CacheFolder() const { return shell::GetAdCacheFolder(); }
  std::vector<std::string> CachedFiles() const {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : html_net::fs::directory_iterator(CacheFolder(), error))
      if (entry.is_regular_file()) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  static void PutLimit(const char* name, plat::DWORD value) {
    plat::HKEY key = nullptr;
    ASSERT_EQ(plat::regCreateKey(plat::HKEY_LOCAL_MACHINE, "Software\\ZEV\\ZEVshell", plat::KEY_ALL_ACCESS, &key,
                                 nullptr),
              plat::ERROR_SUCCESS);
    ASSERT_EQ(plat::regSetValue(key, name, plat::REG_DWORD, reinterpret_cast<const plat::BYTE*>(&value), 4),
              plat::ERROR_SUCCESS);
    plat::regCloseKey(key);
  }

  shell_test::EnvironmentOverride openerOut_;
  AdServer server_;
  TestAdShell shell_;
};

}  // namespace shell_ads_test
