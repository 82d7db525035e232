// BMP page images: files of every depth written by ImageMagick, decoded to
// the pixels convert reads from them; the transparent variant.
#include <gtest/gtest.h>

#include "ImageTools.h"
#include "html/BMPImage.h"

namespace html::test {
namespace {

// Decodes bitmaps written at test time by ImageMagick and compares the result with convert's own
// reading or with the shapes that were drawn. The transparent variant takes its key colour from
// the picture and yields two bitmaps: a mask that is white where the page shows through, and a
// picture that is black there. Truncated files must fail and leave the image not ready.
TEST(BMPImageTest, EveryDepthDecodesToWhatConvertReads) {
  // An odd width makes row padding matter: at 24 bits, 37 pixels take 111 bytes and are stored as
  // 112.
  std::string source = MakePPM("bmp-source", 37, 21);
  for (const char* options : {"-type Palette -colors 2 BMP3", "-type Palette -colors 16 BMP3",
                              "-type Palette -compress RLE BMP3", "-define bmp:subtype=RGB565 BMP",
                              "-type TrueColor BMP3", "-define bmp:subtype=ARGB8888 BMP"}) {
    SCOPED_TRACE(options);
    std::string format = options;
    // Hashing the options gives each variant its own file name without spaces or equals signs.
    std::string path = ImageFolder() + "/" + std::to_string(std::hash<std::string>{}(format)) + ".bmp";
    // The last word names the output format, the rest are options: "-type TrueColor BMP3" splits
    // into "-type TrueColor " and "BMP3".
    std::string coder = format.substr(format.rfind(' ') + 1);
    RunTool("/usr/bin/convert '" + source + "' " + format.substr(0, format.rfind(' ') + 1) + coder + ":'" + path + "'");
    std::vector<uint8_t> file = ReadBytes(path);
    ASSERT_GT(file.size(), 54u);
    std::vector<RGBAFrame> expected = ConvertFrames(path, "", 37, 21);
    ASSERT_EQ(expected.size(), 1u);
    BMPImage image(false);
    ASSERT_TRUE(image.Decode(nullptr, nullptr, file.data(), file.size()));
    EXPECT_EQ(image.GetWidth(), 37);
    EXPECT_EQ(image.GetHeight(), 21);
    EXPECT_TRUE(ReadBitmap(image.Bitmap()).pixels == expected[0].rgb);
  }
}

TEST(BMPImageTest, TransparentImagesSeeThroughTheTopLeftColour) {
  std::string path = ImageFolder() + "/magenta.bmp";
  // A magenta frame round a blue square, with one more magenta pixel inside.
  RunTool("/usr/bin/convert -size 12x8 xc:'#FF00FF' -fill '#0000FF' -draw 'rectangle 3,2 8,5' -fill '#FF00FF' "
          "-draw 'point 5,3' -type TrueColor BMP3:'" + path + "'");
  std::vector<uint8_t> file = ReadBytes(path);
  BMPImage image(true);
  // Set before decoding, the size doubles the 12 x 8 file, so each source pixel covers 2 x 2
  // output pixels and x / 2, y / 2 leads back to it.
  image.SetSize(24, 16);
  ASSERT_TRUE(image.Decode(nullptr, nullptr, file.data(), file.size()));
  Picture mask = ReadBitmap(image.Mask());
  Picture picture = ReadBitmap(image.Bitmap());
  ASSERT_EQ(mask.width, 24);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 24; ++x) {
      int sx = x / 2, sy = y / 2;
      // The pixel at 5,3 lies inside the square, so keying has to work by colour and not only from
      // the border inwards.
      bool blue = sx >= 3 && sx <= 8 && sy >= 2 && sy <= 5 && !(sx == 5 && sy == 3);
      EXPECT_EQ(mask.pixels[y * 24 + x], blue ? 0u : 0xFFFFFFu) << x << "," << y;
      EXPECT_EQ(picture.pixels[y * 24 + x], blue ? 0x0000FFu : 0u) << x << "," << y;
    }
}

TEST(BMPImageTest, TheKeyIsTheTopLeftPixelNotTheFirstOneStored) {
  // Rows are stored bottom first: the first pixel of the file is the
  // bottom-left one (magenta here), the top-left one is green.
  std::string path = ImageFolder() + "/corners.bmp";
  RunTool("/usr/bin/convert -size 6x4 xc:'#0000FF' -fill '#00FF00' -draw 'point 0,0' -draw 'point 4,2' "
          "-fill '#FF00FF' -draw 'point 0,3' -draw 'point 5,0' -type TrueColor BMP3:'" + path + "'");
  std::vector<uint8_t> file = ReadBytes(path);
  BMPImage image(true);
  ASSERT_TRUE(image.Decode(nullptr, nullptr, file.data(), file.size()));
  Picture mask = ReadBitmap(image.Mask());
  ASSERT_EQ(mask.width, 6);
  ASSERT_EQ(mask.height, 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 6; ++x) {
      // A key taken from the first stored pixel would mark the magenta points 0,3 and 5,0 instead
      // of these two.
      const bool green = (x == 0 && y == 0) || (x == 4 && y == 2);
      EXPECT_EQ(mask.pixels[y * 6 + x], green ? 0xFFFFFFu : 0u) << x << "," << y;
    }
}

TEST(BMPImageTest, HostileFilesAreRefused) {
  std::string path = ImageFolder() + "/small.bmp";
  RunTool("/usr/bin/convert -size 4x4 xc:red -type TrueColor BMP3:'" + path + "'");
  std::vector<uint8_t> file = ReadBytes(path);
  // The cuts leave nothing, part of the file header, 54 bytes, and all but the last byte.
  for (size_t n : {size_t{0}, size_t{10}, size_t{54}, file.size() - 1}) {
    BMPImage image(true);
    EXPECT_FALSE(image.Decode(nullptr, nullptr, file.data(), n)) << n;
    EXPECT_FALSE(image.IsReady());
  }
}

}  // namespace
}  // namespace html::test
