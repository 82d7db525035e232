/*
 * Converts between Windows-1252 and UTF-16 and handles ASCII case. ToWide and ToNarrow convert the
 * whole text through the string versions and then let CopyCut fit it into the caller's buffer. The
 * way back to 8 bits uses a sorted table that is built once from plat's forward mapping, so the
 * two directions agree.
 */
#include "core/TextConversions.h"

#include <algorithm>
#include <array>

#include "plat/text.h"

namespace shell {
namespace {

// Plain range tests instead of std::toupper, so the locale has no say and bytes above 0x7F, such
// as accented letters, stay as they are.
char UpperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Unicode back to Windows-1252: the code page's 256 code points, sorted.
struct ReverseCodePage {
  std::array<std::pair<char32_t, unsigned char>, 256> entries;
  ReverseCodePage() {
    for (int b = 0; b < 256; ++b) {
      entries[b] = {plat::windows1252ToUnicode(static_cast<unsigned char>(b)), static_cast<unsigned char>(b)};
    }
    std::sort(entries.begin(), entries.end());
  }
  char Find(char32_t code) const {
    // Pairs compare by code point first and byte second. With byte 0 the probe sorts before or
    // level with every entry of the same code point, so lower_bound cannot step past a match.
    // U+20AC, the euro sign, gives byte 0x80.
    auto found = std::lower_bound(entries.begin(), entries.end(), std::pair<char32_t, unsigned char>{code, 0});
    return found != entries.end() && found->first == code ? static_cast<char>(found->second) : '?';
  }
};

// Built at the first call; the language makes that initialisation happen once even when several
// threads arrive together.
const ReverseCodePage& Reverse() {
  static const ReverseCodePage table;
  return table;
}

// Copies text into a caller's buffer of size units, cut to fit and terminated.
template <typename Char>
size_t CopyCut(const std::basic_string<Char>& text, Char* buffer, size_t size) {
  if (!buffer || size == 0) return 0;
  // One unit is kept for the terminator: "abcdef" into 4 units gives "abc" and returns 3. The size
  // 0 test above keeps size - 1 from wrapping.
  const size_t count = std::min(text.size(), size - 1);
  std::copy_n(text.begin(), count, buffer);
  buffer[count] = Char{};
  return count;
}

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

}  // namespace

void MakeUpper(std::string& text) { std::transform(text.begin(), text.end(), text.begin(), UpperAscii); }
void MakeLower(std::string& text) { std::transform(text.begin(), text.end(), text.begin(), LowerAscii); }

std::u16string ToWideString(std::string_view text) {
  std::u16string wide;
  wide.reserve(text.size());
  // Each byte gives exactly one unit, since the code page has no character beyond U+FFFF; the cast
  // loses nothing.
  for (char c : text) wide += static_cast<char16_t>(plat::windows1252ToUnicode(static_cast<unsigned char>(c)));
  return wide;
}

std::string ToNarrowString(std::u16string_view text) {
  std::string narrow;
  narrow.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    // The test of i + 1 keeps a high surrogate at the end of the text from reading past it. The
    // extra step below skips the low half, so that it gives no second "?".
    if (IsHighSurrogate(text[i]) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
      narrow += '?';  // outside the code page, which holds no character beyond U+FFFF
      ++i;
      continue;
    }
    narrow += Reverse().Find(text[i]);
  }
  return narrow;
}

size_t ToWide(const char* source, char16_t* buffer, size_t size) {
  return CopyCut(ToWideString(source ? std::string_view(source) : std::string_view()), buffer, size);
}

size_t ToNarrow(const char16_t* source, char* buffer, size_t size) {
  return CopyCut(ToNarrowString(source ? std::u16string_view(source) : std::u16string_view()), buffer, size);
}

size_t CopyWideString(char16_t* destination, size_t capacity, const char16_t* source) {
  // Bounded by the destination: a longer source is cut, never written past it.
  if (!destination || capacity == 0) return 0;
  size_t count = 0;
  if (source) {
    // The capacity is tested before source is read, so with capacity 4 at most 3 source units are
    // looked at.
    while (count + 1 < capacity && source[count] != u'\0') {
      destination[count] = source[count];
      ++count;
    }
  }
  destination[count] = u'\0';
  return count;
}

long FindNoCase(std::string_view text, std::string_view pattern, size_t from) {
  // The order matters: once from is known to lie within the text, the unsigned subtraction cannot
  // wrap.
  if (from > text.size() || pattern.size() > text.size() - from) return -1;
  for (size_t at = from; at + pattern.size() <= text.size(); ++at) {
    size_t i = 0;
    while (i < pattern.size() && LowerAscii(text[at + i]) == LowerAscii(pattern[i])) ++i;
    // Searching "Shell.CFG" for ".cfg" fails at 0 to 4 and returns 5, the last start where the
    // pattern still fits. An empty pattern matches at once.
    if (i == pattern.size()) return static_cast<long>(at);
  }
  return -1;
}

}  // namespace shell
