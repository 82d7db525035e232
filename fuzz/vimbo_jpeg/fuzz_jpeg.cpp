// A DefineBitsJPEG2 picture (tables and picture in one stream), decoded and sampled.
#include <cstddef>
#include <cstdint>

#include "fuzz/vimbo_bitmap_common/sample_bitmap.h"
#include "vimbo/render/bitmap_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1 << 20)) return 0;
  vimbo::Bitmap bitmap;
  // A smaller pixel bound than a movie's keeps each input quick.
  vimbo::DecodeJpegBitmap({}, {data, static_cast<int32_t>(size)}, 1 << 20, bitmap);
  SampleDecodedBitmap(bitmap);
  bitmap.Destroy();
  return 0;
}
