#include "duvo/gfx/DecodedParts.h"

#include <atomic>

#include "duvo/gfx/Off4Decoder.h"

namespace {

// Bytes held by the decoded parts of every image.
std::atomic<size_t> gTotalBytes{0};

// The part's rows as a draw reads them, over a destination filled with `fill`.
void decodeOver(const uint8_t* stream, const uint8_t* end, int width, int height, uint8_t fill,
                std::vector<uint8_t>* out) {
  out->assign(static_cast<size_t>(width) * static_cast<size_t>(height), fill);
  Off4Decoder& decoder = xOff4Decoder();
  decoder.Start(stream, end, width);
  for (int y = 0; y < height; ++y) {
    decoder.RefillBeforeRow();
    decoder.Copy(out->data() + static_cast<size_t>(y) * static_cast<size_t>(width), width);
  }
}

}  // namespace

const DecodedParts::Part* DecodedParts::Get(int16_t part, const uint8_t* stream, const uint8_t* end, int width,
                                            int height) {
  if (auto it = parts_.find(part); it != parts_.end()) return &it->second;
  const size_t area = static_cast<size_t>(width) * static_cast<size_t>(height);
  if (width < 1 || height < 1 || gTotalBytes + 2 * area > kMaxBytes) return nullptr;
  Part decoded;
  decoded.width = width;
  decoded.height = height;
  // Decoded over two fills, a pixel a copy run wrote is the same in both
  // (whatever its byte); one a skip run passed keeps each fill.
  std::vector<uint8_t> overOnes;
  decodeOver(stream, end, width, height, 0x00, &decoded.pixels);
  decodeOver(stream, end, width, height, 0xFF, &overOnes);
  decoded.written.resize(area);
  for (size_t i = 0; i < area; ++i) decoded.written[i] = decoded.pixels[i] == overOnes[i] ? 0xFF : 0x00;
  decoded.rowWhole.assign(static_cast<size_t>(height), 1);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if (!decoded.written[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)]) {
        decoded.rowWhole[static_cast<size_t>(y)] = 0;
        break;
      }
  bytes_ += 2 * area;
  gTotalBytes += 2 * area;
  return &parts_.emplace(part, std::move(decoded)).first->second;
}

void DecodedParts::Clear() {
  parts_.clear();
  gTotalBytes -= bytes_;
  bytes_ = 0;
}
