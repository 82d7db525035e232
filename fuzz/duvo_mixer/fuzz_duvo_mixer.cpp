// Sound resources from outside queued and mixed on the null device: every
// format the mixer recognises, decoded to the end of the resource.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "duvo/media/xMixer.h"
#include "plat/waveout.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Without a mixer nothing below runs: that is a broken target, not a pass.
  static const bool powered = [] {
    plat::stepNullAudioByHand();
    if (xMixerPowerup(-1, kMixerFormatMono16, 0) == 0) return true;
    std::fprintf(stderr, "fuzz_duvo_mixer: the mixer does not start on the null device\n");
    std::abort();
  }();
  if (!powered || size < 1) return 0;
  // A copy of exactly the input's size, so reading past it is caught.
  std::vector<uint8_t> bytes(data + 1, data + size);
  JSound sound;
  sound.data = bytes.empty() ? nullptr : bytes.data();
  sound.dataSize = static_cast<uint32_t>(bytes.size());
  sound.playsRemaining = 1 + (data[0] & 1);
  xMixerRestart();
  xMixerSetChannelVolume(static_cast<int16_t>(data[0] << 3), 1);
  if (sound.data != nullptr && xMixerQueueSound(1, &sound) == 0) {
    for (int pass = 0; pass < 200 && xMixerChannelIdle(1) == 0; ++pass) {
      xMixerFill(2000);
      plat::advanceNullAudio(3000);
      plat::clearNullAudioPlayed();
      if (pass > 100) break;
    }
  }
  xMixerStopAll();  // flushes the sound before its bytes go
  return 0;
}
