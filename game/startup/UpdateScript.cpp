#include "game/startup/UpdateScript.h"

#include <cstring>

#include "duvo/core/EventArgs.h"
#include "duvo/core/EventCodes.h"
#include "duvo/core/xError.h"
#include "duvo/core/xErrorCodes.h"
#include "duvo/io/xFile.h"
#include "duvo/media/SrfManager.h"
#include "game/core/GameStrings.h"
#include "game/core/xPump.h"
#include "game/startup/DispatchInfo.h"
#include "game/startup/StartupProgressDialog.h"
#include "game/startup/UpdateFileVersion.h"
#include "plat/trace.h"

namespace {
// The file name of a path: after its last "/", else "\", else ":".
const char* fileNameOf(const char* path) {
  for (char separator : {'/', '\\', ':'}) {
    const char* at = std::strrchr(path, separator);
    if (at) return at + 1;
  }
  return path;
}

// Bytes of the file, or -1 when it cannot be opened.
int64_t sizeOf(const xFileSpec& file) {
  int64_t size = -1;
  xGuard([&] {
    unsigned short volatile handle = xFileOpen(file, 2);
    size = xFileGetEOF(handle);
    xFileClose(handle);
  });
  return size;
}

void deleteIfPresent(const xFileSpec& file) {
  xGuard([&] {
    if (xFileExists(file)) xFileDelete(file);
  });
}
}  // namespace

UpdateScript::UpdateScript(EventHandler* parent) : EventHandler(parent) {}

UpdateScript::~UpdateScript() { delete transfer_; }

void UpdateScript::SetUserAgent(const char* userAgent) {
  if (!transfer_) {
    transfer_ = new HttpTransfer(this);
    if (!transfer_) xThrow(ERR_NO_MEMORY);
  }
  transfer_->Init(userAgent);
}

int UpdateScript::HandleEvent(Msg& event) {
  switch (event.GetCode()) {
    case ET_Start:
      OnStart(event);
      return 1;
    case ET_Stop:
      PostEventCode(GetParent(), ET_Stopped);
      return 1;
    case ET_TransferStatus:
      OnTransferStatus(event);
      return 1;
    default:
      return EventHandler::HandleEvent(event);
  }
}

void UpdateScript::OnStart(const Msg& event) {
  const auto* info = static_cast<const DispatchInfo*>(EventArgs::PointerArg(event, 0));
  if (!info || !transfer_) xThrow(ERR_UPDATE);
  if (!program_.path[0]) program_ = xFileGetApplicationFileSpec();
  pending_.clear();
  active_.clear();
  done_.clear();
  group_ = 0;
  downloading_ = 0;
  updateDoneSent_ = false;
  mandatoryPhase_ = false;

  ProgressSetStatus(GameString(STR_UPDATING_FILES).c_str());
  ProgressSetDetail(GameString(STR_CONNECTING_CONTENT).c_str());
  ProgressReset();
  const int32_t servers = info->contentServerCount < DispatchInfo::kMaxServers ? info->contentServerCount
                                                                               : DispatchInfo::kMaxServers;
  for (int32_t i = 0; i < servers; ++i)
    transfer_->AddService(info->contentServers[i].host.c_str(), info->contentServers[i].port);

  localScript_ = program_;
  xFileChangeFileSpec(localScript_, kScriptFileName);
  scriptRequest_ = transfer_->GetToFile(localScript_, info->updateScriptPath.c_str(), kInactivityLimitMs);
  firstData_ = 1;
}

void UpdateScript::OnTransferStatus(const Msg& event) {
  const int32_t status = EventArgs::TransferStatus(event);
  const int32_t request = EventArgs::TransferRequest(event);
  const bool script = status != EventArgs::TRANSFER_NOT_STARTED && request != 0 && request == scriptRequest_;
  switch (status) {
    case EventArgs::TRANSFER_STARTED:
      if (script) ProgressSetDetail(GameString(STR_DOWNLOADING_SCRIPT).c_str());
      return;
    case EventArgs::TRANSFER_DATA: {
      const int32_t piece = event.GetParamLong(4);
      if (script) {
        if (firstData_) {
          const int32_t total = event.GetParamLong(3);
          ProgressStartBytes(total > 0 ? static_cast<uint64_t>(total) : 0);
          firstData_ = 0;
        }
        ProgressAddBytes(piece > 0 ? static_cast<uint64_t>(piece) : 0);
      } else if (mandatoryPhase_ && !updateDoneSent_) {
        // The bar of the mandatory downloads moves with their pieces.
        ProgressAddBytes(piece > 0 ? static_cast<uint64_t>(piece) : 0);
      }
      return;
    }
    case EventArgs::TRANSFER_DONE:
      if (script) {
        scriptRequest_ = 0;
        RunScript();
      } else {
        CompleteUpdate(request);
      }
      return;
    case EventArgs::TRANSFER_ABORTED:
      return;
    default:
      break;
  }
  // Error, time-out, not started.
  if (script || !updateDoneSent_) xThrow(ERR_UPDATE);
  // A background download that could not start was dropped when it was asked for.
  if (status == EventArgs::TRANSFER_NOT_STARTED || request == 0) return;
  for (auto it = active_.begin(); it != active_.end(); ++it) {
    if (it->request == request) {
      it->request = 0;
      --downloading_;
      FailDownload(it, status == EventArgs::TRANSFER_TIMEOUT ? "timed out" : "failed");
      return;
    }
  }
}

void UpdateScript::RunScript() {
  ProgressSetDetail(GameString(STR_PROCESSING_SCRIPT).c_str());
  ProgressReset();
  ProgressDisableCancel();
  ProgressStartSteps(kScriptSteps);
  ExecuteScript(localScript_);
  group_ = 0;
  ProcessGroups();
  ProgressStepsDone();
  ProgressEnableCancel();
  if (HasMandatoryLeft()) {
    PostEventCode(GetParent(), ET_UpdateDownloading);
    mandatoryPhase_ = true;
    uint64_t total = 0;
    for (const UpdateRecord& r : active_)
      if (!r.current && r.size > 0) total += static_cast<uint64_t>(r.size);
    for (const UpdateRecord& r : pending_)
      if (r.mandatory && r.size > 0) total += static_cast<uint64_t>(r.size);
    ProgressSetDetail(GameString(STR_DOWNLOADING_UPDATES).c_str());
    ProgressStartBytes(total);
  } else if (!updateDoneSent_) {
    FinishMandatoryPhase();
  }
}

bool UpdateScript::IsCurrent(const UpdateRecord& record) const {
  if (!record.checkVersion) return xFileExists(record.downloadPath) != 0;
  VersionNumber found;
  return GetUpdateFileVersion(record.localPath.path, record.localPath.path, found) && found == record.wanted;
}

void UpdateScript::ProcessGroups() {
  for (;;) {
    StartWaitingDownloads();
    for (auto it = active_.begin(); it != active_.end();) {
      auto record = it++;
      if (record->current) done_.splice(done_.end(), active_, record);
    }
    if (!active_.empty()) return;  // the group is still downloading
    if (!done_.empty()) PostReplacements();
    // Only once every group with a mandatory file is complete may the game
    // start: not after the first of several. (While the script itself runs,
    // its last step decides.)
    if (mandatoryPhase_ && !updateDoneSent_ && !HasMandatoryLeft()) FinishMandatoryPhase();
    if (pending_.empty()) return;
    // The list is ordered: the next group is the first record's, however far
    // its number lies beyond this one.
    group_ = pending_.front().priority;
    while (!pending_.empty() && pending_.front().priority == group_) {
      xPumpMessage();
      auto record = pending_.begin();
      active_.splice(active_.end(), pending_, record);
      record->current = IsCurrent(*record);
    }
  }
}

void UpdateScript::StartWaitingDownloads() {
  for (auto it = active_.begin(); it != active_.end() && downloading_ < kParallelDownloads;) {
    auto record = it++;
    if (record->current || record->request) continue;
    const int32_t request = transfer_ ? transfer_->GetToFile(record->downloadPath, record->remotePath.c_str(),
                                                             kInactivityLimitMs)
                                      : 0;
    if (!request) {
      if (!updateDoneSent_) {
        xSetErrorSubject(record->clientPath.c_str());
        xThrow(ERR_UPDATE);
      }
      plat::debugTracef("UpdateScript: background download of %s could not start", record->clientPath.c_str());
      active_.erase(record);
      continue;
    }
    record->request = request;
    ++downloading_;
  }
}

void UpdateScript::CompleteUpdate(int32_t request) {
  for (auto it = active_.begin(); it != active_.end(); ++it) {
    if (it->request != request) continue;
    it->request = 0;
    --downloading_;
    // What came must be what the script names: a copy of another version
    // or length is never swapped in.
    if (!CopyMatches(*it)) {
      deleteIfPresent(it->downloadPath);
      FailDownload(it, "does not match the script");
      return;
    }
    done_.splice(done_.end(), active_, it);
    ProcessGroups();
    return;
  }
}

bool UpdateScript::CopyMatches(const UpdateRecord& record) const {
  if (record.checkVersion && HasVersionKind(record.localPath.path)) {
    VersionNumber found;
    // The copy itself, read as the kind of file it replaces.
    if (!GetUpdateFileVersion(record.localPath.path, record.downloadPath.path, found) || found != record.wanted)
      return false;
  }
  if (record.size > 0 && sizeOf(record.downloadPath) != record.size) return false;
  return true;
}

void UpdateScript::FailDownload(xList<UpdateRecord>::iterator record, const char* why) {
  if (!updateDoneSent_) {
    xSetErrorSubject(record->clientPath.c_str());
    xThrow(ERR_UPDATE);
  }
  // The game is running: ending it for a background file would be worse than
  // doing without it until the next start, which tries it again.
  plat::debugTracef("UpdateScript: background download of %s %s; it is tried again at the next start",
                    record->clientPath.c_str(), why);
  active_.erase(record);
  ProcessGroups();
}

void UpdateScript::PostReplacements() {
  ProgressSetDetail(GameString(STR_POSTING_UPDATES).c_str());
  SrfManager* manager = SrfManager::Get();
  for (const UpdateRecord& record : done_) {
    if (!manager) break;
    const char* name = fileNameOf(record.localPath.path);
    int32_t entry = manager->Find(name, "SrfFile");
    if (entry < 0) entry = manager->Find(name, "File");
    // Only a copy that is there can replace its file: a replacement without
    // one would make every later swap ask all users to let go, for nothing.
    if (entry >= 0 && xFileExists(record.downloadPath)) manager->SetReplacement(entry, record.downloadPath.path);
  }
  done_.clear();
}

void UpdateScript::FinishMandatoryPhase() {
  updateDoneSent_ = true;
  PostEventCode(GetParent(), ET_UpdateDone);
  if (!mandatoryPhase_) return;
  ProgressSetDetail("");
  ProgressBytesDone();
}

bool UpdateScript::HasMandatoryLeft() const {
  for (const UpdateRecord& r : pending_)
    if (r.mandatory) return true;
  for (const UpdateRecord& r : active_)
    if (r.mandatory) return true;
  return false;
}
