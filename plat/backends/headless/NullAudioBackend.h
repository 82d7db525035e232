#pragma once
// The null backend's test controls (see plat/waveout.h).

#include "sound/audio_backend.h"

namespace plat::sound {

// Bytes the null devices played, appended by advanceNullAudio.
void appendCapture(const uint8_t* data, size_t size, const WAVEFORMATEX& format);

}  // namespace plat::sound
