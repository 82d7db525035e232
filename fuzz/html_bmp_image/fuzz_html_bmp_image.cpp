// The BMP page image (plat's reader, scaling, the transparent key) over
// arbitrary bytes.
// Seeds (corpus/html_bmp_image): convert -type Palette BMP3: and -type
// TrueColor BMP3: of a 9 x 7 picture.
#include <cstddef>
#include <cstdint>

#include "html/BMPImage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  html::BMPImage plain(false);
  plain.Decode(nullptr, nullptr, data, size);
  html::BMPImage keyed(true);
  if (size > 1) keyed.SetSize(1 + data[0] % 50, 1 + data[1] % 50);
  keyed.Decode(nullptr, nullptr, data, size);
  return 0;
}
