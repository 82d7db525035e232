#pragma once
// The library's message boxes, owned by the game's parent window. Each formats
// its text into one 1024-character buffer with bounded formatting (longer
// texts are cut). The format is always the library's own: a text from outside
// travels as an argument ("%s"), never as the format. Game thread only.

#include <cstdint>

#include "plat/types.h"

// Owner of every box (the parent window of the start record); null for none.
void xSetMessageBoxOwner(plat::HWND owner);
plat::HWND xGetMessageBoxOwner();

// Error beep, then an OK box with the error icon, task-modal and topmost.
void xAlertBox(const char* caption, const char* format, ...) __attribute__((format(printf, 2, 3)));
// The same with Yes, No and Cancel; returns the button pressed.
int xQueryBox(const char* caption, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Shows the box and closes it after `timeMs`; returns -1 when the time closed
// it, else the button pressed. `text` is shown as it is.
int xTimedMessageBox(plat::HWND owner, const char* text, const char* caption, plat::UINT style, uint32_t timeMs);
// Timed OK box with the information icon, task-modal, no beep.
int xTimedInfoBox(uint32_t timeMs, const char* caption, const char* format, ...) __attribute__((format(printf, 3, 4)));
// Timed OK/Cancel box, task-modal, no beep.
int xTimedQueryBox(uint32_t timeMs, const char* caption, const char* format, ...) __attribute__((format(printf, 3, 4)));
