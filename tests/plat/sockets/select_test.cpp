/*
 * Checks the synchronous side of the socket layer against real loopback connections: error
 * numbers, startup counting, socket ids, select, options, host lookup and address text. The select
 * tests go through one helper, which builds the sets for a single socket and hands back what
 * select left in them. Failures are read in two steps, first the SOCKET_ERROR result and then
 * lastSocketError() before another socket call is made. The startup count, the resolver and the
 * local address override are shared by the whole process, so the tests that change them also undo
 * the change.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "loopback.h"
#include "plat/socket.h"

using namespace plat;
using namespace sockettest;

namespace {

// Polls until the socket shows up in the wanted set (bounded by a real time-out).
int selectOne(SOCKET s, bool read, bool write, bool error, SocketSet* r = nullptr, SocketSet* w = nullptr,
              SocketSet* e = nullptr) {
  SocketSet rs, ws, es;
  if (read) rs.add(s);
  if (write) ws.add(s);
  if (error) es.add(s);
  // Sets that were not asked for are passed as null and stay empty. The others are changed in
  // place to hold only what is ready, so the copies below show the outcome and not the request.
  int n = selectSockets(read ? &rs : nullptr, write ? &ws : nullptr, error ? &es : nullptr, 2000);
  if (r) *r = rs;
  if (w) *w = ws;
  if (e) *e = es;
  return n;
}

TEST(SocketErrors, ErrnoMapsToTheWinSockNumbers) {
  struct Case { int err; int wsa; };
  // Several errno values may share one number: EAGAIN and EINPROGRESS both become 10035,
  // ECONNRESET and EPIPE both 10054. Zero stays zero.
  const Case cases[] = {
      {EAGAIN, 10035}, {EINPROGRESS, 10035}, {ECONNREFUSED, 10061}, {ETIMEDOUT, 10060},
      {ECONNRESET, 10054}, {EPIPE, 10054}, {ECONNABORTED, 10053}, {ENETUNREACH, 10051},
      {EHOSTUNREACH, 10065}, {ENOTCONN, 10057}, {0, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(socketErrorFromErrno(c.err), c.wsa) << std::strerror(c.err);
}

TEST(SocketStartup, VersionsAndCounting) {
  struct Case { WORD version; int result; };
  // The low byte is the major version and the high byte the minor, so 0x0101 is 1.1 and 0x0001 is
  // 1.0. Two entries succeed and two are refused, hence the count of before + 2 below.
  const Case cases[] = {{0x0101, 0}, {0x0202, 0}, {0x0001, WSAVERNOTSUPPORTED}, {0x0000, WSAVERNOTSUPPORTED}};
  const int before = socketStartupCount();
  for (const auto& c : cases) {
    WSADATA data;
    EXPECT_EQ(socketStartup(c.version, &data), c.result) << std::hex << c.version;
    if (c.result == 0) {
      EXPECT_EQ(data.highVersion, 0x0202);
    }
  }
  EXPECT_EQ(socketStartupCount(), before + 2);
  EXPECT_EQ(socketCleanup(), 0);
  EXPECT_EQ(socketCleanup(), 0);
  EXPECT_EQ(socketStartupCount(), before);
  // One cleanup too many can be tried only if nothing else in the process holds a startup;
  // otherwise it would take away that holder's count.
  if (before == 0) {
    EXPECT_EQ(socketCleanup(), SOCKET_ERROR);
    EXPECT_EQ(lastSocketError(), WSANOTINITIALISED);
  }
}

TEST(SocketIds, AreNeverReusedAndStaleIdsAreRefused) {
  SOCKET a = createSocket(AF_INET, SOCK_STREAM, 0);
  ASSERT_NE(a, INVALID_SOCKET);
  ASSERT_EQ(closeSocket(a), 0);
  SOCKET b = createSocket(AF_INET, SOCK_STREAM, 0);
  EXPECT_NE(a, b) << "the descriptor is reused by Linux at once, the id must not be";
  char byte = 0;
  // If ids were bare descriptors, this byte would go to socket b's descriptor instead of being
  // refused.
  EXPECT_EQ(sendBytes(a, &byte, 1, 0), SOCKET_ERROR);
  EXPECT_EQ(lastSocketError(), WSAENOTSOCK);
  EXPECT_EQ(closeSocket(a), SOCKET_ERROR);
  closeSocket(b);
}

TEST(SocketSelect, ConnectAcceptTransferAndPeerClose) {
  Listener listener;
  SOCKET client = createSocket(AF_INET, SOCK_STREAM, 0);
  ASSERT_EQ(setNonBlocking(client, true), 0);
  sockaddr_in to = loopback(listener.port);
  int rc = connectSocket(client, asAddress(to), sizeof to);
  // A non-blocking connect over loopback may finish at once or still be under way; both are
  // accepted, and the select below waits for the end.
  if (rc != 0) {
    EXPECT_EQ(lastSocketError(), WSAEWOULDBLOCK);
  }

  SocketSet written, failed;
  ASSERT_EQ(selectOne(client, false, true, true, nullptr, &written, &failed), 1);
  EXPECT_TRUE(written.contains(client));
  EXPECT_EQ(failed.size(), 0u);

  ASSERT_EQ(selectOne(listener.socket, true, false, false), 1) << "a pending accept reads as readable";
  SOCKET server = acceptConnection(listener.socket, nullptr, nullptr);
  ASSERT_NE(server, INVALID_SOCKET);

  ASSERT_EQ(sendBytes(server, "hello", 5, 0), 5);
  ASSERT_EQ(selectOne(client, true, false, false), 1);
  char buffer[16] = {};
  EXPECT_EQ(receiveBytes(client, buffer, sizeof buffer, 0), 5);
  EXPECT_STREQ(buffer, "hello");
  // An open connection with nothing to read gives SOCKET_ERROR and WSAEWOULDBLOCK, whereas the
  // peer's close further down gives 0. Callers tell the two apart by this.
  EXPECT_EQ(receiveBytes(client, buffer, sizeof buffer, 0), SOCKET_ERROR);
  EXPECT_EQ(lastSocketError(), WSAEWOULDBLOCK);

  closeSocket(server);
  ASSERT_EQ(selectOne(client, true, false, false), 1) << "the peer's close reads as readable";
  EXPECT_EQ(receiveBytes(client, buffer, sizeof buffer, 0), 0);
  closeSocket(client);
}

TEST(SocketSelect, RefusedConnectIsInTheErrorSetAndNeverWritable) {
  SOCKET client = createSocket(AF_INET, SOCK_STREAM, 0);
  setNonBlocking(client, true);
  sockaddr_in to = loopback(closedPort());
  connectSocket(client, asAddress(to), sizeof to);

  // Repeated because reading SO_ERROR in the first pass clears the system's pending error. The
  // later passes must still report the socket as failed and not as writable.
  for (int pass = 0; pass < 3; ++pass) {
    SocketSet written, failed;
    int n = selectOne(client, false, true, true, nullptr, &written, &failed);
    EXPECT_EQ(n, 1) << "pass " << pass;
    EXPECT_FALSE(written.contains(client)) << "a failed connect must not look connected";
    EXPECT_TRUE(failed.contains(client));
    if (pass == 0) {
      int error = 0, len = sizeof error;
      ASSERT_EQ(getSocketOption(client, SOL_SOCKET, SO_ERROR, &error, &len), 0);
      EXPECT_EQ(error, WSAECONNREFUSED);
    }
  }
  closeSocket(client);
}

TEST(SocketSend, ToAResetPeerFailsWithoutSignal) {
  Listener listener;
  SOCKET client = createSocket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in to = loopback(listener.port);
  ASSERT_EQ(connectSocket(client, asAddress(to), sizeof to), 0);
  SOCKET server = acceptConnection(listener.socket, nullptr, nullptr);
  linger abortive{1, 0};
  setSocketOption(server, SOL_SOCKET, SO_LINGER, &abortive, sizeof abortive);
  closeSocket(server);

  char buffer[4096] = {};
  int result = 0;
  // The first sends may succeed if the reset has not been noticed yet, so it tries up to 100 times
  // and stops at the first error. A SIGPIPE raised here would by default end the whole test
  // program.
  for (int i = 0; i < 100 && result != SOCKET_ERROR; ++i) result = sendBytes(client, buffer, sizeof buffer, 0);
  EXPECT_EQ(result, SOCKET_ERROR);
  EXPECT_EQ(lastSocketError(), WSAECONNRESET);
  closeSocket(client);
}

TEST(SocketSet, HoldsAtMostTheCap) {
  SocketSet set;
  // Plain numbers serve as ids, as the set only stores them. Ids 1 to kSocketSetLimit fill it, the
  // next is refused, and adding 1 again succeeds even though the set is full.
  for (SOCKET s = 1; s <= kSocketSetLimit; ++s) EXPECT_TRUE(set.add(s));
  EXPECT_FALSE(set.add(kSocketSetLimit + 1));
  EXPECT_TRUE(set.add(1)) << "adding a member again is no growth";
  EXPECT_EQ(set.size(), kSocketSetLimit);
}

TEST(SocketOptions, NoDelayByItsOwnName) {
  SOCKET s = createSocket(AF_INET, SOCK_STREAM, 0);
  int on = 1, value = 0, len = sizeof value;
  ASSERT_EQ(setSocketOption(s, IPPROTO_TCP, kTcpNoDelayOption, &on, sizeof on), 0);
  ASSERT_EQ(getSocketOption(s, IPPROTO_TCP, kTcpNoDelayOption, &value, &len), 0);
  // Any nonzero value means on; the system need not return the 1 that was set.
  EXPECT_NE(value, 0);
  closeSocket(s);
}

TEST(HostLookup, DefaultResolverKnowsAddressesAndLocalhostOnly) {
  struct Case { const char* name; int result; uint32_t first; };
  // Addresses are expected in network byte order, hence htonl. The two spellings of localhost show
  // that case is ignored, and an empty name is not found.
  const Case cases[] = {
      {"127.0.0.1", 0, htonl(0x7F000001)},
      {"10.1.2.3", 0, htonl(0x0A010203)},
      {"localhost", 0, htonl(0x7F000001)},
      {"LocalHost", 0, htonl(0x7F000001)},
      {"", WSAHOST_NOT_FOUND, 0},
  };
  for (const auto& c : cases) {
    std::vector<uint32_t> found;
    EXPECT_EQ(resolveHost(c.name, found), c.result) << c.name;
    if (c.result == 0) {
      ASSERT_FALSE(found.empty());
      EXPECT_EQ(found[0], c.first) << c.name;
    }
  }
}

TEST(HostLookup, AnInstalledResolverAnswersEveryName) {
  Resolver previous = setResolver([](const std::string& name, std::vector<uint32_t>& out) {
    if (name != "irc.example.test") return WSAHOST_NOT_FOUND;
    out.push_back(htonl(0x7F000002));
    return 0;
  });
  std::vector<uint32_t> found;
  EXPECT_EQ(resolveHost("irc.example.test", found), 0);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0], htonl(0x7F000002));
  EXPECT_EQ(resolveHost("elsewhere.test", found), WSAHOST_NOT_FOUND);
  // Puts the earlier resolver back, since the installed one would fail even localhost for later
  // tests.
  setResolver(previous);
}

TEST(Addresses, DottedTextAndTheLocalOverride) {
  EXPECT_EQ(inetAddress("1.2.3.4"), htonl(0x01020304));
  // Only four-part text is accepted, although the C library's inet_addr would take three parts.
  EXPECT_EQ(inetAddress("1.2.3"), INADDR_NONE);
  EXPECT_EQ(inetAddress("host"), INADDR_NONE);
  EXPECT_EQ(inetAddress(nullptr), INADDR_NONE);

  setLocalIPv4Override(htonl(0x7F000009));
  EXPECT_EQ(localIPv4Address(), htonl(0x7F000009));
  // Zero removes the override, so the address must again be found by other means and not come back
  // as 0.
  setLocalIPv4Override(0);
  EXPECT_NE(localIPv4Address(), 0u);
}

}  // namespace
