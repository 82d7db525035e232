#pragma once
// A JPEG page image: decoded from memory through libjpeg (JPEGDecoder.h),
// quantised to the web palette on palette displays and kept in true colour
// otherwise, scaled to a size the page gave.

#include "html/StaticImage.h"

namespace html {

class JPEGImage : public StaticImage {
 public:
  bool Decode(plat::HWND window, plat::HPALETTE palette, const uint8_t* bytes, size_t length) override;
};

}  // namespace html
