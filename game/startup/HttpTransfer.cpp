/*
 * Moves HTTP bodies from a socket queue into local files or caller buffers and posts each step to
 * the parent. GetToFile and Post queue a request and store a record under its number; Poll then
 * drives the queue, whose callback finds the record again and hands the event to the file or
 * memory handler. Both handlers report through Notify, which also frees the record once the
 * transfer has ended. Init has to come before services or requests, because they need the queue it
 * makes.
 */
#include "game/startup/HttpTransfer.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "duvo/core/EventArgs.h"
#include "duvo/core/EventCodes.h"
#include "duvo/core/xClock.h"
#include "duvo/core/xError.h"
#include "duvo/core/xErrorCodes.h"
#include "duvo/io/xDecompress.h"
#include "duvo/io/xFile.h"
#include "duvo/media/xMixer.h"

namespace {
constexpr int32_t kCreatorZant = 0x5A414E54;  // 'ZANT'
constexpr int32_t kTypeData = 0x44415441;     // 'DATA'

// Both ends of the range count. For these errors the record is kept, because the same request
// starts over under the same number.
bool retryable(int16_t error) { return error >= ERR_HTTP_CONNECT && error <= ERR_HTTP_NOTIFY_TIMEOUT; }

// Makes every missing folder of an absolute file path, one level at a time
// from the top, so a file several new folders deep can be created.
void makeFoldersOf(const char* path) {
  // The loop runs up to i == length so that the full path is passed too, which makes the innermost
  // folder. For /a/b/f.txt the prefixes are /a, /a/b and /a/b/f.txt. A path that does not fit the
  // buffer is cut.
  char prefix[kFileSpecSize];
  const size_t length = strnlen(path, kFileSpecSize - 1);
  for (size_t i = 1; i <= length; ++i) {
    if (i < length && path[i] != '/' && path[i] != '\\') continue;
    // The prefix up to the next separator names a "file" whose folder is made.
    std::memcpy(prefix, path, i);
    prefix[i] = '\0';
    xFileMakeDirectoryAbsolute(prefix);
  }
}
}  // namespace

HttpTransfer::HttpTransfer(EventHandler* parent) : EventHandler(parent) {}

HttpTransfer::~HttpTransfer() {
  // Cancel erases from the map, so the request numbers are copied out before the loop. Each Cancel
  // has its own guard: an error in one neither skips the others nor leaves the destructor.
  std::vector<int32_t> requests;
  for (const auto& entry : transfers_) requests.push_back(entry.first);
  for (int32_t request : requests) xGuard([&] { Cancel(request); });
  RemoveAllServices();
  if (queue_) xSockQDestroy(queue_);
  delete[] inflated_;
}

void HttpTransfer::Init(const char* userAgent) {
  std::snprintf(userAgent_, sizeof userAgent_, "%s", userAgent ? userAgent : "");
  // A second call keeps the existing buffer and queue and only replaces the user agent, which
  // services added later will use.
  if (!inflated_) {
    inflated_ = new char[kInflateBufferSize];
    if (!inflated_) xThrow(ERR_NO_MEMORY);
  }
  if (!queue_) queue_ = xSockQCreate(kQueueRequests, kMaxServices);
  if (!queue_) xThrow(ERR_CONNECT);
}

void HttpTransfer::AddService(const char* host, int32_t port) {
  if (serviceCount_ >= kMaxServices) return;
  char hostAndPort[100];
  // The text is cut to 99 characters, port included.
  std::snprintf(hostAndPort, sizeof hostAndPort, "%s:%d", host ? host : "", static_cast<int>(port));
  services_[serviceCount_] = xSockQServiceAdd(queue_, hostAndPort, userAgent_);
  ++serviceCount_;
}

void HttpTransfer::RemoveAllServices() {
  while (serviceCount_ > 0) {
    --serviceCount_;
    xSockQServiceRemove(services_[serviceCount_]);
    services_[serviceCount_] = 0;
  }
}

HttpTransferRecord* HttpTransfer::Track(int32_t request, int32_t target, uint32_t inactivityLimitMs) {
  // Request 0 means that nothing was queued, also when Init has not made a queue. The parent gets
  // status 6 and the caller a null record.
  if (!request) {
    NotifyNotStarted();
    return nullptr;
  }
  auto* record = new HttpTransferRecord;
  if (!record) {
    // Without a record nobody could end this request later, so it is released before the error is
    // raised.
    xSockQRelease(request);
    xThrow(ERR_NO_MEMORY);
  }
  record->target = target;
  record->request = request;
  record->limitMs = inactivityLimitMs;
  transfers_[request] = record;
  return record;
}

int32_t HttpTransfer::GetToFile(const xFileSpec& localFile, const char* remotePath, uint32_t inactivityLimitMs) {
  int32_t request = queue_ ? xSockQHTTPGet(queue_, remotePath, "", nullptr, &HttpTransfer::OnRequestEvent, this) : 0;
  HttpTransferRecord* record = Track(request, HttpTransferRecord::kFile, inactivityLimitMs);
  if (!record) return 0;
  record->file = localFile;
  return request;
}

int32_t HttpTransfer::Post(const char* path, const char* headers, const char* body, char* buffer, uint32_t capacity,
                           uint32_t inactivityLimitMs) {
  int32_t request =
      queue_ ? xSockQHTTPPost(queue_, path, headers ? headers : "", body, &HttpTransfer::OnRequestEvent, this) : 0;
  HttpTransferRecord* record = Track(request, HttpTransferRecord::kMemory, inactivityLimitMs);
  if (!record) return 0;
  record->buffer = buffer;
  // A null buffer gets capacity 0, so the first piece of a reply ends the post with status 4
  // instead of being copied.
  record->capacity = buffer ? capacity : 0;
  return request;
}

void HttpTransfer::Cancel(int32_t request) {
  HttpTransferRecord* record = Find(request);
  if (!record) {
    NotifyNotStarted();
    return;
  }
  // Marked before the release, because the release can bring an abort notice for this request. The
  // record must still be in the map at that point: the notice then finds it and stays silent,
  // where a missing record would post status 6.
  record->stopped = 1;
  xSockQRelease(request);
  CleanUpFile(*record);
  transfers_.erase(request);
  delete record;
}

int HttpTransfer::HandleEvent(Msg& event) {
  switch (event.GetCode()) {
    case ET_Start:
      SetActive(1);
      return 1;
    case ET_Stop:
      SetActive(0);
      return 1;
    default:
      return EventHandler::HandleEvent(event);
  }
}

void HttpTransfer::execute() { Poll(); }

void HttpTransfer::Poll() {
  EventHandler::execute();
  // The queue goes before the scan, so an event delivered in this step has already renewed
  // lastEvent when the limits are checked.
  xSockQIdle(0);
  ScanForTimeOuts();
}

HttpTransferRecord* HttpTransfer::Find(int32_t request) const {
  auto found = transfers_.find(request);
  return found == transfers_.end() ? nullptr : found->second;
}

long HttpTransfer::OnRequestEvent(int32_t request, int16_t event, void* user, xSockQStatus* status, const char* data,
                                  int32_t length) {
  auto* self = static_cast<HttpTransfer*>(user);
  if (!self) return 0;
  HttpTransferRecord* record = self->Find(request);
  if (!record) {
    self->NotifyNotStarted();
    return 0;
  }
  // Every event counts as activity, a failure that will be retried included, so the inactivity
  // limit starts again from here.
  record->lastEvent = xGetMilliseconds();
  record->hasEvent = true;
  const xSockQStatus none;
  const xSockQStatus& current = status ? *status : none;
  // A negative length, or a length without data, becomes an empty piece, which both handlers
  // ignore.
  if (length < 0 || (length > 0 && !data)) length = 0;
  if (record->target == HttpTransferRecord::kFile) {
    self->OnFileEvent(*record, event, current, data, length);
  } else {
    self->OnMemoryEvent(*record, event, current, data, length);
  }
  return 0;
}

void HttpTransfer::OnFileEvent(HttpTransferRecord& record, int16_t event, const xSockQStatus& status,
                               const char* data, int32_t length) {
  // Set by the guarded part: the report that ends it (-1 for none).
  int32_t report = -1;
  intptr_t value3 = 0, value4 = 0;
  // The guard turns anything raised by file or inflate calls into an error code, so it does not
  // pass through the queue's callback. The steps inside only choose a report; it is sent after the
  // guard as the last action, because Notify may delete the record.
  int16_t code = xGuard([&] {
    switch (event) {
      case kSockQEventStarted:
        CleanUpFile(record);  // a retry starts the file anew
        makeFoldersOf(record.file.path);
        record.handle = xFileOpen(record.file, 5, kCreatorZant, kTypeData);
        // Cleared so that the first piece of a retried body is examined for the ZIP mark again.
        record.firstPiece = 0;
        report = 0;
        break;
      case kSockQEventData:
        if (length == 0) break;
        WritePiece(record, data, length);
        xMixerIdle(kMixerLeadMs);
        report = 1;
        value3 = status.expectedLength;
        value4 = length;
        break;
      case kSockQEventDone: {
        // Starts at 1 so that a plain body, which has no check, counts as good.
        int16_t checked = 1;
        if (record.compressed) {
          checked = xDecompressClose(record.stream, 0);
          record.compressed = 0;
          record.stream = 0;
        }
        if (record.handle) xFileClose(record.handle);
        if (checked) {
          report = 2;
        } else {
          // A body whose inflated data did not end, or does not match its
          // check, was cut or damaged: it is never kept to be swapped in.
          xGuard([&] { xFileDelete(record.file); });
          report = 4;
        }
        break;
      }
      case kSockQEventReleased:
        CleanUpFile(record);
        report = 3;
        break;
      case kSockQEventFailed:
        // The partial file goes at once, even when a retry follows. In that case report stays -1
        // and the record lives on.
        CleanUpFile(record);
        // The queue sends a request again after these; event 1 follows.
        if (!retryable(status.error)) report = 4;
        break;
      default:
        break;
    }
  });
  // Something was raised above: whatever report was chosen is replaced by an error, which ends the
  // transfer.
  if (code) {
    CleanUpFile(record);
    report = 4;
    value3 = value4 = 0;
  }
  if (report >= 0) Notify(report, &record, value3, value4);
}

void HttpTransfer::WritePiece(HttpTransferRecord& record, const char* data, int32_t length) {
  if (!record.firstPiece) {
    record.firstPiece = 1;
    // Only the first piece decides. The mark is not stripped: the stream receives the piece from
    // its first byte.
    if (length >= 4 && std::memcmp(data, "ZIP ", 4) == 0) {
      record.stream = xDecompressOpen();
      if (!record.stream) xThrow(ERR_DECOMPRESS);
      // Set only once the stream is open, so CleanUpFile does not close a stream that was never
      // made.
      record.compressed = 1;
    }
  }
  if (!record.compressed) {
    xFileWrite(record.handle, data, static_cast<uint32_t>(length));
    return;
  }
  // A piece may expand to far more than the buffer holds: what does not fit
  // stays in the stream and is drained into the file, so nothing is lost.
  uint32_t room = kInflateBufferSize;
  uint32_t produced = xDecompressRun(record.stream, inflated_, &room, data, static_cast<uint32_t>(length));
  // The room is passed by pointer and therefore set to the full size again before each drain. If
  // every call fills the buffer, a piece that inflates to 250000 bytes is written as 100000,
  // 100000 and 50000. The mixer gets its idle call in each round, since one piece can take many.
  while (produced > 0) {
    xMixerIdle(kMixerLeadMs);
    xFileWrite(record.handle, inflated_, produced);
    room = kInflateBufferSize;
    produced = xDecompressDrain(record.stream, inflated_, &room);
  }
}

// Can be called repeatedly: the fields are zero afterwards, so a second call finds nothing to
// close. The file is deleted only while a handle is held, so a transfer that fails before opening
// it leaves an older file of that name alone. The resets stand outside the guard and happen even
// if closing or deleting raises.
void HttpTransfer::CleanUpFile(HttpTransferRecord& record) {
  if (record.target != HttpTransferRecord::kFile) return;
  if (record.compressed) xDecompressClose(record.stream, 1);
  if (record.handle) {
    xGuard([&] {
      xFileClose(record.handle);
      xFileDelete(record.file);
    });
  }
  record.handle = 0;
  record.compressed = 0;
  record.stream = 0;
}

void HttpTransfer::OnMemoryEvent(HttpTransferRecord& record, int16_t event, const xSockQStatus& status,
                                 const char* data, int32_t length) {
  switch (event) {
    case kSockQEventStarted:
      record.used = 0;
      Notify(0, &record, 0, 0);
      break;
    case kSockQEventData:
      if (length == 0) break;
      // Added in 64 bits because a 32-bit sum could wrap: 4294967000 + 500 would become 204 and
      // pass the test. A piece that does not fit is not copied in part; the whole post ends with
      // status 4.
      if (static_cast<uint64_t>(record.used) + static_cast<uint32_t>(length) > record.capacity) {
        Notify(4, &record, 0, 0);
        break;
      }
      std::memcpy(record.buffer + record.used, data, static_cast<size_t>(length));
      // No terminator is written after the data. The reader has to use the byte count sent with
      // status 2.
      record.used += static_cast<uint32_t>(length);
      Notify(1, &record, status.expectedLength, length);
      break;
    case kSockQEventDone:
      Notify(2, &record, 0, 0);
      break;
    case kSockQEventReleased:
      record.used = 0;
      Notify(3, &record, 0, 0);
      break;
    case kSockQEventFailed:
      if (retryable(status.error)) {
        // The retried reply is collected from the start of the buffer again.
        record.used = 0;
      } else {
        Notify(4, &record, 0, 0);
      }
      break;
    default:
      break;
  }
}

// For statuses 2 to 5 the record is deleted before this returns, so callers must not touch it
// afterwards. The exception is an abort notice for a stopped record, which returns at once and
// leaves the deletion to whoever stopped it.
void HttpTransfer::Notify(int32_t status, HttpTransferRecord* record, intptr_t value3, intptr_t value4) {
  if (status == 3 && record->stopped) return;
  Msg message = EventArgs::MakeTransferStatus(status, record->target, record->request);
  switch (status) {
    case 0:
      message.SetParamLong(3, -1);
      message.SetParamLong(4, 0);
      break;
    case 1:
      message.SetParamLong(3, static_cast<int32_t>(value3));
      message.SetParamLong(4, static_cast<int32_t>(value4));
      break;
    case 2:
      if (record->target == HttpTransferRecord::kFile) {
        message.SetParamBlock(3, record->file.path, kFileSpecSize);
      } else {
        message.SetParamPointer(3, record->buffer);
        message.SetParamLong(4, static_cast<int32_t>(record->used));
      }
      break;
    case 5:
      message.SetParamLong(3, static_cast<int32_t>(record->limitMs));
      message.SetParamLong(4, 0);
      break;
    default:
      message.SetParamLong(3, 0);
      message.SetParamLong(4, 0);
      break;
  }
  // Posted while the record still exists, since the message is filled from its fields.
  PostEvent(GetParent(), message);
  if (status < 2) return;
  // The transfer has ended: the request goes (its abort notice finds the
  // record stopped and is not reported) and so does the record.
  const int32_t request = record->request;
  record->stopped = 1;
  xSockQRelease(request);
  CleanUpFile(*record);
  transfers_.erase(request);
  delete record;
}

// There is no record to name here, so the message carries only the status, without target or
// request.
void HttpTransfer::NotifyNotStarted() {
  Msg message(ET_TransferStatus);
  message.SetParamLong(0, 6);
  PostEvent(GetParent(), message);
}

void HttpTransfer::ScanForTimeOuts() {
  const uint32_t now = xGetMilliseconds();
  for (auto it = transfers_.begin(); it != transfers_.end();) {
    HttpTransferRecord* record = it->second;
    ++it;  // reporting removes the record
    // The unsigned difference stays right when the clock wraps: from 0xFFFFFF00 to 0x00000100 is
    // 512 ms. A request that has had no event yet is not timed out, however long it waits in the
    // queue.
    if (record->limitMs && record->hasEvent && now - record->lastEvent >= record->limitMs) Notify(5, record, 0, 0);
  }
}
