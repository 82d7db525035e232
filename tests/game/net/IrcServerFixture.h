#pragma once
// Real peers for the live tests: InspIRCd or ngircd started from the
// testbed's templates in a private folder on a free loopback port, and the
// testbed's room bot; each stopped by its pid.

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "LoopbackPorts.h"

class SpawnedProcess {
 public:
  SpawnedProcess() = default;
  SpawnedProcess(const SpawnedProcess&) = delete;
  SpawnedProcess& operator=(const SpawnedProcess&) = delete;
  ~SpawnedProcess() { Stop(); }
  // Starts argv[0] with the arguments; output goes to `logFile`.
  bool Start(const std::vector<std::string>& argv, const std::string& logFile);
  // SIGTERM, then waits for it (SIGKILL after 5 s).
  void Stop();
  bool Running() const { return pid_ > 0; }
  pid_t Pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
};

class IrcServer {
 public:
  enum Kind { kInspIRCd, kNgircd };
  // One InspIRCd of two linked ones: its name, its servers port, the other
  // server's name and servers port, and whether it connects to the other.
  struct LinkSpec {
    std::string name;
    uint16_t linkPort = 0;
    std::string peerName;
    uint16_t peerLinkPort = 0;
    bool autoconnect = false;
  };
  // Starts the server; false (with the reason in `error`) when it does not come up.
  bool Start(Kind kind, const std::string& folder, std::string* error);
  // Starts an InspIRCd of a linked pair (see LinkSpec).
  bool StartLinked(const LinkSpec& link, const std::string& folder, std::string* error);
  void Stop() { process_.Stop(); }
  uint16_t Port() const { return port_; }
  const std::string& Folder() const { return folder_; }

 private:
  std::string linkPart(const std::string& source) const;

  SpawnedProcess process_;
  LinkSpec link_;
  uint16_t port_ = 0;
  std::string folder_;
};

// A free TCP port on 127.0.0.1 at the time of asking.
using zevtest::FreeLoopbackPort;
// True once something accepts connections on 127.0.0.1:port.
bool WaitForPort(uint16_t port, int timeoutMs);
// A private folder for this test process and `name`.
std::string PrivateFolder(const std::string& name);
// Pumps the thread's messages and runs `step` until `done` or the time is up.
bool RunUntil(const std::function<bool()>& done, const std::function<void()>& step, int timeoutMs);
