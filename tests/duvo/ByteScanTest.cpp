#include <gtest/gtest.h>

#include <string>

#include "duvo/core/xByteScan.h"

namespace {

// The first of the wanted bytes, found one by one.
const char* firstOf(const char* p, const char* end, char a, char b) {
  while (p < end && *p != a && *p != b) ++p;
  return p;
}

// Texts of every length to 40 (the scans' steps are 8 or 16 bytes), each
// with the wanted byte at every place or nowhere, scanned from every start
// within the first step; the bytes past the end hold the wanted byte, which
// must not be found.
TEST(ByteScan, FindsTheFirstWantedByteAtEveryPlaceAndNothingPastTheEnd) {
  for (char wanted : {' ', '\r', '\n', '"', '\x80', '\0'}) {
    for (size_t length = 0; length <= 40; ++length) {
      for (size_t at = 0; at <= length; ++at) {  // at == length: not in the text
        std::string text(length, 'x');
        if (at < length) text[at] = wanted;
        if (at + 3 < length) text[at + 3] = wanted;  // a later one is not the first
        if (at >= 2) text[at - 2] = wanted;           // one before the start is not found

        const std::string bytes = text + std::string(16, wanted);
        for (size_t start = 0; start <= std::min<size_t>(length, 16); ++start) {
          const char* p = bytes.data() + start;
          const char* end = bytes.data() + length;
          EXPECT_EQ(xFindByte(p, end, wanted), firstOf(p, end, wanted, wanted))
              << int(wanted) << " length " << length << " at " << at << " from " << start;
          // Told where the text begins, the last piece is read in one step
          // back from the end: bytes before p are not found either.
          EXPECT_EQ(xFindByte(p, end, wanted, bytes.data()), firstOf(p, end, wanted, wanted))
              << int(wanted) << " length " << length << " at " << at << " from " << start << " with its start";
        }
      }
    }
  }
}

TEST(ByteScan, EitherOfTwoBytesWhicheverComesFirst) {
  const struct {
    std::string text;
    size_t found;
  } cases[] = {
      {"line\r\n", 4},
      {"line\n\r", 4},
      {"a line that is longer than sixteen bytes\n", 40},
      {"a line that is longer than sixteen bytes\r", 40},
      {"sixteen bytes!!\r", 15},
      {"sixteen bytes!!!\n", 16},
      {"no end at all, over two steps of the scan", 41},
      {"\rat once", 0},
      {"", 0},
  };
  for (const auto& c : cases) {
    const char* p = c.text.data();
    EXPECT_EQ(static_cast<size_t>(xFindEither(p, p + c.text.size(), '\r', '\n') - p), c.found) << c.text;
    EXPECT_EQ(xFindEither(p, p + c.text.size(), '\n', '\r'), xFindEither(p, p + c.text.size(), '\r', '\n'));
  }
}

}  // namespace
