// Device choice, power-up and power-down, stop and restart, pause, master volume.
#include <cstdint>

#include "duvo/core/xMemory.h"
#include "duvo/media/decoders/Layer2Decoder.h"
#include "duvo/media/xMixer.h"
#include "duvo/media/xMixerView.h"
#include "duvo/media/xMixerState.h"
#include "plat/mmtimer.h"

using namespace plat;

namespace {

// The mixer's state lives as long as the library: a host that unloads the
// game frees it with the library, once the mixer is powered down. A mixer
// still open then keeps it, as its device may still call into it.
struct MixerStateOwner {
  xMixerState* state = new xMixerState;
  ~MixerStateOwner() {
    if (!state->device) delete state;
  }
};

}  // namespace

// The record is built on the first call and every later call returns the same one, so no start-up
// order has to be kept.
xMixerState& xMixerGlobals() {
  static MixerStateOwner owner;
  return *owner.state;
}

namespace {

// Turns any negative id into WAVE_MAPPER; other ids pass through as device numbers.
UINT platId(int16_t id) { return id < 0 ? WAVE_MAPPER : static_cast<UINT>(id); }

// Both formats take two bytes per sample frame (one 16-bit sample, or two 8-bit ones), so the byte
// rate is 22050 * 2 = 44100 either way and 1024 frames always fill one 2048-byte buffer.
WAVEFORMATEX formatFor(int16_t format) {
  WAVEFORMATEX f;
  f.wFormatTag = WAVE_FORMAT_PCM;
  f.nSamplesPerSec = 22050;
  f.nAvgBytesPerSec = 44100;
  f.nBlockAlign = 2;
  f.nChannels = format == kMixerFormatStereo8 ? 2 : 1;
  f.wBitsPerSample = format == kMixerFormatStereo8 ? 8 : 16;
  return f;
}

// Sets `*out` to null on failure, because a null handle is how the rest of the mixer recognises a
// closed device. CALLBACK_NULL means the device announces nothing: xMixerFill polls the headers'
// done bits instead.
int16_t xMixerOpenDevice(int16_t id, int16_t format, HWAVEOUT* out) {
  if (waveOutOpen(out, platId(id), formatFor(format), 0, 0, CALLBACK_NULL) != MMSYSERR_NOERROR) {
    *out = nullptr;
    return kMixerOpenFailed;
  }
  xMixerGlobals().msPerBuffer = kMixerBufferMs;
  return 0;
}

// Scores the wave mapper and each device by really opening them, and hands back the best id. The
// mapper starts with 10, an offered format that opens adds 1000 and a working volume control adds
// 100, so a mapper passing every test gets 1110 and beats a numbered device at 1100.
int16_t xMixerChooseDevice(int16_t format, int16_t* chosen) {
  int count = static_cast<int>(waveOutGetNumDevs());
  if (count <= 0) return kMixerNoDevice;
  int16_t code = kMixerFormatNotOffered;
  int best = 0;
  int16_t bestId = -1;
  // The 0x7FFF bound keeps every id within int16_t.
  for (int id = -1; id < count && id < 0x7FFF; ++id) {
    int score = id < 0 ? 10 : 0;
    WAVEOUTCAPS caps;
    // `format` doubles as a bit mask into dwFormats. Synchronous drivers are passed over because
    // writing to them blocks until the sound has played, which would stall the pump.
    if (waveOutGetDevCaps(platId(static_cast<int16_t>(id)), caps) == MMSYSERR_NOERROR &&
        (caps.dwFormats & static_cast<DWORD>(format)) && !(caps.dwSupport & WAVECAPS_SYNC)) {
      score += 1000;
      code = kMixerOpenFailed;
      HWAVEOUT probe = nullptr;
      if (xMixerOpenDevice(static_cast<int16_t>(id), format, &probe) != 0) {
        score = 0;
      } else {
        DWORD volume = 0;
        // Writes back the level just read, so the test leaves the user's volume as it was.
        bool volumeWorks = waveOutGetVolume(probe, &volume) == MMSYSERR_NOERROR &&
                           waveOutSetVolume(probe, volume) == MMSYSERR_NOERROR;
        (void)waveOutClose(probe);
        if (volumeWorks) score += 100;
      }
    }
    // Strictly greater, so the lowest id wins among equal scores.
    if (score > best) {
      best = score;
      bestId = static_cast<int16_t>(id);
    }
  }
  if (best > 0) {
    *chosen = bestId;
    return 0;
  }
  return code;
}

}  // namespace

// Closes whatever is open first, so a second call starts from scratch, even if it then fails.
// Success leaves the mixer stopped: xMixerFill writes nothing until xMixerRestart is called.
int16_t xMixerPowerup(int16_t lead, int16_t format, int32_t) {
  xMixerPowerdown();
  xMixerState& s = xMixerGlobals();
  for (xMixerChannel& c : s.channels) {
    c.volume = 256;
    c.target = 256;
    c.step = 256;
  }
  s.paused = false;
  if (format != kMixerFormatMono16 && format != kMixerFormatStereo8) return kMixerNoDevice;
  int16_t id = -1;
  int16_t result = xMixerChooseDevice(format, &id);
  if (result != 0) {
    result = xMixerChooseDevice(kMixerFormatStereo8, &id);
    if (result != 0) return result;
    // The fallback device was chosen for 8-bit stereo: mix for what is opened.
    format = kMixerFormatStereo8;
  }
  xMixerSetLead(lead);
  s.deviceId = id;
  // Each failing step just returns its code; the single xMixerPowerdown below undoes whatever had
  // been done by then.
  int16_t code = [&]() -> int16_t {
    if (xMixerOpenDevice(id, format, &s.device) != 0) return kMixerOpenFailed;
    s.format = format;
    for (int i = 0; i < kMixerBuffers; ++i) {
      s.blocks[i] = static_cast<uint8_t*>(xMemAlloc(kMixerBufferBytes));
      if (s.blocks[i] == nullptr) return kMixerNoMemory;
    }
    for (int i = 0; i < kMixerBuffers; ++i) {
      // Clearing the header first means WHDR_PREPARED is set only where the prepare call below
      // succeeded, which is what xMixerPowerdown checks.
      s.headers[i] = WAVEHDR{};
      s.headers[i].lpData = reinterpret_cast<char*>(s.blocks[i]);
      s.headers[i].dwBufferLength = kMixerBufferBytes;
      if (waveOutPrepareHeader(s.device, &s.headers[i]) != MMSYSERR_NOERROR) return kMixerPrepareFailed;
    }
    xMixerStopAll();
    s.imaTable = ImaStepTable::create();
    if (!s.imaTable) return kMixerNoMemory;
    if (!Layer2Decoder::setup()) return kMixerDecoderSetupFailed;
    xTsSetup();
    return 0;
  }();
  if (code != 0) xMixerPowerdown();
  return code;
}

// The order matters: playback is reset, headers are unprepared and the device is closed before the
// blocks are freed, as the device reads from them until then.
void xMixerPowerdown() {
  xMixerState& s = xMixerGlobals();
  if (s.device != nullptr) {
    xMixerStopAll();
    for (int i = 0; i < kMixerBuffers; ++i) {
      if (s.headers[i].dwFlags & WHDR_PREPARED) {
        // A buffer still playing refuses; the reset above ends it, so retry.
        for (int tries = 0; tries < 10; ++tries) {
          // Success and any error other than "still playing" both end the retries.
          if (waveOutUnprepareHeader(s.device, &s.headers[i]) != WAVERR_STILLPLAYING) break;
          (void)waveOutReset(s.device);
        }
      }
    }
    (void)waveOutClose(s.device);
    s.device = nullptr;
  }
  for (int i = 0; i < kMixerBuffers; ++i) {
    xMemFree(s.blocks[i]);
    s.blocks[i] = nullptr;
    s.headers[i] = WAVEHDR{};
  }
  s.format = 0;
  s.imaTable.reset();
}

// Silences the device, rewinds the ring to slot 0 and empties all channels. restartPending makes
// the next xMixerWriteBuffers hold the device while it queues the first buffers.
void xMixerStopAll() {
  xMixerState& s = xMixerGlobals();
  s.stopped = true;
  if (s.device != nullptr) (void)waveOutReset(s.device);
  s.head = 0;
  s.write = 0;
  s.restartPending = true;
  for (xMixerChannel& c : s.channels) xMixerFlushChannel(c);
}

void xMixerRestart() {
  xMixerState& s = xMixerGlobals();
  if (!s.stopped || s.device == nullptr) return;
  // With an asked lead of 0, the next xMixerIdle call with any positive lead fills at once.
  s.nextPump = multimediaTime();
  s.askedLead = 0;
  s.paused = false;
  // A reset marks queued buffers as done; left set, those bits would make xMixerFill move the head
  // past slots not yet written again.
  for (WAVEHDR& h : s.headers) h.dwFlags &= ~WHDR_DONE;
  (void)waveOutRestart(s.device);
  s.stopped = false;
}

void xMixerPause() {
  xMixerState& s = xMixerGlobals();
  // A repeated pause must not replace pauseTime, or xMixerResume would shift the sounds by too
  // little.
  if (s.paused) return;
  s.pauseTime = multimediaTime();
  s.paused = true;
  if (s.device != nullptr) (void)waveOutPause(s.device);
}

void xMixerResume() {
  xMixerState& s = xMixerGlobals();
  if (!s.paused) return;
  if (s.device != nullptr) (void)waveOutRestart(s.device);
  // Sounds move by the length of the pause: paused at 5000 and resumed at 8000, one timed 4000 to
  // 9000 becomes 7000 to 12000. The unsigned subtraction stays right when the clock wraps.
  int32_t shift = static_cast<int32_t>(multimediaTime() - s.pauseTime);
  for (xMixerChannel& c : s.channels) {
    for (int i = 0; i < c.queued; ++i) {
      JSound* sound = c.queue[i];
      // Equal times mean the sound has no schedule yet, so there is nothing to shift.
      if (sound->startTime != sound->endTime) {
        sound->startTime = static_cast<int32_t>(static_cast<uint32_t>(sound->startTime) + static_cast<uint32_t>(shift));
        sound->endTime = static_cast<int32_t>(static_cast<uint32_t>(sound->endTime) + static_cast<uint32_t>(shift));
      }
    }
  }
  s.paused = false;
}

void xMixerSetMasterVolume(int16_t level) {
  xMixerState& s = xMixerGlobals();
  if (s.device == nullptr) return;
  // Level 7 gives 57344 in each 16-bit half, one half per side; xMixerGetMasterVolume shifts it
  // down by 13 and gets 7 again.
  DWORD side = static_cast<DWORD>(level < 0 ? 0 : (level > 7 ? 7 : level)) * 8192u;
  (void)waveOutSetVolume(s.device, side | (side << 16));
}

int16_t xMixerGetMasterVolume() {
  xMixerState& s = xMixerGlobals();
  if (s.device == nullptr) return -1;
  DWORD volume = 0;
  // An open device that cannot report its volume counts as full level; -1 is kept for a closed
  // mixer.
  if (waveOutGetVolume(s.device, &volume) != MMSYSERR_NOERROR) return 7;
  return static_cast<int16_t>((volume & 0xFFFF) >> 13);
}

// A lead outside 0 to 61 becomes 2, not the nearest limit: 62 gives 2.
void xMixerSetLead(int16_t lead) { xMixerGlobals().lead = (lead >= 0 && lead <= 61) ? lead : 2; }

int16_t xMixerOutputFormat() { return xMixerGlobals().format; }
int16_t xMixerDeviceId() { return xMixerGlobals().deviceId; }
int16_t xMixerHeadIndex() { return xMixerGlobals().head; }
int16_t xMixerWriteIndex() { return xMixerGlobals().write; }
int16_t xMixerLead() { return xMixerGlobals().lead; }
bool xMixerIsOpen() { return xMixerGlobals().device != nullptr; }
bool xMixerIsStopped() { return xMixerGlobals().stopped; }
int16_t xMixerQueuedCount(int16_t channel) {
  return channel >= 0 && channel < kMixerChannels ? xMixerGlobals().channels[channel].queued : 0;
}
const uint8_t* xMixerBufferData(int16_t index) {
  return index >= 0 && index < kMixerBuffers ? xMixerGlobals().blocks[index] : nullptr;
}
