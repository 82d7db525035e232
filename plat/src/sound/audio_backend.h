#pragma once
// The seam between wave-out's queue logic and the machine: a backend lists
// devices and runs one output stream per open device, pulling bytes with
// WaveOutDevice::pull from its own thread (or from the test clock).

#include <memory>

#include "plat/waveout.h"

namespace plat::sound {

class WaveOutDevice;

class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  virtual UINT deviceCount() = 0;
  // False for an id beyond the count.
  virtual bool capabilities(UINT id, WAVEOUTCAPS& caps) = 0;
  // Starts a stream for the device (its format is set); it pulls while the
  // device is running.
  virtual MMRESULT openStream(UINT id, const std::shared_ptr<WaveOutDevice>& device) = 0;
  // Stops the stream; no pull runs after it returns.
  virtual void closeStream(WaveOutDevice& device) = 0;
  // Whether volume calls succeed on this device.
  virtual bool volumeWorks(UINT id) = 0;
};

// The backend in use, chosen once from ZEV_AUDIO.
AudioBackend& activeBackend();
bool nullBackendActive();

// The null backend (always built) and, when SDL2 is there, the SDL one.
AudioBackend& nullBackend();
#if defined(ZEV_HAVE_SDL2)
AudioBackend& sdlAudioBackend();
#endif

}  // namespace plat::sound
