/*
 * Fetches the dispatch file over HTTP and turns it into the DispatchInfo held here. SetUserAgent
 * must come before the first request, which raises an error without the transfer and the timer.
 * The request starts both; status events then drive the progress dialog, and the final one has the
 * file read, deleted and reported to the parent.
 */
#include "game/startup/DispatchClient.h"

#include "duvo/core/EventArgs.h"
#include "duvo/core/EventCodes.h"
#include "duvo/core/xError.h"
#include "duvo/core/xErrorCodes.h"
#include "duvo/io/xFile.h"
#include "game/core/GameClientServices.h"
#include "game/core/GameStrings.h"
#include "game/startup/ClientIniSettings.h"
#include "game/startup/DispatchFileReader.h"
#include "game/startup/StartupProgressDialog.h"

DispatchClient::DispatchClient(EventHandler* parent) : EventHandler(parent) {}

DispatchClient::~DispatchClient() {
  delete transfer_;
  delete timer_;
}

void DispatchClient::SetUserAgent(const char* userAgent) {
  // Both objects are made once; a later call only gives the existing transfer a new user agent.
  if (!transfer_) {
    transfer_ = new HttpTransfer(this);
    if (!transfer_) xThrow(ERR_NO_MEMORY);
  }
  transfer_->Init(userAgent);
  if (!timer_) {
    timer_ = new xTimerService(this);
    if (!timer_) xThrow(ERR_NO_MEMORY);
  }
}

int DispatchClient::HandleEvent(Msg& event) {
  switch (event.GetCode()) {
    case ET_DispatchRequest:
      OnDispatchRequest(event);
      return 1;
    case ET_TransferStatus:
      OnTransferStatus(event);
      return 1;
    case ET_TimerExpired:
      // The download did not even start in time.
      xThrow(ERR_DISPATCH);
      return 1;
    default:
      return EventHandler::HandleEvent(event);
  }
}

void DispatchClient::OnDispatchRequest(const Msg& event) {
  if (!transfer_ || !timer_) xThrow(ERR_DISPATCH);
  ProgressSetStatus(GameString(STR_CONTACTING_DISPATCH).c_str());
  ProgressSetDetail(GameString(STR_CONNECTING_DISPATCH).c_str());
  ProgressReset();
  ProgressStartSteps(kWaitSteps);

  transfer_->AddService(EventArgs::TextArg(event, 0), event.GetParamLong(1));
  remotePath_.Set(EventArgs::TextArg(event, 2));
  localFile_.Set(EventArgs::TextArg(event, 3));
  productCode_ = EventArgs::TextArg(event, 4);
  expectedVersion_.Parse(EventArgs::TextArg(event, 5));

  transfer_->GetToFile(localFile_, remotePath_.c_str(), kInactivityLimitMs);
  timer_->Clear(0);
  // This timer covers only the wait for the start and is cleared by TRANSFER_STARTED. From then on
  // the inactivity limit given to GetToFile applies.
  timer_->Set(0, kStartLimitMs, 0);
  firstData_ = 1;
}

void DispatchClient::OnTransferStatus(const Msg& event) {
  switch (EventArgs::TransferStatus(event)) {
    case EventArgs::TRANSFER_STARTED:
      timer_->Clear(0);
      ProgressStepsDone();
      ProgressSetDetail(GameString(STR_DOWNLOADING_DISPATCH).c_str());
      break;
    case EventArgs::TRANSFER_DATA: {
      // The total is taken from the first piece only, since starting the byte count again would
      // lose the progress so far.
      if (firstData_) {
        const int32_t total = event.GetParamLong(3);
        ProgressStartBytes(total > 0 ? static_cast<uint64_t>(total) : 0);
        firstData_ = 0;
      }
      const int32_t piece = event.GetParamLong(4);
      // A negative count becomes 0, because -1 cast to an unsigned 64-bit value would be an
      // enormous number.
      ProgressAddBytes(piece > 0 ? static_cast<uint64_t>(piece) : 0);
      break;
    }
    case EventArgs::TRANSFER_DONE:
      ProgressSetDetail(GameString(STR_PROCESSING_DISPATCH).c_str());
      ProgressBytesDone();
      transfer_->RemoveAllServices();
      ReadLocalFile();
      break;
    case EventArgs::TRANSFER_ABORTED:
      break;
    default:  // error, timed out, not started
      // Deleted before the raise, as nothing after xThrow would run.
      DeleteLocalFile();
      xThrow(ERR_DISPATCH);
      break;
  }
}

void DispatchClient::ReadLocalFile() {
  bool accepted = false;
  // The guard turns an error raised while reading into a code, so the local file is deleted first
  // and the error is raised again afterwards.
  int16_t code = xGuard([&] {
    const ClientIniSettings overrides = ReadClientIniSettings(*GetGameClientServices());
    accepted = ReadDispatchFile(localFile_, expectedVersion_, productCode_.c_str(), overrides, info_);
  });
  DeleteLocalFile();
  if (code) xThrow(code);
  if (!accepted) xThrow(ERR_DISPATCH);
  // The event carries a pointer to a member, not a copy: it is good only while this object lives,
  // and the next file read overwrites the record.
  Msg done = EventArgs::MakePointer(ET_DispatchDone, &info_);
  PostEvent(GetParent(), done);
}

void DispatchClient::DeleteLocalFile() {
  // The guard's result is dropped on purpose of order: a failed delete must not take the place of
  // the error or result that the caller is about to report.
  if (localFile_.path[0] && xFileExists(localFile_)) xGuard([&] { xFileDelete(localFile_); });
}
