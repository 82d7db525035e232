// The merge after a backward seek, checked by object identity.
#include <gtest/gtest.h>

#include "tests/vimbo/movie_fixture.h"

namespace vimbo::test {
namespace {

PlacedObject* At(MoviePlayer& p, uint16_t depth) {
  for (PlacedObject* o = p.placedObject->firstChild; o; o = o->nextSibling)
    if (o->depth == depth) return o;
  return nullptr;
}

TEST(MergeAfterSeek, KeepsWhatDidNotChange) {
  RunningMovie run;
  run.Load(
      "movie frames=3\n"
      "shape 1 0 200 0 200\n"
      "sprite 5 frames=5\nshow 5\nend\nendsprite\n"
      "sprite 6 frames=5\nshow 5\nend\nendsprite\n"
      "place2 1 id=1\n"             // unchanged shape
      "place2 2 id=1 at=10,10\n"    // moved in frame 1
      "place2 3 id=5 at=0,0\n"      // sprite moved in frame 1
      "place2 4 id=5\n"             // sprite replaced by another sprite in frame 1
      "place2 5 id=1 ratio=3\n"     // a shape whose ratio changes
      "show\n"
      "place2 2 move at=99,99\n"
      "place2 3 move at=50,50\n"
      "remove2 4\nplace2 4 id=6\n"
      "place2 5 move ratio=4\n"
      "show\nshow\nend\n");
  MoviePlayer& p = *run.player;
  run.Tick();
  PlacedObject* shape = At(p, 1);
  PlacedObject* moved = At(p, 2);
  PlacedObject* sprite = At(p, 3);
  PlacedObject* swapped = At(p, 4);
  PlacedObject* ratio = At(p, 5);
  Timeline* spriteTimeline = sprite->timeline;
  int spriteFrame = sprite->timeline->frame;
  ASSERT_EQ(spriteFrame, 1);
  p.GotoFrame(0);
  EXPECT_EQ(At(p, 1), shape);        // same character, ratio and transform: kept
  EXPECT_NE(At(p, 2), moved);        // transform differs: the new one stays
  EXPECT_EQ(At(p, 3), sprite);       // a sprite is kept, with the new transform
  EXPECT_EQ(sprite->matrix.tx, 0);
  EXPECT_EQ(sprite->timeline, spriteTimeline);
  EXPECT_EQ(sprite->timeline->frame, spriteFrame);
  EXPECT_EQ(At(p, 4), swapped);      // both sprites, same ratio: the old one stays
  EXPECT_EQ(At(p, 4)->character->id, 6);
  EXPECT_NE(At(p, 5), ratio);        // another ratio: replaced
  EXPECT_EQ(At(p, 5)->ratio, 3);
  EXPECT_EQ(p.scene.ObjectCount(), 6);
}

}  // namespace
}  // namespace vimbo::test
