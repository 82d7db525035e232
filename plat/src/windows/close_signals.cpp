// SIGINT and SIGTERM become WM_CLOSE, then WM_QUIT; a second signal ends at once.

#include "plat/close_signals.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "plat/display.h"
#include "plat/queue.h"
#include "plat/trace.h"
#include "plat/window.h"

namespace plat {
namespace {

int wakeFds[2] = {-1, -1};
std::atomic<int> signalsSeen{0};
std::atomic<int> lastSignal{0};
std::atomic<DWORD> graceMs{kCloseSignalGraceMs};

// Only what is safe in a signal handler: count, remember, write one byte.
void onSignal(int signal) {
  lastSignal = signal;
  const int seen = ++signalsSeen;
  if (seen >= 3) _exit(128 + signal);
  const char what = seen == 1 ? 'c' : 'q';
  const int saved = errno;
  (void)!write(wakeFds[1], &what, 1);
  errno = saved;
}

// Waits up to timeoutMs for the next byte from the handler; 0 on time-out.
char nextSignal(int timeoutMs) {
  pollfd p{wakeFds[0], POLLIN, 0};
  for (;;) {
    const int ready = poll(&p, 1, timeoutMs);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return 0;
    char what = 0;
    if (read(wakeFds[0], &what, 1) == 1) return what;
    if (errno != EINTR && errno != EAGAIN) return 0;
  }
}

[[noreturn]] void endNow() {
  // The screen goes back first; neither step may hold the exit up for long.
  restoreDisplayMode();
  activeDisplayBackend().shutdown(500);
  _exit(128 + lastSignal.load());
}

void watch() {
  for (;;) {
    const char first = nextSignal(-1);
    if (first == 'q') endNow();
    if (first != 'c') continue;
    debugTracef("plat: signal %d: closing the windows", lastSignal.load());
    std::set<ThreadId> owners;
    std::vector<HWND> windows;
    enumWindows([&](HWND hwnd) {
      windows.push_back(hwnd);
      return true;
    });
    for (HWND hwnd : windows) {
      if (const ThreadId owner = getWindowThreadId(hwnd)) owners.insert(owner);
      // A window gone meanwhile needs no closing.
      (void)postMessage(hwnd, WM_CLOSE, 0, 0);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(graceMs.load());
    for (;;) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
      if (left <= 0) break;
      if (nextSignal(static_cast<int>(left)) == 'q') endNow();
    }
    debugTracef("plat: still running %u ms after the signal: quitting", graceMs.load());
    for (ThreadId owner : owners) (void)postThreadMessage(owner, WM_QUIT, 0, 0);
    // A later signal ends the process at once.
    while (nextSignal(-1) != 'q') {
    }
    endNow();
  }
}

}  // namespace

void installCloseSignals() {
  static std::once_flag once;
  std::call_once(once, [] {
    if (pipe2(wakeFds, O_CLOEXEC | O_NONBLOCK) != 0) {
      debugTracef("plat: no pipe for the signal handlers: %d", errno);
      return;
    }
    // The reading end waits in poll; only the handler's end must never block.
    fcntl(wakeFds[0], F_SETFL, fcntl(wakeFds[0], F_GETFL) & ~O_NONBLOCK);
    std::thread(watch).detach();
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
  });
}

void setCloseSignalGrace(DWORD ms) { graceMs = ms; }

}  // namespace plat
