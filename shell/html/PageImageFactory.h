#pragma once
// The display's image factory: a JPEGImage, GIFImage or BMPImage by the
// kind the URL's extension asked for. GIF animations run on `display`'s timers.

#include "html/BaseImage.h"

namespace html {

class PageImageFactory : public ImageFactory {
 public:
  explicit PageImageFactory(AnimationHost* display) : display_(display) {}
  std::unique_ptr<BaseImage> CreateImage(ImageKind kind, bool transparent) override;

 private:
  AnimationHost* display_;
};

}  // namespace html
