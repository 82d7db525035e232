// shell.cfg lines into the stored values, the ZEVShell.ini override, and
// the reading that an overlong line ends.

#include "core/ShellConfig.h"

#include <gtest/gtest.h>

#include "core/ConfigLines.h"

namespace {

using shell::ShellConfig;

// Feeds literal text to the shell.cfg parser and to the line splitter beneath its line limit, then
// checks the fields left in a ShellConfig and the number of lines handed out. The override test
// goes the other way round: it presets the server's full-screen choice and lets the UseFullScreen
// value change it or leave it. Every check starts from a freshly constructed ShellConfig, so what
// a test sees is the defaults plus the text it passed in.
TEST(ShellConfig, KeysValuesAndTheirForms) {
  ShellConfig config;
  // Blanks around key and value, mixed letter case and both line endings have to give the same
  // result, and neither an unknown key nor a line with an empty key turns the return value to
  // false.
  EXPECT_TRUE(shell::ParseShellConfigText(
      "  Width  =  1024 \r\n"
      "HEIGHT=768\n"
      "fullscreen=1\n"
      "noresize = 0\n"
      "movies\n"                      // a lone key sets nothing
      "updateserver = up1.example\n"
      "UpdateServer = up2.example:8080\n"
      "directoryserver=dir.example:7100\n"
      "displayurl = http://a/first\n"
      "displayurl = http://a/second\n"
      "bannerfrequency = 30s\n"
      "updatebase = files\n"
      "ShellVersion = 1.0.0.2\n"
      "reqfields = a,b\n"
      "readfields= c\n"
      "adserver=ads.example\nsponsortags=s\nbannertags=b\ndefaultendpage=http://end/\n"
      "unknown = whatever\n"
      "=no key\n",
      config));
  EXPECT_EQ(config.width, 1024);
  EXPECT_EQ(config.height, 768);
  EXPECT_TRUE(config.fullScreen);
  EXPECT_FALSE(config.noResize);
  EXPECT_TRUE(config.movies);
  // Repeated updateserver lines add up in file order, whereas a repeated displayurl replaces the
  // earlier one. A server given without a port gets 80.
  ASSERT_EQ(config.updateServers.size(), 2u);
  EXPECT_EQ(config.updateServers[0].host, "up1.example");
  EXPECT_EQ(config.updateServers[0].port, 80);
  EXPECT_EQ(config.updateServers[1].port, 8080);
  ASSERT_EQ(config.directoryServers.size(), 1u);
  EXPECT_EQ(config.directoryServers[0].port, 7100);
  EXPECT_EQ(config.displayURL, "http://a/second");
  // The value was "30s": the leading number counts and the suffix is dropped.
  EXPECT_EQ(config.bannerFrequency, 30);
  EXPECT_EQ(config.updateBase, "files");
  EXPECT_EQ(config.shellVersion, "1.0.0.2");
  EXPECT_EQ(config.reqFields, "a,b");
  EXPECT_EQ(config.readFields, "c");
  EXPECT_EQ(config.adServer, "ads.example");
  EXPECT_EQ(config.defaultEndPage, "http://end/");

  ShellConfig off;
  // This text has no line end, so the last line must be parsed without one. As movies defaults to
  // true, 0 is the value that shows an effect.
  shell::ParseShellConfigText("movies = 0", off);
  EXPECT_FALSE(off.movies);
  ShellConfig defaults;
  EXPECT_EQ(defaults.updateBase, "/zev/");
  EXPECT_TRUE(defaults.movies);
}

TEST(ShellConfig, AnOverlongLineEndsTheReading) {
  ShellConfig config;
  // The limit lies between the two fillers: 255 characters pass as an unknown line and height=2 is
  // still read, while 256 stop the parse before width=99. Values set earlier stay although the
  // result is false.
  const std::string text = "width=1\n" + std::string(255, 'x') + "\nheight=2\n" + std::string(256, 'y') +
                           "\nwidth=99\n";
  EXPECT_FALSE(shell::ParseShellConfigText(text, config));
  EXPECT_EQ(config.width, 1) << "nothing after the long line is read";
  EXPECT_EQ(config.height, 2) << "a line of 255 characters is still a line";

  int lines = 0;
  EXPECT_FALSE(shell::ForEachConfigLine(std::string(100000, 'z'), [&](std::string_view) { ++lines; }));
  EXPECT_EQ(lines, 0) << "never read again in pieces";
  EXPECT_TRUE(shell::ForEachConfigLine("a\r\n\nb", [&](std::string_view) { ++lines; }));
  // The three are "a", the empty line and "b"; the refused call above added none.
  EXPECT_EQ(lines, 3);
}

TEST(ShellConfig, UseFullScreenOverridesTheServersChoice) {
  struct Case {
    const char* value;
    bool fromServer;
    bool expected;
  };
  // A non-empty value decides alone, and "true" is not among the accepted words for yes, so it
  // switches full screen off. An empty value keeps whatever the server chose.
  const Case cases[] = {{"Yes", false, true}, {"no", true, false}, {"1", false, true}, {"y", false, true},
                        {"0", true, false},   {"", true, true},    {"", false, false}, {"true", true, false}};
  for (const Case& c : cases) {
    ShellConfig config;
    config.fullScreen = c.fromServer;
    shell::ApplyUseFullScreen(c.value, config);
    EXPECT_EQ(config.fullScreen, c.expected) << "'" << c.value << "'";
  }
}

}  // namespace
