// The render fuzz target's seeds (and every input it ever found a fault
// with) replayed through the same path: rendered frame by frame to the end;
// and the bitmap decoders' seeds decoded as their fuzz targets decode them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "tools/render/headless_movie.h"
#include "vimbo/render/bitmap_decoder.h"
#include "vimbo/render/frame_buffer.h"

namespace vimbo::test {
namespace {

TEST(RenderCorpus, EverySeedRendersToItsEnd) {
  FrameBuffer::ForceFormat(kFormat32, true);
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator(VIMBO_RENDER_CORPUS_DIR)) {
    std::ifstream in(entry.path(), std::ios::binary);
    std::vector<uint8_t> movie((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    tools::HeadlessMovie run(movie, 160, 120);
    run.player().tagsPerTick = 20000;  // as the fuzz target runs them
    std::string error;
    if (!run.Start(error)) continue;
    run.Render();
    for (int tick = 0; tick < 64; ++tick) {
      run.Tick();
      run.Render();
    }
    ++count;
  }
  EXPECT_GE(count, 10);
}

TEST(BitmapCorpus, EverySeedDecodesOrIsRefused) {
  namespace fs = std::filesystem;
  fs::path corpus = fs::path(VIMBO_RENDER_CORPUS_DIR).parent_path();
  int decoded = 0;
  for (const char* target : {"vimbo_jpeg", "vimbo_jpeg_tables", "vimbo_jpeg_alpha", "vimbo_lossless", "vimbo_lossless2"}) {
    ASSERT_TRUE(fs::is_directory(corpus / target)) << target;
    for (const auto& entry : fs::directory_iterator(corpus / target)) {
      std::ifstream in(entry.path(), std::ios::binary);
      std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      MovieSpan all{data.data(), int32_t(data.size())};
      Bitmap bitmap;
      std::string name = target;
      if (name == "vimbo_jpeg") {
        DecodeJpegBitmap({}, all, 1 << 20, bitmap);
      } else if (name == "vimbo_jpeg_tables" && data.size() >= 2) {
        int32_t tables = std::min<int32_t>(data[0] | data[1] << 8, int32_t(data.size()) - 2);
        DecodeJpegBitmap({data.data() + 2, tables}, {data.data() + 2 + tables, int32_t(data.size()) - 2 - tables}, 1 << 20,
                         bitmap);
      } else if (name == "vimbo_jpeg_alpha") {
        DecodeJpegWithAlpha(all, 1 << 20, bitmap);
      } else {
        DecodeLosslessBitmap(all, name == "vimbo_lossless2", 1 << 20, bitmap);
      }
      decoded += bitmap.HasPixels();
      bitmap.Destroy();
    }
  }
  EXPECT_GE(decoded, 9);  // the seeds themselves, CMYK refused
}

}  // namespace
}  // namespace vimbo::test
