// BMP files of each depth and header made by ImageMagick decode to the pixels
// ImageMagick itself reports; damaged files are refused without reading out of
// bounds (the test build runs under AddressSanitizer).
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "plat/bmp.h"

namespace plat {
namespace {

// Falls back to the current directory when ZEV_BINARY_DIR is unset. Helpers call this repeatedly,
// which works because create_directories accepts a folder that already exists.
std::string folder() {
  const char* b = std::getenv("ZEV_BINARY_DIR");
  // One folder per process: ctest runs the cases in parallel and each makes
  // its own fixtures.
  std::string f = std::string(b ? b : ".") + "/test-output/plat_bmp/" + std::to_string(getpid());
  std::filesystem::create_directories(f);
  return f;
}

// A file that cannot be opened gives an empty vector, not an error, so callers check the size
// before indexing into the result.
std::vector<uint8_t> readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void writeFile(const std::string& path, const std::vector<uint8_t>& data) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data.data()), data.size());
}

// Collects what a shell command prints on standard output. The exit status is dropped and a failed
// popen gives an empty vector, so a failed convert shows up later as a missing or short result.
std::vector<uint8_t> run(const std::string& command) {
  std::vector<uint8_t> out;
  if (FILE* p = popen(command.c_str(), "r")) {
    uint8_t buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) out.insert(out.end(), buffer, buffer + n);
    pclose(p);
  }
  return out;
}

// A PPM of w x h pixels with `colours` distinct colours.
std::string makeSource(const std::string& name, int w, int h, int colours) {
  std::string path = folder() + "/" + name + ".ppm";
  std::string head = "P6\n" + std::to_string(w) + " " + std::to_string(h) + "\n255\n";
  std::vector<uint8_t> data(head.begin(), head.end());
  for (int i = 0; i < w * h; ++i) {
    // The step of 7 shares no factor with 2, 12 or 40, so the 54 pixels of a 9 x 6 picture use
    // every colour. With 40 colours, pixel 6 gets k = 42 % 40 = 2, which is red 2 * 255 / 39 = 13,
    // green 194 and blue 193.
    int k = (i * 7) % colours;
    // Red alone keeps the colours distinct, rising from 0 to 255 with k. The max avoids a division
    // by zero for a single colour.
    data.push_back(static_cast<uint8_t>(k * 255 / std::max(1, colours - 1)));
    data.push_back(static_cast<uint8_t>((k * 97) & 0xFF));
    data.push_back(static_cast<uint8_t>(255 - (k * 31 & 0xFF)));
  }
  writeFile(path, data);
  return path;
}

// ImageMagick's own reading of a file, as 0xAARRGGBB.
std::vector<uint32_t> imagemagickPixels(const std::string& bmp) {
  // The rgba: format is bare R, G, B, A bytes, top row first, with no header to skip.
  std::vector<uint8_t> raw = run("/usr/bin/convert '" + bmp + "' -depth 8 rgba:-");
  std::vector<uint32_t> px;
  for (size_t i = 0; i + 3 < raw.size(); i += 4)
    px.push_back((uint32_t{raw[i + 3]} << 24) | (uint32_t{raw[i]} << 16) | (uint32_t{raw[i + 1]} << 8) | raw[i + 2]);
  return px;
}

// Reads a little-endian field; the caller makes sure that o + 3 is inside the data. The top byte
// is widened first because a value of 128 or more shifted by 24 would not fit an int.
uint32_t u32(const std::vector<uint8_t>& d, size_t o) {
  return d[o] | (d[o + 1] << 8) | (d[o + 2] << 16) | (uint32_t{d[o + 3]} << 24);
}
// Overwrites four bytes in place, low byte first, and does not grow the vector.
void put32(std::vector<uint8_t>& d, size_t o, uint32_t v) {
  for (int i = 0; i < 4; ++i) d[o + i] = static_cast<uint8_t>(v >> (8 * i));
}

// One fixture and what it must turn out to be: headerSize is checked against the file ImageMagick
// wrote, bpp against the decoded image, and compression decides whether a cut file has to be
// refused.
struct MadeCase {
  const char* name;
  int colours;     // of the source picture
  const char* args;  // ImageMagick output options and format
  int headerSize;
  int bpp;
  uint32_t compression;
};

class ImageMagickFiles : public ::testing::TestWithParam<MadeCase> {
 public:
  // Static, so that tests outside the parameterised suite can make fixtures with it too.
  static std::string make(const MadeCase& c) {
    // Nine pixels make rows that need padding: 27 bytes become 28 at 24 bits, and 9 bits become 4
    // bytes at one bit. The source is named by its colour count, so cases with the same count
    // share its contents.
    std::string source = makeSource(std::string("src") + std::to_string(c.colours), 9, 6, c.colours);
    std::string out = folder() + "/" + c.name + ".bmp";
    std::string format = c.args;
    // Splits at the last space: "-type Palette BMP3" gives the options "-type Palette " and the
    // coder "BMP3", which goes before the file name. Without a space, rfind returns npos, npos + 1
    // wraps to 0, and the whole string is the coder.
    std::string prefix = format.substr(0, format.rfind(' ') + 1);
    std::string coder = format.substr(format.rfind(' ') + 1);
    run("/usr/bin/convert '" + source + "' " + prefix + coder + ":'" + out + "'");
    return out;
  }
};

TEST_P(ImageMagickFiles, DecodeToThePixelsImageMagickReports) {
  const MadeCase& c = GetParam();
  std::string path = make(c);
  std::vector<uint8_t> file = readFile(path);
  // 54 is the 14-byte file header plus a 40-byte info header. The check has to come before the
  // header size is read at offset 14.
  ASSERT_GT(file.size(), 54u) << "convert made no file for " << c.name;
  EXPECT_EQ(u32(file, 14), static_cast<uint32_t>(c.headerSize)) << "the fixture has the header it is meant to test";
  BmpDecodeResult r = decodeBmp(file.data(), file.size());
  ASSERT_TRUE(r.ok()) << c.name << " error " << static_cast<int>(r.error);
  EXPECT_EQ(r.image.bitsPerPixel, c.bpp);
  std::vector<uint32_t> expected = imagemagickPixels(path);
  ASSERT_EQ(expected.size(), r.image.pixels.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    uint32_t want = expected[i], got = r.image.pixels[i];
    // An image without alpha must decode as opaque, so the expected alpha is forced to 0xFF and
    // the comparison is about colour.
    if (!r.image.hasAlpha) want |= 0xFF000000u;
    ASSERT_EQ(got, want) << c.name << " pixel " << i % 9 << "," << i / 9;
  }
}

TEST_P(ImageMagickFiles, EveryTruncationIsSafeAndUncompressedOnesAreRefused) {
  const MadeCase& c = GetParam();
  std::vector<uint8_t> file = readFile(make(c));
  ASSERT_FALSE(file.empty());
  for (size_t n = 0; n < file.size(); ++n) {
    // An exact-size copy, so reading past n is caught.
    std::vector<uint8_t> prefix(file.begin(), file.begin() + static_cast<long>(n));
    BmpDecodeResult r = decodeBmp(prefix.data(), prefix.size());
    // A cut RLE stream may still decode, since a missing end marker is accepted, so for RLE8 the
    // call itself is the test. Uncompressed rows have a fixed length, and losing even the last
    // byte must be an error.
    if (c.compression != BI_RLE8) {
      EXPECT_FALSE(r.ok()) << c.name << " cut at " << n;
    }
  }
}

// Header sizes 12, 40 and 124 are the core, info and V5 headers. The colour counts steer the
// depth: 2 fit one bit, 12 fit four bits, 40 need eight. The names become test names, so they keep
// to letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Depths, ImageMagickFiles,
    ::testing::Values(MadeCase{"bmp3_1bit", 2, "-type Palette BMP3", 40, 1, BI_RGB},
                      MadeCase{"bmp3_4bit", 12, "-type Palette BMP3", 40, 4, BI_RGB},
                      MadeCase{"bmp3_8bit", 40, "-type Palette -compress None BMP3", 40, 8, BI_RGB},
                      MadeCase{"bmp3_rle8", 40, "-type Palette -compress RLE BMP3", 40, 8, BI_RLE8},
                      MadeCase{"bmp3_24bit", 40, "-type TrueColor BMP3", 40, 24, BI_RGB},
                      MadeCase{"core_8bit", 40, "-type Palette BMP2", 12, 8, BI_RGB},
                      MadeCase{"v5_24bit", 40, "-type TrueColor BMP", 124, 24, BI_RGB},
                      MadeCase{"v5_565", 40, "-define bmp:subtype=RGB565 BMP", 124, 16, BI_BITFIELDS},
                      MadeCase{"v5_555", 40, "-define bmp:subtype=RGB555 BMP", 124, 16, BI_BITFIELDS},
                      MadeCase{"v5_argb", 40, "-alpha on -channel A -evaluate set 50% +channel -define bmp:subtype=ARGB8888 BMP",
                               124, 32, BI_BITFIELDS}),
    [](const auto& info) { return std::string(info.param.name); });

// A V5 file cut down to a V4 header (same fields, 16 bytes shorter).
TEST(DerivedFiles, V4HeaderAndTopDownRows) {
  MadeCase v5{"v5_for_v4", 40, "-define bmp:subtype=RGB565 BMP", 124, 16, BI_BITFIELDS};
  std::string path = ImageMagickFiles::make(v5);
  std::vector<uint8_t> file = readFile(path);
  // 138 is 14 + 124, the end of the V5 header, so both slices below stay inside the file.
  ASSERT_GT(file.size(), 138u);
  std::vector<uint32_t> expected = imagemagickPixels(path);
  std::vector<uint8_t> v4(file.begin(), file.begin() + 14 + 108);
  v4.insert(v4.end(), file.begin() + 14 + 124, file.end());
  put32(v4, 14, 108);
  // The pixels moved 16 bytes towards the start with the shorter header, so an offset of 138 would
  // become 122.
  put32(v4, 10, u32(file, 10) - 16);
  put32(v4, 2, static_cast<uint32_t>(v4.size()));
  BmpDecodeResult r = decodeBmp(v4.data(), v4.size());
  ASSERT_TRUE(r.ok());
  for (size_t i = 0; i < expected.size(); ++i) ASSERT_EQ(r.image.pixels[i], expected[i] | 0xFF000000u) << i;

  // Top-down: the rows reversed and the height negated.
  MadeCase plain{"bmp3_for_topdown", 40, "-type TrueColor BMP3", 40, 24, BI_RGB};
  std::string p2 = ImageMagickFiles::make(plain);
  std::vector<uint8_t> f2 = readFile(p2);
  std::vector<uint32_t> e2 = imagemagickPixels(p2);
  int32_t height = static_cast<int32_t>(u32(f2, 22));
  // Rows are padded to four bytes: 9 pixels of 3 bytes take 28, not 27.
  size_t stride = static_cast<size_t>(dibStride(static_cast<LONG>(u32(f2, 18)), 24));
  size_t off = u32(f2, 10);
  std::vector<uint8_t> top = f2;
  // Of six rows, row 0 receives row 5 and so on. Copying from the untouched f2 keeps a row from
  // being read after it was overwritten.
  for (int32_t y = 0; y < height; ++y)
    std::memcpy(&top[off + stride * y], &f2[off + stride * (height - 1 - y)], stride);
  // A negative height marks top-down rows; -6 is stored as 0xFFFFFFFA. Rows and sign change
  // together, so the picture, and with it e2, stays the same.
  put32(top, 22, static_cast<uint32_t>(-height));
  r = decodeBmp(top.data(), top.size());
  ASSERT_TRUE(r.ok());
  EXPECT_TRUE(r.image.topDown);
  for (size_t i = 0; i < e2.size(); ++i) ASSERT_EQ(r.image.pixels[i], e2[i] | 0xFF000000u) << i;
}

// A hand-made RLE4 file: 4 x 2, palette of 3 colours.
std::vector<uint8_t> rle4File(const std::vector<uint8_t>& data) {
  std::vector<uint8_t> f(14 + 40 + 16, 0);
  f[0] = 'B';
  f[1] = 'M';
  put32(f, 10, static_cast<uint32_t>(f.size()));
  put32(f, 14, 40);
  put32(f, 18, 4);
  put32(f, 22, 2);
  f[26] = 1;
  f[28] = 4;
  put32(f, 30, BI_RLE4);
  put32(f, 46, 3);
  // Entries are stored blue, green, red, reserved, so 0, 0, 255, 0 is red.
  const uint8_t pal[12] = {0, 0, 0, 0, 0, 0, 255, 0, 255, 0, 0, 0};  // black, red, blue
  std::memcpy(&f[54], pal, 12);
  // Three entries of four bytes put the data at 14 + 40 + 12 = 66, and the offset field has to say
  // the same.
  f.resize(14 + 40 + 12);
  put32(f, 10, static_cast<uint32_t>(f.size()));
  f.insert(f.end(), data.begin(), data.end());
  put32(f, 2, static_cast<uint32_t>(f.size()));
  return f;
}

TEST(Rle, FourBitRunsAbsoluteRunsAndEndMarkers) {
  // Bottom row: a run of 4 alternating 1,2; top row: absolute 2,1,0 then end of bitmap.
  auto f = rle4File({4, 0x12, 0, 0, 0, 3, 0x21, 0x00, 0, 1});
  BmpDecodeResult r = decodeBmp(f.data(), f.size());
  ASSERT_TRUE(r.ok()) << static_cast<int>(r.error);
  // Indices come top row first although the stream starts at the bottom. The absolute run sets
  // three pixels, and the fourth keeps index 0.
  EXPECT_EQ(r.image.indices, (std::vector<uint8_t>{2, 1, 0, 0, 1, 2, 1, 2}));
  EXPECT_EQ(r.image.pixels[0], 0xFF0000FFu);
  EXPECT_EQ(r.image.pixels[1], 0xFFFF0000u);
}

// A stream that breaks off inside a code is refused: an absolute run of 8 needs 4 bytes and has
// one. A stream that merely overruns the picture or stops between codes decodes, as with 200
// pixels in a row of 4.
TEST(Rle, DamagedStreamsAreRefusedOrBounded) {
  struct Case {
    const char* what;
    std::vector<uint8_t> data;
    bool ok;
  } cases[] = {
      {"absolute run cut off", {0, 8, 0x12}, false},
      {"delta cut off", {0, 2, 1}, false},
      {"run longer than the row is cut at the edge", {200, 0x11, 0, 1}, true},
      {"delta past the image ends it", {0, 2, 0, 9, 4, 0x11}, true},
      {"no end marker", {4, 0x11}, true},
      {"odd trailing byte", {4, 0x11, 7}, false},
  };
  for (const auto& c : cases) {
    auto f = rle4File(c.data);
    EXPECT_EQ(decodeBmp(f.data(), f.size()).ok(), c.ok) << c.what;
  }
}

std::vector<uint8_t> small8bit() {
  // 2 x 2, 8 bits, 2 colours, bottom-up.
  std::vector<uint8_t> f(14 + 40 + 8 + 8, 0);
  f[0] = 'B';
  f[1] = 'M';
  put32(f, 2, static_cast<uint32_t>(f.size()));
  put32(f, 10, 14 + 40 + 8);
  put32(f, 14, 40);
  put32(f, 18, 2);
  put32(f, 22, 2);
  f[26] = 1;
  f[28] = 8;
  put32(f, 46, 2);
  f[54 + 4] = f[54 + 5] = f[54 + 6] = 255;
  // The first row stored is the bottom one, so these two bytes become pixels[2] and pixels[3].
  f[62] = 1;
  f[63] = 5;  // an index beyond the palette
  return f;
}

TEST(Damaged, HeadersThatDoNotFitAreRefused) {
  auto good = small8bit();
  BmpDecodeResult ok = decodeBmp(good.data(), good.size());
  ASSERT_TRUE(ok.ok());
  EXPECT_EQ(ok.image.pixels[2], 0xFFFFFFFFu);  // bottom-left: index 1, white
  EXPECT_EQ(ok.image.pixels[3], 0xFF000000u) << "an index beyond the palette reads as black";
  struct Case {
    const char* what;
    size_t offset;
    uint32_t value;
    int width;  // bytes written
    BmpError error;
  } cases[] = {
      {"signature", 0, 'X', 1, BmpError::BadSignature},
      {"header size 0", 14, 0, 4, BmpError::BadHeader},
      {"header size 64", 14, 64, 4, BmpError::Unsupported},
      {"header larger than the file", 14, 124, 4, BmpError::Truncated},
      {"zero width", 18, 0, 4, BmpError::BadHeader},
      {"huge width", 18, 0x7FFFFFFF, 4, BmpError::TooLarge},
      {"huge negative height", 22, 0x80000000u, 4, BmpError::TooLarge},
      {"two planes", 26, 2, 2, BmpError::BadHeader},
      {"seven bits", 28, 7, 2, BmpError::Unsupported},
      {"compression 4", 30, 4, 4, BmpError::Unsupported},
      {"RLE8 on 24 bits", 28, 24, 2, BmpError::Unsupported},
      {"pixel offset past the end", 10, 0xFFFFFFF0u, 4, BmpError::Truncated},
      {"pixels start too late", 10, 14 + 40 + 8 + 4, 4, BmpError::Truncated},
  };
  // Each case damages one field of a fresh copy, so one error cannot hide another. A pixel offset
  // of 66, for instance, leaves 4 of the 8 bytes that the rows need.
  for (const Case& c : cases) {
    auto f = good;
    for (int i = 0; i < c.width; ++i) f[c.offset + i] = static_cast<uint8_t>(c.value >> (8 * i));
    // This case needs a second field changed and is found by its text, so renaming it in the table
    // would drop the patch.
    if (std::string(c.what) == "RLE8 on 24 bits") put32(f, 30, BI_RLE8);
    EXPECT_EQ(decodeBmp(f.data(), f.size()).error, c.error) << c.what;
  }
  auto manyColours = good;
  put32(manyColours, 46, 100000);  // more colours than the depth allows: the table is 256 entries
  // 256 entries of 4 bytes are 1024 bytes, far beyond this 70-byte file.
  EXPECT_EQ(decodeBmp(manyColours.data(), manyColours.size()).error, BmpError::Truncated);
  EXPECT_EQ(decodeBmp(nullptr, 0).error, BmpError::Truncated);
}

TEST(Damaged, RandomCorruptionNeverReadsOutside) {
  MadeCase c{"corrupt_base", 40, "-type Palette -compress RLE BMP3", 40, 8, BI_RLE8};
  std::vector<uint8_t> base = readFile(ImageMagickFiles::make(c));
  ASSERT_FALSE(base.empty());
  // The fixed seed makes the same sequence of damage on every run, so a failing round can be
  // repeated.
  uint32_t seed = 12345;
  for (int round = 0; round < 3000; ++round) {
    std::vector<uint8_t> f = base;
    for (int k = 0; k < 1 + round % 4; ++k) {
      seed = seed * 1103515245 + 12345;
      f[(seed >> 8) % f.size()] = static_cast<uint8_t>(seed >> 24);
    }
    // Cuts 0 to 7 bytes off the end, so damaged fields meet a short file as well. The decoder may
    // accept or refuse the result; the test is that it returns without a sanitizer report.
    f.resize(f.size() - (seed >> 4) % 8);
    (void)decodeBmp(f.data(), f.size());
  }
}

TEST(LoadImage, PresetSizeScalesAndZeroKeepsTheFileSize) {
  MadeCase c{"load_8bit", 40, "-type Palette -compress None BMP3", 40, 8, BI_RGB};
  std::string path = ImageMagickFiles::make(c);
  HBITMAP own = loadImage(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION);
  ASSERT_NE(own, nullptr);
  BITMAP b;
  getObject(own, &b);
  EXPECT_EQ(b.bmWidth, 9);
  EXPECT_EQ(b.bmHeight, 6);
  EXPECT_EQ(b.bmBitsPixel, 8);
  HBITMAP scaled = loadImage(nullptr, path.c_str(), IMAGE_BITMAP, 18, 3, LR_LOADFROMFILE | LR_CREATEDIBSECTION);
  ASSERT_NE(scaled, nullptr);
  getObject(scaled, &b);
  EXPECT_EQ(b.bmWidth, 18);
  EXPECT_EQ(b.bmHeight, 3);
  // The scaled picture's pixels are the file's, nearest.
  std::vector<uint32_t> expected = imagemagickPixels(path);
  HDC dc = createCompatibleDC(nullptr);
  HGDIOBJ old = selectObject(dc, static_cast<HGDIOBJ>(scaled));
  // Row 2, column 1 of the 9-wide source, which is index 19.
  uint32_t source = expected[2 * 9 + 1];  // (3, 1) comes from (3 * 9 / 18, 1 * 6 / 3)
  EXPECT_EQ(getPixel(dc, 3, 1),
            rgb(static_cast<BYTE>(source >> 16), static_cast<BYTE>(source >> 8), static_cast<BYTE>(source)));
  // As in GDI, the bitmap is selected out of the device context before either is deleted.
  selectObject(dc, old);
  deleteDC(dc);
  deleteObject(own);
  deleteObject(scaled);
  EXPECT_EQ(loadImage(nullptr, "/nonexistent.bmp", IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE), nullptr);
  EXPECT_EQ(loadImage(nullptr, path.c_str(), IMAGE_BITMAP, 16000, 16000, LR_LOADFROMFILE), nullptr)
      << "a preset size from a page is bounded";
}

}  // namespace
}  // namespace plat
