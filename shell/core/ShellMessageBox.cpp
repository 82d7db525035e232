/*
 * Builds a message box from a kind and a printf-style text, shows it and logs it.
 * ShellMessageBoxFor and ShellMessageBox only gather their variable arguments; both end in
 * ShellMessageBoxV, which does the work. The text goes to the log before the box opens and the
 * answer after it closes, so the log already holds the text while the box waits.
 */
#include "core/ShellMessageBox.h"

#include <cerrno>
#include <cstdio>
#include <string>

#include "core/ShellLog.h"
#include "core/ShellStrings.h"
#include "plat/msgbox.h"

namespace shell {
namespace {

constexpr size_t kTextSize = 1024;

struct KindStyle {
  plat::UINT captionId;  // 0: none
  plat::UINT icon;
  bool closingSentence;
};

KindStyle StyleOf(int kind) {
  switch (kind) {
    case kMessageInformation: return {0, plat::MB_ICONINFORMATION, false};
    case kMessageError: return {kStringError, plat::MB_ICONHAND, true};
    case kMessageWarning: return {kStringWarning, plat::MB_ICONEXCLAMATION, false};
    case kMessageQuery: return {kStringQuery, plat::MB_ICONQUESTION, false};
    case kMessageSystemError: return {kStringError, plat::MB_ICONHAND, true};
    // An unknown kind still shows its text, with the bare caption and no icon.
    default: return {0, 0, false};
  }
}

}  // namespace

int ShellMessageBoxV(plat::HWND owner, plat::UINT flags, int kind, const char* format, va_list arguments) {
  const int systemError = errno;  // before anything else can change it
  char buffer[kTextSize];
  // A null format becomes the empty text. Only the formatted part is bound by the buffer: what
  // follows is added to a std::string and is not cut.
  std::vsnprintf(buffer, sizeof buffer, format ? format : "", arguments);
  std::string text = buffer;
  std::string caption = "ZEVshell ";
  const KindStyle style = StyleOf(kind);
  if (style.captionId) caption += LoadShellString(style.captionId);
  if (kind == kMessageSystemError) text += " (Error " + std::to_string(systemError) + ")";
  // Comes after the error number, so kind 4 with errno 2 reads "text (Error 2)" and then the
  // closing sentence, which brings its own leading blank.
  if (style.closingSentence) text += LoadShellString(kStringMoreInformation);
  // What the member was told and answered, also where no window shows it.
  WriteShellLog("Message box \"" + caption + "\": " + text);
  const int answer = plat::messageBox(owner, text, caption, flags | style.icon);
  WriteShellLog("Message box \"" + caption + "\" answered with " + std::to_string(answer) + ".");
  return answer;
}

int ShellMessageBoxFor(plat::HWND owner, plat::UINT flags, int kind, const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  const int result = ShellMessageBoxV(owner, flags, kind, format, arguments);
  va_end(arguments);
  return result;
}

int ShellMessageBox(plat::UINT flags, int kind, const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  const int result = ShellMessageBoxV(nullptr, flags, kind, format, arguments);
  va_end(arguments);
  return result;
}

}  // namespace shell
