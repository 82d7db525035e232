// Tokens and attributes of the page scanner.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "html/Tokenizer.h"

namespace html {
namespace {

struct Token {
  std::string name, text;
  bool operator==(const Token& o) const { return name == o.name && text == o.text; }
};

std::vector<Token> Tokens(const std::string& page) {
  std::vector<Token> tokens;
  const char* p = page.data();
  const char* end = p + page.size();
  while (p < end) {
    std::string_view name, text;
    const char* next = NextToken(p, end, name, text);
    EXPECT_GT(next, p) << "no progress in " << page;
    EXPECT_LE(next, end);
    if (next <= p) break;
    p = next;
    tokens.push_back({std::string(name), std::string(text)});
  }
  return tokens;
}

std::ostream& operator<<(std::ostream& os, const Token& t) { return os << "[" << t.name << "|" << t.text << "]"; }

TEST(HtmlTokenizerTest, SplitsPagesIntoTagsAndRuns) {
  struct Case {
    std::string page;
    std::vector<Token> tokens;
  } cases[] = {
      {"Hello", {{"", "Hello"}}},
      {"a<b>c</b>", {{"", "a"}, {"b", ""}, {"", "c"}, {"/b", ""}}},
      {"< \r\n\tFONT color=red>x", {{"FONT", "color=red"}, {"", "x"}}},
      {"<>", {{"<>", ""}}},
      {"<img src=a.gif>", {{"img", "src=a.gif"}}},
      // A tag without ">" takes the rest of the text, and the scan ends.
      {"x<a href=foo", {{"", "x"}, {"a", "href=foo"}}},
      {"<", {{"<>", ""}}},
      {"<b", {{"b", ""}}},
      {"<!-- a > b -->", {{"!--", "a "}, {"", " b -->"}}},
      // A name of 70 characters is cut to 63; the 64th is skipped, the rest is attribute text.
      {"<" + std::string(70, 'n') + ">", {{std::string(63, 'n'), std::string(6, 'n')}}},
  };
  for (const Case& c : cases) EXPECT_EQ(Tokens(c.page), c.tokens) << c.page;
}

TEST(HtmlTokenizerTest, AttributeTextIsCutAt255) {
  std::string page = "<p " + std::string(300, 'x') + ">after";
  std::vector<Token> tokens = Tokens(page);
  ASSERT_EQ(tokens.size(), 2u);
  EXPECT_EQ(tokens[0].text.size(), 255u);
  EXPECT_EQ(tokens[1].text, "after");
}

std::vector<std::pair<std::string, std::string>> Attributes(const std::string& text) {
  std::vector<std::pair<std::string, std::string>> out;
  const char* p = text.data();
  const char* end = p + text.size();
  while (p < end) {
    std::string_view name, value;
    const char* next = NextAttribute(p, end, name, value);
    EXPECT_LE(next, end);
    if (next == p) ++next;  // as the parser does for a lone "="
    p = next;
    if (!name.empty() || !value.empty()) out.emplace_back(name, value);
  }
  return out;
}

TEST(HtmlTokenizerTest, ReadsAttributePairs) {
  using Pairs = std::vector<std::pair<std::string, std::string>>;
  struct Case {
    std::string text;
    Pairs pairs;
  } cases[] = {
      {"src=a.gif width=10", {{"src", "a.gif"}, {"width", "10"}}},
      {"href=\"x y\" hook='H'", {{"href", "x y"}, {"hook", "H"}}},
      {"alt='say \"hi\"' title=\"it's\"", {{"alt", "say \"hi\""}, {"title", "it's"}}},
      {"  checked  name = v ", {{"checked", ""}, {"name", "v"}}},
      {"a\tb=1", {{"a\tb", "1"}}},  // a TAB does not end a name
      {"x=\"unclosed value", {{"x", "unclosed value"}}},
      // A double quote right after a value skips itself and one more character.
      {"a=\"x\"\"bc=1", {{"a", "x"}, {"c", "1"}}},
      {"=", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(Attributes(c.text), c.pairs) << c.text;
}

TEST(HtmlTokenizerTest, NeverReadsPastTheEnd) {
  // The range ends inside a quoted value and inside a tag; a guard byte follows.
  std::string buffer = "<a href=\"abc\"X";
  const char* end = buffer.data() + 11;  // up to and including "ab"
  std::string_view name, text;
  const char* p = NextToken(buffer.data(), end, name, text);
  EXPECT_EQ(p, end);
  EXPECT_EQ(name, "a");
  EXPECT_EQ(text, "href=\"ab");
  std::string_view an, av;
  EXPECT_LE(NextAttribute(text.data(), text.data() + text.size(), an, av), text.data() + text.size());
  EXPECT_EQ(av, "ab");
}

}  // namespace
}  // namespace html
