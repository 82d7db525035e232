/*
 * Checks the text helpers and the comparison of xColor, mostly by running tables of inputs through
 * stack buffers and comparing the results. Extra cases with undersized buffers pin down where
 * output is cut and that it stays terminated. The caseless comparison is judged by strcasecmp
 * instead of by hand-written answers.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <strings.h>
#include <string>

#include "duvo/core/xColor.h"
#include "duvo/core/xText.h"

namespace {

TEST(Text, QuoteEscapingRoundTrips) {
  struct Case {
    std::string plain;
    std::string escaped;
  };
  // Built from the constant, so the expected texts follow it if its value changes.
  const std::string q(1, static_cast<char>(kEscapedQuote));
  const Case cases[] = {
      {"no quotes", "no quotes"},
      {"say \"hi\"", "say " + q + "hi" + q},
      {"\"\"", q + q},
      {"", ""},
  };
  for (const Case& c : cases) {
    char escaped[64];
    char back[64];
    // Compares pointers: the function returns the destination buffer it was given.
    EXPECT_EQ(xEscapeQuotes(c.plain.c_str(), escaped), escaped);
    EXPECT_EQ(std::string(escaped), c.escaped);
    EXPECT_EQ(std::string(xUnescapeQuotes(escaped, back)), c.plain);
  }
  char small[4];
  // Four bytes hold three characters and the terminator. An escaped quote takes one character, so
  // 'a', the quote and 'b' fit.
  EXPECT_STREQ(xEscapeQuotes("a\"bcdef", small, sizeof small), ("a" + q + "b").c_str());
}

TEST(Text, ByteFlips) {
  uint8_t s[2] = {0x12, 0x34};
  xFlipShort(s);
  EXPECT_EQ(s[0], 0x34);
  EXPECT_EQ(s[1], 0x12);
  uint8_t l[4] = {1, 2, 3, 4};
  xFlipLong(l);
  EXPECT_EQ(std::memcmp(l, "\x04\x03\x02\x01", 4), 0);
  char overlap[] = "abcdef";
  // Source and destination share three bytes. A plain forward byte copy would smear the first
  // letter and give "aaaaaf", so the move has to allow for overlap.
  EXPECT_EQ(MoveBytes(overlap + 1, overlap, 4), overlap + 1);
  EXPECT_STREQ(overlap, "aabcdf");
}

TEST(Text, FormatMoney) {
  struct Case {
    int32_t amount;
    const char* text;
  };
  // INT32_MIN has no positive counterpart in 32 signed bits, so negating it as an int32_t would
  // not give the digits expected here.
  const Case cases[] = {
      {1200000, "$1,200,000"}, {-5, "-$5"},           {0, "$0"},
      {999, "$999"},           {1000, "$1,000"},      {-1234567, "-$1,234,567"},
      {INT32_MIN, "-$2,147,483,648"},
  };
  for (const Case& c : cases) {
    char buffer[32];
    EXPECT_STREQ(xFormatMoney(c.amount, buffer), c.text) << c.amount;
  }
}

TEST(Text, CountAndGetFields) {
  struct Case {
    const char* text;
    char separator;
    int count;
    // Counts from 1 over the non-empty fields only: in ",,a,,b," field 2 is "b".
    int n;
    const char* field;  // null: no such field
  };
  const Case cases[] = {
      {"a,b,c", ',', 3, 2, "b"},
      {",,a,,b,", ',', 2, 2, "b"},  // empty fields are not counted
      {"", ',', 0, 1, nullptr},
      {",,,", ',', 0, 1, nullptr},
      {"one two", ' ', 2, 3, nullptr},
      {"single", ',', 1, 1, "single"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(xCountFields(c.text, c.separator), c.count) << c.text;
    char buffer[16];
    const char* start = xGetField(c.n, c.text, buffer, sizeof buffer, c.separator);
    if (c.field) {
      ASSERT_NE(start, nullptr) << c.text;
      EXPECT_STREQ(buffer, c.field) << c.text;
    } else {
      EXPECT_EQ(start, nullptr) << c.text;
    }
  }
  // The written final \0 and the literal's own terminator put two NULs at the end. With NUL as the
  // separator, a single one cannot mark the end of the list.
  const char list[] = "first\0second\0third\0";
  EXPECT_EQ(xCountFields(list, '\0'), 3);
  char buffer[4];
  // "first" and its NUL take six characters, so the second field starts at offset 6. The result
  // points into the list, not into the buffer.
  EXPECT_EQ(xGetField(2, list, buffer, sizeof buffer, '\0'), list + 6);
  EXPECT_STREQ(buffer, "sec");  // cut to size - 1
}

TEST(Text, ParseKeyValue) {
  struct Case {
    const char* line;
    const char* key;
    int found;
    const char* value;
  };
  // The key must match as a whole, so "Po" does not find "Port". Blanks and tabs around key and
  // value are dropped, those inside the value are kept, and an empty value still counts as found.
  const Case cases[] = {
      {"Port   = 80   ", "Port", 1, "80"},
      {"Port   = 80   ", "Po", 0, ""},
      {" \tHost=\t example.org \t", "Host", 1, "example.org"},
      {"Empty =", "Empty", 1, ""},
      {"NoEquals 5", "NoEquals", 0, ""},
      {"Path = a b c", "Path", 1, "a b c"},
  };
  for (const Case& c : cases) {
    char buffer[32] = "";
    EXPECT_EQ(xParseKeyValue(c.line, c.key, buffer, sizeof buffer), c.found) << c.line;
    if (c.found) {
      EXPECT_STREQ(buffer, c.value) << c.line;
    }
  }
  char tiny[3];
  // A value too long for the buffer is cut to two characters and still reported as found.
  EXPECT_EQ(xParseKeyValue("K = 12345", "K", tiny, sizeof tiny), 1);
  EXPECT_STREQ(tiny, "12");
}

TEST(Text, ColorCompare) {
  xColor a(1, 2, 3);
  xColor b;
  EXPECT_NE(a, b);
  EXPECT_EQ(b.Set(1, 2, 3), a);
  EXPECT_NE(a, xColor(1, 2, 4));
}

// Equal without regard to case exactly where the C library's comparison
// in the C locale says so, for both forms, with the texts differing (in
// case or not) at the start, inside and at the end, and in length.
TEST(Text, SameTextNoCaseAgreesWithTheCLibrary) {
  // "@" and "`", "[" and "{", and \xc4 and \xe4 differ by 0x20, just as upper and lower case
  // letters do, but are not letters in the C locale. A comparison that merely masks that bit would
  // wrongly call them equal.
  const char* const pairs[][2] = {
      {"list_item", "list_item"}, {"LIST_item", "list_item"}, {"list_itEM", "list_item"}, {"list_itex", "list_item"},
      {"zbot", "ZBOT"},           {"zbot", "zbo"},             {"zbo", "zbot"},           {"", ""},
      {"a", ""},                  {"@", "`"},                  {"[", "{"},                {"Z", "z"},
      {"start_comp_round", "start_categories"}, {"\xc4x", "\xe4x"}, {"same", "samf"},      {"Same", "sAmF"},
      // Longer than a block of eight: a difference or a case in each block and at the joins.
      {"start_voting_round", "start_voting_round"}, {"Start_voting_round", "start_voting_round"},
      {"start_voTing_round", "start_voting_round"}, {"start_voting_rounD", "start_voting_round"},
      {"start_vo", "START_VO"}, {"start_vx", "start_vo"}, {"start_voting_rounx", "start_voting_round"},
      {"start_votinG_round", "start_voting_round"}, {"start_votin[_round", "start_votin{_round"},
  };
  for (const auto& pair : pairs) {
    // Only equality is compared; the sign of strcasecmp, which gives an order, is dropped.
    const bool expected = strcasecmp(pair[0], pair[1]) == 0;
    EXPECT_EQ(xSameTextNoCase(pair[0], pair[1]), expected) << pair[0] << " / " << pair[1];
    EXPECT_EQ(xSameTextNoCase(std::string_view(pair[0]), std::string_view(pair[1])), expected)
        << pair[0] << " / " << pair[1];
  }
}

}  // namespace
