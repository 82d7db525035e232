// JPEG bitmaps as real tools make them: cjpeg's baseline, progressive and
// greyscale pictures in DefineBitsJPEG2, DefineBitsJPEG3 with an alpha plane
// and DefineBits against split JPEG tables, each drawn 1:1 and compared with
// djpeg's decoding; ffmpeg's MJPEG movies against ffmpeg's own frames; and
// the pictures the player refuses (CMYK, oversized, broken) drawn as the
// fallback colour without harm to the movie.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

#include "tests/vimbo_render/render_fixture.h"
#include "tools/swf/swf_shape.h"
#include "tools/swf/swf_tag_stream.h"
#include "vimbo/core/player_memory.h"
#include "vimbo/render/bitmap_decoder.h"
#include "vimbo/render/pixel_format.h"

namespace vimbo::test {
namespace {

// Compared with whole pixels, so it relies on drawn frames having a top byte of 0.
constexpr uint32_t kRed = 0xFF0000;

// A missing file fails the test through EXPECT but still returns an empty vector, since gtest's
// ASSERT macros need a function returning void. Callers therefore have to cope with no bytes.
std::vector<uint8_t> ReadBytes(const std::string& name) {
  std::ifstream in(std::string(VIMBO_JPEG_DIR) + "/" + name, std::ios::binary);
  EXPECT_TRUE(in) << "missing fixture " << name;
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Picture {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;  // 0x00RRGGBB
};

// A binary PPM (P6) or PGM (P5) file.
Picture ReadPnm(const std::string& name) {
  std::vector<uint8_t> bytes = ReadBytes(name);
  std::string text(bytes.begin(), bytes.end());
  std::istringstream in(text);
  std::string magic;
  int maxValue = 0;
  Picture p;
  in >> magic >> p.width >> p.height >> maxValue;
  // After the last number the stream stands on the single whitespace byte that ends the header,
  // and the samples start one further: "P6\n96 64\n255\n" leaves tellg() at 12 and the samples at
  // 13. If the header could not be read, tellg() gives -1 and the sum wraps to 0.
  size_t at = static_cast<size_t>(in.tellg()) + 1;
  int channels = magic == "P6" ? 3 : 1;
  EXPECT_TRUE((magic == "P6" || magic == "P5") && maxValue == 255) << name;
  EXPECT_GE(bytes.size(), at + size_t(p.width) * p.height * channels) << name;
  // The second condition stops at the end of a short file; the picture then has fewer pixels than
  // width * height, which MaxDifference reports as a size mismatch.
  for (int i = 0; i < p.width * p.height && at + channels <= bytes.size(); ++i, at += channels) {
    // With three channels the offsets are 0, 1 and 2; with one they are all 0, so a grey sample is
    // copied to red, green and blue.
    uint32_t r = bytes[at], g = bytes[at + channels / 2], b = bytes[at + channels - 1];
    p.pixels.push_back(r << 16 | g << 8 | b);
  }
  return p;
}

// A movie of the picture's size showing bitmap 5 at 1:1 over the whole frame.
std::vector<uint8_t> PictureMovie(int width, int height, const std::vector<std::pair<int, std::vector<uint8_t>>>& tags) {
  swf::TagStream stream;
  // The tags go in as given and before the shape, so JPEG tables precede the picture that needs
  // them and bitmap 5 is defined before the fill names it.
  for (const auto& [code, body] : tags) stream.Tag(code, body);
  swf::ShapeTable shape;
  shape.id = 1;
  shape.version = 3;
  swf::FillStyle fill;
  fill.kind = swf::FillStyle::Bitmap;
  fill.bitmapId = 5;
  fill.clipped = true;
  fill.matrix.hasScale = true;
  // A bitmap fill's matrix maps bitmap pixels to twips in 16.16 fixed point. A pixel is 20 twips,
  // so a scale of 20 is what gives 1:1.
  fill.matrix.scaleX = fill.matrix.scaleY = 20 << 16;
  shape.fills.push_back(fill);
  swf::ShapePath path;
  // Fill indices start at 1, and fill1 is the side to the right of the drawing direction. The
  // outline runs clockwise from the origin, so its inside lies on that side; reversed, the fill
  // would be on the outside.
  path.fill1 = 1;
  path.hasMove = true;
  int32_t w = width * 20, h = height * 20;
  path.edges = {{false, 0, 0, w, 0}, {false, 0, 0, w, h}, {false, 0, 0, 0, h}, {false, 0, 0, 0, 0}};
  shape.paths.push_back(path);
  shape.ComputeBounds();
  // Tag 32 is DefineShape3 and has to agree with the shape version set above.
  stream.Tag(32, swf::ShapeBody(shape));
  swf::PlaceSpec place;
  place.id = 1;
  place.depth = 1;
  stream.PlaceObject2(place).ShowFrame().End();
  swf::MovieHeader header;
  header.xmax = w;
  header.ymax = h;
  return swf::BuildMovie(header, stream);
}

// Puts the character id, low byte first, before the data: 5 becomes 05 00. The default is the id
// PictureMovie fills its shape with.
std::vector<uint8_t> WithId(const std::vector<uint8_t>& data, uint16_t id = 5) {
  std::vector<uint8_t> body{uint8_t(id), uint8_t(id >> 8)};
  body.insert(body.end(), data.begin(), data.end());
  return body;
}

// Builds a DefineBitsJPEG3 body: id 5, a 32-bit little-endian offset to the alpha data, the JPEG,
// then the zlib-packed alpha plane. The offset is the caller's, not computed from the JPEG, so
// that a test can pass a false one.
std::vector<uint8_t> Jpeg3Body(const std::vector<uint8_t>& jpeg, const std::vector<uint8_t>& alpha, uint32_t offset) {
  std::vector<uint8_t> body{5, 0, uint8_t(offset), uint8_t(offset >> 8), uint8_t(offset >> 16), uint8_t(offset >> 24)};
  body.insert(body.end(), jpeg.begin(), jpeg.end());
  uLongf size = compressBound(uLong(alpha.size()));
  std::vector<uint8_t> packed(size);
  compress(packed.data(), &size, alpha.data(), uLong(alpha.size()));
  // compress() has lowered size from the worst-case bound to the bytes really written; the rest of
  // the buffer must stay out of the tag.
  body.insert(body.end(), packed.begin(), packed.begin() + long(size));
  return body;
}

// Returns the largest difference of a colour channel, ignoring the top byte. Frames of different
// sizes give 999, beyond the 255 a channel can reach, so they fail any tolerance used here.
int MaxDifference(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
  int worst = a.size() == b.size() ? 0 : 999;
  for (size_t i = 0; i < a.size() && i < b.size(); ++i)
    for (int shift : {16, 8, 0}) worst = std::max(worst, std::abs(int((a[i] >> shift) & 0xFF) - int((b[i] >> shift) & 0xFF)));
  return worst;
}

int CountRed(const std::vector<uint32_t>& pixels) { return int(std::count(pixels.begin(), pixels.end(), kRed)); }

TEST(JpegBitmaps, DrawnPicturesMatchDjpeg) {
  struct Case {
    const char* name;
    std::vector<std::pair<int, std::vector<uint8_t>>> tags;
    const char* expected;
  };
  const Case cases[] = {
      {"baseline in DefineBitsJPEG2", {{21, WithId(ReadBytes("baseline.jpg"))}}, "baseline.pnm"},
      {"progressive in DefineBitsJPEG2", {{21, WithId(ReadBytes("progressive.jpg"))}}, "progressive.pnm"},
      {"greyscale in DefineBitsJPEG2", {{21, WithId(ReadBytes("grey.jpg"))}}, "grey.pnm"},
      {"DefineBits against JPEGTables", {{8, ReadBytes("tables.jpg")}, {6, WithId(ReadBytes("image.jpg"))}}, "baseline.pnm"},
      {"tables stream and picture in one DefineBitsJPEG2",
       {{21, [] {
          // image.jpg is refused without tables, as a later test checks, so this case matches only
          // if the tables of the first stream still serve the second.
          std::vector<uint8_t> both = ReadBytes("tables.jpg"), image = ReadBytes("image.jpg");
          both.insert(both.end(), image.begin(), image.end());
          return WithId(both);
        }()}},
       "baseline.pnm"},
      {"the first of two JPEGTables", {{8, ReadBytes("tables.jpg")}, {8, {0xFF, 0xD8, 0xFF}}, {6, WithId(ReadBytes("image.jpg"))}},
       "baseline.pnm"},
  };
  for (const Case& c : cases) {
    Picture expected = ReadPnm(c.expected);
    std::vector<uint8_t> movie = PictureMovie(expected.width, expected.height, c.tags);
    // At 1:1 over the whole frame, high quality may neither smooth the picture nor blend its
    // border, so both qualities are held to a difference of 0.
    for (bool highQuality : {false, true}) {
      std::vector<uint32_t> drawn = RenderFrame(movie, 0, expected.width, expected.height, kFormat32, highQuality);
      EXPECT_EQ(MaxDifference(drawn, expected.pixels), 0) << c.name << (highQuality ? " (high quality)" : "");
    }
  }
}

TEST(JpegBitmaps, AnAlphaPlaneMakesPremultipliedPixels) {
  std::vector<uint8_t> jpeg = ReadBytes("baseline.jpg");
  Picture colours = ReadPnm("baseline.pnm");
  std::vector<uint8_t> alpha(size_t(colours.width) * colours.height);
  // Cycles through transparent, partly covered and opaque pixels, so each kind meets many
  // different colours.
  for (size_t i = 0; i < alpha.size(); ++i) alpha[i] = uint8_t(i % 3 == 0 ? 0 : i % 3 == 1 ? 100 : 255);
  std::vector<uint8_t> body = Jpeg3Body(jpeg, alpha, uint32_t(jpeg.size()));
  Bitmap bitmap;
  // The span starts after the two id bytes, at the alpha offset field.
  ASSERT_TRUE(DecodeJpegWithAlpha({body.data() + 2, int32_t(body.size() - 2)}, kMaxBitmapPixels, bitmap));
  EXPECT_TRUE(bitmap.hasAlpha);
  auto* pixels = reinterpret_cast<const uint32_t*>(bitmap.pixels);
  for (size_t i = 0; i < alpha.size(); ++i) {
    uint32_t a = alpha[i], c = colours.pixels[i], p = pixels[i];
    // Each colour byte is capped at alpha, not multiplied by it: colour C83214 with alpha 100
    // (0x64) becomes 64643214, where only red, 200, is lowered.
    uint32_t want = a << 24 | std::min((c >> 16) & 0xFF, a) << 16 | std::min((c >> 8) & 0xFF, a) << 8 | std::min(c & 0xFF, a);
    ASSERT_EQ(p, want) << i;
  }
  bitmap.Destroy();
  // An alpha plane of zeros: every pixel transparent with colour bytes 0.
  std::vector<uint8_t> clear(alpha.size(), 0);
  body = Jpeg3Body(jpeg, clear, uint32_t(jpeg.size()));
  ASSERT_TRUE(DecodeJpegWithAlpha({body.data() + 2, int32_t(body.size() - 2)}, kMaxBitmapPixels, bitmap));
  for (size_t i = 0; i < clear.size(); ++i) ASSERT_EQ(reinterpret_cast<const uint32_t*>(bitmap.pixels)[i], 0u);
  bitmap.Destroy();
}

TEST(JpegBitmaps, RefusedPicturesShowTheFallbackColour) {
  std::vector<uint8_t> baseline = ReadBytes("baseline.jpg");
  // A picture header claiming 65000 x 65000 pixels (the frame's size fields).
  std::vector<uint8_t> huge = baseline;
  // Written as i + 8 < size because size() - 8 would wrap around for an empty file. From the
  // marker FF C0, bytes 5 and 6 hold the height and 7 and 8 the width, high byte first; FD E8 is
  // 65000.
  for (size_t i = 0; i + 8 < huge.size(); ++i)
    if (huge[i] == 0xFF && huge[i + 1] == 0xC0) {
      huge[i + 5] = huge[i + 7] = 0xFD;
      huge[i + 6] = huge[i + 8] = 0xE8;
      break;
    }
  std::vector<uint8_t> broken = baseline;
  broken.resize(40);  // cut inside its tables: no picture at all
  broken.push_back(0xFF);
  broken.push_back(0xC5);  // an unsupported frame type
  struct Case {
    const char* name;
    std::vector<std::pair<int, std::vector<uint8_t>>> tags;
  };
  // The last offset is so near the largest int32 that adding 16 to it in 32 bits would overflow,
  // so it also tests how the bounds check is computed.
  const Case cases[] = {
      {"CMYK", {{21, WithId(ReadBytes("cmyk.jpg"))}}},
      {"oversized", {{21, WithId(huge)}}},
      {"not a picture", {{21, WithId(broken)}}},
      {"DefineBits without tables", {{6, WithId(ReadBytes("image.jpg"))}}},
      {"an alpha offset beyond the tag", {{35, Jpeg3Body(baseline, {1, 2, 3}, 0x7FFFFFF0)}}},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> movie = PictureMovie(96, 64, c.tags);
    // The frame's size comes from the shape, not the bitmap, so a refused picture must still leave
    // all 6144 pixels filled.
    EXPECT_EQ(CountRed(RenderFrame(movie, 0, 96, 64, kFormat32, false)), 96 * 64) << c.name;
  }
  // Cut short, a picture still decodes: the missing end reads as an end of image.
  std::vector<uint8_t> cut(baseline.begin(), baseline.begin() + long(baseline.size() * 2 / 3));
  Bitmap bitmap;
  EXPECT_TRUE(DecodeJpegBitmap({}, {cut.data(), int32_t(cut.size())}, kMaxBitmapPixels, bitmap));
  // The width stands in the frame header, ahead of the cut.
  EXPECT_EQ(bitmap.width, 96);
  bitmap.Destroy();
  // Out of memory for the pixels: refused, nothing kept.
  SetPlayerAllocFailAfter(0);
  // EXPECT lets the test go on after a failure, so the allocation setting is put back for the
  // tests that follow.
  EXPECT_FALSE(DecodeJpegBitmap({}, {baseline.data(), int32_t(baseline.size())}, kMaxBitmapPixels, bitmap));
  SetPlayerAllocFailAfter(-1);
  EXPECT_FALSE(bitmap.HasPixels());
}

TEST(JpegBitmaps, TheTablesServeTheNextPictureAfterAFatalError) {
  std::vector<uint8_t> tables = ReadBytes("tables.jpg"), image = ReadBytes("image.jpg");
  std::vector<uint8_t> bad = image;
  // A scan that names a Huffman table the tables do not hold: a fatal error.
  for (size_t i = 0; i + 1 < bad.size(); ++i)
    if (bad[i] == 0xFF && bad[i + 1] == 0xDA) {
      // Six bytes after the start of the scan marker FF DA is the first component's table
      // selector: 0x33 asks for DC table 3 and AC table 3.
      bad[i + 6] = 0x33;
      break;
    }
  Picture expected = ReadPnm("baseline.pnm");
  swf::TagStream shapes;
  std::vector<uint8_t> movie = PictureMovie(expected.width, expected.height,
                                            {{8, tables}, {6, WithId(bad, 4)}, {6, WithId(image, 5)}});
  Bitmap first, second;
  // The failing decode comes first on purpose: the second call gets the same tables and must not
  // suffer from anything the first left behind.
  EXPECT_FALSE(DecodeJpegBitmap({tables.data(), int32_t(tables.size())}, {bad.data(), int32_t(bad.size())},
                                kMaxBitmapPixels, first));
  EXPECT_TRUE(DecodeJpegBitmap({tables.data(), int32_t(tables.size())}, {image.data(), int32_t(image.size())},
                               kMaxBitmapPixels, second));
  second.Destroy();
  // The movie repeats this order with the bad picture as bitmap 4; the shape shows only bitmap 5,
  // which must come out exact.
  EXPECT_EQ(MaxDifference(RenderFrame(movie, 0, expected.width, expected.height, kFormat32, false), expected.pixels), 0);
}

TEST(JpegBitmaps, FfmpegMjpegMoviesMatchFfmpegsOwnFrames) {
  std::vector<uint8_t> movie = ReadBytes("mjpeg.swf");
  ASSERT_FALSE(movie.empty());
  for (int frame = 0; frame < 6; ++frame) {
    char name[32];
    // Movie frames count from 0, the reference files from 1: frame 0 is compared with frame01.ppm.
    std::snprintf(name, sizeof name, "frame%02d.ppm", frame + 1);
    Picture expected = ReadPnm(name);
    std::vector<uint32_t> drawn = RenderFrame(movie, frame, expected.width, expected.height, kFormat32, false);
    double sum = 0;
    for (size_t i = 0; i < drawn.size(); ++i)
      for (int shift : {16, 8, 0}) sum += std::abs(int((drawn[i] >> shift) & 0xFF) - int((expected.pixels[i] >> shift) & 0xFF));
    // The mean is per channel value: a 96 x 64 frame has 18432 of them, so a limit of 1.0 would
    // allow a summed difference of 18432. The separate maximum catches a small spot that such a
    // mean would hide.
    double mean = sum / (3.0 * drawn.size());
    std::printf("metric mjpeg frame %d mean_abs=%.2f max=%d\n", frame, mean, MaxDifference(drawn, expected.pixels));
    EXPECT_LE(mean, 1.0) << name;
    EXPECT_LE(MaxDifference(drawn, expected.pixels), 16) << name;
  }
}

}  // namespace
}  // namespace vimbo::test
