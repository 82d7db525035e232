// Case mapping, the Windows-1252 code page both ways, bounded copies and the
// case-insensitive search. Code points from the code page's published table.

#include "core/TextConversions.h"

#include <gtest/gtest.h>

namespace {

using namespace shell;

TEST(TextConversions, CaseMappingTouchesOnlyAsciiLetters) {
  // A hex escape swallows every hex digit after it, so the letter following \xe9 must not be one
  // of a to f. The byte itself is an accented letter in the code page and has to come through both
  // mappings unchanged.
  std::string text = "Card\xe9Shark-007 z";
  MakeUpper(text);
  EXPECT_EQ(text, "CARD\xe9SHARK-007 Z");
  MakeLower(text);
  EXPECT_EQ(text, "card\xe9shark-007 z");
}

TEST(TextConversions, CodePageBytesBecomeTheirCodePoints) {
  struct Case {
    unsigned char byte;
    char16_t code;
  };
  // From 0xA0 up, and in ASCII, byte and code point are equal. Between 0x80 and 0x9F they differ,
  // so those rows catch a conversion that merely widens the byte.
  const Case cases[] = {
      {0x41, u'A'},     {0x80, u'\u20AC'}, {0x85, u'\u2026'}, {0x8A, u'\u0160'}, {0x92, u'\u2019'},
      {0x99, u'\u2122'}, {0x9F, u'\u0178'}, {0xA0, u'\u00A0'}, {0xE9, u'\u00E9'}, {0xFF, u'\u00FF'},
  };
  for (const Case& c : cases) {
    const std::string narrow(1, static_cast<char>(c.byte));
    EXPECT_EQ(ToWideString(narrow), std::u16string(1, c.code)) << int(c.byte);
    EXPECT_EQ(ToNarrowString(std::u16string(1, c.code)), narrow) << int(c.byte);
  }
  // Five of these bytes, such as 0x81, have no character in the published table, but must still
  // survive the round trip. Zero is left out.
  std::string every;
  for (int b = 1; b < 256; ++b) every += static_cast<char>(b);
  EXPECT_EQ(ToNarrowString(ToWideString(every)), every);
}

TEST(TextConversions, CharactersOutsideTheCodePageBecomeQuestionMarks) {
  EXPECT_EQ(ToNarrowString(u"a\u4E2Db"), "a?b");
  EXPECT_EQ(ToNarrowString(u"x\U0001F600y"), "x?y");  // one mark for a surrogate pair
  EXPECT_EQ(ToNarrowString(u"\xD800z"), "?z");        // a lone surrogate
}

TEST(TextConversions, BufferFormsCutAndTerminate) {
  // The capacity counts the terminator and the result does not: room for 4 takes "abc" and returns
  // 3.
  char16_t wide[4];
  EXPECT_EQ(ToWide("abcdef", wide, 4), 3u);
  EXPECT_EQ(std::u16string(wide), u"abc");
  // A null source still terminates the buffer, replacing the "abc" left from the call above.
  EXPECT_EQ(ToWide(nullptr, wide, 4), 0u);
  EXPECT_EQ(wide[0], u'\0');
  char narrow[3];
  EXPECT_EQ(ToNarrow(u"\u20ACxyz", narrow, 3), 2u);
  EXPECT_EQ(std::string(narrow), "\x80x");
  EXPECT_EQ(ToNarrow(nullptr, narrow, 3), 0u);
  // With no capacity there is no room even for a terminator, so the result is simply 0.
  EXPECT_EQ(ToWide("a", wide, 0), 0u);

  char16_t copy[5] = {u'#', u'#', u'#', u'#', u'#'};
  EXPECT_EQ(CopyWideString(copy, 3, u"hello"), 2u);
  EXPECT_EQ(std::u16string(copy), u"he");
  EXPECT_EQ(copy[3], u'#');  // nothing written past the capacity
  EXPECT_EQ(CopyWideString(copy, 5, u"hi"), 2u);
  EXPECT_EQ(std::u16string(copy), u"hi");
}

TEST(TextConversions, FindNoCase) {
  struct Case {
    const char* text;
    const char* pattern;
    size_t from;
    long found;
  };
  // Positions count from the start of the text, not from where the search begins: "ABC" sought
  // from 1 in "abcabc" is found at 3. An empty pattern matches where the search starts, up to and
  // including the end of the text (3 in "abc"), but not beyond it.
  const Case cases[] = {
      {"<IMG SRC=\"a.gif\">", "<img src=\"", 0, 0},
      {"xx Location: /y", "location: ", 0, 3},
      {"abcabc", "ABC", 1, 3},
      {"abc", "abcd", 0, -1},
      {"abc", "", 2, 2},
      {"abc", "", 3, 3},
      {"abc", "", 4, -1},
      {"abc", "c", 7, -1},
  };
  for (const Case& c : cases) EXPECT_EQ(FindNoCase(c.text, c.pattern, c.from), c.found) << c.text << " / " << c.pattern;
}

}  // namespace
