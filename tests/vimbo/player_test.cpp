// Frame timing, layout, actions and the bounds a hostile movie runs into.
#include <gtest/gtest.h>

#include <string>

#include "tests/vimbo/movie_fixture.h"
#include "tools/swf/swf_action_writer.h"
#include "tools/swf/swf_tag_stream.h"
#include "vimbo/core/fixed_scalar.h"
#include "vimbo/core/view_transform.h"

namespace vimbo::test {
namespace {

int Count(const std::vector<std::string>& events, const std::string& prefix) {
  int n = 0;
  for (const auto& e : events) n += e.rfind(prefix, 0) == 0;
  return n;
}

TEST(FrameTiming, WaitsForTheFrameDelay) {
  RunningMovie run;
  run.Load("movie rate88=3072 frames=3\nshow\nshow\nshow\nend\n");
  ASSERT_EQ(run.player->frameDelay, 83);
  run.player->FrameTick(true);  // the first tick after the start is due at once
  EXPECT_EQ(run.player->frame, 1);
  run.host.now += 10;
  run.player->FrameTick(true);
  EXPECT_EQ(run.player->frame, 1);
  run.host.now += 73;
  run.player->FrameTick(true);
  EXPECT_EQ(run.player->frame, 2);
  run.player->FrameTick(false);  // not a timer tick: always a step
  EXPECT_EQ(run.player->frame, 0);
}

TEST(FrameTiming, ClockWrapsSafely) {
  RunningMovie run;
  run.host.now = 0xFFFFFFF0u;
  run.Load("movie rate88=3072 frames=3\nshow\nshow\nshow\nend\n");
  run.host.now = 0x00000050u;  // 0x60 later, past the wrap
  run.player->FrameTick(true);
  EXPECT_EQ(run.player->frame, 1);
}

// A stand-in for a streaming sound that runs ahead of the movie.
class LeadingPlayer : public MoviePlayer {
 public:
  using MoviePlayer::MoviePlayer;
  int StreamSyncLead(Timeline** sync) override {
    *sync = lead > 0 ? this : nullptr;
    return lead;
  }
  int lead = 0;
};

TEST(FrameTiming, CatchesUpASoundLeadBoundedPerTick) {
  TestHost host;
  LeadingPlayer player(&host);
  std::vector<uint8_t> bytes = MovieFrom("movie frames=100\nshow 100\nend\n");
  player.PushData(bytes.data(), static_cast<int32_t>(bytes.size()));
  player.DataComplete();
  player.lead = 3;
  player.FrameTick(true);
  EXPECT_EQ(player.frame, 3);
  EXPECT_EQ(Count(host.events, "trace Skipped 3 frames"), 1);
  player.lead = 1000;
  player.FrameTick(true);
  EXPECT_EQ(player.frame, 3 + MoviePlayer::kMaxFramesPerTick);
}

TEST(Layout, ScaleModes) {
  FixedRect movie{0, 11000, 0, 8000};
  FixedMatrix showAll = ComputeViewMatrix(movie, {0, 275, 0, 100}, true, kScaleShowAll);
  EXPECT_EQ(showAll.a, FixedDiv(400, 8000));  // the vertical factor for both axes
  EXPECT_EQ(showAll.d, showAll.a);
  EXPECT_EQ(showAll.tx, 550 - FixedMul(5500, showAll.a));  // centred horizontally
  EXPECT_EQ(showAll.ty, 0);
  FixedMatrix noScale = ComputeViewMatrix(movie, {0, 900, 0, 10}, false, kScaleNoScale);
  EXPECT_EQ(noScale.a, 3276);
  EXPECT_EQ(noScale.d, 3276);
  FixedMatrix exact = ComputeViewMatrix(movie, {0, 1100, 0, 200}, false, kScaleExactFit | kAlignLeft | kAlignTop);
  EXPECT_EQ(exact.a, FixedDiv(1100, 11000));
  EXPECT_EQ(exact.d, FixedDiv(200, 8000));
  EXPECT_EQ(exact.tx, 0);
  FixedMatrix degenerate = ComputeViewMatrix({0, 0, 0, 0}, {0, 0, 0, 0}, true, kScaleNoBorder);
  EXPECT_EQ(degenerate.a, kFixedOne);  // widths of at least 16 on both sides
}

TEST(Actions, FirstFrameStopAndGotoTheCurrentFrame) {
  RunningMovie run;
  run.Load("movie frames=2\nactions geturl once _self; goto 0\nshow\nshow\nend\n");
  EXPECT_EQ(Count(run.host.events, "geturl once"), 1);  // going to frame 0 replays nothing
  EXPECT_EQ(run.host.doneCodes, std::vector<int>{1});
  EXPECT_FALSE(run.player->playing);
  run.Tick();
  EXPECT_EQ(run.player->frame, 0);
}

// WaitForFrame skips while the movie has fewer frames loaded than the
// number; with every byte in (16000 frames loaded) only higher numbers skip.
TEST(Actions, WaitForFrameBoundary) {
  struct Case {
    int frame;
    bool skips;
  };
  for (Case c : {Case{0, false}, Case{15999, false}, Case{kAllFramesLoaded, false}, Case{kAllFramesLoaded + 1, true},
                 Case{65535, true}}) {
    swf::TagStream tags;
    tags.DoAction(swf::ActionWriter().WaitForFrame(static_cast<uint16_t>(c.frame), 1).GetUrl("next", "_self").Bytes());
    tags.ShowFrame().End();
    RunningMovie run;
    run.Load(swf::BuildMovie({}, tags));
    EXPECT_EQ(Count(run.host.events, "geturl next"), c.skips ? 0 : 1) << c.frame;
  }
}

TEST(Actions, SetTargetSlashStopsTheMovieFromASprite) {
  RunningMovie run;
  run.Load(
      "movie frames=3\n"
      "sprite 5 frames=2\nshow\nactions target /; stop\nshow\nend\nendsprite\n"
      "place2 1 id=5 name=s\nshow 3\nend\n");
  EXPECT_TRUE(run.player->playing);
  run.Tick();
  EXPECT_FALSE(run.player->playing);
  EXPECT_EQ(run.host.doneCodes, std::vector<int>{1});
}

TEST(Actions, TargetPaths) {
  std::string longName(127, 'a'), tail(73, 'b');
  RunningMovie run;
  run.Load(
      "movie frames=1\n"
      "sprite 6 frames=1\nshow\nend\nendsprite\n"
      "sprite 5 frames=1\nplace2 1 id=6 name=" + tail + "\nshow\nend\nendsprite\n"
      "place2 1 id=5 name=" + longName + "\nplace2 2 id=6 name=Clip\nshow\nend\n");
  MoviePlayer& p = *run.player;
  PlacedObject* root = p.placedObject;
  ASSERT_NE(root, nullptr);
  PlacedObject* longSprite = root->firstChild;
  PlacedObject* clip = longSprite->nextSibling;
  EXPECT_EQ(p.ResolveTargetPath(root, "clip"), clip->timeline);
  EXPECT_EQ(p.ResolveTargetPath(clip, "/"), static_cast<Timeline*>(&p));
  EXPECT_EQ(p.ResolveTargetPath(clip, "_level0/CLIP"), clip->timeline);
  EXPECT_EQ(p.ResolveTargetPath(clip, "_LEVEL1/clip"), nullptr);
  EXPECT_EQ(p.ResolveTargetPath(clip, "../clip"), clip->timeline);
  EXPECT_EQ(p.ResolveTargetPath(clip, "/../x"), nullptr);
  EXPECT_EQ(p.ResolveTargetPath(clip, "/_level0"), nullptr);  // an absolute path names no level
  EXPECT_EQ(p.ResolveTargetPath(root, "missing"), nullptr);
  // An empty segment names no child.
  EXPECT_EQ(p.ResolveTargetPath(root, "Clip/"), nullptr);
  EXPECT_EQ(p.ResolveTargetPath(root, "_level0//Clip"), nullptr);
  EXPECT_EQ(p.ResolveTargetPath(clip, "//Clip"), nullptr);
  EXPECT_EQ(p.ResolveTargetPath(clip, "/Clip"), clip->timeline);
  // 200 characters: the 128th on begin the next segment.
  EXPECT_EQ(p.ResolveTargetPath(root, (longName + tail).c_str()), longSprite->firstChild->timeline);
  EXPECT_EQ(MoviePlayer::LevelNumber("_level", 6), 0);
  EXPECT_EQ(MoviePlayer::LevelNumber("_level12x", 9), 12);
  EXPECT_EQ(MoviePlayer::LevelNumber("level1", 6), -1);
}

TEST(Actions, GetUrlsPerPassAndQueueLimits) {
  swf::ActionWriter actions;
  for (int i = 0; i < 40; ++i) actions.GetUrl("u" + std::to_string(i), "_self");
  swf::TagStream tags;
  tags.DoAction(actions.Bytes()).ShowFrame().End();
  RunningMovie run;
  run.Load(swf::BuildMovie({}, tags));
  EXPECT_EQ(Count(run.host.events, "geturl "), 32);

  ActionQueue queue;
  uint8_t list[1] = {0};
  for (int i = 0; i < 5000; ++i) queue.Push({list, 1}, nullptr);
  EXPECT_EQ(queue.Pending(), 4096u);
  EXPECT_EQ(queue.Capacity(), 4096);
}

// Backward go-tos that each replay many tags: the replayed tags count toward
// the tick's tag budget (not the action limit), so each tick does bounded
// work and the host gets its thread back.
TEST(HostileMovies, BackwardGotoStormIsCutIntoTicks) {
  swf::TagStream tags;
  for (int i = 0; i < 5000; ++i) tags.Tag(200, {1, 2, 3});
  tags.DoAction(swf::ActionWriter().GotoFrame(1).Bytes()).ShowFrame();
  tags.DoAction(swf::ActionWriter().GotoFrame(0).Bytes()).ShowFrame();
  tags.DoAction(swf::ActionWriter().GetUrl("never", "_self").Bytes()).ShowFrame().End();
  swf::MovieHeader header;
  header.frameCount = 3;
  RunningMovie run;
  run.Load(swf::BuildMovie(header, tags));
  EXPECT_FALSE(run.player->actionLimitReached);
  EXPECT_LE(run.player->tickWork, MoviePlayer::kTagsPerTick + 1);
  for (int i = 0; i < 3; ++i) {
    run.Tick();
    EXPECT_LE(run.player->tickWork, MoviePlayer::kTagsPerTick + 1);
  }
  EXPECT_EQ(Count(run.host.events, "geturl never"), 0);
}

// Only executed actions count toward the limit: a goto back over a frame of
// 250000 tags replays them without using up the movie's actions.
TEST(Actions, ReplayedTagsDoNotCountTowardTheActionLimit) {
  swf::TagStream tags;
  for (int i = 0; i < 250000; ++i) tags.Tag(200, {});
  tags.DoAction(swf::ActionWriter().GetUrl("zero", "_self").Play().Bytes()).ShowFrame();
  tags.DoAction(swf::ActionWriter().GotoFrame(0).Bytes()).ShowFrame().End();
  swf::MovieHeader header;
  header.frameCount = 2;
  RunningMovie run;
  run.Load(swf::BuildMovie(header, tags));
  for (int i = 0; i < 3; ++i) run.Tick();
  EXPECT_FALSE(run.player->actionLimitReached);
  EXPECT_EQ(Count(run.host.events, "geturl zero"), 4);  // the start and every tick
}

// The limit is exact: 200000 executed actions pass, the next one trips it.
TEST(Actions, TheActionLimitCountsExactlyTheExecutedActions) {
  struct Case {
    int actions;
    bool tripped;
  };
  for (Case c : {Case{MoviePlayer::kActionLimit, false}, Case{MoviePlayer::kActionLimit + 1, true}}) {
    // Each list holds 1000 Play actions; the remainder goes into one more list.
    swf::TagStream tags;
    int left = c.actions;
    while (left > 0) {
      swf::ActionWriter list;
      for (int i = 0; i < 1000 && left > 0; ++i, --left) list.Play();
      tags.DoAction(list.Bytes());
    }
    tags.ShowFrame().End();
    RunningMovie run;
    run.Load(swf::BuildMovie({}, tags));
    EXPECT_EQ(run.player->actionLimitReached, c.tripped) << c.actions;
  }
}

// Two frames that go to each other, each seek replaying the filler tags of
// frame 0. Light frames trip the action limit within the pass: the queue is
// dropped and the movie rests on the frame the last go-to reached. Heavy
// frames spend the tick's tag budget first: the seek the budget cuts waits
// for the next tick, so the limit never trips and the storm goes on a
// budget at a time.
TEST(HostileMovies, AGotoStormEndsAtTheActionLimitOrTheTagBudgetWhicheverComesFirst) {
  struct Case {
    int fillerTags;
    bool limitTrips;
  };
  for (Case c : {Case{0, true}, Case{10, false}}) {
    swf::TagStream tags;
    for (int i = 0; i < c.fillerTags; ++i) tags.Tag(200, {});
    tags.DoAction(swf::ActionWriter().GotoFrame(1).Bytes()).ShowFrame();
    tags.DoAction(swf::ActionWriter().GotoFrame(0).Bytes()).ShowFrame().End();
    swf::MovieHeader header;
    header.frameCount = 2;
    RunningMovie run;
    run.Load(swf::BuildMovie(header, tags));
    EXPECT_EQ(run.player->actionLimitReached, c.limitTrips) << c.fillerTags;
    for (int tick = 1; tick <= 2; ++tick) {
      run.host.events.clear();
      run.Tick();
      EXPECT_EQ(run.player->actionLimitReached, c.limitTrips) << c.fillerTags;
      EXPECT_LE(run.player->tickWork, MoviePlayer::kTagsPerTick + 1) << c.fillerTags;
      if (c.limitTrips) {
        // Nothing runs again; the movie rests on the frame it reached.
        EXPECT_EQ(Count(run.host.events, "done"), 0);
        EXPECT_EQ(run.player->frame, 1);
      } else {
        // The cut seek ends in the next step and its frame's go-to goes on.
        EXPECT_TRUE(run.player->SeekPending()) << tick;
        EXPECT_GT(Count(run.host.events, "done"), 100000) << tick;
      }
    }
  }
}

// A backward seek that the tick's tag budget cuts keeps its suppression until
// it ends: the actions of the frames it passes over never run.
TEST(Actions, ABackwardSeekCutByTheTagBudgetStaysSuppressed) {
  swf::TagStream tags;
  for (int frame = 0; frame < 5; ++frame) {
    for (int i = 0; i < 30; ++i) tags.Tag(200, {});
    std::string name = "f" + std::to_string(frame);
    tags.DoAction(swf::ActionWriter().GetUrl(name, "_self").Bytes()).ShowFrame();
  }
  tags.DoAction(swf::ActionWriter().GotoFrame(4).Play().Bytes()).ShowFrame().End();
  swf::MovieHeader header;
  header.frameCount = 6;
  RunningMovie run;
  run.Load(swf::BuildMovie(header, tags));
  for (int i = 0; i < 4; ++i) run.Tick();
  ASSERT_EQ(run.player->frame, 4);
  run.host.events.clear();
  run.player->tagsPerTick = 50;  // the replay of frames 0 to 3 takes several ticks
  run.Tick();                    // frame 5 goes back to 4
  ASSERT_LT(run.player->frame, 4);
  for (int i = 0; i < 8 && run.player->frame != 4; ++i) run.Tick();
  ASSERT_EQ(run.player->frame, 4);
  for (int frame = 0; frame < 4; ++frame) EXPECT_EQ(Count(run.host.events, "geturl f" + std::to_string(frame)), 0);
  EXPECT_EQ(Count(run.host.events, "geturl f4"), 1);
}

// Label searches scan tags: they count toward the tick's tag budget and stop
// at it, so fifty searches through 100000 tags cannot hold the host.
TEST(HostileMovies, LabelSearchesStopAtTheTagBudget) {
  swf::TagStream tags;
  swf::ActionWriter searches;
  for (int i = 0; i < 50; ++i) searches.GoToLabel("nowhere");
  tags.DoAction(searches.Bytes());
  for (int i = 0; i < 100000; ++i) tags.Tag(200, {});
  tags.ShowFrame().End();
  RunningMovie run;
  run.Load(swf::BuildMovie({}, tags));
  EXPECT_LE(run.player->tickWork, MoviePlayer::kTagsPerTick + 1);
}

// Go-tos that bounce between two frames while many objects above depth
// 0x4000 survive each backward seek: the merges count toward the tag budget
// and a go-to asked for after it waits for the next tick, so the pass ends
// long before the action limit.
TEST(HostileMovies, MergesOfKeptObjectsCountTowardTheTagBudget) {
  swf::TagStream tags;
  tags.DefineShape(1, swf::ShapeSpec{});
  tags.DoAction(swf::ActionWriter().GotoFrame(3).Bytes()).ShowFrame();
  tags.DoAction(swf::ActionWriter().NextFrame().Bytes()).ShowFrame();
  tags.DoAction(swf::ActionWriter().PreviousFrame().Bytes()).ShowFrame();
  for (int i = 0; i < 1000; ++i) {
    swf::PlaceSpec place;
    place.id = 1;
    place.depth = static_cast<uint16_t>(0x4000 + i);
    tags.PlaceObject2(place);
  }
  tags.DoAction(swf::ActionWriter().GotoFrame(1).Bytes()).ShowFrame().End();
  swf::MovieHeader header;
  header.frameCount = 4;
  RunningMovie run;
  run.Load(swf::BuildMovie(header, tags));
  EXPECT_FALSE(run.player->actionLimitReached);
  EXPECT_LT(run.player->actionWork, MoviePlayer::kActionLimit / 10);
  EXPECT_EQ(run.player->scene.ObjectCount(), 1 + 1000);
  run.Tick();
  EXPECT_FALSE(run.player->actionLimitReached);
}

// A hundred copies of a sprite whose frames hold 50000 tags each: no frame
// step (nor the start) dispatches more than the tick budget, so the host keeps
// getting its thread back; the movie simply runs slower.
TEST(HostileMovies, TagFloodIsCutIntoTicks) {
  swf::TagStream body;
  for (int frame = 0; frame < 2; ++frame) {
    for (int i = 0; i < 50000; ++i) body.Tag(200, {});
    body.ShowFrame();
  }
  body.End();
  swf::TagStream tags;
  tags.DefineSprite(1, 2, body);
  for (int depth = 1; depth <= 100; ++depth) {
    swf::PlaceSpec place;
    place.id = 1;
    place.depth = static_cast<uint16_t>(depth);
    tags.PlaceObject2(place);
  }
  tags.ShowFrame().End();
  RunningMovie run;
  run.Load(swf::BuildMovie({}, tags));
  EXPECT_TRUE(run.player->started);
  EXPECT_LE(run.player->tickWork, MoviePlayer::kTagsPerTick + 1);
  for (int tick = 0; tick < 6; ++tick) {
    run.Tick();
    EXPECT_LE(run.player->tickWork, MoviePlayer::kTagsPerTick + 1);
  }
  PlacedObject* first = run.player->placedObject->firstChild;
  ASSERT_NE(first, nullptr);
  EXPECT_GE(first->timeline->frame, 0);
}

TEST(HostileMovies, DeepAndWideSpriteTreesAreCapped) {
  // A chain of 100 sprites, each placing the next.
  swf::TagStream chain;
  for (int id = 100; id >= 1; --id) {
    swf::TagStream body;
    swf::PlaceSpec place;
    place.id = id + 1;
    if (id < 100) body.PlaceObject2(place);
    body.ShowFrame().End();
    chain.DefineSprite(static_cast<uint16_t>(id), 1, body);
  }
  swf::PlaceSpec top;
  top.id = 1;
  chain.PlaceObject2(top).ShowFrame().End();
  RunningMovie deep;
  deep.Load(swf::BuildMovie({}, chain));
  int levels = 0;
  for (PlacedObject* o = deep.player->placedObject; o; o = o->firstChild) ++levels;
  EXPECT_EQ(levels, DisplayList::kMaxNesting);

  // Six levels of ten copies each would be a million objects.
  swf::TagStream wide;
  for (int id = 6; id >= 1; --id) {
    swf::TagStream body;
    for (int copy = 1; copy <= 10 && id < 6; ++copy) {
      swf::PlaceSpec place;
      place.id = id + 1;
      place.depth = static_cast<uint16_t>(copy);
      body.PlaceObject2(place);
    }
    body.ShowFrame().End();
    wide.DefineSprite(static_cast<uint16_t>(id), 1, body);
  }
  wide.PlaceObject2(top).ShowFrame().End();
  RunningMovie broad;
  broad.Load(swf::BuildMovie({}, wide));
  EXPECT_EQ(broad.player->scene.ObjectCount(), DisplayList::kMaxObjects);
  broad.Tick();
  broad.player->Reset();
  EXPECT_EQ(broad.player->scene.ObjectCount(), 0);
}

}  // namespace
}  // namespace vimbo::test
