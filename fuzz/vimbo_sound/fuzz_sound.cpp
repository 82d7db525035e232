// Sound records and decoders from hostile bytes. The first byte picks the
// path: a bare sound (format byte, then data) decoded and skipped in pieces
// the input chooses, through every codec; or a whole movie played with sound
// (DefineSound, StartSound, stream heads and blocks) on the null audio
// backend, its mixer refilled between frames.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "plat/waveout.h"
#include "vimbo/core/player_host.h"
#include "vimbo/sound/sound_decoder.h"
#include "vimbo/sound/sound_format.h"
#include "vimbo/sound/sounding_player.h"

namespace {

// Accepts every start but never calls the mixer back; FuzzMovie refills it by hand, so each run is
// repeatable.
class StubTimer : public vimbo::MixerTimer {
 public:
  uint32_t Start(uint32_t, uint32_t, vimbo::SoundMixer*) override { return 1; }
  void Stop(uint32_t) override {}
};

class StubHost : public vimbo::PlayerHost {
 public:
  bool StartFrameTimer(int) override { return true; }
  void StopFrameTimer() override {}
  vimbo::FixedRect ClientRect() override { return vimbo::FixedRect{0, 100, 0, 100}; }
  void RedrawNow() override {}
  void InvalidateDirty() override {}
  void HandleGetURL(const char*, const char*) override {}
  void NotifyHost(int) override {}
  uint32_t PlayerClock() override { return now; }
  uint32_t now = 0;
};

// Layout: format byte, step count byte, two bytes per step, then the sound data. A count byte of
// 10 gives 10 % 8 + 1 = 3 steps and a header of 8 bytes; shorter input is dropped.
void FuzzDecoder(const uint8_t* data, size_t size) {
  if (size < 4) return;
  vimbo::SoundRecord sound;
  sound.format = data[0];
  const size_t steps = data[1] % 8 + 1;
  const size_t header = 2 + 2 * steps;
  if (size < header) return;
  sound.data = data + header;
  sound.length = static_cast<int32_t>(size - header);
  sound.latencySeek = data[2];
  vimbo::SoundDecoder* decoder = vimbo::CreateSoundDecoder(sound.format);
  if (!decoder) return;
  (void)vimbo::DecodableFrames(sound);
  decoder->Setup(sound, true);
  const int frameBytes = vimbo::SoundFrameBytes(vimbo::SoundPcmFormat(sound.format));
  std::vector<uint8_t> out;
  for (size_t i = 0; i < steps; ++i) {
    // Twelve bits of frame count, with the second byte's top bit choosing a skip. Bytes 0x12 0x85
    // give 0x125 = 293 frames, and the skip asks for 293 * 4 = 1172 with no output buffer.
    const int32_t frames = (data[2 + 2 * i] << 4) | (data[3 + 2 * i] & 0x0F);
    if (data[3 + 2 * i] & 0x80) {
      decoder->Decompress(nullptr, frames * 4);
    } else {
      out.assign(static_cast<size_t>(frames) * frameBytes, 0);
      decoder->Decompress(out.data(), frames);
    }
  }
  vimbo::DestroySoundDecoder(decoder);
}

void FuzzMovie(const uint8_t* data, size_t size) {
  // The null audio setup holds for the whole process, so it is made once, before the first mixer
  // is initialised.
  static bool ready = [] {
    plat::stepNullAudioByHand();
    plat::setNullAudioDevices({plat::defaultNullAudioDevice()});
    return true;
  }();
  (void)ready;
  StubTimer timer;
  vimbo::SoundMixer mixer(&timer);
  mixer.Init();
  {
    // This scope destroys the player before the mixer is shut down, since the player was given a
    // pointer to it. The host is declared first so that it outlives the player.
    StubHost host;
    vimbo::SoundingPlayer player(&host, &mixer);
    player.tagsPerTick = 20000;
    // Every call that feeds or ticks the player is made under the mixer's lock, while Refill runs
    // with the lock released.
    mixer.Lock();
    player.PushData(data, static_cast<int32_t>(size));
    player.DataComplete();
    mixer.Unlock();
    for (int tick = 0; tick < 12; ++tick) {
      plat::advanceNullAudio(50);
      mixer.Refill();
      host.now += 100;
      mixer.Lock();
      player.FrameTick(true);
      mixer.Unlock();
    }
  }
  mixer.Shutdown();
  plat::clearNullAudioPlayed();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  // An odd first byte plays a movie, an even one runs the decoder; the byte itself is not passed
  // on.
  if (data[0] & 1) FuzzMovie(data + 1, size - 1);
  else FuzzDecoder(data + 1, size - 1);
  return 0;
}
