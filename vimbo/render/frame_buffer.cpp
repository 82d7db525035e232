/*
 * Creates and destroys the DIB section that serves as the drawing surface, and picks its pixel
 * format by timing blits. Create compares the current screen depth with the one held in a
 * process-wide choice, and reruns the timing when they differ. It then builds a bitmap header from
 * the chosen format, adds the shared palette's colours for palette formats, and allocates the
 * pixels. Target passes the result on to the rasterizer. Since the choice is shared by all frame
 * buffers, a change made through one affects the next Create of the others.
 */
#include "vimbo/render/frame_buffer.h"

#include <cstdlib>
#include <vector>

#include "plat/clock.h"
#include "vimbo/render/shared_palette.h"

namespace vimbo {
namespace {

// A depth of 0 means that no format has been chosen yet, which makes the first Create run the
// test.
struct FormatChoice {
  int depth = 0;
  int format = kFormat32;
  bool bottomUp = true;
  int testRuns = 0;
};

FormatChoice& Choice() {
  static FormatChoice choice;
  return choice;
}

int DefaultFormat(int depth) {
  switch (depth) {
    case 1:
      return kFormat1Bit;
    case 2:
      return kFormat2Bit;
    case 4:
      return kFormat4Bit;
    case 16:
      return kFormat555;
    case 24:
      return kFormat24;
    case 32:
      return kFormat32;
    default:
      return kFormat8Bit;
  }
}

void FillHeader(plat::BITMAPINFO& info, int format, int32_t width, int32_t height, bool bottomUp) {
  info = plat::BITMAPINFO{};
  plat::BITMAPINFOHEADER& h = info.bmiHeader;
  h.biSize = 40;
  h.biWidth = width;
  // A positive height in a DIB header means the bottom row comes first in memory, and a negative
  // one means the top row does.
  h.biHeight = bottomUp ? height : -height;
  h.biPlanes = 1;
  h.biBitCount = static_cast<plat::WORD>(BitsPerPixel(format));
  h.biCompression = plat::BI_RGB;
  h.biSizeImage = static_cast<plat::DWORD>(FormatStride(format, width) * height);
  if (format == kFormat565) {
    h.biCompression = plat::BI_BITFIELDS;
    // With BI_BITFIELDS the colour table starts with three 32-bit masks for red, green and blue.
    // They are stored byte by byte through the RGBQUAD fields, low byte first: 0x07E0 becomes
    // rgbBlue 0xE0 and rgbGreen 0x07.
    const uint32_t masks[3] = {0xF800, 0x07E0, 0x001F};
    static_assert(sizeof(plat::RGBQUAD) == 4);
    for (int i = 0; i < 3; ++i) {
      plat::RGBQUAD& q = info.bmiColors[i];
      q.rgbBlue = masks[i] & 0xFF;
      q.rgbGreen = (masks[i] >> 8) & 0xFF;
      q.rgbRed = (masks[i] >> 16) & 0xFF;
      q.rgbReserved = (masks[i] >> 24) & 0xFF;
    }
  }
  // Relies on the palette formats being numbered up to kFormat8Bit, with the direct colour formats
  // above it.
  if (format <= kFormat8Bit) {
    // Test images of palette formats: even entries black, odd entries white.
    int colours = 1 << BitsPerPixel(format);
    h.biClrUsed = static_cast<plat::DWORD>(colours);
    for (int i = 0; i < colours; ++i) {
      uint8_t v = (i & 1) ? 255 : 0;
      info.bmiColors[i] = plat::RGBQUAD{v, v, v, 0};
    }
  }
}

// Times the candidates once per screen depth and keeps the fastest.
void RunFormatTest(plat::HDC dc, int depth) {
  FormatChoice& choice = Choice();
  ++choice.testRuns;
  // The default stands if no blit succeeds or none beats the starting best.
  choice.format = DefaultFormat(depth);
  choice.bottomUp = true;
  // Times are microseconds, so the starting best of 0x7FF0 (about 33 ms)
  // means the same whatever the counter's rate.
  int64_t best = 0x7FF0;
  plat::HBITMAP test = plat::createCompatibleBitmap(dc, 200, 200);
  plat::HGDIOBJ old = test ? plat::selectObject(dc, static_cast<plat::HGDIOBJ>(test)) : nullptr;
  // 80000 entries of 2 bytes are 160000 bytes, exactly 200 x 200 pixels at 32 bits, so the image
  // is large enough for the narrower formats too.
  std::vector<uint16_t> image(80000);
  for (size_t i = 0; i < image.size(); ++i) image[i] = static_cast<uint16_t>(80000 - 1 - i);
  auto run = [&](int format, bool bottomUp) {
    plat::BITMAPINFO info;
    FillHeader(info, format, 200, 200, bottomUp);
    info.bmiHeader.biSizeImage = 0;
    // GDI may batch calls. Flushing before the first reading keeps earlier work out of the time,
    // and flushing again after the blit makes sure its own work is counted.
    plat::gdiFlush();
    int64_t before = plat::performanceCounter();
    int rows = plat::setDIBitsToDevice(dc, 0, 0, 200, 200, 0, 0, 0, 200, image.data(), &info, plat::DIB_RGB_COLORS);
    plat::gdiFlush();
    int64_t after = plat::performanceCounter();
    if (rows <= 0) return;  // a failed blit only drops this test
    // Multiplying before dividing keeps the precision: 25000 ticks at 10 MHz give 2500
    // microseconds.
    int64_t micros = std::llabs(after - before) * 1000000 / plat::performanceFrequency();
    // The comparison is strict, so on a tie the candidate that ran earlier is kept.
    if (micros < best) {
      best = micros;
      choice.format = format;
      choice.bottomUp = bottomUp;
    }
  };
  if (depth == 16) {
    // The first candidate runs twice and its better time counts, so a slow first call does not
    // decide against it.
    run(kFormat555, true);
    run(kFormat555, true);
    run(kFormat555, false);
    run(kFormat565, true);
    run(kFormat565, false);
    // 24-bit is tried only while the best time is still above 0x7000, that is 28672 microseconds.
    if (best > 0x7000) run(kFormat24, true);
    run(kFormat565, false);
  } else if (depth == 24) {
    run(kFormat24, true);
    run(kFormat24, true);
    run(kFormat24, false);
    run(kFormat32, true);
    run(kFormat32, false);
  } else {
    // Other depths have a single candidate format, so the runs only decide the row order.
    int f = DefaultFormat(depth);
    run(f, true);
    run(f, true);
    run(f, false);
  }
  // A bitmap must not be deleted while it is selected into a device context, so the old one goes
  // back first.
  if (old) plat::selectObject(dc, old);
  if (test) plat::deleteObject(static_cast<plat::HGDIOBJ>(test));
}

}  // namespace

FrameBuffer::~FrameBuffer() { Destroy(); }

int FrameBuffer::CachedDepth() { return Choice().depth; }
int FrameBuffer::ChosenFormat() { return Choice().format; }
bool FrameBuffer::ChosenBottomUp() { return Choice().bottomUp; }
int FrameBuffer::FormatTestRuns() { return Choice().testRuns; }

void FrameBuffer::ForceFormat(int format, bool bottomUp) {
  FormatChoice& choice = Choice();
  plat::HDC dc = plat::createCompatibleDC(nullptr);
  // Recording the current depth makes the next Create find it unchanged and skip the test, which
  // would replace the forced format.
  choice.depth = dc ? plat::getDeviceCaps(dc, plat::BITSPIXEL) * plat::getDeviceCaps(dc, plat::PLANES) : 0;
  if (dc) plat::deleteDC(dc);
  choice.format = format;
  choice.bottomUp = bottomUp;
}

// Deleting the DIB section also frees its pixel memory, so the pixel pointer is cleared with it.
// Format and row order are left as they were, and calling this again does nothing.
void FrameBuffer::Destroy() {
  if (bitmap_) plat::deleteObject(static_cast<plat::HGDIOBJ>(bitmap_));
  bitmap_ = nullptr;
  if (palette) palette->Release();
  palette = nullptr;
  pixels = nullptr;
  width = height = stride = 0;
}

bool FrameBuffer::Create(const FixedRect& client) {
  // The old bitmap goes before anything is checked, so after a failed Create the buffer is empty
  // rather than still holding the earlier picture.
  Destroy();
  int32_t w = client.xmax - client.xmin, h = client.ymax - client.ymin;
  if (w <= 0 || h <= 0) return false;
  plat::HDC dc = plat::createCompatibleDC(nullptr);
  if (!dc) return false;
  int depth = plat::getDeviceCaps(dc, plat::BITSPIXEL) * plat::getDeviceCaps(dc, plat::PLANES);
  FormatChoice& choice = Choice();
  if (depth != choice.depth) {
    // The display mode changed: every frame buffer and the shared palette go first.
    if (choice.depth != 0) ResetPalettes();
    choice.depth = depth;
    RunFormatTest(dc, depth);
  }
  format = choice.format;
  bottomUp = choice.bottomUp;
  bitsPerPixel = BitsPerPixel(format);
  xOffset = 0;
  plat::BITMAPINFO info;
  FillHeader(info, format, w, h, bottomUp);
  if (format <= kFormat8Bit) {
    // Palette bitmaps carry the shared screen palette's colours.
    PaletteCache* shared = GetSharedPaletteCache();
    if (!shared) {
      plat::deleteDC(dc);
      return false;
    }
    // This reference is given back by Destroy, which also covers the failure path below.
    shared->AddRef();
    palette = shared;
    info.bmiHeader.biClrUsed = info.bmiHeader.biClrImportant = static_cast<plat::DWORD>(shared->count);
    for (int i = 0; i < shared->count; ++i) {
      uint32_t c = shared->colors[i];
      // The shared colours hold blue in the low byte, and the casts cut out one byte each:
      // 0x00FF8000 becomes blue 0, green 0x80, red 0xFF.
      info.bmiColors[i] = plat::RGBQUAD{static_cast<plat::BYTE>(c), static_cast<plat::BYTE>(c >> 8),
                                        static_cast<plat::BYTE>(c >> 16), 0};
    }
  }
  void* bits = nullptr;
  bitmap_ = plat::createDIBSection(dc, &info, plat::DIB_RGB_COLORS, &bits);
  plat::deleteDC(dc);
  if (!bitmap_ || !bits) {
    Destroy();
    return false;
  }
  pixels = static_cast<uint8_t*>(bits);
  width = w;
  height = h;
  stride = FormatStride(format, w);
  return true;
}

// The pixel pointer is borrowed, so a target must not be used after Destroy or another Create.
PixelTarget FrameBuffer::Target() const {
  PixelTarget t;
  t.bits = pixels;
  t.stride = stride;
  t.width = width;
  t.height = height;
  t.format = format;
  t.bottomUp = bottomUp;
  t.xOffset = xOffset;
  t.palette = palette;
  return t;
}

}  // namespace vimbo
