// The JPEG decoder over arbitrary bytes, in true colour and quantised to the
// web palette, and the page image on top of it with a page-given size.
// Seeds (corpus/html_jpeg): cjpeg -quality 50 and cjpeg -progressive
// -grayscale of a 9 x 7 picture.
#include <cstddef>
#include <cstdint>

#include "html/JPEGDecoder.h"
#include "html/JPEGImage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    html::DecodeJPEG(data, size);
  } catch (const html::JPEGException&) {
  }
  uint8_t map[768];
  for (int i = 0; i < 768; ++i) map[i] = static_cast<uint8_t>(i * 7);
  try {
    html::DecodeJPEG(data, size, map);
  } catch (const html::JPEGException&) {
  }
  html::JPEGImage image;
  if (size > 0) image.SetSize(1 + data[0] % 64, 1 + data[size - 1] % 64);
  image.Decode(nullptr, nullptr, data, size);
  return 0;
}
