#include "duvo/core/WordTokenizer.h"

#include <algorithm>
#include <cstring>

namespace {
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

int16_t WordTokenizer::Tokenize(const char* text, size_t length) {
  size_t n = text ? strnlen(text, std::min(length, kMaxLine)) : 0;
  if (n) std::memcpy(working_, text, n);
  working_[n] = '\0';
  std::memcpy(untouched_, working_, n + 1);
  copiedLength_ = static_cast<int16_t>(n + 1);
  wordCount_ = 0;

  size_t p = 0;
  while (p < n && wordCount_ < kMaxWords) {
    while (p < n && working_[p] == ' ') ++p;
    if (p >= n) break;
    if (working_[p] == '"') {
      size_t start = p + 1;
      size_t close = start;
      while (close < n && working_[close] != '"') ++close;
      wordStart_[wordCount_++] = static_cast<uint16_t>(start);
      if (close >= n) break;  // unclosed quote: the word runs to the end
      working_[close] = '\0';
      p = close + 1;
      // Characters between the closing quote and the next blank are dropped.
      while (p < n && working_[p] != ' ') ++p;
    } else {
      wordStart_[wordCount_++] = static_cast<uint16_t>(p);
      while (p < n && working_[p] != ' ') ++p;
      if (p < n) working_[p++] = '\0';
    }
  }
  return wordCount_;
}

const char* WordTokenizer::GetWord(int i) const {
  if (i < 0 || i >= wordCount_) return "";
  return working_ + wordStart_[i];
}

const char* WordTokenizer::GetRest(int i) const {
  if (i < 0 || i >= wordCount_) return "";
  return untouched_ + wordStart_[i];
}

void WordTokenizer::CopyWord(int i, char* buffer, size_t size) const { copyBounded(GetWord(i), buffer, size); }

void WordTokenizer::CopyRest(int i, char* buffer, size_t size) const { copyBounded(GetRest(i), buffer, size); }
