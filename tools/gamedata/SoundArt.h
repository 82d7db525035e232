#pragma once
// The placeholder sounds: music as "XMP" (a tune synthesised here, encoded
// by ffmpeg's Layer II encoder at 22050 Hz), the host's lines as "TS"
// (spoken by espeak-ng, encoded by ffmpeg's G.723.1 encoder at 6.3 kbit/s),
// effects as "XIMA" (synthesised and encoded here). The tools run with
// argument vectors inside a work folder.

#include <cstdint>
#include <string>
#include <vector>

#include "GameDataTable.h"

namespace gamedata {

struct SoundTools {
  std::string ffmpeg;
  std::string espeak;
  std::string work;  // a folder for the intermediate files
};

bool BuildMusic(const SoundTools& tools, const Music& music, std::vector<uint8_t>* out, std::string* error);
bool BuildVoice(const SoundTools& tools, const Voice& voice, std::vector<uint8_t>* out, std::string* error);
std::vector<uint8_t> BuildEffect(const Effect& effect);
// The 22050 Hz samples of a tune or an effect (what is encoded).
std::vector<int16_t> SynthesiseMusic(const Music& music);
std::vector<int16_t> SynthesiseEffect(const Effect& effect);

}  // namespace gamedata
