#pragma once
// Internal state of the window system: queues, windows, classes, timers.
//
// One lock guards all of it (WindowSystem::lock). It is never held while user
// code runs (window procedures, timer procedures, visitors), so a procedure
// may call back into any plat function. Wakes of waiting threads are made
// after it is released (see WakeDeferringMutex).

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "plat/queue.h"
#include "plat/sync.h"
#include "plat/types.h"
#include "plat/window.h"
#include "threads/parker.h"
#include "threads/wake_deferring_mutex.h"
#include "windows/queue_wait_source.h"

namespace plat::detail {

class MessageQueue;

// A message sent from one thread to a window of another, waiting for its owner.
struct SentMessage {
  enum class State { queued, running, done, abandoned };
  HWND hwnd = nullptr;
  UINT message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  // When set, the owner runs this instead of the window procedure (work that
  // must happen on the owner thread, such as destroying its windows).
  std::function<LRESULT()> task;
  std::shared_ptr<MessageQueue> sender;
  State state = State::queued;
  LRESULT result = 0;
};

struct TimerRecord {
  HWND hwnd = nullptr;  // null: thread timer
  uintptr_t id = 0;
  DWORD interval = 0;
  DWORD due = 0;  // tickCount at which it fires, compared wrap-safe
  TIMERPROC proc = nullptr;
};

class MessageQueue {
 public:
  explicit MessageQueue(ThreadId owner);
  ~MessageQueue();

  // Wakes the owner wherever it waits (lock held; the wake is made once the
  // lock is released).
  void notify();
  // Owner, lock held by `lock`: sleeps without the lock until notified, or
  // until the deadline (null: no limit). May return early; callers look again.
  // With watchSource the sleep also ends when the wait source is readable,
  // and says so: the caller then collects from it.
  bool sleep(std::unique_lock<WakeDeferringMutex>& lock, const std::chrono::steady_clock::time_point* deadline,
             bool watchSource = false);
  // The event set by notify, made on first use (lock held); for waits that
  // watch other objects too.
  HANDLE wakeEvent();

  const ThreadId thread;
  std::deque<MSG> posted;
  std::deque<std::shared_ptr<SentMessage>> incoming;
  std::vector<TimerRecord> timers;
  std::shared_ptr<QueueWaitSource> waitSource;  // the thread's asynchronous sockets, if any
  bool quitPending = false;
  int quitCode = 0;
  bool ended = false;
  bool wakeRequested = false;
  bool waiting = false;    // blocked in a pump wait or a send
  DWORD lastPumpTick = 0;  // last time the thread looked at its queue (coarse clock)
  DWORD lastMessageTime = 0;

 private:
  const std::shared_ptr<Parker> parker_;  // the owner thread's
  bool parked_ = false;                   // the owner sleeps in sleep()
  bool unparkHeld_ = false;               // a wake for that sleep is on its way
  HANDLE event_ = nullptr;
};

struct ClassRecord {
  WindowClass info;
  int windows = 0;
};

struct Framebuffer;

// One scroll bar of a window (SB_HORZ or SB_VERT); shown while the style bit is set.
struct ScrollBarState {
  int min = 0;
  int max = 100;
  UINT page = 0;
  int pos = 0;
  int trackPos = 0;
  bool disabled = false;  // kept visible but greyed (SIF_DISABLENOSCROLL)
  bool tracking = false;  // the thumb is being dragged
};

struct WindowRecord {
  HWND handle = nullptr;
  std::shared_ptr<ClassRecord> windowClass;
  ThreadId owner = 0;
  HWND parent = nullptr;        // children only
  std::vector<HWND> children;   // creation order; the last is on top
  std::string title;
  DWORD style = 0;
  DWORD exStyle = 0;
  LONG_PTR id = 0;
  HINSTANCE instance = nullptr;
  RECT rect;  // the whole window (frame included); children: parent client coordinates; top-level: screen
  WNDPROC proc = nullptr;
  LONG_PTR userData = 0;
  std::vector<LONG_PTR> extra;
  bool visible = false;
  bool enabled = true;
  bool minimized = false;
  bool destroying = false;
  bool invalid = false;
  bool eraseNeeded = false;
  RECT invalidBox;  // client coordinates, bounding box
  bool dirty = false;  // drawn since the last present (top-level only)
  std::shared_ptr<Framebuffer> framebuffer;  // top-level only: the whole window, frame included
  ScrollBarState scrollBars[2];              // SB_HORZ, SB_VERT
  SIZE reportedClient{-1, -1};               // the client size WM_SIZE last told
  HICON icon = nullptr;                      // WM_SETICON's big icon (else the class icon)
  HICON smallIcon = nullptr;
};

class WindowSystem {
 public:
  static WindowSystem& instance();

  WakeDeferringMutex lock;
  std::map<uintptr_t, std::shared_ptr<WindowRecord>> windows;  // ordered by creation
  std::map<std::string, std::shared_ptr<ClassRecord>> classes;  // key: lower-case name
  std::unordered_map<ThreadId, std::shared_ptr<MessageQueue>> queues;
  std::vector<HWND> topLevels;  // creation order; the last is on top
  uintptr_t nextHandle = 0x10000;
  uintptr_t nextThreadTimerId = 0x1000;
  ATOM nextAtom = 0xC000;
  HWND focus = nullptr;
  HWND active = nullptr;
  HWND capture = nullptr;
  std::atomic<bool> anyDirty{false};  // some top-level window waits to be presented
  POINT cursor;            // screen coordinates, as input left it
  bool keyDown[256] = {};  // as input left it
  bool keyToggled[256] = {};  // flipped by each press (Caps Lock's light)

  // The following need `lock` held.
  WindowRecord* find(HWND hwnd);
  std::shared_ptr<MessageQueue> queueOf(ThreadId thread);
  // The top-level ancestor (or the window itself).
  WindowRecord* topLevelOf(WindowRecord* window);
  // The window and every ancestor are visible.
  bool visibleChain(WindowRecord* window);
  // hwnd is window or one of its descendants.
  bool isSelfOrDescendant(HWND ancestor, HWND hwnd);
  // The window that takes keys now: the focus, else the active window (enabled), or null.
  HWND keyTarget();
  // Offset of the window's client (0, 0) in screen coordinates.
  POINT screenOrigin(WindowRecord* window);
  // The window's client (0, 0), and its frame's (0, 0), in its top-level
  // window's framebuffer (whose (0, 0) is the top-level frame's corner).
  POINT clientOriginInTopLevel(WindowRecord* window);
  POINT windowOriginInTopLevel(WindowRecord* window);

 private:
  WindowSystem() = default;
};

// The calling thread's queue, made on first use (takes the lock itself).
// The reference stays valid for the life of the thread.
const std::shared_ptr<MessageQueue>& currentQueue();

// Calls the window's procedure directly (no lock held); 0 for a stale window.
LRESULT callProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// Runs a sent message on the receiving thread and wakes its sender. The
// exception of a raising procedure is passed on after the sender was woken.
void handleSentMessage(const std::shared_ptr<SentMessage>& sent);

// Runs task on the thread that owns hwnd: directly when that is the calling
// thread, otherwise as a sent message (blocking). Returns 0 for a stale window.
LRESULT runOnOwnerThread(HWND hwnd, const std::function<LRESULT()>& task);

// Runs task on the owner thread of hwnd like sendMessageTimeout sends: false
// when the window is stale, the owner looks hung (SMTO_ABORTIFHUNG) or did not
// start the task within timeoutMs. The task is kept by the request, so what it
// captures stays alive even when the owner runs it after the caller gave up.
bool sendTaskTimeout(HWND hwnd, const std::function<LRESULT()>& task, UINT flags, DWORD timeoutMs, LRESULT* result);

// Removes a window and its descendants without any message (lock held): for
// windows whose thread ended, or children that could not be destroyed.
void dropWindowSilently(WindowSystem& system, HWND hwnd);

// Drops everything posted for a window and its timers (lock held).
void forgetWindowMessages(WindowSystem& system, HWND hwnd, ThreadId owner);

// Makes, sizes or drops a top-level window's framebuffer (lock held).
void resizeFramebuffer(WindowRecord& window);

// Adds rect (client coordinates; null: all) to the window's invalid box and
// to the children beneath it: unless the window clips its children
// (ChildRule::unlessClipped), always, or never (lock held).
enum class ChildRule { unlessClipped, always, never };
void invalidateLocked(WindowSystem& system, WindowRecord& window, const RECT* rect, bool erase,
                      ChildRule children = ChildRule::unlessClipped);

// Thicknesses of the frame around the client area (left, top, right, bottom):
// border, caption, client edge and shown scroll bars, by the window's styles.
RECT nonClientInsets(const WindowRecord& window);
// The client area in the window's own frame coordinates, and its size.
RECT clientAreaInWindow(const WindowRecord& window);
SIZE clientSizeOf(const WindowRecord& window);

// Sends WM_SIZE (SIZE_RESTORED, the client size) when the client size differs
// from the one WM_SIZE last told; minimised windows are left alone.
void sendSizeIfChanged(HWND hwnd);

// Posts an input message that carries the input state (see input.h).
bool postInputMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, DWORD inputState);

// Keyboard input waits in its thread's queue addressed to "the focus": a
// posted key carries this bit in MSG::inputState (never seen outside the
// queue), and get and peek give it to the thread's key target of the moment
// they read it, as a keyboard's input queue does. hwnd holds the target at
// the time of input, which takes the key when the focus has left the thread.
constexpr DWORD kKeyToFocusAtRead = 0x80000000u;

// Runs task on the thread of the queue without waiting for it (the task is
// served like a sent message, inside that thread's next get, peek or wait).
// For callers that must never block on another thread, such as a display
// backend's event thread. False when the thread has no queue.
bool postTaskToThread(ThreadId thread, std::function<void()> task);

// Tells a window something without waiting for another thread: from its own
// thread a plain send; from another, handled by its owner in its next get,
// peek or wait, while the caller goes on. For activation and focus changes,
// which a thread makes while others may be waiting for it.
void sendNotifyMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// The deepest visible, enabled window at a screen point, within topLevel
// (null: every top-level window, topmost first). Takes the lock.
HWND windowFromPointWithin(POINT screenPoint, HWND topLevel);

// Palette messages, on a palette (8-bit) screen only: WM_QUERYNEWPALETTE to a
// window being activated, and WM_PALETTECHANGED (wParam the window that
// realised its palette) to every top-level window after the system palette
// changed: same thread directly, other threads without waiting.
void sendQueryNewPalette(HWND hwnd);
void broadcastPaletteChanged(HWND changedBy);

// The title as stored, read without asking the window (for threads that must
// never wait for the window's owner, such as a display backend's).
std::string storedTitle(HWND hwnd);

// The key of a class name in the class table (lower case).
std::string classKey(const std::string& name);

// Wrap-safe: tick a is at or after tick b.
inline bool tickReached(DWORD now, DWORD due) { return static_cast<int32_t>(now - due) >= 0; }

inline HWND handleFromValue(uintptr_t value) { return reinterpret_cast<HWND>(value); }
inline uintptr_t valueFromHandle(HWND hwnd) { return reinterpret_cast<uintptr_t>(hwnd); }

}  // namespace plat::detail
