#pragma once
// The null backend's test controls (see plat/waveout.h).

#include <string>
#include <vector>

#include "sound/audio_backend.h"

namespace plat::sound {

// Bytes the null devices played, appended as they play.
void appendCapture(const uint8_t* data, size_t size, const WAVEFORMATEX& format);
// Whether a test called stepNullAudioByHand().
bool nullAudioSteppedByHand();
// Writes data as a RIFF WAVE file of that format; false when it cannot.
bool writeWaveFile(const std::string& path, const std::vector<uint8_t>& data, const WAVEFORMATEX& format);

}  // namespace plat::sound
