#pragma once
// The testbed's content server as the tests use it: content-testbed.sh
// starts nginx on a free loopback port serving the built content tree (with
// Dispatch.ini written for that port) in a private folder, and stops it.

#include <filesystem>
#include <string>

#include "support/HttpPeers.h"
#include "support/IoTestFolder.h"
#include "support/Process.h"

class ContentServer {
 public:
  explicit ContentServer(const std::string& name) : dir_(name) {
    port_ = zevtest::FreeLoopbackPort();
    ready_ = script({"start", ZEV_CONTENT_WWW, std::to_string(port_), "6667"});
  }
  ~ContentServer() { script({"stop"}); }
  ContentServer(const ContentServer&) = delete;
  ContentServer& operator=(const ContentServer&) = delete;

  bool ready() const { return ready_; }
  uint16_t port() const { return port_; }
  std::string accessLog() const { return dir_.read("content/access.log"); }
  // The tree the server serves, and the files the tree was built from.
  static std::string www(const std::string& path) { return std::string(ZEV_CONTENT_WWW) + "/" + path; }
  static std::string built(const std::string& name) { return std::string(ZEV_CONTENT_OUT) + "/work/" + name; }

 private:
  bool script(std::vector<std::string> args) const {
    std::vector<std::string> argv = {"env", "ZEV_TESTBED_DIR=" + dir_.str(), "ZEV_PEER_LIFETIME=" + httppeers::kPeerLifetime,
                                     std::string(ZEV_TEST_SOURCE_DIR) + "/testbed/content/content-testbed.sh"};
    argv.insert(argv.end(), args.begin(), args.end());
    return runTool(argv, "", dir_.file("script.log"));
  }

  IoTestFolder dir_;
  uint16_t port_ = 0;
  bool ready_ = false;
};

// The fault server of net/fault_server.py, in a folder of its own.
class FaultServer {
 public:
  explicit FaultServer(const std::string& name) : dir_(name) {
    process_ = std::make_unique<Process>(
        std::vector<std::string>{"timeout", httppeers::kPeerLifetime, "python3",
                                 std::string(ZEV_TEST_SOURCE_DIR) + "/tests/game/startup/net/fault_server.py",
                                 dir_.str()},
        "", "", true, dir_.file("stderr.log"));
    port_ = static_cast<uint16_t>(std::atoi(process_->readLine().c_str()));
  }
  bool ready() const { return port_ != 0; }
  uint16_t port() const { return port_; }
  void put(const std::string& name, const std::string& bytes) const { dir_.write("files/" + name, bytes); }
  std::string requests() const { return dir_.read("requests.log"); }

 private:
  IoTestFolder dir_;
  uint16_t port_ = 0;
  std::unique_ptr<Process> process_;
};
