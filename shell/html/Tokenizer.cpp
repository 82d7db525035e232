/*
 * Cuts page text into tokens and tags into attributes, holding no state between calls. NextToken
 * yields a text run or a tag with its raw attribute text, and that text is what NextAttribute
 * splits into pairs. The position each returns is where its next call starts. Names and values
 * keep the page's own case, which is why EqualsNoCase exists to compare them.
 */
#include "html/Tokenizer.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

namespace html {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\r' || c == '\n' || c == '\t'; }

const char* SkipBlanks(const char* p, const char* end) {
  while (p < end && IsBlank(*p)) ++p;
  return p;
}

// Needs p <= end. A missing character gives `end`, so callers can subtract pointers without a
// check.
const char* Find(const char* p, const char* end, char c) {
  const void* hit = std::memchr(p, c, static_cast<size_t>(end - p));
  return hit ? static_cast<const char*>(hit) : end;
}

}  // namespace

bool EqualsNoCase(std::string_view a, const char* b) {
  size_t i = 0;
  for (; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    // Stops at b's terminator, so a longer `a` does not read past it: "IMG" against "IM" fails
    // here, "IM" against "IMG" at the final return.
    if (y == 0) return false;
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
    if (x != y) return false;
  }
  return b[i] == 0;
}

const char* NextToken(const char* position, const char* end, std::string_view& name, std::string_view& text) {
  name = {};
  text = {};
  if (position >= end) return end;

  if (*position != '<') {
    const char* stop = Find(position, end, '<');
    text = std::string_view(position, static_cast<size_t>(stop - position));
    return stop;
  }

  const char* p = SkipBlanks(position + 1, end);
  const char* run = p;
  while (run < end && !IsBlank(*run) && *run != '>') ++run;
  size_t length = std::min(static_cast<size_t>(run - p), kMaxTagName);
  name = std::string_view(p, length);
  // An empty name marks a text run, so a nameless tag such as "< >" gets this literal instead.
  if (name.empty()) name = "<>";
  p += length;
  if (p >= end) return end;
  if (*p == '>') return p + 1;  // "<b>": no attribute text
  ++p;                          // the blank after the name (or the 64th character of a long one)
  if (p >= end) return end;

  // The limit cuts only the text that is kept. The return value goes past the real '>', so the
  // tail of a long tag is not taken for page text.
  const char* close = Find(p, end, '>');
  text = std::string_view(p, std::min(static_cast<size_t>(close - p), kMaxAttributeText));
  return close < end ? close + 1 : end;
}

const char* NextAttribute(const char* position, const char* end, std::string_view& name, std::string_view& value) {
  name = {};
  value = {};
  const char* p = SkipBlanks(position, end);

  const char* run = p;
  while (run < end && *run != ' ' && *run != '=' && *run != '>' && *run != '\r' && *run != '\n') ++run;
  size_t length = std::min(static_cast<size_t>(run - p), kMaxTagName);
  name = std::string_view(p, length);
  p += length;

  p = SkipBlanks(p, end);
  // A bare name ends here, with the blanks after it already skipped, so the next call starts at
  // the next name.
  if (p >= end || *p != '=') return p;
  p = SkipBlanks(p + 1, end);
  if (p >= end) return end;

  const char* stop;
  bool quoted = (*p == '"' || *p == '\'');
  if (quoted) {
    char quote = *p++;
    stop = Find(p, end, quote);
  } else {
    stop = p;
    while (stop < end && !IsBlank(*stop) && *stop != '>') ++stop;
  }
  length = std::min(static_cast<size_t>(stop - p), kMaxAttributeValue);
  value = std::string_view(p, length);
  p += length;
  if (quoted && p < end) ++p;  // the closing quote
  // Steps over the separator: in "width=10 height=20" the value stops at the blank and the next
  // call starts at "height". The min keeps the step within `end`.
  if (p < end) {
    size_t skip = (*p == '"') ? 2 : 1;
    p += std::min(skip, static_cast<size_t>(end - p));
  }
  return p;
}

}  // namespace html
