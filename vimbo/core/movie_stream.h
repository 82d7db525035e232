#pragma once
// One loaded movie: a private copy of its bytes, the header values, the
// character dictionary and the movie's main timeline. UI thread.

#include <cstdint>

#include "vimbo/core/character_dictionary.h"
#include "vimbo/core/fixed_types.h"
#include "vimbo/core/timeline.h"

namespace vimbo {

class MoviePlayer;

// Stream errors.
constexpr int kStreamBadHeader = -1;
constexpr int kStreamNoMemory = -2;
// A movie, sound or bitmap above the player's size limits: the play ends
// with the done notice (code 0), also when found at the start.
constexpr int kStreamOverLimit = -3;
// Frames loaded once every byte is in.
constexpr int kAllFramesLoaded = 16000;
// Bytes of decoded shape records a movie may keep (about twenty times its
// shapes' own bytes); shapes beyond it are read from their tags every time.
constexpr int64_t kMaxMovieShapeRecordBytes = int64_t{8} << 20;

class MovieStream : public Timeline {
 public:
  MovieStream();
  ~MovieStream() override;

  // Takes movie bytes (the whole movie or a piece of it; bytes past the declared length are dropped).
  void PushData(const uint8_t* bytes, int32_t count);
  // No more bytes will come; the first frame of layer 0 is shown and the play starts.
  void DataComplete();
  // Unloads the movie: objects, characters, bytes and playback state.
  void Reset();

  CharacterEntry* FindCharacter(uint16_t id) { return dictionary.Find(id); }
  CharacterEntry* DefineCharacter(uint16_t id) { return dictionary.Define(id, this); }
  void FreeCharacter(uint16_t id) { dictionary.Free(id); }

  bool HasData() const { return bytes_ != nullptr || headerCount > 0; }
  const uint8_t* Bytes() const { return bytes_; }

  CharacterDictionary dictionary;
  int64_t declaredLength = -1;
  uint8_t headerBytes[8] = {};
  int headerCount = 0;
  bool headerParsed = false;
  int framesLoaded = -1;
  int32_t scanPosition = 0;
  FixedRect frameRect{0, 1440, 0, 1440};
  int32_t frameRate = 0;   // 16.16 frames per second
  int32_t frameDelay = 0;  // ms
  uint8_t version = 0;
  MovieSpan jpegTables;    // the first JPEGTables tag's body, decoded by the bitmap code
  int64_t bitmapPixels = 0;  // pixels of the decoded bitmaps alive (bounded by kMaxMoviePixels)
  int64_t shapeRecordBytes = 0;  // decoded shape records kept, bounded by shapeRecordLimit
  int64_t shapeRecordLimit = kMaxMovieShapeRecordBytes;
  MoviePlayer* player = nullptr;
  MovieStream* nextLayer = nullptr;
  bool dataCompleted = false;
  // Set once a tag has been dispatched: entries, labels and queued actions
  // point into the bytes from then on, so the copy can no longer move.
  bool bytesShared = false;

 private:
  bool TakeHeader(const uint8_t*& bytes, int32_t& count);
  // Makes room for `total` bytes (at most the declared length); false when it cannot.
  bool Reserve(int64_t total);
  int64_t CopyLimit() const;
  void ParseHeader();
  void ScanFrames();

  uint8_t* bytes_ = nullptr;
  int32_t capacity_ = 0;
};

}  // namespace vimbo
