#pragma once
// The game's download object: one request queue with up to 16 services, GET
// requests whose bodies go to local files ("ZIP " bodies inflated on the
// way), POST requests collected in memory, an inactivity limit per request,
// and every step reported to the parent as ET_TransferStatus (EventArgs.h):
//
//   0 started     1 target, 2 request, 3 -1, 4 0
//   1 data        1 target, 2 request, 3 expected length (-1 unknown), 4 piece length
//   2 done        file: 3 the local path (a 260-byte block); memory: 3 buffer, 4 bytes used
//   3 aborted     1 target, 2 request
//   4 error       1 target, 2 request
//   5 timed out   1 target, 2 request, 3 the inactivity limit
//   6 not started
//
// A failed, cancelled or timed-out file download leaves no file behind, nor
// does a "ZIP " body whose check fails at its end. The queue is advanced from
// this object's execute step. Game thread only.

#include <cstdint>

#include "duvo/core/EventHandler.h"
#include "duvo/core/xAllocator.h"
#include "duvo/io/xFileSpec.h"
#include "duvo/io/xSockQ.h"
#include "game/startup/HttpTransferRecord.h"

class HttpTransfer : public EventHandler {
 public:
  static constexpr int kMaxServices = 16;
  static constexpr int16_t kQueueRequests = 100;
  static constexpr uint32_t kInflateBufferSize = 100000;
  static constexpr uint32_t kMixerLeadMs = 250;

  explicit HttpTransfer(EventHandler* parent);
  // Cancels every transfer, removes the services, destroys the queue.
  ~HttpTransfer() override;

  // Keeps the first 100 characters of the user agent and creates the queue
  // (100 requests, 16 services); a queue that cannot be made raises 27.
  void Init(const char* userAgent);
  // "host:port" as a further service; ignored once 16 exist.
  void AddService(const char* host, int32_t port);
  void RemoveAllServices();
  int32_t GetServiceCount() const { return serviceCount_; }
  // Queues a GET of remotePath into localFile; returns the request, or 0
  // after reporting status 6 when the queue gives none.
  int32_t GetToFile(const xFileSpec& localFile, const char* remotePath, uint32_t inactivityLimitMs);
  // Queues a POST whose reply is collected into buffer (capacity bytes).
  int32_t Post(const char* path, const char* headers, const char* body, char* buffer, uint32_t capacity,
               uint32_t inactivityLimitMs);
  // Ends the transfer without a report (status 6 when there is none).
  void Cancel(int32_t request);
  // Transfers not yet ended.
  int32_t GetTransferCount() const { return static_cast<int32_t>(transfers_.size()); }

  // ET_Start and ET_Stop set and clear the active flag.
  int HandleEvent(Msg& event) override;
  // The base step, then the queue's idle step, then the time-out scan.
  void execute() override;
  void Poll();

  // The queue's callback for every request (the transfer is the user pointer).
  static long OnRequestEvent(int32_t request, int16_t event, void* user, xSockQStatus* status, const char* data,
                             int32_t length);

 private:
  HttpTransferRecord* Find(int32_t request) const;
  // A record for a request the queue gave (status 6 and null when it gave none).
  HttpTransferRecord* Track(int32_t request, int32_t target, uint32_t inactivityLimitMs);
  void OnFileEvent(HttpTransferRecord& record, int16_t event, const xSockQStatus& status, const char* data,
                   int32_t length);
  void OnMemoryEvent(HttpTransferRecord& record, int16_t event, const xSockQStatus& status, const char* data,
                     int32_t length);
  void WritePiece(HttpTransferRecord& record, const char* data, int32_t length);
  void CleanUpFile(HttpTransferRecord& record);
  // Reports (status, record, value 3, value 4); statuses 2 to 5 end the transfer.
  void Notify(int32_t status, HttpTransferRecord* record, intptr_t value3, intptr_t value4);
  void NotifyNotStarted();
  void ScanForTimeOuts();

  short queue_ = 0;
  int32_t services_[kMaxServices] = {};
  int32_t serviceCount_ = 0;
  char userAgent_[101] = {};
  xMap<int32_t, HttpTransferRecord*> transfers_;
  char* inflated_ = nullptr;  // kInflateBufferSize bytes, made on first use
};
