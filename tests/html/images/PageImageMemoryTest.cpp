// The images of one page share one bound on their decoded pixels: a decoder
// pays for its bitmaps before it makes them, an image the page cannot pay
// for stays undecoded, and an image that goes gives its pixels back.
#include <gtest/gtest.h>

#include "ImageTools.h"
#include "html/BMPImage.h"
#include "html/GIFImage.h"
#include "html/JPEGImage.h"
#include "html/PagePixelBudget.h"

namespace html::test {
namespace {

struct Kind {
  const char* name;
  std::string file;  // a 40 x 30 picture
  std::function<std::unique_ptr<StaticImage>()> make;
};

std::vector<Kind> Kinds() {
  const std::string source = MakePPM("budget-source", 40, 30);
  const std::string folder = ImageFolder();
  RunTool("/usr/bin/convert '" + source + "' -type TrueColor BMP3:'" + folder + "/budget.bmp'");
  RunTool("/usr/bin/cjpeg -outfile '" + folder + "/budget.jpg' '" + source + "'");
  RunTool("/usr/bin/convert '" + source + "' '" + folder + "/budget.gif'");
  return {
      {"bmp", folder + "/budget.bmp", [] { return std::make_unique<BMPImage>(false); }},
      {"jpeg", folder + "/budget.jpg", [] { return std::make_unique<JPEGImage>(); }},
      {"gif", folder + "/budget.gif", [] { return std::make_unique<GIFImage>(nullptr); }},
  };
}

TEST(PageImageMemory, ImagesOfOnePageShareOneBound) {
  for (const Kind& kind : Kinds()) {
    SCOPED_TRACE(kind.name);
    std::vector<uint8_t> file = ReadBytes(kind.file);
    ASSERT_GT(file.size(), 20u);
    // Room for 5000 pixels: two images of 50 x 40, not a third.
    PagePixelBudget budget(5000);
    auto decode = [&](int width, int height) {
      std::unique_ptr<StaticImage> image = kind.make();
      image->SetPixelBudget(&budget);
      image->SetSize(width, height);
      const bool decoded = image->Decode(nullptr, nullptr, file.data(), file.size());
      EXPECT_EQ(decoded, image->IsReady());
      return image;
    };
    auto first = decode(50, 40);
    auto second = decode(50, 40);
    EXPECT_TRUE(first->IsReady());
    EXPECT_TRUE(second->IsReady());
    EXPECT_EQ(budget.Used(), 4000u);
    auto third = decode(50, 40);
    EXPECT_FALSE(third->IsReady());
    // A refused image keeps the size the page gave it: its place stays empty.
    EXPECT_EQ(third->GetWidth(), 50);
    EXPECT_EQ(budget.Used(), 4000u);
    // Its own size (40 x 30, 1200 pixels) fits what is left... once one goes.
    auto small = decode(0, 0);
    EXPECT_FALSE(small->IsReady());
    first.reset();
    EXPECT_EQ(budget.Used(), 2000u);
    small = decode(0, 0);
    EXPECT_TRUE(small->IsReady());
    EXPECT_EQ(budget.Used(), 3200u);
    // Decoding again pays once, not twice.
    ASSERT_TRUE(small->Decode(nullptr, nullptr, file.data(), file.size()));
    EXPECT_EQ(budget.Used(), 3200u);
    // Bytes that fail to decode hold nothing.
    EXPECT_FALSE(small->Decode(nullptr, nullptr, file.data(), 10));
    EXPECT_EQ(budget.Used(), 2000u);
  }
}

TEST(PageImageMemory, EveryFrameOfAnAnimationIsPaidFor) {
  const std::string path = ImageFolder() + "/budget-frames.gif";
  RunTool("/usr/bin/convert -size 20x10 xc:red xc:lime xc:blue -set delay 10 '" + path + "'");
  std::vector<uint8_t> file = ReadBytes(path);
  // Three frames of 200 pixels; room for two.
  PagePixelBudget budget(500);
  GIFImage image(nullptr);
  image.SetPixelBudget(&budget);
  ASSERT_TRUE(image.Decode(nullptr, nullptr, file.data(), file.size()));
  // Frames past the bound are left out, as for the bound of one animation.
  EXPECT_EQ(image.Frames().size(), 2u);
  EXPECT_EQ(budget.Used(), 400u);
}

}  // namespace
}  // namespace html::test
