// Bitmap work against the libraries that do the same on their own, in one run:
//
// JPEG decoding: a 640 x 480 picture (made once with libjpeg, quality 85) decoded
// by the player into its 32-bit bitmap, against libjpeg-turbo decoding the
// same bytes from memory into red, green, blue rows (jpeg_mem_src, one
// decompressor made once): the library does the work, so the player should
// cost at most a little more (its memory source, error seam and conversion).
//
// Bilinear sampling: a 320 x 240 32-bit bitmap scaled to 640 x 480 through the
// player's bitmap span sampler and 32-bit writer, against pixman compositing
// the same scaled bitmap with PIXMAN_FILTER_BILINEAR (reported only).
//
// Both pairs check afterwards that they computed the same picture.
#include <benchmark/benchmark.h>
#include <jpeglib.h>
#include <pixman.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "BenchMedians.h"
#include "vimbo/core/bitmap.h"
#include "vimbo/render/bitmap_decoder.h"
#include "vimbo/render/bitmap_fill.h"
#include "vimbo/render/bitmap_samplers.h"
#include "vimbo/render/pixel_format.h"

namespace {

// Each of the four benchmark functions prepares its input and objects outside the timed loop,
// repeats one picture's work inside it, and afterwards copies the last picture into a vector of
// its own. Both sides of a pair read the same bytes: Jpeg() or SourcePixels(), each built from
// Colour() on first use. main runs the benchmarks through runWithRatios, which prints the time
// ratios, and only then hands the vectors to Check in pairs. A benchmark left out of the run
// leaves its vector empty, and Check reports that pair as not compared.
constexpr int kWidth = 640, kHeight = 480;

// Red can pass 255 and wraps through the mask: x = 630 gives 251 + 40 = 291, stored as 35, so the
// picture has hard edges as well as gradients. Green ends at 254 and blue at 63 * 3 = 189, so
// neither spills into its neighbour. The top byte stays 0.
uint32_t Colour(int x, int y) {
  int r = (x * 255 / kWidth + (x / 20 % 2) * 40) & 0xFF, g = y * 255 / kHeight, b = ((x ^ y) & 0x3F) * 3;
  return uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
}

const std::vector<uint8_t>& Jpeg() {
  // Encoded on the first call only. Both decoders call Jpeg() before their loops, so the encoding
  // is never timed.
  static const std::vector<uint8_t> data = [] {
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    // The standard handler ends the process on a fatal libjpeg error, which is why no call below
    // checks for one. It has to be in place before the compressor is created.
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    // With a null buffer libjpeg allocates the output itself and enlarges it as needed; out and
    // size are final only after jpeg_finish_compress, and freeing out falls to the caller.
    jpeg_mem_dest(&c, &out, &size);
    c.image_width = kWidth;
    c.image_height = kHeight;
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    // The defaults depend on in_color_space, so that comes first; the quality comes after, as the
    // defaults would overwrite it.
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 85, TRUE);
    jpeg_start_compress(&c, TRUE);
    std::vector<uint8_t> row(kWidth * 3);
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        uint32_t v = Colour(x, y);
        row[3 * x] = uint8_t(v >> 16), row[3 * x + 1] = uint8_t(v >> 8), row[3 * x + 2] = uint8_t(v);
      }
      JSAMPROW p = row.data();
      jpeg_write_scanlines(&c, &p, 1);
    }
    jpeg_finish_compress(&c);
    std::vector<uint8_t> bytes(out, out + size);
    free(out);
    jpeg_destroy_compress(&c);
    return bytes;
  }();
  return data;
}

std::vector<uint32_t> playerJpeg, libraryJpeg;

void BM_PlayerJpegDecode(benchmark::State& state) {
  const std::vector<uint8_t>& data = Jpeg();
  vimbo::Bitmap bitmap;
  for (auto _ : state) {
    vimbo::DecodeJpegBitmap({}, {data.data(), int32_t(data.size())}, vimbo::kMaxBitmapPixels, bitmap);
    benchmark::DoNotOptimize(bitmap.pixels);
    benchmark::ClobberMemory();
  }
  // The pixels belong to the bitmap, so they are copied before Destroy. The copy takes rows as
  // adjacent 32-bit words with no padding between them.
  auto* p = reinterpret_cast<const uint32_t*>(bitmap.pixels);
  playerJpeg.assign(p, p + size_t(bitmap.width) * bitmap.height);
  bitmap.Destroy();
}
BENCHMARK(BM_PlayerJpegDecode)->Unit(benchmark::kMillisecond);

void BM_LibjpegDecode(benchmark::State& state) {
  const std::vector<uint8_t>& data = Jpeg();
  jpeg_decompress_struct d;
  jpeg_error_mgr err;
  d.err = jpeg_std_error(&err);
  jpeg_create_decompress(&d);
  std::vector<uint8_t> rgb(size_t(kWidth) * kHeight * 3);
  for (auto _ : state) {
    // Decoding uses up the source, so it is set anew for each iteration, while the decompressor
    // itself is reused.
    jpeg_mem_src(&d, data.data(), data.size());
    jpeg_read_header(&d, TRUE);
    // Must stand between jpeg_read_header, which picks a default output space, and
    // jpeg_start_decompress, which fixes it.
    d.out_color_space = JCS_RGB;
    jpeg_start_decompress(&d);
    // jpeg_read_scanlines advances output_scanline, which both ends the loop and places the next
    // row.
    while (d.output_scanline < d.output_height) {
      JSAMPROW row = rgb.data() + size_t(d.output_scanline) * d.output_width * 3;
      jpeg_read_scanlines(&d, &row, 1);
    }
    jpeg_finish_decompress(&d);
    benchmark::ClobberMemory();
  }
  jpeg_destroy_decompress(&d);
  // Packed into 32-bit words after the loop, so the conversion needed for Check adds nothing to
  // the library's time.
  libraryJpeg.resize(size_t(kWidth) * kHeight);
  for (size_t i = 0; i < libraryJpeg.size(); ++i)
    libraryJpeg[i] = 0xFF000000u | uint32_t(rgb[3 * i]) << 16 | uint32_t(rgb[3 * i + 1]) << 8 | rgb[3 * i + 2];
}
BENCHMARK(BM_LibjpegDecode)->Unit(benchmark::kMillisecond);

// The source bitmap of the sampling pair: half the frame's size.
constexpr int kSourceWidth = kWidth / 2, kSourceHeight = kHeight / 2;
// Takes every second pixel of the full picture in both directions: source pixel (10, 5) is
// Colour(20, 10). The reference is not const because pixman wants a writable pointer.
std::vector<uint32_t>& SourcePixels() {
  static std::vector<uint32_t> pixels = [] {
    std::vector<uint32_t> p(size_t(kSourceWidth) * kSourceHeight);
    for (int y = 0; y < kSourceHeight; ++y)
      for (int x = 0; x < kSourceWidth; ++x) p[size_t(y) * kSourceWidth + x] = 0xFF000000u | Colour(x * 2, y * 2);
    return p;
  }();
  return pixels;
}

std::vector<uint32_t> playerScaled, pixmanScaled;

void BM_PlayerBilinear(benchmark::State& state) {
  std::vector<uint32_t>& source = SourcePixels();
  vimbo::RasterFill fill;
  fill.kind = vimbo::kFillBitmap;
  // 0x8000 / 0x10000 = 0.5, so device x = 600 falls at 300 in the source.
  fill.sampling = {0x8000, 0, 0, 0x8000, 0, 0};  // device pixel to bitmap: half
  vimbo::BitmapFillState& s = fill.bits;
  s.pixels = reinterpret_cast<const uint8_t*>(source.data());
  s.rowBytes = kSourceWidth * 4;
  s.width = kSourceWidth;
  s.height = kSourceHeight;
  s.format = vimbo::kBitmap32;
  s.smoothing = true;
  s.clipped = false;
  s.sampler = vimbo::BilinearSampler(vimbo::kBitmap32, false);
  std::vector<uint32_t> frame(size_t(kWidth) * kHeight);
  const vimbo::PixelFormatOps& ops = *vimbo::FormatOps(vimbo::kFormat32);
  vimbo::PixelContext context;
  vimbo::SpanPixel buffer[vimbo::kSpanBufferPixels];
  for (auto _ : state) {
    for (int32_t y = 0; y < kHeight; ++y) {
      auto* row = reinterpret_cast<uint8_t*>(frame.data() + size_t(y) * kWidth);
      for (int32_t x = 0; x < kWidth; x += vimbo::kSpanBufferPixels) {
        // The last piece of a row is cut to what remains: a buffer of 256 pixels would split 640
        // into 256, 256 and 128.
        int32_t n = std::min(vimbo::kSpanBufferPixels, kWidth - x);
        vimbo::SampleBitmapSpan(fill, x, n, y, buffer);
        ops.writeSpan(context, row, x, n, y, buffer);
      }
    }
    benchmark::ClobberMemory();
  }
  playerScaled = frame;
}
BENCHMARK(BM_PlayerBilinear)->Unit(benchmark::kMillisecond);

void BM_PixmanBilinear(benchmark::State& state) {
  std::vector<uint32_t>& source = SourcePixels();
  std::vector<uint32_t> frame(size_t(kWidth) * kHeight);
  pixman_image_t* src = pixman_image_create_bits(PIXMAN_a8r8g8b8, kSourceWidth, kSourceHeight, source.data(), kSourceWidth * 4);
  pixman_image_t* dst = pixman_image_create_bits(PIXMAN_a8r8g8b8, kWidth, kHeight, frame.data(), kWidth * 4);
  pixman_transform_t t;
  // Pixman's transform maps destination to source, so a scale of 0.5 enlarges the picture twofold.
  pixman_transform_init_scale(&t, pixman_double_to_fixed(0.5), pixman_double_to_fixed(0.5));
  pixman_image_set_transform(src, &t);
  pixman_image_set_filter(src, PIXMAN_FILTER_BILINEAR, nullptr, 0);
  // Filtering at the border reaches past the source, and this repeat wraps to the opposite edge:
  // destination column 0 mixes source columns 319 and 0.
  pixman_image_set_repeat(src, PIXMAN_REPEAT_NORMAL);
  for (auto _ : state) {
    pixman_image_composite32(PIXMAN_OP_SRC, src, nullptr, dst, 0, 0, 0, 0, 0, 0, kWidth, kHeight);
    benchmark::ClobberMemory();
  }
  pixman_image_unref(src);
  pixman_image_unref(dst);
  pixmanScaled = frame;
}
BENCHMARK(BM_PixmanBilinear)->Unit(benchmark::kMillisecond);

void Check(const char* what, const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
  if (a.size() != b.size() || a.empty()) {
    std::printf("check %s: not compared\n", what);
    return;
  }
  double sum = 0;
  int worst = 0;
  for (size_t i = 0; i < a.size(); ++i)
    for (int s = 0; s < 24; s += 8) {
      int d = std::abs(int((a[i] >> s) & 0xFF) - int((b[i] >> s) & 0xFF));
      sum += d;
      worst = std::max(worst, d);
    }
  std::printf("check %s: mean channel difference %.3f, largest %d\n", what, sum / (3.0 * a.size()), worst);
}

}  // namespace

int main(int argc, char** argv) {
  // The names must match the registered functions, since the times are looked up by them. Goal and
  // divisor keep their defaults, so no goal is printed.
  int status = zevbench::runWithRatios(argc, argv,
                                       {{"JPEG 640x480 decode, player / libjpeg-turbo", "BM_PlayerJpegDecode", "BM_LibjpegDecode"},
                                        {"bilinear 640x480 from 320x240, player / pixman", "BM_PlayerBilinear", "BM_PixmanBilinear"}});
  Check("JPEG decode", playerJpeg, libraryJpeg);
  Check("bilinear", playerScaled, pixmanScaled);
  return status;
}
