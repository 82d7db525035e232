#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "duvo/core/WordTokenizer.h"

namespace {

struct Case {
  std::string line;
  std::vector<std::string> words;
  std::vector<std::string> rests;  // GetRest(i) for each word
};

TEST(WordTokenizer, TableOfLines) {
  const Case cases[] = {
      {"say \"hello world\" x", {"say", "hello world", "x"}, {"say \"hello world\" x", "hello world\" x", "x"}},
      {"  lead  and   trail  ", {"lead", "and", "trail"}, {"lead  and   trail  ", "and   trail  ", "trail  "}},
      {"\"quoted\"junk next", {"quoted", "next"}, {"quoted\"junk next", "next"}},
      {"\"unclosed quote here", {"unclosed quote here"}, {"unclosed quote here"}},
      {"\"\" empty", {"", "empty"}, {"\" empty", "empty"}},
      {"tab\tis not a blank", {"tab\tis", "not", "a", "blank"}, {"tab\tis not a blank", "not a blank", "a blank", "blank"}},
      {"", {}, {}},
      {"     ", {}, {}},
  };
  for (const Case& c : cases) {
    WordTokenizer t;
    EXPECT_EQ(t.Tokenize(c.line.c_str(), c.line.size()), static_cast<int16_t>(c.words.size())) << c.line;
    for (size_t i = 0; i < c.words.size(); ++i) {
      EXPECT_EQ(std::string(t.GetWord(static_cast<int>(i))), c.words[i]) << c.line << " word " << i;
      EXPECT_EQ(std::string(t.GetRest(static_cast<int>(i))), c.rests[i]) << c.line << " rest " << i;
    }
    EXPECT_STREQ(t.GetWord(static_cast<int>(c.words.size())), "");
    EXPECT_STREQ(t.GetRest(-1), "");
  }
}

TEST(WordTokenizer, LengthAndLimitsBoundTheCopy) {
  WordTokenizer t;
  EXPECT_EQ(t.Tokenize("one two three", 7), 2);  // "one two"
  EXPECT_STREQ(t.GetWord(1), "two");
  std::string longLine;
  for (int i = 0; i < 400; ++i) longLine += "w ";
  EXPECT_EQ(t.Tokenize(longLine.c_str(), longLine.size()), 256);  // words capped, line cut at 512
  std::string huge(2000, 'x');
  EXPECT_EQ(t.Tokenize(huge.c_str(), huge.size()), 1);
  EXPECT_EQ(std::string(t.GetWord(0)).size(), 512u);
}

TEST(WordTokenizer, CopiesAreAlwaysTerminated) {
  WordTokenizer t;
  t.Tokenize("alphabet soup", 13);
  char buffer[5];
  t.CopyWord(0, buffer, sizeof buffer);
  EXPECT_STREQ(buffer, "alph");
  t.CopyRest(0, buffer, sizeof buffer);
  EXPECT_STREQ(buffer, "alph");
  char wide[32];
  t.CopyRest(1, wide, sizeof wide);
  EXPECT_STREQ(wide, "soup");
  t.CopyWord(7, wide, sizeof wide);
  EXPECT_STREQ(wide, "");
}

}  // namespace
