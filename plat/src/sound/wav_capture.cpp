// Saving what the null backend played as a RIFF WAVE file.
#include <cstdio>
#include <string>
#include <vector>

#include "headless/NullAudioBackend.h"
#include "plat/fileio.h"
#include "plat/waveout.h"

namespace plat::sound {
namespace {

// Appends the low bytes of value, least significant first, as RIFF wants on a host of either byte
// order: 0x1234 with bytes 2 gives 0x34, then 0x12.
void putLe(std::string& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

}  // namespace

bool writeWaveFile(const std::string& path, const std::vector<uint8_t>& data, const WAVEFORMATEX& f) {
  std::string out;
  out += "RIFF";
  // The RIFF size counts what follows this field: 4 for the WAVE tag, 24 for the fmt chunk and 8
  // for the data chunk's header make 36, then the samples.
  putLe(out, static_cast<uint32_t>(36 + data.size()), 4);
  out += "WAVEfmt ";
  putLe(out, 16, 4);
  putLe(out, f.wFormatTag, 2);
  putLe(out, f.nChannels, 2);
  putLe(out, f.nSamplesPerSec, 4);
  putLe(out, f.nAvgBytesPerSec, 4);
  putLe(out, f.nBlockAlign, 2);
  putLe(out, f.wBitsPerSample, 2);
  out += "data";
  putLe(out, static_cast<uint32_t>(data.size()), 4);
  out.append(reinterpret_cast<const char*>(data.data()), data.size());
  return writeWholeFileAtomically(path, out) == 0;
}

}  // namespace plat::sound

namespace plat {

bool saveNullAudioCapture(const std::string& path) {
  return sound::writeWaveFile(path, nullAudioPlayed(), nullAudioLastFormat());
}

}  // namespace plat
