#pragma once
// The round's acronym as letter tiles that fly in one after the other (a
// click of sound effect 10 for each) and leave last to first. Letters come
// from picture 24300: letter k (A = 0) enters from frame 1 + 15k (A-H) or
// 2 + 15k (I-Z) and leaves from twelve frames later. Tiles are centred on a
// point, letter pairs set closer or wider by a small table.
//
// Seven tiles at most: a longer acronym shows its first seven letters, and
// a character outside A-Z (which has no tile) leaves a letter-wide gap.
//
// To the parent: ET_Started when the last letter is up (after ET_Start),
// ET_Stopped when the first letter has left (after ET_Stop) or at once
// (ET_StopNow, or ET_Stop while nothing is shown). Game thread only.

#include <cstdint>

#include "duvo/core/EventHandler.h"
#include "duvo/core/xAllocator.h"

class PictureLayer;
class SoundEffectSet;

class AcronymDisplay : public EventHandler {
 public:
  static constexpr int32_t kPicture = 24300;
  static constexpr int kMaxLetters = 7;
  static constexpr int32_t kLetterEffect = 10;
  static constexpr int16_t kDepth = 3;
  static constexpr int16_t kNoFrame = -1;

  explicit AcronymDisplay(EventHandler* parent) : EventHandler(parent) {}
  ~AcronymDisplay() override;

  int HandleEvent(Msg& event) override;

  // Makes the layer and the effects around `centre`; inactive until shown.
  void Create(xPoint centre);
  void SetAcronym(const char* text);

  // Entry frame of a letter A-Z, kNoFrame for any other character.
  static int16_t EntryFrameOf(char letter);
  // Pixels added after the first letter of a pair (5 for most pairs).
  static int32_t PairGap(char first, char second);

  int32_t GetLetterCount() const { return count_; }
  int16_t GetEntryFrame(int i) const { return Valid(i) ? entry_[i] : kNoFrame; }
  xPoint GetPosition(int i) const { return Valid(i) ? position_[i] : xPoint(); }
  const char* GetAcronym() const { return acronym_.c_str(); }
  PictureLayer* Layer() const { return layer_; }

 private:
  enum Phase { kIdle, kComingIn, kUp, kLeaving };
  bool Valid(int i) const { return i >= 0 && i < count_; }
  void Layout();
  void BringIn();
  void LetterUp(int16_t cel);
  void TakeOut();
  void LetterGone(int16_t cel);
  void Finish();

  PictureLayer* layer_ = nullptr;
  SoundEffectSet* effects_ = nullptr;
  xPoint centre_;
  xString acronym_;
  int32_t current_ = 0;  // 1-based: the letter coming in or leaving
  int32_t count_ = 0;
  int16_t entry_[kMaxLetters] = {};
  int16_t exit_[kMaxLetters] = {};
  xPoint position_[kMaxLetters];
  Phase phase_ = kIdle;
  int16_t awaitingEffect_ = 0;
};
