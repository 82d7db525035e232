#pragma once
// A TCP connection that sends and receives text lines: a receive queue
// assembled into lines of at most 512 characters (CR, LF or any pair of them
// ends a line), a send queue flushed as the socket takes it, and the answer to
// a server PING. Game thread only.

#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>

#include "duvo/core/xAllocator.h"
#include "game/net/LineTransport.h"

// Socket errors found inside a notice wait here for the next poll, which
// raises them (a notice callback must not raise).
extern int16_t PendingSocketError;

class LineConnection : public LineTransportSink {
 public:
  enum State : int32_t { kIdle = 1, kLookingUp = 2, kHostFound = 3, kConnecting = 4, kConnected = 5, kClosing = 6 };
  static constexpr int kMaxLine = 512;
  static constexpr int kBufferSize = 16384;

  LineConnection();
  ~LineConnection() override;
  LineConnection(const LineConnection&) = delete;
  LineConnection& operator=(const LineConnection&) = delete;

  // State 1; takes the transport from the installed factory.
  void Startup();
  // Closes, then resolves `host` (a dotted address connects at once) and
  // connects. Raises 15 when the socket cannot be opened.
  virtual void Connect(const char* host, uint16_t port);
  virtual bool IsConnected() const { return state_ == kConnected; }
  virtual void Close();
  // printf-style line, cut to 511 characters, ended by one LF.
  virtual void SendFormatted(const char* format, ...) __attribute__((format(printf, 2, 3)));
  // Queues every byte and flushes.
  virtual void SendText(const char* text);
  // Next complete line through ProcessLine into `buffer`; true when one was
  // taken and gave a non-empty text. Raises 15 on a line over 512 characters.
  virtual bool ReadLine(char* buffer, int size);
  // Raises the pending socket error, if any, and clears it.
  virtual void TakeError();
  // After a QUIT, before the connection goes: waits (at most `maxMs`) for
  // the server to end the link, dropping what it sends meanwhile. A server
  // that reads the QUIT together with our close may take the close first
  // and drop the QUIT; and closing with unread bytes resets the link.
  void AwaitPeerClose(uint32_t maxMs);
  // Assembles the next line from the receive queue; true when complete. The
  // line is readable until the next GetLine or the next bytes received.
  virtual bool GetLine(const char** line);
  // The length of a line GetLine gave, as a text (up to a 0 byte it may
  // hold): known for the line it gave last, measured (up to one character
  // past the longest line) for any other.
  size_t LineLength(const char* line) const {
    return line == lastLine_ ? lastLineLength_ : strnlen(line, kMaxLine + 1);
  }
  // Copies the line (cut to size - 1) and answers a PING. True.
  virtual bool ProcessLine(const char* line, char* buffer, int size);

  void OnSocketEvent(int32_t value, int32_t event, int32_t error) override;

  State GetState() const { return state_; }
  const char* GetHost() const { return host_; }
  uint16_t GetPort() const { return port_; }
  size_t PendingReceiveBytes() const { return receiveQueue_.size() - receiveRead_; }
  size_t PendingSendBytes() const { return sendQueue_.size(); }
  // Test seam: bytes as if received from the socket.
  void InjectReceived(const char* data, size_t length);

 protected:
  // Answers a server PING; any other line is left alone.
  void AnswerPing(const char* line);
  void OpenSocket(uint32_t address);
  void Receive();
  void Flush();

 private:
  void onSocketEventUnguarded(int32_t value, int32_t event, int32_t error);

  State state_ = kIdle;
  std::unique_ptr<LineTransport> transport_;
  char host_[64] = {};
  uint16_t port_ = 0;
  void appendReceived(const char* data, size_t length);

  // Received bytes; those before receiveRead_ have been taken into lines.
  // (A string, so bytes move in blocks rather than one by one.)
  xString receiveQueue_;
  size_t receiveRead_ = 0;
  xDeque<char> sendQueue_;
  bool lineStarted_ = true;
  // A line that came in parts is put together here.
  char line_[kMaxLine + 2] = {};
  int32_t lineLength_ = 0;
  // Where the line being assembled ends as a text (its first 0 byte), -1
  // while it holds none; and the text length of the line given last.
  int32_t lineText_ = -1;
  const char* lastLine_ = nullptr;
  size_t lastLineLength_ = 0;
  char ioBuffer_[kBufferSize];
};
