#include "game/core/ClientDLL.h"

#include <cctype>
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "game/core/ClientDLLstartRecord.h"
#include "game/core/EntryPoints.h"
#include "game/core/GameThread.h"
#include "game/core/GameThreadState.h"
#include "plat/clock.h"
#include "plat/messages.h"
#include "plat/queue.h"
#include "plat/sync.h"
#include "plat/thread.h"

namespace {
constexpr size_t kNicknameCopy = 64;

bool started = false;
plat::HANDLE gameThread = nullptr;
plat::ThreadId gameThreadId = 0;
// A thread ClientDLLstop left running after its time-out; it still uses the
// library's globals, so no new game may start before it has ended.
plat::HANDLE abandonedThread = nullptr;
uint32_t stopTimeoutMs = 30000;
constexpr uint32_t kQueueReadyWaitMs = 10000;
plat::HANDLE queueReady = nullptr;

ClientDLLstartRecord startRecord;

bool abandonedStillRunning() {
  if (!abandonedThread) return false;
  if (!plat::threadHasEnded(abandonedThread)) return true;
  plat::closeHandle(abandonedThread);
  abandonedThread = nullptr;
  return false;
}

// Waits for the thread to end while serving messages it sends to this
// thread's windows (a message box of the game disables the parent window
// with a send), so a stop during such a send does not stall until the limit.
bool joinServingSends(plat::HANDLE thread, uint32_t timeoutMs) {
  const uint32_t start = plat::tickCount();
  for (;;) {
    if (plat::joinThread(thread, 10)) return true;
    if (plat::tickCount() - start >= timeoutMs) return false;
    plat::waitForMessage(0);
  }
}

// Copies at most 64 characters, keeps 12, drops trailing white space.
void cutNickname(const char* nickname, char* out) {
  char copy[kNicknameCopy + 1];
  size_t n = strnlen(nickname, kNicknameCopy);
  std::memcpy(copy, nickname, n);
  copy[n] = '\0';
  if (n > ClientDLLstartRecord::kMaxNickname) n = ClientDLLstartRecord::kMaxNickname;
  copy[n] = '\0';
  while (n > 0 && std::isspace(static_cast<unsigned char>(copy[n - 1]))) copy[--n] = '\0';
  std::memcpy(out, copy, n + 1);
}

int startGame(plat::HINSTANCE instance, plat::HWND parent, int32_t left, int32_t top, int32_t right, int32_t bottom,
              const void* loginData, int32_t loginDataLength, const char* nickname,
              ShellTransformValueProc transformValue, ShellQueryValueProc queryValue) {
  if (started || abandonedStillRunning() || queryValue == nullptr) return 0;

  const char* age = queryValue("age");
  if (age == nullptr) return 0;
  // strtol reads what atoi would, and saturates instead of overflowing.
  uint8_t adult = std::strtol(age, nullptr, 10) >= 18 ? 1 : 0;

  const char* userIdText = queryValue("userid");
  if (userIdText == nullptr) return 0;
  auto userId = static_cast<uint32_t>(std::strtoul(userIdText, nullptr, 10));

  char cut[kNicknameCopy + 1];
  cutNickname(nickname ? nickname : "", cut);
  if (cut[0] == '\0') return 0;

  ClientDLLstartRecord& record = startRecord;
  record = ClientDLLstartRecord{};
  record.instance = instance;
  record.parent = parent;
  record.left = left;
  record.top = top;
  record.right = right;
  record.bottom = bottom;
  if (loginData != nullptr && loginDataLength > 0) {
    // Longer data is cut so that the zero byte after it still fits.
    size_t n = static_cast<size_t>(loginDataLength);
    if (n > ClientDLLstartRecord::kLoginDataSize - 1) n = ClientDLLstartRecord::kLoginDataSize - 1;
    std::memcpy(record.loginData, loginData, n);
    record.loginData[n] = 0;
    record.loginDataLength = static_cast<int32_t>(n);
  }
  std::memcpy(record.nickname, cut, std::strlen(cut) + 1);
  record.userId = userId;
  record.adult = adult;
  record.transformValue = transformValue;
  record.queryValue = queryValue;

  if (!queueReady) queueReady = plat::createEvent(true, false);
  if (queueReady) plat::resetEvent(queueReady);
  plat::StartedThread thread = plat::startThread(&ClientDLLthread, instance);
  if (!thread) return 0;
  // The id goes out only once the thread can receive posts.
  if (queueReady) {
    plat::HANDLE waits[2] = {queueReady, thread.handle};
    plat::waitForMultipleObjects(2, waits, false, kQueueReadyWaitMs);
  }
  gameThread = thread.handle;
  gameThreadId = thread.id;
  started = true;
  return static_cast<int>(thread.id);
}

void stopGame() {
  if (!started) return;
  plat::DWORD exitCode = 0;
  if (gameThread && plat::threadExitCode(gameThread, &exitCode) && exitCode == plat::STILL_ACTIVE) {
    // A thread that ended meanwhile has no queue; the join below finds it ended.
    (void)plat::postThreadMessage(gameThreadId, plat::WM_QUIT, 0, 0);
  }
  if (gameThread) {
    // No forced termination: a thread that does not stop in time is left to
    // end by itself and reported; the next start waits for it.
    if (joinServingSends(gameThread, stopTimeoutMs)) {
      plat::closeHandle(gameThread);
    } else {
      plat::abandonThread(gameThread, "Zantor game thread");
      abandonedThread = gameThread;
    }
  }
  gameThread = nullptr;
  gameThreadId = 0;
  started = false;
  startRecord = ClientDLLstartRecord{};
}
}  // namespace

ClientDLLstartRecord& xStartRecord() { return startRecord; }

GameThreadState& xGameThread() {
  static GameThreadState state;
  return state;
}

void xGameThreadQueueReady() {
  if (queueReady) plat::setEvent(queueReady);
}

void xSetStopTimeout(uint32_t milliseconds) { stopTimeoutMs = milliseconds; }

bool xAbandonedThreadRunning() { return abandonedStillRunning(); }

extern "C" int ClientDLLstart(plat::HINSTANCE instance, plat::HWND parent, int32_t left, int32_t top, int32_t right,
                              int32_t bottom, const void* loginData, int32_t loginDataLength, const char* nickname,
                              ShellTransformValueProc transformValue, ShellQueryValueProc queryValue) {
  try {
    return startGame(instance, parent, left, top, right, bottom, loginData, loginDataLength, nickname,
                     transformValue, queryValue);
  } catch (...) {
    return 0;
  }
}

extern "C" void ClientDLLstop() {
  try {
    stopGame();
  } catch (...) {
  }
}
