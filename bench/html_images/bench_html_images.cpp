// Page image decoding against the libraries' own plain use, on inputs made
// here in memory: a 1024 x 768 true-colour JPEG (libjpeg-turbo's encoder)
// decoded by JPEGImage against a plain libjpeg-turbo decode from memory into
// the same pixel format; a 320 x 240 GIF of 20 transparent frames (giflib's
// encoder) decoded and composited by GIFDecoder against giflib's DGifSlurp
// followed by a plain compositing loop. Each pair is checked to agree first.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <gif_lib.h>
#include <jpeglib.h>

#include <stdexcept>
#include <vector>

#include "BenchMedians.h"
#include "html/GIFDecoder.h"
#include "html/JPEGImage.h"
#include "html/Picture.h"

namespace {

// Builds the test picture and returns it as a JPEG file at quality 85: red follows x, blue follows
// y, and green is x XOR y, so smooth ramps and sharp edges both occur.
std::vector<uint8_t> EncodeJpeg(int w, int h) {
  std::vector<uint8_t> rgb(static_cast<size_t>(w) * h * 3);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p = &rgb[(static_cast<size_t>(y) * w + x) * 3];
      p[0] = static_cast<uint8_t>(x * 255 / w);
      // The mask keeps the low byte, as x ^ y can pass 255: x = 1000, y = 700 gives 340, stored as
      // 84.
      p[1] = static_cast<uint8_t>((x ^ y) & 0xFF);
      p[2] = static_cast<uint8_t>(y * 255 / h);
    }
  jpeg_compress_struct c;
  jpeg_error_mgr err;
  // The error manager is set before the create call, since that call can already report errors.
  // The standard one ends the process on a fatal error, so no return codes are checked below.
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  // With a null pointer and size 0 the library allocates the output buffer itself, and the caller
  // must free it.
  jpeg_mem_dest(&c, &out, &size);
  c.image_width = static_cast<JDIMENSION>(w);
  c.image_height = static_cast<JDIMENSION>(h);
  c.input_components = 3;
  c.in_color_space = JCS_RGB;
  // The defaults depend on in_color_space, so that is set first. They also reset the quantization
  // tables, so the quality has to come after them.
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, 85, TRUE);
  jpeg_start_compress(&c, TRUE);
  while (c.next_scanline < c.image_height) {
    JSAMPROW row = &rgb[static_cast<size_t>(c.next_scanline) * w * 3];
    jpeg_write_scanlines(&c, &row, 1);
  }
  jpeg_finish_compress(&c);
  // out and size are final only after jpeg_finish_compress. The copy is taken before free(out),
  // because jpeg_destroy_compress does not release this buffer.
  std::vector<uint8_t> file(out, out + size);
  jpeg_destroy_compress(&c);
  free(out);
  return file;
}

// The plain use: memory source, 4-byte pixels, rows straight into one buffer.
std::vector<uint32_t> PlainJpeg(const std::vector<uint8_t>& file) {
  jpeg_decompress_struct d;
  jpeg_error_mgr err;
  d.err = jpeg_std_error(&err);
  jpeg_create_decompress(&d);
  // The decoder reads straight from file's memory, so file must stay alive and unchanged until the
  // decode ends.
  jpeg_mem_src(&d, file.data(), file.size());
  jpeg_read_header(&d, TRUE);
  // Reading the header picks a default output format, so this override must come after it and
  // before jpeg_start_decompress. On a little-endian machine the bytes B, G, R, X read as a
  // uint32_t with red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7.
  d.out_color_space = JCS_EXT_BGRX;
  jpeg_start_decompress(&d);
  std::vector<uint32_t> pixels(static_cast<size_t>(d.output_width) * d.output_height);
  JSAMPROW rows[16];
  while (d.output_scanline < d.output_height) {
    JDIMENSION n = std::min<JDIMENSION>(16, d.output_height - d.output_scanline);
    for (JDIMENSION k = 0; k < n; ++k)
      rows[k] = reinterpret_cast<JSAMPROW>(&pixels[static_cast<size_t>(d.output_scanline + k) * d.output_width]);
    // The library may deliver fewer than n rows, so the loop goes by output_scanline and sets the
    // row pointers anew each time.
    jpeg_read_scanlines(&d, rows, n);
  }
  jpeg_finish_decompress(&d);
  jpeg_destroy_decompress(&d);
  return pixels;
}

// giflib's output callback: UserData is the vector given to EGifOpen, and returning the full
// length reports a complete write.
int WriteToVector(GifFileType* gif, const GifByteType* data, int length) {
  auto* out = static_cast<std::vector<uint8_t>*>(gif->UserData);
  out->insert(out->end(), data, data + length);
  return length;
}

constexpr int kGifW = 320, kGifH = 240, kFrames = 20;

// Encodes one opaque full-screen frame, then 19 frames of 160 x 120 that move across it with index
// 0 transparent, so later pictures depend on earlier ones.
std::vector<uint8_t> EncodeGif() {
  std::vector<uint8_t> out;
  int error = 0;
  GifFileType* gif = EGifOpen(&out, WriteToVector, &error);
  GifColorType colours[256];
  for (int i = 0; i < 256; ++i) colours[i] = GifColorType{uint8_t(i), uint8_t(255 - i), uint8_t(i * 7)};
  ColorMapObject* map = GifMakeMapObject(256, colours);
  // Selects GIF89a, the version that has graphics control extensions. It must precede the screen
  // descriptor, which writes the file header.
  EGifSetGifVersion(gif, true);
  EGifPutScreenDesc(gif, kGifW, kGifH, 8, 0, map);
  std::vector<GifPixelType> line(kGifW);
  for (int f = 0; f < kFrames; ++f) {
    const int w = f == 0 ? kGifW : 160, h = f == 0 ? kGifH : 120;
    // The remainders keep each small frame on the screen: frame 19 lands at left 171 % 160 = 11,
    // top 133 % 120 = 13. Frame 0 is handled apart, as its divisors would be zero.
    const int left = f == 0 ? 0 : (f * 9) % (kGifW - w), top = f == 0 ? 0 : (f * 7) % (kGifH - h);
    GraphicsControlBlock gcb{};
    gcb.DisposalMode = DISPOSE_DO_NOT;
    gcb.DelayTime = 5;
    gcb.TransparentColor = f == 0 ? NO_TRANSPARENT_COLOR : 0;
    GifByteType ext[4];
    EGifGCBToExtension(&gcb, ext);
    // A control extension applies to the image after it, so it is written before the image
    // descriptor.
    EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, ext);
    EGifPutImageDesc(gif, left, top, w, h, false, nullptr);
    for (int y = 0; y < h; ++y) {
      // Index 0 forms diagonal bands of 8 x 8 blocks, and the other pixels use 1 to 255, so they
      // never turn transparent by chance. In frame 1, x = 0, y = 0 gives 14, while x = 32, y = 0
      // gives (4 + 0 + 1) % 5 = 0, a hole.
      for (int x = 0; x < w; ++x) line[x] = static_cast<GifPixelType>(((x / 8 + y / 8 + f) % 5 == 0) ? 0 : 1 + (x + y + f * 13) % 255);
      EGifPutLine(gif, line.data(), w);
    }
  }
  EGifCloseFile(gif, &error);
  GifFreeMapObject(map);
  return out;
}

// giflib's input callback: the pair holds the file and the offset reached so far. Near the end it
// returns fewer bytes than asked for, and 0 once all are read.
int ReadFromVector(GifFileType* gif, GifByteType* into, int count) {
  auto* in = static_cast<std::pair<const std::vector<uint8_t>*, size_t>*>(gif->UserData);
  size_t n = std::min(static_cast<size_t>(count), in->first->size() - in->second);
  std::memcpy(into, in->first->data() + in->second, n);
  in->second += n;
  return static_cast<int>(n);
}

// giflib's whole-file read, then the plainest compositing of the frames
// (disposal "do not", transparency by index) into full pictures.
uint64_t PlainGif(const std::vector<uint8_t>& file) {
  std::pair<const std::vector<uint8_t>*, size_t> in{&file, 0};
  int error = 0;
  GifFileType* gif = DGifOpen(&in, ReadFromVector, &error);
  DGifSlurp(gif);
  std::vector<uint32_t> canvas(static_cast<size_t>(gif->SWidth) * gif->SHeight, 0), frame;
  uint64_t sum = 0;
  for (int i = 0; i < gif->ImageCount; ++i) {
    const SavedImage& image = gif->SavedImages[i];
    GraphicsControlBlock gcb;
    DGifSavedExtensionToGCB(gif, i, &gcb);
    // A frame's own colour map wins over the global one. EncodeGif writes no local maps, so its
    // frames use SColorMap.
    const ColorMapObject* map = image.ImageDesc.ColorMap ? image.ImageDesc.ColorMap : gif->SColorMap;
    // Each frame starts as a full copy of the picture before it, which is what the "do not
    // dispose" mode means.
    frame = canvas;
    const GifImageDesc& d = image.ImageDesc;
    for (int y = 0; y < d.Height; ++y)
      for (int x = 0; x < d.Width; ++x) {
        int index = image.RasterBits[y * d.Width + x];
        // NO_TRANSPARENT_COLOR is -1, which no index equals, so frame 0 is drawn whole.
        if (index == gcb.TransparentColor) continue;
        const GifColorType& c = map->Colors[index];
        frame[(d.Top + y) * gif->SWidth + d.Left + x] = uint32_t{c.Red} << 16 | uint32_t{c.Green} << 8 | c.Blue;
      }
    canvas.swap(frame);
    // Samples one pixel per picture, element 38400 of 76800, the start of row 120. OurGif must
    // sample the same element for the sums to be comparable.
    sum += canvas[canvas.size() / 2];
  }
  DGifCloseFile(gif, &error);
  return sum;
}

uint64_t OurGif(const std::vector<uint8_t>& file) {
  int w = 0, h = 0;
  uint64_t sum = 0;
  html::DecodeGIF(file.data(), file.size(), 0, 0, &w, &h, [&](const html::GIFFrame& f) {
    sum += f.image.pixels[f.image.pixels.size() / 2];
    return true;
  });
  return sum;
}

// Encoded on the first call and then kept. CheckAgreement makes that call before the benchmarks
// run, so encoding is never timed.
const std::vector<uint8_t>& Jpeg() {
  static const std::vector<uint8_t> file = EncodeJpeg(1024, 768);
  return file;
}
const std::vector<uint8_t>& Gif() {
  static const std::vector<uint8_t> file = EncodeGif();
  return file;
}

// A new image object for each iteration, so its construction and release are timed too, as
// PlainJpeg's are.
void BM_JPEGImage(benchmark::State& state) {
  for (auto _ : state) {
    html::JPEGImage image;
    if (!image.Decode(nullptr, nullptr, Jpeg().data(), Jpeg().size())) state.SkipWithError("decode failed");
    benchmark::DoNotOptimize(image.Bitmap());
  }
}
void BM_PlainLibjpegTurbo(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(PlainJpeg(Jpeg()));
}
void BM_GIFDecoder(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(OurGif(Gif()));
}
void BM_GiflibSlurpAndComposite(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(PlainGif(Gif()));
}

// The function names registered here are the strings main uses to pair the rows, so rename both
// together.
BENCHMARK(BM_JPEGImage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainLibjpegTurbo)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GIFDecoder)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GiflibSlurpAndComposite)->Unit(benchmark::kMillisecond);

// Both sides must have computed the same thing.
void CheckAgreement() {
  html::JPEGImage image;
  if (!image.Decode(nullptr, nullptr, Jpeg().data(), Jpeg().size())) throw std::runtime_error("JPEG decode failed");
  html::Picture ours = html::ReadBitmap(image.Bitmap());
  std::vector<uint32_t> plain = PlainJpeg(Jpeg());
  // Clears the unused fourth byte, so that only the colours are compared.
  for (uint32_t& p : plain) p &= 0xFFFFFF;
  if (ours.pixels != plain) throw std::runtime_error("the JPEG decodes differ");
  if (OurGif(Gif()) != PlainGif(Gif())) throw std::runtime_error("the GIF composites differ");
}

}  // namespace

int main(int argc, char** argv) {
  // Runs before any timing: a mismatch throws out of main and ends the program without printing
  // ratios.
  CheckAgreement();
  return zevbench::runWithRatios(argc, argv,
                                 {{"JPEG decode / plain libjpeg-turbo", "BM_JPEGImage", "BM_PlainLibjpegTurbo"},
                                  {"GIF decode and compositing / giflib slurp and plain loop", "BM_GIFDecoder",
                                   "BM_GiflibSlurpAndComposite"}});
}
