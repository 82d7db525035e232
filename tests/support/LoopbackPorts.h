#pragma once
// Loopback ports for the peers the tests and benchmarks start.
//
// Ports are taken below the kernel's ephemeral range (32768 up), so no
// outgoing connection of any test takes one between its choice and the
// peer's bind, and each is claimed for the rest of the process with a lock
// file, so parallel test processes never hand out the same one (the lock
// goes with the process, however it ends).
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <string>

namespace zevtest {

// Whether the loopback port can be bound now.
inline bool LoopbackPortFree(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const bool free = ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  ::close(fd);
  return free;
}

// Claims the port for this process; false when another process (or an
// earlier claim of this one) holds it.
inline bool ClaimPort(int port) {
  static const std::string folder = [] {
    const char* tmp = std::getenv("TMPDIR");
    std::string path = std::string(tmp && *tmp ? tmp : "/tmp") + "/zev-test-ports";
    ::mkdir(path.c_str(), 0777);
    return path;
  }();
  const std::string path = folder + "/" + std::to_string(port);
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return false;
  }
  return true;  // the descriptor stays open: the claim lasts as long as the process
}

// The first of `count` consecutive free loopback ports claimed for this
// process, or 0 when none are left. The search starts at a place of the
// process's own, so parallel processes rarely try the same ports.
inline int ClaimLoopbackPorts(int count) {
  constexpr int kLowest = 20000, kEnd = 32768;
  const int span = kEnd - kLowest - count;
  static std::mutex lock;
  static int next = static_cast<int>((static_cast<unsigned>(getpid()) * 97u) % static_cast<unsigned>(span));
  std::lock_guard guard(lock);
  for (int tries = 0; tries < span; ++tries) {
    const int base = kLowest + next;
    next = (next + count) % span;
    bool taken = true;
    int claimed = 0;
    for (; claimed < count && taken; ++claimed) taken = ClaimPort(base + claimed) && LoopbackPortFree(base + claimed);
    if (taken) return base;
    // Ports claimed before the one that failed stay claimed and unused: a
    // handful at most, and never handed out twice.
  }
  return 0;
}

// A free loopback port, claimed for this process.
inline uint16_t FreeLoopbackPort() { return static_cast<uint16_t>(ClaimLoopbackPorts(1)); }

// Whether something accepts connections on the loopback port.
inline bool LoopbackAccepts(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  ::close(fd);
  return ok;
}

}  // namespace zevtest
