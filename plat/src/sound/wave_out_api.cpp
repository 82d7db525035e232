// The wave-out calls: handle table, argument checks, and the backend choice.
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "plat/waveout.h"
#include "sound/audio_backend.h"
#include "sound/wave_out_device.h"

namespace plat::sound {
namespace {

// Handles are counted numbers, not pointers, so a stale one simply misses in the map. Counting
// from 1 keeps a valid handle apart from null. The lock guards the map and the counter; each
// device has its own lock.
struct HandleTable {
  std::mutex lock;
  std::map<uintptr_t, std::shared_ptr<WaveOutDevice>> devices;
  uintptr_t next = 1;
};

HandleTable& table() {
  // Never deleted, so a call made while static objects are being destroyed still finds the table.
  static HandleTable* t = new HandleTable;
  return *t;
}

// Returns a shared owner: the device stays alive through the caller's work even if another thread
// closes the handle meanwhile.
std::shared_ptr<WaveOutDevice> find(HWAVEOUT handle) {
  std::lock_guard<std::mutex> guard(table().lock);
  auto it = table().devices.find(reinterpret_cast<uintptr_t>(handle));
  return it == table().devices.end() ? nullptr : it->second;
}

// With SDL2 built in, an unset variable or "sdl" means the SDL backend, and another value, even an
// empty one, the null backend.
bool chooseNull() {
#if defined(ZEV_HAVE_SDL2)
  const char* wanted = std::getenv("ZEV_AUDIO");
  return wanted == nullptr ? false : std::strcmp(wanted, "sdl") != 0;
#else
  return true;
#endif
}

}  // namespace

bool nullBackendActive() {
  // Decided at the first call and kept, so a later change of the environment cannot mix two
  // backends.
  static const bool isNull = chooseNull();
  return isNull;
}

AudioBackend& activeBackend() {
#if defined(ZEV_HAVE_SDL2)
  if (!nullBackendActive()) return sdlAudioBackend();
#endif
  return nullBackend();
}

}  // namespace plat::sound

namespace plat {

using sound::activeBackend;
using sound::find;

bool nullAudioActive() { return sound::nullBackendActive(); }

UINT waveOutGetNumDevs() { return activeBackend().deviceCount(); }

MMRESULT waveOutGetDevCaps(UINT id, WAVEOUTCAPS& caps) {
  // The mapper id stands for the first device, here and in waveOutOpen.
  if (id == WAVE_MAPPER) {
    if (activeBackend().deviceCount() == 0) return MMSYSERR_NODRIVER;
    id = 0;
  }
  return activeBackend().capabilities(id, caps) ? MMSYSERR_NOERROR : MMSYSERR_BADDEVICEID;
}

MMRESULT waveOutOpen(HWAVEOUT* out, UINT id, const WAVEFORMATEX& format, uintptr_t callback, uintptr_t instance,
                     DWORD flags) {
  if (out == nullptr) return MMSYSERR_INVALPARAM;
  *out = nullptr;
  // The block size must agree with the other fields: 16-bit stereo needs 2 * 16 / 8 = 4.
  if (format.wFormatTag != WAVE_FORMAT_PCM || (format.nChannels != 1 && format.nChannels != 2) ||
      (format.wBitsPerSample != 8 && format.wBitsPerSample != 16) || format.nSamplesPerSec == 0 ||
      format.nBlockAlign != format.nChannels * format.wBitsPerSample / 8) {
    return WAVERR_BADFORMAT;
  }
  UINT count = activeBackend().deviceCount();
  if (count == 0) return MMSYSERR_NODRIVER;
  if (id == WAVE_MAPPER) id = 0;
  if (id >= count) return MMSYSERR_BADDEVICEID;
  WAVEOUTCAPS caps;
  activeBackend().capabilities(id, caps);
  auto device = std::make_shared<sound::WaveOutDevice>(id, format, callback, instance, flags);
  HWAVEOUT handle;
  {
    // The number is taken before the stream starts because the device puts its handle in each
    // notice. A failed open just leaves a gap in the numbers, as the table entry is made after
    // openStream succeeds.
    std::lock_guard<std::mutex> guard(sound::table().lock);
    handle = reinterpret_cast<HWAVEOUT>(sound::table().next++);
  }
  device->setHandle(handle);
  MMRESULT opened = activeBackend().openStream(id, device);
  if (opened != MMSYSERR_NOERROR) return opened;
  {
    std::lock_guard<std::mutex> guard(sound::table().lock);
    sound::table().devices[reinterpret_cast<uintptr_t>(handle)] = device;
  }
  *out = handle;
  // Sent with the handle stored and the table lock dropped, because a callback function runs right
  // here and may call back with the handle; find would deadlock on a held lock.
  device->notify(MM_WOM_OPEN, nullptr);
  return MMSYSERR_NOERROR;
}

MMRESULT waveOutClose(HWAVEOUT handle) {
  auto device = find(handle);
  if (!device) return MMSYSERR_INVALHANDLE;
  // Closing is refused while buffers wait; the caller lets them play out or calls waveOutReset
  // first.
  if (device->hasQueue()) return WAVERR_STILLPLAYING;
  // The stream stops before the close notice, so no pull can send a done notice after it.
  activeBackend().closeStream(*device);
  {
    std::lock_guard<std::mutex> guard(sound::table().lock);
    sound::table().devices.erase(reinterpret_cast<uintptr_t>(handle));
  }
  // The handle is already invalid for a callback here; the local shared pointer keeps the device
  // alive for the notice.
  device->notify(MM_WOM_CLOSE, nullptr);
  if (sound::nullBackendActive()) {
    // Each close writes the capture to the same path again. A failed save does not fail the close.
    if (const char* capture = std::getenv("ZEV_AUDIO_CAPTURE"); capture != nullptr && *capture != 0) {
      (void)saveNullAudioCapture(capture);
    }
  }
  return MMSYSERR_NOERROR;
}

MMRESULT waveOutPrepareHeader(HWAVEOUT handle, WAVEHDR* header) {
  if (!find(handle)) return MMSYSERR_INVALHANDLE;
  if (header == nullptr || header->lpData == nullptr) return MMSYSERR_INVALPARAM;
  // Preparing only changes flag bits; waveOutWrite refuses a header without WHDR_PREPARED.
  header->dwFlags = (header->dwFlags & ~(WHDR_DONE | WHDR_INQUEUE)) | WHDR_PREPARED;
  return MMSYSERR_NOERROR;
}

MMRESULT waveOutUnprepareHeader(HWAVEOUT handle, WAVEHDR* header) {
  auto device = find(handle);
  if (!device) return MMSYSERR_INVALHANDLE;
  if (header == nullptr) return MMSYSERR_INVALPARAM;
  // Asks the queue itself, not the header's flag, whether the device still holds the pointer.
  if (device->isQueued(header)) return WAVERR_STILLPLAYING;
  header->dwFlags &= ~WHDR_PREPARED;
  return MMSYSERR_NOERROR;
}

MMRESULT waveOutWrite(HWAVEOUT handle, WAVEHDR* header) {
  auto device = find(handle);
  if (!device) return MMSYSERR_INVALHANDLE;
  if (header == nullptr || header->lpData == nullptr) return MMSYSERR_INVALPARAM;
  // The prepared and in-queue checks are made in write, under the device's lock.
  return device->write(header);
}

MMRESULT waveOutReset(HWAVEOUT handle) {
  auto device = find(handle);
  if (!device) return MMSYSERR_INVALHANDLE;
  // Done notices for the dropped buffers go out from this thread before the call returns, and a
  // pause is lifted.
  device->reset();
  return MMSYSERR_NOERROR;
}

MMRESULT waveOutPause(HWAVEOUT handle) {
  auto device = find(handle);
  if (!device) return MMSYSERR_INVALHANDLE;
  device->setPaused(true);
  return MMSYSERR_NOERROR;
}

MMRESULT waveOutRestart(HWAVEOUT handle) {
  auto device = find(handle);
  if (!device) return MMSYSERR_INVALHANDLE;
  device->setPaused(false);
  return MMSYSERR_NOERROR;
}

MMRESULT waveOutGetVolume(HWAVEOUT handle, DWORD* volume) {
  auto device = find(handle);
  if (!device) return MMSYSERR_INVALHANDLE;
  if (volume == nullptr) return MMSYSERR_INVALPARAM;
  // The volume is kept in the device object; the backend just says whether volume calls are
  // supported.
  if (!activeBackend().volumeWorks(device->id())) return MMSYSERR_NOTSUPPORTED;
  *volume = device->volume();
  return MMSYSERR_NOERROR;
}

MMRESULT waveOutSetVolume(HWAVEOUT handle, DWORD volume) {
  auto device = find(handle);
  if (!device) return MMSYSERR_INVALHANDLE;
  if (!activeBackend().volumeWorks(device->id())) return MMSYSERR_NOTSUPPORTED;
  device->setVolume(volume);
  return MMSYSERR_NOERROR;
}

}  // namespace plat
