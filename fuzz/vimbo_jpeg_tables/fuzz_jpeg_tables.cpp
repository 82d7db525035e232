// A DefineBits picture against JPEG tables: a 16-bit little-endian length,
// that many bytes of tables, then the picture.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "fuzz/vimbo_bitmap_common/sample_bitmap.h"
#include "vimbo/render/bitmap_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2 || size > (1 << 20)) return 0;
  size_t tables = std::min<size_t>(data[0] | data[1] << 8, size - 2);
  vimbo::Bitmap bitmap;
  vimbo::DecodeJpegBitmap({data + 2, static_cast<int32_t>(tables)},
                          {data + 2 + tables, static_cast<int32_t>(size - 2 - tables)}, 1 << 20, bitmap);
  SampleDecodedBitmap(bitmap);
  bitmap.Destroy();
  return 0;
}
