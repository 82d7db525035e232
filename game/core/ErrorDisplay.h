#pragma once
// The error message the game thread shows when the game ends with a positive
// code. Game thread only.

#include <cstddef>
#include <cstdint>

#include "plat/types.h"

// Folds a library code into a game code (12001 -> 1, 12002 and 12007-12011
// -> 7, 12003 and 12006 -> 3, 12004 -> 4, 12005 -> 5, HTTP and socket codes ->
// 19); other codes stay. Codes folded into 7 replace the error subject by
// their own number.
int16_t xFoldErrorCode(int16_t code);
// String-table id of the code's text: 13 + code for 1-40, else 20.
int xErrorTextId(int16_t code);
// Puts `subject` in place of the first "%s" of a table text and turns "%%"
// into "%"; everything else is copied as it stands (the text is never used as
// a printf format). Cut to size - 1.
void xFormatErrorText(const char* tableText, const char* subject, char* out, size_t size);
// Builds the text: the table text with the subject in place of its one "%s"
// ("Unknown exception." when the text is missing), and the caption
// "<title> - Error <code>". Takes an already folded code.
void xBuildErrorMessage(plat::HINSTANCE instance, int16_t code, char* text, size_t textSize, char* caption,
                        size_t captionSize);
// Folds the code and shows the error box owned by the parent window.
void xShowErrorDisplay(plat::HINSTANCE instance, int16_t code);
