#pragma once
// ZEVexpandMgr: installs every file the download manager has fetched, on a
// thread of its own fed through a queue while the downloads of the same list
// still run: expanded into place below the shell folder (FileInstaller.h),
// its time stamp recorded in dates.ini, the temporary download deleted (on a
// helper thread, all of them before the loop reports it is done), and
// those waiting for the file released.
//
// Installs are finished in batches: each file is expanded and checked at
// once, and the batch is flushed to the disk and swapped in together (at the
// end of a list, when the loop stops, or every kBatchSize files), so the disk
// is waited on once a batch; dates.ini is written once a batch too, after
// the files are in place.
//
// Threads: Enqueue, QueueEndMarker, Clear, ExpandedBytes and Errors on the
// download manager's thread; the loop on the expansion thread; the queue
// and the counters under one lock.
#include <cstdint>
#include <queue>
#include <string>
#include <vector>

#include "core/BackgroundDeletes.h"
#include "core/DownloadErrorRecord.h"
#include "core/FileInstaller.h"
#include "core/FileListEntry.h"
#include "core/ZEVworkerThread.h"
#include "plat/sync.h"

namespace shell {

// What the expansion thread asks of its owner (the updater).
class ExpansionHost {
 public:
  virtual ~ExpansionHost() = default;
  // False once the progress dialog's Cancel was confirmed.
  virtual bool ShouldContinue() = 0;
  // A file was installed: release its waiters.
  virtual void FileInstalled(const FileListEntry& entry) = 0;
};

class ZEVexpandMgr : public ZEVworkerThread {
 public:
  explicit ZEVexpandMgr(ExpansionHost& host);
  ~ZEVexpandMgr() override;

  void Enqueue(const std::string& temporaryPath, const FileListEntry& entry, int32_t priority);
  // An item with an empty path and priority -1: it leaves the queue after
  // every file queued before it and ends the loop.
  void QueueEndMarker();
  void Clear();
  uint32_t ExpandedBytes() const;
  std::vector<DownloadErrorRecord> Errors() const;
  // Stops a thread that may still run (1000 ms), then starts the loop.
  bool Start(int priority);

 private:
  struct Item {
    std::string temporaryPath;
    FileListEntry entry;
    int32_t priority = 0;
    uint64_t order = 0;  // among equal priorities, first queued first out
    bool operator<(const Item& other) const {
      return priority != other.priority ? priority < other.priority : order > other.order;
    }
  };

  // A checked file waiting for its batch to be committed.
  struct Pending {
    PreparedInstall install;
    FileListEntry entry;
  };
  static constexpr size_t kBatchSize = 64;

  static plat::DWORD ThreadMain(void* self);
  void Run();
  void Install(Item& item);
  // Puts the pending files in place, records their time stamps and releases
  // their waiters.
  void CommitPending();
  void RecordError(const FileListEntry& entry, int result);

  ExpansionHost& host_;
  mutable plat::CriticalSection lock_;
  std::priority_queue<Item> queue_;
  uint64_t nextOrder_ = 0;
  uint32_t expandedBytes_ = 0;
  std::vector<DownloadErrorRecord> errors_;
  std::vector<Pending> pending_;  // the expansion thread's own
  plat::HANDLE work_ = nullptr;  // auto-reset: something was queued
  BackgroundDeletes spentDownloads_;  // the downloads whose files are expanded
};

}  // namespace shell
