/*
 * Moves requests through two lists, from queued to running, and refills free places both when one
 * is added and when one is taken. Only the front of the running list is ever checked for
 * completion, which keeps results in start order.
 */
#include "html/DownloadQueue.h"

#include <string>

#include "plat/clock.h"
#include "plat/trace.h"

namespace html {
namespace {

void TraceRequest(const char* prefix, const HTTPRequest* request) {
  plat::debugTrace(std::string(prefix) + request->TracePath() + " Tick: " +
                   std::to_string(plat::tickCount()));
}

}  // namespace

DownloadQueue::DownloadQueue(HTTPRequestMgr& manager) { manager.UseDefaultCacheDir(); }

DownloadQueue::~DownloadQueue() { Clear(); }

void DownloadQueue::Add(HTTPRequest* request) {
  if (!request) return;
  TraceRequest("Requested Transfer Of: ", request);
  queued_.push_back(request);
  StartQueued();
}

void DownloadQueue::StartQueued() {
  while (!queued_.empty() && running_.size() < kMaxRunning) {
    HTTPRequest* request = queued_.front();
    queued_.pop_front();
    running_.push_back(request);
    request->Start();
    TraceRequest("Starting Download For: ", request);
  }
}

HTTPRequest* DownloadQueue::TakeFinished() {
  // A finished request behind an unfinished one keeps its place: with six running and only the
  // second done, this returns null and nothing queued starts.
  if (running_.empty() || !running_.front()->Finished()) return nullptr;
  HTTPRequest* request = running_.front();
  running_.pop_front();
  StartQueued();
  TraceRequest("Detected Completion For: ", request);
  return request;
}

void DownloadQueue::Clear() {
  running_.clear();
  queued_.clear();
}

}  // namespace html
