#pragma once
// ZEVdownloadMgr: fetches the out-of-date files of files.lst from the update
// servers, SimulDownloads at a time, each over HTTP/1.0 into a temporary
// file (the connection manager's file transfers), retrying on the other
// servers and under the second name; hands each fetched file to the
// expansion manager, drives the progress through the updater, shows the
// failed files in the error dialog and reports the outcome.
//
// Remote names: the compressed form (the name's last character replaced by
// "_") and the plain name take turns, the compressed one first. Each
// remote name goes through every server in order, DownloadAttempts rounds,
// before the file is recorded as failed (phase 0, the last HTTP status or 5).
//
// Threads: set up on the main thread before Start; the run, the close hook
// and every connection on the worker thread.
#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "ServerAddress.h"
#include "TConnectionMgr.h"
#include "core/DownloadErrorRecord.h"
#include "core/FileListEntry.h"
#include "core/ZEVexpandMgr.h"
#include "core/ZEVworkerThread.h"

namespace shell {

class Updater;

class ZEVdownloadMgr : public connmgr::TConnectionMgr, public ZEVworkerThread {
 public:
  // Removes the leftover temporary downloads of an earlier run.
  explicit ZEVdownloadMgr(Updater& updater);
  ~ZEVdownloadMgr() override;

  void AddUpdateServer(const zevauth::ServerAddress& server);
  // Makes the base begin and end with a separator ("zev" is "/zev/"; an
  // empty base is "/").
  void SetUpdateBase(const std::string& base);
  void QueueFirstStage(const FileListEntry& entry);
  void QueueRequired(const FileListEntry& entry);
  void QueueBackground(const FileListEntry& entry);
  // Starts the run on the worker thread.
  bool Start();

  const std::string& UpdateBase() const { return updateBase_; }
  // True while the run's body is on its thread (a modal error box can hold
  // it past a stop).
  bool BodyRunning() const { return running_; }
  // The private folder the downloads are written to.
  const std::string& TemporaryFolder() const { return temporaryFolder_; }
  // The error records so far (own and expansion's).
  std::vector<DownloadErrorRecord> Errors() const { return errors_; }

  // The compressed name of a file: its last character replaced by "_".
  static std::string CompressedName(const std::string& name);
  // update base + name in lower case, bytes unsafe in a request line escaped.
  std::string RequestPath(const std::string& remoteName) const;
  // Deletes every file the manager's own folder holds from an earlier run.
  static void SweepTemporaryFiles(const std::string& folder);

 protected:
  void OnClose(connmgr::TConnection* conn) override;

 private:
  static plat::DWORD ThreadMain(void* self);
  void Run();
  bool RunList(const std::string& label);
  bool PollProgressOrCancel();
  connmgr::TConnection* StartDownload(size_t index, int lastError);
  void HandToExpansion(size_t index);
  int SlotOf(const connmgr::TConnection* conn) const;
  void ShowErrors();
  uint32_t TransferredBytes();

  Updater& updater_;
  ZEVexpandMgr expansion_;
  std::vector<connmgr::TConnection*> slots_;
  size_t nextIndex_ = 0;
  std::vector<FileListEntry> working_;
  std::vector<FileListEntry> firstStage_, required_, background_;
  std::vector<zevauth::ServerAddress> servers_;
  std::vector<DownloadErrorRecord> errors_;
  std::string temporaryFolder_;
  std::map<std::string, uint32_t> attempts_;
  std::vector<std::string> temporaryPaths_;
  uint32_t bytesDone_ = 0;
  std::string updateBase_ = "/zev/";
  int attemptLimit_ = 5;
  int simultaneous_ = 3;
  std::atomic<bool> running_{false};
};

}  // namespace shell
