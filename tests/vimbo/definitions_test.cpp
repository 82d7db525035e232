// What the dictionary keeps of each definition (movies/all_definitions.movie).
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "tests/vimbo/movie_fixture.h"
#include "vimbo/core/swf_tags.h"

namespace vimbo::test {
namespace {

TEST(Definitions, EntriesKeepTheirTagsAndSideData) {
  std::ifstream in(std::string(VIMBO_MOVIES_DIR) + "/all_definitions.movie");
  std::stringstream text;
  text << in.rdbuf();
  RunningMovie run;
  run.Load(text.str());
  MoviePlayer& p = *run.player;
  auto entry = [&](uint16_t id) {
    CharacterEntry* e = p.FindCharacter(id);
    EXPECT_NE(e, nullptr) << id;
    return e;
  };
  EXPECT_EQ(entry(1)->tagCode, kTagDefineShape2);
  EXPECT_EQ(entry(2)->tagCode, kTagDefineShape3);
  EXPECT_EQ(entry(3)->type, CharacterType::MorphShape);
  EXPECT_EQ(entry(3)->endBounds, (FixedRect{0, 20, 0, 20}));
  EXPECT_EQ(entry(5)->tagCode, kTagDefineText2);
  // Font info: the first one counts, and only for fonts.
  ASSERT_TRUE(entry(6)->fontInfo);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(entry(6)->fontInfo.data) + 1, 5), "Serif");
  EXPECT_FALSE(entry(1)->fontInfo);
  EXPECT_EQ(entry(7)->tagCode, kTagDefineFont2);
  EXPECT_EQ(entry(7)->data.length, 2 * 2 + 2);  // the offset table and two empty outlines
  EXPECT_EQ(entry(8)->sound.format, 0x22);
  EXPECT_EQ(entry(8)->sound.latencySeek, 0);
  EXPECT_EQ(entry(8)->sound.sampleCount, 4u);
  // The first JPEGTables wins.
  ASSERT_TRUE(p.jpegTables);
  EXPECT_EQ(p.jpegTables.length, 4);
  // Bitmaps remember their whole tag, header included, in either header form.
  EXPECT_EQ(entry(10)->bitmapTag.length, 2 + 2 + 4);
  EXPECT_EQ(entry(12)->bitmapTag.length, 6 + 2 + 8);
  EXPECT_EQ(entry(12)->bitmapTag.data[0] >> 6 | entry(12)->bitmapTag.data[1] << 2, kTagDefineBitsJpeg3);
  EXPECT_TRUE(entry(14)->buttonSound);
  EXPECT_TRUE(entry(14)->buttonCxform);
  EXPECT_FALSE(entry(1)->buttonSound);
  EXPECT_EQ(p.streamSound.samplesPerBlock, 576);
}

TEST(Definitions, DescriptionErrorsNameTheLine) {
  std::vector<uint8_t> bytes;
  std::string error;
  EXPECT_FALSE(swf::ParseMovieDescription("movie\nshow\nwobble 3\n", bytes, error));
  EXPECT_EQ(error, "line 3: unknown command 'wobble'");
  EXPECT_FALSE(swf::ParseMovieDescription("sprite 1\nshow\n", bytes, error));
  EXPECT_FALSE(swf::ParseMovieDescription("actions jump 3\n", bytes, error));
}

}  // namespace
}  // namespace vimbo::test
