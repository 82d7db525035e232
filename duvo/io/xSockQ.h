#pragma once
// The HTTP request queue: GET and POST over HTTP/1.0 keep-alive connections
// without blocking. A queue holds preallocated request slots and services
// (connections to servers, optionally through a proxy); each xSockQIdle
// advances every queue a step and reports progress to the request's callback.
// Failed requests are retried (on another service while one is alive) until
// their retries are spent (15007). Game thread only; notices arrive through
// the socket layer's window on the same thread.

#include <cstdint>

constexpr int16_t ERR_HTTP_CONNECT = 15001;
constexpr int16_t ERR_HTTP_READ = 15002;
constexpr int16_t ERR_HTTP_WRITE = 15003;
constexpr int16_t ERR_HTTP_BROKEN = 15004;
constexpr int16_t ERR_HTTP_CLOSED = 15005;
constexpr int16_t ERR_HTTP_NOTIFY_TIMEOUT = 15006;
constexpr int16_t ERR_HTTP_NO_RETRY = 15007;
constexpr int16_t ERR_HTTP_NO_SERVICE = 15008;

// Request states.
enum : int32_t {
  kSockQQueued = 0,
  kSockQAssigned = 1,
  kSockQReceiving = 2,
  kSockQComplete = 3,
  kSockQFinished = 4,
  kSockQReleased = 5,
  kSockQRetry = 6,
  kSockQFailed = 7,
};

// Callback events.
enum : int16_t {
  kSockQEventStarted = 1,
  kSockQEventData = 2,
  kSockQEventDone = 3,
  kSockQEventReleased = 4,
  kSockQEventFailed = 5,
};

struct xSockQStatus {
  int32_t state = 0;
  int32_t expectedLength = -1;  // Content-Length, -1 until read; a response
                                // without one never completes (it fails by
                                // the close rule)
  int32_t received = 0;         // body bytes so far
  int16_t error = 0;            // 0 or 15001 to 15008
};

// (request, event, user, status, data, length); the result is ignored.
using xSockQCallback = long (*)(int32_t request, int16_t event, void* user, xSockQStatus* status, const char* data,
                                int32_t length);

// Milliseconds after a peer close during a body before the request fails.
constexpr uint32_t kSockQCloseGraceMs = 10000;
constexpr int16_t kSockQRetryLimit = 5;
constexpr int16_t kSockQConnectFailureLimit = 32;
// Error closes in a row after which a service that is the only one alive dies.
constexpr int16_t kSockQLoneServiceResetLimit = 3;
constexpr int32_t kSockQReceiveBuffer = 16384;
// A readable notice receives piece after piece until the socket would block,
// for at most this long, so a fast peer cannot hold the game thread: what is
// left raises the next notice.
constexpr uint32_t kSockQNoticeBudgetMs = 10;

// Counted start-up; proxy "host[:port]" (8080 by default) or empty; every
// service then goes through it. reserved has no effect.
void xSockQStartup(short queues, const char* proxy, long notifyTimeout, short reserved);
void xSockQCleanup();
// A queue of `requests` slots (never grows) and a service list.
short xSockQCreate(short requests, short services);
// Frees everything of the queue; no callbacks.
void xSockQDestroy(short queue);
// "host[:port][/prefix]" without "//"; returns the service handle. A host
// holding a line break makes a dead service: its name is never looked up and
// nothing is ever sent.
int32_t xSockQServiceAdd(short queue, const char* hostAndPort, const char* userAgent);
void xSockQServiceRemove(int32_t service);
// Queue a request; a full queue raises 1. A path holding CR, LF or NUL, and a
// header text that is not lines each ended by CR LF with the one empty line
// at its end (see xSockQHeaderBlockIsWellFormed), are refused: the request
// fails for good (15007) at the next idle pass and nothing is sent.
int32_t xSockQHTTPGet(short queue, const char* path, const char* headers, const char* body, xSockQCallback callback,
                      void* user);
int32_t xSockQHTTPPost(short queue, const char* path, const char* headers, const char* body, xSockQCallback callback,
                       void* user);
void xSockQGetStatus(int32_t request, xSockQStatus* out);
// Event 4 unless finished or failed; the slot is freed at the next idle pass.
void xSockQRelease(int32_t request);
// Runs every queue once; raises 15006 when the notification deadline passed.
long xSockQIdle(long reserved);
void xSockQTriggerNotificationTimeout(long ms);
