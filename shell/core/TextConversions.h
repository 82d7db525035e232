#pragma once
// Text conversions of the shell: case mapping, the system's 8-bit code page
// (Windows-1252) to UTF-16 and back, and a case-insensitive search.

#include <cstddef>
#include <string>
#include <string_view>

namespace shell {

// In place, with the C locale's mapping (ASCII letters only).
void MakeUpper(std::string& text);
void MakeLower(std::string& text);

// Windows-1252 to UTF-16 into buffer (size units, terminator included);
// returns the units written without the terminator. A longer text is cut. A
// null source gives the empty text.
size_t ToWide(const char* source, char16_t* buffer, size_t size);
// UTF-16 to Windows-1252 into buffer (size bytes, terminator included); a
// character the code page lacks becomes "?" (a surrogate pair one "?").
size_t ToNarrow(const char16_t* source, char* buffer, size_t size);

std::u16string ToWideString(std::string_view text);
std::string ToNarrowString(std::u16string_view text);

// Copies a terminated UTF-16 text with its terminator into destination of
// capacity units, cut to fit (the copy is always terminated when capacity > 0).
// Returns the units copied without the terminator.
size_t CopyWideString(char16_t* destination, size_t capacity, const char16_t* source);

// Position of the first match of pattern in text at or after from, letters
// compared without regard to ASCII case; -1 when none. An empty pattern is
// found at from (when from is inside the text or at its end).
long FindNoCase(std::string_view text, std::string_view pattern, size_t from = 0);

}  // namespace shell
