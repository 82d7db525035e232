#pragma once
// Threads: ids, start, timed join, detach after a time-out.
//
// Nothing is ever cancelled: a thread that does not stop in time is
// abandoned (detached, marked and reported through the trace sink) and keeps
// running until it returns by itself; its handle still tells when that
// happens. A thread handle is a waitable HANDLE (plat/sync.h) that becomes
// signalled at the very end of the thread, after its body has returned.

#include <functional>

#include "plat/sync.h"
#include "plat/types.h"

namespace plat {

// The calling thread's id: non-zero, 32 bits, given out on first use and
// never reused within the process. Threads started by startThread have theirs
// before their body runs.
ThreadId currentThreadId();

// Exit code reported while a thread runs.
constexpr DWORD STILL_ACTIVE = 259;
// Exit code of a thread whose body let an exception escape.
constexpr DWORD THREAD_EXIT_EXCEPTION = 0xFFFFFFFF;

using ThreadProc = DWORD (*)(void* argument);

// A started thread: its handle (close it with closeHandle) and its id, known
// before the thread runs any user code.
struct StartedThread {
  HANDLE handle = nullptr;
  ThreadId id = 0;
  explicit operator bool() const { return handle != nullptr; }
};

// Starts a thread running proc(argument) (or body()); the result is the
// thread's exit code. An exception escaping the body is caught, traced and
// gives THREAD_EXIT_EXCEPTION. Empty result (null handle) when no thread could
// be made.
[[nodiscard]] StartedThread startThread(ThreadProc proc, void* argument);
[[nodiscard]] StartedThread startThread(std::function<DWORD()> body);

// Waits up to timeoutMs (INFINITE allowed) for the thread to end; true when it has.
[[nodiscard]] bool joinThread(HANDLE thread, DWORD timeoutMs);

// Waits up to timeoutMs; when the thread has not ended by then it is abandoned
// (see abandonThread) and false is returned. `who` names the caller in the report.
bool joinOrAbandonThread(HANDLE thread, DWORD timeoutMs, const char* who);

// Marks a running thread abandoned and reports it through the trace sink; it
// is not stopped. Its handle stays valid and is signalled when it really ends.
void abandonThread(HANDLE thread, const char* who);

// True once the thread's body has returned (false for an invalid handle).
bool threadHasEnded(HANDLE thread);
// True when the thread was abandoned (whether or not it has ended since).
bool threadWasAbandoned(HANDLE thread);
// The exit code, STILL_ACTIVE while running; false for an invalid handle.
bool threadExitCode(HANDLE thread, DWORD* exitCode);
// The thread's id, 0 for an invalid handle.
ThreadId threadIdOf(HANDLE thread);

// Priorities are best effort: accepted and remembered, not applied (normal
// Linux threads have one scheduling class). Always true for a live handle.
constexpr int THREAD_PRIORITY_LOWEST = -2;
constexpr int THREAD_PRIORITY_BELOW_NORMAL = -1;
constexpr int THREAD_PRIORITY_NORMAL = 0;
constexpr int THREAD_PRIORITY_ABOVE_NORMAL = 1;
constexpr int THREAD_PRIORITY_HIGHEST = 2;
bool setThreadPriority(HANDLE thread, int priority);

// Sleeps the calling thread; 0 yields. INFINITE sleeps for ever.
void sleepMilliseconds(DWORD milliseconds);

}  // namespace plat
