// The start page's side frame as a person reads it: drawn by the HTML
// control (pageview, headless, at the frame's size) and read back with
// tesseract. It must tell of this game: acronyms, phrases, votes, the
// face-off.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "Programs.h"

namespace {

TEST(TestbedRobotsPages, HowToPlayTellsOfTheAcronymThePhraseTheVotesAndTheFaceOff) {
  if (!std::filesystem::exists("/usr/bin/tesseract") || !std::filesystem::exists("/usr/bin/convert"))
    GTEST_SKIP() << "tesseract or ImageMagick missing";
  const std::string folder = std::string(ZEV_TEST_BINARY_DIR) + "/test-output/testbed_pages/" +
                             std::to_string(getpid());
  std::filesystem::create_directories(folder);
  const std::string page = folder + "/side.png", big = folder + "/side-big.png";
  // 160 x 480: the frame the start page gives it.
  ASSERT_EQ(zevtest::runProgram({ZEV_PAGEVIEW, "--size", "160x480", "--png", page,
                                 ZEV_TEST_SOURCE_DIR "/testbed/shellcontent/pages/side.html"}),
            0);
  // Three times the size reads better: the page's text is small.
  ASSERT_EQ(zevtest::runProgram({"/usr/bin/convert", page, "-scale", "300%", big}), 0);
  std::string text = zevtest::programOutput({"/usr/bin/tesseract", big, "-"});
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  for (const char* word : {"how to play", "acronym", "phrase", "vote", "face-off"})
    EXPECT_NE(text.find(word), std::string::npos) << "\"" << word << "\" is not on the page: " << text;
  EXPECT_EQ(text.find("letters on the board"), std::string::npos) << "another game's rules: " << text;
}

}  // namespace
