// BITMAPINFO <-> surface description.
#include "gfx/DibFormat.h"

#include <cstring>

namespace plat::gfx {

// Translates between BITMAPINFO headers and Surface descriptions. describeDib checks depth,
// compression, size and colour data, then fills in everything but the pixel pointer, which its
// caller sets; on failure the output may be partly written. writeDibHeader goes the other way and
// describes an existing surface.
bool describeDib(const BITMAPINFO* info, UINT usage, const DeviceContext* dc, Surface& out) {
  if (!info) return false;
  const BITMAPINFOHEADER& h = info->bmiHeader;
  int bpp = h.biBitCount;
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return false;
  if (h.biCompression != BI_RGB && !(h.biCompression == BI_BITFIELDS && (bpp == 16 || bpp == 32))) return false;
  if (h.biWidth <= 0 || h.biHeight == 0 || h.biWidth > 32768 || h.biHeight > 32768 || h.biHeight < -32768)
    return false;
  out.width = h.biWidth;
  out.height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
  out.bpp = bpp;
  out.bottomUp = h.biHeight > 0;
  out.stride = dibStride(out.width, bpp);
  out.masks[0] = out.masks[1] = out.masks[2] = 0;
  out.colourCount = 0;
  if (bpp <= 8) {
    // Zero means a full table, 256 colours at 8 bits; larger counts are cut to that.
    int count = h.biClrUsed ? static_cast<int>(h.biClrUsed) : (1 << bpp);
    if (count > (1 << bpp)) count = 1 << bpp;
    if (count <= 0 || static_cast<DWORD>(count) > 256) return false;
    out.colourCount = count;
    if (usage == DIB_PAL_COLORS) {
      // Here the table holds 16-bit palette indices instead of colours. An index outside the
      // palette, or a missing palette, gives black.
      const auto* indices = reinterpret_cast<const WORD*>(info->bmiColors);
      const std::vector<PALETTEENTRY>* pal = dc && dc->state.palette ? &dc->state.palette->entries : nullptr;
      for (int i = 0; i < count; ++i) {
        WORD k = indices[i];
        PALETTEENTRY e{};
        if (pal && k < pal->size()) e = (*pal)[k];
        out.colours[i] = RGBQUAD{e.peBlue, e.peGreen, e.peRed, 0};
      }
    } else {
      for (int i = 0; i < count; ++i) {
        out.colours[i] = info->bmiColors[i];
        out.colours[i].rgbReserved = 0;
      }
    }
  } else if (h.biCompression == BI_BITFIELDS) {
    // With BI_BITFIELDS the three channel masks stand where a colour table would be.
    std::memcpy(out.masks, info->bmiColors, sizeof out.masks);
    if (!(out.masks[0] && out.masks[1] && out.masks[2])) return false;
  }
  out.setDefaultMasks();
  out.tableChanged();
  return true;
}

void writeDibHeader(const Surface& s, BITMAPINFO* info) {
  BITMAPINFOHEADER& h = info->bmiHeader;
  h.biSize = 40;
  h.biWidth = s.width;
  // A negative height marks the rows as top-down.
  h.biHeight = s.bottomUp ? s.height : -s.height;
  h.biPlanes = 1;
  h.biBitCount = static_cast<WORD>(s.bpp);
  h.biSizeImage = static_cast<DWORD>(s.stride * s.height);
  h.biCompression = BI_RGB;
  h.biClrUsed = 0;
  if (s.indexed()) {
    h.biClrUsed = static_cast<DWORD>(s.colourCount);
    for (int i = 0; i < s.colourCount; ++i) info->bmiColors[i] = s.colours[i];
  } else if (s.bpp == 16 && s.masks[1] == 0x07E0) {
    // Plain BI_RGB at 16 bits means five bits per channel, so a six-bit green needs its masks
    // written out.
    h.biCompression = BI_BITFIELDS;
    std::memcpy(info->bmiColors, s.masks, sizeof s.masks);
  }
}

}  // namespace plat::gfx
