/*
 * Checks how an error code becomes the text and caption that a player sees. A library code is
 * first folded into a game code, the game code selects a text id, and the error subject takes the
 * place of %s in the text. The subject is shared state that outlives a single call, so the tests
 * that depend on it set it first.
 */
#include <gtest/gtest.h>

#include <string>

#include "duvo/core/xError.h"
#include "game/core/ErrorDisplay.h"

namespace {

TEST(ErrorDisplay, LibraryCodesFoldIntoGameCodes) {
  struct Case {
    int16_t code;
    int16_t shown;
    const char* subject;  // null: the subject set before stays
  };
  // Codes folded to 7 keep their own number as the subject, so 12002 shows as 7 with " (12002)".
  // The neighbours 12000, 14999 and 30013 must come back unchanged.
  const Case cases[] = {
      {12001, 1, nullptr},      {12002, 7, " (12002)"}, {12003, 3, nullptr}, {12004, 4, nullptr},
      {12005, 5, nullptr},      {12006, 3, nullptr},    {12007, 7, " (12007)"}, {12009, 7, " (12009)"},
      {12011, 7, " (12011)"},   {15000, 19, nullptr},   {15008, 19, nullptr}, {30000, 19, nullptr},
      {30012, 19, nullptr},     {14999, 14999, nullptr}, {30013, 30013, nullptr}, {45, 45, nullptr},
      {1, 1, nullptr},          {12000, 12000, nullptr},
  };
  for (const Case& c : cases) {
    // Set again on each round, because folding a code such as 12007 replaces the subject.
    xSetErrorSubject("Zant.ini");
    EXPECT_EQ(xFoldErrorCode(c.code), c.shown) << c.code;
    EXPECT_EQ(std::string(xGetErrorSubject()), c.subject ? c.subject : " (Zant.ini)") << c.code;
  }
  xSetErrorSubject(nullptr);
}

TEST(ErrorDisplay, TextIds) {
  EXPECT_EQ(xErrorTextId(1), 14);
  EXPECT_EQ(xErrorTextId(4), 17);
  // Up to 40 the id is the code plus 13, so 40 gives 53; from 41 on the cases share id 20.
  EXPECT_EQ(xErrorTextId(40), 53);
  EXPECT_EQ(xErrorTextId(41), 20);
  EXPECT_EQ(xErrorTextId(45), 20);
  EXPECT_EQ(xErrorTextId(12009), 20);
}

TEST(ErrorDisplay, SubjectTakesThePlaceOfTheOnePercentS) {
  struct Case {
    const char* table;
    const char* subject;
    const char* text;
  };
  const Case cases[] = {
      {"Cannot read the file: %s.  Try again.", " (Zant.ini)", "Cannot read the file:  (Zant.ini).  Try again."},
      {"A required file -%s - is missing", " (Foo.srf)", "A required file - (Foo.srf) - is missing"},
      {"User break.", " (ignored)", "User break."},
      {"Odd %d and %n stay, %s once, %s twice, 100%%", "[x]", "Odd %d and %n stay, [x] once, %s twice, 100%"},
      {"Ends with %", "", "Ends with %"},
  };
  for (const Case& c : cases) {
    char out[256];
    xFormatErrorText(c.table, c.subject, out, sizeof out);
    EXPECT_STREQ(out, c.text) << c.table;
  }
  // Eight bytes leave room for seven characters and the terminator: "abc" and then "0123" of the
  // subject.
  char small[8];
  xFormatErrorText("abc%sdef", "0123456789", small, sizeof small);
  EXPECT_STREQ(small, "abc0123");
}

TEST(ErrorDisplay, MissingTextsFallBack) {
  char text[64];
  char caption[64];
  xSetErrorSubject(nullptr);
  xBuildErrorMessage(nullptr, 45, text, sizeof text, caption, sizeof caption);  // the program has no string table
  EXPECT_STREQ(text, "Unknown exception.");
  EXPECT_STREQ(caption, " - Error 45");
}

}  // namespace
