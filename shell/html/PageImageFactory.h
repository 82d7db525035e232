#pragma once
// The display's image factory: a JPEGImage, GIFImage or BMPImage by the
// kind the URL's extension asked for. GIF animations run on `display`'s
// timers; every image's pixels come from the page's one budget.

#include "html/BaseImage.h"
#include "html/PagePixelBudget.h"

namespace html {

class PageImageFactory : public ImageFactory {
 public:
  // `budget` must outlive every image made here.
  PageImageFactory(AnimationHost* display, PagePixelBudget* budget) : display_(display), budget_(budget) {}
  std::unique_ptr<BaseImage> CreateImage(ImageKind kind, bool transparent) override;

 private:
  AnimationHost* display_;
  PagePixelBudget* budget_;
};

}  // namespace html
