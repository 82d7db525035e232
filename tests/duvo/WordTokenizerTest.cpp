/*
 * Checks how WordTokenizer splits a line on blanks, with double quotes holding a word together.
 * Tokenize takes the text and its length and returns the word count; GetWord and GetRest then
 * answer by index for the line split last. Several tests reuse one tokenizer for lines of
 * different length, so that leftovers of an earlier line would show. Others pin the limits on line
 * length, word count and copy size.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "duvo/core/WordTokenizer.h"

namespace {

struct Case {
  std::string line;
  std::vector<std::string> words;
  // A rest starts at the word's first character, past an opening quote, and runs to the end of the
  // line with later quotes and blanks unchanged.
  std::vector<std::string> rests;  // GetRest(i) for each word
};

TEST(WordTokenizer, TableOfLines) {
  // A closing quote ends the word, and what follows up to the next blank is dropped: "quoted"junk
  // next gives quoted and next. An empty pair of quotes is an empty word, and an unclosed quote
  // runs to the end of the line.
  const Case cases[] = {
      {"say \"hello world\" x", {"say", "hello world", "x"}, {"say \"hello world\" x", "hello world\" x", "x"}},
      {"  lead  and   trail  ", {"lead", "and", "trail"}, {"lead  and   trail  ", "and   trail  ", "trail  "}},
      {"\"quoted\"junk next", {"quoted", "next"}, {"quoted\"junk next", "next"}},
      {"\"unclosed quote here", {"unclosed quote here"}, {"unclosed quote here"}},
      {"\"\" empty", {"", "empty"}, {"\" empty", "empty"}},
      {"tab\tis not a blank", {"tab\tis", "not", "a", "blank"}, {"tab\tis not a blank", "not a blank", "a blank", "blank"}},
      {"", {}, {}},
      {"     ", {}, {}},
      {"a \"b c\"d e", {"a", "b c", "e"}, {"a \"b c\"d e", "b c\"d e", "e"}},
      {"x \"\"y \"\" \"z\"", {"x", "", "", "z"}, {"x \"\"y \"\" \"z\"", "\"y \"\" \"z\"", "\" \"z\"", "z\""}},
      {"\"lead\" a  b", {"lead", "a", "b"}, {"lead\" a  b", "a  b", "b"}},
  };
  for (const Case& c : cases) {
    WordTokenizer t;
    EXPECT_EQ(t.Tokenize(c.line.c_str(), c.line.size()), static_cast<int16_t>(c.words.size())) << c.line;
    for (size_t i = 0; i < c.words.size(); ++i) {
      EXPECT_EQ(std::string(t.GetWord(static_cast<int>(i))), c.words[i]) << c.line << " word " << i;
      EXPECT_EQ(t.GetWordLength(static_cast<int>(i)), c.words[i].size()) << c.line << " word " << i;
      EXPECT_EQ(std::string(t.GetRest(static_cast<int>(i))), c.rests[i]) << c.line << " rest " << i;
    }
    // An index one past the end, or a negative one, must give an empty text.
    EXPECT_STREQ(t.GetWord(static_cast<int>(c.words.size())), "");
    EXPECT_EQ(t.GetWordLength(static_cast<int>(c.words.size())), 0u);
    EXPECT_STREQ(t.GetRest(-1), "");
  }
}

// Words of every length from 1 to 20 (so they end at every offset of the
// scans' eight-byte steps), checked against a plain split on blanks.
TEST(WordTokenizer, WordsEndAtEveryOffset) {
  // Zero to seven leading blanks shift all the words through each position within an eight-byte
  // step.
  for (int lead = 0; lead < 8; ++lead) {
    std::string line(static_cast<size_t>(lead), ' ');
    std::vector<std::string> expected;
    for (int length = 1; length <= 20; ++length) {
      expected.emplace_back(static_cast<size_t>(length), static_cast<char>('a' + length % 26));
      // A length divisible by three is followed by two blanks, so runs of blanks are covered as
      // well. The longest line is 7 + 210 + 26 = 243 characters, below the 512 at which lines are
      // cut.
      line += expected.back() + (length % 3 ? " " : "  ");
    }
    WordTokenizer t;
    ASSERT_EQ(t.Tokenize(line.c_str(), line.size()), static_cast<int16_t>(expected.size())) << lead;
    for (size_t i = 0; i < expected.size(); ++i) {
      EXPECT_EQ(t.GetWord(static_cast<int>(i)), expected[i]) << lead;
      EXPECT_EQ(t.GetWordLength(static_cast<int>(i)), expected[i].size()) << lead;
    }
  }
  // A last word that runs to the 512th character, and a shorter line after it.
  WordTokenizer t;
  // 2 + 510 is exactly 512, so the line fills the limit without losing a character.
  std::string full = "x " + std::string(510, 'y');
  ASSERT_EQ(t.Tokenize(full.c_str(), full.size()), 2);
  EXPECT_EQ(std::string(t.GetWord(1)), std::string(510, 'y'));
  EXPECT_EQ(t.GetWordLength(1), 510u);
  // The same tokenizer now gets nine characters; none of the long run of 'y' may show behind
  // "one".
  ASSERT_EQ(t.Tokenize("short one", 9), 2);
  EXPECT_STREQ(t.GetWord(1), "one");
  EXPECT_EQ(t.GetWordLength(1), 3u);
}

// A word limit stops the split there; the words before it and every rest
// are what a full split gives.
TEST(WordTokenizer, AWordLimitKeepsTheFirstWordsAndTheRests) {
  const char* line = ":bot!b@h PRIVMSG ip1 :list_item answer 0 ip5 \"Big Green\" tail";
  WordTokenizer full, limited;
  const int16_t all = full.Tokenize(line, std::strlen(line));
  // The limit falls after "answer", before the quoted words. The rests compared below must still
  // carry the uncut tail, quotes included.
  ASSERT_EQ(limited.Tokenize(line, std::strlen(line), 5), 5);
  ASSERT_GT(all, 5);
  for (int i = 0; i < 5; ++i) {
    EXPECT_STREQ(limited.GetWord(i), full.GetWord(i)) << i;
    EXPECT_STREQ(limited.GetRest(i), full.GetRest(i)) << i;
  }
  // The full split has "0" at this index; the limited one must treat it as out of range.
  EXPECT_STREQ(limited.GetWord(5), "");
}

// Rests are those of the line split last, whether or not the line before
// was asked for one.
TEST(WordTokenizer, RestsAreOfTheLatestLine) {
  WordTokenizer t;
  t.Tokenize("first \"line here\" end", 22);
  EXPECT_STREQ(t.GetRest(1), "line here\" end");
  t.Tokenize("second line", 11);
  EXPECT_STREQ(t.GetRest(0), "second line");
  t.Tokenize("third \"quoted\"", 15);
  // The third line is replaced before any rest of it is requested, unlike the first two, so both
  // ways of moving on to a new line are covered.
  t.Tokenize("fourth one", 10);
  EXPECT_STREQ(t.GetRest(0), "fourth one");
  EXPECT_STREQ(t.GetWord(0), "fourth");
  t.Tokenize("", 0);
  EXPECT_STREQ(t.GetRest(0), "");
}

TEST(WordTokenizer, LengthAndLimitsBoundTheCopy) {
  WordTokenizer t;
  EXPECT_EQ(t.Tokenize("one two three", 7), 2);  // "one two"
  EXPECT_STREQ(t.GetWord(1), "two");
  std::string longLine;
  for (int i = 0; i < 400; ++i) longLine += "w ";
  // The 800 characters are cut to 512, and at two characters a word that leaves exactly 256 words.
  EXPECT_EQ(t.Tokenize(longLine.c_str(), longLine.size()), 256);  // words capped, line cut at 512
  std::string huge(2000, 'x');
  EXPECT_EQ(t.Tokenize(huge.c_str(), huge.size()), 1);
  EXPECT_EQ(std::string(t.GetWord(0)).size(), 512u);
}

TEST(WordTokenizer, CopiesAreAlwaysTerminated) {
  WordTokenizer t;
  t.Tokenize("alphabet soup", 13);
  char buffer[5];
  // Five bytes hold four characters and the terminator.
  t.CopyWord(0, buffer, sizeof buffer);
  EXPECT_STREQ(buffer, "alph");
  t.CopyRest(0, buffer, sizeof buffer);
  EXPECT_STREQ(buffer, "alph");
  char wide[32];
  t.CopyRest(1, wide, sizeof wide);
  EXPECT_STREQ(wide, "soup");
  // The buffer still holds "soup", so an index out of range must write an empty text and not leave
  // the buffer alone.
  t.CopyWord(7, wide, sizeof wide);
  EXPECT_STREQ(wide, "");
}

}  // namespace
