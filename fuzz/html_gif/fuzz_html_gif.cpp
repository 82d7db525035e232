// The GIF decoder and compositor over arbitrary bytes, at the logical
// screen's size and at a scaled size taken from the input.
// Seed (corpus/html_gif): two 9 x 7 frames of convert, joined by gifsicle
// --disposal=previous -t "#0000ff" a.gif -p 2,2 a.gif.
#include <cstddef>
#include <cstdint>

#include "html/GIFDecoder.h"
#include "html/GIFImage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  int w = 0, h = 0;
  size_t frames = 0;
  html::DecodeGIF(data, size, 0, 0, &w, &h, [&](const html::GIFFrame& f) {
    // Every frame is whole: a picture and a mask of the chosen size.
    if (f.image.pixels.size() != static_cast<size_t>(w) * h || f.mask.size() != f.image.pixels.size()) __builtin_trap();
    return ++frames < 64;
  });
  if (size > 2) html::DecodeGIF(data, size, 1 + data[0] % 97, 1 + data[1] % 61, &w, &h, [](const html::GIFFrame&) { return true; });
  html::GIFImage image(nullptr);
  image.Decode(nullptr, nullptr, data, size);
  image.NextFrame();
  return 0;
}
