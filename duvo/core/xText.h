#pragma once
// Small text and byte helpers of the base library.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

// The character that stands for a double quote inside quoted protocol fields.
constexpr unsigned char kEscapedQuote = 216;

// Copies `source` replacing each double quote by character 216; returns `destination`.
char* xEscapeQuotes(const char* source, char* destination);
// Copies `source` turning each character 216 back into a double quote.
char* xUnescapeQuotes(const char* source, char* destination);
// Bounded forms: at most size - 1 characters, always terminated.
char* xEscapeQuotes(const char* source, char* destination, size_t size);
char* xUnescapeQuotes(const char* source, char* destination, size_t size);

// 1 when the texts are equal with letters A to Z taken without regard to case
// (what strcasecmp compares in the C locale); inline, for the per-line
// comparisons of the protocol parsers.
inline char xLowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c; }
// Most texts compared are equal as they stand (the bot writes its names and
// commands as the tables hold them): equal bytes are passed over first, and
// case is looked at only from the first byte that differs.
inline bool xSameTextNoCase(const char* a, const char* b) {
  for (; *a == *b; ++a, ++b)
    if (*a == '\0') return true;
  for (;; ++a, ++b) {
    if (xLowerAscii(*a) != xLowerAscii(*b)) return false;
    if (*a == '\0') return true;
  }
}
// The same for texts that need not end in a terminator (views into a line).
inline bool xSameTextNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  // Equal bytes eight at a time first: the names looked up are a dozen
  // characters or more, and most are equal as they stand.
  size_t i = 0;
  for (; i + 8 <= a.size(); i += 8) {
    uint64_t x, y;
    std::memcpy(&x, a.data() + i, 8);
    std::memcpy(&y, b.data() + i, 8);
    if (x != y) break;
  }
  while (i < a.size() && a[i] == b[i]) ++i;
  for (; i < a.size(); ++i)
    if (xLowerAscii(a[i]) != xLowerAscii(b[i])) return false;
  return true;
}

// Swap the bytes of a 16-bit / 32-bit value in place.
void xFlipShort(void* value);
void xFlipLong(void* value);
// memmove that returns the destination.
void* MoveBytes(void* destination, const void* source, size_t count);

// "-$1,200,000" style: sign, dollar, digits grouped by three. `buffer` needs
// 16 characters.
char* xFormatMoney(int32_t amount, char* buffer);

// Number of runs of characters other than `separator` (empty fields are not
// counted). With separator 0: the number of texts in a list of terminated
// texts ending with an empty one.
int xCountFields(const char* text, char separator);
// Copies field n (from 1, counted as xCountFields does) into the buffer, at
// most size - 1 characters, terminated; returns the field's start or null.
const char* xGetField(int n, const char* text, char* buffer, size_t size, char separator);
// 1 when `line` reads key = value (blanks and tabs allowed around both); the
// value is copied trimmed of blanks and tabs, at most size - 1 characters.
int xParseKeyValue(const char* line, const char* key, char* buffer, size_t size);
