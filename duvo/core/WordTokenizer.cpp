#include "duvo/core/WordTokenizer.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "duvo/core/xByteScan.h"

namespace {
// The first blank in [p, end), or end; the text's bytes begin at `from`
// (see xFindOneOf), unless it is null.
const char* findBlank(const char* p, const char* end, const char* from) { return xFindByte(p, end, ' ', from); }

// WordTokenizer::NextWord, inlined into the tokenizer's own loop.
inline bool nextWord(const char*& p, const char* end, const char** start, const char** stop,
                     const char* from = nullptr) {
  while (p < end && *p == ' ') ++p;
  if (p >= end) return false;
  if (*p == '"') {
    *start = p + 1;
    const char* close = xFindByte(p + 1, end, '"', from);
    *stop = close;
    // Characters between the closing quote and the next blank are dropped.
    p = close < end ? findBlank(close + 1, end, from) : end;
  } else {
    *start = p;
    p = findBlank(p, end, from);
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

WordTokenizer::WordTokenizer() { working_[0] = '\0'; }

int16_t WordTokenizer::Tokenize(const char* text, size_t length, int maxWords) {
  size_t n = text ? strnlen(text, std::min(length, kMaxLine)) : 0;
  // One copy: the untouched line is made from it when a rest is asked for
  // (most callers read words only).
  if (n) std::memcpy(working_, text, n);
  working_[n] = '\0';
  copiedLength_ = static_cast<int16_t>(n + 1);
  untouchedReady_ = false;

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
  while (count < limit && nextWord(p, end, &start, &stop, text)) {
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
  if (!untouchedReady_) makeUntouched();
  return untouched_ + wordStart_[i];
}

void WordTokenizer::makeUntouched() const {
  std::memcpy(untouched_, working_, static_cast<size_t>(copiedLength_));
  // Every 0 before the copy's end ended a word there, in place of the blank
  // after a plain word or the closing quote of a quoted one (which follows
  // its opening quote; a plain word follows a blank or opens the line).
  const size_t n = static_cast<size_t>(copiedLength_ - 1);
  for (int i = 0; i < wordCount_; ++i) {
    const size_t stop = wordStart_[i] + wordLength_[i];
    if (stop >= n || untouched_[stop] != '\0') continue;
    const bool quoted = wordStart_[i] > 0 && working_[wordStart_[i] - 1] == '"';
    untouched_[stop] = quoted ? '"' : ' ';
  }
  untouchedReady_ = true;
}

void WordTokenizer::CopyWord(int i, char* buffer, size_t size) const { copyBounded(GetWord(i), buffer, size); }

void WordTokenizer::CopyRest(int i, char* buffer, size_t size) const { copyBounded(GetRest(i), buffer, size); }
