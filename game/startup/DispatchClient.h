#pragma once
// Downloads Dispatch.ini from the game's dispatch web server and reads it into
// the DispatchInfo that the game client starts everything else from.
//
// ET_DispatchRequest (0 host, 1 port, 2 remote path, 3 local file, 4 product
// code, 5 expected format version) starts the download; ET_DispatchDone (0 a
// pointer to this object's DispatchInfo) reports the result to the parent.
// Every failure raises 30: no start within 120 s, a transfer error or
// time-out, a refused file. The local file never outlives the request.
// Game thread only.

#include <cstdint>

#include "duvo/core/EventHandler.h"
#include "duvo/core/xAllocator.h"
#include "duvo/core/xTimerService.h"
#include "duvo/io/xFileSpec.h"
#include "duvo/media/VersionNumber.h"
#include "game/startup/DispatchInfo.h"
#include "game/startup/HttpTransfer.h"

class DispatchClient : public EventHandler {
 public:
  static constexpr uint32_t kStartLimitMs = 120000;
  static constexpr uint32_t kInactivityLimitMs = 120000;
  static constexpr int32_t kWaitSteps = 120;

  explicit DispatchClient(EventHandler* parent);
  ~DispatchClient() override;

  // Creates the transfer (with the user agent) and the timer.
  void SetUserAgent(const char* userAgent);
  int HandleEvent(Msg& event) override;

  const DispatchInfo& GetDispatchInfo() const { return info_; }
  HttpTransfer* GetTransfer() const { return transfer_; }

 private:
  void OnDispatchRequest(const Msg& event);
  void OnTransferStatus(const Msg& event);
  // Reads the local file into the record, deletes it, posts ET_DispatchDone;
  // raises 30 when the file is refused.
  void ReadLocalFile();
  void DeleteLocalFile();

  HttpTransfer* transfer_ = nullptr;
  xTimerService* timer_ = nullptr;
  xFileSpec remotePath_;
  xFileSpec localFile_;
  DispatchInfo info_;
  VersionNumber expectedVersion_;
  xString productCode_;
  int16_t firstData_ = 0;
};
