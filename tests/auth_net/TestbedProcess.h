#pragma once
// Starts the testbed servers on free loopback ports for one test and stops
// them (by their process id) when the test ends.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "LoopbackPorts.h"

extern char** environ;

namespace authnettest {

// A loopback port that refuses every connection for the rest of this process:
// a socket bound to it and never listening holds it, so no test running
// beside this one can start a server there.
inline uint16_t refusingLoopbackPort() {
  const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t n = sizeof a;
  ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &n);
  return ntohs(a.sin_port);  // the socket stays open on purpose
}

// A folder of this process's own under the build tree.
inline std::filesystem::path privateFolder(const std::string& area) {
  const char* bin = std::getenv("ZEV_BINARY_DIR");
  std::filesystem::path dir = std::filesystem::path(bin ? bin : "/tmp") / "test-output" / area /
                              std::to_string(::getpid());
  std::filesystem::create_directories(dir);
  return dir;
}

struct TestbedOptions {
  std::vector<std::string> authList;     // empty: the testbed's own auth port; "self" names it
  std::vector<std::string> profileList;  // empty: its own profile port
  int certificateLifetime = 3600;
  bool record = false;  // the testbed records every message it receives
};

// One message the testbed received: which server and its bytes.
struct ReceivedMessage {
  std::string server;  // dir, auth or profile
  std::vector<uint8_t> bytes;
};

class TestbedProcess {
 public:
  explicit TestbedProcess(const TestbedOptions& options = {}) {
    static int serial = 0;
    folder_ = privateFolder("auth_net") / ("testbed-" + std::to_string(++serial));
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    // The ports are chosen here and bound by the server a moment later; a test
    // running beside this one may take one in between, so a server that
    // could not start is tried again on new ports.
    for (int attempt = 0; attempt < 5 && !started(); ++attempt) spawn(options);
  }
  ~TestbedProcess() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      int status = 0;
      ::waitpid(pid_, &status, 0);
    }
  }
  bool Running() const { return pid_ > 0 && started(); }
  // Rewrites the control file: lines key=value.
  void Control(const std::string& text) const { std::ofstream(control_, std::ios::trunc) << text; }
  std::string DirAddress() const { return "127.0.0.1:" + std::to_string(dirPort); }
  // The messages recorded so far (TestbedOptions::record), in arrival order.
  std::vector<ReceivedMessage> Received() const {
    std::vector<ReceivedMessage> out;
    std::ifstream in(folder_ / "received.txt");
    std::string server, hex;
    while (in >> server >> hex) {
      ReceivedMessage m{server, {}};
      for (size_t i = 0; i + 1 < hex.size(); i += 2) m.bytes.push_back(uint8_t(std::stoi(hex.substr(i, 2), nullptr, 16)));
      out.push_back(std::move(m));
    }
    return out;
  }

  uint16_t dirPort = 0, authPort = 0, profilePort = 0;

 private:
  bool started() const { return std::filesystem::exists(folder_ / "ready"); }

  void spawn(const TestbedOptions& options) {
    dirPort = zevtest::FreeLoopbackPort();
    authPort = zevtest::FreeLoopbackPort();
    profilePort = zevtest::FreeLoopbackPort();
    control_ = (folder_ / "control").string();
    const std::string ready = (folder_ / "ready").string();
    std::vector<std::string> args = {ZEV_TESTBED_PROGRAM,
                                     "--dir-port", std::to_string(dirPort),
                                     "--auth-port", std::to_string(authPort),
                                     "--profile-port", std::to_string(profilePort),
                                     "--keys", ZEV_TESTBED_KEYS,
                                     "--store", (folder_ / "members.txt").string(),
                                     "--control", control_,
                                     "--ready", ready,
                                     "--cert-lifetime", std::to_string(options.certificateLifetime),
                                     "--exit-with-parent", "1"};
    auto joined = [this](const std::vector<std::string>& list) {
      std::string s;
      for (const auto& item : list)
        s += (s.empty() ? "" : ",") + (item == "self" ? "127.0.0.1:" + std::to_string(authPort) : item);
      return s;
    };
    if (options.record) args.insert(args.end(), {"--record", (folder_ / "received.txt").string()});
    if (!options.authList.empty()) args.insert(args.end(), {"--auth-list", joined(options.authList)});
    if (!options.profileList.empty()) args.insert(args.end(), {"--profile-list", joined(options.profileList)});
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
      pid_ = 0;
      return;
    }
    for (int i = 0; i < 1000 && !started(); ++i) {
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {  // it gave up (a port was taken)
        pid_ = 0;
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!started()) {  // never became ready: stop it before another try
      ::kill(pid_, SIGTERM);
      int status = 0;
      ::waitpid(pid_, &status, 0);
      pid_ = 0;
    }
  }

  std::filesystem::path folder_;
  std::string control_;
  pid_t pid_ = 0;
};

}  // namespace authnettest
