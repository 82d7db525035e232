/*
 * Takes FLV and SWF bytes apart, builds small movies with one sound, and turns sounds into 16-bit
 * samples that tests can compare. The container readers return an empty list when the signature is
 * not the expected one, and stop at the first tag that would run past the end, keeping the tags
 * before it. Both decoding functions feed the whole movie to a MoviePlayer, mark the data
 * complete, then pull samples through a decoder made for the sound's format. Channels are
 * interleaved in their output.
 */
#include "sound_fixtures.h"

#include <fstream>
#include <iterator>

#include "vimbo/core/movie_player.h"
#include "vimbo/sound/sound_decoder.h"
#include "vimbo/sound/sound_format.h"
#include "vimbo/sound/sound_mixer.h"
#include "vimbo/sound/stream_sound.h"

namespace vimbo::test {
namespace {

// Most significant byte first, so 00 01 2C reads as 300. There is no bounds check: callers make
// sure that at + n lies within the data.
uint32_t Big(const Bytes& b, size_t at, int n) {
  uint32_t v = 0;
  for (int i = 0; i < n; ++i) v = (v << 8) | b[at + i];
  return v;
}
void PutBig(Bytes& b, uint32_t v, int n) {
  for (int i = n - 1; i >= 0; --i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

}  // namespace

std::vector<FlvAudioTag> ReadFlvAudio(const Bytes& flv) {
  std::vector<FlvAudioTag> tags;
  if (flv.size() < 13 || flv[0] != 'F' || flv[1] != 'L' || flv[2] != 'V') return tags;
  // Bytes 5 to 8 hold the header's length; the 4 added skip the size field that precedes the first
  // tag. With a 9-byte header the walk starts at 13.
  size_t p = Big(flv, 5, 4) + 4;
  while (p + 11 <= flv.size()) {
    const int type = flv[p];
    const size_t size = Big(flv, p + 1, 3);
    if (p + 11 + size > flv.size()) break;
    // The size counts the flags byte, so the data is one byte shorter; an empty audio tag has no
    // flags byte to read and is passed over.
    if (type == 8 && size >= 1) tags.push_back({flv[p + 11], Bytes(flv.begin() + p + 12, flv.begin() + p + 11 + size)});
    p += 11 + size + 4;
  }
  return tags;
}

Bytes WriteFlvAudio(uint8_t flags, const std::vector<Bytes>& packets) {
  Bytes out = {'F', 'L', 'V', 1, 4};
  PutBig(out, 9, 4);
  PutBig(out, 0, 4);
  uint32_t time = 0;
  for (const Bytes& p : packets) {
    const uint32_t size = static_cast<uint32_t>(p.size() + 1);
    out.push_back(8);
    PutBig(out, size, 3);
    // The time is split: its low 24 bits come first, then its top 8 bits in a byte of their own.
    PutBig(out, time & 0xFFFFFF, 3);
    out.push_back(static_cast<uint8_t>(time >> 24));
    PutBig(out, 0, 3);
    out.push_back(flags);
    out.insert(out.end(), p.begin(), p.end());
    PutBig(out, size + 11, 4);
    time += 100;
  }
  return out;
}

std::vector<SwfTag> ReadSwfTags(const Bytes& movie) {
  std::vector<SwfTag> tags;
  if (movie.size() < 9 || movie[0] != 'F' || movie[1] != 'W' || movie[2] != 'S') return tags;
  const int bits = movie[8] >> 3;
  // The frame rectangle is a 5-bit width and four fields of that width, rounded up to whole bytes;
  // 4 bytes of rate and frame count follow. With 15-bit fields it takes 9 bytes, so the tags start
  // at 21.
  size_t p = 8 + (5 + 4 * bits + 7) / 8 + 4;
  while (p + 2 <= movie.size()) {
    const uint32_t header = movie[p] | (movie[p + 1] << 8);
    size_t length = header & 0x3F;
    p += 2;
    // A length of 0x3F is a marker: the real length follows in 4 bytes, low byte first.
    if (length == 0x3F) {
      if (p + 4 > movie.size()) break;
      length = movie[p] | (movie[p + 1] << 8) | (movie[p + 2] << 16) | (size_t{movie[p + 3]} << 24);
      p += 4;
    }
    if (p + length > movie.size()) break;
    tags.push_back({static_cast<int>(header >> 6), Bytes(movie.begin() + p, movie.begin() + p + length)});
    p += length;
    // The end tag is itself in the result; bytes after it are not read.
    if ((header >> 6) == 0) break;
  }
  return tags;
}

Bytes MovieWithSound(uint8_t format, uint32_t samples, const Bytes& data, uint16_t latencySeek) {
  Bytes body = {1, 0, format};
  for (int i = 0; i < 4; ++i) body.push_back(static_cast<uint8_t>(samples >> (8 * i)));
  // Codec 2, MP3, has this field between the sample count and the data; for other codecs
  // latencySeek is ignored.
  if ((format & 0xF0) == 0x20) {
    body.push_back(static_cast<uint8_t>(latencySeek));
    body.push_back(static_cast<uint8_t>(latencySeek >> 8));
  }
  body.insert(body.end(), data.begin(), data.end());
  swf::TagStream tags;
  tags.Tag(14, body, true).ShowFrame().End();
  return swf::BuildMovie(swf::MovieHeader{}, tags);
}

Bytes StreamingMovie(uint8_t format, uint16_t samplesPerBlock, const std::vector<Bytes>& blocks, uint16_t rate88) {
  swf::TagStream tags;
  tags.SoundStreamHead(false, format, samplesPerBlock);
  for (const Bytes& b : blocks) tags.SoundStreamBlock(b).ShowFrame();
  tags.End();
  swf::MovieHeader header;
  header.rate88 = rate88;
  header.frameCount = static_cast<uint16_t>(blocks.size());
  return swf::BuildMovie(header, tags);
}

std::vector<int16_t> DecodeDefinedSound(const Bytes& movie, int64_t frames) {
  MoviePlayer stream(nullptr);
  stream.PushData(movie.data(), static_cast<int32_t>(movie.size()));
  stream.DataComplete();
  std::vector<int16_t> out;
  CharacterEntry* entry = stream.FindCharacter(1);
  // A sound that was not defined, or whose codec has no decoder, gives an empty result rather than
  // silence.
  if (!entry) return out;
  const SoundRecord& sound = entry->sound;
  SoundDecoder* decoder = CreateSoundDecoder(sound.format);
  if (!decoder) return out;
  const uint8_t pcm = SoundPcmFormat(sound.format);
  out.resize(static_cast<size_t>(frames) * SoundChannels(pcm));
  decoder->Setup(sound, true);
  decoder->Decompress(reinterpret_cast<uint8_t*>(out.data()), static_cast<int32_t>(frames));
  DestroySoundDecoder(decoder);
  return out;
}

std::vector<int16_t> DecodeStream(const Bytes& movie) {
  MoviePlayer player(nullptr);
  player.PushData(movie.data(), static_cast<int32_t>(movie.size()));
  player.DataComplete();
  // The stream head is read by the first frame's dispatch; the read-ahead
  // then starts at the first tag, as the first block would start it.
  player.SeekFrame(0, false);
  std::vector<int16_t> out;
  SoundChannel* channel = SoundChannel::Create();
  channel->sound = player.streamSound;
  channel->decoder = CreateSoundDecoder(player.streamSound.format);
  const int channels = SoundChannels(player.streamSound.format);
  player.readAheadPosition = player.firstTag;
  player.readAheadFrame = 0;
  player.streamPrebuffer = false;
  player.streamRestart = true;
  while (!player.streamEnded) {
    // Cleared before each read so that the count covers the new data alone; a read that yields no
    // samples is skipped without ending the loop.
    channel->blockSamples = 0;
    if (ReadStreamBlocks(&player, *channel) == 0) break;
    if (channel->blockSamples <= 0) continue;
    size_t at = out.size();
    // Block samples count per channel: 576 in stereo add 1152 values. The write pointer is taken
    // after the resize, which may move the buffer.
    out.resize(at + static_cast<size_t>(channel->blockSamples) * channels);
    channel->decoder->Decompress(reinterpret_cast<uint8_t*>(out.data() + at), channel->blockSamples);
  }
  channel->Release();
  return out;
}

std::vector<int16_t> ReadRawSamples(const std::string& path) {
  Bytes b = ReadBytes(path);
  // An odd last byte is dropped, and a file that cannot be opened gives no samples.
  std::vector<int16_t> out(b.size() / 2);
  for (size_t i = 0; i < out.size(); ++i) out[i] = static_cast<int16_t>(b[2 * i] | (b[2 * i + 1] << 8));
  return out;
}

void WriteBytes(const std::string& path, const Bytes& bytes) {
  // The temporary stream closes at the end of this statement, so another program can read the file
  // as soon as the function returns.
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

Bytes ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

}  // namespace vimbo::test
