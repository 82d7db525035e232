// A DefineBitsJPEG3 body after its id: the alpha offset, the picture, the
// zlib alpha plane.
#include <cstddef>
#include <cstdint>

#include "fuzz/vimbo_bitmap_common/sample_bitmap.h"
#include "vimbo/render/bitmap_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1 << 20)) return 0;
  vimbo::Bitmap bitmap;
  vimbo::DecodeJpegWithAlpha({data, static_cast<int32_t>(size)}, 1 << 20, bitmap);
  SampleDecodedBitmap(bitmap);
  bitmap.Destroy();
  return 0;
}
