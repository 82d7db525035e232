#pragma once
// One answer row J (0-13) of the voting panel: its cels in the panel's
// layer (J the row, J + 14 the second-place mark, J + 28 the winner's mark,
// J + 42 the extra point), its text fields (answer 124 + 3J, count 125 + 3J,
// name 126 + 3J), its frames, its vote button (label J + 1), and what the
// results say of it: the author, the votes, whether the votes stand and
// whether it earns the extra point. Game thread only.

#include <cstdint>

#include "duvo/core/xAllocator.h"
#include "duvo/core/xPoint.h"

class ButtonControl;
class EventHandler;
class PictureLayer;
class SoundEffectSet;

class VotingRow {
 public:
  static constexpr int kRows = 14;
  static constexpr int16_t kRowDepth = 4;
  static constexpr int16_t kMarkDepth = 99;

  VotingRow() = default;
  VotingRow(const VotingRow&) = delete;
  VotingRow& operator=(const VotingRow&) = delete;
  ~VotingRow();

  // Makes the button (a child of `panel`) and computes the frames.
  void Init(EventHandler* panel, PictureLayer* layer, SoundEffectSet* effects, int16_t index, xPoint rowOffset);
  // The name (quotes turned back, 63 characters at most) and the answer,
  // in style colour 0, or the answer in colour 2 for the player's own row.
  void Fill(const char* nick, const char* name, const char* answer, bool own);
  void SetColours(int nameColour, int answerColour);
  void ShowCount(int32_t value);
  void ClearCount();
  void ShowRow();
  void Redraw();

  int16_t Cel() const { return index_; }
  int16_t SecondMarkCel() const { return static_cast<int16_t>(index_ + 14); }
  int16_t WinnerMarkCel() const { return static_cast<int16_t>(index_ + 28); }
  int16_t ExtraMarkCel() const { return static_cast<int16_t>(index_ + 42); }
  int16_t ButtonFrame() const { return buttonFrame_; }
  int16_t WinnerFrame() const { return winnerFrame_; }
  int16_t SecondFrame() const { return secondFrame_; }
  int16_t SecondMarkFrame() const { return secondMarkFrame_; }
  int16_t FinalFrame() const { return finalFrame_; }
  xPoint MarkOffset() const { return markOffset_; }

  ButtonControl* Button() const { return button_; }
  const char* Nick() const { return nick_.c_str(); }
  int32_t votes = 0;
  int16_t keepsVotes = 1;
  int16_t extraPoint = 0;

 private:
  PictureLayer* layer_ = nullptr;
  SoundEffectSet* effects_ = nullptr;
  ButtonControl* button_ = nullptr;
  int16_t index_ = 0;
  int16_t buttonFrame_ = 0, winnerFrame_ = 0, secondFrame_ = 0, secondMarkFrame_ = 0, finalFrame_ = 0;
  int16_t nameField_ = 0, countField_ = 0, answerField_ = 0;
  xPoint markOffset_;
  xString nick_;
};
