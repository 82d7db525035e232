// Where a long line is cut: the same head as trying every head in turn (the
// whole line, each blank from the end, the fixed cut, then one character less
// at a time), over a table of lines, widths and fixed cuts; and few measures
// for a hostile line of many one-letter words.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "game/screens/presentation/TextWrap.h"

namespace {

// Widths from a table: 'i' 2 pixels, 'W' 12, a blank 4, the rest 7.
class CountingMeasure : public TextMeasure {
 public:
  int32_t Width(const char* text, size_t length) override {
    ++calls;
    int32_t w = 0;
    for (size_t i = 0; i < length; ++i) w += text[i] == 'i' ? 2 : text[i] == 'W' ? 12 : text[i] == ' ' ? 4 : 7;
    return w;
  }
  int calls = 0;
};

// The rule as it reads: every head tried in turn.
size_t CutTryingEveryHead(const char* text, int32_t limit, size_t hardCut, TextMeasure& measure) {
  size_t head = std::strlen(text);
  while (head > 1 && measure.Width(text, head) > limit) {
    size_t blank = head;
    for (size_t i = head - 1; i > 0; --i)
      if (text[i] == ' ') {
        blank = i;
        break;
      }
    if (blank < head) head = blank;
    else if (hardCut > 0 && head > hardCut) head = hardCut;
    else --head;
  }
  return head;
}

TEST(TextWrap, CutsWhereTryingEveryHeadWould) {
  const char* const lines[] = {"",
                               "a",
                               "ab",
                               " leading blank",
                               "one two three four five six",
                               "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWW",
                               "iiiiiiiiii WWWWWWWWWW iiiiiiiiii",
                               "word  two  blanks  between",
                               "a b c d e f g h i j k l m n o p q r s t u v w x y z",
                               "Mixed line with Wide Words and iii thin ones at the end   "};
  for (const char* line : lines)
    for (int32_t limit : {-8, 0, 1, 7, 20, 33, 60, 100, 400})
      for (size_t hardCut : {size_t{0}, size_t{3}, size_t{25}, size_t{50}}) {
        CountingMeasure a, b;
        EXPECT_EQ(WrapCut(line, limit, hardCut, a), CutTryingEveryHead(line, limit, hardCut, b))
            << "\"" << line << "\" limit " << limit << " cut " << hardCut;
      }
}

// 256 one-letter words, 511 characters: each row is found with a number of
// measures that grows with the logarithm of the line, not with its blanks.
TEST(TextWrap, AHostileLineOfOneLetterWordsTakesFewMeasuresARow) {
  std::string line;
  for (int i = 0; i < 256; ++i) line += i ? " a" : "a";
  for (int32_t limit : {-1, 0, 50}) {
    CountingMeasure measure;
    size_t rows = 0;
    for (const char* rest = line.c_str(); *rest; ++rows) rest += WrapCut(rest, limit, 25, measure);
    EXPECT_LE(measure.calls, static_cast<int>(rows) * 2 * 10) << "limit " << limit << ", " << rows << " rows";
  }
}

}  // namespace
