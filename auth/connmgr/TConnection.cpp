#include "TConnection.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include <climits>
#include <string_view>

#include "plat/content_length.h"

namespace connmgr {

namespace {
constexpr int kTokenNumber = 257;
constexpr int kTokenWord = 258;
constexpr int kTokenHttp10 = 259;
constexpr int kTokenHttp11 = 260;
constexpr int kTokenEnd = -1;

// "Content-Length", or "Content" and "Length" apart by one blank, in any case.
bool NamesContentLength(std::string_view name) {
  while (!name.empty() && (name.front() == ' ' || name.front() == '\t')) name.remove_prefix(1);
  while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.remove_suffix(1);
  if (name.size() != 14) return false;
  const char joint = name[7];
  return strncasecmp(name.data(), "content", 7) == 0 && strncasecmp(name.data() + 8, "length", 6) == 0 &&
         (joint == '-' || joint == ' ' || joint == '\t');
}

bool isWordChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '*' || c == ',' || c == '.' || c == '/' || c == ':';
}
}  // namespace

TConnection::~TConnection() { ReleaseQueued(); }

void TConnection::ReleaseQueued() {
  for (TMessageBlock* block : outQueue_) block->Release();
  outQueue_.clear();
}

void TConnection::Reset() {
  TBufferedSocket::Close();
  ReleaseQueued();
  state = CS_CLOSED;
  tag = -1;
  currentToken_ = -1;
  lastKeepAlive = 0;
  lastActivity = 0;
}

bool TConnection::IsConnected() const { return state == CS_CONNECTED && TSocket::IsConnected(); }

int TConnection::FillReceiveBuffer() {
  if (!receive_) return -1;
  // Straight into the ring, as much as its free piece holds: a download
  // read a kilobyte a call spent its time in the calls.
  int size = 0;
  uint8_t* span = receive_->FreeSpan(&size);
  if (size == 0) {
    lastError_ = plat::WSAEWOULDBLOCK;
    return -1;
  }
  const int n = Receive(span, size);
  if (n <= 0) return n;
  receive_->Commit(n);
  return n;
}

int TConnection::FlushSendBuffer() {
  if (!send_) return 0;
  const int n = std::min(kMaxIoChunk, send_->Used());
  if (n == 0) return 0;
  uint8_t chunk[kMaxIoChunk];
  send_->Peek(chunk, n);
  const int sent = SendBytes(chunk, n);
  if (sent > 0) send_->Skip(sent);
  return sent;
}

bool TConnection::GetFrame(int* length) {
  *length = 0;
  if (!receive_) return false;
  TBuffer& in = *receive_;
  int frame = 0;
  switch (mode) {
    case kModeQueued:
    case kModeMessage: {
      if (in.Used() < 4) return false;
      uint8_t head[4];
      in.Peek(head, 4);
      const int declared = int16_t(head[0] | (head[1] << 8));
      if (declared <= 4 || declared > kMaxIoChunk) {
        *length = -1;
        return true;
      }
      if (in.Used() < declared) return false;
      frame = declared;
      break;
    }
    case kModeBlock:
      frame = in.FindBlockEnd();
      if (frame < 0) return false;
      break;
    case kModeHttpFile: {
      auto* request = static_cast<THttpFileRequest*>(userData);
      if (!request) return false;
      if (!request->haveHeader) {
        const int end = in.FindBlockEnd();
        if (end < 0) return false;
        std::string header(size_t(end), '\0');
        in.Read(reinterpret_cast<uint8_t*>(header.data()), end);
        request->headerText = header;
        request->haveHeader = true;
        ParseHttpHeader(*request);
        if (request->lengthRefused) {
          *length = -1;  // a bad reply: the connection closes, the file is not whole
          return true;
        }
      }
      frame = in.Used();
      if (frame == 0) return false;
      break;
    }
    case kModeStatus:
      return false;
    case kModeRaw:
      frame = in.Used();
      if (frame == 0) return false;
      break;
    default:
      *length = -1;
      return true;
  }
  // Raw and block frames of 1 to 4 bytes are ordinary data (a reply's last
  // bytes often arrive alone); only the self-counting modes have a minimum.
  if (frame > in.Capacity()) {
    *length = -1;
    return true;
  }
  *length = frame;
  return true;
}

void TConnection::CopyFrame(uint8_t* payload, int length) {
  if (!receive_ || length <= 0) return;
  switch (mode) {
    case kModeQueued:
    case kModeMessage: {
      uint8_t head[4];
      if (!receive_->Peek(head, 4)) return;
      const int declared = int16_t(head[0] | (head[1] << 8));
      if (receive_->Used() < declared) return;
      receive_->Read(payload, length);
      break;
    }
    case kModeBlock:
      payload[0] = uint8_t(length);
      payload[1] = uint8_t(length >> 8);
      receive_->Read(payload + 2, length);
      break;
    case kModeHttpFile:
    case kModeRaw:
      receive_->Read(payload, length);
      break;
    default:
      break;
  }
}

bool TConnection::MoveQueuedToSendBuffer() {
  if (outQueue_.empty() || !send_) return false;
  TMessageBlock* block = outQueue_.front();
  uint8_t* payload = block->Payload();
  const int framed = payload[0] | (payload[1] << 8);
  if (framed <= 0 || framed > send_->Free()) return false;
  if (mode == kModeQueued || mode == kModeMessage) {
    send_->Write(payload, framed);
  } else if (mode >= kModeBlock && mode <= kModeRaw) {
    send_->Write(payload + 2, framed - 2);
  } else {
    return false;
  }
  block->Release();
  outQueue_.pop_front();
  return true;
}

int TConnection::NextHeaderToken(const std::string& text, size_t& cursor) {
  while (cursor < text.size() && (text[cursor] == ' ' || text[cursor] == '\t')) ++cursor;
  if (cursor >= text.size() || text[cursor] == 0) return currentToken_ = kTokenEnd;
  const char c = text[cursor];
  size_t start = cursor;
  // Token texts are kept bounded; a longer token is cut, never overruns.
  auto keep = [&](size_t end) {
    const size_t n = std::min(end - start, size_t(kTokenSize - 1));
    std::memcpy(tokenValue_, text.data() + start, n);
    tokenValue_[n] = 0;
  };
  if (std::isdigit(static_cast<unsigned char>(c)) || c == '.') {
    while (cursor < text.size() && (std::isdigit(static_cast<unsigned char>(text[cursor])) || text[cursor] == '.'))
      ++cursor;
    keep(cursor);
    if (cursor < text.size()) ++cursor;  // the ending character goes with it
    return currentToken_ = kTokenNumber;
  }
  if (std::isalpha(static_cast<unsigned char>(c))) {
    while (cursor < text.size() && isWordChar(text[cursor])) ++cursor;
    keep(cursor);
    if (cursor < text.size()) ++cursor;
    if (strcasecmp(tokenValue_, "HTTP/1.0") == 0) return currentToken_ = kTokenHttp10;
    if (strcasecmp(tokenValue_, "HTTP/1.1") == 0) return currentToken_ = kTokenHttp11;
    return currentToken_ = kTokenWord;
  }
  ++cursor;
  return currentToken_ = static_cast<unsigned char>(c);
}

bool TConnection::ParseHttpHeader(THttpFileRequest& request) {
  const std::string& text = request.headerText;
  size_t cursor = 0;
  int token = NextHeaderToken(text, cursor);
  if (token != kTokenHttp10 && token != kTokenHttp11) return false;
  if (NextHeaderToken(text, cursor) != kTokenNumber) return false;
  request.status = std::atoi(tokenValue_);
  if (request.status != 200) return false;
  for (;;) {
    const size_t tokenSearch = cursor;
    token = NextHeaderToken(text, cursor);
    if (token == kTokenEnd) return false;
    if (token == 13 || token == 10) {
      if (token == 13) token = NextHeaderToken(text, cursor);
      if (token == 10) {
        // A line end right after another one ends the header.
        size_t look = cursor;
        int next = NextHeaderToken(text, look);
        if (next == 13) next = NextHeaderToken(text, look);
        if (next == 10 || next == kTokenEnd) return true;
      }
      continue;
    }
    if (token == kTokenNumber) continue;
    if (token == kTokenWord) {
      // Only blanks lie between tokenSearch and the word: its line starts
      // after the last line end before tokenSearch.
      const size_t lastEnd = tokenSearch == 0 ? std::string::npos : text.rfind('\n', tokenSearch - 1);
      const size_t lineStart = lastEnd == std::string::npos ? 0 : lastEnd + 1;
      size_t lineEnd = text.find('\n', lineStart);
      if (lineEnd == std::string::npos) lineEnd = text.size();
      const std::string_view line = std::string_view(text).substr(lineStart, lineEnd - lineStart);
      const size_t colon = line.find(':');
      if (colon != std::string_view::npos && NamesContentLength(line.substr(0, colon))) {
        // The value is read whole and strictly: a length the transfer cannot
        // hold, or one that is not a plain number, makes the reply a bad one
        // rather than some other length.
        const auto length = plat::parseContentLength(line.substr(colon + 1), INT32_MAX);
        if (!length || (request.lengthGiven && request.contentLength != static_cast<int>(*length))) {
          request.lengthRefused = true;
          return false;
        }
        request.contentLength = static_cast<int>(*length);
        request.lengthGiven = true;
      }
      // The rest of the line is skipped, whatever it holds.
      cursor = lineEnd;
      continue;
    }
    // Other characters (such as a '-' starting a word) are skipped with the line.
    while (cursor < text.size() && text[cursor] != '\n') ++cursor;
  }
}

}  // namespace connmgr
