#pragma once
// What the ads' tests run against: the testbed's ad server (started and
// stopped by its id, its log read back), the stand-in shell (TestAdShell.h)
// and a recording browser (an opener program that appends every link it is
// handed to a file).

#include <sys/stat.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "../html_net/NetPeers.h"
#include "../shell_core/ShellTestHome.h"
#include "ShellLimits.h"
#include "TestAdShell.h"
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

  // The links handed to the recording browser since the last look, once
  // `expected` of them are there (bounded wait). Each opener runs on its own
  // and nothing orders them, so a link handed over may still be on its way
  // when a later one is written: the expected ones are waited for, then one
  // more opener run to its end gives any link beyond them its chance.
  std::vector<std::string> Opened(size_t expected = 0) {
    auto links = [&] {
      std::vector<std::string> found;
      std::istringstream lines(ReadFile(home_ / "opened.txt"));
      for (std::string line; std::getline(lines, line);)
        if (line != "http://sentinel.example/") found.push_back(line);
      return found;
    };
    html_net::Eventually([&] { return links().size() >= expected; }, 20);
    (void)plat::openLink("http://sentinel.example/", plat::SpawnWait::yes);
    const std::vector<std::string> found = links();
    std::remove((home_ / "opened.txt").c_str());
    return found;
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

  shell_test::EnvironmentOverride openerOut_;
  AdServer server_;
  TestAdShell shell_;
};

}  // namespace shell_ads_test
