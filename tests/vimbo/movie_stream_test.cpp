// Header intake, the end of the data and the stream's failures.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "tests/vimbo/movie_fixture.h"
#include "tools/swf/swf_tag_stream.h"
#include "vimbo/core/player_memory.h"

namespace vimbo::test {
namespace {

// The smallest movie that plays: one frame and an End tag. Callers change single header fields to
// see how the stream reacts.
std::vector<uint8_t> OneFrame(swf::MovieHeader header = {}) {
  swf::TagStream tags;
  tags.SetBackgroundColor(0x102030).ShowFrame().End();
  return swf::BuildMovie(header, tags);
}

// A refused header must leave the player not started. The good case shows that the unchanged
// header passes, so each refusal comes from the one thing that was altered.
TEST(MovieStream, RefusesBadHeaders) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    int error;
  };
  swf::MovieHeader compressed;
  compressed.signature = "CWS";
  swf::MovieHeader shortLength;
  // The signature, version and length alone take 8 bytes, so a smaller length cannot be true.
  shortLength.declaredLength = 7;
  // The top five bits of 0xF8 give 31 bits a field: 5 + 4 * 31 = 129 bits need 17 bytes, and only
  // 4 are left.
  std::vector<uint8_t> rectCut = {'F', 'W', 'S', 3, 12, 0, 0, 0, 0xF8, 0, 0, 0};  // 31-bit RECT in 12 bytes
  Case cases[] = {
      {"compressed", OneFrame(compressed), kStreamBadHeader},
      {"declared below 8", OneFrame(shortLength), kStreamBadHeader},
      {"rect beyond the bytes", rectCut, kStreamBadHeader},
      {"good", OneFrame(), 0},
  };
  for (const auto& c : cases) {
    RunningMovie run;
    run.Load(c.bytes);
    EXPECT_EQ(run.player->streamError, c.error) << c.name;
    EXPECT_EQ(run.player->started, c.error == 0) << c.name;
  }
}

// Too little data is not an error: the stream goes on waiting for its header, and a tick reports
// nothing as done.
TEST(MovieStream, FewerThanEightBytesNeverStart) {
  RunningMovie run;
  std::vector<uint8_t> bytes = {'F', 'W', 'S'};
  run.Load(bytes);
  EXPECT_EQ(run.player->streamError, 0);
  EXPECT_FALSE(run.player->started);
  run.Tick();
  EXPECT_TRUE(run.host.doneCodes.empty());
}

TEST(MovieStream, DeclaredLengthsLongerOrShorterThanTheData) {
  std::vector<uint8_t> bytes = OneFrame();
  // Surplus bytes after the declared length are dropped.
  std::vector<uint8_t> surplus = bytes;
  surplus.insert(surplus.end(), 100, 0xEE);
  RunningMovie a;
  a.Load(surplus);
  // The declared length, not the amount pushed, sets what is kept.
  EXPECT_EQ(a.player->Available(), static_cast<int32_t>(bytes.size()));
  EXPECT_EQ(a.player->framesLoaded, kAllFramesLoaded);
  // A header claiming 4 GB copies only what was given and still finishes.
  swf::MovieHeader huge;
  huge.declaredLength = 0xFFFFFFF0;
  std::vector<uint8_t> lying = OneFrame(huge);
  // The End tag is two bytes long, so the data now stops right after ShowFrame. DataComplete has
  // to mark the frames as loaded in its place.
  lying.resize(lying.size() - 2);  // no End tag either
  RunningMovie b;
  b.Load(lying);
  EXPECT_TRUE(b.player->started);
  EXPECT_EQ(b.player->framesLoaded, kAllFramesLoaded);
  b.Tick();
  EXPECT_EQ(b.host.doneCodes, std::vector<int>{1});
}

TEST(MovieStream, ArrivesInPieces) {
  std::vector<uint8_t> bytes = MovieFrom("movie frames=2\nshow\nshow\nend\n");
  RunningMovie run;
  for (size_t i = 0; i < bytes.size(); i += 3)
    run.player->PushData(bytes.data() + i, static_cast<int32_t>(std::min<size_t>(3, bytes.size() - i)));
  // Checked before DataComplete: the header and the End tag are found while pushing, even when a
  // piece cuts through them.
  EXPECT_TRUE(run.player->headerParsed);
  EXPECT_EQ(run.player->framesLoaded, kAllFramesLoaded);
  run.player->DataComplete();
  EXPECT_EQ(run.player->frame, 0);
}

// Frames loaded counts the complete frames: -1 until the first ShowFrame is in.
TEST(MovieStream, FramesLoadedCountsCompleteFrames) {
  std::vector<uint8_t> bytes = MovieFrom("movie frames=2\nshow\nshow\nend\n");
  RunningMovie run;
  MovieStream& stream = *run.player;
  // 8 fixed bytes, 9 for the RECT, 2 for the frame rate and 2 for the frame count make 21.
  stream.PushData(bytes.data(), 21);  // the header up to the first tag
  ASSERT_TRUE(stream.headerParsed);
  ASSERT_EQ(stream.firstTag, 21);
  struct Step {
    int32_t bytes;
    int framesLoaded;
  };
  // Each tag here is two bytes. Half of the first ShowFrame changes nothing, its second byte
  // completes frame 0, the next two bytes complete frame 1, and the End tag marks everything as
  // loaded.
  for (Step step : {Step{1, -1}, Step{1, 0}, Step{2, 1}, Step{2, kAllFramesLoaded}}) {
    // The bytes held so far are also the offset of the next ones to push.
    int32_t at = stream.Available();
    stream.PushData(bytes.data() + at, step.bytes);
    EXPECT_EQ(stream.framesLoaded, step.framesLoaded) << "after " << at + step.bytes << " bytes";
  }
}

// Above the whole-copy limit the copy grows with the data, so any split works.
TEST(MovieStream, LargeMoviesArriveInAnySplit) {
  swf::TagStream tags;
  // The 17 MB body of one tag makes the movie large; the frames come after it, so they are only
  // found if the copy grew without losing bytes.
  tags.SetBackgroundColor(0x102030).Tag(200, std::vector<uint8_t>(17 << 20, 0x5A)).ShowFrame().ShowFrame().End();
  swf::MovieHeader header;
  header.frameCount = 2;
  std::vector<uint8_t> bytes = swf::BuildMovie(header, tags);
  for (size_t piece : {1, 3, 7}) {
    RunningMovie run;
    // The first bytes in small pieces, the rest a megabyte at a time.
    size_t at = 0;
    // May run a little past 4096, to 4098 with pieces of 3, so the next loop goes on from at and
    // not from a fixed offset.
    for (; at < 4096; at += piece) run.player->PushData(bytes.data() + at, static_cast<int32_t>(piece));
    while (at < bytes.size()) {
      size_t n = std::min<size_t>(1 << 20, bytes.size() - at);
      run.player->PushData(bytes.data() + at, static_cast<int32_t>(n));
      at += n;
    }
    EXPECT_EQ(run.player->streamError, 0) << piece;
    EXPECT_EQ(run.player->Available(), static_cast<int32_t>(bytes.size())) << piece;
    EXPECT_EQ(run.player->framesLoaded, kAllFramesLoaded) << piece;
    run.player->DataComplete();
    EXPECT_TRUE(run.player->started) << piece;
    run.Tick();
    EXPECT_EQ(run.player->frame, 1) << piece;
  }
}

TEST(MovieStream, FrameRateZeroRunsAtOneFramePerSecond) {
  swf::MovieHeader header;
  // A rate of zero cannot be divided by; the delay falls back to 1000 ms.
  header.rate88 = 0;
  RunningMovie run;
  run.Load(OneFrame(header));
  EXPECT_EQ(run.player->frameDelay, 1000);
  swf::MovieHeader twelve;
  // The header's rate is 8.8 fixed point: 3072 / 256 = 12 frames per second. The player keeps it
  // as 16.16, 12 * 65536 = 786432, and the delay is 1000 / 12 = 83 ms with the fraction dropped.
  twelve.rate88 = 3072;
  RunningMovie b;
  b.Load(OneFrame(twelve));
  EXPECT_EQ(b.player->frameRate, 786432);
  EXPECT_EQ(b.player->frameDelay, 83);
}

// An id keeps its first definition until it is freed. Freeing takes the entry out of the
// dictionary only; an object already placed still holds it, so both shapes with id 1 are on the
// stage at once.
TEST(MovieStream, DuplicateIdsAndFreedCharacters) {
  RunningMovie run;
  run.Load(
      "movie frames=2\n"
      "shape 1 0 100 0 100\n"
      "shape 1 0 900 0 900\n"
      "place2 1 id=1\n"
      "show\n"
      "free 1\n"
      "shape 1 0 50 0 50\n"
      "place2 2 id=1\n"
      "show\nend\n");
  PlacedObject* first = run.player->placedObject->firstChild;
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->character->bounds.xmax, 100);  // the first definition stays
  run.Tick();
  PlacedObject* second = first->nextSibling;
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->character->bounds.xmax, 50);  // the id was free again
  EXPECT_EQ(first->character->bounds.xmax, 100);  // the old entry lives while placed
  EXPECT_FALSE(first->character->inDictionary);
  // Reset has to take down both objects, the one with the freed character included.
  run.player->Reset();
  EXPECT_EQ(run.player->scene.ObjectCount(), 0);
}

TEST(MovieStream, NoMemoryForTheCopyOrTheRoot) {
  std::vector<uint8_t> bytes = OneFrame();
  {
    RunningMovie run;
    // Fails the very next allocation, the one for the movie's copy. The switch is turned off
    // before the checks so that nothing else fails with it.
    SetPlayerAllocFailAfter(0);
    run.player->PushData(bytes.data(), static_cast<int32_t>(bytes.size()));
    SetPlayerAllocFailAfter(-1);
    EXPECT_EQ(run.player->streamError, kStreamNoMemory);
  }
  {
    RunningMovie run;
    // The copy is made while memory can still be had, so only the placing of the root fails below.
    run.player->PushData(bytes.data(), static_cast<int32_t>(bytes.size()));
    // The root placeholder cannot be placed: the first frame step reports done 0.
    SetPlayerAllocFailAfter(0);
    run.player->DataComplete();
    EXPECT_EQ(run.player->placedObject, nullptr);
    run.Tick();
    SetPlayerAllocFailAfter(-1);
    // Code 0 tells this failure from a movie that ran to its end, which reports 1.
    EXPECT_EQ(run.host.doneCodes, std::vector<int>{0});
    EXPECT_FALSE(run.player->playing);
  }
}

}  // namespace
}  // namespace vimbo::test

namespace vimbo::test {
namespace {

TEST(MovieStream, LayerZeroIsResetForTheNextMovie) {
  RunningMovie run;
  run.Load("movie frames=1\nshape 1 0 10 0 10\nplace2 1 id=1\nactions stop\nshow\nend\n");
  // The root and the one shape.
  EXPECT_EQ(run.player->scene.ObjectCount(), 2);
  // Layer 0 is the player itself: asking for it clears the data and the scene and returns the same
  // object, ready for another Load.
  MovieStream* layer = run.player->GetLayer(0, false);
  EXPECT_EQ(layer, run.player.get());
  EXPECT_FALSE(run.player->HasData());
  EXPECT_FALSE(run.player->started);
  EXPECT_EQ(run.player->scene.ObjectCount(), 0);
  EXPECT_EQ(run.player->GetLayer(1, false), nullptr);
  run.Load("movie frames=2\nshow\nshow\nend\n");
  EXPECT_TRUE(run.player->started);
  // The first movie had stopped itself. Had that state survived the reset, this tick would not
  // reach frame 1.
  run.Tick();
  EXPECT_EQ(run.player->frame, 1);
}

// The fuzz seeds (and any crash found by fuzzing, kept beside them) run
// through the player in every test run.
TEST(MovieStream, FuzzCorpusRunsClean) {
  std::filesystem::path corpus = VIMBO_CORPUS_DIR;
  int movies = 0;
  for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
    std::ifstream in(entry.path(), std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A new player for each file, so no movie runs on what another one left behind.
    RunningMovie run;
    run.player->tagsPerTick = 20000;  // as the fuzz target runs them
    run.Load(bytes);
    // No result is checked in here: the movies may be broken in any way, and the test is that
    // loading, ticking and rendering them come to an end without a crash.
    for (int tick = 0; tick < 16; ++tick) {
      run.Tick();
      run.Render();
    }
    ++movies;
  }
  // Guards against a corpus folder that is nearly empty, where the loop would prove nothing.
  EXPECT_GT(movies, 10);
}

}  // namespace
}  // namespace vimbo::test
