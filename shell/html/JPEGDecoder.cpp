/*
 * Runs the C decoder over a JPEG in memory and turns every failure status into one JPEGException.
 * The caller's allocator crosses the C code as an untyped context pointer and is called back
 * through AllocateRows once the output size is known. DecodeJPEG builds on DecodeJPEGInto with an
 * allocator that sizes its own vectors.
 */
#include "html/JPEGDecoder.h"

#include <new>

#include "html/ImageLimits.h"
#include "html/JpegGlue.h"

namespace html {
namespace {

// Called from inside the C glue: nothing may be thrown from here.
extern "C" unsigned char* AllocateRows(void* context, unsigned width, unsigned height, size_t* stride) noexcept {
  try {
    return (*static_cast<const JPEGRowAllocator*>(context))(static_cast<int>(width), static_cast<int>(height), stride);
  } catch (...) {
    // Null makes zev_jpeg_decode clean up and return ZEV_JPEG_NO_MEMORY, so a failed allocation
    // also reaches the caller as JPEGException.
    return nullptr;
  }
}

}  // namespace

void DecodeJPEGInto(const uint8_t* data, size_t length, const uint8_t* colormap, const JPEGRowAllocator& allocate) {
  zev_jpeg_request request{};
  request.data = data;
  request.length = static_cast<unsigned long>(length);
  request.colormap = colormap;
  request.max_pixels = static_cast<unsigned long>(kMaxImagePixels);
  request.allocate = AllocateRows;
  // The cast only fits the untyped field; AllocateRows restores the const. The allocator need only
  // live until zev_jpeg_decode returns.
  request.context = const_cast<JPEGRowAllocator*>(&allocate);
  unsigned width = 0, height = 0;
  if (!data || zev_jpeg_decode(&request, &width, &height) != ZEV_JPEG_OK) throw JPEGException();
}

JPEGPixels DecodeJPEG(const uint8_t* data, size_t length, const uint8_t* colormap) {
  JPEGPixels pixels;
  DecodeJPEGInto(data, length, colormap, [&](int width, int height, size_t* stride) -> uint8_t* {
    pixels.width = width;
    pixels.height = height;
    size_t count = static_cast<size_t>(width) * height;
    if (colormap) {
      pixels.indices.assign(count, 0);
      *stride = static_cast<size_t>(width);
      return pixels.indices.data();
    }
    pixels.colors.assign(count, 0);
    *stride = static_cast<size_t>(width) * 4;
    return reinterpret_cast<uint8_t*>(pixels.colors.data());
  });
  // Blue, green, red, unused bytes are 0x00RRGGBB words once the unused byte is cleared.
  for (uint32_t& p : pixels.colors) p &= 0xFFFFFF;
  return pixels;
}

}  // namespace html
