// JPEG page images against djpeg's decoding of the same files, made by cjpeg.
#include <gtest/gtest.h>

#include <set>

#include "ImageTools.h"
#include "html/JPEGDecoder.h"
#include "html/JPEGImage.h"
#include "html/JpegGlue.h"
#include "html/Picture.h"
#include "plat/display.h"

namespace html::test {
namespace {

// The source picture is made once and shared by the tests here. It stays in ImageFolder() as
// jpeg-source.ppm, which the CMYK case below reads by path. RunTool reads to the end of output and
// closes the pipe, so cjpeg has finished when the path is returned, but its failure is not
// reported: callers notice it by an empty file.
std::string MakeJPEG(const std::string& name, const std::string& options) {
  static const std::string source = MakePPM("jpeg-source", 101, 50);
  std::string path = ImageFolder() + "/" + name + ".jpg";
  RunTool("/usr/bin/cjpeg " + options + " -outfile '" + path + "' '" + source + "'");
  return path;
}

Picture Decoded(JPEGImage& image) { return ReadBitmap(image.Bitmap()); }

TEST(JPEGImageTest, DecodesLikeDjpeg) {
  // cjpeg's three kinds of file; djpeg -ppm of each is what a user's viewer shows.
  for (const char* options : {"-baseline -quality 85", "-progressive -quality 60", "-grayscale -quality 90"}) {
    SCOPED_TRACE(options);
    // The options hold blanks and dashes, so their hash serves as the file name and gives each
    // kind its own file.
    std::string path = MakeJPEG(std::string("c") + std::to_string(std::hash<std::string>{}(options)), options);
    std::vector<uint8_t> file = ReadBytes(path);
    ASSERT_GT(file.size(), 100u);
    // For a grayscale file djpeg writes PGM even with -ppm; ParsePNM spreads its one channel over
    // red, green and blue.
    Picture expected = ParsePNM(RunTool("/usr/bin/djpeg -ppm '" + path + "'"));
    ASSERT_EQ(expected.width, 101);
    JPEGImage image;
    ASSERT_TRUE(image.Decode(nullptr, nullptr, file.data(), file.size()));
    EXPECT_EQ(image.GetWidth(), 101);
    EXPECT_EQ(image.GetHeight(), 50);
    Picture got = Decoded(image);
    ASSERT_EQ(got.pixels.size(), expected.pixels.size());
    EXPECT_TRUE(got.pixels == expected.pixels);
  }
}

TEST(JPEGImageTest, APageGivenSizeScalesThePicture) {
  std::vector<uint8_t> file = ReadBytes(MakeJPEG("scaled", "-quality 85"));
  Picture natural = ParsePNM(RunTool("/usr/bin/djpeg -ppm '" + ImageFolder() + "/scaled.jpg'"));
  JPEGImage image;
  // The size must come before Decode: once a bitmap exists, SetSize changes nothing.
  image.SetSize(202, 100);
  ASSERT_TRUE(image.Decode(nullptr, nullptr, file.data(), file.size()));
  Picture got = Decoded(image);
  // These must hold before the loop indexes the pixels. Its odd steps reach both halves of a
  // doubled pixel: x = 5, y = 7 compares with column 2, row 3 of the natural picture.
  ASSERT_EQ(got.width, 202);
  ASSERT_EQ(got.height, 100);
  // Each pixel doubled both ways.
  for (int y = 0; y < 100; y += 7)
    for (int x = 0; x < 202; x += 5)
      EXPECT_EQ(got.pixels[y * 202 + x], natural.pixels[(y / 2) * 101 + x / 2]) << x << "," << y;
}

TEST(JPEGImageTest, OnAPaletteDisplayOnlyWebColoursAreUsed) {
  std::vector<uint8_t> file = ReadBytes(MakeJPEG("palette", "-quality 85"));
  plat::setVirtualDisplay({1024, 768, 8});
  JPEGImage image;
  bool ok = image.Decode(nullptr, nullptr, file.data(), file.size());
  Picture got = Decoded(image);
  // The depth is restored before the first assertion that can leave the test, so a failure does
  // not leave later tests on 8 bits.
  plat::setVirtualDisplay({1024, 768, 32});
  ASSERT_TRUE(ok);
  std::set<uint32_t> web;
  // Six levels per channel, 0 to 255 in steps of 51, make 216 colours: r = 1, g = 2, b = 3 gives
  // 0x336699.
  for (int r = 0; r < 6; ++r)
    for (int g = 0; g < 6; ++g)
      for (int b = 0; b < 6; ++b) web.insert((r * 51u << 16) | (g * 51u << 8) | b * 51u);
  std::set<uint32_t> used(got.pixels.begin(), got.pixels.end());
  // A picture of one flat web colour would pass the loop below, so a minimum variety is asked for
  // too.
  EXPECT_GT(used.size(), 10u);
  for (uint32_t c : used) EXPECT_TRUE(web.count(c)) << std::hex << c;
}

TEST(JPEGImageTest, BrokenDataFailsWithoutHarmAndCutDataStillDecodes) {
  // Baseline matters here: the search below looks for FFC0, while a progressive file marks its
  // frame with FFC2.
  std::vector<uint8_t> file = ReadBytes(MakeJPEG("cut", "-baseline -quality 85"));
  // Cut in the middle of the scan: libjpeg fills in the rest.
  std::vector<uint8_t> cut(file.begin(), file.begin() + file.size() / 2);
  JPEGImage image;
  EXPECT_TRUE(image.Decode(nullptr, nullptr, cut.data(), cut.size()));
  EXPECT_EQ(image.GetWidth(), 101);

  std::vector<uint8_t> garbage(500, 0x55);
  std::vector<uint8_t> headerOnly(file.begin(), file.begin() + 20);
  std::vector<uint8_t> hugeSize = file;
  // The start-of-frame's height and width fields (FFC0 length precision H W).
  for (size_t i = 0; i + 8 < hugeSize.size(); ++i)
    if (hugeSize[i] == 0xFF && hugeSize[i + 1] == 0xC0) {
      // Both sides become 0xF0F0 = 61680, within libjpeg's own limit per side but about 3.8
      // billion pixels together.
      hugeSize[i + 5] = hugeSize[i + 6] = hugeSize[i + 7] = hugeSize[i + 8] = 0xF0;
      break;
    }
  std::vector<uint8_t> cmyk = ReadBytes(ImageFolder() + "/cmyk.jpg");
  RunTool("/usr/bin/convert '" + ImageFolder() + "/jpeg-source.ppm' -colorspace CMYK '" + ImageFolder() + "/cmyk.jpg'");
  cmyk = ReadBytes(ImageFolder() + "/cmyk.jpg");
  // Without this, a failed convert would leave no bytes, and their refusal would say nothing about
  // CMYK.
  ASSERT_GT(cmyk.size(), 100u);
  for (const std::vector<uint8_t>* bad : {&garbage, &headerOnly, &hugeSize, &cmyk}) {
    JPEGImage refused;
    EXPECT_FALSE(refused.Decode(nullptr, nullptr, bad->data(), bad->size()));
    EXPECT_FALSE(refused.IsReady());
  }
  JPEGImage empty;
  EXPECT_FALSE(empty.Decode(nullptr, nullptr, file.data(), 0));
  // The same empty input that Decode answers with false makes DecodeJPEG throw, so direct callers
  // must catch.
  EXPECT_THROW(DecodeJPEG(file.data(), 0), JPEGException);
}

TEST(JPEGGlueTest, TheMemorySourceDeliversBlocksOf4096AndThenAnEndMarker) {
  std::vector<uint8_t> data(10000);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 13);
  jpeg_decompress_struct cinfo{};
  zev_error_mgr err;
  // The error manager goes in first, since jpeg_create_decompress reports through it and keeps it
  // while clearing the rest of the struct; the source can therefore only be attached afterwards.
  cinfo.err = jpeg_zev_error(&err.pub);
  jpeg_create_decompress(&cinfo);
  jpeg_buffer_src(&cinfo, data.data(), data.size());
  cinfo.src->init_source(&cinfo);
  std::vector<size_t> blocks;
  for (int i = 0; i < 3; ++i) {
    cinfo.src->fill_input_buffer(&cinfo);
    blocks.push_back(cinfo.src->bytes_in_buffer);
  }
  EXPECT_EQ(blocks, (std::vector<size_t>{4096, 4096, 1808}));
  EXPECT_EQ(cinfo.src->next_input_byte[0], data[8192]);
  // All 10000 bytes are delivered, so this call supplies a made-up FFD9 and counts one warning
  // instead of failing.
  cinfo.src->fill_input_buffer(&cinfo);
  ASSERT_EQ(cinfo.src->bytes_in_buffer, 2u);
  EXPECT_EQ(cinfo.src->next_input_byte[0], 0xFF);
  EXPECT_EQ(cinfo.src->next_input_byte[1], 0xD9);
  EXPECT_EQ(err.pub.num_warnings, 1);

  // A skip beyond what is buffered refills as often as needed.
  jpeg_buffer_src(&cinfo, data.data(), data.size());
  cinfo.src->init_source(&cinfo);
  // 5000 passes the first block of 4096 and goes 904 bytes into the second, which leaves 3192
  // buffered.
  cinfo.src->skip_input_data(&cinfo, 5000);
  EXPECT_EQ(cinfo.src->next_input_byte[0], data[5000]);
  EXPECT_EQ(cinfo.src->bytes_in_buffer, 8192u - 5000u);
  jpeg_destroy_decompress(&cinfo);
}

}  // namespace
}  // namespace html::test
