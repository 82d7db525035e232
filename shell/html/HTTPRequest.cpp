#include "html/HTTPRequest.h"

#include <netinet/in.h>

#include <algorithm>
#include <cstring>

#include "html/CacheTransaction.h"
#include "html/HTTPRequestMgr.h"
#include "html/HTTPRequestTarget.h"
#include "html/UrlText.h"
#include "plat/clock.h"
#include "plat/thread.h"
#include "plat/trace.h"

namespace html {
namespace {

constexpr plat::DWORD kWaitSliceMs = 20;
constexpr size_t kReadBlock = 4096;    // head reads: a few lines at a time
constexpr size_t kBodyBlock = 65536;   // body reads
// Bytes of status and header lines one reply may send.
constexpr size_t kMaxHeaderBytes = 64 * 1024;

bool HasControlCharacters(const std::string& text) {
  for (unsigned char c : text)
    if (c < 0x20 || c == 0x7F) return true;
  return false;
}

// Milliseconds from `now` until `end`, wrap-safe; 0 once passed.
plat::DWORD Remaining(plat::DWORD now, plat::DWORD end) {
  int32_t left = static_cast<int32_t>(end - now);
  return left > 0 ? static_cast<plat::DWORD>(left) : 0;
}

}  // namespace

HTTPRequest::HTTPRequest(std::string host, std::string path, Context context)
    : host_(std::move(host)), path_(std::move(path)), context_(std::move(context)), cache_(context_.cacheFolder) {
  requestPath_ = EncodeRequestPath(path_).value_or(std::string());
  plat::WSADATA data;
  socketsStarted_ = plat::socketStartup(0x0101, &data) == 0;
  stop_ = plat::createEvent(true, false);
  reply_.contentLocation = WebCache::CacheKey(host_, requestPath_);
}

HTTPRequest::~HTTPRequest() {
  if (stop_) plat::setEvent(stop_);
  if (thread_) {
    // The last owner may be the worker itself, on its way out.
    if (plat::threadIdOf(thread_) != plat::currentThreadId()) (void)plat::joinThread(thread_, 1000);  // late workers end alone
    plat::closeHandle(thread_);
  }
  Trace("HTTPRequest Destructor ");
  CloseSocket();
  if (stop_) plat::closeHandle(stop_);
  if (socketsStarted_) plat::socketCleanup();
}

void HTTPRequest::Start() {
  if (thread_) return;
  // The worker holds the request until it ends, so a request released while
  // it still runs is never used after being freed. It drops the hold when its
  // body ends, whatever the thread library does with the function afterwards.
  auto hold = std::make_shared<std::shared_ptr<HTTPRequest>>(shared_from_this());
  SetState(kConnecting);
  plat::StartedThread started = plat::startThread([hold]() -> plat::DWORD {
    std::shared_ptr<HTTPRequest> self = std::move(*hold);
    self->Run();
    return 0;
  });
  if (!started) {
    errorText_ = "Connect Timeout";
    state_.store(kFailed, std::memory_order_release);
    return;
  }
  thread_ = started.handle;
}

void HTTPRequest::Release() {
  if (context_.manager) context_.manager->ReleaseRequest(this);
}

void HTTPRequest::Stop() {
  if (stop_) plat::setEvent(stop_);
}

bool HTTPRequest::WorkerEnded() const { return !thread_ || plat::threadHasEnded(thread_); }

bool HTTPRequest::JoinWorker(plat::DWORD timeoutMs) { return !thread_ || plat::joinThread(thread_, timeoutMs); }

plat::DWORD HTTPRequest::Now() const { return context_.settings.clock ? context_.settings.clock() : plat::tickCount(); }

bool HTTPRequest::Stopped() const { return plat::waitForSingleObject(stop_, 0) == plat::WAIT_OBJECT_0; }

void HTTPRequest::SetState(State state) {
  workState_ = state;
  // The owner sees the end only once every result is written (end of Run).
  if (state != kDone && state != kFailed) state_.store(state, std::memory_order_release);
}

void HTTPRequest::SetError(const std::string& text, bool retry) {
  errorText_ = text;
  SetState(retry ? kRetrying : kFailed);
}

std::string HTTPRequest::TracePath() const { return requestPath_.empty() ? "(refused path)" : WithoutQuery(requestPath_); }

void HTTPRequest::Trace(const char* prefix) const {
  plat::debugTrace(std::string(prefix) + TracePath() + " Tick: " + std::to_string(plat::tickCount()));
}

void HTTPRequest::CloseSocket() {
  if (socket_ != plat::INVALID_SOCKET) plat::closeSocket(socket_);
  socket_ = plat::INVALID_SOCKET;
}

void HTTPRequest::Run() {
  CacheTransaction cache(cache_, host_, requestPath_);
  bool bodyComplete = true;
  for (int attempt = 1;; ++attempt) {
    PrepareAttempt();
    if (workState_ == kFailed) break;
    DoConnect();
    if (workState_ != kFailed && workState_ != kRetrying) DoRequest(cache);
    if (workState_ != kFailed && workState_ != kRetrying) DoReceive(cache, bodyComplete);
    if (workState_ != kRetrying) break;
    // A released request makes no further attempt.
    if (attempt >= context_.settings.attempts || Stopped()) {
      SetState(kFailed);
      break;
    }
  }
  if (workState_ != kFailed) {
    cache.Finish(false, Data(), size_, bodyComplete, reply_.etag, reply_.lastModified);
    SetState(kDone);
  } else {
    // A failed request has no body; what came of a cut one is dropped, so
    // the data is the promised zero byte on this path too.
    data_.clear();
    size_ = 0;
  }
  if (data_.size() != size_ + 1) {
    data_.resize(size_);
    data_.push_back('\0');
  }
  CloseSocket();
  Trace("HTTPRequest request done ");
  state_.store(workState_, std::memory_order_release);
}

void HTTPRequest::PrepareAttempt() {
  CloseSocket();
  if (attempts_ > 0) {
    const HTTPRequestSettings& s = context_.settings;
    // The pause watches the stop event: a released request ends now instead
    // of sitting out its remaining attempts.
    bool waited = s.pause ? s.pause(stop_, s.retryPauseMs)
                          : plat::waitForSingleObject(stop_, s.retryPauseMs) == plat::WAIT_TIMEOUT;
    if (!waited || Stopped()) {
      SetState(kFailed);
      return;
    }
  }
  ++attempts_;
  closed_ = false;
  fromCache_ = false;  // each attempt's reply decides anew where the body comes from
  lines_ = HTTPRequestLineReader();
  data_.clear();
  size_ = 0;
}

HTTPRequest::Wait HTTPRequest::WaitFor(bool forWrite) {
  const plat::DWORD begin = Now();
  const plat::DWORD waitEnd = begin + context_.settings.waitMs;
  for (;;) {
    if (Stopped()) return Wait::Stopped;
    plat::DWORD left = Remaining(Now(), waitEnd);
    if (left == 0) return Wait::TimedOut;
    plat::SocketSet ready, errors;
    ready.add(socket_);
    errors.add(socket_);
    int n = plat::selectSockets(forWrite ? nullptr : &ready, forWrite ? &ready : nullptr, forWrite ? &errors : nullptr,
                                static_cast<int>(std::min(left, kWaitSliceMs)));
    if (n == plat::SOCKET_ERROR) return Wait::Failed;
    if (n > 0) return forWrite && errors.contains(socket_) ? Wait::Failed : Wait::Ready;
  }
}

void HTTPRequest::DoConnect() {
  Trace("HTTPRequest::DoConnect ");
  if (workState_ == kFailed) return;
  SetState(kConnecting);
  std::optional<HTTPRequestHost> host = ParseRequestHost(host_);
  if (!host) return SetError("Invalid server name", false);
  // A path that cannot be sent as it is was refused when the request was made.
  if (requestPath_.empty()) return SetError("Invalid URL", false);
  uint32_t address = plat::inetAddress(host->name.c_str());
  if (address == INADDR_NONE) {
    std::vector<uint32_t> addresses;
    if (plat::resolveHost(host->name, addresses) != 0 || addresses.empty())
      return SetError("Invalid server name", false);
    address = addresses.front();
  }
  const bool online = !context_.online || context_.online->load();
  socket_ = plat::createSocket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (socket_ == plat::INVALID_SOCKET) return SetError("Connect Timeout", !online);
  plat::setNonBlocking(socket_, true);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(host->port);
  to.sin_addr.s_addr = address;
  if (plat::connectSocket(socket_, reinterpret_cast<const sockaddr*>(&to), sizeof to) == 0) return;
  if (plat::lastSocketError() != plat::WSAEWOULDBLOCK) return SetError("Connect Timeout", !online);
  if (WaitFor(true) != Wait::Ready) return SetError("Connect Timeout", !online);
}

void HTTPRequest::DoRequest(CacheTransaction& cache) {
  Trace("HTTPRequest::DoRequest ");
  if (workState_ == kFailed) return;
  SetState(kSending);
  std::string text = "GET " + requestPath_ + " HTTP/1.0\r\nAccept: */*\r\n";
  // A referrer that could split the request is left out.
  if (!referrer_.empty() && !HasControlCharacters(referrer_)) text += "Refer: " + referrer_ + "\r\n";
  text += cache.Prepare();
  text += "User-Agent: " + context_.userAgent + ";\r\n";
  text += "Host: " + host_ + "\r\nConnection: close\r\n\r\n";
  SendAll(text);
}

bool HTTPRequest::SendAll(const std::string& bytes) {
  size_t sent = 0;
  while (sent < bytes.size()) {
    if (Stopped()) {
      SetError("Send Timeout", true);
      return false;
    }
    int n = plat::sendBytes(socket_, bytes.data() + sent, static_cast<int>(bytes.size() - sent), 0);
    if (n == plat::SOCKET_ERROR) {
      if (plat::lastSocketError() != plat::WSAEWOULDBLOCK) {
        SetError("Send Timeout (2)", true);
        return false;
      }
      if (WaitFor(true) != Wait::Ready) {
        SetError("Send Timeout", true);
        return false;
      }
      continue;
    }
    sent += static_cast<size_t>(n);
  }
  return true;
}

HTTPRequest::Fill HTTPRequest::FillFrom(std::vector<char>& into, size_t limit) {
  if (closed_) return Fill::Closed;
  const size_t want = std::min(limit, kBodyBlock);
  const size_t before = into.size();
  into.resize(before + want);
  Fill result = FillInto(into.data() + before, want);
  into.resize(before + (result == Fill::Data ? lastCount_ : 0));
  return result;
}

HTTPRequest::Fill HTTPRequest::FillInto(char* block, size_t want) {
  if (closed_) return Fill::Closed;
  for (;;) {
    Wait w = WaitFor(false);
    if (w == Wait::Failed) return Fill::Failed;
    if (w != Wait::Ready) return Fill::TimedOut;
    int n = plat::receiveBytes(socket_, block, static_cast<int>(want), 0);
    if (n > 0) {
      lastCount_ = static_cast<size_t>(n);
      return Fill::Data;
    }
    // Once the server has closed there is nothing more to wait for.
    if (n == 0) {
      closed_ = true;
      return Fill::Closed;
    }
    if (plat::lastSocketError() != plat::WSAEWOULDBLOCK) return Fill::Failed;
  }
}

bool HTTPRequest::ReadLine(std::string& line) {
  for (;;) {
    if (lines_.NextLine(line)) return true;
    if (lines_.BytesSeen() > kMaxHeaderBytes) {
      // The same reply would be as large again.
      SetError(HTTPRequestReply::kHeaderTooLarge, false);
      return false;
    }
    char block[kReadBlock];
    Fill f = FillInto(block, sizeof block);
    if (f == Fill::Data) {
      lines_.Append(block, lastCount_);
      continue;
    }
    // The server closed in the middle of a line: the line ends there.
    if (f == Fill::Closed && lines_.LastLine(line)) return true;
    SetError(f == Fill::TimedOut ? "ReadString Timeout" : "Read (ReadString) Failed", true);
    return false;
  }
}

void HTTPRequest::DoReceive(CacheTransaction& cache, bool& bodyComplete) {
  Trace("HTTPRequest::DoReceive ");
  if (workState_ == kFailed) return;
  size_ = 0;
  bodyComplete = true;
  SetState(kReceiving);
  reply_ = HTTPRequestReply();
  std::string line;
  if (!ReadLine(line)) return;
  // An empty status line is no reply at all.
  if (line.empty()) return SetError("Read (ReadString) Failed", true);
  reply_.SetStatusLine(line);
  ReplyDecision decision = cache.OnStatus(reply_.StatusCode());
  if (decision.failed) return SetError(reply_.StatusLine(), decision.retry);
  if (decision.loadFromCache) {
    if (!cache.LoadCachedBody(data_)) return SetError("Failed to load cached file", false);
    size_ = data_.size() - 1;
    fromCache_ = true;
  }
  reply_.contentLocation = cache.Key();
  for (int count = 0;; ++count) {
    if (!ReadLine(line)) return;
    if (line.empty()) break;
    if (count >= HTTPRequestReply::kMaxHeaderLines) return SetError(HTTPRequestReply::kHeaderTooLarge, false);
    reply_.AddHeaderLine(line);
  }
  if (fromCache_) return;
  if (!reply_.TransferEncoding().empty()) return ReadCodedBody(bodyComplete);
  ReadBody(bodyComplete);
}

void HTTPRequest::ReadBody(bool& bodyComplete) {
  const uint64_t maxBody = context_.settings.maxBodySize;
  HTTPRequestReply::LengthKind kind = reply_.Length(maxBody);
  // A length we cannot hold (or read) would be refused the same way again.
  if (kind == HTTPRequestReply::LengthKind::Refused) return SetError("HTTP ReadData Error", false);
  data_ = lines_.TakeRest();
  if (kind == HTTPRequestReply::LengthKind::Given) {
    const size_t length = static_cast<size_t>(reply_.BodyLength());
    data_.reserve(length + 1);
    while (data_.size() < length) {
      Fill f = FillFrom(data_, length - data_.size());
      if (f == Fill::Data) continue;
      // A body cut short is an error, never a shorter page.
      return SetError(f == Fill::TimedOut ? "Receive Timeout" : "HTTP ReadData Error", true);
    }
    data_.resize(length);
  } else {
    for (;;) {
      if (data_.size() > maxBody) return SetError("HTTP ReadData Error", false);
      Fill f = FillFrom(data_, kBodyBlock);
      if (f == Fill::Data) continue;
      // Only an orderly close ends a body of unknown length whole; what came
      // before a reset or a time-out is handed over but not cached.
      if (f != Fill::Closed) bodyComplete = false;
      break;
    }
  }
  size_ = data_.size();
  data_.push_back('\0');
}

}  // namespace html
