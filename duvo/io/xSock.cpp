/*
 * Maps 16-bit handles to platform sockets and host lookups, and turns the platform's window
 * messages into calls of the owner's callback. One table holds both kinds of record as bare
 * integers, told apart by the tag each begins with. The first xSockStartup builds the table and
 * the window, and the xSockCleanup that brings the count back to 0 takes them down. A socket gets
 * its callback later, through xSockSelect, and may be notified many times, while a lookup brings
 * its callback along and gives up its handle at its one completion.
 */
#include "duvo/io/xSock.h"

#include <arpa/inet.h>

#include <cstdlib>
#include <cstring>

#include "duvo/core/xDEQList.h"
#include "duvo/core/xError.h"
#include "duvo/core/xErrorCodes.h"
#include "plat/messages.h"
#include "plat/queue.h"
#include "plat/window.h"

namespace {

// The tag must stay the first field, because tagOf reads the start of the record before its type
// is known.
struct xSockRecord {
  uint32_t tag = kSockRecordTag;
  xSockCallback callback = nullptr;
  long value = 0;
  void* user = nullptr;
  int family = 0;
  int type = 0;
  // Filled in by xSockCreate even when the caller passed 0, since xSockRecv and xSockSend choose
  // the platform call by it.
  int protocol = 0;
  plat::SOCKET socket = plat::INVALID_SOCKET;
};

struct xSockLookup {
  uint32_t tag = kSockLookupTag;
  xSockCallback callback = nullptr;
  long value = 0;
  void* user = nullptr;
  // The completion message carries this number as wParam. Cancelling sets it to 0, so a completion
  // already queued no longer matches.
  plat::AsyncTask task = 0;
};

constexpr const char* kClassName = "WSockNotifyClass";
constexpr const char* kWindowTitle = "QLT XSocket";
// Task numbers given to lookups the platform refused; far from the ids the
// platform hands out, so they never meet a real socket or task.
constexpr plat::AsyncTask kRefusedTaskBase = static_cast<plat::AsyncTask>(1) << (sizeof(plat::AsyncTask) * 8 - 2);

// Starts not yet matched by a cleanup. A first start that fails leaves it at 0.
int16_t useCount = 0;
// Above 0 only once the platform's sockets have started, which is how tearDown knows that a
// socketCleanup is due.
int16_t socketLimit = 0;
xDEQList* table = nullptr;
plat::HINSTANCE moduleInstance = nullptr;
plat::ATOM classAtom = 0;
plat::HWND notifyWindow = nullptr;
int16_t lastError = 0;
// Numbers the refused lookups so that two waiting at once differ: the first gets the base with 1,
// the second the base with 2.
plat::AsyncTask refusedTasks = 0;

// Empty data gives 0, which equals neither tag, so callers need no null check of their own.
uint32_t tagOf(uintptr_t data) { return data ? *reinterpret_cast<const uint32_t*>(data) : 0; }

// Every call that takes a socket handle starts here. A free handle, a negative one such as the -1
// of a failed create, or the handle of a lookup all give null.
xSockRecord* socketRecord(short handle) {
  if (!table || handle <= 0 || !table->IsInUse(handle)) return nullptr;
  uintptr_t data = table->GetDataItem(handle);
  return tagOf(data) == kSockRecordTag ? reinterpret_cast<xSockRecord*>(data) : nullptr;
}

// The range is checked before the cast: 65537 would otherwise be cut to 1 and reach the record of
// another owner.
xSockLookup* lookupRecord(int handle) {
  if (!table || handle <= 0 || handle > 0x7FFF || !table->IsInUse(static_cast<int16_t>(handle))) return nullptr;
  uintptr_t data = table->GetDataItem(static_cast<int16_t>(handle));
  return tagOf(data) == kSockLookupTag ? reinterpret_cast<xSockLookup*>(data) : nullptr;
}

// Frees memory only. The caller must already have closed the socket or cancelled the lookup.
void freeData(uintptr_t data) {
  if (tagOf(data) == kSockRecordTag) {
    delete reinterpret_cast<xSockRecord*>(data);
  } else if (tagOf(data) == kSockLookupTag) {
    delete reinterpret_cast<xSockLookup*>(data);
  }
}

// Reserves a handle for data, keeping handles inside the window's message range.
int16_t registerRecord(uintptr_t data) {
  int16_t handle = 0;
  // A raise from the table is turned into the result 0. The record still belongs to the caller
  // then, who deletes it.
  if (xGuard([&] { handle = table->ReserveRef(data, 0, 1); })) return 0;
  if (handle > static_cast<int16_t>(kSockLastMessage - plat::WM_USER)) {
    table->ReleaseRef(handle, 1);
    return 0;
  }
  return handle;
}

// The message number names the handle and wParam names the socket or task; the notice counts only
// when both lead to the same record. If handle 5 was closed and given to a new socket, an old
// notice for 5 still carries the old socket number and is dropped.
plat::LRESULT notifyProc(plat::HWND hwnd, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) {
  if (message < plat::WM_USER || message > kSockLastMessage || !table)
    return plat::defWindowProc(hwnd, message, wParam, lParam);
  int16_t handle = static_cast<int16_t>(message - plat::WM_USER);
  uintptr_t own = table->IsInUse(handle) ? table->GetDataItem(handle) : 0;
  uintptr_t socketFound = 0, lookupFound = 0;
  for (int16_t h = table->GetInUseHead(); h; h = table->GetNext(h)) {
    uintptr_t data = table->GetDataItem(h);
    if (tagOf(data) == kSockRecordTag && reinterpret_cast<xSockRecord*>(data)->socket == wParam) socketFound = data;
    if (tagOf(data) == kSockLookupTag && reinterpret_cast<xSockLookup*>(data)->task == wParam) lookupFound = data;
  }
  // A late notice for a handle that was closed and reused matches nothing.
  if (!own || (own != socketFound && own != lookupFound)) return 0;
  // The low word is the event and the next 16 bits are the error: 0x27330010 gives event 0x10 and
  // error 0x2733, which is 10035.
  auto event = static_cast<unsigned short>(plat::loWord(static_cast<uintptr_t>(lParam)));
  auto error = static_cast<unsigned short>(plat::loWord(static_cast<uintptr_t>(lParam) >> 16));
  if (own == lookupFound) {
    // The record goes before the callback runs, so nothing here touches it
    // after the callback (which may start the next lookup on the same handle).
    auto* lookup = reinterpret_cast<xSockLookup*>(own);
    xSockCallback callback = lookup->callback;
    long value = lookup->value;
    void* user = lookup->user;
    table->ReleaseRef(handle, 1);
    delete lookup;
    if (callback) callback(value, event, user, error);
    return 0;
  }
  // The callback may close the socket and free its record: copy what the call
  // needs and touch nothing afterwards.
  auto* record = reinterpret_cast<xSockRecord*>(own);
  xSockCallback callback = record->callback;
  long value = record->value;
  void* user = record->user;
  // A socket whose callback was set to null through xSockSelect drops its notices here.
  if (callback) callback(value, event, user, error);
  return 0;
}

// Each step checks whether its part exists, so this also undoes a start that failed halfway. The
// window goes first, so that no notice meets a table being emptied, and its class can be
// unregistered only after it. Owners of lookups still running get no callback.
void tearDown() {
  if (notifyWindow) plat::destroyWindow(notifyWindow);
  notifyWindow = nullptr;
  if (classAtom) plat::unregisterClass(kClassName, moduleInstance);
  classAtom = 0;
  if (table) {
    for (int16_t h = table->GetInUseHead(); h;) {
      // Read before the release, which takes h out of the list being walked.
      int16_t next = table->GetNext(h);
      uintptr_t data = table->GetDataItem(h);
      if (tagOf(data) == kSockRecordTag) {
        plat::closeSocket(reinterpret_cast<xSockRecord*>(data)->socket);
      } else if (tagOf(data) == kSockLookupTag) {
        plat::cancelAsyncRequest(reinterpret_cast<xSockLookup*>(data)->task);
      }
      freeData(data);
      table->ReleaseRef(h, 1);
      h = next;
    }
    delete table;
    table = nullptr;
  }
  if (socketLimit > 0) plat::socketCleanup();
}

}  // namespace

// Only the first start uses the arguments; later ones just raise the count. When the first fails,
// everything built so far is undone before the raise goes on, so no cleanup is owed.
void xSockStartup(plat::HINSTANCE instance, plat::WORD version, plat::WSADATA* data, short sockets) {
  if (useCount == 0) {
    lastError = 0;
    moduleInstance = instance;
    socketLimit = 0;
    int16_t code = xGuard([&] {
      plat::WSADATA local;
      int started = plat::socketStartup(version, data ? data : &local);
      if (started) xThrow(static_cast<int16_t>(started));
      // Held between 1 and 64: 0 becomes 1, 20 stays 20 and 100 becomes 64. It is set only after
      // the platform has started, because tearDown relies on that.
      socketLimit = sockets >= 64 ? 64 : (sockets > 0 ? sockets : 1);
      table = new xDEQList;
      if (!table) xThrow(ERR_NO_MEMORY);
      // Sized from the number asked for, not from the limit above: 20 gives 32, 100 gives 112, and
      // 0 or less gives 12.
      table->IDEQList(static_cast<int16_t>((sockets > 0 ? sockets : 0) + 12));
      plat::WindowClass windowClass;
      windowClass.windowProc = notifyProc;
      windowClass.instance = instance;
      windowClass.className = kClassName;
      // The class must exist before createWindow can ask for it by name.
      classAtom = plat::registerClass(windowClass);
      if (!classAtom) xThrow(ERR_NO_MEMORY);
      notifyWindow = plat::createWindow(0, kClassName, kWindowTitle, plat::WS_OVERLAPPEDWINDOW, plat::CW_USEDEFAULT,
                                        plat::CW_USEDEFAULT, plat::CW_USEDEFAULT, plat::CW_USEDEFAULT, nullptr, nullptr,
                                        instance, nullptr);
      if (!notifyWindow) xThrow(ERR_NO_MEMORY);
    });
    // The raise is caught and repeated so that tearDown can run in between.
    if (code) {
      tearDown();
      xThrow(code);
    }
  }
  ++useCount;
}

void xSockCleanup() {
  // A cleanup without a start is ignored, so the count cannot go below 0.
  if (useCount == 0) return;
  if (--useCount == 0) tearDown();
}

// The handle is reserved before the platform socket is made, so a full table never leaves a socket
// to close. Each failure undoes the earlier steps and leaves the same last error.
short xSockCreate(int family, int type, int protocol, int) {
  if (!table) {
    lastError = ERR_SOCK_NO_RECORD;
    return -1;
  }
  auto* record = new xSockRecord;
  if (!record) {
    lastError = ERR_SOCK_NO_RECORD;
    return -1;
  }
  record->family = family;
  record->type = type;
  // With protocol 0, SOCK_DGRAM is noted as UDP and any other type as TCP. The platform still gets
  // the caller's own value.
  record->protocol = protocol ? protocol : (type == SOCK_DGRAM ? IPPROTO_UDP : IPPROTO_TCP);
  int16_t handle = registerRecord(reinterpret_cast<uintptr_t>(record));
  if (!handle) {
    delete record;
    lastError = ERR_SOCK_NO_RECORD;
    return -1;
  }
  record->socket = plat::createSocket(family, type, protocol);
  if (record->socket == plat::INVALID_SOCKET) {
    table->ReleaseRef(handle, 1);
    delete record;
    lastError = ERR_SOCK_NO_RECORD;
    return -1;
  }
  lastError = 0;
  return handle;
}

int xSockClose(short handle) {
  xSockRecord* record = socketRecord(handle);
  if (!record) {
    lastError = ERR_SOCK_BAD_HANDLE;
    return ERR_SOCK_BAD_HANDLE;
  }
  int result = plat::closeSocket(record->socket);
  lastError = static_cast<int16_t>(result);
  // After a failed close the handle stays valid, so the caller can try again.
  if (result == 0) {
    table->ReleaseRef(handle, 1);
    delete record;
  }
  return result;
}

// The "would block" error is the usual answer of a non-blocking socket. The outcome then arrives
// as an FD_CONNECT notice, if xSockSelect asked for it.
int xSockConnect(short handle, const sockaddr* address, int length) {
  xSockRecord* record = socketRecord(handle);
  if (!record) return lastError = ERR_SOCK_BAD_HANDLE;
  if (plat::connectSocket(record->socket, address, length) == 0) return lastError = 0;
  return lastError = static_cast<int16_t>(plat::lastSocketError());
}

int xSockSelect(short handle, xSockCallback callback, long events, long value, void* user) {
  xSockRecord* record = socketRecord(handle);
  if (!record) return lastError = ERR_SOCK_BAD_HANDLE;
  // Stored before the platform is asked, so that the first notice already finds them. They replace
  // the earlier callback even if the request then fails.
  record->callback = callback;
  record->value = value;
  record->user = user;
  int result = plat::asyncSelect(record->socket, notifyWindow, plat::WM_USER + static_cast<plat::UINT>(handle), events);
  lastError = static_cast<int16_t>(result);
  return result;
}

int xSockSetSockOpt(short handle, int level, int option, const char* value, int length) {
  xSockRecord* record = socketRecord(handle);
  if (!record) return lastError = ERR_SOCK_BAD_HANDLE;
  // Cleared first because the outcome is read from the last socket error, not from the call's
  // result; an older error would look like a failure of this one.
  plat::setLastSocketError(0);
  plat::setSocketOption(record->socket, level, option, value, length);
  return lastError = static_cast<int16_t>(plat::lastSocketError());
}

// An unknown handle gives 0, just like an orderly close, and only the last error tells them apart:
// 30004 against 0.
int xSockRecv(short handle, char* buffer, int length, int flags, sockaddr* from, int* fromLength) {
  xSockRecord* record = socketRecord(handle);
  if (!record) {
    lastError = ERR_SOCK_BAD_HANDLE;
    return 0;
  }
  plat::setLastSocketError(0);
  // On a TCP socket from and fromLength are left untouched.
  int result = record->protocol == IPPROTO_TCP ? plat::receiveBytes(record->socket, buffer, length, flags)
                                               : plat::receiveFrom(record->socket, buffer, length, flags, from, fromLength);
  lastError = static_cast<int16_t>(result < 0 ? plat::lastSocketError() : 0);
  return result;
}

// May send fewer bytes than asked; the caller has to offer the rest again, as flushPending in
// xSockQ.cpp does.
int xSockSend(short handle, const char* data, int length, int flags, const sockaddr* to, int toLength) {
  xSockRecord* record = socketRecord(handle);
  if (!record) {
    lastError = ERR_SOCK_BAD_HANDLE;
    return 0;
  }
  plat::setLastSocketError(0);
  // A datagram without a destination goes through the plain send, which needs a connected socket.
  int result = record->protocol == IPPROTO_TCP || !to ? plat::sendBytes(record->socket, data, length, flags)
                                                      : plat::sendTo(record->socket, data, length, flags, to, toLength);
  lastError = static_cast<int16_t>(result < 0 ? plat::lastSocketError() : 0);
  return result;
}

// The buffer must stay valid until the callback has run or the lookup is cancelled, since the
// platform fills it in the meantime.
short xSockGetHostByName(const char* name, char* buffer, int length, xSockCallback callback, long value, void* user) {
  if (!table) {
    lastError = ERR_SOCK_NO_RECORD;
    return 0;
  }
  auto* lookup = new xSockLookup;
  if (!lookup) {
    lastError = ERR_SOCK_NO_RECORD;
    return 0;
  }
  lookup->callback = callback;
  lookup->value = value;
  lookup->user = user;
  // The handle has to come before the lookup starts, because the completion message number is made
  // from it.
  int16_t handle = registerRecord(reinterpret_cast<uintptr_t>(lookup));
  if (!handle) {
    delete lookup;
    lastError = ERR_SOCK_NO_RECORD;
    return 0;
  }
  plat::setLastSocketError(0);
  lookup->task = plat::asyncGetHostByName(notifyWindow, plat::WM_USER + static_cast<plat::UINT>(handle),
                                          name ? name : "", buffer, length);
  // When a refused lookup leaves no error number, its completion carries WSANO_DATA, so the
  // callback never takes it for a success.
  int error = plat::lastSocketError();
  lastError = static_cast<int16_t>(error);
  if (!lookup->task) {
    // A refused lookup would leave a handle that never completes: post its
    // completion with the error, as a lookup that failed.
    lookup->task = kRefusedTaskBase | ++refusedTasks;
    // A window already gone takes no completion.
    (void)plat::postMessage(notifyWindow, plat::WM_USER + static_cast<plat::UINT>(handle), lookup->task,
                      static_cast<plat::LPARAM>(plat::makeLong(0, static_cast<plat::WORD>(error ? error : plat::WSANO_DATA))));
  }
  return handle;
}

int16_t xSockCancelAsyncRequest(int handle) {
  xSockLookup* lookup = handle == 0xFFFF ? nullptr : lookupRecord(handle);
  if (!lookup) return lastError = ERR_SOCK_BAD_LOOKUP;
  int result;
  if (lookup->task & kRefusedTaskBase) {
    // Nothing runs for a refused lookup; its posted completion no longer
    // matches once the task number is gone.
    lookup->task = 0;
    result = 0;
  } else {
    result = plat::cancelAsyncRequest(lookup->task);
    // If the platform refuses to cancel, the task number stays, so the completion still finds its
    // record and the callback runs.
    if (result == 0) lookup->task = 0;
  }
  return lastError = static_cast<int16_t>(result);
}

// Reading does not clear it, and the next socket call overwrites it, so it has to be read straight
// after the call in question.
int16_t xSockGetError() { return lastError; }

plat::HWND xSockNotifyWindow() { return notifyWindow; }

// For example, "//host:8080/a/b" gives host "host", path "a/b" and port 8080, while "//host" gives
// an empty path and port 0.
void xSockURLSplit(const char* url, char* host, char* path, unsigned short* port, size_t hostSize, size_t pathSize) {
  auto copyOut = [](char* out, size_t size, const char* from, size_t length) {
    // Size 0 must be turned away first, as size - 1 would wrap to a huge number. With size 4,
    // "abcdef" is cut to "abc" and its ending zero.
    if (!out || size == 0) return;
    if (length > size - 1) length = size - 1;
    memmove(out, from, length);
    out[length] = '\0';
  };
  if (!url) url = "";
  // Whatever stands before the first "//" is skipped, so a scheme such as "http:" is dropped.
  const char* slashes = strstr(url, "//");
  if (!slashes) {
    copyOut(host, hostSize, "", 0);
    const char* rest = url[0] == '/' ? url + 1 : url;
    copyOut(path, pathSize, rest, strlen(rest));
    return;
  }
  const char* s = slashes + 2;
  const char* slash = strchr(s, '/');
  const char* hostEnd = slash ? slash : s + strlen(s);
  // The port's ":" belongs to the host part; one inside the path is data.
  const char* colon = static_cast<const char*>(memchr(s, ':', static_cast<size_t>(hostEnd - s)));
  copyOut(host, hostSize, s, static_cast<size_t>((colon ? colon : hostEnd) - s));
  if (slash) {
    const char* rest = slash + 1;
    // One more slash is dropped here, so "//host//a" also gives the path "a".
    if (*rest == '/') ++rest;
    copyOut(path, pathSize, rest, strlen(rest));
  } else {
    copyOut(path, pathSize, "", 0);
  }
  if (port) {
    unsigned long number = 0;
    if (colon) {
      // Stops at the first character that is not a digit, so "80x" gives 80. It also stops once
      // the number passes 65535, which keeps it from overflowing; 70000 then becomes 0, the same
      // as no port.
      for (const char* p = colon + 1; *p >= '0' && *p <= '9' && number <= 0xFFFF; ++p) number = number * 10 + (*p - '0');
      if (number > 0xFFFF) number = 0;
    }
    *port = htons(static_cast<uint16_t>(number));
  }
}

// Swaps on every machine, 0x1234 to 0x3412, while xHostToNetShort changes nothing where the host
// order is already the network order. The cast drops the bits shifted above 16.
uint16_t xSwapBytes16(uint16_t value) { return static_cast<uint16_t>((value >> 8) | (value << 8)); }
uint16_t xHostToNetShort(uint16_t value) { return htons(value); }
uint32_t xInetAddr(const char* text) { return plat::inetAddress(text ? text : ""); }
