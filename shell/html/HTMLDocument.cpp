/*
 * Resets a page's settings, takes its contents apart in an order that suits the pointers between
 * them, and searches the image cache by key or by image.
 */
#include "html/HTMLDocument.h"

namespace html {

void HTMLDocument::ResetSettings() {
  background = PaletteRGB(255, 255, 255);
  linkColor = PaletteRGB(0, 0, 255);
  visitedLinkColor = PaletteRGB(255, 0, 255);
  activeLinkColor = PaletteRGB(255, 0, 255);
  mouseOverColor = kNoColor;
  backgroundImage = nullptr;
  fixedBackground = false;
  leftMargin = 10;
  rightMargin = 10;
  topMargin = 15;
  frameset = false;
  title.clear();
}

void HTMLDocument::Discard() {
  // A plain pointer to an image that `images` owns, so it goes before them.
  backgroundImage = nullptr;
  // Elements go first: a hook hearing Unregister may still look at the
  // element's image, style and link.
  elements.clear();
  images.clear();
  rootFrameSet.reset();
  styleStack.Clear();
  styles.Clear();
  links.clear();
  imageCache.clear();
  ResetSettings();
}

BaseImage* HTMLDocument::FindImage(const std::string& key) const {
  auto it = imageCache.find(key);
  return it == imageCache.end() ? nullptr : it->second;
}

std::string HTMLDocument::KeyOf(const BaseImage* image) const {
  // The map is sorted by key, so finding an image means a linear scan.
  for (const auto& [key, i] : imageCache)
    if (i == image) return key;
  return {};
}

}  // namespace html
