// The null backend: virtual devices that play without a sound card and
// remember what they played. In a running program they play on the wall
// clock, from a ticking thread of their own, so movies, music and the host's
// voice end when they would on a real device. Tests that need determinism
// call stepNullAudioByHand() first; from then on the devices play only when
// advanceNullAudio moves their clock.
#include "headless/NullAudioBackend.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "plat/trace.h"
#include "sound/wave_out_device.h"

namespace plat::sound {
namespace {

// How often the wall-clock thread lets the devices play.
constexpr auto kWallTick = std::chrono::milliseconds(10);

struct OpenDevice {
  std::shared_ptr<WaveOutDevice> device;
  uint64_t carry = 0;  // sample-time remainder (ms x rate)
  size_t order = 0;    // 1 for the first device this process opened
  std::vector<uint8_t> heard;
};

struct NullState {
  std::mutex lock;
  std::vector<NullAudioDevice> devices{defaultNullAudioDevice()};
  std::vector<OpenDevice> open;
  size_t opened = 0;
  DWORD clock = 0;
  std::vector<uint8_t> played;
  WAVEFORMATEX lastFormat;
  bool stepped = false;
  bool capturing = false;  // what was played is kept (always when stepped)
  bool tickerStarted = false;
  std::condition_variable wake;  // a device opened while the ticker waits
  // Held while devices pull, so a closed device is never pulled after
  // closeStream returns; recursive, since a done notice may close a device.
  std::recursive_mutex pulling;
};

NullState& state() {
  static NullState* s = [] {
    auto* fresh = new NullState;  // outlives every static destructor
    const char* capture = std::getenv("ZEV_AUDIO_CAPTURE");
    fresh->capturing = capture != nullptr && *capture != 0;
    return fresh;
  }();
  return *s;
}

// Lets every open device play ms milliseconds of its queue.
void playFor(DWORD ms) {
  std::lock_guard<std::recursive_mutex> pulling(state().pulling);
  struct Due {
    std::shared_ptr<WaveOutDevice> device;
    uint64_t bytes;
  };
  std::vector<Due> due;
  {
    std::lock_guard<std::mutex> guard(state().lock);
    state().clock += ms;
    for (OpenDevice& open : state().open) {
      const WAVEFORMATEX& f = open.device->format();
      // Whole samples for the elapsed time; the remainder carries over.
      uint64_t total = open.carry + static_cast<uint64_t>(ms) * f.nSamplesPerSec;
      open.carry = total % 1000;
      due.push_back({open.device, total / 1000 * f.nBlockAlign});
    }
  }
  // In pieces, so a long jump of the clock costs only what is queued.
  std::vector<uint8_t> chunk(65536);
  for (const Due& d : due) {
    uint64_t left = d.bytes;
    while (left > 0) {
      auto ask = static_cast<size_t>(std::min<uint64_t>(left, chunk.size()));
      size_t got = d.device->pull(chunk.data(), ask);
      {
        std::lock_guard<std::mutex> guard(state().lock);
        if (state().capturing || state().stepped) appendCapture(chunk.data(), got, d.device->format());
        if (state().capturing) {
          for (OpenDevice& open : state().open) {
            if (open.device == d.device) open.heard.insert(open.heard.end(), chunk.data(), chunk.data() + got);
          }
        }
      }
      left -= ask;
      if (got < ask) break;
    }
  }
}

// The wall clock's thread: while a device is open and nobody steps the clock
// by hand, plays the time that really passed.
void tickWallClock() {
  auto last = std::chrono::steady_clock::now();
  std::chrono::microseconds owed{0};
  for (;;) {
    {
      std::unique_lock<std::mutex> wait(state().lock);
      if (state().open.empty() || state().stepped) {
        state().wake.wait(wait, [] { return !state().open.empty() && !state().stepped; });
        last = std::chrono::steady_clock::now();
        owed = {};
      }
    }
    std::this_thread::sleep_for(kWallTick);
    auto now = std::chrono::steady_clock::now();
    owed += std::chrono::duration_cast<std::chrono::microseconds>(now - last);
    last = now;
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(owed);
    owed -= ms;
    if (ms.count() > 0) playFor(static_cast<DWORD>(ms.count()));
  }
}

// A device's own playing, saved beside the capture file when it closes:
// "heard.wav" gives "heard.1.wav" for the first device opened, and so on.
void saveDeviceCapture(const OpenDevice& closed) {
  std::string path = std::getenv("ZEV_AUDIO_CAPTURE");
  size_t dot = path.rfind('.');
  size_t slash = path.rfind('/');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) dot = path.size();
  path.insert(dot, "." + std::to_string(closed.order));
  if (!writeWaveFile(path, closed.heard, closed.device->format())) {
    debugTracef("plat: the capture %s could not be written", path.c_str());
  }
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
    OpenDevice open;
    open.device = device;
    open.order = ++state().opened;
    state().open.push_back(std::move(open));
    state().lastFormat = device->format();
    if (!state().stepped && !state().tickerStarted) {
      state().tickerStarted = true;
      std::thread(tickWallClock).detach();
    }
    state().wake.notify_all();
    return MMSYSERR_NOERROR;
  }
  void closeStream(WaveOutDevice& device) override {
    std::lock_guard<std::recursive_mutex> pulling(state().pulling);
    OpenDevice closed;
    {
      std::lock_guard<std::mutex> guard(state().lock);
      auto it = std::find_if(state().open.begin(), state().open.end(),
                             [&](const OpenDevice& open) { return open.device.get() == &device; });
      if (it == state().open.end()) return;
      closed = std::move(*it);
      state().open.erase(it);
    }
    if (state().capturing && !state().stepped) saveDeviceCapture(closed);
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

bool nullAudioSteppedByHand() {
  std::lock_guard<std::mutex> guard(state().lock);
  return state().stepped;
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

void stepNullAudioByHand() {
  std::lock_guard<std::mutex> guard(state().lock);
  state().stepped = true;
}

void advanceNullAudio(DWORD ms) {
  if (!sound::nullAudioSteppedByHand()) {
    // The wall clock plays already; a second clock would play twice as fast.
    static std::once_flag told;
    std::call_once(told, [] { debugTracef("plat: advanceNullAudio without stepNullAudioByHand() is ignored"); });
    return;
  }
  sound::playFor(ms);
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
