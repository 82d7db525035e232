/*
 * Shows formatted text in modal boxes, some of which a timer closes. The variadic functions fill
 * the shared messageText through formatText and then show it, so each call replaces the text of
 * the one before. The timed ones go on through timedBox to xTimedMessageBox, which tells a timeout
 * from a button by the flag that closeTimedBox sets.
 */
#include "duvo/core/xMessageBox.h"

#include <cstdarg>
#include <cstdio>

#include "plat/messages.h"
#include "plat/msgbox.h"
#include "plat/timer.h"
#include "plat/trace.h"

namespace {
constexpr size_t kTextSize = 1024;
char messageText[kTextSize];
plat::HWND boxOwner = nullptr;
bool timedBoxClosedByTimer = false;

// Uses up `arguments`; the caller keeps the va_start and va_end pair around the call.
void formatText(const char* format, va_list arguments) {
  if (format == nullptr) {
    messageText[0] = '\0';
    return;
  }
  std::vsnprintf(messageText, kTextSize, format, arguments);
}

void errorBeep() { plat::debugTrace("beep: error"); }

void closeTimedBox(plat::HWND, plat::UINT, uintptr_t, plat::DWORD) {
  // Set before the box is ended, because xTimedMessageBox reads the flag once messageBox returns.
  timedBoxClosedByTimer = true;
  plat::endActiveMessageBox(0);
}

int timedBox(uint32_t timeMs, const char* caption, plat::UINT style) {
  return xTimedMessageBox(boxOwner, messageText, caption, style, timeMs);
}
}  // namespace

void xSetMessageBoxOwner(plat::HWND owner) { boxOwner = owner; }

plat::HWND xGetMessageBoxOwner() { return boxOwner; }

void xAlertBox(const char* caption, const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  formatText(format, arguments);
  va_end(arguments);
  errorBeep();
  plat::messageBox(boxOwner, messageText, caption ? caption : "",
                   plat::MB_OK | plat::MB_ICONERROR | plat::MB_TASKMODAL | plat::MB_TOPMOST);
}

int xQueryBox(const char* caption, const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  formatText(format, arguments);
  va_end(arguments);
  errorBeep();
  return plat::messageBox(boxOwner, messageText, caption ? caption : "",
                          plat::MB_YESNOCANCEL | plat::MB_ICONERROR | plat::MB_TASKMODAL | plat::MB_TOPMOST);
}

int xTimedMessageBox(plat::HWND owner, const char* text, const char* caption, plat::UINT style, uint32_t timeMs) {
  // Cleared first, or an earlier timeout would make this box report -1 as well.
  timedBoxClosedByTimer = false;
  // Started before the box, since messageBox does not return until the box is closed. If no timer
  // could be made, the box just waits for a button.
  uintptr_t timer = plat::setTimer(nullptr, 0, timeMs, closeTimedBox);
  int result = plat::messageBox(owner, text ? text : "", caption ? caption : "", style);
  // After a button press the timer may still be pending, and its callback could end a later box.
  if (timer) plat::killTimer(nullptr, timer);
  return timedBoxClosedByTimer ? -1 : result;
}

int xTimedInfoBox(uint32_t timeMs, const char* caption, const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  formatText(format, arguments);
  va_end(arguments);
  return timedBox(timeMs, caption, plat::MB_OK | plat::MB_ICONINFORMATION | plat::MB_TASKMODAL);
}

int xTimedQueryBox(uint32_t timeMs, const char* caption, const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  formatText(format, arguments);
  va_end(arguments);
  return timedBox(timeMs, caption, plat::MB_OKCANCEL | plat::MB_TASKMODAL);
}
