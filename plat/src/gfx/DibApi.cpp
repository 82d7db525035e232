// Bitmaps, DIB sections and DIB row transfers.
#include <cstring>

#include "gfx/Blitter.h"
#include "gfx/DibFormat.h"
#include "gfx/SystemPalette.h"

namespace plat {
using namespace gfx;

namespace {

// Creates bitmaps, moves rows of pixels between them and caller memory, and draws caller rows onto
// a context. Caller memory is described as a Surface through describeDib, so both sides of a
// transfer look alike. getDIBits and setDIBits then go row by row through convertRow, while
// setDIBitsToDevice and stretchDIBits fill a BlitRequest and leave clipping and drawing to
// runBlit. Scan numbers follow the DIB's own direction, whereas surface rows count from the top,
// so each transfer converts between the two.
HBITMAP addBitmap(std::shared_ptr<BitmapObject> b) { return static_cast<HBITMAP>(addObject(std::move(b))); }

// Copies one row of pixels between surfaces of the same width, converting.
void convertRow(const Surface& from, int fromY, Surface& to, int toY, bool identity) {
  int w = std::min(from.width, to.width);
  // Whole-byte pixels of one format are copied as a block: 10 pixels at 24 bits take 30 bytes.
  // Depths of 1 and 4 bits share bytes between pixels and go through the loop below.
  if (identity && (from.bpp % 8) == 0) {
    std::memcpy(to.row(toY), from.row(fromY), static_cast<size_t>(w) * (from.bpp / 8));
    return;
  }
  for (int x = 0; x < w; ++x) {
    uint32_t v = from.raw(x, fromY);
    // In the same format the raw value is kept, so an index stays that index even if two table
    // entries have the same colour. Otherwise the pixel goes through RGB.
    to.setRaw(x, toY, identity ? v : to.rgbToRaw(from.rawToRgb(v)));
  }
}

// A surface over caller rows (not owned).
bool wrapRows(const BITMAPINFO* info, UINT usage, const DeviceContext* dc, const void* bits, int rows, Surface& s) {
  // A negative row count keeps the height from the header; zero or more replaces it, for callers
  // that supply only a band of the image. A resulting height of zero is refused.
  if (!bits || !describeDib(info, usage, dc, s)) return false;
  s.bits = const_cast<uint8_t*>(static_cast<const uint8_t*>(bits));
  if (rows >= 0) s.height = rows;
  return s.height > 0;
}

}  // namespace

HBITMAP createDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, void*, DWORD) {
  std::lock_guard lock(gdiLock());
  // Cleared first so that every failure below leaves the caller with null.
  if (bits) *bits = nullptr;
  auto context = dc ? findContext(dc) : nullptr;
  auto b = std::make_shared<BitmapObject>();
  Surface& s = b->surface;
  if (!describeDib(info, usage, context.get(), s)) return nullptr;
  int w = s.width, h = s.height, bpp = s.bpp;
  bool bottomUp = s.bottomUp;
  // The masks are set aside and put back after allocate, so the channel layout given in the header
  // is the one the section ends up with.
  DWORD masks[3];
  std::memcpy(masks, s.masks, sizeof masks);
  if (!s.allocate(w, h, bpp, bottomUp)) return nullptr;
  std::memcpy(s.masks, masks, sizeof masks);
  b->dibSection = true;
  if (bits) *bits = s.bits;
  return addBitmap(b);
}

HBITMAP createCompatibleBitmap(HDC dc, int width, int height) {
  std::lock_guard lock(gdiLock());
  auto context = findContext(dc);
  if (!context || width <= 0 || height <= 0) return nullptr;
  auto b = std::make_shared<BitmapObject>();
  Surface& s = b->surface;
  // A memory context passes on the format of its selected bitmap; window and screen contexts
  // follow the screen's depth instead.
  const Surface* like = context->kind == DcKind::Memory ? context->surface() : nullptr;
  if (like && like->monochromeDevice) {
    if (!s.allocate(width, height, 1, false)) return nullptr;
    s.monochromeDevice = true;
    s.colourCount = 2;
    s.colours[1] = RGBQUAD{255, 255, 255, 0};
  } else if (like) {
    if (!s.allocate(width, height, like->bpp, false)) return nullptr;
    s.colourCount = like->colourCount;
    s.colours = like->colours;
    std::memcpy(s.masks, like->masks, sizeof s.masks);
  } else if (screenIsPaletted()) {
    // Pixels of an 8-bit screen are system palette indices.
    if (!s.allocate(width, height, 8, false)) return nullptr;
    // The entries are copied at this moment, with red and blue changing places because the two
    // structures order them differently. A later change of the system palette does not reach this
    // bitmap's table through this copy.
    PALETTEENTRY e[256];
    systemPaletteEntries(0, 256, e);
    s.colourCount = 256;
    for (int i = 0; i < 256; ++i) s.colours[i] = RGBQUAD{e[i].peBlue, e[i].peGreen, e[i].peRed, 0};
  } else {
    if (!s.allocate(width, height, 32, false)) return nullptr;
  }
  s.tableChanged();
  return addBitmap(b);
}

HBITMAP createBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits) {
  if (planes != 1 || (bitsPerPixel != 1 && bitsPerPixel != 32)) return nullptr;
  std::lock_guard lock(gdiLock());
  auto b = std::make_shared<BitmapObject>();
  Surface& s = b->surface;
  if (!s.allocate(width, height, static_cast<int>(bitsPerPixel), false)) return nullptr;
  if (bitsPerPixel == 1) {
    s.monochromeDevice = true;
    s.colourCount = 2;
    s.colours[1] = RGBQUAD{255, 255, 255, 0};
  }
  if (bits) {
    // Device rows are aligned to 16 bits.
    size_t rowBytes = ((static_cast<size_t>(width) * bitsPerPixel + 15) / 16) * 2;
    // Source rows are packed at rowBytes, while the bitmap's rows are found through its own
    // stride. A 1-bit row of 17 pixels takes (17 + 15) / 16 = 2 words, so 4 bytes.
    for (int y = 0; y < height; ++y)
      std::memcpy(s.row(y), static_cast<const uint8_t*>(bits) + rowBytes * y, rowBytes);
  }
  return addBitmap(b);
}

HBITMAP createDIBitmap(HDC dc, const BITMAPINFOHEADER* header, DWORD init, const void* bits, const BITMAPINFO* info,
                       UINT usage) {
  if (!header) return nullptr;
  LONG h = header->biHeight < 0 ? -header->biHeight : header->biHeight;
  HBITMAP b = createCompatibleBitmap(dc, header->biWidth, h);
  // Without CBM_INIT, or without bits or info, the bitmap is returned with no pixels copied in.
  if (b && (init & CBM_INIT) && bits && info) setDIBits(dc, b, 0, static_cast<UINT>(h), bits, info, usage);
  return b;
}

int getObject(HBITMAP bitmap, BITMAP* out) {
  auto b = findAs<BitmapObject>(bitmap, ObjectKind::Bitmap);
  if (!b || !out) return 0;
  std::lock_guard lock(gdiLock());
  const Surface& s = b->surface;
  out->bmType = 0;
  out->bmWidth = s.width;
  out->bmHeight = s.height;
  out->bmWidthBytes = s.stride;
  out->bmPlanes = 1;
  out->bmBitsPixel = static_cast<WORD>(s.bpp);
  // Only a DIB section gives out its pixel memory; for other bitmaps the pointer is null.
  out->bmBits = b->dibSection ? s.bits : nullptr;
  return static_cast<int>(sizeof(BITMAP));
}

int getDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, void* bits, BITMAPINFO* info, UINT usage) {
  std::lock_guard lock(gdiLock());
  auto context = findContext(dc);
  auto b = findAs<BitmapObject>(bitmap, ObjectKind::Bitmap);
  if (!context || !b || !info) return 0;
  const Surface& from = b->surface;
  BITMAPINFOHEADER& h = info->bmiHeader;
  // A zero bit count asks for the bitmap's format and copies no pixels. For an indexed bitmap the
  // colour table is written as well, so the caller's structure needs room for it.
  if (h.biBitCount == 0) {
    writeDibHeader(from, info);
    return 1;
  }
  // The colour table of an indexed result: the bitmap's own when depths match,
  // else the context's palette (padded with black).
  if (h.biBitCount <= 8 && usage == DIB_RGB_COLORS) {
    int n = 1 << h.biBitCount;
    if (from.indexed() && from.bpp == h.biBitCount) {
      for (int i = 0; i < n; ++i) info->bmiColors[i] = i < from.colourCount ? from.colours[i] : RGBQUAD{};
    } else {
      const auto& pal = context->state.palette->entries;
      for (int i = 0; i < n; ++i) {
        PALETTEENTRY e = i < static_cast<int>(pal.size()) ? pal[i] : PALETTEENTRY{};
        info->bmiColors[i] = RGBQUAD{e.peBlue, e.peGreen, e.peRed, 0};
      }
    }
    // With zero here describeDib takes the full table for the depth, the same n entries just
    // written, whatever count the caller left. This has to come before that call.
    h.biClrUsed = 0;
  }
  Surface to;
  // Widths have to agree, but the header's height is not compared; the scans are counted against
  // the bitmap's own height.
  if (!describeDib(info, usage, context.get(), to) || to.width != from.width) return 0;
  if (!bits) {
    h.biSizeImage = static_cast<DWORD>(to.stride * from.height);
    return 1;
  }
  int fullHeight = from.height;
  bool identity = from.sameFormat(to);
  int done = 0;
  for (UINT k = 0; k < lines; ++k) {
    int scan = static_cast<int>(start + k);
    if (scan >= fullHeight) break;
    // Scan 0 of a bottom-up result is the lowest row: in a bitmap 100 high it is row 99, and scan
    // 99 is row 0.
    int fromTop = to.bottomUp ? fullHeight - 1 - scan : scan;
    Surface rowView = to.borrow();
    rowView.height = 1;
    rowView.bottomUp = false;
    // Indexed by k and not by scan, because the caller's buffer begins at the first requested
    // line. The view is one row high and top-down, so its row 0 is exactly this address.
    rowView.bits = static_cast<uint8_t*>(bits) + static_cast<size_t>(to.stride) * k;
    convertRow(from, fromTop, rowView, 0, identity);
    ++done;
  }
  return done;
}

int setDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, const void* bits, const BITMAPINFO* info, UINT usage) {
  std::lock_guard lock(gdiLock());
  // The context is optional and serves only to look up palette colours for DIB_PAL_COLORS.
  auto context = dc ? findContext(dc) : nullptr;
  auto b = findAs<BitmapObject>(bitmap, ObjectKind::Bitmap);
  Surface from;
  if (!b || !wrapRows(info, usage, context.get(), bits, -1, from)) return 0;
  Surface& to = b->surface;
  int fullHeight = from.height;
  bool identity = from.sameFormat(to);
  int done = 0;
  for (UINT k = 0; k < lines; ++k) {
    int scan = static_cast<int>(start + k);
    if (scan >= fullHeight || scan >= to.height) break;
    int toTop = from.bottomUp ? fullHeight - 1 - scan : scan;
    if (toTop < 0 || toTop >= to.height) continue;
    Surface rowView = from.borrow();
    rowView.height = 1;
    rowView.bottomUp = false;
    // The buffer holds just the lines being set, so its first row is scan start, not scan 0.
    rowView.bits = const_cast<uint8_t*>(static_cast<const uint8_t*>(bits)) + static_cast<size_t>(from.stride) * k;
    convertRow(rowView, 0, to, toTop, identity);
    ++done;
  }
  return done;
}

int setDIBitsToDevice(HDC dc, int xDest, int yDest, DWORD width, DWORD height, int xSrc, int ySrc, UINT startScan,
                      UINT scanLines, const void* bits, const BITMAPINFO* info, UINT usage) {
  std::lock_guard lock(gdiLock());
  auto context = findContext(dc);
  Surface from;
  if (!context || !wrapRows(info, usage, context.get(), bits, static_cast<int>(scanLines), from)) return 0;
  // Checked while still unsigned, so the casts to int below cannot turn a huge size negative.
  if (width > 32768 || height > 32768) return 0;
  int w = static_cast<int>(width), h = static_cast<int>(height);
  // Bottom-up source coordinates count from the lower-left corner of the whole DIB.
  int top = from.bottomUp ? static_cast<int>(startScan) + static_cast<int>(scanLines) - ySrc - h
                          : ySrc - static_cast<int>(startScan);
  BlitRequest q;
  q.dest = context.get();
  q.x = xDest;
  q.y = yDest;
  q.width = w;
  q.height = h;
  q.src = &from;
  q.xSrc = xSrc;
  // The blit wants a row counted from the top of the supplied band. For a bottom-up band with
  // startScan 10, 20 lines, ySrc 12 and height 5, that is 10 + 20 - 12 - 5 = 13.
  q.ySrc = top;
  q.srcWidth = w;
  q.srcHeight = h;
  if (!runBlit(q)) return 0;
  return static_cast<int>(scanLines);
}

int stretchDIBits(HDC dc, int xDest, int yDest, int destWidth, int destHeight, int xSrc, int ySrc, int srcWidth,
                  int srcHeight, const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop) {
  std::lock_guard lock(gdiLock());
  auto context = findContext(dc);
  Surface from;
  if (!context || !wrapRows(info, usage, context.get(), bits, -1, from)) return 0;
  // Bottom-up sources measure ySrc from the lowest row: with height 100, ySrc 10 and srcHeight 20
  // the rectangle starts at row 70 from the top.
  int top = from.bottomUp ? from.height - ySrc - srcHeight : ySrc;
  BlitRequest q;
  q.dest = context.get();
  q.x = xDest;
  q.y = yDest;
  q.width = destWidth;
  q.height = destHeight;
  q.src = &from;
  q.xSrc = xSrc;
  q.ySrc = top;
  q.srcWidth = srcWidth;
  q.srcHeight = srcHeight;
  q.rop = rop;
  if (!runBlit(q)) return 0;
  return from.height;
}

UINT getDIBColorTable(HDC dc, UINT start, UINT count, RGBQUAD* colours) {
  std::lock_guard lock(gdiLock());
  auto c = findContext(dc);
  if (!c || !colours || !c->state.bitmap) return 0;
  const Surface& s = c->state.bitmap->surface;
  UINT n = 0;
  // Stops at whichever ends first, the table or the request: with 256 colours, start 250 and count
  // 10 yield 6 entries, and a start past the end yields 0.
  for (; start + n < static_cast<UINT>(s.colourCount) && n < count; ++n) colours[n] = s.colours[start + n];
  return n;
}

UINT setDIBColorTable(HDC dc, UINT start, UINT count, const RGBQUAD* colours) {
  std::lock_guard lock(gdiLock());
  auto c = findContext(dc);
  // Only the table of a DIB section can be changed; other bitmaps give 0.
  if (!c || !colours || !c->state.bitmap || !c->state.bitmap->dibSection) return 0;
  Surface& s = c->state.bitmap->surface;
  UINT n = 0;
  for (; start + n < static_cast<UINT>(s.colourCount) && n < count; ++n) s.colours[start + n] = colours[n];
  // The entries were written directly, so the surface has to be told that its table is different.
  s.tableChanged();
  return n;
}

}  // namespace plat
