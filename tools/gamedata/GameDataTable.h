#pragma once
// The placeholder game data as the declarative table describes it: the SRF
// files in their order and what each holds (pictures with their frame runs
// and text fields, music, voice clips, effects, the word filter), and the
// font files. The table's grammar is written at the top of the table itself.

#include <cstdint>
#include <string>
#include <vector>

namespace gamedata {

struct Rect {
  int left = 0, top = 0, right = 0, bottom = 0;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
};

// Text fields placed in every frame of a run, in frame coordinates; field j
// of the list is moved by j x step (layered shadows of one text).
struct TextPlacement {
  std::vector<int> fields;     // text field indices (the style table's order)
  int labelStyle = 0;          // or a style id of a label the code adds itself
  Rect rect;
  int stepX = 0, stepY = 0;
  int line = 0;
};

struct Run {
  int first = 0;
  int count = 1;
  Rect rect;
  uint32_t colour = 0;  // RGB; 0x1000000 = the picture's
  int growX = 0, growY = 0;  // frame i of the run is wider and taller by i x grow
  std::string pattern = "plain";  // plain, checker, frame (outline only)
  bool hold = false;  // every frame holds its animation there (a hold cue)
  std::vector<int> holdAt;  // or only these frames (0 = the run's first)
  bool continues = false;   // its first frame follows the run before in one animation
  bool Holds(int i) const {
    if (hold) return true;
    for (int k : holdAt)
      if (k == i) return true;
    return false;
  }
  std::string look;     // the drawing script's kind of art ("" = by the pattern)
  std::string lookArg;  // its argument (a letter, a card's words)
  std::vector<TextPlacement> texts;
  int line = 0;
  int Last() const { return first + count - 1; }
};

struct Picture {
  int id = 0;
  uint32_t colour = 0x336699;
  uint32_t edge = 0x000033;
  std::vector<Run> runs;
  int line = 0;
};

struct Music {
  int id = 0;
  double seconds = 3;
  int tempo = 120;         // notes per minute
  std::vector<int> notes;  // MIDI numbers
};

struct Voice {
  int id = 0;
  std::string text;
  int gainDb = 0;  // louder (or softer) than espeak-ng speaks it, before coding
};

struct Effect {
  int id = 0;
  int ms = 100;
  std::string kind = "tone";  // tone, chirp, noise, ding
  double hz = 880, hz2 = 880;
};

struct Filter {
  int id = 0;
  std::vector<std::string> entries;
};

struct SrfFile {
  std::string path;  // with backslashes, as the game names it
  std::vector<Picture> pictures;
  std::vector<Music> music;
  std::vector<Voice> voices;
  std::vector<Effect> effects;
  std::vector<Filter> filters;
};

struct Font {
  std::string path;    // as the game names it
  std::string source;  // a file of the test faces' folder
};

struct Table {
  std::vector<SrfFile> files;
  std::vector<Font> fonts;
};

// Parses the table; false with "line N: reason" in *error.
bool ParseTable(const std::string& text, Table* table, std::string* error);
// Checks the art rules (runs apart, fields inside their frames and as tall
// as their style's largest size); false with the first fault.
bool CheckTable(const Table& table, std::string* error);

// "Srf\ChatBox.srf" -> "Srf/ChatBox.srf".
std::string NativePath(const std::string& gamePath);

}  // namespace gamedata
