// A DefineBitsLossless body after its id, decoded and sampled.
#include <cstddef>
#include <cstdint>

#include "fuzz/vimbo_bitmap_common/sample_bitmap.h"
#include "vimbo/render/bitmap_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1 << 20)) return 0;
  vimbo::Bitmap bitmap;
  vimbo::DecodeLosslessBitmap({data, static_cast<int32_t>(size)}, false, 1 << 20, bitmap);
  SampleDecodedBitmap(bitmap);
  bitmap.Destroy();
  return 0;
}
