#pragma once
// A BMP page image, read by plat's BMP decoder and scaled to a size the page
// gave. A transparent one (TRANS on the IMG) shows the page wherever a pixel
// has the colour of its top-left pixel.
//
// The key colour is compared exactly. (Comparing 8-bit palette indices, as a
// conversion to 256 colours would, also made near colours of a true-colour
// picture transparent.)

#include "html/StaticImage.h"

namespace html {

class BMPImage : public StaticImage {
 public:
  explicit BMPImage(bool transparent) : transparent_(transparent) {}
  ~BMPImage() override;

  bool Decode(plat::HWND window, plat::HPALETTE palette, const uint8_t* bytes, size_t length) override;
  void Draw(PaintContext& dc, int x, int y) override;

  plat::HBITMAP Mask() const { return mask_; }

 private:
  bool transparent_;
  plat::HBITMAP mask_ = nullptr;
};

}  // namespace html
