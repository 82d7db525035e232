/*
 * Text and byte helpers that share no state: they swap the double quote for another character and
 * back, reverse byte order, format money and split fields or key lines. xCountFields and xGetField
 * follow the same field rules, so a count of n means that fields 1 to n can be fetched.
 */
#include "duvo/core/xText.h"

#include <cstdio>
#include <cstring>

namespace {
// Replaces one character by one, so the length is unchanged and source and destination may be the
// same buffer. Comparing as unsigned char lets codes above 127 match where char is signed. A null
// source gives an empty string.
char* mapQuotes(const char* source, char* destination, size_t size, unsigned char from, unsigned char to) {
  if (!destination || size == 0) return destination;
  size_t i = 0;
  if (source) {
    for (; source[i] != '\0' && i + 1 < size; ++i) {
      unsigned char c = static_cast<unsigned char>(source[i]);
      destination[i] = static_cast<char>(c == from ? to : c);
    }
  }
  destination[i] = '\0';
  return destination;
}

bool isBlankOrTab(char c) { return c == ' ' || c == '\t'; }
}  // namespace

char* xEscapeQuotes(const char* source, char* destination) {
  // The limit comes from the source, so the destination must hold its length plus the terminator.
  return mapQuotes(source, destination, source ? std::strlen(source) + 1 : 1, '"', kEscapedQuote);
}

char* xUnescapeQuotes(const char* source, char* destination) {
  return mapQuotes(source, destination, source ? std::strlen(source) + 1 : 1, kEscapedQuote, '"');
}

char* xEscapeQuotes(const char* source, char* destination, size_t size) {
  return mapQuotes(source, destination, size, '"', kEscapedQuote);
}

char* xUnescapeQuotes(const char* source, char* destination, size_t size) {
  return mapQuotes(source, destination, size, kEscapedQuote, '"');
}

void xFlipShort(void* value) {
  auto* b = static_cast<unsigned char*>(value);
  unsigned char t = b[0];
  b[0] = b[1];
  b[1] = t;
}

// Reverses exactly four bytes in place, whatever the width of the platform's long: 12 34 56 78
// becomes 78 56 34 12.
void xFlipLong(void* value) {
  auto* b = static_cast<unsigned char*>(value);
  unsigned char t0 = b[0], t1 = b[1];
  b[0] = b[3];
  b[1] = b[2];
  b[2] = t1;
  b[3] = t0;
}

void* MoveBytes(void* destination, const void* source, size_t count) { return std::memmove(destination, source, count); }

// Collects the digits lowest first and then copies them out backwards, so -1234567 becomes
// "-$1,234,567". The buffer needs 16 bytes for the longest result, "-$2,147,483,648" and its
// terminator.
char* xFormatMoney(int32_t amount, char* buffer) {
  // Work in 64 bits so the most negative amount has an absolute value.
  int64_t value = amount;
  bool negative = value < 0;
  uint64_t magnitude = static_cast<uint64_t>(negative ? -value : value);
  char digits[32];
  int n = 0;
  int group = 0;
  do {
    // The comma waits until another digit is certain, so 123 gives "$123" with no leading comma.
    if (group == 3) {
      digits[n++] = ',';
      group = 0;
    }
    digits[n++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
    ++group;
  } while (magnitude);
  char* out = buffer;
  if (negative) *out++ = '-';
  *out++ = '$';
  while (n) *out++ = digits[--n];
  *out = '\0';
  return buffer;
}

int xCountFields(const char* text, char separator) {
  if (!text) return 0;
  int count = 0;
  // A zero separator means strings laid end to end and closed by an empty one, so the text must
  // end in two zero bytes.
  if (separator == '\0') {
    while (*text) {
      ++count;
      text += std::strlen(text) + 1;
    }
    return count;
  }
  // Counts the starts of fields, so runs of separators and those at the ends add nothing: ",a,,b,"
  // has 2 fields.
  bool inField = false;
  for (; *text; ++text) {
    if (*text == separator) {
      inField = false;
    } else if (!inField) {
      inField = true;
      ++count;
    }
  }
  return count;
}

// The result points into `text` at the field's start and is not cut at its end; only the copy in
// `buffer` is. It is null when there are fewer than n fields, and the buffer may be left out.
const char* xGetField(int n, const char* text, char* buffer, size_t size, char separator) {
  if (buffer && size) buffer[0] = '\0';
  if (!text || n < 1) return nullptr;
  const char* start = nullptr;
  if (separator == '\0') {
    int index = 0;
    while (*text) {
      if (++index == n) {
        start = text;
        break;
      }
      text += std::strlen(text) + 1;
    }
  } else {
    int index = 0;
    bool inField = false;
    for (const char* p = text; *p; ++p) {
      if (*p == separator) {
        inField = false;
      } else if (!inField) {
        inField = true;
        if (++index == n) {
          start = p;
          break;
        }
      }
    }
  }
  if (!start) return nullptr;
  if (buffer && size) {
    size_t i = 0;
    while (start[i] && start[i] != separator && i + 1 < size) {
      buffer[i] = start[i];
      ++i;
    }
    buffer[i] = '\0';
  }
  return start;
}

int xParseKeyValue(const char* line, const char* key, char* buffer, size_t size) {
  if (!line || !key) return 0;
  const char* p = line;
  while (isBlankOrTab(*p)) ++p;
  size_t keyLength = std::strlen(key);
  // Matches a prefix, with case: key "vol" passes here on "volume=7" and is refused by the test
  // for "=" below.
  if (keyLength == 0 || std::strncmp(p, key, keyLength) != 0) return 0;
  p += keyLength;
  while (isBlankOrTab(*p)) ++p;
  if (*p != '=') return 0;
  ++p;
  while (isBlankOrTab(*p)) ++p;
  size_t length = std::strlen(p);
  while (length > 0 && isBlankOrTab(p[length - 1])) --length;
  if (buffer && size) {
    // Leaves room for the terminator. The line " name = a b " with key "name" gives "a b", and an
    // empty value still counts as found.
    size_t n = length < size - 1 ? length : size - 1;
    std::memcpy(buffer, p, n);
    buffer[n] = '\0';
  }
  return 1;
}
