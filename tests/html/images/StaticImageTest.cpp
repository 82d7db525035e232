// What every page image shares: the size a page gives, within bounds.
#include <gtest/gtest.h>

#include "ImageTools.h"
#include "html/BMPImage.h"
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

TEST(StaticImageTest, ASizeAfterTheBitmapExistsChangesNothing) {
  std::string path = ImageFolder() + "/sized-late.bmp";
  RunTool("/usr/bin/convert -size 12x8 xc:'#336699' -type TrueColor BMP3:'" + path + "'");
  std::vector<uint8_t> file = ReadBytes(path);
  BMPImage image(false);
  ASSERT_TRUE(image.Decode(nullptr, nullptr, file.data(), file.size()));
  image.SetSize(24, 16);
  EXPECT_EQ(image.GetWidth(), 12);
  EXPECT_EQ(image.GetHeight(), 8);
  // The bitmap drawn is still the one decoded at 12 x 8.
  Picture picture = ReadBitmap(image.Bitmap());
  EXPECT_EQ(picture.width, 12);
  EXPECT_EQ(picture.height, 8);
}

}  // namespace
}  // namespace html::test
