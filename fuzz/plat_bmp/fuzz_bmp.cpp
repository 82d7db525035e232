// Feeds arbitrary bytes to the BMP decoder and, when it accepts them, makes a
// bitmap of the result (small preset size) so the conversion runs too.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "plat/bmp.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // An exact-size copy: any read past the end is caught.
  std::vector<uint8_t> copy(data, data + size);
  plat::BmpDecodeResult r = plat::decodeBmp(copy.data(), copy.size());
  if (r.ok() && r.image.width * static_cast<int64_t>(r.image.height) <= 65536) {
    plat::HBITMAP b = plat::bitmapFromBmp(r.image, 7, 5);
    plat::deleteObject(b);
  }
  return 0;
}
