/*
 * Reads a tune from text and renders it as samples, joining the notes without a gap. ParseNotes
 * keeps pitches within 0 to 8000 Hz and lengths within 1 to 10000 ms. ToneSamples does not check
 * these ranges again.
 */
#include "tools/swf/swf_tone.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace swf {

bool ParseNotes(const std::string& text, std::vector<Note>& notes) {
  notes.clear();
  size_t start = 0;
  while (start < text.size()) {
    size_t comma = text.find(',', start);
    std::string item = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    size_t colon = item.find(':');
    if (colon == std::string::npos) return false;
    char* end = nullptr;
    Note note;
    note.hz = static_cast<int>(std::strtol(item.c_str(), &end, 10));
    // The number must end right at the colon, so "52x:100" is refused.
    if (end != item.c_str() + colon) return false;
    note.ms = static_cast<int>(std::strtol(item.c_str() + colon + 1, &end, 10));
    if (*end != '\0' || note.hz < 0 || note.hz > 8000 || note.ms <= 0 || note.ms > 10000) return false;
    notes.push_back(note);
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return !notes.empty();
}

std::vector<int16_t> ToneSamples(const std::vector<Note>& notes, int rate, int volume) {
  const double pi = 3.14159265358979323846;
  std::vector<int16_t> out;
  for (const Note& note : notes) {
    const int count = note.ms * rate / 1000;
    // At 22050 samples a second a 150 ms note has 3307 samples and fades over 220; a 20 ms note
    // has 441 and fades over a quarter, 110. The minimum of 1 avoids dividing by zero.
    const int fade = std::max(1, std::min(count / 4, rate / 100));  // 10 ms at most
    for (int i = 0; i < count; ++i) {
      double v = 0;
      if (note.hz > 0) {
        const double t = static_cast<double>(i) / rate;
        v = 0.8 * std::sin(2 * pi * note.hz * t) + 0.2 * std::sin(4 * pi * note.hz * t);
        v *= std::min({1.0, static_cast<double>(i) / fade, static_cast<double>(count - 1 - i) / fade});
      }
      out.push_back(static_cast<int16_t>(std::lround(v * volume)));
    }
  }
  return out;
}

}  // namespace swf
