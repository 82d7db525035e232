// What every page image shares: the size a page gives, within bounds.
#include <gtest/gtest.h>

#include "html/ImageLimits.h"
#include "html/JPEGImage.h"

namespace html::test {
namespace {

TEST(StaticImageTest, PageGivenSizesAreTakenOnlyWhenSensibleAndAreBounded) {
  struct Case {
    int width, height;
    int gotWidth, gotHeight;
  } cases[] = {
      {202, 100, 202, 100},
      {-5, 40, 0, 0},  // a negative side leaves the picture's own size
      {40, 0, 0, 0},
      {1000000, 20, kMaxImageSide, 20},
      // Within the pixel bound, halved until it fits.
      {16384, 16384, 4096, 4096},
  };
  for (const Case& c : cases) {
    JPEGImage image;
    image.SetSize(c.width, c.height);
    EXPECT_EQ(image.GetWidth(), c.gotWidth) << c.width << "x" << c.height;
    EXPECT_EQ(image.GetHeight(), c.gotHeight) << c.width << "x" << c.height;
    EXPECT_LE(static_cast<uint64_t>(image.GetWidth()) * image.GetHeight(), kMaxImagePixels);
  }
}

}  // namespace
}  // namespace html::test
