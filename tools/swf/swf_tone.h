#pragma once
// Tunes for movies: notes made into 16-bit mono samples, for an event sound
// stored uncompressed (a jingle, a chime).

#include <cstdint>
#include <string>
#include <vector>

namespace swf {

struct Note {
  int hz = 0;  // 0: a rest
  int ms = 0;
};

// "523:150,659:150,0:50,784:300" into notes; false for anything else.
bool ParseNotes(const std::string& text, std::vector<Note>& notes);

// The notes one after the other at `rate` samples a second: each a sine with
// a little of its octave, faded in and out so that no note clicks.
std::vector<int16_t> ToneSamples(const std::vector<Note>& notes, int rate, int volume);

}  // namespace swf
