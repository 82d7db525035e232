#include "duvo/io/xSockQ.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>

#include <cstring>
#include <string>

#include "duvo/core/xAllocator.h"
#include "duvo/core/xClock.h"
#include "duvo/core/xError.h"
#include "duvo/core/xErrorCodes.h"
#include "duvo/io/xSock.h"
#include "duvo/io/xSockQHeaderParser.h"
#include "duvo/io/xSockQRecords.h"
#include "duvo/io/xSockQRequestText.h"

namespace {

int16_t useCount = 0;
xDEQList* queueList = nullptr;
char proxyHost[100] = {};
uint16_t proxyPort = 0;  // network order; 0: no proxy
uint32_t proxyAddress = INADDR_NONE;
long notifyTimeout = 0;
bool deadlineSet = false;
uint32_t deadline = 0;

constexpr int32_t kDeadlineOff = 2147483647;

bool usingProxy() { return proxyPort != 0; }

xSockQQueue* queueOf(short handle) {
  if (!queueList || handle <= 0 || !queueList->IsInUse(handle)) return nullptr;
  return reinterpret_cast<xSockQQueue*>(queueList->GetDataItem(handle));
}

xSockQRequest* requestOf(int32_t handle) {
  xSockQQueue* q = queueOf(static_cast<short>(handle >> 16));
  auto slot = static_cast<int16_t>(handle & 0xFFFF);
  if (!q || slot <= 0 || !q->requests.IsInUse(slot)) return nullptr;
  return reinterpret_cast<xSockQRequest*>(q->requests.GetDataItem(slot));
}

xSockQService* serviceOf(int32_t handle) {
  xSockQQueue* q = queueOf(static_cast<short>(handle >> 16));
  auto item = static_cast<int16_t>(handle & 0xFFFF);
  if (!q || item <= 0 || !q->services.IsInUse(item)) return nullptr;
  return reinterpret_cast<xSockQService*>(q->services.GetDataItem(item));
}

bool isAlive(const xSockQService* s) { return s->lookupState != 3 && s->connectionState != 5; }

int aliveCount(xSockQQueue* q) {
  int alive = 0;
  for (int16_t h = q->services.GetInUseTail(); h; h = q->services.GetPrev(h))
    if (isAlive(reinterpret_cast<xSockQService*>(q->services.GetDataItem(h)))) ++alive;
  return alive;
}

void callBack(xSockQRequest* r, int16_t event, const char* data = nullptr, int32_t length = 0) {
  if (r->callback) r->callback(r->handle, event, r->user, &r->status, data, length);
}

// The service whose socket's notices are held back while it drains; cleared
// when that service's connection is reset or the service removed, so the end
// of the drain knows whether it may resume them.
xSockQService* drainingService = nullptr;

void resetConnection(xSockQService* s) {
  if (drainingService == s) drainingService = nullptr;
  if (s->socket) {
    xSockSelect(s->socket, nullptr, 0, 0, nullptr);
    xSockClose(s->socket);
    s->socket = 0;
  }
  s->connectionState = s->readState = s->writeState = 0;
  // Bytes of a response that was cut off must not prefix the next one.
  s->held = 0;
  s->pending.clear();
  s->pendingOffset = 0;
}

void detach(xSockQRequest* r) {
  xSockQService* s = r->service;
  if (s && s->current == r) {
    s->current = nullptr;
    s->held = 0;
  }
  r->service = nullptr;
}

void failRequest(xSockQRequest* r, int16_t code, bool retry) {
  xSockQService* s = r->service;
  detach(r);
  r->lastFailedService = s;
  r->status.state = retry ? kSockQRetry : kSockQFailed;
  r->status.error = retry ? code : ERR_HTTP_NO_RETRY;
}

// The failures a socket notice reports retry while the count before the
// failure was below the limit; the others while the count after it is.
void failAfterNotice(xSockQRequest* r, int16_t code) {
  bool retry = r->retries < r->retryLimit;
  ++r->retries;
  failRequest(r, code, retry);
}

void failOther(xSockQRequest* r, int16_t code) {
  ++r->retries;
  failRequest(r, code, r->retries < r->retryLimit);
}

void flushPending(xSockQService* s) {
  while (s->socket && s->pendingOffset < s->pending.size()) {
    int left = static_cast<int>(s->pending.size() - s->pendingOffset);
    int sent = xSockSend(s->socket, s->pending.data() + s->pendingOffset, left, 0, nullptr, 0);
    if (sent > 0) {
      s->pendingOffset += static_cast<size_t>(sent);
      continue;
    }
    if (xSockGetError() == plat::WSAEWOULDBLOCK) {
      // The rest goes out on the next FD_WRITE.
      s->writeState = 1;
      return;
    }
    if (s->current) failAfterNotice(s->current, ERR_HTTP_WRITE);
    resetConnection(s);
    s->writeState = 3;
    return;
  }
  s->pending.clear();
  s->pendingOffset = 0;
}

void sendRequest(xSockQRequest* r) {
  xSockQService* s = r->service;
  xSockQRequestTextInput in;
  in.post = r->method == 1;
  in.proxy = usingProxy();
  in.host = s->host;
  in.port = ntohs(s->port);
  in.prefix = s->prefix;
  in.userAgent = s->userAgent;
  in.path = r->path;
  in.headers = r->headers;
  in.body = r->body;
  s->pending = xSockQBuildRequestText(in);
  s->pendingOffset = 0;
  flushPending(s);
}

long serviceNotice(long value, unsigned short event, void* user, unsigned short error);

// One receive into the service's buffer and its report; returns the bytes
// received, 0 when nothing arrived (the socket would block, or the peer
// closed) or no request reads.
int receivePiece(xSockQService* s) {
  xSockQRequest* r = s->current;
  int32_t room = kSockQReceiveBuffer - s->held;
  if (room <= 0) {
    s->held = 0;
    xThrow(ERR_BAD_HEADER);
  }
  int n = xSockRecv(s->socket, s->buffer + s->held, room, 0, nullptr, nullptr);
  if (n <= 0 || !r) {
    s->readState = 1;
    return 0;
  }
  const char* piece = s->buffer;
  int32_t length = n;
  if (!r->headerRead) {
    int32_t total = s->held + n;
    int32_t expected = -1;
    int32_t body = -1;
    int16_t code = xGuard([&] { body = xSockQParseResponseHeader(s->buffer, total, &expected); });
    if (code) {
      s->held = 0;
      xThrow(code);
    }
    if (body < 0) {
      // A header that does not fit the buffer is refused, not waited for.
      if (total >= kSockQReceiveBuffer) {
        s->held = 0;
        xThrow(ERR_BAD_HEADER);
      }
      s->held = total;
      s->readState = 1;
      return n;
    }
    s->held = 0;
    r->headerRead = 1;
    r->status.expectedLength = expected;
    piece = s->buffer + body;
    length = total - body;
  }
  // Bytes beyond Content-Length are not part of this response.
  if (r->status.expectedLength >= 0 && r->status.received + length > r->status.expectedLength)
    length = r->status.expectedLength - r->status.received;
  r->status.received += length;
  s->readState = 1;
  callBack(r, kSockQEventData, piece, length);
  return n;
}

bool stillReceiving(xSockQService* s, xSockQRequest* r) {
  // The callback may have released the request or removed the service: the
  // request's own record says whether both are still at work.
  if (r->service != s || s->current != r || r->status.state != kSockQReceiving) return false;
  return r->status.expectedLength < 0 || r->status.received < r->status.expectedLength;
}

// A readable notice takes what the socket holds, piece by piece (each at
// most the 16384-byte buffer, one event 2 each), for at most the notice
// budget, rather than one piece per notice: each notice is a trip through
// the platform's notifier thread. Once the first piece filled the buffer, the
// socket's notices are held back until the drain ends: every receive would
// otherwise wake the notifier to look at a socket that is being read anyway.
void receive(xSockQService* s) {
  xSockQRequest* r = s->current;
  const int32_t room = kSockQReceiveBuffer - s->held;
  // A piece that did not fill the buffer took all there was. A drain already
  // running (a callback pumped messages) is left to go on by itself.
  if (receivePiece(s) < room || !r || !stillReceiving(s, r) || drainingService) return;
  const short socket = s->socket;
  const bool held = xSockSelect(socket, serviceNotice, 0, 0, s) == 0;
  drainingService = s;
  const uint32_t start = xGetMilliseconds();
  int16_t code = xGuard([&] {
    while (xGetMilliseconds() - start < kSockQNoticeBudgetMs && receivePiece(s) > 0 && stillReceiving(s, r)) {
    }
  });
  // Notices come back, unless the connection went meanwhile; a socket left
  // unread raises its next notice at once.
  if (held && drainingService == s && s->socket == socket) xSockSelect(socket, serviceNotice, 0x33, 0, s);
  drainingService = nullptr;
  if (code) xThrow(code);
}

void runRequest(xSockQRequest* r) {
  switch (r->status.state) {
    case kSockQAssigned:
      r->status.expectedLength = -1;
      r->status.received = 0;
      callBack(r, kSockQEventStarted);
      if (r->status.state != kSockQAssigned || !r->service) return;
      r->status.state = kSockQReceiving;
      sendRequest(r);
      break;
    case kSockQReceiving: {
      if (!r->service) return;
      int16_t code = xGuard([&] { receive(r->service); });
      if (code == ERR_BAD_HEADER) {
        xSockQService* s = r->service;
        failOther(r, ERR_HTTP_CLOSED);
        // The rest of a refused response must not reach the next request.
        if (s) resetConnection(s);
      } else if (code) {
        xThrow(code);
      }
      if (r->status.state == kSockQReceiving && r->status.received == r->status.expectedLength)
        r->status.state = kSockQComplete;
      break;
    }
    case kSockQComplete:
      if (r->service) r->service->errorCloses = 0;
      detach(r);
      r->status.state = kSockQFinished;
      callBack(r, kSockQEventDone);
      break;
    case kSockQRetry:
      r->status.state = kSockQQueued;
      r->headerRead = 0;
      callBack(r, kSockQEventFailed);
      break;
    case kSockQFailed:
      r->status.state = kSockQFinished;
      callBack(r, kSockQEventFailed);
      break;
    default:
      break;
  }
}

enum class Find { found, noneReady, noneAlive };

// The first ready service without a request, passing over `avoid` while
// another service is alive.
Find findIdleService(xSockQQueue* q, xSockQService* avoid, xSockQService** out) {
  int alive = aliveCount(q);
  for (int16_t h = q->services.GetInUseTail(); h; h = q->services.GetPrev(h)) {
    auto* s = reinterpret_cast<xSockQService*>(q->services.GetDataItem(h));
    if (s == avoid && alive > 1) continue;
    if (!s->current && s->lookupState == 2 && s->connectionState == 3 && s->writeState == 2) {
      *out = s;
      return Find::found;
    }
  }
  return alive ? Find::noneReady : Find::noneAlive;
}

void startLookup(xSockQService* s) {
  const char* name = usingProxy() ? proxyHost : s->host;
  uint32_t address = usingProxy() ? proxyAddress : xInetAddr(name);
  if (usingProxy() && address == INADDR_NONE) proxyAddress = address = xInetAddr(name);
  if (address != INADDR_NONE) {
    s->address.sin_addr.s_addr = address;
    s->lookupState = 2;
    return;
  }
  s->lookupState = 1;
  s->lookup = xSockGetHostByName(name, s->hostEntry, sizeof s->hostEntry, serviceNotice, 2, s);
  if (!s->lookup) xThrow(ERR_NO_MEMORY);
}

void makeSocket(xSockQService* s) {
  short socket = xSockCreate(AF_INET, SOCK_STREAM, 0, 0);
  if (socket == -1) xThrow(xSockGetError());
  s->socket = socket;
  if (xSockSelect(socket, serviceNotice, 0x33, 0, s)) xThrow(ERR_SOCKET);
  s->connectionState = 1;
}

void connectService(xSockQService* s) {
  s->address.sin_family = AF_INET;
  s->address.sin_port = usingProxy() ? proxyPort : s->port;
  int result = xSockConnect(s->socket, reinterpret_cast<const sockaddr*>(&s->address), sizeof s->address);
  if (result == 0 || result == plat::WSAEWOULDBLOCK) {
    s->connectionState = 2;
    return;
  }
  // A connect refused at once is a failed connect like one refused later.
  resetConnection(s);
  if (++s->connectFailures >= kSockQConnectFailureLimit) s->connectionState = 5;
}

xSockQQueue* queueOfService(const xSockQService* s) { return queueOf(static_cast<short>(s->handle >> 16)); }

long serviceNotice(long value, unsigned short event, void* user, unsigned short error) {
  auto* s = static_cast<xSockQService*>(user);
  if (deadlineSet) deadline = xGetMilliseconds() + static_cast<uint32_t>(notifyTimeout);
  if (value == 2) {
    s->lookup = 0;
    if (error) {
      s->lookupState = 3;
      return 0;
    }
    if (s->lookupState != 2) {
      const auto* entry = reinterpret_cast<const hostent*>(s->hostEntry);
      if (entry->h_addrtype == AF_INET && entry->h_length == 4 && entry->h_addr_list && entry->h_addr_list[0]) {
        memcpy(&s->address.sin_addr, entry->h_addr_list[0], 4);
        s->lookupState = 2;
      } else {
        s->lookupState = 3;
      }
    }
    return 0;
  }
  if (error) {
    int16_t code = event == plat::FD_READ      ? ERR_HTTP_READ
                   : event == plat::FD_WRITE   ? ERR_HTTP_WRITE
                   : event == plat::FD_CONNECT ? ERR_HTTP_CONNECT
                                               : ERR_HTTP_BROKEN;
    if (s->current) failAfterNotice(s->current, code);
    resetConnection(s);
    if (event == plat::FD_READ) s->readState = 3;
    if (event == plat::FD_WRITE) s->writeState = 3;
    if (event == plat::FD_CONNECT && ++s->connectFailures >= kSockQConnectFailureLimit) s->connectionState = 5;
    if (event == plat::FD_CLOSE) {
      // A reset kills a service at once only when another can take over; the
      // only one left gets a few more tries before it counts as dead.
      xSockQQueue* q = queueOfService(s);
      ++s->errorCloses;
      if ((q && aliveCount(q) > 1) || s->errorCloses >= kSockQLoneServiceResetLimit) s->connectionState = 5;
    }
    return 0;
  }
  switch (event) {
    case plat::FD_READ:
      s->readState = 2;
      if (s->current && s->current->status.state == kSockQReceiving) runRequest(s->current);
      break;
    case plat::FD_WRITE:
      s->writeState = 2;
      if (!s->pending.empty()) flushPending(s);
      break;
    case plat::FD_CONNECT:
      s->connectionState = 3;
      break;
    case plat::FD_CLOSE: {
      s->connectionState = 4;
      s->closeTime = xGetMilliseconds();
      xSockQRequest* r = s->current;
      // A body without Content-Length is never complete: its close is the
      // close rule's failure, so a cut file is never taken for a whole one.
      if (r && r->status.state == kSockQReceiving && r->status.received == 0) failOther(r, ERR_HTTP_CLOSED);
      break;
    }
    default:
      break;
  }
  return 0;
}

void freeRequestSlot(xSockQQueue* q, int16_t slot, xSockQRequest* r) {
  detach(r);
  *r = xSockQRequest{};
  r->status.state = kSockQFinished;
  q->requests.ReleaseRef(slot, 0);
}

void idleQueue(xSockQQueue* q) {
  int waiting = 0;
  bool noneReady = false;
  for (int16_t h = q->requests.GetInUseTail(); h;) {
    int16_t newer = q->requests.GetPrev(h);
    auto* r = reinterpret_cast<xSockQRequest*>(q->requests.GetDataItem(h));
    switch (r->status.state) {
      case kSockQQueued: {
        ++waiting;
        if (noneReady) break;
        xSockQService* s = nullptr;
        Find found = findIdleService(q, r->lastFailedService, &s);
        if (found == Find::noneReady) {
          noneReady = true;
        } else if (found == Find::noneAlive) {
          r->status.error = ERR_HTTP_NO_SERVICE;
          r->status.state = kSockQFailed;
        } else {
          s->current = r;
          r->service = s;
          r->status.state = kSockQAssigned;
          runRequest(r);
        }
        break;
      }
      case kSockQAssigned:
      case kSockQComplete:
      case kSockQRetry:
      case kSockQFailed:
        runRequest(r);
        break;
      case kSockQReleased:
        freeRequestSlot(q, h, r);
        break;
      default:
        break;
    }
    h = newer;
  }
  for (int16_t h = q->services.GetInUseTail(); h; h = q->services.GetPrev(h)) {
    auto* s = reinterpret_cast<xSockQService*>(q->services.GetDataItem(h));
    // A dead service (a bad host from the start, or one that failed for
    // good) never asks for a name.
    if (s->connectionState == 5) continue;
    if (s->lookupState == 0) startLookup(s);
    if (s->lookupState != 2) continue;
    switch (s->connectionState) {
      case 0:
        if (waiting > 0) {
          makeSocket(s);
          connectService(s);
        }
        break;
      case 1:
        connectService(s);
        break;
      case 4: {
        xSockQRequest* r = s->current;
        if (r && r->status.state == kSockQReceiving) {
          if (!xTimeIsLaterThan(s->closeTime + kSockQCloseGraceMs)) break;
          failOther(r, ERR_HTTP_CLOSED);
        }
        resetConnection(s);
        break;
      }
      default:
        break;
    }
  }
}

int32_t queueRequest(short queue, int16_t method, const char* path, const char* headers, const char* body,
                     xSockQCallback callback, void* user) {
  xSockQQueue* q = queueOf(queue);
  if (!q || q->requests.IsFull()) xThrow(ERR_NO_MEMORY);
  int16_t slot = q->requests.ReserveRef(0, 0, 0);
  if (slot <= 0 || slot > q->capacity) xThrow(ERR_NO_MEMORY);
  xSockQRequest* r = &q->records[slot - 1];
  *r = xSockQRequest{};
  q->requests.SetDataItem(slot, reinterpret_cast<uintptr_t>(r));
  r->handle = (static_cast<int32_t>(queue) << 16) | slot;
  r->callback = callback;
  r->user = user;
  r->method = method;
  r->path = path ? path : "";
  r->headers = headers ? headers : "";
  r->customHeaders = r->headers.empty() ? 0 : 1;
  r->body = body ? body : "";
  if (xSockQHasLineBreak(r->path) || !xSockQHeaderBlockIsWellFormed(r->headers)) {
    // A line break in the path, or a header block that is not only header
    // lines, would let outside text add its own header or request lines:
    // the request is refused and nothing is sent.
    r->refused = true;
    r->status.state = kSockQFailed;
    r->status.error = ERR_HTTP_NO_RETRY;
  }
  return r->handle;
}

void copyBounded(char* out, size_t size, const char* text) {
  size_t n = text ? strnlen(text, size - 1) : 0;
  if (n) memcpy(out, text, n);
  out[n] = '\0';
}

}  // namespace

void xSockQStartup(short queues, const char* proxy, long timeout, short) {
  if (useCount == 0) {
    proxyHost[0] = '\0';
    proxyPort = 0;
    proxyAddress = INADDR_NONE;
    deadlineSet = false;
    notifyTimeout = timeout;
    if (proxy && proxy[0]) {
      xString url = xString("//") + xString(proxy, strnlen(proxy, 1024));
      unsigned short port = 0;
      xSockURLSplit(url.c_str(), proxyHost, nullptr, &port, sizeof proxyHost, 0);
      proxyPort = port ? port : htons(8080);
    }
    int16_t code = xGuard([&] {
      queueList = new xDEQList;
      if (!queueList) xThrow(ERR_NO_MEMORY);
      queueList->IDEQList(queues > 0 ? queues : 1);
    });
    if (code) {
      delete queueList;
      queueList = nullptr;
      xThrow(code);
    }
  }
  ++useCount;
}

void xSockQCleanup() {
  if (useCount == 0) return;
  if (--useCount > 0) return;
  if (queueList) {
    for (int16_t h = queueList->GetInUseHead(); h;) {
      int16_t next = queueList->GetNext(h);
      xSockQDestroy(h);
      h = next;
    }
    delete queueList;
    queueList = nullptr;
  }
}

short xSockQCreate(short requests, short services) {
  if (!queueList || requests <= 0) xThrow(ERR_NO_MEMORY);
  auto* q = new xSockQQueue;
  if (!q) xThrow(ERR_NO_MEMORY);
  int16_t code = xGuard([&] {
    q->capacity = requests;
    q->requests.IDEQList(requests);
    q->services.IDEQList(services > 0 ? services : 1);
    q->records = new xSockQRequest[static_cast<size_t>(requests)];
    if (!q->records) xThrow(ERR_NO_MEMORY);
    q->handle = queueList->ReserveRef(reinterpret_cast<uintptr_t>(q), 0, 1);
    if (!q->handle) xThrow(ERR_NO_MEMORY);
  });
  if (code) {
    delete[] q->records;
    delete q;
    xThrow(code);
  }
  return q->handle;
}

void xSockQDestroy(short queue) {
  xSockQQueue* q = queueOf(queue);
  if (!q) return;
  for (int16_t h = q->services.GetInUseHead(); h;) {
    int16_t next = q->services.GetNext(h);
    auto* s = reinterpret_cast<xSockQService*>(q->services.GetDataItem(h));
    xSockQServiceRemove(s->handle);
    h = next;
  }
  queueList->ReleaseRef(queue, 1);
  delete[] q->records;
  delete q;
}

int32_t xSockQServiceAdd(short queue, const char* hostAndPort, const char* userAgent) {
  xSockQQueue* q = queueOf(queue);
  if (!q) xThrow(ERR_NO_MEMORY);
  auto* s = new xSockQService;
  if (!s) xThrow(ERR_NO_MEMORY);
  int16_t item = 0;
  int16_t code = xGuard([&] {
    xString text = hostAndPort ? xString(hostAndPort, strnlen(hostAndPort, 1024)) : xString();
    xString url = "//" + text;
    unsigned short port = 0;
    xSockURLSplit(url.c_str(), s->host, s->prefix, &port, sizeof s->host, sizeof s->prefix);
    s->port = port ? port : htons(80);
    copyBounded(s->userAgent, sizeof s->userAgent, userAgent);
    // A host, prefix or agent with a line break would be sent as request
    // lines of its own: such a service never connects.
    if (!s->host[0] || xSockQHasLineBreak(text) || xSockQHasLineBreak(s->userAgent)) s->connectionState = 5;
    item = q->services.ReserveRef(reinterpret_cast<uintptr_t>(s), 0, 1);
    if (!item) xThrow(ERR_NO_MEMORY);
  });
  if (code) {
    delete s;
    xThrow(code);
  }
  s->handle = (static_cast<int32_t>(queue) << 16) | item;
  return s->handle;
}

void xSockQServiceRemove(int32_t service) {
  xSockQService* s = serviceOf(service);
  if (!s) return;
  xSockQQueue* q = queueOf(static_cast<short>(service >> 16));
  if (s->lookupState == 1 && s->lookup) xSockCancelAsyncRequest(s->lookup);
  if (s->current) s->current->service = nullptr;
  s->current = nullptr;
  // Requests that last failed here must not wait for it any more.
  for (int16_t h = q->requests.GetInUseHead(); h; h = q->requests.GetNext(h)) {
    auto* r = reinterpret_cast<xSockQRequest*>(q->requests.GetDataItem(h));
    if (r->lastFailedService == s) r->lastFailedService = nullptr;
    if (r->service == s) r->service = nullptr;
  }
  resetConnection(s);
  q->services.ReleaseRef(static_cast<int16_t>(service & 0xFFFF), 1);
  delete s;
}

int32_t xSockQHTTPGet(short queue, const char* path, const char* headers, const char* body, xSockQCallback callback,
                      void* user) {
  return queueRequest(queue, 0, path, headers, body, callback, user);
}

int32_t xSockQHTTPPost(short queue, const char* path, const char* headers, const char* body, xSockQCallback callback,
                       void* user) {
  return queueRequest(queue, 1, path, headers, body, callback, user);
}

void xSockQGetStatus(int32_t request, xSockQStatus* out) {
  xSockQRequest* r = requestOf(request);
  if (r && out) *out = r->status;
}

void xSockQRelease(int32_t request) {
  xSockQRequest* r = requestOf(request);
  if (!r || r->status.state == kSockQReleased) return;
  if (r->status.state != kSockQFinished && r->status.state != kSockQFailed) callBack(r, kSockQEventReleased);
  xSockQService* s = r->service;
  bool inFlight = r->status.state == kSockQAssigned || r->status.state == kSockQReceiving;
  detach(r);
  // The rest of an abandoned response would arrive ahead of the next one on
  // this connection: it is closed instead and made again on demand.
  if (s && inFlight) resetConnection(s);
  r->status.state = kSockQReleased;
}

long xSockQIdle(long) {
  if (!queueList) return 0;
  for (int16_t h = queueList->GetInUseHead(); h;) {
    int16_t next = queueList->GetNext(h);
    auto* q = reinterpret_cast<xSockQQueue*>(queueList->GetDataItem(h));
    if (q) idleQueue(q);
    h = next;
  }
  if (deadlineSet && xTimeIsLaterThan(deadline)) xThrow(ERR_HTTP_NOTIFY_TIMEOUT);
  return 0;
}

void xSockQTriggerNotificationTimeout(long ms) {
  if (ms == kDeadlineOff) {
    deadlineSet = false;
    return;
  }
  deadlineSet = true;
  deadline = xGetMilliseconds() + static_cast<uint32_t>(ms);
}
