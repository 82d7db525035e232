/*
 * Runs the HTTP request queue against live peers on loopback and checks the events, bodies and
 * request bytes that result. A test starts the queue, adds a service, issues a request with a
 * Transfer as its user pointer, and pumps xSockQIdle until a condition on that Transfer holds. The
 * callback does nothing but record and, on demand, release, so the checks are made on the recorded
 * history. Tests about time limits swap in a stepped clock, and tests about names swap in a
 * resolver; both are process-wide settings that have to be put back.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <thread>
#include <string>
#include <vector>

#include "duvo/core/xClock.h"
#include "duvo/core/xError.h"
#include "duvo/io/xSock.h"
#include "duvo/io/xSockQ.h"
#include "support/HttpPeers.h"
#include "support/Pump.h"

namespace {

using httppeers::Nginx;
using httppeers::PythonHttpServer;
using httppeers::ScriptedServer;

// Copied inside the callback, because the status goes on changing as the request is retried.
struct Seen {
  int16_t event;
  int16_t error;
  int32_t state;
};

// What the callback gathers for one request. Its address is the user pointer, so it must stay
// alive and in place for as long as events can still arrive.
struct Transfer {
  std::vector<Seen> events;
  // Appended to across retries and not cleared on a failure: a cut first attempt stays in front of
  // the retry's bytes.
  std::string body;
  int releases = 0;
  int32_t largestPiece = 0;
  int32_t releaseAfter = -1;  // release from inside the callback once this many body bytes came
  // Needed only with releaseAfter: the test must store the request here before it pumps, since the
  // callback releases whatever this holds.
  int32_t handle = 0;
  // A failure ends the transfer only when its state is kSockQFinished; one that will be retried
  // carries another state and is passed over. A release does not count, so a test that releases a
  // request has to wait on `releases` or `body` instead.
  bool finished() const {
    for (const Seen& s : events)
      if (s.event == kSockQEventDone || (s.event == kSockQEventFailed && s.state == kSockQFinished)) return true;
    return false;
  }
  // Stricter than finished(): any event recorded after the completion makes this false.
  bool done() const { return !events.empty() && events.back().event == kSockQEventDone; }
  // Counts the failures that led to a retry as well as the final one, so four retries that all
  // fail give 5.
  int failures() const {
    int n = 0;
    for (const Seen& s : events) n += s.event == kSockQEventFailed;
    return n;
  }
  int16_t firstError() const {
    for (const Seen& s : events)
      if (s.event == kSockQEventFailed) return s.error;
    return 0;
  }
  // Taken from the last event of whatever kind, so it is the final failure's error only once
  // finished() holds.
  int16_t lastError() const { return events.empty() ? 0 : events.back().error; }
};

// The piece is appended before the threshold is tested, so releaseAfter counts the bytes of the
// current piece too.
long onEvent(int32_t, int16_t event, void* user, xSockQStatus* status, const char* data, int32_t length) {
  auto* t = static_cast<Transfer*>(user);
  t->events.push_back({event, status->error, status->state});
  if (event == kSockQEventData && length > 0) t->body.append(data, static_cast<size_t>(length));
  if (event == kSockQEventData) t->largestPiece = std::max(t->largestPiece, length);
  if (event == kSockQEventReleased) ++t->releases;
  if (event == kSockQEventData && t->releaseAfter >= 0 && static_cast<int32_t>(t->body.size()) >= t->releaseAfter) {
    // Cleared before the release, so the request is released once even if the release itself calls
    // back into this function.
    t->releaseAfter = -1;
    xSockQRelease(t->handle);
  }
  return 0;
}

// Each test gets a fresh socket layer from SetUp, but calls start() itself, because the proxy has
// to be known when the queue is started.
class RequestQueue : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::WSADATA data;
    xSockStartup(nullptr, 0x0101, &data, 12);
  }
  // The queue goes down before the socket layer it runs on.
  void TearDown() override {
    stop();
    xSockCleanup();
  }
  void start(const char* proxy = "") {
    xSockQStartup(16, proxy, 60000, -1);
    queue = xSockQCreate(100, 16);
    started = true;
  }
  // Does nothing unless start() ran, so TearDown can call it for any test.
  void stop() {
    if (!started) return;
    xSockQDestroy(queue);
    xSockQCleanup();
    started = false;
  }
  // One turn of the queue under xGuard, which turns a raised error into a code. An error raised
  // while pumping therefore fails the test at that turn instead of escaping from it.
  static void idle() {
    int16_t code = xGuard([] { xSockQIdle(0); });
    EXPECT_EQ(code, 0);
  }
  // False when the limit passes first. Tests whose request uses up all its retries pass a longer
  // limit.
  bool run(const Transfer& t, int limitMs = 20000) {
    return pump::until([&] { return t.finished(); }, limitMs, idle);
  }
  int32_t get(const char* path, Transfer& t) { return xSockQHTTPGet(queue, path, "", nullptr, onEvent, &t); }

  short queue = 0;
  bool started = false;
};

TEST_F(RequestQueue, NginxServesTwoRequestsOnOneKeptConnection) {
  Nginx nginx("nginx-keepalive");
  ASSERT_TRUE(nginx.ready());
  std::string a(70000, 'a'), b = "second file";
  // A pattern with a period of 23 makes a lost, repeated or swapped piece show up in the
  // comparison, which a run of equal letters would hide. At 70000 bytes the body also needs
  // several receive pieces.
  for (size_t i = 0; i < a.size(); ++i) a[i] = static_cast<char>('a' + i % 23);
  nginx.put("a.txt", a);
  nginx.put("b.txt", b);
  start();
  xSockQServiceAdd(queue, ("127.0.0.1:" + std::to_string(nginx.port())).c_str(), "Zantor");
  Transfer first, second;
  int32_t r1 = get("a.txt", first);
  ASSERT_TRUE(run(first));
  EXPECT_TRUE(first.done());
  EXPECT_EQ(first.body, a);
  EXPECT_EQ(first.events.front().event, kSockQEventStarted);
  // The status is read before the release, while the handle still names the finished request.
  xSockQStatus status;
  xSockQGetStatus(r1, &status);
  EXPECT_EQ(status.expectedLength, static_cast<int32_t>(a.size()));
  EXPECT_EQ(status.received, static_cast<int32_t>(a.size()));
  xSockQRelease(r1);
  EXPECT_EQ(first.releases, 0) << "a finished request is not reported again";
  get("b.txt", second);
  ASSERT_TRUE(run(second));
  EXPECT_EQ(second.body, b);
  // nginx writes its log line once the response is out: wait for both.
  std::string log = nginx.accessLog();
  // At most 200 waits of 10 ms, so a missing log line fails the checks below after about two
  // seconds instead of hanging.
  for (int i = 0; i < 200 && std::count(log.begin(), log.end(), '\n') < 2; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    log = nginx.accessLog();
  }
  // Both lines carry the same connection number.
  ASSERT_NE(log.find("GET /a.txt"), std::string::npos) << log;
  // A log line is "$connection $request", so the text up to the first space is the connection
  // number.
  std::string c1 = log.substr(0, log.find(' '));
  std::string line2 = log.substr(log.find('\n') + 1);
  EXPECT_EQ(line2.substr(0, line2.find(' ')), c1) << log;
}

TEST_F(RequestQueue, PythonServerPerConnectionAnd404RetriedTo15007) {
  PythonHttpServer python("python-http");
  ASSERT_TRUE(python.ready());
  python.put("page.html", "<p>word game</p>");
  start();
  xSockQServiceAdd(queue, ("127.0.0.1:" + std::to_string(python.port())).c_str(), "Zantor");
  // This server ends the connection after each response, so the second pass succeeds only if the
  // queue notices that and connects again.
  for (int i = 0; i < 2; ++i) {
    Transfer t;
    get("page.html", t);
    ASSERT_TRUE(run(t));
    EXPECT_EQ(t.body, "<p>word game</p>");
  }
  Transfer missing;
  get("missing.html", missing);
  ASSERT_TRUE(run(missing, 60000));
  // Only a lower bound here; NotFoundIsRetriedFourTimes checks the exact count against a server
  // that records its requests.
  EXPECT_GE(missing.failures(), 5);
  EXPECT_EQ(missing.lastError(), ERR_HTTP_NO_RETRY);
}

// A 404 is treated like a broken transfer: each attempt fails with ERR_HTTP_CLOSED while retries
// remain, and the last failure carries ERR_HTTP_NO_RETRY. One first try and four retries make the
// five requests the server sees.
TEST_F(RequestQueue, NotFoundIsRetriedFourTimes) {
  ScriptedServer peer("404", "not-found");
  ASSERT_TRUE(peer.ready());
  start();
  xSockQServiceAdd(queue, peer.hostAndPort().c_str(), "Zantor");
  Transfer t;
  get("missing", t);
  ASSERT_TRUE(run(t, 60000));
  EXPECT_EQ(t.firstError(), ERR_HTTP_CLOSED);
  EXPECT_EQ(t.failures(), 5) << "four retries, then the final failure";
  EXPECT_EQ(t.lastError(), ERR_HTTP_NO_RETRY);
  EXPECT_EQ(peer.requestCount(), 5);
}

TEST_F(RequestQueue, RequestBytesAsTheServerReadsThem) {
  ScriptedServer peer("ok", "exact-bytes");
  ASSERT_TRUE(peer.ready());
  start();
  xSockQServiceAdd(queue, peer.hostAndPort().c_str(), "Zantor 1.0");
  Transfer g, p;
  get("/dir/a.srf", g);
  ASSERT_TRUE(run(g));
  xSockQHTTPPost(queue, "score", "", "points=12", onEvent, &p);
  ASSERT_TRUE(run(p));
  // The queue puts its own slash before the path, so "/dir/a.srf" goes out as "//dir/a.srf" while
  // "score" becomes "/score". Host carries the address without the port.
  EXPECT_EQ(peer.request(1),
            "GET //dir/a.srf HTTP/1.0\r\nConnection: Keep-Alive\r\nUser-Agent: Zantor 1.0\r\nHost: 127.0.0.1\r\n"
            "Accept: */*\r\n\r\n");
  // The POST differs in its Accept line and adds the length of the body: "points=12" is 9 bytes.
  EXPECT_EQ(peer.request(2),
            "POST /score HTTP/1.0\r\nConnection: Keep-Alive\r\nUser-Agent: Zantor 1.0\r\nHost: 127.0.0.1\r\n"
            "Accept: text/plain\r\nContent-length: 9\r\n\r\npoints=12");
  // The log shows the same connection number for both requests, so the POST went out on the GET's
  // connection.
  EXPECT_EQ(peer.connections(), "1\n1\n") << "kept alive";
}

TEST_F(RequestQueue, ProxyFormNamesTheServicesRealPort) {
  ScriptedServer proxy("ok", "proxy");
  ASSERT_TRUE(proxy.ready());
  start(proxy.hostAndPort().c_str());
  // No lookup of the service's host: only the proxy is contacted.
  xSockQServiceAdd(queue, "games.invalid:8081/pre", "Zantor");
  Transfer t;
  get("f.srf", t);
  ASSERT_TRUE(run(t));
  EXPECT_EQ(t.body, "hello");
  // The proxy needs the whole address in the request line, so port 8081 and the prefix /pre appear
  // there, while Host holds the bare name.
  EXPECT_EQ(proxy.request(1),
            "GET http://games.invalid:8081/pre/f.srf HTTP/1.0\r\nConnection: Keep-Alive\r\nUser-Agent: Zantor\r\n"
            "Host: games.invalid\r\nAccept: text/plain\r\nCacheControl: max-age=0\r\n\r\n");
}

// Each mode is a different way of sending a valid response. The "extra" mode is asked twice, so
// that anything left over from the first response would spoil the second body.
TEST_F(RequestQueue, ResponseFormsThatComplete) {
  struct Case {
    const char* mode;
    int requests;
  } cases[] = {{"split", 1}, {"lf", 1}, {"lfcr", 1}, {"bigheader", 1}, {"extra", 2}, {"zero", 1}};
  start();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    ScriptedServer peer(c.mode, std::string("form-") + c.mode);
    ASSERT_TRUE(peer.ready());
    int32_t service = xSockQServiceAdd(queue, peer.hostAndPort().c_str(), "Zantor");
    for (int i = 0; i < c.requests; ++i) {
      Transfer t;
      int32_t r = get("x", t);
      ASSERT_TRUE(run(t));
      EXPECT_TRUE(t.done());
      EXPECT_EQ(t.failures(), 0);
      EXPECT_EQ(t.body, std::string(c.mode) == "zero" ? "" : "hello");
      if (std::string(c.mode) == "zero") {
        // An empty body still yields one data event between the first event and the completion, so
        // a caller that acts on data is called for an empty file too. The count is asserted first
        // because the next line indexes the list.
        ASSERT_EQ(t.events.size(), 3u);
        EXPECT_EQ(t.events[1].event, kSockQEventData);
      }
      xSockQRelease(r);
    }
    // Without this the next mode's request could be sent to this round's server.
    xSockQServiceRemove(service);
  }
}

TEST_F(RequestQueue, CloseBeforeSendingFailsAndRetries) {
  ScriptedServer peer("close", "close-first");
  ASSERT_TRUE(peer.ready());
  start();
  xSockQServiceAdd(queue, peer.hostAndPort().c_str(), "Zantor");
  Transfer t;
  get("x", t);
  ASSERT_TRUE(run(t, 60000));
  EXPECT_EQ(t.firstError(), ERR_HTTP_CLOSED);
  // The state is already back to queued when the failure is reported, which is how a callback can
  // tell a retry from the end.
  EXPECT_EQ(t.events[1].state, kSockQQueued) << "retried";
  EXPECT_EQ(t.lastError(), ERR_HTTP_NO_RETRY);
  EXPECT_EQ(peer.requestCount(), 5);
}

// Both services stay registered, so the single request on each shows that the retry moved away
// from the one that had just failed. Had both been there from the start, the good one might have
// been chosen first and no retry would have taken place.
TEST_F(RequestQueue, RetryGoesToTheOtherService) {
  ScriptedServer failing("close", "failover-bad");
  ScriptedServer good("ok", "failover-good");
  ASSERT_TRUE(failing.ready() && good.ready());
  start();
  xSockQServiceAdd(queue, failing.hostAndPort().c_str(), "Zantor");
  Transfer t;
  get("x", t);
  // Only the failing service exists until the request has started on it.
  ASSERT_TRUE(pump::until([&] { return !t.events.empty(); }, 10000, idle));
  xSockQServiceAdd(queue, good.hostAndPort().c_str(), "Zantor");
  ASSERT_TRUE(run(t));
  EXPECT_TRUE(t.done());
  EXPECT_EQ(t.failures(), 1);
  EXPECT_EQ(t.body, "hello");
  EXPECT_EQ(failing.requestCount(), 1);
  EXPECT_EQ(good.requestCount(), 1);
}

// A body much larger than the receive buffer: each notice takes what the
// socket holds, still one event per piece of at most 16384 bytes, and the
// kept connection answers the next request afterwards.
TEST_F(RequestQueue, LargeBodyComesInPiecesOfTheBufferAndTheConnectionStaysUsable) {
  Nginx nginx("nginx-large");
  ASSERT_TRUE(nginx.ready());
  // 3 MiB is 3145728 bytes, at least 192 pieces of 16384.
  std::string large(3u << 20, '\0');
  // Covers binary data: the first bytes are 0, 247 and 238, so code that treated the body as a
  // zero-terminated string would lose it at once.
  for (size_t i = 0; i < large.size(); ++i) large[i] = static_cast<char>((i * 7919u) >> 5);
  nginx.put("large.bin", large);
  nginx.put("after.txt", "after");
  start();
  xSockQServiceAdd(queue, ("127.0.0.1:" + std::to_string(nginx.port())).c_str(), "Zantor");
  Transfer first, second;
  first.handle = get("large.bin", first);
  ASSERT_TRUE(run(first));
  EXPECT_TRUE(first.done());
  // Compared inside EXPECT_TRUE so that a mismatch prints the size and not megabytes of bytes.
  EXPECT_TRUE(first.body == large) << first.body.size() << " bytes";
  EXPECT_LE(first.largestPiece, kSockQReceiveBuffer);
  xSockQRelease(first.handle);
  get("after.txt", second);
  ASSERT_TRUE(run(second));
  EXPECT_EQ(second.body, "after");
}

// A release from inside the data callback, in the middle of a large body:
// nothing is reported after it, and the next request gets its own bytes.
TEST_F(RequestQueue, ReleaseFromInsideTheCallbackEndsTheTransferThere) {
  Nginx nginx("nginx-release");
  ASSERT_TRUE(nginx.ready());
  nginx.put("large.bin", std::string(2u << 20, 'L'));
  nginx.put("after.txt", "after");
  start();
  xSockQServiceAdd(queue, ("127.0.0.1:" + std::to_string(nginx.port())).c_str(), "Zantor");
  Transfer t, next;
  t.releaseAfter = 100000;
  t.handle = get("large.bin", t);
  // Waits on the release count, since a released request gets no completion and finished() would
  // stay false.
  ASSERT_TRUE(pump::until([&] { return t.releases > 0; }, 10000, idle));
  // Keeps pumping for a while so that an event wrongly sent after the release would be recorded.
  pump::forMs(50, idle);
  EXPECT_EQ(t.releases, 1);
  EXPECT_EQ(t.events.back().event, kSockQEventReleased);
  // The body held at most 99999 bytes before the piece that crossed the threshold, and a piece
  // adds at most 16384, so it stays below 116384.
  EXPECT_LT(t.body.size(), 100000u + kSockQReceiveBuffer);
  get("after.txt", next);
  ASSERT_TRUE(run(next));
  EXPECT_EQ(next.body, "after");
}

TEST_F(RequestQueue, ReleaseMidBodyLeavesNoStaleBytes) {
  ScriptedServer peer("hang-first", "release");
  ASSERT_TRUE(peer.ready());
  start();
  xSockQServiceAdd(queue, peer.hostAndPort().c_str(), "Zantor");
  Transfer t;
  int32_t r = get("big", t);
  ASSERT_TRUE(pump::until([&] { return !t.body.empty(); }, 10000, idle));
  xSockQRelease(r);
  // A second release of the same handle must be harmless and must not be reported again: the count
  // below stays at 1.
  xSockQRelease(r);
  pump::forMs(100, idle);
  EXPECT_EQ(t.releases, 1);
  EXPECT_EQ(t.events.back().event, kSockQEventReleased);
  Transfer next;
  get("x", next);
  ASSERT_TRUE(run(next));
  EXPECT_EQ(next.body, "hello") << "nothing of the abandoned body prefixes it";
}

// A reset gives ERR_HTTP_BROKEN, where an orderly close gives ERR_HTTP_CLOSED. With one service
// the retry has to go back to the server that reset the connection.
TEST_F(RequestQueue, ResetOfTheOnlyServiceIsRetried) {
  ScriptedServer peer("reset-first", "reset");
  ASSERT_TRUE(peer.ready());
  start();
  xSockQServiceAdd(queue, peer.hostAndPort().c_str(), "Zantor");
  Transfer t;
  get("x", t);
  ASSERT_TRUE(run(t));
  EXPECT_TRUE(t.done());
  EXPECT_EQ(t.firstError(), ERR_HTTP_BROKEN);
  EXPECT_EQ(t.body, "hello");
}

TEST_F(RequestQueue, LineBreaksFromOutsideAreNeverSent) {
  ScriptedServer peer("ok", "linebreak");
  ASSERT_TRUE(peer.ready());
  start();
  xSockQServiceAdd(queue, peer.hostAndPort().c_str(), "Zantor");
  Transfer t;
  get("a HTTP/1.0\r\nX-Injected: 1\r\n\r\nGET /b", t);
  ASSERT_TRUE(run(t));
  EXPECT_EQ(t.lastError(), ERR_HTTP_NO_RETRY);
  // A caller's header block may hold its own lines only.
  for (const char* block : {"HTTP/1.0\r\n\r\nGET /b HTTP/1.0\r\n\r\n", "HTTP/1.0\r\nX: a\nGET /b HTTP/1.0\r\n\r\n",
                            "HTTP/1.0\r\nX: a\r\n"}) {
    // The three blocks each break a different rule: the first has a second request after its blank
    // line, the second has a bare LF after "X: a", and the third lacks the closing blank line.
    Transfer h;
    xSockQHTTPGet(queue, "x", block, nullptr, onEvent, &h);
    ASSERT_TRUE(run(h));
    EXPECT_EQ(h.lastError(), ERR_HTTP_NO_RETRY) << block;
  }
  // The error alone would not show when the request was refused; the count shows that nothing
  // reached the server.
  EXPECT_EQ(peer.requestCount(), 0);
  // A dead service's bad name is never looked up either.
  std::vector<std::string> looked;
  plat::setResolver([&](const std::string& name, std::vector<uint32_t>&) {
    looked.push_back(name);
    return plat::WSAHOST_NOT_FOUND;
  });
  // A queue of its own, so the request cannot fall back on the working service of the first one.
  short other = xSockQCreate(4, 1);
  xSockQServiceAdd(other, ("127.0.0.1\r\nX: y:" + std::to_string(peer.port())).c_str(), "Zantor");
  Transfer u;
  xSockQHTTPGet(other, "x", "", nullptr, onEvent, &u);
  ASSERT_TRUE(run(u));
  plat::setResolver({});
  EXPECT_EQ(u.lastError(), ERR_HTTP_NO_SERVICE);
  // The message is evaluated only when the check fails, so front() is not called on an empty
  // vector.
  EXPECT_TRUE(looked.empty()) << looked.front();
  EXPECT_EQ(peer.requestCount(), 0);
  // A well-formed block goes out as it stands.
  Transfer w;
  xSockQHTTPGet(queue, "y", "HTTP/1.0\r\nX-Test: 1\r\n\r\n", nullptr, onEvent, &w);
  ASSERT_TRUE(run(w));
  EXPECT_TRUE(w.done());
  // The caller's block takes the place of the queue's own headers: only "GET /y " is put before
  // it, with no Host or User-Agent added. It is request 1 because all the earlier ones were
  // refused before sending.
  EXPECT_EQ(peer.request(1), "GET /y HTTP/1.0\r\nX-Test: 1\r\n\r\n");
}

TEST_F(RequestQueue, FullQueueRaisesAndDeadServicesFail) {
  start();
  // Room for three requests. With no service added yet they stay queued, so the fourth finds the
  // queue full and raises.
  short small = xSockQCreate(3, 1);
  Transfer t[4];
  for (int i = 0; i < 3; ++i) xSockQHTTPGet(small, "x", "", nullptr, onEvent, &t[i]);
  EXPECT_EQ(xGuard([&] { xSockQHTTPGet(small, "x", "", nullptr, onEvent, &t[3]); }), 1);
  // A service whose connects are all refused dies after 32 tries.
  xSockQServiceAdd(small, ("127.0.0.1:" + std::to_string(zevtest::FreeLoopbackPort())).c_str(), "Zantor");
  ASSERT_TRUE(run(t[0], 30000));
  // t[3] is left out: its request was never accepted, so it would never finish.
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(run(t[i]));
    EXPECT_EQ(t[i].lastError(), ERR_HTTP_NO_SERVICE) << i;
  }
}

// Shared by the tests that step the clock and not reset between them, so they work with
// differences and not with absolute values.
uint32_t fakeNow = 1000;
uint32_t fakeTicks() { return fakeNow; }

TEST_F(RequestQueue, ServiceNamesAreLookedUpAndAFailedLookupKillsTheService) {
  ScriptedServer peer("ok", "lookup");
  ASSERT_TRUE(peer.ready());
  // Addresses are handed back in network byte order, and a nonzero return is the lookup's error.
  plat::setResolver([](const std::string& name, std::vector<uint32_t>& out) {
    if (name != "games.test") return plat::WSAHOST_NOT_FOUND;
    out.push_back(htonl(INADDR_LOOPBACK));
    return 0;
  });
  start();
  xSockQServiceAdd(queue, ("games.test:" + std::to_string(peer.port())).c_str(), "Zantor");
  Transfer t;
  get("x", t);
  ASSERT_TRUE(run(t));
  EXPECT_TRUE(t.done());
  // The request names the service as it was registered and not by the address the lookup gave.
  EXPECT_NE(peer.request(1).find("Host: games.test\r\n"), std::string::npos);
  short other = xSockQCreate(4, 1);
  xSockQServiceAdd(other, "unknown.test:80", "Zantor");
  Transfer u;
  xSockQHTTPGet(other, "x", "", nullptr, onEvent, &u);
  ASSERT_TRUE(run(u));
  EXPECT_EQ(u.lastError(), ERR_HTTP_NO_SERVICE);
  plat::setResolver({});
}

TEST_F(RequestQueue, LargePostBodyIsSentWhole) {
  ScriptedServer peer("ok", "large-post");
  ASSERT_TRUE(peer.ready());
  start();
  xSockQServiceAdd(queue, peer.hostAndPort().c_str(), "Zantor");
  // Far more than a socket takes at once: the rest goes out on FD_WRITE.
  std::string body(8u << 20, 'b');
  // A digit every 997 bytes ('0', '7', '4', ...) shifts if a chunk is lost or sent twice. No byte
  // is zero, which matters because the body is passed without a length.
  for (size_t i = 0; i < body.size(); i += 997) body[i] = static_cast<char>('0' + i % 10);
  Transfer t;
  xSockQHTTPPost(queue, "upload", "", body.c_str(), onEvent, &t);
  ASSERT_TRUE(run(t, 60000));
  EXPECT_TRUE(t.done());
  std::string got = peer.request(1);
  // Guards the subtraction below, which would wrap around if fewer bytes had arrived than were
  // sent.
  ASSERT_GT(got.size(), body.size());
  EXPECT_TRUE(got.substr(got.size() - body.size()) == body);
}

TEST_F(RequestQueue, PeerCloseDuringBodyWaitsTheGraceThenRetries) {
  ScriptedServer peer("cut-first", "cut");
  ASSERT_TRUE(peer.ready());
  start();
  xSetTickSource(fakeTicks);
  xSockQServiceAdd(queue, peer.hostAndPort().c_str(), "Zantor");
  Transfer t;
  get("x", t);
  ASSERT_TRUE(pump::until([&] { return t.body.size() == 10; }, 10000, idle));
  // 200 ms of real time lets the close arrive while the stepped clock stands still, so the grace
  // cannot run out yet.
  pump::forMs(200, idle);
  EXPECT_EQ(t.failures(), 0) << "within the grace after the close";
  // One past the limit, so the grace is over whichever way its end is compared.
  fakeNow += kSockQCloseGraceMs + 1;
  ASSERT_TRUE(run(t));
  xSetTickSource(nullptr);
  EXPECT_TRUE(t.done());
  EXPECT_EQ(t.firstError(), ERR_HTTP_CLOSED);
  EXPECT_EQ(t.body, std::string(10, 'c') + "hello") << "the retry's body follows the cut piece";
}

// Without Content-Length a body cannot be told complete: the close that ends
// it is the close rule's failure, so a cut file is never taken for a whole one.
TEST_F(RequestQueue, AResponseWithoutContentLengthNeverCompletes) {
  ScriptedServer peer("nolength", "nolength");
  ASSERT_TRUE(peer.ready());
  start();
  fakeNow = 1000;
  xSetTickSource(fakeTicks);
  xSockQServiceAdd(queue, peer.hostAndPort().c_str(), "Zantor");
  Transfer t;
  get("x", t);
  ASSERT_TRUE(pump::until([&] { return t.body == "hello"; }, 10000, idle));
  // Each close waits out its grace on the stepped clock, then the retries run.
  bool finished = pump::until(
      [&] {
        // Stepped at every check, because each retry ends in another close with a grace of its
        // own; a single step would let only one of them expire.
        fakeNow += kSockQCloseGraceMs + 1;
        return t.finished();
      },
      60000, idle);
  // Restored before the assert, which leaves the test on failure and would otherwise hand the
  // stepped clock to the next test.
  xSetTickSource(nullptr);
  ASSERT_TRUE(finished);
  // Looks at every event, since done() would see only the last one.
  for (const Seen& seen : t.events) EXPECT_NE(seen.event, kSockQEventDone);
  EXPECT_EQ(t.firstError(), ERR_HTTP_CLOSED);
  EXPECT_EQ(t.lastError(), ERR_HTTP_NO_RETRY);
}

TEST_F(RequestQueue, NotificationDeadlineRaises15006) {
  start();
  xSetTickSource(fakeTicks);
  xSockQTriggerNotificationTimeout(500);
  EXPECT_EQ(xGuard([] { xSockQIdle(0); }), 0);
  // The deadline was set 500 ms ahead, so 501 is the first tick that is surely past it.
  fakeNow += 501;
  EXPECT_EQ(xGuard([] { xSockQIdle(0); }), ERR_HTTP_NOTIFY_TIMEOUT);
  // Setting a new, far-off deadline clears the condition: the next idle call no longer raises.
  xSockQTriggerNotificationTimeout(2147483647);
  EXPECT_EQ(xGuard([] { xSockQIdle(0); }), 0);
  xSetTickSource(nullptr);
}

}  // namespace
