#pragma once
// The shell's dialogs from its resources: the translation's template first
// (LanguageResources.h), the program's when the translation has none or it
// cannot be made. Any thread; a dialog belongs to the thread that made it.

#include "plat/dialog.h"
#include "plat/types.h"

namespace shell {

// A modeless dialog; null when neither source could make it.
plat::HWND CreateShellDialog(int dialogId, plat::HWND parent, plat::DLGPROC proc, plat::LPARAM param);
// A modal dialog's result; -1 when neither source could make it.
plat::INT_PTR ShellDialogBox(int dialogId, plat::HWND parent, plat::DLGPROC proc, plat::LPARAM param);

}  // namespace shell
