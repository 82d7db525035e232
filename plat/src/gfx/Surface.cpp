// Pixel access and colour conversion for every DIB format.
#include "gfx/Surface.h"

#include <cstring>
#include <limits>

#include "gfx/SystemPalette.h"

namespace plat::gfx {

int nearestIndex(const RGBQUAD* table, int count, BYTE r, BYTE g, BYTE b) {
  for (int i = 0; i < count; ++i)
    if (table[i].rgbRed == r && table[i].rgbGreen == g && table[i].rgbBlue == b) return i;
  // Only black with no exact entry, or an empty table, gets here, so the search below has at least
  // one entry to choose from.
  if ((r | g | b) == 0 || count <= 0) return 0;
  int best = 0;
  long bestDistance = std::numeric_limits<long>::max();
  for (int i = 0; i < count; ++i) {
    long dr = long{table[i].rgbRed} - r, dg = long{table[i].rgbGreen} - g, db = long{table[i].rgbBlue} - b;
    long d = dr * dr + dg * dg + db * db;
    // The strict comparison leaves the lowest index in place on a tie. The largest distance is 3 x
    // 255 x 255 = 195075, so the first entry always replaces the starting value.
    if (d < bestDistance) {
      bestDistance = d;
      best = i;
    }
  }
  return best;
}

// The copy's storage stays null, so the pixels must outlive it. It also starts with an empty
// colour cache and no mirrorBits.
Surface Surface::borrow() const {
  Surface s;
  s.width = width;
  s.height = height;
  s.bpp = bpp;
  s.stride = stride;
  s.bottomUp = bottomUp;
  s.bits = bits;
  s.colourCount = colourCount;
  s.colours = colours;
  std::memcpy(s.masks, masks, sizeof masks);
  s.monochromeDevice = monochromeDevice;
  s.quantizeToSystem = quantizeToSystem;
  return s;
}

bool Surface::allocate(int w, int h, int bitsPerPixel, bool rowsBottomUp) {
  // Bounded so that stride x height stays far inside memory and int arithmetic.
  if (w <= 0 || h <= 0 || w > 32768 || h > 32768) return false;
  int64_t rowBytes = dibStride(w, bitsPerPixel);
  // An 8192 x 8192 surface at 32 bits takes exactly 1 << 28 bytes and passes; one more row is
  // refused. The product is 64 bits wide, so it cannot wrap before the test.
  if (rowBytes * h > (int64_t{1} << 28)) return false;  // 256 MB: sizes may come from web pages
  width = w;
  height = h;
  bpp = bitsPerPixel;
  stride = static_cast<LONG>(rowBytes);
  bottomUp = rowsBottomUp;
  // nothrow turns a lack of memory into a null pointer, which becomes a false result; the trailing
  // parentheses zero the pixels.
  storage.reset(new (std::nothrow) uint8_t[rowBytes * h]());
  if (!storage) return false;
  bits = storage.get();
  setDefaultMasks();
  return true;
}

void Surface::setDefaultMasks() {
  // One non-zero mask is enough to keep all three, so masks set before allocate survive it.
  if (masks[0] | masks[1] | masks[2]) return;
  if (bpp == 16) {
    masks[0] = 0x7C00;
    masks[1] = 0x03E0;
    masks[2] = 0x001F;
  } else if (bpp == 32 || bpp == 24) {
    masks[0] = 0xFF0000;
    masks[1] = 0x00FF00;
    masks[2] = 0x0000FF;
  }
}

// Coordinates are not checked here, so callers must keep them inside the surface. At 1 bit the
// leftmost pixel is the high bit: x = 10 reads byte 1 shifted right by 5. At 4 bits an even x is
// the high half of its byte.
uint32_t Surface::raw(int x, int y) const {
  const uint8_t* p = row(y);
  switch (bpp) {
    case 1: return (p[x >> 3] >> (7 - (x & 7))) & 1;
    case 4: return (x & 1) ? (p[x >> 1] & 0x0F) : (p[x >> 1] >> 4);
    case 8: return p[x];
    case 16: return uint32_t{p[2 * x]} | (uint32_t{p[2 * x + 1]} << 8);
    case 24: return uint32_t{p[3 * x]} | (uint32_t{p[3 * x + 1]} << 8) | (uint32_t{p[3 * x + 2]} << 16);
    case 32: {
      uint32_t v;
      std::memcpy(&v, p + 4 * x, 4);
      return v;
    }
  }
  return 0;
}

void Surface::setRaw(int x, int y, uint32_t value) {
  uint8_t* p = row(y);
  switch (bpp) {
    case 1: {
      uint8_t bit = static_cast<uint8_t>(0x80 >> (x & 7));
      // Pixels of 1 and 4 bits share a byte with their neighbours, so the other bits are read and
      // written back unchanged.
      p[x >> 3] = (value & 1) ? (p[x >> 3] | bit) : (p[x >> 3] & ~bit);
      break;
    }
    case 4:
      if (x & 1)
        p[x >> 1] = static_cast<uint8_t>((p[x >> 1] & 0xF0) | (value & 0x0F));
      else
        p[x >> 1] = static_cast<uint8_t>((p[x >> 1] & 0x0F) | ((value & 0x0F) << 4));
      break;
    case 8: p[x] = static_cast<uint8_t>(value); break;
    case 16:
      p[2 * x] = static_cast<uint8_t>(value);
      p[2 * x + 1] = static_cast<uint8_t>(value >> 8);
      break;
    case 24:
      p[3 * x] = static_cast<uint8_t>(value);
      p[3 * x + 1] = static_cast<uint8_t>(value >> 8);
      p[3 * x + 2] = static_cast<uint8_t>(value >> 16);
      break;
    case 32: std::memcpy(p + 4 * x, &value, 4); break;
  }
}

namespace {

int lowestBit(DWORD mask) {
  int s = 0;
  while (mask && !(mask & 1)) {
    mask >>= 1;
    ++s;
  }
  return s;
}

int bitCount(DWORD mask) { return __builtin_popcount(mask); }

// Widens a channel of n bits to 8 by repeating its high bits.
BYTE channelFrom(uint32_t value, DWORD mask) {
  if (!mask) return 0;
  int n = bitCount(mask);
  // The mask's bits must be contiguous, since the channel is only shifted down, not gathered.
  uint32_t v = (value & mask) >> lowestBit(mask);
  if (n >= 8) return static_cast<BYTE>(v >> (n - 8));
  uint32_t out = 0;
  int filled = 0;
  // For 5 bits, 0x10 becomes 0x210 after two rounds (10 bits), and dropping the 2 surplus bits
  // gives 0x84. Repeating the bits makes a full 0x1F come out as 0xFF, which a plain shift would
  // not.
  while (filled < 8) {
    out = (out << n) | v;
    filled += n;
  }
  return static_cast<BYTE>(out >> (filled - 8));
}

uint32_t channelTo(BYTE c, DWORD mask) {
  if (!mask) return 0;
  int n = bitCount(mask);
  // Narrow channels lose their low bits: 200 in mask 0x7C00 becomes 25, stored as 0x6400. Channels
  // wider than 8 bits get zeros below.
  uint32_t v = n >= 8 ? (uint32_t{c} << (n - 8)) : (uint32_t{c} >> (8 - n));
  return (v << lowestBit(mask)) & mask;
}

}  // namespace

COLORREF Surface::rawToRgb(uint32_t value) const {
  if (indexed()) {
    if (value >= static_cast<uint32_t>(colourCount)) {
      // With no table entry to go by, a monochrome device or an empty table shows non-zero values
      // as white; any other table shows them as black.
      if (monochromeDevice || colourCount == 0) return value ? rgb(255, 255, 255) : 0;
      return 0;
    }
    const RGBQUAD& q = colours[value];
    return rgb(q.rgbRed, q.rgbGreen, q.rgbBlue);
  }
  if (bpp == 24) return rgb(static_cast<BYTE>(value >> 16), static_cast<BYTE>(value >> 8), static_cast<BYTE>(value));
  return rgb(channelFrom(value, masks[0]), channelFrom(value, masks[1]), channelFrom(value, masks[2]));
}

uint32_t Surface::rgbToRaw(COLORREF colour) const {
  // Clearing the top byte also keeps a colour from ever equalling CLR_INVALID, the key of an empty
  // slot.
  colour &= 0xFFFFFF;
  if (!indexed() && !quantizeToSystem) return pack(colour);
  // Cached values depend on the colour table, the masks and the system palette, so tableChanged
  // must follow a change to them. Although const, this method writes the cache.
  if (!cacheValid_) {
    for (auto& slot : cache_) slot.key = CLR_INVALID;
    cacheValid_ = true;
  }
  // Each colour has one slot, and a newcomer simply replaces its occupant: 0x000001 and 0x000400
  // both land in slot 1. The mask works only while the cache size is a power of two.
  CacheSlot& slot = cache_[(colour ^ (colour >> 10) ^ (colour >> 20)) & (cache_.size() - 1)];
  if (slot.key != colour) {
    slot.key = colour;
    if (indexed())
      slot.value = static_cast<uint32_t>(
          nearestIndex(colours.data(), colourCount, getRValue(colour), getGValue(colour), getBValue(colour)));
    else
      slot.value = pack(quantizeToSystemPalette(colour));
  }
  return slot.value;
}

uint32_t Surface::pack(COLORREF colour) const {
  BYTE r = getRValue(colour), g = getGValue(colour), b = getBValue(colour);
  if (bpp == 24) return uint32_t{b} | (uint32_t{g} << 8) | (uint32_t{r} << 16);
  return channelTo(r, masks[0]) | channelTo(g, masks[1]) | channelTo(b, masks[2]);
}

bool Surface::sameFormat(const Surface& other) const {
  if (bpp != other.bpp || monochromeDevice != other.monochromeDevice) return false;
  if (quantizeToSystem != other.quantizeToSystem) return false;
  // Unused table entries and the reserved byte do not count. Row order and stride are not compared
  // either, so equal formats allow copying pixel values, not whole blocks of memory.
  if (indexed()) {
    if (colourCount != other.colourCount) return false;
    for (int i = 0; i < colourCount; ++i)
      if (colours[i].rgbRed != other.colours[i].rgbRed || colours[i].rgbGreen != other.colours[i].rgbGreen ||
          colours[i].rgbBlue != other.colours[i].rgbBlue)
        return false;
    return true;
  }
  return masks[0] == other.masks[0] && masks[1] == other.masks[1] && masks[2] == other.masks[2];
}

}  // namespace plat::gfx
