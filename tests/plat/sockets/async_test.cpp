// Asynchronous notices against real loopback peers: what order the owner's
// window sees them in, and that nothing arrives for a closed socket or a
// cancelled lookup.

#include <netdb.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <condition_variable>
#include <cstring>
#include <future>
#include <thread>
#include <vector>

#include "loopback.h"
#include "plat/clock.h"
#include "plat/queue.h"
#include "plat/socket.h"
#include "plat/window.h"

using namespace plat;
using namespace sockettest;

namespace {

// Passed to asyncSelect and asyncGetHostByName as the message to post. It lies in the WM_USER
// range, so it cannot be mistaken for a system message such as WM_CLOSE.
constexpr UINT kNotice = WM_USER + 7;

// One notice, unpacked from its message. For socket events `socket` is the socket id, for host
// lookups it is the task id. `event` is the low word of lParam and `error` the high word, with 0
// for success; a lookup that fails for lack of room puts the length needed in `event`.
struct Notice {
  WPARAM socket;
  WORD event;
  WORD error;
};

// Points at the running test's `notices`, because a window procedure has no fixture to reach. It
// is null outside SetUp and TearDown, and a notice that comes then goes to defWindowProc.
std::vector<Notice>* recorded = nullptr;

LRESULT recordingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kNotice && recorded) {
    recorded->push_back({wParam, loWord(static_cast<uintptr_t>(lParam)), hiWord(static_cast<uintptr_t>(lParam))});
    return 0;
  }
  return defWindowProc(hwnd, message, wParam, lParam);
}

class AsyncSockets : public ::testing::Test {
 protected:
  void SetUp() override {
    // SetUp runs for every test but the class name should be registered once, so a static
    // initialiser does it on the first run and later tests reuse the atom.
    static const ATOM atom = [] {
      WindowClass wc;
      wc.windowProc = recordingProc;
      wc.className = "SocketNoticeTest";
      return registerClass(wc);
    }();
    ASSERT_NE(atom, 0);
    window = createWindow(0, "SocketNoticeTest", "notices", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    recorded = &notices;
  }
  void TearDown() override {
    // Cleared before the window goes, so that nothing handled during or after destruction can be
    // pushed into a vector that dies with the fixture.
    recorded = nullptr;
    destroyWindow(window);
  }

  // Pumps the queue until `done` holds or a generous real time-out passes.
  template <typename Done>
  bool pumpUntil(Done done, DWORD limitMs = 3000) {
    // Elapsed time is an unsigned difference, which stays right when the tick counter wraps: from
    // 0xFFFFFFF0 to 0x10 it gives 32.
    const DWORD start = tickCount();
    while (!done()) {
      if (tickCount() - start > limitMs) return false;
      // Each sleep is limited to 50 ms, so `done` and the time limit are checked again even if no
      // message arrives.
      waitForMessage(50);
      MSG msg;
      while (peekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) dispatchMessage(&msg);
    }
    return true;
  }

  // Returns a copy in order of arrival. Later notices do not show up in it, so tests call it again
  // after pumping further.
  std::vector<WORD> eventsOf(SOCKET s) const {
    std::vector<WORD> out;
    for (const auto& n : notices)
      if (n.socket == s) out.push_back(n.event);
    return out;
  }
  bool has(SOCKET s, long event) const {
    for (const auto& n : notices)
      if (n.socket == s && n.event == event) return true;
    return false;
  }
  // The pointer leads into `notices` and may dangle once another notice is recorded. It is null
  // when nothing matches, so tests dereference it only after waiting for the event with has().
  const Notice* find(SOCKET s, long event) const {
    for (const auto& n : notices)
      if (n.socket == s && n.event == event) return &n;
    return nullptr;
  }

  // Asks for notices before connecting, so the outcome of the connect itself is reported. The
  // connect may still be under way on return, which is why its result is not checked; callers that
  // need the connection pump until FD_CONNECT or FD_WRITE.
  SOCKET connectedClient(const Listener& listener, long events) {
    SOCKET client = createSocket(AF_INET, SOCK_STREAM, 0);
    EXPECT_EQ(asyncSelect(client, window, kNotice, events), 0);
    sockaddr_in to = loopback(listener.port);
    connectSocket(client, asAddress(to), sizeof to);
    return client;
  }

  HWND window = nullptr;
  std::vector<Notice> notices;
};

constexpr long kAll = FD_READ | FD_WRITE | FD_CONNECT | FD_CLOSE;

// No accept is needed: the system completes the connection from the listener's backlog. Waiting
// for FD_WRITE, the later of the two, means both notices are recorded when the order is checked.
TEST_F(AsyncSockets, ConnectComesOnceBeforeWrite) {
  Listener listener;
  SOCKET client = connectedClient(listener, kAll);
  ASSERT_TRUE(pumpUntil([&] { return has(client, FD_WRITE); }));
  auto events = eventsOf(client);
  ASSERT_GE(events.size(), 2u);
  EXPECT_EQ(events[0], FD_CONNECT);
  EXPECT_EQ(find(client, FD_CONNECT)->error, 0);
  EXPECT_EQ(events[1], FD_WRITE);
  EXPECT_EQ(std::count(events.begin(), events.end(), FD_CONNECT), 1);
  closeSocket(client);
}

TEST_F(AsyncSockets, WriteComesBeforeCloseWhenThePeerClosedAtOnce) {
  Listener listener;
  SOCKET client = createSocket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in to = loopback(listener.port);
  ASSERT_EQ(connectSocket(client, asAddress(to), sizeof to), 0);  // blocking: done at once
  SOCKET server = acceptConnection(listener.socket, nullptr, nullptr);
  closeSocket(server);
  // The peer's close is in before the notices are asked for, so writable and
  // closed show in the same pass.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_EQ(asyncSelect(client, window, kNotice, kAll), 0);
  ASSERT_TRUE(pumpUntil([&] { return has(client, FD_CLOSE); }));
  auto events = eventsOf(client);
  // Exactly two: kAll includes FD_CONNECT, but the connection was complete before asyncSelect was
  // called, so no connect notice may appear.
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0], FD_WRITE);
  EXPECT_EQ(events[1], FD_CLOSE);
  EXPECT_EQ(find(client, FD_CLOSE)->error, 0);
  closeSocket(client);
}

TEST_F(AsyncSockets, ReadComesBeforeCloseWhenTheServerWritesAndClosesAtOnce) {
  Listener listener;
  SOCKET client = connectedClient(listener, kAll);
  ASSERT_TRUE(pumpUntil([&] { return has(client, FD_CONNECT); }));
  SOCKET server = acceptConnection(listener.socket, nullptr, nullptr);
  ASSERT_EQ(sendBytes(server, "bye", 3, 0), 3);
  closeSocket(server);

  // The data is taken inside the predicate, while the pump is still running. Once something has
  // been received, `received` is no longer empty and no further receive is made.
  std::string received;
  ASSERT_TRUE(pumpUntil([&] {
    if (has(client, FD_READ) && received.empty()) {
      char buffer[16];
      int n = receiveBytes(client, buffer, sizeof buffer, 0);
      if (n > 0) received.assign(buffer, n);
    }
    return has(client, FD_CLOSE);
  }));
  EXPECT_EQ(received, "bye");
  auto events = eventsOf(client);
  auto read = std::find(events.begin(), events.end(), FD_READ);
  auto close = std::find(events.begin(), events.end(), FD_CLOSE);
  // Also fails if no FD_READ came at all: std::find then returns end(), which is not before the
  // FD_CLOSE entry.
  EXPECT_LT(read, close);
  EXPECT_EQ(find(client, FD_CLOSE)->error, 0) << "an orderly close carries no error";
  // A predicate that never holds makes this pump for the full 100 ms, giving a surplus notice time
  // to arrive. Its false result is expected and ignored.
  pumpUntil([] { return false; }, 100);
  auto later = eventsOf(client);
  EXPECT_EQ(std::count(later.begin(), later.end(), FD_CLOSE), 1) << "FD_CLOSE comes once";
  closeSocket(client);
}

// Six bytes raise one FD_READ, and pumping on brings no second. Receiving two leaves four unread,
// and that receive must bring the count to 2 although the peer sent nothing more.
TEST_F(AsyncSockets, ReadIsRearmedByEachReceive) {
  Listener listener;
  SOCKET client = connectedClient(listener, kAll);
  ASSERT_TRUE(pumpUntil([&] { return has(client, FD_WRITE); }));
  SOCKET server = acceptConnection(listener.socket, nullptr, nullptr);
  ASSERT_EQ(sendBytes(server, "abcdef", 6, 0), 6);
  ASSERT_TRUE(pumpUntil([&] { return has(client, FD_READ); }));
  pumpUntil([] { return false; }, 100);
  auto events = eventsOf(client);
  EXPECT_EQ(std::count(events.begin(), events.end(), FD_READ), 1) << "no second FD_READ before a receive";

  char buffer[2];
  ASSERT_EQ(receiveBytes(client, buffer, 2, 0), 2);  // four bytes are left
  ASSERT_TRUE(pumpUntil([&] {
    auto e = eventsOf(client);
    return std::count(e.begin(), e.end(), FD_READ) == 2;
  }));
  closeSocket(server);
  closeSocket(client);
}

TEST_F(AsyncSockets, RefusedConnectIsReportedWithItsErrorAndNeverAsWritable) {
  SOCKET client = createSocket(AF_INET, SOCK_STREAM, 0);
  ASSERT_EQ(asyncSelect(client, window, kNotice, kAll), 0);
  sockaddr_in to = loopback(closedPort());
  connectSocket(client, asAddress(to), sizeof to);
  ASSERT_TRUE(pumpUntil([&] { return has(client, FD_CONNECT); }));
  EXPECT_EQ(find(client, FD_CONNECT)->error, WSAECONNREFUSED);
  // Keeps pumping after the failure, since a wrong FD_WRITE could come later than FD_CONNECT.
  pumpUntil([] { return false; }, 100);
  EXPECT_FALSE(has(client, FD_WRITE));
  closeSocket(client);
}

TEST_F(AsyncSockets, ResetByThePeerClosesWithAnError) {
  Listener listener;
  SOCKET client = connectedClient(listener, kAll);
  ASSERT_TRUE(pumpUntil([&] { return has(client, FD_WRITE); }));
  SOCKET server = acceptConnection(listener.socket, nullptr, nullptr);
  // Lingering switched on with a time of zero makes the close send a reset instead of an orderly
  // end, so FD_CLOSE must carry WSAECONNRESET and not 0.
  linger abortive{1, 0};
  setSocketOption(server, SOL_SOCKET, SO_LINGER, &abortive, sizeof abortive);
  closeSocket(server);
  ASSERT_TRUE(pumpUntil([&] { return has(client, FD_CLOSE); }));
  EXPECT_EQ(find(client, FD_CLOSE)->error, WSAECONNRESET);
  closeSocket(client);
}

TEST_F(AsyncSockets, NoNoticeFollowsAClose) {
  Listener listener;
  SOCKET client = connectedClient(listener, kAll);
  ASSERT_TRUE(pumpUntil([&] { return has(client, FD_WRITE); }));
  SOCKET server = acceptConnection(listener.socket, nullptr, nullptr);
  closeSocket(client);
  // Drops the connect and write notices recorded before the close; from here on, anything found
  // under the old id is a failure.
  notices.clear();
  ASSERT_EQ(sendBytes(server, "late", 4, 0), 4);
  closeSocket(server);
  // The new socket never calls asyncSelect, so a notice under its id would mean that the old
  // registration had passed to it through the shared descriptor.
  SOCKET reused = createSocket(AF_INET, SOCK_STREAM, 0);  // Linux hands out the same descriptor
  EXPECT_NE(reused, client);
  pumpUntil([] { return false; }, 150);
  EXPECT_TRUE(eventsOf(client).empty());
  EXPECT_TRUE(eventsOf(reused).empty());
  closeSocket(reused);
}

TEST_F(AsyncSockets, LookupFillsASelfContainedHostEntry) {
  // Replaces the process-wide resolver, so the answers are fixed and need no network. The previous
  // one is put back at the end, or later tests would get this one.
  Resolver previous = setResolver([](const std::string& name, std::vector<uint32_t>& out) {
    if (name != "game.test") return WSAHOST_NOT_FOUND;
    out = {htonl(0x7F000001), htonl(0x7F000002)};
    return 0;
  });
  // The buffer is read as a hostent, which holds pointers, so it must be aligned for them.
  alignas(8) char buffer[1024];
  AsyncTask task = asyncGetHostByName(window, kNotice, "game.test", buffer, sizeof buffer);
  ASSERT_NE(task, 0u);
  ASSERT_TRUE(pumpUntil([&] { return !notices.empty(); }));
  EXPECT_EQ(notices[0].socket, task);
  EXPECT_EQ(notices[0].error, 0);
  auto* entry = reinterpret_cast<hostent*>(buffer);
  EXPECT_STREQ(entry->h_name, "game.test");
  ASSERT_NE(entry->h_addr_list[0], nullptr);
  ASSERT_NE(entry->h_addr_list[1], nullptr);
  EXPECT_EQ(entry->h_addr_list[2], nullptr);
  uint32_t first;
  std::memcpy(&first, entry->h_addr_list[0], 4);
  EXPECT_EQ(first, htonl(0x7F000001));
  // Each address must lie inside the caller's buffer; that is what lets the entry be used without
  // any other storage. The loop ends at the null entry checked above.
  for (char** p = entry->h_addr_list; *p; ++p) {
    EXPECT_GE(*p, buffer);
    EXPECT_LT(*p, buffer + sizeof buffer);
  }

  notices.clear();
  char small[16];
  task = asyncGetHostByName(window, kNotice, "game.test", small, sizeof small);
  ASSERT_TRUE(pumpUntil([&] { return !notices.empty(); }));
  EXPECT_EQ(notices[0].error, WSAENOBUFS);
  EXPECT_GT(notices[0].event, sizeof small) << "the low word tells the length needed";

  notices.clear();
  // An unknown name still yields a task: the failure comes in the notice and not from the call.
  ASSERT_TRUE(asyncGetHostByName(window, kNotice, "missing.test", buffer, sizeof buffer));
  ASSERT_TRUE(pumpUntil([&] { return !notices.empty(); }));
  EXPECT_EQ(notices[0].error, WSAHOST_NOT_FOUND);
  setResolver(previous);
}

TEST_F(AsyncSockets, ACancelledLookupPostsNothingAndLeavesTheBufferAlone) {
  // Holds the resolver back until release.set_value(), so the cancel below comes before the lookup
  // can have an answer. A shared_future is used because the lambda that captures it may be copied.
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  Resolver previous = setResolver([released](const std::string&, std::vector<uint32_t>& out) {
    released.wait();
    out = {htonl(0x7F000001)};
    return 0;
  });
  char buffer[1024];
  // A known pattern, so that a write at the start of the buffer by the cancelled lookup would
  // show.
  std::memset(buffer, 0x5A, sizeof buffer);
  AsyncTask task = asyncGetHostByName(window, kNotice, "slow.test", buffer, sizeof buffer);
  ASSERT_NE(task, 0u);
  EXPECT_EQ(cancelAsyncRequest(task), 0);
  // Lets the resolver finish after the cancel; the pumping that follows gives a wrongly posted
  // notice time to arrive.
  release.set_value();
  pumpUntil([] { return false; }, 200);
  EXPECT_TRUE(notices.empty());
  EXPECT_EQ(buffer[0], 0x5A);
  EXPECT_EQ(cancelAsyncRequest(task), SOCKET_ERROR) << "a task can be cancelled once";
  setResolver(previous);
}

}  // namespace

// The owner makes its notices inside its own waits: a notice must end a wait
// that has no time limit, whichever kind of wait the owner sleeps in. A
// watchdog ends the wait after a generous bound so a missed notice fails the
// test instead of hanging it.
class AsyncSocketsWhileAsleep : public AsyncSockets {
 protected:
  // Differs from kNotice, so a test sees from the message number whether the notice or the
  // watchdog woke it.
  static constexpr UINT kWatchdog = WM_USER + 99;

  // Runs `act` on another thread once the owner is (about to be) asleep.
  void fromElsewhere(std::function<void()> act) {
    helper_ = std::thread([this, act = std::move(act)] {
      act();
      if (stop_.get_future().wait_for(std::chrono::seconds(5)) == std::future_status::timeout) {
        EXPECT_TRUE(postMessage(window, kWatchdog, 0, 0)) << "the watchdog's message";
        // A wait on handles may be sleeping on the event, so it is set as well as the message
        // being posted.
        if (event) setEvent(event);
      }
    });
  }
  void TearDown() override {
    // The order matters: the stop ends the helper's five-second wait at once, and the join must
    // come before the event is closed and the window destroyed, because the helper uses both.
    stop_.set_value();
    if (helper_.joinable()) helper_.join();
    if (event) closeHandle(event);
    AsyncSockets::TearDown();
  }

  // Null unless a test creates it, which must happen before fromElsewhere since the helper reads
  // it. TearDown closes it.
  HANDLE event = nullptr;

 private:
  // A promise gives out its future once, so a test can call fromElsewhere only once.
  std::promise<void> stop_;
  std::thread helper_;
};

TEST_F(AsyncSocketsWhileAsleep, ANoticeEndsABlockingGet) {
  Listener listener;
  // Without FD_CONNECT and FD_WRITE in the mask, the first notice can only come from what the
  // helper sends.
  SOCKET client = connectedClient(listener, FD_READ | FD_CLOSE);
  SOCKET server = acceptConnection(listener.socket, nullptr, nullptr);
  ASSERT_NE(server, INVALID_SOCKET);
  fromElsewhere([&] { EXPECT_EQ(sendBytes(server, "ping", 4, 0), 4); });
  MSG msg;
  ASSERT_GT(getMessage(&msg, window, 0, 0), 0);
  EXPECT_EQ(msg.message, kNotice);
  EXPECT_EQ(loWord(static_cast<uintptr_t>(msg.lParam)), FD_READ);
  closeSocket(server);
  closeSocket(client);
}

TEST_F(AsyncSocketsWhileAsleep, ANoticeEndsAWaitOnHandlesAndMessages) {
  Listener listener;
  SOCKET client = connectedClient(listener, FD_READ | FD_CLOSE);
  SOCKET server = acceptConnection(listener.socket, nullptr, nullptr);
  ASSERT_NE(server, INVALID_SOCKET);
  event = createEvent(true, false);
  fromElsewhere([&] { EXPECT_EQ(sendBytes(server, "ping", 4, 0), 4); });
  // With one handle, WAIT_OBJECT_0 stands for the event and WAIT_OBJECT_0 + 1 for a message. The
  // watchdog posts a message too, so the number is checked below.
  EXPECT_EQ(msgWaitForMultipleObjects(1, &event, INFINITE), WAIT_OBJECT_0 + 1) << "the message, not the watchdog";
  MSG msg;
  ASSERT_TRUE(peekMessage(&msg, window, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, kNotice);
  closeSocket(server);
  closeSocket(client);
}

TEST_F(AsyncSocketsWhileAsleep, SocketsSelectedFromAnotherThreadReachTheSleepingOwner) {
  Listener listener;
  SOCKET client = createSocket(AF_INET, SOCK_STREAM, 0);
  // Both the selection and the connect run on the helper thread, while the window belongs to the
  // thread that sleeps in getMessage.
  fromElsewhere([&] {
    EXPECT_EQ(asyncSelect(client, window, kNotice, FD_CONNECT), 0);
    sockaddr_in to = loopback(listener.port);
    connectSocket(client, asAddress(to), sizeof to);
  });
  MSG msg;
  ASSERT_GT(getMessage(&msg, window, 0, 0), 0);
  EXPECT_EQ(msg.message, kNotice);
  EXPECT_EQ(loWord(static_cast<uintptr_t>(msg.lParam)), FD_CONNECT);
  closeSocket(client);
}
