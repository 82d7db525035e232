#pragma once
// Starts requests in the order they were added, at most six at a time, and
// hands them back in the order they were started, once finished. The queue
// does not own its requests: their manager does, and whoever takes a request
// releases it. One thread uses a queue (the one that polls it).

#include <list>

#include "html/HTTPRequest.h"
#include "html/HTTPRequestMgr.h"

namespace html {

class DownloadQueue {
 public:
  static constexpr size_t kMaxRunning = 6;

  // Gives the manager its default cache folder when none was chosen yet.
  explicit DownloadQueue(HTTPRequestMgr& manager = HTTPRequestMgr::Global());
  // Clear; the requests run on and stay with their manager.
  ~DownloadQueue();
  DownloadQueue(const DownloadQueue&) = delete;
  DownloadQueue& operator=(const DownloadQueue&) = delete;

  // Appends the request (not yet started) and starts what fits.
  void Add(HTTPRequest* request);
  // Starts queued requests while fewer than six run.
  void StartQueued();
  // The oldest running request once it has finished (done or failed), then
  // starts the next queued one; null while the oldest is still running.
  HTTPRequest* TakeFinished();
  // Forgets every running and queued request without stopping them.
  void Clear();

  size_t RunningCount() const { return running_.size(); }
  size_t QueuedCount() const { return queued_.size(); }

 private:
  std::list<HTTPRequest*> running_;
  std::list<HTTPRequest*> queued_;
};

}  // namespace html
