/*
 * Turns an error code into the message box the player sees: the code is folded, its text loaded
 * from the string table, the error subject put in and the box shown. Folding has to come first,
 * because it may replace the subject that the text then takes up.
 */
#include "game/core/ErrorDisplay.h"

#include <cstdio>
#include <cstring>

#include "duvo/core/xError.h"
#include "duvo/core/xErrorCodes.h"
#include "duvo/core/xMessageBox.h"
#include "plat/resource.h"

namespace {
constexpr size_t kTableTextSize = 255;
}  // namespace

// A table text is never handed to printf as a format: a stray "%d" or a
// second "%s" in a text would read arguments that are not there.
void xFormatErrorText(const char* format, const char* subject, char* out, size_t size) {
  if (!out) return;
  if (size == 0) return;
  size_t n = 0;
  bool subjectUsed = false;
  auto put = [&](char c) {
    // Keeps one place for the closing zero; what does not fit is dropped.
    if (n + 1 < size) out[n++] = c;
  };
  if (!subject) subject = "";
  for (const char* p = format ? format : ""; *p; ++p) {
    // With subject "a.dat", "%s: 100%% %s" becomes "a.dat: 100% %s": the second "%s" is plain
    // text, and percent signs inside the subject are not looked at.
    if (p[0] == '%' && p[1] == 's' && !subjectUsed) {
      for (const char* s = subject; *s; ++s) put(*s);
      subjectUsed = true;
      ++p;
    } else if (p[0] == '%' && p[1] == '%') {
      put('%');
      ++p;
    } else {
      put(*p);
    }
  }
  out[n] = '\0';
}

int16_t xFoldErrorCode(int16_t code) {
  char number[16];
  switch (code) {
    case 12001:
      return ERR_NO_MEMORY;
    case 12002: case 12007: case 12008: case 12009: case 12010: case 12011:
      std::snprintf(number, sizeof number, "%d", code);
      xSetErrorSubject(number);
      return ERR_FILE_EXCEPTION;
    case 12003: case 12006:
      return ERR_FILE_MISSING;
    case 12004:
      return ERR_FILE_READ;
    case 12005:
      return ERR_FILE_WRITE;
    default:
      break;
  }
  if ((code >= ERR_HTTP_FIRST && code <= ERR_HTTP_LAST) || (code >= ERR_SOCK_FIRST && code <= ERR_SOCK_LAST))
    return ERR_SOCKET;
  return code;
}

int xErrorTextId(int16_t code) {
  // Code 3 gives 16; 0, negative codes and codes over 40 share text 20, while the caption still
  // shows the code itself.
  if (code >= 1 && code <= ERR_LAST_SHOWN) return ERROR_TEXT_BASE + code;
  return ERROR_TEXT_BASE + ERR_FILE_EXCEPTION;
}

void xBuildErrorMessage(plat::HINSTANCE instance, int16_t code, char* text, size_t textSize, char* caption,
                        size_t captionSize) {
  char tableText[kTableTextSize];
  if (plat::loadString(instance, static_cast<plat::UINT>(xErrorTextId(code)), tableText,
                       static_cast<int>(sizeof tableText)) <= 0) {
    std::snprintf(tableText, sizeof tableText, "%s", "Unknown exception.");
  }
  xFormatErrorText(tableText, xGetErrorSubject(), text, textSize);

  char title[kTableTextSize];
  if (plat::loadString(instance, TEXT_GAME_TITLE, title, static_cast<int>(sizeof title)) <= 0) title[0] = '\0';
  std::snprintf(caption, captionSize, "%s - Error %d", title, code);
}

void xShowErrorDisplay(plat::HINSTANCE instance, int16_t code) {
  int16_t shown = xFoldErrorCode(code);
  char text[1024];
  char caption[300];
  xBuildErrorMessage(instance, shown, text, sizeof text, caption, sizeof caption);
  // The text goes in as an argument, so a "%" from the subject is not read as a format.
  xAlertBox(caption, "%s", text);
}
