// What a socket notice costs the game thread, measured on loopback.
//
// Notice hop: a peer sends one byte; ours runs until the socket layer's
// callback has received it (the platform's notifier thread polls, posts a
// notice, the game thread's pump dispatches it), against a thread that polls
// the socket itself and receives (the peer's best path, one wake-up).
//
// Receive with notices: a 16 KB receive through the socket layer while the
// socket asks for notices (each receive re-arms the notice and wakes the
// notifier thread), against the same receive while its notices are held back
// (mask 0), which is what the request queue does while it drains a socket.
//
// Both sides of each pair receive the same bytes; a short count stops the run.

#include <benchmark/benchmark.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "BenchMedians.h"

#include <string>
#include <vector>

#include "duvo/io/xSock.h"
#include "plat/queue.h"
#include "plat/socket.h"

namespace {

constexpr int kPiece = 16384;

// A connected pair of plain loopback sockets.
struct RawPair {
  int listener = -1, a = -1, b = -1;
  uint16_t port = 0;
  bool listen() {
    listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(listener, 1) != 0)
      return false;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    port = ntohs(address.sin_port);
    return true;
  }
  bool connectBoth() {
    if (!listen()) return false;
    a = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(a, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return false;
    b = ::accept(listener, nullptr, nullptr);
    return b >= 0;
  }
  ~RawPair() {
    for (int fd : {listener, a, b})
      if (fd >= 0) ::close(fd);
  }
};

// One socket of the socket layer connected to a plain peer socket.
struct LayerPair {
  RawPair raw;
  short handle = -1;
  int peer = -1;
  bool connected = false;
  long received = 0;
  std::vector<char> buffer = std::vector<char>(kPiece);

  static long onNotice(long, unsigned short event, void* user, unsigned short) {
    auto* self = static_cast<LayerPair*>(user);
    if (event == plat::FD_CONNECT) self->connected = true;
    if (event == plat::FD_READ) {
      int n = xSockRecv(self->handle, self->buffer.data(), kPiece, 0, nullptr, nullptr);
      if (n > 0) self->received += n;
    }
    return 0;
  }

  static void pumpUntil(const bool& done) {
    for (int spins = 0; !done && spins < 1000000; ++spins) {
      plat::MSG msg;
      if (plat::peekMessage(&msg, nullptr, 0, 0, plat::PM_REMOVE)) {
        plat::dispatchMessage(&msg);
      } else {
        plat::waitForMessage(100);
      }
    }
  }

  bool open() {
    plat::WSADATA wsa;
    xSockStartup(nullptr, 0x0101, &wsa, 12);
    if (!raw.listen()) return false;
    handle = xSockCreate(AF_INET, SOCK_STREAM, 0, 0);
    if (handle < 0 || xSockSelect(handle, onNotice, 0x33, 0, this) != 0) return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(raw.port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int rc = xSockConnect(handle, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    if (rc != 0 && rc != plat::WSAEWOULDBLOCK) return false;
    peer = ::accept(raw.listener, nullptr, nullptr);
    pumpUntil(connected);
    return connected && peer >= 0;
  }
  ~LayerPair() {
    if (handle >= 0) {
      xSockSelect(handle, nullptr, 0, 0, nullptr);
      xSockClose(handle);
    }
    if (peer >= 0) ::close(peer);
    xSockCleanup();
  }
};

void BM_NoticeHop(benchmark::State& state) {
  LayerPair pair;
  if (!pair.open()) {
    state.SkipWithError("no loopback connection");
    return;
  }
  long sent = 0;
  for (auto _ : state) {
    ::send(pair.peer, "x", 1, 0);
    ++sent;
    for (int spins = 0; pair.received < sent && spins < 1000000; ++spins) {
      plat::MSG msg;
      if (plat::peekMessage(&msg, nullptr, 0, 0, plat::PM_REMOVE)) {
        plat::dispatchMessage(&msg);
      } else {
        plat::waitForMessage(100);
      }
    }
  }
  if (pair.received != sent) state.SkipWithError("a byte did not arrive");
  state.counters["bytes"] = static_cast<double>(pair.received);
}

void BM_PollHop(benchmark::State& state) {
  RawPair pair;
  if (!pair.connectBoth()) {
    state.SkipWithError("no loopback connection");
    return;
  }
  long sent = 0, received = 0;
  char byte;
  for (auto _ : state) {
    ::send(pair.a, "x", 1, 0);
    ++sent;
    pollfd p{pair.b, POLLIN, 0};
    ::poll(&p, 1, -1);
    if (::recv(pair.b, &byte, 1, 0) == 1) ++received;
  }
  if (received != sent) state.SkipWithError("a byte did not arrive");
  state.counters["bytes"] = static_cast<double>(received);
}

// 16 KB into the peer, then one 16 KB receive through the socket layer; with
// notices on, the notices it raises are taken off the queue unhandled.
void receivePieces(benchmark::State& state, bool notices) {
  LayerPair pair;
  if (!pair.open()) {
    state.SkipWithError("no loopback connection");
    return;
  }
  if (!notices) xSockSelect(pair.handle, LayerPair::onNotice, 0, 0, &pair);
  const std::string piece(kPiece, 'p');
  long received = 0, sent = 0;
  for (auto _ : state) {
    sent += ::send(pair.peer, piece.data(), piece.size(), 0);
    while (received < sent) {
      int n = xSockRecv(pair.handle, pair.buffer.data(), kPiece, 0, nullptr, nullptr);
      if (n > 0) received += n;
    }
    plat::MSG msg;
    while (notices && plat::peekMessage(&msg, nullptr, 0, 0, plat::PM_REMOVE)) {
    }
  }
  if (received != sent) state.SkipWithError("bytes went missing");
  state.counters["bytes"] = static_cast<double>(received);
}

void BM_ReceiveWithNotices(benchmark::State& state) { receivePieces(state, true); }
void BM_ReceiveNoticesHeldBack(benchmark::State& state) { receivePieces(state, false); }

void repeated(benchmark::internal::Benchmark* b) {
  b->Unit(benchmark::kMicrosecond)->Repetitions(zevbench::kRepetitions)->UseRealTime();
}
BENCHMARK(BM_NoticeHop)->Apply(repeated);
BENCHMARK(BM_PollHop)->Apply(repeated);
BENCHMARK(BM_ReceiveWithNotices)->Apply(repeated);
BENCHMARK(BM_ReceiveNoticesHeldBack)->Apply(repeated);

}  // namespace

int main(int argc, char** argv) {
  return zevbench::runWithRatios(argc, argv,
                                 {{"notice hop / own poll", "BM_NoticeHop", "BM_PollHop"},
                                  {"16 KB receive, notices on / held back", "BM_ReceiveWithNotices",
                                   "BM_ReceiveNoticesHeldBack"}},
                                 true);
}
