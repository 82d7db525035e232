/*
 * Checks the socket layer against plain POSIX sockets on loopback: connecting, reading, closing,
 * name lookups and datagrams. Socket events and lookup results reach a callback that appends them
 * to one shared list, and the tests judge by what that list holds and in which order. Notices are
 * delivered while the test pumps, so a test pumps until the event it needs has come, or pumps for
 * a fixed time to show that nothing comes. For TCP the far end is a Peer, whose thread plays the
 * server's part.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "duvo/core/xError.h"
#include "duvo/io/xSock.h"
#include "plat/window.h"
#include "support/Pump.h"

namespace {

// `value` is the number given at registration, which lets a test tell whose notice it is.
struct Notice {
  long value;
  unsigned short event;
  unsigned short error;
};

// Cleared before each test and again between the stages of a test, because has() and indexOf()
// would otherwise find an earlier stage's notice.
std::vector<Notice> notices;

long record(long value, unsigned short event, void*, unsigned short error) {
  notices.push_back({value, event, error});
  return 0;
}

bool has(unsigned short event) {
  for (const Notice& n : notices)
    if (n.event == event) return true;
  return false;
}

// The position of the first such notice, -1 when there is none; comparing two positions checks the
// order of arrival.
int indexOf(unsigned short event) {
  for (size_t i = 0; i < notices.size(); ++i)
    if (notices[i].event == event) return static_cast<int>(i);
  return -1;
}

// A loopback listener served by a thread that runs `serve` on each accepted
// connection.
class Peer {
 public:
  // Binding to port 0 lets the system pick a free port, and getsockname reads it back. The socket
  // already listens before the thread starts, so a client may connect before accept is reached.
  // The thread takes a single connection and then ends; `serve` owns that socket and has to close
  // it.
  explicit Peer(std::function<void(int)> serve) {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a = address(0);
    bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    listen(fd_, 8);
    socklen_t len = sizeof a;
    getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this, serve] {
      int c = accept(fd_, nullptr, nullptr);
      if (c >= 0) serve(c);
    });
  }
  // The shutdown wakes an accept that no client ever reached. The join then waits for `serve`, so
  // a `serve` that never returns would hang the test here.
  ~Peer() {
    shutdown(fd_, SHUT_RDWR);
    close(fd_);
    thread_.join();
  }
  static sockaddr_in address(uint16_t port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
  }
  sockaddr_in address() const { return address(port_); }

 private:
  int fd_ = -1;
  uint16_t port_ = 0;
  std::thread thread_;
};

class SockLayer : public ::testing::Test {
 protected:
  void SetUp() override {
    notices.clear();
    plat::WSADATA data;
    xSockStartup(nullptr, 0x0101, &data, 12);
  }
  // Runs even when an ASSERT has ended the test early, so a test's resolver does not reach the
  // next one.
  void TearDown() override {
    xSockCleanup();
    plat::setResolver({});
  }
  // Registers the callback before connecting, so the outcome of the connect cannot be missed.
  // WSAEWOULDBLOCK only means that the connect is under way; success or failure comes later as
  // FD_CONNECT. Notices from these sockets carry the value 7.
  short connectTo(const sockaddr_in& a, long events = 0x3F) {
    short h = xSockCreate(AF_INET, SOCK_STREAM, 0, 65536);
    EXPECT_GT(h, 0);
    EXPECT_EQ(xSockSelect(h, record, events, 7, nullptr), 0);
    int r = xSockConnect(h, reinterpret_cast<const sockaddr*>(&a), sizeof a);
    EXPECT_TRUE(r == 0 || r == plat::WSAEWOULDBLOCK) << r;
    return h;
  }
};

TEST_F(SockLayer, NotifyWindowExistsOnceAndStartupCounts) {
  plat::HWND w = plat::findWindow("WSockNotifyClass", "QLT XSocket");
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w, xSockNotifyWindow());
  plat::WSADATA data;
  xSockStartup(nullptr, 0x0101, &data, 12);
  EXPECT_EQ(xSockNotifyWindow(), w);
  // Pairs with the second start-up. The fixture's own start-up still counts, so the window has to
  // survive.
  xSockCleanup();
  EXPECT_TRUE(plat::isWindow(w));
  // The version 0x0001 goes unchecked because the layer is already running.
  EXPECT_EQ(xGuard([&] { xSockStartup(nullptr, 0x0001, &data, 12); }), 0) << "only the first start-up checks";
  xSockCleanup();
}

// The peer sends and closes in one go, so the data and the close can be pending together. The read
// must still be reported first, or a client that stops at FD_CLOSE would lose the reply.
TEST_F(SockLayer, ConnectThenWriteThenReadBeforeClose) {
  Peer peer([](int c) {
    char b[16];
    recv(c, b, sizeof b, 0);
    send(c, "reply", 5, 0);
    close(c);  // writes and closes at once
  });
  short h = connectTo(peer.address());
  ASSERT_TRUE(pump::until([] { return has(plat::FD_WRITE); }));
  EXPECT_LT(indexOf(plat::FD_CONNECT), indexOf(plat::FD_WRITE));
  EXPECT_EQ(notices[indexOf(plat::FD_CONNECT)].error, 0);
  EXPECT_EQ(notices[0].value, 7);
  EXPECT_EQ(xSockSend(h, "hi", 2, 0, nullptr, 0), 2);
  std::string got;
  ASSERT_TRUE(pump::until([&] {
    char b[16];
    if (has(plat::FD_READ)) {
      // Tried on every pass once FD_READ has come. A result of zero or less means there is nothing
      // to take right now and is not an error here.
      int n = xSockRecv(h, b, sizeof b, 0, nullptr, nullptr);
      if (n > 0) got.append(b, static_cast<size_t>(n));
    }
    return has(plat::FD_CLOSE);
  }));
  EXPECT_EQ(got, "reply");
  EXPECT_LT(indexOf(plat::FD_READ), indexOf(plat::FD_CLOSE));
  // An orderly close carries no error, unlike the reset in the next test.
  EXPECT_EQ(notices[indexOf(plat::FD_CLOSE)].error, 0);
  EXPECT_EQ(xSockClose(h), 0);
  EXPECT_EQ(xSockClose(h), ERR_SOCK_BAD_HANDLE);
}

TEST_F(SockLayer, RefusedConnectAndResetReportTheirErrors) {
  uint16_t closed;
  {
    // Finds a port that nobody listens on: the peer takes one, serves the connection made below so
    // that its thread can end, and gives the port up at the end of the block.
    Peer probe([](int c) { close(c); });
    closed = ntohs(probe.address().sin_port);
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a = probe.address();
    connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    close(fd);
  }
  short h = connectTo(Peer::address(closed));
  ASSERT_TRUE(pump::until([] { return has(plat::FD_CONNECT); }));
  EXPECT_EQ(notices[indexOf(plat::FD_CONNECT)].error, plat::WSAECONNREFUSED);
  EXPECT_FALSE(has(plat::FD_WRITE)) << "a refused connect is never reported as connected";
  xSockClose(h);

  notices.clear();
  Peer resetter([](int c) {
    // Lingering for zero seconds makes close() send a reset instead of an orderly end.
    linger l{1, 0};
    setsockopt(c, SOL_SOCKET, SO_LINGER, &l, sizeof l);
    char b[4];
    // Waits for the client's byte, so the reset cannot come before the client has seen FD_WRITE.
    recv(c, b, sizeof b, 0);
    close(c);
  });
  h = connectTo(resetter.address());
  ASSERT_TRUE(pump::until([] { return has(plat::FD_WRITE); }));
  xSockSend(h, "x", 1, 0, nullptr, 0);
  ASSERT_TRUE(pump::until([] { return has(plat::FD_CLOSE); }));
  EXPECT_EQ(notices[indexOf(plat::FD_CLOSE)].error, plat::WSAECONNRESET);
  xSockClose(h);
}

TEST_F(SockLayer, StaleNoticeAfterCloseAndReuseIsIgnored) {
  Peer peer([](int c) {
    char b[4];
    recv(c, b, sizeof b, 0);
    close(c);
  });
  short first = connectTo(peer.address());
  // Let the connect finish on plat's side so its notices are queued, unread.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  // Nothing has been pumped since the connect, so its notices are still waiting when the socket
  // goes away.
  EXPECT_EQ(xSockClose(first), 0);
  short second = xSockCreate(AF_INET, SOCK_STREAM, 0, 0);
  ASSERT_EQ(second, first) << "the handle is reused";
  // The old notices now carry a handle that is valid again and has a callback, so the handle
  // number alone is not enough to reject them.
  xSockSelect(second, record, 0x3F, 8, nullptr);
  pump::forMs(150);
  EXPECT_TRUE(notices.empty()) << "the old socket's FD_CONNECT reached the new record";
  xSockClose(second);
}

// A callback that closes its own socket: the notify procedure must not touch
// the freed record afterwards (AddressSanitizer watches).
short closingHandle = 0;
// Deregisters and closes from inside the first notice, so the layer must not use the socket's
// record once the callback has returned.
long closeInCallback(long, unsigned short event, void*, unsigned short error) {
  notices.push_back({0, event, error});
  if (event == plat::FD_CONNECT) {
    xSockSelect(closingHandle, nullptr, 0, 0, nullptr);
    xSockClose(closingHandle);
  }
  return 0;
}

TEST_F(SockLayer, CallbackMayCloseItsOwnSocket) {
  Peer peer([](int c) {
    char b[4];
    // Reads until the client closes, so the peer's side adds no FD_CLOSE of its own.
    while (recv(c, b, sizeof b, 0) > 0) {
    }
    close(c);
  });
  closingHandle = xSockCreate(AF_INET, SOCK_STREAM, 0, 0);
  xSockSelect(closingHandle, closeInCallback, 0x3F, 0, nullptr);
  sockaddr_in a = peer.address();
  xSockConnect(closingHandle, reinterpret_cast<const sockaddr*>(&a), sizeof a);
  ASSERT_TRUE(pump::until([] { return has(plat::FD_CONNECT); }));
  pump::forMs(50);
  // A normal connect is followed by FD_WRITE, as ConnectThenWriteThenReadBeforeClose shows. A
  // count of one means it was dropped along with the socket.
  EXPECT_EQ(notices.size(), 1u) << "nothing after the close";
  EXPECT_EQ(xSockClose(closingHandle), ERR_SOCK_BAD_HANDLE);
}

TEST_F(SockLayer, LookupsCompleteAreCancelledOrFailWithANotice) {
  plat::setResolver([](const std::string& name, std::vector<uint32_t>& out) {
    if (name != "peer.test") return plat::WSAHOST_NOT_FOUND;
    out.push_back(htonl(INADDR_LOOPBACK));
    return 0;
  });
  // The result is laid out in this buffer as a hostent with its lists, hence the alignment.
  alignas(hostent) char buffer[kSockHostEntrySize];
  short h = xSockGetHostByName("peer.test", buffer, sizeof buffer, record, 2, nullptr);
  ASSERT_GT(h, 0);
  ASSERT_TRUE(pump::until([] { return !notices.empty(); }));
  EXPECT_EQ(notices[0].error, 0);
  const auto* entry = reinterpret_cast<const hostent*>(buffer);
  uint32_t address;
  // Copied out because h_addr_list points to raw bytes; they are in network order, like the value
  // compared with.
  memcpy(&address, entry->h_addr_list[0], 4);
  EXPECT_EQ(address, htonl(INADDR_LOOPBACK));
  EXPECT_EQ(xSockCancelAsyncRequest(h), ERR_SOCK_BAD_LOOKUP) << "the record is gone after completion";

  // The platform refuses a lookup without room: the callback still comes, with the error.
  notices.clear();
  h = xSockGetHostByName("peer.test", buffer, 0, record, 2, nullptr);
  // A refused lookup still returns a handle. The caller sees the failure in xSockGetError at once
  // and again in the notice.
  ASSERT_GT(h, 0);
  EXPECT_NE(xSockGetError(), 0);
  ASSERT_TRUE(pump::until([] { return !notices.empty(); }));
  EXPECT_NE(notices[0].error, 0);

  // Cancelled while the resolver is busy: no notice ever follows.
  std::mutex m;
  std::condition_variable cv;
  bool release = false;
  std::atomic<bool> entered{false};
  plat::setResolver([&](const std::string&, std::vector<uint32_t>& out) {
    // Shows that the lookup really is running, so the cancel below hits a busy resolver and not a
    // request that has yet to start.
    entered = true;
    std::unique_lock lock(m);
    cv.wait(lock, [&] { return release; });
    out.push_back(htonl(INADDR_LOOPBACK));
    return 0;
  });
  notices.clear();
  h = xSockGetHostByName("slow.test", buffer, sizeof buffer, record, 2, nullptr);
  while (!entered) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_EQ(xSockCancelAsyncRequest(h), 0);
  {
    std::lock_guard lock(m);
    // Set under the mutex so that the waiting resolver cannot miss it between its test and its
    // sleep.
    release = true;
  }
  cv.notify_all();
  // The resolver now returns a good address; pumping gives that late result the time to show up if
  // the cancel had not held.
  pump::forMs(150);
  EXPECT_TRUE(notices.empty());
  EXPECT_EQ(xSockCancelAsyncRequest(0xFFFF), ERR_SOCK_BAD_LOOKUP);
}

TEST_F(SockLayer, DatagramSocketsUseReceiveFrom) {
  short u = xSockCreate(AF_INET, SOCK_DGRAM, 0, 0);
  ASSERT_GT(u, 0);
  int fd = socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in a = Peer::address(0);
  bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  // The socket was never bound, so this send gives it its port, which the other side learns from
  // recvfrom and answers to.
  EXPECT_EQ(xSockSend(u, "ping", 4, 0, reinterpret_cast<sockaddr*>(&a), sizeof a), 4);
  char b[8] = {};
  sockaddr_in from{};
  socklen_t fromLen = sizeof from;
  EXPECT_EQ(recvfrom(fd, b, sizeof b, 0, reinterpret_cast<sockaddr*>(&from), &fromLen), 4);
  sendto(fd, "pong", 4, 0, reinterpret_cast<sockaddr*>(&from), fromLen);
  sockaddr_in got{};
  int gotLen = sizeof got;
  int n = -1;
  // No callback is registered for this socket, so the reply is polled for until a receive returns
  // bytes.
  ASSERT_TRUE(pump::until([&] {
    n = xSockRecv(u, b, sizeof b, 0, reinterpret_cast<sockaddr*>(&got), &gotLen);
    return n > 0;
  }));
  EXPECT_EQ(std::string(b, 4), "pong");
  EXPECT_EQ(got.sin_port, a.sin_port);
  close(fd);
  xSockClose(u);
  // A receive on a closed handle returns 0, the same as no data, so only xSockGetError tells the
  // two apart.
  EXPECT_EQ(xSockRecv(u, b, 1, 0, nullptr, nullptr), 0);
  EXPECT_EQ(xSockGetError(), ERR_SOCK_BAD_HANDLE);
}

}  // namespace
