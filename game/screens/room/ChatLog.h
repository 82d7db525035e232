#pragma once
// The chat box's log file, ZantLog.txt in the game's folder. It is opened
// there only (a symbolic link in its place is refused) and appended to; each
// time it is opened it gets a header line with the date and time. A log
// left open is closed with its owner. Game thread only.

#include <cstdint>
#include <ctime>

class ChatLog {
 public:
  static constexpr const char* kFileName = "ZantLog.txt";

  ChatLog() = default;
  ~ChatLog() { Close(); }
  ChatLog(const ChatLog&) = delete;
  ChatLog& operator=(const ChatLog&) = delete;

  // Makes sure the file exists (failures are ignored).
  static void Touch();
  // Opens for appending and writes the header; false when it cannot be opened.
  bool Open();
  void Close();
  bool IsOpen() const { return handle_ != 0; }
  unsigned short Handle() const { return handle_; }
  // One line and CR LF; nothing while closed.
  void WriteLine(const char* text);
  // "========== month/day/year  hour:minute ==========" of the local time.
  static void FormatHeader(std::time_t when, char* buffer, size_t size);

  // The clock of the header (time() by default); tests install their own.
  using Clock = std::time_t (*)();
  static void SetClock(Clock clock);

 private:
  unsigned short handle_ = 0;
};
