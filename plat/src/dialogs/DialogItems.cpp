// The item calls: text, numbers, check states and messages of a dialog's
// controls, also from other threads with a time-out.

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "plat/dialog.h"
#include "plat/queue.h"
#include "windows/window_system.h"

namespace plat {

BOOL setDlgItemText(HWND dialog, int id, const std::string& text) {
  HWND item = getDlgItem(dialog, id);
  return item ? setWindowText(item, text) : 0;
}

UINT getDlgItemText(HWND dialog, int id, char* buffer, int size) {
  if (!buffer || size <= 0) return 0;
  // Terminated before the lookup, so a missing control leaves an empty string in the buffer, not
  // its old bytes.
  buffer[0] = '\0';
  HWND item = getDlgItem(dialog, id);
  if (!item) return 0;
  // A negative answer would become a huge count once cast to UINT, so it is raised to 0 first.
  return static_cast<UINT>(std::max<LRESULT>(0, sendMessage(item, WM_GETTEXT, static_cast<WPARAM>(size),
                                                            reinterpret_cast<LPARAM>(buffer))));
}

std::string getDlgItemText(HWND dialog, int id) {
  HWND item = getDlgItem(dialog, id);
  return item ? getWindowText(item) : std::string();
}

BOOL setDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned) {
  // The same 32 bits read two ways: 0xFFFFFFFF is written as "-1" when signed and as "4294967295"
  // when not.
  const std::string text = isSigned ? std::to_string(static_cast<int32_t>(value)) : std::to_string(value);
  return setDlgItemText(dialog, id, text);
}

// Reads the control's whole text as one decimal number. A failure and a real zero both return 0,
// so only ok tells them apart; it is cleared first and set on the single path that succeeds.
UINT getDlgItemInt(HWND dialog, int id, BOOL* ok, BOOL isSigned) {
  if (ok) *ok = 0;
  HWND item = getDlgItem(dialog, id);
  if (!item) return 0;
  std::string text = getWindowText(item);
  size_t start = text.find_first_not_of(' ');
  if (start == std::string::npos) return 0;
  text = text.substr(start);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  // A minus sign is refused here for unsigned reads, so "-0" fails too, although its value would
  // pass the range check below.
  if (text.empty() || (!isSigned && text[0] == '-')) return 0;
  // strtoll reports overflow through errno and leaves it alone on success, so an older error has
  // to be cleared.
  errno = 0;
  char* end = nullptr;
  const long long value = std::strtoll(text.c_str(), &end, 10);
  // Parsing must reach the terminator: "12a" stops at the "a" and fails, and text without digits
  // leaves end at the start.
  if (errno != 0 || !end || *end != '\0' || end == text.c_str()) return 0;
  // The 64-bit value is checked against the range asked for: 4294967295 passes as unsigned and
  // fails as signed.
  if (isSigned ? (value < INT32_MIN || value > INT32_MAX) : (value < 0 || value > UINT32_MAX)) return 0;
  if (ok) *ok = 1;
  // A negative result travels as its bit pattern: -5 returns 0xFFFFFFFB, which a signed caller
  // casts back to int.
  return static_cast<UINT>(value);
}

BOOL checkDlgButton(HWND dialog, int id, UINT check) {
  HWND item = getDlgItem(dialog, id);
  if (!item) return 0;
  sendMessage(item, BM_SETCHECK, check, 0);
  return 1;
}

UINT isDlgButtonChecked(HWND dialog, int id) {
  HWND item = getDlgItem(dialog, id);
  return item ? static_cast<UINT>(sendMessage(item, BM_GETCHECK, 0, 0)) : 0;
}

// Sets one check and clears the others over the ids from firstId to lastId, both included. Ids
// without a control are skipped, and a checkId outside the range leaves the whole range unchecked.
BOOL checkRadioButton(HWND dialog, int firstId, int lastId, int checkId) {
  bool any = false;
  for (int id = firstId; id <= lastId; ++id) {
    if (HWND item = getDlgItem(dialog, id)) {
      sendMessage(item, BM_SETCHECK, id == checkId ? BST_CHECKED : BST_UNCHECKED, 0);
      any = true;
    }
  }
  return any ? 1 : 0;
}

LRESULT sendDlgItemMessage(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam) {
  HWND item = getDlgItem(dialog, id);
  return item ? sendMessage(item, message, wParam, lParam) : 0;
}

// Texts across threads: the request carries its own copy of the text (or of
// the answer), shared with the owner's side, so a time-out leaves nothing the
// owner could still write to or read from.
BOOL setWindowTextTimeout(HWND hwnd, std::string_view text, UINT flags, DWORD timeoutMs) {
  if (!isWindow(hwnd)) return 0;
  auto copy = std::make_shared<const std::string>(text);
  LRESULT result = 0;
  // Success needs both: the task completed in time, and WM_SETTEXT itself answered nonzero.
  return detail::sendTaskTimeout(
             hwnd, [hwnd, copy] { return sendMessage(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(copy->c_str())); },
             flags, timeoutMs, &result) &&
                 result
             ? 1
             : 0;
}

BOOL getWindowTextTimeout(HWND hwnd, std::string* text, UINT flags, DWORD timeoutMs) {
  if (!text || !isWindow(hwnd)) return 0;
  auto answer = std::make_shared<std::string>();
  LRESULT result = 0;
  // The caller's string is assigned only after this succeeds, so a failed or timed-out call leaves
  // *text as it was.
  if (!detail::sendTaskTimeout(
          hwnd,
          [hwnd, answer] {
            *answer = getWindowText(hwnd);
            return LRESULT{1};
          },
          flags, timeoutMs, &result))
    return 0;
  *text = *answer;
  return 1;
}

BOOL setDlgItemTextTimeout(HWND dialog, int id, std::string_view text, UINT flags, DWORD timeoutMs) {
  // The control is looked up on the calling thread; only the text request itself runs under the
  // time-out.
  HWND item = getDlgItem(dialog, id);
  return item ? setWindowTextTimeout(item, text, flags, timeoutMs) : 0;
}

BOOL getDlgItemTextTimeout(HWND dialog, int id, std::string* text, UINT flags, DWORD timeoutMs) {
  HWND item = getDlgItem(dialog, id);
  return item ? getWindowTextTimeout(item, text, flags, timeoutMs) : 0;
}

}  // namespace plat
