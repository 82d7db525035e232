#include <algorithm>

#include "vimbo/core/tag_reader.h"
#include "vimbo/render/bitmap_decoder.h"
#include "vimbo/render/jpeg_source.h"
#include "vimbo/render/zlib_stream.h"

namespace vimbo {

bool DecodeJpegBitmap(MovieSpan tables, MovieSpan image, int64_t maxPixels, Bitmap& out) {
  out.Destroy();
  // A decompressor per picture: the tables are read again each time, so an
  // error in one picture cannot leave them unusable for the next.
  VimboJpeg* jpeg = vimbo_jpeg_create();
  if (!jpeg) return false;
  uint32_t width = 0, height = 0;
  bool ok = vimbo_jpeg_start(jpeg, tables.data, tables.data ? static_cast<size_t>(tables.length) : 0, image.data,
                             static_cast<size_t>(std::max(0, image.length)), std::min(maxPixels, kMaxBitmapPixels),
                             &width, &height);
  if (ok) ok = out.Create(kBitmap32, static_cast<int32_t>(width), static_cast<int32_t>(height), nullptr);
  if (ok) ok = vimbo_jpeg_read(jpeg, reinterpret_cast<uint32_t*>(out.pixels), static_cast<size_t>(out.rowBytes) / 4);
  vimbo_jpeg_destroy(jpeg);
  if (!ok) out.Destroy();
  return ok;
}

void ApplyJpegAlpha(MovieSpan alpha, Bitmap& bitmap) {
  if (!bitmap.HasPixels() || bitmap.format != kBitmap32) return;
  ZlibStream stream;
  if (!stream.Begin(alpha)) return;
  uint8_t piece[2048];
  int64_t total = int64_t{bitmap.width} * bitmap.height, done = 0;
  auto* pixels = reinterpret_cast<uint32_t*>(bitmap.pixels);
  while (done < total) {
    int32_t got = stream.Read(piece, static_cast<int32_t>(std::min<int64_t>(sizeof piece, total - done)));
    for (int32_t i = 0; i < got; ++i, ++done) {
      uint32_t a = piece[i];
      uint32_t& p = pixels[done];
      // Colours are kept premultiplied: no channel above its alpha.
      uint32_t b = std::min(p & 0xFF, a), g = std::min((p >> 8) & 0xFF, a), r = std::min((p >> 16) & 0xFF, a);
      p = a << 24 | r << 16 | g << 8 | b;
    }
    if (got == 0) break;
  }
  bitmap.hasAlpha = 1;
}

bool DecodeJpegWithAlpha(MovieSpan body, int64_t maxPixels, Bitmap& out) {
  out.Destroy();
  TagReader r(body.data, 0, std::max(0, body.length));
  uint32_t alphaOffset = static_cast<uint32_t>(r.ReadU32());
  // The picture ends where the alpha plane starts, which must lie inside the tag.
  if (r.Remaining() < 0 || alphaOffset > static_cast<uint32_t>(r.Remaining())) return false;
  MovieSpan image{r.Here(), static_cast<int32_t>(alphaOffset)};
  MovieSpan alpha{r.Here() + alphaOffset, r.Remaining() - static_cast<int32_t>(alphaOffset)};
  if (!DecodeJpegBitmap({}, image, maxPixels, out)) return false;
  ApplyJpegAlpha(alpha, out);
  return true;
}

}  // namespace vimbo
