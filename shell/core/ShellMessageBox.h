#pragma once
// The shell's message boxes: one formatting function that adds the caption
// "ZEVshell ...", the icon and, for errors, the closing sentence (string
// 181). Callable from any thread (plat's boxes run their own modal loop).

#include <cstdarg>

#include "plat/messages.h"
#include "plat/types.h"

namespace shell {

enum ShellMessageKind : int {
  kMessageInformation = 0,
  kMessageError = 1,
  kMessageWarning = 2,
  kMessageQuery = 3,
  kMessageSystemError = 4,  // an error with the calling thread's last system error number
};

// Formats format with the arguments (printf-style, cut to 1023 characters),
// adds caption, icon and text by kind, shows the box with flags (buttons,
// modality) and returns the button pressed. Kind 4 reports the calling
// thread's errno as it was when the call began (plat's failing calls leave
// it set).
int ShellMessageBoxV(plat::HWND owner, plat::UINT flags, int kind, const char* format, va_list arguments);
int ShellMessageBoxFor(plat::HWND owner, plat::UINT flags, int kind, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
// Owned by the shell's owner window, which is none.
int ShellMessageBox(plat::UINT flags, int kind, const char* format, ...) __attribute__((format(printf, 3, 4)));

}  // namespace shell
