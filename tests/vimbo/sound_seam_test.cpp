// The sound tags' timeline side: StartSound runs only outside seeks, a
// DefineSound of an unknown codec defines nothing, SoundStreamHead is read.
#include <gtest/gtest.h>

#include "tests/vimbo/movie_fixture.h"

namespace vimbo::test {
namespace {

class SoundCountingPlayer : public MoviePlayer {
 public:
  using MoviePlayer::MoviePlayer;
  void StartEventSound(Timeline& timeline, CharacterEntry& sound, const SoundInfo& info) override {
    started.push_back(timeline.frame);
  }
  std::vector<int> started;
};

TEST(SoundTags, EventSoundsStartOnlyInTheTargetFrame) {
  TestHost host;
  SoundCountingPlayer player(&host);
  std::vector<uint8_t> bytes = MovieFrom(
      "movie frames=3\n"
      "sound 1 format=0x02\n"
      "sound 2 format=0x42\n"  // codec 4: not a sound this player knows
      "startsound 1\nshow\n"
      "startsound 1\nshow\n"
      "startsound 2\nactions goto 1\nshow\nend\n");
  player.PushData(bytes.data(), static_cast<int32_t>(bytes.size()));
  player.DataComplete();
  EXPECT_EQ(player.started, (std::vector<int>{-1}));  // frame 0's tags run before its ShowFrame
  EXPECT_EQ(player.FindCharacter(2), nullptr);
  ASSERT_NE(player.FindCharacter(1), nullptr);
  EXPECT_EQ(player.FindCharacter(1)->type, CharacterType::Sound);
  host.now += 1000;
  player.FrameTick(true);  // frame 1
  host.now += 1000;
  player.FrameTick(true);  // frame 2 jumps back to 1: frame 0 is replayed silently
  EXPECT_EQ(player.started, (std::vector<int>{-1, 0, 0}));
}

}  // namespace
}  // namespace vimbo::test
