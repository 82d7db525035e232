#pragma once
// Message queues: one per thread, made on first use by that thread.
//
// Order of retrieval (get and peek): messages sent from other threads are
// handled first (they never show up as a MSG); then posted and input messages
// in the order they came; then WM_QUIT once postQuitMessage was called; then
// WM_PAINT for a window of this thread with an invalid region; then WM_TIMER
// for a due timer. WM_PAINT and WM_TIMER are made when asked for, never
// queued, so at most one WM_TIMER is pending per timer and they only appear
// while the queue is otherwise empty. Each get/peek also presents the
// thread's dirty windows and lets the display backend turn events into input.
//
// Threads: every call here is thread-safe. No plat lock is held while a window
// procedure or timer procedure runs, and nothing here is noexcept: an
// exception raised by user code leaves the call that ran it (dispatchMessage,
// a same-thread sendMessage, or the get/peek/wait that handled a message sent
// from another thread) and reaches the caller's handler.

#include <cstddef>
#include <cstdint>

#include "plat/messages.h"
#include "plat/sync.h"
#include "plat/types.h"

namespace plat {

// peek flags.
constexpr UINT PM_NOREMOVE = 0x0000;
constexpr UINT PM_REMOVE = 0x0001;
constexpr UINT PM_NOYIELD = 0x0002;  // accepted, no effect

// sendMessageTimeout flags.
constexpr UINT SMTO_NORMAL = 0x0000;
constexpr UINT SMTO_BLOCK = 0x0001;        // do not handle messages sent to the caller while waiting
constexpr UINT SMTO_ABORTIFHUNG = 0x0002;  // fail at once when the owner looks hung (isHungWindow)
constexpr DWORD kHungThresholdMs = 5000;

// A hwnd filter for peek/get that takes only messages posted to the thread (hwnd null).
inline HWND threadMessagesOnly() { return reinterpret_cast<HWND>(static_cast<intptr_t>(-1)); }

// Most posted messages one queue holds; a post beyond that fails.
constexpr size_t kQueueLimit = 10000;

// Makes the calling thread's queue now (get/peek/post make it anyway). A thread
// that hands its id to others should call it first, so posts are not refused.
void ensureMessageQueue();

// Posts to the queue of the window's owner thread; hwnd null posts to the
// calling thread. False for a stale window or a full queue.
[[nodiscard]] BOOL postMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// Posts a message with hwnd null to the thread's queue. False when that thread
// has no queue (never made one, or ended) or the queue is full.
[[nodiscard]] BOOL postThreadMessage(ThreadId thread, UINT message, WPARAM wParam, LPARAM lParam);

// Asks the calling thread's pump to end: WM_QUIT with wParam exitCode comes
// after the posted messages already queued.
void postQuitMessage(int exitCode);

// Blocks until a message in [filterMin, filterMax] (0, 0: all) for hwnd
// (null: any window of the thread and thread messages) is there, handling sent
// messages meanwhile. Returns 0 for WM_QUIT, -1 for a stale hwnd filter, else 1.
BOOL getMessage(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax);

// Like getMessage without waiting: true when a message was found (removed
// with PM_REMOVE). WM_QUIT is returned whatever the range.
BOOL peekMessage(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags);

// Waits up to timeoutMs (0xFFFFFFFF: no limit) until a message can be
// retrieved, handling sent messages meanwhile; it also returns as soon as it
// has handled a message sent from another thread, so a loop that checks a
// condition between waits sees what the send changed at once. True when a
// message is there; false on time-out, after a send with nothing there, or
// when wakeThread woke it with nothing there.
bool waitForMessage(DWORD timeoutMs);

// Waits until one of the objects is signalled (returns WAIT_OBJECT_0 + its
// index, the lowest one first, taking it as waitForMultipleObjects does), a
// message can be retrieved (WAIT_OBJECT_0 + count), or timeoutMs passes
// (WAIT_TIMEOUT). Messages sent to the thread are handled meanwhile. Unlike a
// "new input only" wait, a message that was already queued counts. At most
// MAXIMUM_WAIT_OBJECTS - 1 objects; WAIT_FAILED for a bad count or handle.
DWORD msgWaitForMultipleObjects(DWORD count, const HANDLE* handles, DWORD timeoutMs);

// Wakes the thread's get/wait so that it looks again (for waits combined with
// other sources: a wait that also watches an event calls it when the event is set).
void wakeThread(ThreadId thread);

// Calls the window procedure for msg (or, for a WM_TIMER of a timer with a
// procedure, that procedure) and returns its result. One message per call.
LRESULT dispatchMessage(const MSG* msg);

// Posts WM_CHAR for a WM_KEYDOWN of one of the keys that type a character but
// make no text: Esc (27), Enter (13), Backspace (8), Tab (9); every other
// character comes from text input (see input.h), so none comes twice. The
// WM_CHAR keeps the key's lParam (bit 31 clear on press) and input state and
// comes before anything queued behind the key. True when a WM_CHAR was made.
BOOL translateMessage(const MSG* msg);

// Same thread: calls the procedure directly. Another thread: queues the
// message for the owner and blocks until the owner handled it, handling
// messages sent to the caller meanwhile. 0 for a stale window, or when the
// owner thread ends first. When the owner's procedure raises, the exception
// leaves the owner's pump and the sender gets 0.
LRESULT sendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// sendMessage with a limit: false when timeoutMs passed (the message is then
// dropped if the owner has not started it), the owner looks hung (with
// SMTO_ABORTIFHUNG), or the window is stale. *result gets the answer when true.
[[nodiscard]] BOOL sendMessageTimeout(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT flags, DWORD timeoutMs,
                        LRESULT* result);

// True when the window's owner thread has neither waited in nor looked at its
// queue for kHungThresholdMs (what SMTO_ABORTIFHUNG refuses). False for a stale window.
bool isHungWindow(HWND hwnd);

// True while the calling thread handles a message sent from another thread.
bool inSendMessage();

// The time stamped on the last message retrieved by this thread.
DWORD getMessageTime();

}  // namespace plat
