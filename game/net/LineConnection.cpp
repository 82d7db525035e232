#include "game/net/LineConnection.h"

#include <arpa/inet.h>

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "duvo/core/WordTokenizer.h"
#include "duvo/core/xByteScan.h"
#include "duvo/core/xError.h"
#include "duvo/core/xErrorCodes.h"
#include "game/net/XSockLineTransport.h"
#include "plat/clock.h"
#include "plat/thread.h"

int16_t PendingSocketError = 0;

namespace {
LineTransport* makeSocketTransport() { return new XSockLineTransport; }

LineTransportFactory& factory() {
  static LineTransportFactory f = makeSocketTransport;
  return f;
}

bool parseDotted(const char* host, uint32_t* address) {
  in_addr a;
  if (inet_pton(AF_INET, host, &a) != 1) return false;
  *address = ntohl(a.s_addr);
  return true;
}
}  // namespace

void SetLineTransportFactory(LineTransportFactory f) {
  factory() = f ? std::move(f) : LineTransportFactory(makeSocketTransport);
}
LineTransport* MakeLineTransport() { return factory() ? factory()() : nullptr; }

LineConnection::LineConnection() = default;

LineConnection::~LineConnection() { Close(); }

void LineConnection::Startup() {
  state_ = kIdle;
  transport_.reset(MakeLineTransport());
}

void LineConnection::Connect(const char* host, uint16_t port) {
  Close();
  port_ = port;
  std::snprintf(host_, sizeof host_, "%s", host ? host : "");
  uint32_t address = 0;
  if (parseDotted(host_, &address)) {
    OpenSocket(address);
    return;
  }
  state_ = kLookingUp;
  if (!transport_ || !transport_->StartLookup(host_, this)) {
    state_ = kIdle;
    xThrow(ERR_IRC_UNREACHABLE);
  }
}

void LineConnection::OpenSocket(uint32_t address) {
  state_ = kConnecting;
  if (!transport_ || !transport_->Open(address, port_, this)) {
    state_ = kIdle;
    xThrow(ERR_IRC_UNREACHABLE);
  }
}

void LineConnection::Close() {
  if (state_ == kClosing) return;
  state_ = kClosing;
  if (transport_) transport_->Close();
  state_ = kIdle;
}

void LineConnection::SendFormatted(const char* format, ...) {
  char text[kMaxLine + 1];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, kMaxLine, format, args);  // at most 511 characters
  va_end(args);
  size_t n = std::strlen(text);
  text[n] = '\n';
  text[n + 1] = '\0';
  SendText(text);
}

void LineConnection::SendText(const char* text) {
  for (const char* p = text; *p; ++p) sendQueue_.push_back(*p);
  Flush();
}

void LineConnection::Flush() {
  if (sendQueue_.empty() || !transport_ || state_ != kConnected) return;
  int n = static_cast<int>(std::min<size_t>(sendQueue_.size(), kBufferSize));
  std::copy(sendQueue_.begin(), sendQueue_.begin() + n, ioBuffer_);
  int32_t error = 0;
  int sent = transport_->Send(ioBuffer_, n, &error);
  if (sent < 0) {
    if (error != kWouldBlock) xThrow(ERR_IRC_UNREACHABLE);
    return;  // nothing left the queue
  }
  sendQueue_.erase(sendQueue_.begin(), sendQueue_.begin() + sent);
}

void LineConnection::AwaitPeerClose(uint32_t maxMs) {
  const plat::DWORD start = plat::tickCount();
  while (transport_ && state_ == kConnected) {
    Flush();
    int32_t error = 0;
    const int n = transport_->Receive(ioBuffer_, kBufferSize, &error);
    if (n == 0 || (n < 0 && error != kWouldBlock)) return;
    if (n > 0) continue;
    if (plat::tickCount() - start >= maxMs) return;
    plat::sleepMilliseconds(2);
  }
}

void LineConnection::Receive() {
  if (!transport_) return;
  int32_t error = 0;
  int n = transport_->Receive(ioBuffer_, kBufferSize, &error);
  if (n < 0) {
    if (error != kWouldBlock) xThrow(ERR_IRC_UNREACHABLE);
    return;
  }
  appendReceived(ioBuffer_, static_cast<size_t>(n));
}

void LineConnection::InjectReceived(const char* data, size_t length) { appendReceived(data, length); }

void LineConnection::appendReceived(const char* data, size_t length) {
  // What was taken already goes first, so the queue holds only unread bytes.
  if (receiveRead_ > 0) {
    receiveQueue_.erase(0, receiveRead_);
    receiveRead_ = 0;
  }
  receiveQueue_.append(data, length);
}

namespace {
bool isLineEnd(char c) { return c == '\r' || c == '\n'; }

constexpr size_t kNoZero = SIZE_MAX;

// Offset of the first CR or LF in the bytes, or their count when there is
// none: one scan, no further than the line's end, that also notes where a 0
// byte first is before it (kNoZero for none): the line read as a text ends
// there.
size_t lineEndIn(const char* bytes, size_t count, size_t* zero) {
  const char* const end = bytes + count;
  const char* p = xFindOneOf(bytes, end, '\r', '\n', '\0', bytes);
  *zero = kNoZero;
  while (p < end && *p == '\0') {
    if (*zero == kNoZero) *zero = static_cast<size_t>(p - bytes);
    p = xFindOneOf(p + 1, end, '\r', '\n', '\0', bytes);
  }
  return static_cast<size_t>(p - bytes);
}
}  // namespace

bool LineConnection::GetLine(const char** line) {
  char* const data = receiveQueue_.data();
  const size_t size = receiveQueue_.size();
  while (receiveRead_ < size) {
    if (!lineStarted_) {
      // The rest of a line end (CR LF, LF CR, or a run of them) ends nothing.
      while (receiveRead_ < size && isLineEnd(data[receiveRead_])) ++receiveRead_;
      if (receiveRead_ == size) break;
      lineStarted_ = true;
    }
    char* const from = data + receiveRead_;
    const size_t left = size - receiveRead_;
    size_t zero;
    size_t length = lineEndIn(from, left, &zero);
    // The character after the 512th of a line is one too many.
    const size_t room = static_cast<size_t>(kMaxLine + 1 - lineLength_);
    if (length >= room) {
      receiveRead_ += room;
      // The rest of an overlong line is not a line of its own.
      lineLength_ = 0;
      lineText_ = -1;
      lineStarted_ = false;
      xThrow(ERR_IRC_UNREACHABLE);
      return false;
    }
    receiveRead_ += length;
    if (length < left && lineLength_ == 0) {
      // A line that came whole is ended where it lies, its end taken with
      // it, rather than copied out: most lines come whole.
      ++receiveRead_;
      lineStarted_ = false;
      if (length == 0) continue;
      from[length] = '\0';
      lastLine_ = from;
      lastLineLength_ = zero != kNoZero ? zero : length;
      *line = from;
      return true;
    }
    std::memcpy(line_ + lineLength_, from, length);
    if (zero != kNoZero && lineText_ < 0) lineText_ = lineLength_ + static_cast<int32_t>(zero);
    lineLength_ += static_cast<int32_t>(length);
    if (length == left) break;  // the line goes on in the next receive
    ++receiveRead_;             // its end
    lineStarted_ = false;
    if (lineLength_ > 0) {
      line_[lineLength_] = '\0';
      lastLine_ = line_;
      lastLineLength_ = static_cast<size_t>(lineText_ >= 0 ? lineText_ : lineLength_);
      lineLength_ = 0;
      lineText_ = -1;
      *line = line_;
      return true;
    }
  }
  return false;
}

bool LineConnection::ReadLine(char* buffer, int size) {
  const char* line = nullptr;
  if (!GetLine(&line)) return false;
  return ProcessLine(line, buffer, size) && buffer[0] != '\0';
}

bool LineConnection::ProcessLine(const char* line, char* buffer, int size) {
  if (size > 0) {
    size_t n = strnlen(line, static_cast<size_t>(size) - 1);
    std::memcpy(buffer, line, n);
    buffer[n] = '\0';
  }
  AnswerPing(line);
  return true;
}

void LineConnection::AnswerPing(const char* line) {
  // Only a line whose first word can begin with PING needs its words.
  const char* first = line;
  while (*first == ' ') ++first;
  if (*first == '"') ++first;
  if (first[0] != 'P' || std::strncmp(first, "PING", 4) != 0) return;
  WordTokenizer words;
  words.Tokenize(line, WordTokenizer::kMaxLine);
  if (std::strncmp(words.GetWord(0), "PING", 4) == 0) {
    // A PING without a second word still gets its PONG, with nothing after it.
    SendFormatted("PONG %s", words.GetWord(1));
  }
}

void LineConnection::TakeError() {
  if (PendingSocketError == 0) return;
  int16_t code = PendingSocketError;
  PendingSocketError = 0;
  xThrow(code);
}

void LineConnection::OnSocketEvent(int32_t value, int32_t event, int32_t error) {
  // Receive and flush raise; the notice comes from the socket layer, which
  // must not be unwound, so a raise is kept for the next poll.
  int16_t code = xGuard([&] { onSocketEventUnguarded(value, event, error); });
  if (code != 0) PendingSocketError = code;
}

void LineConnection::onSocketEventUnguarded(int32_t value, int32_t event, int32_t error) {
  if (error != 0 || value != 1) {
    PendingSocketError = ERR_IRC_UNREACHABLE;
    return;
  }
  switch (state_) {
    case kLookingUp:
      state_ = kHostFound;
      OpenSocket(transport_ ? transport_->LookupResult() : 0);
      break;
    case kConnecting:
      if (event == LINE_EVENT_CONNECT) {
        state_ = kConnected;
        Flush();
      }
      break;
    case kConnected:
      if (event == LINE_EVENT_READ) {
        Receive();
      } else if (event == LINE_EVENT_WRITE) {
        Flush();
      } else if (event == LINE_EVENT_CLOSE) {
        // Whatever arrived before the close is still read.
        Receive();
        Close();
      } else {
        PendingSocketError = ERR_IRC_UNREACHABLE;
      }
      break;
    case kClosing:
      break;
    default:
      PendingSocketError = ERR_IRC_UNREACHABLE;
      break;
  }
}
