/*
 * Picks the concrete image class for a kind and gives it the page's pixel budget before the caller
 * sees it; a kind outside the three cases yields null.
 */
#include "html/PageImageFactory.h"

#include "html/BMPImage.h"
#include "html/GIFImage.h"
#include "html/JPEGImage.h"

namespace html {

std::unique_ptr<BaseImage> PageImageFactory::CreateImage(ImageKind kind, bool transparent) {
  std::unique_ptr<StaticImage> image;
  switch (kind) {
    case ImageKind::kJPEG: image = std::make_unique<JPEGImage>(); break;
    case ImageKind::kGIF: image = std::make_unique<GIFImage>(display_); break;
    case ImageKind::kBMP: image = std::make_unique<BMPImage>(transparent); break;
  }
  if (image) image->SetPixelBudget(budget_);
  return image;
}

}  // namespace html
