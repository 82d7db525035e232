// A shape's records decoded once and kept with its character draw the same
// pixels as reading its tag every time; a movie of many large shapes keeps
// no more than its bound, and the rest are read as before.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/vimbo_render/render_fixture.h"
#include "tools/swf/swf_shape.h"
#include "tools/swf/swf_tag_stream.h"
#include "vimbo/render/frame_buffer.h"

namespace vimbo::test {
namespace {

namespace fs = std::filesystem;

// One movie played twice side by side: `kept` keeps records up to its
// limit, `read` keeps none. Every frame, every shape is built again (as when
// all of them move) and both pictures are compared.
struct SideBySide {
  tools::HeadlessMovie kept, read;
  SideBySide(const std::vector<uint8_t>& bytes, int64_t limit, bool highQuality)
      : kept(bytes, 240, 180), read(bytes, 240, 180) {
    kept.player().shapeRecordLimit = limit;
    read.player().shapeRecordLimit = 0;
    kept.player().highQuality = read.player().highQuality = highQuality;
  }
  ::testing::AssertionResult Start() {
    std::string error;
    if (!kept.Start(error) || !read.Start(error)) return ::testing::AssertionFailure() << error;
    return ::testing::AssertionSuccess();
  }
  size_t DifferingPixels() {
    for (tools::HeadlessMovie* run : {&kept, &read}) {
      run->player().scene.MarkAllTransformsDirty();
      run->RenderAll();
    }
    std::vector<uint32_t> a = kept.Pixels(), b = read.Pixels();
    size_t differing = a.size() != b.size();
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) differing += a[i] != b[i];
    return differing;
  }
  void Tick() {
    kept.Tick();
    read.Tick();
  }
};

TEST(ShapeRecords, KeptRecordsDrawWhatTheTagsDraw) {
  const std::vector<fs::path> movies = DescribedMovieFiles();
  ASSERT_GT(movies.size(), 20u);
  FrameBuffer::ForceFormat(kFormat32, false);
  int keeping = 0;
  for (bool highQuality : {false, true}) {
    for (const fs::path& path : movies) {
      SideBySide run(Describe(ReadText(path.string())).bytes, kMaxMovieShapeRecordBytes, highQuality);
      ASSERT_TRUE(run.Start()) << path;
      // The first drawing reads the tags and keeps the records, the next ones replay them.
      for (int frame = 0; frame < 4; ++frame) {
        if (frame > 0) run.Tick();
        EXPECT_EQ(run.DifferingPixels(), 0u) << path.filename() << " frame " << frame << " high quality "
                                             << highQuality;
      }
      EXPECT_EQ(run.read.player().shapeRecordBytes, 0) << path.filename();
      keeping += run.kept.player().shapeRecordBytes > 0;
    }
  }
  // Most of these movies draw shapes: in more than half the runs above, records were replayed.
  EXPECT_GT(keeping, static_cast<int>(movies.size()));
  FrameBuffer::ForceFormat(kFormat32, true);  // the format the other tests start from
}

// Shapes of many edges, each with a line, curves and a second style array
// part way through.
std::vector<uint8_t> ManyLargeShapes(int shapes, int edgesEach) {
  swf::TagStream tags;
  tags.SetBackgroundColor(0xFFFFFF);
  for (int i = 0; i < shapes; ++i) {
    swf::ShapeTable t;
    t.id = static_cast<uint16_t>(i + 1);
    swf::FillStyle fill;
    fill.rgba = (0x203040u + 0x0B1713u * static_cast<uint32_t>(i)) << 8 | 0xFF;
    t.fills.push_back(fill);
    t.lines.push_back(swf::LineStyle{});
    const int32_t left = 200 + (i % 8) * 500, top = 200 + (i / 8) * 500;
    swf::ShapePath p;
    p.fill1 = 1;
    p.line = 1;
    p.hasMove = true;
    p.moveX = left;
    p.moveY = top;
    for (int k = 0; k < edgesEach; ++k) {
      // A comb along the top, then back down the far side and along the bottom.
      int32_t x = left + 2 * k, y = top + (k % 2) * 40;
      p.edges.push_back({k % 3 == 0, x - 1, top + 60, x, y});
    }
    p.edges.push_back({false, 0, 0, left + 2 * edgesEach, top + 400});
    p.edges.push_back({false, 0, 0, left, top + 400});
    p.edges.push_back({false, 0, 0, left, top});
    t.paths.push_back(p);
    swf::ShapePath second;
    second.newStyles = true;
    swf::FillStyle over;
    over.rgba = 0x30C030FF;
    second.fills.push_back(over);
    second.fill1 = 1;
    second.hasMove = true;
    second.moveX = left + 100;
    second.moveY = top + 100;
    second.edges = {{false, 0, 0, left + 300, top + 100}, {true, left + 350, top + 200, left + 300, top + 300},
                    {false, 0, 0, left + 100, top + 300}, {false, 0, 0, left + 100, top + 100}};
    t.paths.push_back(second);
    t.ComputeBounds();
    tags.DefineAndPlace(static_cast<uint16_t>(i + 1), swf::ShapeBody(t));
  }
  tags.ShowFrame().ShowFrame().End();
  swf::MovieHeader header;
  header.xmax = 4400;
  header.ymax = 4400;
  return swf::BuildMovie(header, tags);
}

TEST(ShapeRecords, ManyLargeShapesKeepNoMoreThanTheBound) {
  // 40 shapes of about 600 records each; room for a few of them.
  const std::vector<uint8_t> movie = ManyLargeShapes(40, 600);
  constexpr int64_t kLimit = 64 * 1024;
  FrameBuffer::ForceFormat(kFormat32, false);
  for (bool highQuality : {false, true}) {
    SideBySide run(movie, kLimit, highQuality);
    ASSERT_TRUE(run.Start());
    for (int frame = 0; frame < 3; ++frame) {
      if (frame > 0) run.Tick();
      EXPECT_EQ(run.DifferingPixels(), 0u) << "frame " << frame << " high quality " << highQuality;
      const int64_t kept = run.kept.player().shapeRecordBytes;
      EXPECT_GT(kept, kLimit / 2) << "frame " << frame;
      EXPECT_LE(kept, kLimit) << "frame " << frame;
    }
    // Released with the movie.
    run.kept.player().Reset();
    EXPECT_EQ(run.kept.player().shapeRecordBytes, 0);
  }
  FrameBuffer::ForceFormat(kFormat32, true);
}

}  // namespace
}  // namespace vimbo::test
