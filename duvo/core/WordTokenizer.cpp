#include "duvo/core/WordTokenizer.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

namespace {
constexpr uint64_t kOnes = 0x0101010101010101ULL;
constexpr uint64_t kHighBits = 0x8080808080808080ULL;
constexpr uint64_t kBlanks = 0x2020202020202020ULL;

// The first blank in [p, end), or end: eight bytes at a time while eight are
// left (the text holds no terminator before end), then byte by byte. The
// lowest flagged byte of a word is exact, whatever is flagged above it.
const char* findBlank(const char* p, const char* end) {
  for (; end - p >= 8; p += 8) {
    uint64_t bytes;
    std::memcpy(&bytes, p, sizeof bytes);
    const uint64_t blanks = bytes ^ kBlanks;
    const uint64_t found = (blanks - kOnes) & ~blanks & kHighBits;
    if (found) {
      if constexpr (std::endian::native == std::endian::little) return p + (std::countr_zero(found) >> 3);
      break;
    }
  }
  while (p < end && *p != ' ') ++p;
  return p;
}

// WordTokenizer::NextWord, inlined into the tokenizer's own loop.
inline bool nextWord(const char*& p, const char* end, const char** start, const char** stop) {
  while (p < end && *p == ' ') ++p;
  if (p >= end) return false;
  if (*p == '"') {
    *start = p + 1;
    const char* close = static_cast<const char*>(std::memchr(p + 1, '"', static_cast<size_t>(end - p - 1)));
    *stop = close ? close : end;
    // Characters between the closing quote and the next blank are dropped.
    p = close ? findBlank(close + 1, end) : end;
  } else {
    *start = p;
    p = findBlank(p, end);
    *stop = p;
    if (p < end) ++p;
  }
  return true;
}

void copyBounded(const char* source, char* buffer, size_t size) {
  if (!buffer || size == 0) return;
  std::strncpy(buffer, source, size);
  buffer[size - 1] = '\0';
}
}  // namespace

WordTokenizer::WordTokenizer() {
  working_[0] = '\0';
  untouched_[0] = '\0';
}

int16_t WordTokenizer::Tokenize(const char* text, size_t length, int maxWords) {
  size_t n = text ? strnlen(text, std::min(length, kMaxLine)) : 0;
  // Both copies from the caller's text: copying the first copy would read
  // bytes still in flight to it.
  if (n) {
    std::memcpy(working_, text, n);
    std::memcpy(untouched_, text, n);
  }
  working_[n] = '\0';
  untouched_[n] = '\0';
  copiedLength_ = static_cast<int16_t>(n + 1);

  // The scans read the caller's text and only the terminators go into the
  // copy: reading the copy right after it was written stalled every load
  // that straddled two of the copy's stores. The count and the starts are
  // kept in locals while scanning: every terminator written into the copy
  // could otherwise be taken to change them.
  const char* const end = text + n;
  const char* p = text;
  const int limit = std::clamp(maxWords, 0, kMaxWords);
  int count = 0;
  uint16_t* const starts = wordStart_;
  uint16_t* const lengths = wordLength_;
  const char* start;
  const char* stop;
  while (count < limit && nextWord(p, end, &start, &stop)) {
    lengths[count] = static_cast<uint16_t>(stop - start);
    starts[count++] = static_cast<uint16_t>(start - text);
    if (stop == end) break;  // the last word, or an unclosed quote that runs to the end
    working_[stop - text] = '\0';
  }
  wordCount_ = static_cast<int16_t>(count);
  return wordCount_;
}

bool WordTokenizer::NextWord(const char*& p, const char* end, const char** start, const char** stop) {
  return nextWord(p, end, start, stop);
}

const char* WordTokenizer::GetRest(int i) const {
  if (i < 0 || i >= wordCount_) return "";
  return untouched_ + wordStart_[i];
}

void WordTokenizer::CopyWord(int i, char* buffer, size_t size) const { copyBounded(GetWord(i), buffer, size); }

void WordTokenizer::CopyRest(int i, char* buffer, size_t size) const { copyBounded(GetRest(i), buffer, size); }
