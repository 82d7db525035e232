#pragma once
// Where a long line is cut for the next list row: before the last blank
// that leaves a non-empty head, else at a fixed number of characters, and
// when even that is too wide, inside the word, one character less at a time.
// The head always keeps at least one character, so wrapping always ends.

#include <cstddef>
#include <cstdint>

class TextMeasure {
 public:
  virtual ~TextMeasure() = default;
  // Width of the first `length` characters of `text`.
  virtual int32_t Width(const char* text, size_t length) = 0;
};

// The number of characters of `text` that go into this row (0 only for an
// empty text).
size_t WrapCut(const char* text, int32_t limit, size_t hardCut, TextMeasure& measure);
