#include "html/PageImageFactory.h"

#include "html/BMPImage.h"
#include "html/GIFImage.h"
#include "html/JPEGImage.h"

namespace html {

std::unique_ptr<BaseImage> PageImageFactory::CreateImage(ImageKind kind, bool transparent) {
  switch (kind) {
    case ImageKind::kJPEG: return std::make_unique<JPEGImage>();
    case ImageKind::kGIF: return std::make_unique<GIFImage>(display_);
    case ImageKind::kBMP: return std::make_unique<BMPImage>(transparent);
  }
  return nullptr;
}

}  // namespace html
