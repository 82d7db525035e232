/*
 * Sizes a sound from its 8-byte header and decodes its frames by putting a rebuilt MPEG header
 * before each. Parsing yields the header byte that xXmpStartSound stores in the channel;
 * xDecodeXmpFrame rebuilds from it and carries the synthesis window from frame to frame, so frames
 * must come in order.
 */
#include "duvo/media/decoders/XmpSound.h"

#include <cstring>

namespace {

void rebuildHeader(uint8_t headerByte, uint8_t header[4]) {
  header[0] = 0xFF;
  header[1] = 0xF5;  // MPEG-2, Layer II, no CRC
  header[2] = headerByte;
  header[3] = 0xC8;  // single channel, no emphasis
}

}  // namespace

int32_t xParseXmp(const uint8_t* data, uint32_t size, SoundInfo& info) {
  info = SoundInfo{};
  if (size < 8) return 0;
  uint8_t header[4];
  rebuildHeader(data[3], header);
  const uint32_t frameLength = MpegFrameLength(header);
  if (frameLength == 0) return 0;
  const uint32_t stored = frameLength - 3;
  const uint32_t stated = (uint32_t(data[4]) << 24) | (uint32_t(data[5]) << 16) | (uint32_t(data[6]) << 8) | data[7];
  // The frames the stated count needs, cut to the bytes really present; the
  // sample count is then cut to what those frames can give.
  uint64_t dataLength = (uint64_t(stated) + kLayer2FrameSamples - 1) / kLayer2FrameSamples * stored;
  if (dataLength > size - 8) dataLength = size - 8;
  // Rounded up, because xDecodeXmpFrame still gives a full 1152 samples for a cut last frame. With
  // a stored size of 100, 250 bytes count as 3 frames.
  const uint64_t frames = (dataLength + stored - 1) / stored;
  uint64_t samples = stated;
  if (samples > frames * kLayer2FrameSamples) samples = frames * kLayer2FrameSamples;
  if (samples > 0x7FFFFFFF) samples = 0x7FFFFFFF;
  if (samples == 0) return 0;
  info.length = int32_t(samples);
  info.format.formatTag = kSoundFormatXmp;
  info.format.channels = 1;
  info.format.samplesPerSecond = 22050;
  info.format.blockAlign = uint16_t(stored);
  info.format.bitsPerSample = 16;
  info.dataOffset = 8;
  info.dataLength = uint32_t(dataLength);
  info.xmpHeaderByte = data[3];
  return info.length;
}

void xXmpStartSound(XmpChannelState& state, uint8_t headerByte) {
  state.headerByte = headerByte;
  // A window left from the channel's previous sound would bleed into the first samples of this
  // one.
  state.synthesis.clear();
}

int xDecodeXmpFrame(XmpChannelState& state, const uint8_t* stored, uint32_t bytes,
                    int16_t out[kLayer2FrameSamples]) {
  uint8_t frame[4 + 1044];
  rebuildHeader(state.headerByte, frame);
  const uint32_t length = MpegFrameLength(frame);
  if (length == 0) return 0;
  const uint32_t take = bytes < length - 3 ? bytes : length - 3;
  std::memcpy(frame + 4, stored, take);
  // Without this a cut frame would be decoded with whatever the local buffer happened to hold.
  std::memset(frame + 4 + take, 0, length - 3 - take);
  Layer2Decoder::decodeFrame(frame, 4 + length - 3, state.synthesis, out);
  return kLayer2FrameSamples;
}
