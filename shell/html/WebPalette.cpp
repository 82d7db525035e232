#include "html/WebPalette.h"

#include <cstring>

#include "html/Picture.h"

namespace html {
namespace {

void PutU32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

}  // namespace

WebPalette::~WebPalette() {
  if (palette_) plat::deleteObject(palette_);
}

bool WebPalette::Load(const uint8_t* data, size_t size) {
  if (palette_) plat::deleteObject(palette_);
  palette_ = nullptr;
  if (!data || size != kResourceSize) return false;
  plat::LOGPALETTE log;
  log.palVersion = 0x300;
  log.palNumEntries = 256;
  for (int i = 0; i < 256; ++i) {
    const uint8_t* e = data + 24 + 4 * i;
    log.palPalEntry[i] = plat::PALETTEENTRY{e[0], e[1], e[2], e[3]};
  }
  palette_ = plat::createPalette(&log);
  return palette_ != nullptr;
}

std::vector<uint8_t> WebPalette::StandardResource() {
  std::vector<uint8_t> out;
  out.insert(out.end(), {'R', 'I', 'F', 'F'});
  PutU32(out, 1040);
  out.insert(out.end(), {'P', 'A', 'L', ' ', 'd', 'a', 't', 'a'});
  PutU32(out, 1028);
  out.insert(out.end(), {0x00, 0x03, 0x00, 0x01});  // version 0x0300, 256 entries
  const plat::RGBQUAD* table = WebColorTable();
  for (int i = 0; i < 256; ++i) out.insert(out.end(), {table[i].rgbRed, table[i].rgbGreen, table[i].rgbBlue, 0});
  return out;
}

}  // namespace html
