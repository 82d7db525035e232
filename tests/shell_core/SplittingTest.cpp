// Splitting command lines and http addresses.

#include <gtest/gtest.h>

#include "core/CommandLine.h"
#include "core/HttpUrl.h"

namespace {

using namespace shell;

TEST(CommandLine, ArgumentsAreWordsOrQuotedParts) {
  struct Case {
    const char* text;
    std::vector<std::string> words;
    // The return value expected from SplitCommandLine. An unclosed quote gives false, yet the
    // words are still split out, the open part running to the end of the text.
    bool evenQuotes;
  };
  // Backslashes are plain characters, never escapes, so Windows paths pass unchanged. Runs of
  // blanks or tabs separate words, while a quote both opens a new argument and ends the one before
  // it, with or without a blank.
  const Case cases[] = {
      {"", {}, true},
      {"   ", {}, true},
      {"http://config.example/shell.cfg", {"http://config.example/shell.cfg"}, true},
      {"Srf\\Main.srf -R 1024  04/01/1999 10:00", {"Srf\\Main.srf", "-R", "1024", "04/01/1999", "10:00"}, true},
      {"\"C:\\Program Files\\ZEV\\ZEVshell.exe\" x", {"C:\\Program Files\\ZEV\\ZEVshell.exe", "x"}, true},
      {"\"   leading blanks go, trailing stay  \"", {"leading blanks go, trailing stay  "}, true},
      {"a\t\"b c\"", {"a", "b c"}, true},
      {"\"\" x", {"", "x"}, true},               // an empty pair is an empty argument
      {"\"ab\"cd", {"ab", "cd"}, true},          // text after a closing quote starts a new one
      {"pre\"in side\"", {"pre", "in side"}, true},
      {"one \"unclosed part", {"one", "unclosed part"}, false},
  };
  for (const Case& c : cases) {
    std::vector<CommandLineArgument> arguments;
    EXPECT_EQ(SplitCommandLine(c.text, arguments), c.evenQuotes) << c.text;
    EXPECT_EQ(SplitCommandLineWords(c.text), c.words) << c.text;
  }
  // The entry already in the list must survive at index 0. "ab" then lands at 1 and "cd" at 2,
  // recorded as an offset and a length (3 and 2) into the text.
  std::vector<CommandLineArgument> arguments{{0, 0}};
  SplitCommandLine("ab cd", arguments);
  ASSERT_EQ(arguments.size(), 3u);  // appended
  EXPECT_EQ(arguments[2].start, 3u);
  EXPECT_EQ(arguments[2].length, 2u);
}

TEST(HttpUrl, AddressesSplitIntoHostPortAndPath) {
  struct Case {
    const char* url;
    bool ok;
    const char* host;
    int port;
    const char* path;
  };
  // The scheme matches in either case but only at the very start, and a missing port means 80.
  // Either slash ends the host and stays in the path. A bare path is accepted with an empty host
  // and port -1. A full address needs both a host and a path. 99999 is beyond the highest port,
  // 65535, and the thirty-digit port would overflow a 64-bit integer.
  const Case cases[] = {
      {"http://h:8080/a/b", true, "h", 8080, "/a/b"},
      {"HTTP://Ads.Example/banner?x=1", true, "Ads.Example", 80, "/banner?x=1"},
      {"http://h\\a\\b", true, "h", 80, "\\a\\b"},
      {"http://[bad:1]:81/x", true, "[bad:1]", 81, "/x"},
      {"/a/b", true, "", -1, "/a/b"},
      {"\\a\\b", true, "", -1, "\\a\\b"},
      {"http://h", false, "", -1, ""},
      {"http:///path", false, "", -1, ""},
      {"https://h/a", false, "", -1, ""},
      {"see http://h/a", false, "", -1, ""},
      {"http://h:99999/a", false, "", -1, ""},
      {"http://h:123456789012345678901234567890/a", false, "", -1, ""},
      {"", false, "", -1, ""},
  };
  for (const Case& c : cases) {
    // Seeded with "old" so that a refused address must clear host and path, not merely leave them
    // alone.
    std::string host = "old", path = "old";
    int port = -1;
    EXPECT_EQ(SplitHttpURL(c.url, host, path, port), c.ok) << c.url;
    EXPECT_EQ(host, c.host) << c.url;
    EXPECT_EQ(port, c.port) << c.url;
    EXPECT_EQ(path, c.ok ? c.path : "") << c.url;
  }
}

}  // namespace
