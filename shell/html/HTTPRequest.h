#pragma once
// One HTTP/1.0 GET of one URL on a worker thread of its own, validated
// against the web cache, with up to three attempts. Requests are made and
// released by their HTTPRequestMgr and started by a DownloadQueue.
//
// Threads: the owner (the thread that runs the queue) calls Start, polls
// State, and once it reads kDone or kFailed reads the results; the worker
// writes the results before it writes the final state. Every wait of the
// worker also watches the stop event, so a released request ends at once.

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "html/HTTPRequestLineReader.h"
#include "html/HTTPRequestReply.h"
#include "html/HTTPRequestSettings.h"
#include "html/WebCache.h"
#include "plat/socket.h"
#include "plat/sync.h"

namespace html {

class CacheTransaction;
class HTTPRequestMgr;

class HTTPRequest : public std::enable_shared_from_this<HTTPRequest> {
 public:
  enum State : int {
    kCreated = 0,
    kConnecting = 1,
    kSending = 2,
    kReceiving = 3,
    kDone = 4,
    kFailed = 5,
    kRetrying = 6,  // this attempt failed, another one follows
  };

  // What a request takes from its manager when it is made; shared so a
  // request left running after its release needs nothing of the manager.
  struct Context {
    std::string userAgent;
    std::string cacheFolder;  // empty: no caching
    std::shared_ptr<std::atomic<bool>> online;
    HTTPRequestSettings settings;
    HTTPRequestMgr* manager = nullptr;  // the owner Release hands the request back to
  };

  // Made by HTTPRequestMgr::CreateRequest; host "name[:port]", path from "/".
  HTTPRequest(std::string host, std::string path, Context context);
  // Stops the worker and waits for it (see HTTPRequestMgr::ReleaseRequest).
  ~HTTPRequest();
  HTTPRequest(const HTTPRequest&) = delete;
  HTTPRequest& operator=(const HTTPRequest&) = delete;

  // Starts the worker thread unless one was started. The request must be
  // owned by a shared_ptr (the worker keeps it alive until it ends).
  void Start();
  // The manager's ReleaseRequest on this request: it is gone afterwards.
  void Release();
  // Sets the stop event: the worker ends its run at once.
  void Stop();
  // The worker has ended (or none was started).
  bool WorkerEnded() const;
  // Waits up to timeoutMs for the worker to end; true when it has.
  bool JoinWorker(plat::DWORD timeoutMs);

  State GetState() const { return static_cast<State>(state_.load(std::memory_order_acquire)); }
  bool Finished() const { State s = GetState(); return s == kDone || s == kFailed; }

  // Results, valid once Finished(): the body followed by a zero byte on
  // every path (a failed request has size 0 and data "").
  const char* Data() const { return data_.empty() ? "" : data_.data(); }
  size_t Size() const { return size_; }
  const std::string& ErrorText() const { return errorText_; }
  bool FromCache() const { return fromCache_; }
  int Attempts() const { return attempts_; }
  const HTTPRequestReply& Reply() const { return reply_; }

  const std::string& Host() const { return host_; }
  const std::string& Path() const { return path_; }
  // The path as trace lines name it: encoded, without its query (a query may carry a secret).
  std::string TracePath() const;
  // Sent as "Refer:" when not empty; set before Start. A text with control
  // characters is not sent.
  void SetReferrer(std::string url) { referrer_ = std::move(url); }

 private:
  enum class Wait { Ready, Stopped, TimedOut, Failed };

  void Run();
  void PrepareAttempt();
  void DoConnect();
  void DoRequest(CacheTransaction& cache);
  void DoReceive(CacheTransaction& cache, bool& bodyComplete);
  bool SendAll(const std::string& bytes);
  // One header line into `line`; false (with the error set) when none came.
  bool ReadLine(std::string& line);
  enum class Fill { Data, Closed, Failed, TimedOut };
  // Appends what the server sent next (at most `limit` bytes) to `into`.
  // TimedOut covers the stop event and the request's time bound too.
  Fill FillFrom(std::vector<char>& into, size_t limit);
  // Receives at most `want` bytes into `block` (count in lastCount_).
  Fill FillInto(char* block, size_t want);
  void ReadBody(bool& bodyComplete);
  // A body with a Transfer-Encoding: chunks are decoded, any other coding is refused.
  void ReadCodedBody(bool& bodyComplete);
  Wait WaitFor(bool forWrite);
  void SetError(const std::string& text, bool retry);
  void SetState(State state);
  bool Stopped() const;
  void Trace(const char* prefix) const;
  plat::DWORD Now() const;
  void CloseSocket();

  std::string host_;
  std::string path_;
  std::string requestPath_;  // percent-encoded; empty when refused
  std::string referrer_;
  Context context_;
  WebCache cache_;

  bool socketsStarted_ = false;
  plat::HANDLE stop_ = nullptr;  // manual-reset: stays set once released
  plat::HANDLE thread_ = nullptr;
  plat::SOCKET socket_ = plat::INVALID_SOCKET;
  std::atomic<int> state_{kCreated};  // what the owner sees; kDone/kFailed only at the very end
  State workState_ = kCreated;         // the worker's own view

  HTTPRequestLineReader lines_;  // the reply's head as it arrives
  bool closed_ = false;
  size_t lastCount_ = 0;  // bytes the last FillInto received

  HTTPRequestReply reply_;
  std::vector<char> data_;
  size_t size_ = 0;
  std::string errorText_;
  bool fromCache_ = false;
  int attempts_ = 0;
};

}  // namespace html
