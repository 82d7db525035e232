#pragma once
// The records of the HTTP request queue (internal to duvo/io).

#include <netinet/in.h>

#include <cstdint>
#include <string>

#include "duvo/core/xAllocator.h"
#include "duvo/core/xDEQList.h"
#include "duvo/io/xSockQ.h"

struct xSockQService;

struct xSockQRequest {
  int32_t handle = 0;
  xSockQService* service = nullptr;
  xSockQService* lastFailedService = nullptr;
  int16_t retries = 0;
  int16_t retryLimit = kSockQRetryLimit;
  xSockQCallback callback = nullptr;
  void* user = nullptr;
  int16_t headerRead = 0;
  int16_t customHeaders = 0;
  xString path, headers, body;
  int16_t method = 0;  // 0 GET, 1 POST
  bool refused = false;  // the texts held a line break: never sent
  xSockQStatus status;
};

struct xSockQService {
  int16_t lookupState = 0;      // 0 not started, 1 looking up, 2 known, 3 failed
  int16_t connectionState = 0;  // 0 none, 1 socket, 2 connecting, 3 connected, 4 peer closed, 5 dead
  int16_t writeState = 0;       // 0 none, 1 would block, 2 writable, 3 error
  int16_t readState = 0;        // 0 none, 1 read, 2 readable, 3 error
  char host[100] = {};
  char userAgent[100] = {};
  char prefix[256] = {};
  int32_t handle = 0;
  short socket = 0;
  sockaddr_in address{};
  uint16_t port = 0;  // network order
  int16_t connectFailures = 0;
  int16_t errorCloses = 0;  // error closes in a row
  short lookup = 0;
  char hostEntry[1024] = {};
  xSockQRequest* current = nullptr;
  int32_t held = 0;
  char buffer[kSockQReceiveBuffer] = {};
  uint32_t closeTime = 0;
  xString pending;  // request bytes not yet accepted by the socket
  size_t pendingOffset = 0;
};

struct xSockQQueue {
  int16_t handle = 0;
  int16_t capacity = 0;
  xDEQList requests;
  xSockQRequest* records = nullptr;  // one per slot, slot h at records[h - 1]
  xDEQList services;
};
