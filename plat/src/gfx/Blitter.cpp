// Blit pipeline: see Blitter.h.
#include "gfx/Blitter.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <vector>

#include "gfx/ColourLut.h"
#include "gfx/IndexedRow32.h"
#include "gfx/WideFill.h"

namespace plat::gfx {
namespace {

enum class Op { Copy, And, Paint, Invert, NotCopy, DstInvert, Pattern, Black, White };

bool opOf(DWORD rop, Op& op) {
  switch (rop) {
    case SRCCOPY: op = Op::Copy; return true;
    case SRCAND: op = Op::And; return true;
    case SRCPAINT: op = Op::Paint; return true;
    case SRCINVERT: op = Op::Invert; return true;
    case NOTSRCCOPY: op = Op::NotCopy; return true;
    case DSTINVERT: op = Op::DstInvert; return true;
    case PATCOPY: op = Op::Pattern; return true;
    case BLACKNESS: op = Op::Black; return true;
    case WHITENESS: op = Op::White; return true;
  }
  return false;
}

bool usesSource(Op op) { return op != Op::DstInvert && op != Op::Pattern && op != Op::Black && op != Op::White; }

uint32_t valueMask(const Surface& s) {
  if (s.indexed()) return (1u << s.bpp) - 1;
  if (s.bpp == 24) return 0xFFFFFF;
  return s.masks[0] | s.masks[1] | s.masks[2];
}

// One axis of the mapping from destination to source pixels.
struct Axis {
  int destStart = 0;  // surface pixel of the unclipped destination start
  int destSize = 0;
  int srcStart = 0;
  int srcSize = 0;
  bool mirrored = false;
  int sourceOf(int d) const {
    int64_t rel = static_cast<int64_t>(d - destStart) * srcSize / destSize;
    return static_cast<int>(mirrored ? srcStart + srcSize - 1 - rel : srcStart + rel);
  }
  // sourceOf for count destination pixels from first on, without a division
  // per pixel: the quotient and remainder are stepped along.
  void sourcesOf(int first, int count, int* out) const {
    if (count <= 0) return;
    const int64_t start = static_cast<int64_t>(first - destStart) * srcSize;
    int64_t quotient = start / destSize, remainder = start % destSize;
    const int64_t wholeStep = srcSize / destSize, partStep = srcSize % destSize;
    for (int i = 0; i < count; ++i) {
      out[i] = static_cast<int>(mirrored ? srcStart + srcSize - 1 - quotient : srcStart + quotient);
      quotient += wholeStep;
      remainder += partStep;
      if (remainder >= destSize) {
        ++quotient;
        remainder -= destSize;
      }
    }
  }
};

// Negative sizes mirror; the rectangle itself is the same span either way.
void normalise(int& start, int& size, bool& mirrored) {
  if (size < 0) {
    start += size + 1;
    size = -size;
    mirrored = !mirrored;
  }
}

// The rows of an area of a surface copied into its mirror.
uint8_t* mirrorRow(const Surface& s, int y) { return s.mirrorBits + (s.row(y) - s.bits); }

void copyToMirror(const Surface& s, const RECT& area) {
  const int left = area.left * s.bpp / 8, right = (area.right * s.bpp + 7) / 8;
  for (int y = area.top; y < area.bottom; ++y)
    std::memcpy(mirrorRow(s, y) + left, s.row(y) + left, static_cast<size_t>(right - left));
}

}  // namespace

uint32_t rawColour(DeviceContext& dc, Surface& surface, COLORREF colour) {
  return surface.rgbToRaw(dc.resolve(colour));
}

void fillSurface(Surface& s, const RECT& r, uint32_t value) {
  if (r.right <= r.left || r.bottom <= r.top) return;
  int w = r.right - r.left;
  if (s.bpp == 32) {
    // By the processor's widest stores where it has them; else the first
    // row by value, the others copied from it: the C library's copy takes
    // the widest stores. Rows back to back (the whole width) are one block,
    // filled by doubling what is done.
    if (w == s.width && s.stride == w * 4) {
      const int top = s.bottomUp ? r.bottom - 1 : r.top;
      uint8_t* block = s.row(top);
      const size_t bytes = static_cast<size_t>(s.stride) * (r.bottom - r.top);
      if (fill32ByWideStores(reinterpret_cast<uint32_t*>(block), bytes / 4, value)) return;
      size_t done = std::min(bytes, static_cast<size_t>(256));
      std::fill_n(reinterpret_cast<uint32_t*>(block), done / 4, value);
      while (done < bytes) {
        const size_t more = std::min(done, bytes - done);
        std::memcpy(block + done, block, more);
        done += more;
      }
      return;
    }
    uint32_t* first = reinterpret_cast<uint32_t*>(s.row(r.top)) + r.left;
    if (fill32ByWideStores(first, static_cast<size_t>(w), value)) {
      for (int y = r.top + 1; y < r.bottom; ++y)
        fill32ByWideStores(reinterpret_cast<uint32_t*>(s.row(y)) + r.left, static_cast<size_t>(w), value);
      return;
    }
    std::fill_n(first, w, value);
    for (int y = r.top + 1; y < r.bottom; ++y)
      std::memcpy(reinterpret_cast<uint32_t*>(s.row(y)) + r.left, first, static_cast<size_t>(w) * 4);
    return;
  }
  for (int y = r.top; y < r.bottom; ++y) {
    uint8_t* row = s.row(y);
    switch (s.bpp) {
      case 8: std::memset(row + r.left, static_cast<int>(value), w); break;
      case 32: std::fill_n(reinterpret_cast<uint32_t*>(row) + r.left, w, value); break;
      default:
        for (int x = r.left; x < r.right; ++x) s.setRaw(x, y, value);
    }
  }
}

// Rows of 8-bit sources through a colour table. An 8-bit row is taken eight
// pixels at a time in one 64-bit word each way, so no store can be taken for
// a change of the source or the table; in a keyed row a source value whose
// colour is the key (keep[v] all ones) leaves the destination pixel as it was,
// chosen by masks rather than a branch per pixel.
void mapRow8(const uint8_t* s, uint8_t* d, int width, const uint8_t* table) {
  int i = 0;
  for (; i + 8 <= width; i += 8) {
    uint64_t in;
    std::memcpy(&in, s + i, 8);
    uint64_t out = 0;
    for (int b = 0; b < 8; ++b) out |= uint64_t{table[(in >> (8 * b)) & 0xFF]} << (8 * b);
    std::memcpy(d + i, &out, 8);
  }
  for (; i < width; ++i) d[i] = table[s[i]];
}

void mapKeyedRow8(const uint8_t* s, uint8_t* d, int width, const uint8_t* table, const uint8_t* keep) {
  int i = 0;
  for (; i + 8 <= width; i += 8) {
    uint64_t in, old;
    std::memcpy(&in, s + i, 8);
    std::memcpy(&old, d + i, 8);
    uint64_t mapped = 0, kept = 0;
    for (int b = 0; b < 8; ++b) {
      const unsigned v = (in >> (8 * b)) & 0xFF;
      mapped |= uint64_t{table[v]} << (8 * b);
      kept |= uint64_t{keep[v]} << (8 * b);
    }
    const uint64_t out = (mapped & ~kept) | (old & kept);
    std::memcpy(d + i, &out, 8);
  }
  for (; i < width; ++i) d[i] = keep[s[i]] ? d[i] : table[s[i]];
}

// A keyed row onto 32 bits: four at a time, every load before the first store.
void mapKeyedRow32(const uint8_t* s, uint32_t* d, int width, const uint32_t* table, const uint8_t* keyed) {
  int i = 0;
  for (; i + 4 <= width; i += 4) {
    const uint8_t a = s[i], b = s[i + 1], c = s[i + 2], e = s[i + 3];
    const uint32_t ta = keyed[a] ? d[i] : table[a], tb = keyed[b] ? d[i + 1] : table[b];
    const uint32_t tc = keyed[c] ? d[i + 2] : table[c], te = keyed[e] ? d[i + 3] : table[e];
    d[i] = ta;
    d[i + 1] = tb;
    d[i + 2] = tc;
    d[i + 3] = te;
  }
  for (; i < width; ++i) d[i] = keyed[s[i]] ? d[i] : table[s[i]];
}

// Keyed rows whose key is one source value: a pixel of the key is skipped,
// every other one written, so the destination is never read. Eight source
// pixels are tested in one word first: runs wholly of the key (the clear
// parts of a sprite) are passed over, runs with none of it written straight.
inline uint64_t keyBytes(uint64_t word, uint8_t key) {
  // High bit set in each byte equal to the key.
  const uint64_t x = word ^ (0x0101010101010101ull * key);
  return ~(((x & 0x7F7F7F7F7F7F7F7Full) + 0x7F7F7F7F7F7F7F7Full) | x) & 0x8080808080808080ull;
}

// A branch per pixel of a mixed word, yet quicker than merging with the old
// pixels, which costs a read of the destination and a select per pixel.
template <typename Pixel>
void mapSingleKeyRow(const uint8_t* s, Pixel* d, int width, const Pixel* table, uint8_t key) {
  int i = 0;
  for (; i + 8 <= width; i += 8) {
    uint64_t in;
    std::memcpy(&in, s + i, 8);
    const uint64_t keys = keyBytes(in, key);
    if (keys == 0x8080808080808080ull) continue;
    if (keys == 0) {
      for (int b = 0; b < 8; ++b) d[i + b] = table[s[i + b]];
      continue;
    }
    for (int b = 0; b < 8; ++b)
      if (s[i + b] != key) d[i + b] = table[s[i + b]];
  }
  for (; i < width; ++i)
    if (s[i] != key) d[i] = table[s[i]];
}

bool runBlit(const BlitRequest& q) {
  Op op;
  if (!opOf(q.rop, op)) return false;
  bool needSource = usesSource(op) || q.keyed;
  if (needSource && !q.src) return false;
  DeviceContext& dc = *q.dest;
  Surface* dest = q.surface ? q.surface : dc.surface();
  if (!dest) return true;  // the screen context has nothing to draw on
  // The drawn area goes to the mirror (unless the path wrote it there
  // itself) and is kept for the release, or is on the screen already.
  auto finished = [&](const RECT& area, bool mirrored) {
    if (dest->mirrorBits && !mirrored) copyToMirror(*dest, area);
    if (!q.presentedAsDrawn) dc.touched(area);
  };

  int dx = q.x, dw = q.width, dy = q.y, dh = q.height;
  int sx = q.xSrc, sw = q.srcWidth, sy = q.ySrc, sh = q.srcHeight;
  if (!needSource) {
    sw = dw;
    sh = dh;
  }
  if (dw == 0 || dh == 0 || sw == 0 || sh == 0) return true;
  Axis ax, ay;
  normalise(dx, dw, ax.mirrored);
  normalise(dy, dh, ay.mirrored);
  normalise(sx, sw, ax.mirrored);
  normalise(sy, sh, ay.mirrored);
  ax = Axis{dc.toSurfaceX(dx), dw, sx, sw, ax.mirrored};
  ay = Axis{dc.toSurfaceY(dy), dh, sy, sh, ay.mirrored};

  RECT clip = dc.clipRectOf(*dest);
  RECT area{std::max<LONG>(clip.left, ax.destStart), std::max<LONG>(clip.top, ay.destStart),
            std::min<LONG>(clip.right, ax.destStart + dw), std::min<LONG>(clip.bottom, ay.destStart + dh)};
  if (area.right <= area.left || area.bottom <= area.top) return true;
  int width = area.right - area.left;

  uint32_t mask = valueMask(*dest);
  if (!needSource) {
    uint32_t value = 0;
    if (op == Op::Pattern) {
      if (!dc.state.brush || dc.state.brush->hollow) return true;
      value = rawColour(dc, *dest, dc.state.brush->colour);
    } else if (op == Op::White) {
      value = mask;
    }
    if (op == Op::DstInvert) {
      for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x) dest->setRaw(x, y, ~dest->raw(x, y) & mask);
    } else {
      fillSurface(*dest, area, value);
    }
    finished(area, false);
    return true;
  }

  // Drawing a surface onto itself reads from a copy so rows are not read after being written.
  // (A surface is a few kilobytes with its colour cache: made only then.)
  // (On the heap: a Surface held in place would be zeroed on every blit.)
  std::unique_ptr<Surface> copy;
  const Surface* src = q.src;
  if (src->bits == dest->bits) {
    copy = std::make_unique<Surface>(src->borrow());
    size_t bytes = static_cast<size_t>(src->stride) * src->height;
    copy->storage.reset(new uint8_t[bytes]);
    std::memcpy(copy->storage.get(), src->bits, bytes);
    copy->bits = copy->storage.get();
    src = copy.get();
  }

  // Source value -> destination value.
  bool identity = src->sameFormat(*dest);
  bool monoToColour = src->monochromeDevice && !dest->monochromeDevice;
  bool colourToMono = dest->monochromeDevice && !src->monochromeDevice;
  COLORREF srcBk = q.srcDc ? q.srcDc->resolve(q.srcDc->state.bkColour) : rgb(255, 255, 255);
  static const ColourLut kNoLut;
  const ColourLut* table = &kNoLut;
  if (src->indexed()) {
    ColourLutInputs in;
    in.src = src;
    in.dest = dest;
    in.mask = mask;
    in.identity = identity;
    in.monoToColour = monoToColour;
    if (monoToColour) {
      in.textColour = dc.resolve(dc.state.textColour);
      in.bkColour = dc.resolve(dc.state.bkColour);
    }
    in.colourToMono = colourToMono;
    in.srcBk = srcBk;
    in.keyed = q.keyed;
    in.key = q.key;
    table = &colourLutFor(in);
  }
  const std::vector<uint32_t>& lut = table->values;
  const std::vector<uint8_t>& lutKeyed = table->keyed;
  const TablePlanes& lutPlanes = table->planes;
  // For 8-bit sources: the table as bytes, for 8-bit destinations (their
  // values are indexes), and all ones where the value is the key's colour.
  const uint8_t* lut8 = lutPlanes.planes[0];
  const uint8_t* keep8 = lutPlanes.keyed;
  // The one index that holds the key colour, when there is exactly one.
  const int singleKey = table->singleKey;
  // The source column of each destination column; a plain copy's columns
  // follow one another from the first, so only scaled or mirrored ones are listed.
  bool plain = sw == dw && !ax.mirrored;
  std::vector<int> columns;
  if (!plain) {
    columns.resize(width);
    ax.sourcesOf(area.left, width, columns.data());
  }
  const int firstColumn = plain ? ax.sourceOf(area.left) : columns[0];
  const int lastColumn = plain ? firstColumn + width - 1 : columns[width - 1];
  bool columnsInside = firstColumn >= 0 && lastColumn < src->width && lastColumn >= 0 && firstColumn < src->width;

  // Whole surfaces of equal format and layout, rows back to back on both
  // sides: one copy of every row at once.
  if (identity && plain && columnsInside && op == Op::Copy && !q.keyed && (dest->bpp % 8) == 0 && sh == dh &&
      !ay.mirrored && dest->bottomUp == src->bottomUp && area.left == 0 && width == dest->width &&
      firstColumn == 0 && width == src->width && dest->stride == src->stride &&
      dest->stride == width * (dest->bpp / 8)) {
    const int firstY = ay.sourceOf(area.top), lastY = ay.sourceOf(area.bottom - 1);
    if (firstY >= 0 && lastY < src->height) {
      const int top = dest->bottomUp ? area.bottom - 1 : area.top;
      const int srcTop = dest->bottomUp ? lastY : firstY;
      std::memmove(dest->row(top), src->row(srcTop), static_cast<size_t>(dest->stride) * (area.bottom - area.top));
      finished(area, false);
      return true;
    }
  }

  // An 8-bit picture shown unscaled in a 32-bit window (every copy of the
  // game's back buffer to its screen): all rows in one call, the table set
  // up once rather than for each short row.
  if (src->bpp == 8 && dest->bpp == 32 && op == Op::Copy && columnsInside && plain && !q.keyed && sh == dh &&
      !ay.mirrored) {
    const int firstY = ay.sourceOf(area.top), lastY = ay.sourceOf(area.bottom - 1);
    if (firstY >= 0 && lastY < src->height) {
      const int rows = area.bottom - area.top;
      const ptrdiff_t srcStride = rows > 1 ? src->row(firstY + 1) - src->row(firstY) : 0;
      const ptrdiff_t destStride = rows > 1 ? (dest->row(area.top + 1) - dest->row(area.top)) / 4 : 0;
      uint32_t* to = reinterpret_cast<uint32_t*>(dest->row(area.top)) + area.left;
      uint32_t* mirror =
          dest->mirrorBits ? reinterpret_cast<uint32_t*>(mirrorRow(*dest, area.top)) + area.left : nullptr;
      indexedRowsTo32(src->row(firstY) + firstColumn, srcStride, to, destStride, width, rows, lut.data(), lutPlanes,
                      mirror);
      finished(area, true);
      return true;
    }
  }

  for (int y = area.top; y < area.bottom; ++y) {
    int srcY = ay.sourceOf(y);
    if (srcY < 0 || srcY >= src->height) continue;
    // Whole rows of equal format copy as bytes.
    if (identity && plain && columnsInside && op == Op::Copy && !q.keyed && (dest->bpp % 8) == 0) {
      int bytesPerPixel = dest->bpp / 8;
      std::memmove(dest->row(y) + area.left * bytesPerPixel, src->row(srcY) + firstColumn * bytesPerPixel,
                   static_cast<size_t>(width) * bytesPerPixel);
      continue;
    }
    if (identity && plain && columnsInside && op == Op::Copy && q.keyed && dest->bpp == 8) {
      const uint8_t* s = src->row(srcY) + firstColumn;
      uint8_t* d = dest->row(y) + area.left;
      if (singleKey >= 0) {
        // Written as a select so the loop vectorises.
        const uint8_t k = static_cast<uint8_t>(singleKey);
        for (int i = 0; i < width; ++i) d[i] = s[i] != k ? s[i] : d[i];
      } else {
        for (int i = 0; i < width; ++i)
          if (!lutKeyed[s[i]]) d[i] = s[i];
      }
      continue;
    }
    // 8-bit sources copied onto 8- or 32-bit surfaces, keyed or not: one table
    // look-up per pixel (the sprites and pictures of the game and the shell).
    if (src->bpp == 8 && op == Op::Copy && columnsInside && (dest->bpp == 8 || dest->bpp == 32)) {
      const uint8_t* s = src->row(srcY);
      if (dest->bpp == 32) {
        uint32_t* d = reinterpret_cast<uint32_t*>(dest->row(y)) + area.left;
        const uint32_t* table = lut.data();
        if (plain && !q.keyed) {
          indexedRowTo32(s + firstColumn, d, width, table, lutPlanes);
        } else if (plain) {
          const int done = keyedRowTo32ByPermutes(s + firstColumn, d, width, lutPlanes);
          if (singleKey >= 0)
            mapSingleKeyRow(s + firstColumn + done, d + done, width - done, table, static_cast<uint8_t>(singleKey));
          else
            mapKeyedRow32(s + firstColumn + done, d + done, width - done, table, lutKeyed.data());
        } else {
          for (int i = 0; i < width; ++i) {
            const uint8_t v = s[columns[i]];
            if (!q.keyed || !lutKeyed[v]) d[i] = table[v];
          }
        }
      } else {
        uint8_t* d = dest->row(y) + area.left;
        if (plain) {
          const int done = rowTo8ByPermutes(s + firstColumn, d, width, lutPlanes, q.keyed);
          const uint8_t* from = s + firstColumn + done;
          if (q.keyed && singleKey >= 0)
            mapSingleKeyRow(from, d + done, width - done, lut8, static_cast<uint8_t>(singleKey));
          else if (q.keyed) mapKeyedRow8(from, d + done, width - done, lut8, keep8);
          else mapRow8(from, d + done, width - done, lut8);
        } else {
          for (int i = 0; i < width; ++i) {
            const uint8_t v = s[columns[i]];
            if (!q.keyed || !lutKeyed[v]) d[i] = lut8[v];
          }
        }
      }
      continue;
    }
    // 32-bit surfaces of one format, scaled or mirrored: what the general
    // path below makes (the colour bits; the top byte is no colour), without
    // converting each pixel through its colour and back.
    if (identity && dest->bpp == 32 && op == Op::Copy && !q.keyed && columnsInside) {
      const uint32_t* s = reinterpret_cast<const uint32_t*>(src->row(srcY));
      uint32_t* d = reinterpret_cast<uint32_t*>(dest->row(y)) + area.left;
      for (int i = 0; i < width; ++i) d[i] = s[columns[i]] & mask;
      continue;
    }
    for (int i = 0; i < width; ++i) {
      int srcX = plain ? firstColumn + i : columns[i];
      if (srcX < 0 || srcX >= src->width) continue;
      uint32_t sv = src->raw(srcX, srcY);
      uint32_t v;
      if (src->indexed()) {
        if (q.keyed && lutKeyed[sv]) continue;
        v = lut[sv];
      } else {
        COLORREF c = src->rawToRgb(sv);
        if (q.keyed && c == (q.key & 0xFFFFFF)) continue;
        if (identity)
          v = sv;
        else if (colourToMono)
          v = c == srcBk ? 1 : 0;
        else
          v = dest->rgbToRaw(c);
      }
      int x = area.left + i;
      switch (op) {
        case Op::Copy: break;
        case Op::And: v &= dest->raw(x, y); break;
        case Op::Paint: v |= dest->raw(x, y); break;
        case Op::Invert: v ^= dest->raw(x, y); break;
        case Op::NotCopy: v = ~v; break;
        default: break;
      }
      dest->setRaw(x, y, v & mask);
    }
  }
  finished(area, false);
  return true;
}

}  // namespace plat::gfx
