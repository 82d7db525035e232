#include "gfx/ColourLut.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

namespace plat::gfx {
namespace {

// Everything a table is made from but the colour tables, zero-filled first
// so that it compares as bytes. The colour tables are compared where they
// are, in the surfaces, against the slot's copies: a blit then costs no copy
// of two tables into a key.
struct LutKey {
  int32_t srcBpp, srcCount, destBpp, destCount;
  uint32_t mask;
  DWORD destMasks[3];
  COLORREF textColour, bkColour, srcBk, key;
  uint8_t srcMono, identity, monoToColour, colourToMono, keyed, pad[3];
};

size_t tableBytes(int count) { return sizeof(RGBQUAD) * static_cast<size_t>(std::clamp(count, 0, 256)); }

LutKey keyOf(const ColourLutInputs& in) {
  LutKey k;
  std::memset(&k, 0, sizeof k);
  const Surface& src = *in.src;
  const Surface& dest = *in.dest;
  k.srcBpp = src.bpp;
  k.srcCount = src.colourCount;
  k.srcMono = src.monochromeDevice;
  k.destBpp = dest.bpp;
  k.mask = in.mask;
  k.identity = in.identity;
  if (!in.identity) {
    std::memcpy(k.destMasks, dest.masks, sizeof k.destMasks);
    if (dest.indexed()) k.destCount = dest.colourCount;
  }
  k.monoToColour = in.monoToColour;
  if (in.monoToColour) {
    k.textColour = in.textColour;
    k.bkColour = in.bkColour;
  }
  k.colourToMono = in.colourToMono;
  if (in.colourToMono) k.srcBk = in.srcBk;
  k.keyed = in.keyed;
  if (in.keyed) k.key = in.key & 0xFFFFFF;
  return k;
}

// The colour tables a key stands for: the destination's only when it counts.
struct LutTables {
  std::array<RGBQUAD, 256> src{}, dest{};
};

bool destTableCounts(const LutKey& k) { return k.destCount > 0; }

bool sameTables(const LutKey& k, const LutTables& t, const ColourLutInputs& in) {
  if (std::memcmp(t.src.data(), in.src->colours.data(), tableBytes(k.srcCount)) != 0) return false;
  return !destTableCounts(k) || std::memcmp(t.dest.data(), in.dest->colours.data(), tableBytes(k.destCount)) == 0;
}

void keepTables(const LutKey& k, LutTables& t, const ColourLutInputs& in) {
  std::memcpy(t.src.data(), in.src->colours.data(), tableBytes(k.srcCount));
  if (destTableCounts(k)) std::memcpy(t.dest.data(), in.dest->colours.data(), tableBytes(k.destCount));
}

void build(const ColourLutInputs& in, ColourLut& lut) {
  const Surface& src = *in.src;
  const int n = 1 << src.bpp;
  lut.values.resize(n);
  lut.keyed.assign(n, 0);
  for (int i = 0; i < n; ++i) {
    COLORREF c = src.rawToRgb(i);
    if (in.monoToColour) c = i ? in.bkColour : in.textColour;
    if (in.identity)
      lut.values[i] = i;
    else if (in.colourToMono)
      lut.values[i] = c == in.srcBk ? 1 : 0;
    else
      lut.values[i] = in.dest->rgbToRaw(c);
    lut.keyed[i] = in.keyed && src.rawToRgb(i) == (in.key & 0xFFFFFF);
    lut.values[i] &= in.mask;
  }
  if (n == 256) {
    splitTable(lut.values.data(), lut.planes);
    for (int i = 0; i < n; ++i) lut.planes.keyed[i] = lut.keyed[i] ? 0xFF : 0;
  }
  lut.singleKey = -1;
  if (in.keyed)
    for (int i = 0; i < n; ++i)
      if (lut.keyed[i]) lut.singleKey = lut.singleKey == -1 ? i : -2;
}

struct Slot {
  LutKey key;
  LutTables tables;
  ColourLut lut;
  bool used = false;
};

}  // namespace

const ColourLut& colourLutFor(const ColourLutInputs& in) {
  // A surface that maps colours through the screen's palette answers from
  // state outside the key: its tables are made afresh each time.
  if (!in.identity && !in.colourToMono && in.dest->quantizeToSystem) {
    thread_local ColourLut fresh;
    build(in, fresh);
    return fresh;
  }
  constexpr size_t kSlots = 4;
  thread_local std::array<std::unique_ptr<Slot>, kSlots> slots;  // most recent first
  const LutKey key = keyOf(in);
  for (size_t i = 0; i < kSlots && slots[i]; ++i) {
    if (std::memcmp(&slots[i]->key, &key, sizeof key) != 0 || !sameTables(key, slots[i]->tables, in)) continue;
    std::rotate(slots.begin(), slots.begin() + static_cast<ptrdiff_t>(i), slots.begin() + static_cast<ptrdiff_t>(i) + 1);
    return slots[0]->lut;
  }
  std::unique_ptr<Slot> slot = std::move(slots[kSlots - 1]);
  if (!slot) slot = std::make_unique<Slot>();
  slot->key = key;
  keepTables(key, slot->tables, in);
  build(in, slot->lut);
  std::move_backward(slots.begin(), slots.end() - 1, slots.end());
  slots[0] = std::move(slot);
  return slots[0]->lut;
}

}  // namespace plat::gfx
