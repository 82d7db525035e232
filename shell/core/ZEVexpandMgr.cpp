#include "core/ZEVexpandMgr.h"

#include <sys/stat.h>

#include "core/FileInstaller.h"
#include "core/ShellFolder.h"
#include "core/ShellIni.h"
#include "core/ShellLog.h"
#include "core/ShellManifest.h"
#include "core/ShellSelfUpdate.h"
#include "core/SignedFiles.h"
#include "plat/clock.h"
#include "plat/fileio.h"
#include "plat/path.h"

namespace shell {

ZEVexpandMgr::ZEVexpandMgr(ExpansionHost& host) : host_(host), work_(plat::createEvent(false, false)) {}

ZEVexpandMgr::~ZEVexpandMgr() {
  Stop(1000);
  plat::closeHandle(work_);
}

void ZEVexpandMgr::Enqueue(const std::string& temporaryPath, const FileListEntry& entry, int32_t priority) {
  {
    plat::CriticalSectionGuard guard(lock_);
    queue_.push(Item{temporaryPath, entry, priority, nextOrder_++});
  }
  plat::setEvent(work_);
}

void ZEVexpandMgr::QueueEndMarker() { Enqueue(std::string(), FileListEntry(), -1); }

void ZEVexpandMgr::Clear() {
  plat::CriticalSectionGuard guard(lock_);
  queue_ = {};  // the expanded bytes count the whole run, every list
}

uint32_t ZEVexpandMgr::ExpandedBytes() const {
  plat::CriticalSectionGuard guard(lock_);
  return expandedBytes_;
}

std::vector<DownloadErrorRecord> ZEVexpandMgr::Errors() const {
  plat::CriticalSectionGuard guard(lock_);
  return errors_;
}

bool ZEVexpandMgr::Start(int priority) {
  Stop(1000);
  return ZEVworkerThread::Start(&ZEVexpandMgr::ThreadMain, this, priority);
}

plat::DWORD ZEVexpandMgr::ThreadMain(void* self) {
  static_cast<ZEVexpandMgr*>(self)->Run();
  return 0;
}

void ZEVexpandMgr::Run() {
  while (ShouldRun() && host_.ShouldContinue()) {
    Item item;
    {
      plat::CriticalSectionGuard guard(lock_);
      if (!queue_.empty()) {
        item = queue_.top();
        queue_.pop();
      } else {
        item.priority = INT32_MIN;  // nothing yet
      }
    }
    if (item.priority == INT32_MIN) {
      // An empty queue: wait for the next item (or the stop signal).
      WaitOrStop(work_, 100);
      continue;
    }
    if (item.temporaryPath.empty()) break;  // the end marker
    Install(item);
  }
  // Also after a stop: what is pending was checked whole, as a file
  // installed before the stop is.
  CommitPending();
  // Done means the downloads are gone too.
  spentDownloads_.Finish();
  SignalDone();
}

void ZEVexpandMgr::Install(Item& item) {
  FileListEntry& entry = item.entry;
  const std::string destination = entry.LocalPath();
  entry.SetStartTick(plat::tickCount());
  // A second copy of a pending file would write over its temporary file.
  for (const Pending& pending : pending_)
    if (FileManifest::NameKey(pending.entry.Name()) == FileManifest::NameKey(entry.Name())) {
      CommitPending();
      break;
    }
  const std::optional<FileManifest> manifest = LoadShellManifest();
  const bool signedOnly = MustBeSigned(entry.Name(), destination);
  int result = 0;
  PreparedInstall prepared;
  if (IsManifestName(entry.Name()) || (signedOnly && (!manifest || !manifest->Find(entry.Name())))) {
    // Refused before anything is written: the installed copy stays.
    WriteShellLog("Refusing " + entry.Name() + ": the shell runs, loads or trusts it, and " +
                  (IsManifestName(entry.Name()) ? std::string("the manifest comes only with the configuration")
                                                : std::string(manifest ? "the signed manifest does not list it"
                                                                       : "there is no signed manifest")) +
                  ".");
    result = kInstallUnsigned;
  } else {
    result = PrepareExpandedFile(item.temporaryPath, GetShellFolder(), entry.Name(), manifest, prepared,
                                 [] { return ZEVworkerThread::CurrentThreadShouldRun(); }, entry.Size());
  }
  spentDownloads_.Delete(item.temporaryPath);
  if (result == 0) {
    pending_.push_back({std::move(prepared), entry});
  } else {
    RecordError(entry, result);
  }
  {
    plat::CriticalSectionGuard guard(lock_);
    expandedBytes_ += static_cast<uint32_t>(entry.Size());
  }
  if (pending_.size() >= kBatchSize) CommitPending();
}

void ZEVexpandMgr::RecordError(const FileListEntry& entry, int result) {
  const std::string destination = entry.LocalPath();
  WriteShellLog("Installing " + entry.Name() + " failed with " + std::to_string(result) + ".");
  plat::CriticalSectionGuard guard(lock_);
  const bool validation = result == kInstallNotInManifest || result == kInstallUnsigned;
  errors_.push_back({destination, result, validation ? kPhaseValidation : kPhaseExpansion});
}

void ZEVexpandMgr::CommitPending() {
  if (pending_.empty()) return;
  std::vector<PreparedInstall> batch;
  batch.reserve(pending_.size());
  for (Pending& pending : pending_) batch.push_back(std::move(pending.install));
  const std::vector<int> results = CommitPreparedInstalls(batch);
  std::vector<std::pair<std::string, std::string>> stamps;
  for (size_t i = 0; i < pending_.size(); ++i) {
    const FileListEntry& entry = pending_[i].entry;
    const std::string destination = entry.LocalPath();
    if (results[i] != 0) {
      RecordError(entry, results[i]);
      continue;
    }
    stamps.emplace_back(destination, entry.Timestamp());
    // The self-updater the manifest lists is the one file installed to be run.
    if (FileManifest::NameKey(entry.Name()) == FileManifest::NameKey(kShellUpdaterProgram))
      (void)::chmod(plat::toNativePath(destination).c_str(), 0755);
  }
  // The stamps follow the files: a crash between the two fetches a file
  // again, never skips one.
  SetFileTimestamps(stamps);
  for (size_t i = 0; i < pending_.size(); ++i)
    if (results[i] == 0) host_.FileInstalled(pending_[i].entry);
  pending_.clear();
}

}  // namespace shell
