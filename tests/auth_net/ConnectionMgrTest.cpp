// The connection manager on loopback: framing modes, hook order, counters
// and time-outs with an injected clock.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "TBuffer.h"
#include "TConnectionMgr.h"
#include "TestbedProcess.h"
#include "plat/thread.h"

using namespace connmgr;

namespace {

// Records the hooks in order, with the state each one saw.
class RecordingMgr : public TConnectionMgr {
 public:
  // The tests lean on the first number as the limit on outgoing connections: four connects succeed
  // and a fifth gets E_NOFREE.
  RecordingMgr() : TConnectionMgr(4, 1) {
    // The lambda reads the member at every call, so a test moves the manager's time by adding to
    // `clock`. It captures `this`, so a RecordingMgr must stay where it was built.
    SetClock([this] { return clock; });
  }
  // The number is the state as the hook saw it, not the state after the pass. A refused connect
  // gives "connect:3", which is CS_CONNECT_FAILED.
  void OnConnect(TConnection* c) override { events.push_back("connect:" + std::to_string(GetState(c))); }
  void OnAccept(TConnection* c) override {
    accepted = c;
    events.push_back("accept");
  }
  void OnClose(TConnection* c) override { events.push_back("close:" + std::to_string(GetState(c))); }
  void OnMessage(TConnection*, const uint8_t* d, int n) override {
    events.push_back("message:" + std::string(reinterpret_cast<const char*>(d), size_t(n)));
  }
  void OnData(TConnection*, const uint8_t* d, int n) override {
    events.push_back("data:" + std::string(reinterpret_cast<const char*>(d), size_t(n)));
  }
  // Pumps until pred holds (real sockets need a moment), at most ~2 s.
  template <typename Pred>
  bool PumpUntil(Pred pred) {
    // The bound counts real milliseconds; `clock` stands still here, so waiting this way cannot
    // set off a time-out of the manager. The predicate is tested after a pass, so at least one
    // Pump runs even if it already held.
    for (int i = 0; i < 2000; ++i) {
      Pump();
      if (pred()) return true;
      plat::sleepMilliseconds(1);
    }
    return false;
  }
  std::string Joined() const {
    std::string s;
    for (const auto& e : events) s += (s.empty() ? "" : " ") + e;
    return s;
  }
  // Milliseconds: the status page test adds 90061000 and reads back 1 day, 1 hour, 1 minute and 1
  // second.
  uint32_t clock = 1000;
  TConnection* accepted = nullptr;
  std::vector<std::string> events;
};

// The zeroed address leaves the port at 0, so the kernel picks a free one and getsockname reports
// it through `port`. The caller closes the returned socket.
int listenPlain(uint16_t* port, int backlog = 5) {
  const int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  ::listen(s, backlog);
  socklen_t n = sizeof a;
  ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &n);
  *port = ntohs(a.sin_port);
  return s;
}

// A blocking connect returns once the kernel has queued the connection at the listener, so it does
// not need the manager to pump first, even on the same thread.
int connectPlain(uint16_t port) {
  const int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(port);
  ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  return s;
}

// For a listener whose queue may be full: a blocking connect would hang there, while this one
// returns with the handshake still under way.
int connectPlainNonBlocking(uint16_t port) {
  const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(port);
  ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  return s;
}

// Stops at `want` bytes, after two seconds of silence, or at a close or error, and returns what it
// has. A short result therefore shows up in the caller's comparison. The last recv may also bring
// more than `want`.
std::string readAll(int s, size_t want) {
  std::string out;
  char b[4096];
  while (out.size() < want) {
    pollfd p{s, POLLIN, 0};
    if (::poll(&p, 1, 2000) <= 0) break;
    const ssize_t n = ::recv(s, b, sizeof b, 0);
    if (n <= 0) break;
    out.append(b, size_t(n));
  }
  return out;
}

TEST(TBufferTest, WrapsAndFindsBlockEnds) {
  TBuffer buffer(8);
  ASSERT_TRUE(buffer.Init());
  const uint8_t first[6] = {1, 2, 3, 4, 5, 6};
  ASSERT_TRUE(buffer.Write(first, 6));
  // Leaves only the 6, at slot 5, so seven slots are free and the next six bytes go to slots 6, 7
  // and 0 to 3.
  ASSERT_TRUE(buffer.Skip(5));
  const uint8_t second[6] = {7, 8, 9, 10, 11, 12};
  ASSERT_TRUE(buffer.Write(second, 6));  // wraps
  // Seven of the eight slots are in use, so two bytes do not fit, and the read below shows that
  // the held bytes were left as they were.
  EXPECT_FALSE(buffer.Write(second, 2));
  uint8_t out[7] = {};
  ASSERT_TRUE(buffer.Read(out, 7));
  EXPECT_EQ(std::vector<uint8_t>(out, out + 7), (std::vector<uint8_t>{6, 7, 8, 9, 10, 11, 12}));
  EXPECT_FALSE(buffer.Read(out, 0));

  // `end` is the offset just past the terminator, or -1 without one: two letters and four line
  // characters give 6. Four bare newlines give 4, not 2.
  const struct {
    std::string bytes;
    int end;
  } table[] = {{"ab\r\n\r\n", 6}, {"ab\n\r", -1}, {"\n\n\n\n", 4}, {"", -1}};
  for (const auto& row : table) {
    TBuffer b(64);
    ASSERT_TRUE(b.Init());
    b.Write(reinterpret_cast<const uint8_t*>(row.bytes.data()), int(row.bytes.size()));
    EXPECT_EQ(b.FindBlockEnd(), row.end) << row.bytes;
  }
}

// A receive goes straight into the free piece after the data: up to the
// ring's end while the data sits at its start, then the wrapped rest.
TEST(TBufferTest, FreeSpanIsTheFreePieceUpToTheRingsEnd) {
  TBuffer buffer(8);
  ASSERT_TRUE(buffer.Init());
  int span = 0;
  uint8_t* at = buffer.FreeSpan(&span);
  ASSERT_EQ(span, 8);
  for (int i = 0; i < 5; ++i) at[i] = uint8_t(i + 1);
  ASSERT_TRUE(buffer.Commit(5));
  ASSERT_TRUE(buffer.Skip(3));  // data 4 5 at slots 3..4
  at = buffer.FreeSpan(&span);
  EXPECT_EQ(span, 3);  // slots 5..7; slots 0..2 are free too, but after the wrap
  // Six slots are free in total, but only three in one piece; a commit may not reach past the span
  // that was handed out.
  EXPECT_FALSE(buffer.Commit(4));
  at[0] = 6, at[1] = 7, at[2] = 8;
  ASSERT_TRUE(buffer.Commit(3));
  at = buffer.FreeSpan(&span);
  EXPECT_EQ(span, 3);  // the wrapped slots 0..2
  at[0] = 9;
  ASSERT_TRUE(buffer.Commit(1));
  // A running total of 5 + 3 + 1 bytes, not lowered by the three that were skipped; six are still
  // held.
  EXPECT_EQ(buffer.TotalWritten(), 9u);
  uint8_t out[6] = {};
  ASSERT_TRUE(buffer.Read(out, 6));
  EXPECT_EQ(std::vector<uint8_t>(out, out + 6), (std::vector<uint8_t>{4, 5, 6, 7, 8, 9}));
}

struct FramingCase {
  int mode;
  std::string wire;
  std::string events;  // after the bytes arrived (accept first)
};

class IncomingFraming : public ::testing::TestWithParam<FramingCase> {};

// Each case gets its own manager and one peer, which sends its bytes in a single call after the
// accept was seen.
TEST_P(IncomingFraming, CutsTheStreamIntoFrames) {
  RecordingMgr mgr;
  ASSERT_EQ(mgr.Init(), E_SUCCESS);
  const uint16_t port = zevtest::FreeLoopbackPort();
  mgr.SetListenAddress(htonl(INADDR_LOOPBACK));
  ASSERT_EQ(mgr.Listen(port, 5, GetParam().mode, false), E_SUCCESS);
  const int peer = connectPlain(port);
  ASSERT_TRUE(mgr.PumpUntil([&] { return mgr.accepted != nullptr; }));
  ::send(peer, GetParam().wire.data(), GetParam().wire.size(), 0);
  // The result is not checked because the comparison below reports a miss. Where only "accept" is
  // expected this holds at once, so the extra passes are what give a wrongly delivered partial
  // frame the chance to appear.
  mgr.PumpUntil([&] { return mgr.Joined() == GetParam().events; });
  for (int i = 0; i < 20; ++i) mgr.Pump();  // nothing more may follow
  EXPECT_EQ(mgr.Joined(), GetParam().events);
  ::close(peer);
}

// The length is little-endian and counts its own two bytes: 05 00 announces three bytes of
// payload. With only "A" of them the manager keeps waiting. A length of 4 closes the connection,
// and so does 01 04, which is 1025, without waiting for the rest. Literals are split because a hex
// escape would swallow a following A, B or C, and their sizes are given because of the zero byte.
INSTANTIATE_TEST_SUITE_P(
    Modes, IncomingFraming,
    ::testing::Values(FramingCase{kModeMessage, std::string("\x05\x00" "ABC", 5), "accept message:ABC"},
                      FramingCase{kModeMessage, std::string("\x05\x00" "A", 3), "accept"},
                      FramingCase{kModeMessage, std::string("\x04\x00" "AB", 4), "accept close:4"},
                      FramingCase{kModeMessage, std::string("\x01\x04" "ABCD", 6), "accept close:4"},
                      FramingCase{kModeRaw, "xy", "accept data:xy"},
                      FramingCase{kModeRaw, "hello", "accept data:hello"}));

TEST(ConnectionMgrTest, OutgoingFramingPutsTheLengthOnTheWire) {
  for (int mode : {kModeMessage, kModeRaw}) {
    RecordingMgr mgr;
    ASSERT_EQ(mgr.Init(), E_SUCCESS);
    uint16_t port = 0;
    const int listener = listenPlain(&port);
    TConnection* c = mgr.Connect("127.0.0.1", port, 7, nullptr, mode);
    ASSERT_NE(c, nullptr);
    // No pass has run since Connect, so the connection is still pending and the send is turned
    // down, not queued for later.
    EXPECT_EQ(mgr.Send(c, reinterpret_cast<const uint8_t*>("abc"), 3), E_NOTCONNECTED);
    ASSERT_TRUE(mgr.PumpUntil([&] { return mgr.GetState(c) == CS_CONNECTED; }));
    const int peer = ::accept(listener, nullptr, nullptr);
    ASSERT_EQ(mgr.Send(c, reinterpret_cast<const uint8_t*>("abc"), 3), E_SUCCESS);
    mgr.Pump();
    // Message mode adds a two-byte length that counts itself, so "abc" travels as five bytes
    // starting 05 00; raw mode sends the three alone.
    const std::string wire = readAll(peer, mode == kModeRaw ? 3 : 5);
    EXPECT_EQ(wire, mode == kModeRaw ? std::string("abc") : std::string("\x05\x00" "abc", 5));
    ::close(peer);
    ::close(listener);
  }
}

TEST(ConnectionMgrTest, RefusedConnectGivesConnectThenCloseInOnePass) {
  RecordingMgr mgr;
  ASSERT_EQ(mgr.Init(), E_SUCCESS);
  TConnection* c = mgr.Connect("127.0.0.1", authnettest::refusingLoopbackPort(), 1, nullptr, kModeRaw);
  ASSERT_NE(c, nullptr);
  // Stops after the first pass that called a hook, so finding both events below proves that they
  // came from the same pass.
  ASSERT_TRUE(mgr.PumpUntil([&] { return !mgr.events.empty(); }));
  EXPECT_EQ(mgr.Joined(), "connect:3 close:5");
  EXPECT_EQ(mgr.GetState(c), CS_CLOSED);
  EXPECT_EQ(mgr.CurrentConnections(), 0);
  EXPECT_EQ(mgr.PendingConnects(), 0u);
}

// A hook that fails over to the next server connects from inside the pass;
// the new connection must not be timed out by that same pass, even though the
// clock moved since the pass began.
TEST(ConnectionMgrTest, AConnectMadeInsideAHookIsNotTimedOutByTheSamePass) {
  class FailingOverMgr : public RecordingMgr {
   public:
    void OnConnect(TConnection* c) override {
      RecordingMgr::OnConnect(c);
      // `second` guards against connecting again if the replacement fails too.
      if (GetState(c) == CS_CONNECT_FAILED && !second) {
        // The new connect is stamped 1005 in a pass that began at 1000. Measured from the pass's
        // start, its age would be 1000 - 1005, which wraps to 4294967291 in 32 bits and is far
        // over the limit of 2000.
        clock += 5;  // time passes while the hook works
        second = Connect("127.0.0.1", livePort, 2, nullptr, kModeRaw);
      }
    }
    uint16_t livePort = 0;
    TConnection* second = nullptr;
  } mgr;
  ASSERT_EQ(mgr.Init(), E_SUCCESS);
  mgr.connectTimeout = 2000;
  uint16_t port = 0;
  const int listener = listenPlain(&port);
  mgr.livePort = port;
  ASSERT_NE(mgr.Connect("127.0.0.1", authnettest::refusingLoopbackPort(), 1, nullptr, kModeRaw), nullptr);
  // Waits for any outcome, so a connection that was wrongly timed out also ends the wait and is
  // told apart by the next check.
  ASSERT_TRUE(mgr.PumpUntil([&] { return mgr.second && mgr.GetState(mgr.second) != CS_PENDING; }));
  EXPECT_EQ(mgr.GetState(mgr.second), CS_CONNECTED);
  ::close(listener);
}

TEST(ConnectionMgrTest, UnansweredConnectFailsAtTheTimeOut) {
  RecordingMgr mgr;
  ASSERT_EQ(mgr.Init(), E_SUCCESS);
  // A listener whose queue is full drops further handshakes unanswered.
  uint16_t port = 0;
  const int listener = listenPlain(&port, 0);
  std::vector<int> fillers;
  for (int i = 0; i < 4; ++i) fillers.push_back(connectPlainNonBlocking(port));
  TConnection* c = mgr.Connect("127.0.0.1", port, 1, nullptr, kModeRaw);
  ASSERT_NE(c, nullptr);
  // The clock does not move during these passes, so leaving CS_PENDING can only come from the
  // network, and then there is no unanswered connect to test.
  for (int i = 0; i < 50; ++i) mgr.Pump();
  if (mgr.GetState(c) != CS_PENDING) GTEST_SKIP() << "the loopback stack answered the handshake";
  // The limit is exclusive: an age equal to connectTimeout still waits, and one millisecond more
  // fails.
  mgr.clock += mgr.connectTimeout;  // not yet past the limit
  mgr.Pump();
  EXPECT_TRUE(mgr.events.empty());
  mgr.clock += 1;
  mgr.Pump();  // CS_CONNECT_FAILED
  mgr.Pump();  // wound up
  EXPECT_EQ(mgr.Joined(), "connect:3 close:5");
  EXPECT_EQ(mgr.CurrentConnections(), 0);
  for (int f : fillers) ::close(f);
  ::close(listener);
}

TEST(ConnectionMgrTest, PeerCloseDeliversDataFirstAndClosesNextPass) {
  RecordingMgr mgr;
  ASSERT_EQ(mgr.Init(), E_SUCCESS);
  uint16_t port = 0;
  const int listener = listenPlain(&port);
  TConnection* c = mgr.Connect("127.0.0.1", port, 1, nullptr, kModeRaw);
  ASSERT_TRUE(mgr.PumpUntil([&] { return mgr.GetState(c) == CS_CONNECTED; }));
  const int peer = ::accept(listener, nullptr, nullptr);
  ::send(peer, "bye", 3, 0);
  ::close(peer);
  // Lets both the data and the close reach the socket, since the single Pump below must meet them
  // together.
  plat::sleepMilliseconds(20);
  // Drops the connect event so that the comparisons start with the data.
  mgr.events.clear();
  mgr.Pump();
  EXPECT_EQ(mgr.Joined(), "data:bye");
  EXPECT_EQ(mgr.GetState(c), CS_ABOUT_TO_CLOSE);
  mgr.Pump();
  EXPECT_EQ(mgr.Joined(), "data:bye close:4");
  EXPECT_EQ(mgr.CurrentConnections(), 0);
  ::close(listener);
}

TEST(ConnectionMgrTest, FlushingCloseWritesEverythingThenCloses) {
  RecordingMgr mgr;
  ASSERT_EQ(mgr.Init(), E_SUCCESS);
  uint16_t port = 0;
  const int listener = listenPlain(&port);
  TConnection* c = mgr.Connect("127.0.0.1", port, 1, nullptr, kModeRaw);
  ASSERT_TRUE(mgr.PumpUntil([&] { return mgr.GetState(c) == CS_CONNECTED; }));
  const int peer = ::accept(listener, nullptr, nullptr);
  const std::string big(3000, 'q');
  // Queues 12000 bytes with no pass between, so the close below finds output still waiting.
  for (int i = 0; i < 4; ++i) mgr.Send(c, reinterpret_cast<const uint8_t*>(big.data()), int16_t(big.size()));
  EXPECT_EQ(mgr.Close(c), E_SUCCESS);
  // The first call has already begun the close, so a second one is refused.
  EXPECT_EQ(mgr.Close(c), E_FAILURE);
  // The hook comes while the peer has neither read nor closed: it waits for the output to be
  // written, not for the other side.
  ASSERT_TRUE(mgr.PumpUntil([&] { return mgr.Joined().find("close:4") != std::string::npos; })) << mgr.Joined() << " state " << mgr.GetState(c) << " queued " << c->OutputQueueEmpty() << " buffered " << c->SendBuffer()->Used();
  EXPECT_EQ(readAll(peer, 12000).size(), 12000u);
  char b;
  EXPECT_EQ(::recv(peer, &b, 1, 0), 0);  // sending was shut down
  ::close(peer);
  // With the clock standing still the closing time-out cannot fire, so it is the peer's close that
  // frees the slot.
  ASSERT_TRUE(mgr.PumpUntil([&] { return mgr.GetState(c) == CS_CLOSED; }));
  ::close(listener);
}

TEST(ConnectionMgrTest, IdleConnectionIsClosedByTheClock) {
  RecordingMgr mgr;
  mgr.keepAliveOn = true;
  mgr.idleCloseOn = true;
  ASSERT_EQ(mgr.Init(), E_SUCCESS);
  uint16_t port = 0;
  const int listener = listenPlain(&port);
  TConnection* c = mgr.Connect("127.0.0.1", port, 1, nullptr, kModeRaw);
  ASSERT_TRUE(mgr.PumpUntil([&] { return mgr.GetState(c) == CS_CONNECTED; }));
  mgr.events.clear();
  // Only the clock moves; neither side has sent anything, so the whole step counts as idle time.
  mgr.clock += mgr.idleCloseTime + 1;
  mgr.Pump();
  EXPECT_EQ(mgr.GetState(c), CS_ABOUT_TO_CLOSE);
  mgr.Pump();
  EXPECT_EQ(mgr.Joined(), "close:4");
  // A slot waiting for the peer's close is freed by the closing time-out.
  mgr.clock += mgr.closingTimeout + 1;
  mgr.Pump();
  EXPECT_EQ(mgr.GetState(c), CS_CLOSED);
  ::close(listener);
}

TEST(ConnectionMgrTest, DisconnectOfAPendingConnectBalancesTheCounters) {
  RecordingMgr mgr;
  ASSERT_EQ(mgr.Init(), E_SUCCESS);
  uint16_t port = 0;
  const int listener = listenPlain(&port);
  TConnection* c = mgr.Connect("127.0.0.1", port, 1, nullptr, kModeRaw);
  EXPECT_EQ(mgr.PendingConnects(), 1u);
  // Calls the close hook before it returns, without a Pump, and no connect event comes first. Both
  // counters must drop, as the connect had raised both.
  mgr.Disconnect(c);
  EXPECT_EQ(mgr.Joined(), "close:4");
  EXPECT_EQ(mgr.CurrentConnections(), 0);
  EXPECT_EQ(mgr.PendingConnects(), 0u);
  ::close(listener);
}

TEST(ConnectionMgrTest, OperationsReportTheirCodes) {
  TConnectionMgr empty(0, 0);
  EXPECT_EQ(empty.Init(), E_BADVAL);

  RecordingMgr mgr;
  ASSERT_EQ(mgr.Init(), E_SUCCESS);
  // Fails every lookup without touching the network. The resolver lives outside the manager, so
  // the previous one is put back before the test goes on.
  auto previous = plat::setResolver([](const std::string&, std::vector<uint32_t>&) { return plat::WSAHOST_NOT_FOUND; });
  EXPECT_EQ(mgr.Connect("nowhere.invalid", 80, 1, nullptr, kModeRaw), nullptr);
  EXPECT_EQ(mgr.LastResult(), E_FAILURE);
  plat::setResolver(previous);
  uint16_t port = 0;
  const int listener = listenPlain(&port);
  // Without a pass all four stay pending and keep their slots, which leaves none for the fifth.
  for (int i = 0; i < 4; ++i) ASSERT_NE(mgr.Connect("127.0.0.1", port, i, nullptr, kModeRaw), nullptr);
  EXPECT_EQ(mgr.Connect("127.0.0.1", port, 9, nullptr, kModeRaw), nullptr);
  EXPECT_EQ(mgr.LastResult(), E_NOFREE);
  TConnection* c = mgr.Client(0);
  // The connection is pending here too, so the length is checked before the state; this is the
  // E_FAILURE that LastResult still holds after the next send.
  EXPECT_EQ(mgr.Send(c, reinterpret_cast<const uint8_t*>("x"), 0), E_FAILURE);
  EXPECT_EQ(mgr.Send(c, reinterpret_cast<const uint8_t*>("x"), 1), E_NOTCONNECTED);
  EXPECT_EQ(mgr.LastResult(), E_FAILURE);  // not changed by the not-connected case
  // Close does not take a connection that is still pending; Disconnect does, as the test above
  // shows.
  EXPECT_EQ(mgr.Close(c), E_FAILURE);
  // Port 0 is refused, not taken as a request for any free port.
  EXPECT_EQ(mgr.Listen(0, 1, kModeRaw, false), E_BINDFAIL);
  ::close(listener);
}

TEST(ConnectionMgrTest, HostLookupsAreCachedForTenMinutesInTenEntries) {
  RecordingMgr mgr;
  ASSERT_EQ(mgr.Init(), E_SUCCESS);
  std::vector<std::string> asked;
  // Each entry in `asked` is a lookup the cache could not answer, so its size counts the misses.
  auto previous = plat::setResolver([&](const std::string& name, std::vector<uint32_t>& out) {
    asked.push_back(name);
    out = {htonl(INADDR_LOOPBACK)};
    return 0;
  });
  uint16_t port = 0;
  const int listener = listenPlain(&port);
  // Gives the connection up at once, so the fifteen connects of this test fit into four slots.
  auto connectTo = [&](const std::string& name) {
    TConnection* c = mgr.Connect(name.c_str(), port, 1, nullptr, kModeRaw);
    ASSERT_NE(c, nullptr) << name;
    mgr.Disconnect(c);
    c->Reset();
  };
  connectTo("host0");
  // Found under host0: names are compared without regard to case.
  connectTo("HOST0");
  EXPECT_EQ(asked.size(), 1u);
  for (int i = 1; i <= 10; ++i) {
    // Spaces the entries ten milliseconds apart, so that which one is oldest is never a tie.
    mgr.clock += 10;
    connectTo("host" + std::to_string(i));  // the eleventh replaces host0
  }
  // The twelfth lookup, because host10 pushed host0 out. Its return pushes out host1, now the
  // oldest, and leaves host5 in place.
  connectTo("host0");
  EXPECT_EQ(asked.size(), 12u);
  connectTo("host5");
  EXPECT_EQ(asked.size(), 12u);
  // host5 was looked up at 1050 and the clock goes from 1100 to 601100, so its entry is 600050
  // milliseconds old, past the ten minutes.
  mgr.clock += 600000;
  connectTo("host5");
  EXPECT_EQ(asked.size(), 13u);
  plat::setResolver(previous);
  ::close(listener);
}

class StatusMgr : public RecordingMgr {
 public:
  explicit StatusMgr(uint16_t p) : port(p) {}
  bool HasStatusPort() override { return true; }
  uint16_t GetStatusPort() override { return port; }
  // The address is compared in network byte order. `allow` lets one manager first answer and then
  // refuse the same peer.
  bool MayQueryStatus(uint32_t address) override { return allow && address == htonl(INADDR_LOOPBACK); }
  uint16_t port;
  bool allow = true;
};

TEST(ConnectionMgrTest, StatusPortAnswersLoopbackWithTheCounters) {
  StatusMgr mgr(zevtest::FreeLoopbackPort());
  ASSERT_EQ(mgr.Init(), E_SUCCESS);
  // The test never calls Listen: Init opened the status port itself, so the overrides must be
  // ready by then.
  EXPECT_EQ(mgr.ListeningSockets(), 1);
  mgr.clock += 86400000 + 3600000 + 60000 + 1000;
  const int peer = connectPlain(mgr.port);
  std::string page;
  // Polls without waiting so that the manager, on this same thread, gets its next pass. The page
  // is complete when the manager closes the connection.
  mgr.PumpUntil([&] {
    pollfd p{peer, POLLIN, 0};
    if (::poll(&p, 1, 0) > 0) {
      char b[1024];
      const ssize_t n = ::recv(peer, b, sizeof b, 0);
      if (n <= 0) return true;
      page.append(b, size_t(n));
    }
    return false;
  });
  // rfind with position 0 tests for a prefix, so what follows these counters is left open. The one
  // connection counted is the query's own.
  EXPECT_EQ(page.rfind("<p>Uptime: 1 days, 01h:01m:01s [90061000 ticks]\n<p>CM: c = 1, mc = 1, ic = 1, l = 1,", 0), 0u)
      << page << mgr.Joined() << " c=" << mgr.CurrentConnections();
  ::close(peer);
  mgr.allow = false;
  const int refused = connectPlain(mgr.port);
  page.clear();
  mgr.PumpUntil([&] {
    pollfd p{refused, POLLIN, 0};
    if (::poll(&p, 1, 0) > 0) {
      char b[1024];
      const ssize_t n = ::recv(refused, b, sizeof b, 0);
      if (n <= 0) return true;
      page.append(b, size_t(n));
    }
    return false;
  });
  // An empty page fails here as well, so a refused peer must get the reply and not just a close.
  EXPECT_EQ(page.rfind("HTTP/1.0 403 Forbidden\n\n", 0), 0u);
  ::close(refused);
}

}  // namespace
