// The null backend: virtual devices that play only when the test clock
// advances, and remember what they played. Deterministic by design: nothing
// runs on a thread of its own.
#include "headless/NullAudioBackend.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

#include "sound/wave_out_device.h"

namespace plat::sound {
namespace {

struct NullState {
  std::mutex lock;
  std::vector<NullAudioDevice> devices{defaultNullAudioDevice()};
  std::vector<std::shared_ptr<WaveOutDevice>> open;
  std::vector<uint64_t> carry;  // per open device: sample-time remainder (ms x rate)
  DWORD clock = 0;
  std::vector<uint8_t> played;
  WAVEFORMATEX lastFormat;
};

NullState& state() {
  static NullState* s = new NullState;  // outlives every static destructor
  return *s;
}

class NullBackend final : public AudioBackend {
 public:
  UINT deviceCount() override {
    std::lock_guard<std::mutex> guard(state().lock);
    return static_cast<UINT>(state().devices.size());
  }
  bool capabilities(UINT id, WAVEOUTCAPS& caps) override {
    std::lock_guard<std::mutex> guard(state().lock);
    if (id >= state().devices.size()) return false;
    caps = state().devices[id].caps;
    return true;
  }
  MMRESULT openStream(UINT id, const std::shared_ptr<WaveOutDevice>& device) override {
    std::lock_guard<std::mutex> guard(state().lock);
    if (id >= state().devices.size()) return MMSYSERR_BADDEVICEID;
    if (state().devices[id].failOpen) return MMSYSERR_ALLOCATED;
    const WAVEFORMATEX& f = device->format();
    DWORD bit = 0x10u << ((f.nChannels == 2 ? 1 : 0) + (f.wBitsPerSample == 16 ? 2 : 0));
    if (f.nSamplesPerSec == 22050 && (state().devices[id].refusedFormats & bit)) return WAVERR_BADFORMAT;
    state().open.push_back(device);
    state().carry.push_back(0);
    state().lastFormat = device->format();
    return MMSYSERR_NOERROR;
  }
  void closeStream(WaveOutDevice& device) override {
    std::lock_guard<std::mutex> guard(state().lock);
    for (size_t i = 0; i < state().open.size(); ++i) {
      if (state().open[i].get() == &device) {
        state().open.erase(state().open.begin() + static_cast<long>(i));
        state().carry.erase(state().carry.begin() + static_cast<long>(i));
        break;
      }
    }
  }
  bool volumeWorks(UINT id) override {
    std::lock_guard<std::mutex> guard(state().lock);
    return id < state().devices.size() && !state().devices[id].failVolume;
  }
};

}  // namespace

AudioBackend& nullBackend() {
  static NullBackend* backend = new NullBackend;
  return *backend;
}

void appendCapture(const uint8_t* data, size_t size, const WAVEFORMATEX&) {
  state().played.insert(state().played.end(), data, data + size);
}

}  // namespace plat::sound

namespace plat {

using sound::state;

NullAudioDevice defaultNullAudioDevice() {
  NullAudioDevice device;
  std::strncpy(device.caps.szPname, "Null wave-out", sizeof device.caps.szPname - 1);
  device.caps.dwFormats = 0x0FFF;
  device.caps.wChannels = 2;
  device.caps.dwSupport = WAVECAPS_VOLUME | WAVECAPS_LRVOLUME;
  return device;
}

void setNullAudioDevices(const std::vector<NullAudioDevice>& devices) {
  std::lock_guard<std::mutex> guard(state().lock);
  if (state().open.empty()) state().devices = devices;
}

void advanceNullAudio(DWORD ms) {
  std::vector<std::shared_ptr<sound::WaveOutDevice>> open;
  std::vector<uint64_t> wanted;
  {
    std::lock_guard<std::mutex> guard(state().lock);
    state().clock += ms;
    for (size_t i = 0; i < state().open.size(); ++i) {
      const WAVEFORMATEX& f = state().open[i]->format();
      // Whole samples for the elapsed time; the remainder carries over.
      uint64_t total = state().carry[i] + static_cast<uint64_t>(ms) * f.nSamplesPerSec;
      uint64_t samples = total / 1000;
      state().carry[i] = total % 1000;
      open.push_back(state().open[i]);
      wanted.push_back(samples * f.nBlockAlign);
    }
  }
  // In pieces, so a long jump of the clock costs only what is queued.
  std::vector<uint8_t> chunk(65536);
  for (size_t i = 0; i < open.size(); ++i) {
    uint64_t left = wanted[i];
    while (left > 0) {
      auto ask = static_cast<size_t>(std::min<uint64_t>(left, chunk.size()));
      size_t got = open[i]->pull(chunk.data(), ask);
      {
        std::lock_guard<std::mutex> guard(state().lock);
        sound::appendCapture(chunk.data(), got, open[i]->format());
      }
      left -= ask;
      if (got < ask) break;
    }
  }
}

DWORD nullAudioClock() {
  std::lock_guard<std::mutex> guard(state().lock);
  return state().clock;
}

std::vector<uint8_t> nullAudioPlayed() {
  std::lock_guard<std::mutex> guard(state().lock);
  return state().played;
}

void clearNullAudioPlayed() {
  std::lock_guard<std::mutex> guard(state().lock);
  state().played.clear();
}

WAVEFORMATEX nullAudioLastFormat() {
  std::lock_guard<std::mutex> guard(state().lock);
  return state().lastFormat;
}

}  // namespace plat
