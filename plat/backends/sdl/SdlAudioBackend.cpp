// Real sound output through SDL2's audio devices. SDL's audio thread pulls
// from the wave-out queue, so a lead of seconds may be written at once; when
// the queue runs dry the device plays silence.
#include <SDL2/SDL.h>

#include <cstring>
#include <map>
#include <memory>
#include <mutex>

#include "sound/audio_backend.h"
#include "sound/wave_out_device.h"

namespace plat::sound {
namespace {

// One open SDL device. pullAudio gets its address as user data, so it lives on the heap and must
// outlast the SDL device.
struct Stream {
  SDL_AudioDeviceID sdlId = 0;
  std::shared_ptr<WaveOutDevice> device;
  uint8_t silence = 0;
};

// The device volume (low word left, high word right) applied to what is played.
void applyVolume(const WAVEFORMATEX& f, DWORD volume, Uint8* out, size_t size) {
  // Full volume on both sides would leave the samples as they are.
  if (volume == 0xFFFFFFFF) return;
  const uint32_t sides[2] = {volume & 0xFFFF, volume >> 16};
  if (f.wBitsPerSample == 16) {
    for (size_t i = 0; i + 1 < size; i += 2) {
      // In stereo, bytes 0-1 are left and 2-3 right, so each pull has to start on a left sample.
      // Mono follows the left volume alone.
      uint32_t side = sides[f.nChannels == 2 ? (i / 2) % 2 : 0];
      auto sample = static_cast<int16_t>(out[i] | (out[i + 1] << 8));
      // 65535 is full scale: at side 32768 a sample of 1000 becomes 500. The largest product,
      // 32768 * 65535, still fits in int32_t.
      auto scaled = static_cast<int16_t>((static_cast<int32_t>(sample) * static_cast<int32_t>(side)) / 65535);
      out[i] = static_cast<Uint8>(scaled & 0xFF);
      out[i + 1] = static_cast<Uint8>((scaled >> 8) & 0xFF);
    }
  } else {
    for (size_t i = 0; i < size; ++i) {
      uint32_t side = sides[f.nChannels == 2 ? i % 2 : 0];
      // 8-bit samples are unsigned around 128, so only the distance from 128 is scaled: 228 at
      // side 32768 gives 178.
      int32_t centred = static_cast<int32_t>(out[i]) - 128;
      out[i] = static_cast<Uint8>(128 + centred * static_cast<int32_t>(side) / 65535);
    }
  }
}

void pullAudio(void* user, Uint8* out, int size) {
  auto* stream = static_cast<Stream*>(user);
  size_t got = stream->device->pull(out, static_cast<size_t>(size));
  applyVolume(stream->device->format(), stream->device->volume(), out, got);
  // SDL plays the whole buffer, so the part the queue could not fill is set to silence.
  if (got < static_cast<size_t>(size)) std::memset(out + got, stream->silence, static_cast<size_t>(size) - got);
}

class SdlAudioBackend final : public AudioBackend {
 public:
  UINT deviceCount() override { return ready() ? 1 : 0; }
  bool capabilities(UINT id, WAVEOUTCAPS& caps) override {
    if (id != 0 || !ready()) return false;
    caps = WAVEOUTCAPS{};
    std::strncpy(caps.szPname, "SDL audio", sizeof caps.szPname - 1);
    caps.dwFormats = 0x0FFF;
    caps.wChannels = 2;
    caps.dwSupport = WAVECAPS_VOLUME | WAVECAPS_LRVOLUME;
    return true;
  }
  MMRESULT openStream(UINT id, const std::shared_ptr<WaveOutDevice>& device) override {
    if (id != 0 || !ready()) return MMSYSERR_BADDEVICEID;
    auto stream = std::make_unique<Stream>();
    stream->device = device;
    const WAVEFORMATEX& f = device->format();
    SDL_AudioSpec want{};
    want.freq = static_cast<int>(f.nSamplesPerSec);
    want.format = f.wBitsPerSample == 16 ? AUDIO_S16LSB : AUDIO_U8;
    want.channels = static_cast<Uint8>(f.nChannels);
    want.samples = 1024;  // about 46 ms at 22 kHz: latency near 100 ms
    want.callback = pullAudio;
    want.userdata = stream.get();
    stream->silence = f.wBitsPerSample == 16 ? 0 : 128;
    SDL_AudioSpec have{};
    // Allowing no changes (the last 0) makes SDL convert for the hardware itself, so pullAudio
    // always works in the wave-out device's own format.
    stream->sdlId = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (stream->sdlId == 0) return MMSYSERR_ALLOCATED;
    // SDL opens devices paused. The callback may run from here on, before the map holds the
    // stream; moving the unique_ptr leaves the Stream's address unchanged.
    SDL_PauseAudioDevice(stream->sdlId, 0);
    std::lock_guard<std::mutex> guard(lock_);
    streams_[device.get()] = std::move(stream);
    return MMSYSERR_NOERROR;
  }
  void closeStream(WaveOutDevice& device) override {
    std::unique_ptr<Stream> stream;
    {
      std::lock_guard<std::mutex> guard(lock_);
      auto it = streams_.find(&device);
      if (it == streams_.end()) return;
      stream = std::move(it->second);
      streams_.erase(it);
    }
    // Done outside lock_, so other calls are not held up by the wait. The Stream is freed only
    // after this returns.
    SDL_CloseAudioDevice(stream->sdlId);  // waits for the callback to finish
  }
  bool volumeWorks(UINT id) override { return id == 0; }

 private:
  // Starts SDL audio on first use and remembers the result, so a failure is not retried. It takes
  // lock_, which is not recursive: callers must not hold it.
  bool ready() {
    std::lock_guard<std::mutex> guard(lock_);
    if (!tried_) {
      tried_ = true;
      ready_ = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    }
    return ready_;
  }
  std::mutex lock_;
  bool tried_ = false;
  bool ready_ = false;
  std::map<WaveOutDevice*, std::unique_ptr<Stream>> streams_;
};

}  // namespace

AudioBackend& sdlAudioBackend() {
  static SdlAudioBackend* backend = new SdlAudioBackend;
  return *backend;
}

}  // namespace plat::sound
