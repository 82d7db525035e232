#pragma once
// One character a movie defines, as the dictionary keeps it.

#include <cstdint>

#include "vimbo/core/bitmap.h"
#include "vimbo/core/fixed_types.h"

namespace vimbo {

class MovieStream;
struct ShapeRecords;

enum class CharacterType : uint8_t {
  Shape = 0,
  Bitmap = 1,
  Button = 2,
  Font = 3,
  Text = 4,
  Sound = 5,
  Sprite = 6,
  MorphShape = 7,
  MovieRoot = 98,
  Unset = 255,
};

// Character id of the placeholder that holds a movie layer's objects.
constexpr uint16_t kMovieRootId = 0xFFFE;

// A run of bytes inside the movie, with its end: every reader of it stays inside.
struct MovieSpan {
  const uint8_t* data = nullptr;
  int32_t length = 0;
  explicit operator bool() const { return data != nullptr; }
};

// Format and data of a sound (DefineSound) or of a stream's current block.
// A sound of more samples than ten minutes at 44.1 kHz is refused (the
// movie ends with a stream error).
constexpr uint32_t kMaxSoundSamples = 44100u * 600;

struct SoundRecord {
  uint8_t format = 0;
  uint32_t sampleCount = 0;
  const uint8_t* data = nullptr;
  int32_t length = 0;
  uint16_t latencySeek = 0;
  uint16_t samplesPerBlock = 0;
};

struct CharacterEntry {
  CharacterEntry* next = nullptr;  // bucket link
  MovieStream* movie = nullptr;
  int16_t id = 0;
  uint8_t tagCode = 0;
  CharacterType type = CharacterType::Unset;
  // The character's data inside the movie bytes and the bytes left to its tag's end.
  MovieSpan data;
  FixedRect bounds;     // shapes, morph start shapes, texts
  FixedRect endBounds;  // morph end shapes
  // Bitmaps: the whole defining tag (header included), read again when decoded.
  MovieSpan bitmapTag;
  Bitmap bitmap;  // decoded on first use by the renderer, freed with the entry
  bool bitmapTried = false;  // decoded once: a bitmap that fails stays empty
  MovieSpan buttonCxform;  // DefineButtonCxform body after the id
  MovieSpan buttonSound;   // DefineButtonSound body after the id (kept, never played)
  uint16_t fontFlags = 0;  // DefineFont2 flags word (0x08: 4-byte offsets)
  int32_t fontGlyphCount = -1;  // DefineFont2's glyph count; -1 for DefineFont (its first offset tells)
  MovieSpan fontInfo;
  SoundRecord sound;
  uint16_t spriteFrameCount = 0;
  // Shapes: their edge and style records decoded once by the renderer (one
  // PlayerAlloc block, counted in the movie's shapeRecordBytes), freed with
  // the entry; tried once, so a shape over the movie's bound is read every time.
  ShapeRecords* shapeRecords = nullptr;
  int64_t shapeRecordBytes = 0;
  bool shapeRecordsTried = false;

  // Placed objects (and cached fills) showing this entry. A freed id leaves the
  // dictionary at once, but its block stays until the last user lets go.
  int32_t useCount = 0;
  bool inDictionary = true;
};

}  // namespace vimbo
