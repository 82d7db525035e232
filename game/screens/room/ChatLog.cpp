/*
 * Appends chat lines to the log through the library's file calls, each wrapped in xGuard so that a
 * raised error comes back as a code. A handle of zero means closed throughout: Open fills it,
 * WriteLine does nothing without it, and a failed write closes the log.
 */
#include "game/screens/room/ChatLog.h"

#include <cstdio>

#include "duvo/core/xDateTime.h"
#include "duvo/core/xError.h"
#include "duvo/io/xFile.h"

namespace {
ChatLog::Clock headerClock = nullptr;

std::time_t Now() { return headerClock ? headerClock() : std::time(nullptr); }

// The log lives in the game's folder, named relative to it.
const xFileSpec& Folder() {
  static const xFileSpec spec(".\\ZantLog.txt");
  return spec;
}

unsigned short OpenForWriting() {
  unsigned short handle = 0;
  const int16_t code = xGuard([&] { handle = xFileOpenConfined(Folder(), ChatLog::kFileName, 4); });
  if (code) {
    xErrorCode = 0;
    return 0;
  }
  return handle;
}
}  // namespace

void ChatLog::SetClock(Clock c) { headerClock = c; }

void ChatLog::Touch() {
  unsigned short volatile handle = OpenForWriting();
  // The second mode is tried only when the first gave no handle; whichever succeeds is closed at
  // once.
  if (!handle) {
    xGuard([&] { handle = xFileOpenConfined(Folder(), kFileName, 5); });
    xErrorCode = 0;
  }
  if (handle) xGuard([&] { xFileClose(handle); });
}

void ChatLog::FormatHeader(std::time_t when, char* buffer, size_t size) {
  xDateTime t;
  xDateTimeFromTime(when, &t);
  // Nothing is padded with zeros: five minutes past 14 prints as 14:5.
  std::snprintf(buffer, size, "========== %d/%d/%d  %d:%d ==========", t.month, t.day, t.year, t.hour, t.minute);
}

bool ChatLog::Open() {
  if (handle_) return true;
  handle_ = OpenForWriting();
  if (!handle_) return false;
  char header[80];
  FormatHeader(Now(), header, sizeof header);
  // The seek comes first so that the header goes after what the log already holds.
  const int16_t code = xGuard([&] {
    xFileSeek(handle_, 0, 2);
    xFileWriteLine(handle_, header);
  });
  if (code) {
    xErrorCode = 0;
    Close();
    return false;
  }
  return true;
}

void ChatLog::Close() {
  if (!handle_) return;
  unsigned short volatile handle = handle_;
  // Cleared before the close, so a close that fails still leaves the log closed.
  handle_ = 0;
  xGuard([&] { xFileClose(handle); });
  xErrorCode = 0;
}

void ChatLog::WriteLine(const char* text) {
  if (!handle_) return;
  // A full disk ends the logging rather than the game.
  if (xGuard([&] { xFileWriteLine(handle_, text ? text : ""); })) {
    xErrorCode = 0;
    Close();
  }
}
