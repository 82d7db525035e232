#pragma once
// The editing state of a one-line text entry: up to 261 characters (bytes 32
// to 127), the caret and its blinking, the text shown through a text field
// of the global StyledTextFields (with character 127 as the caret mark and
// one blank after the text), an optional shrinking of the font so the text
// fits, and key clicks (at most five a second) through the field's sound
// effects. Owned by its TextEntryField. Game thread only.

#include <cstdint>

#include "duvo/core/xAllocator.h"
#include "duvo/core/xRect.h"

class PictureLayer;
class SoundEffectSet;

class TextEntryBuffer {
 public:
  static constexpr int16_t kCapacity = 261;
  static constexpr int16_t kDefaultMaxLength = 256;
  static constexpr uint32_t kCaretBlinkMs = 600;
  static constexpr uint32_t kClickWindowMs = 1000;
  static constexpr int kClicksPerWindow = 5;
  static constexpr int16_t kRefreshCel = 2;
  static constexpr char kCaretMark = 127;
  // Sound effects of the keys.
  static constexpr int32_t kClickBackspace = 1;
  static constexpr int32_t kClickType = 8;
  static constexpr int32_t kClickFull = 18;

  explicit TextEntryBuffer(SoundEffectSet* effects) : effects_(effects) {}

  void Attach(int16_t textField, PictureLayer* layer, xRect textRect, int16_t shrink);
  // At most the buffer's capacity.
  void SetMaxLength(int16_t length);
  int16_t GetMaxLength() const { return maxLength_; }
  void HandleKey(int16_t key);
  void Clear();
  void SetCaretEnabled(int16_t enabled);
  // Blinks the caret when due and redraws when asked to.
  void Tick();
  int16_t GetLength() const { return length_; }
  int16_t GetCaret() const { return caret_; }
  // At most size - 1 characters and a terminator; returns the destination.
  char* CopyText(char* destination, int32_t size) const;
  const char* Text() const { return text_; }
  void RestoreFontSize();
  void SetKeyClicks(int16_t on) { keyClicks_ = on; }
  void ResetClicks();
  // Pumps the game thread's messages once, then edits with every key queued.
  void HandlePendingKeys();
  // What the field shows now (caret mark included while it is on).
  xString DisplayText() const;
  // Inspection: the key clicks of the last second and the last click's effect.
  int RecentClicks() const { return static_cast<int>(clickTimes_.size()); }
  int32_t LastClickEffect() const { return lastClickEffect_; }

 private:
  void Redraw();
  void Click(int32_t effect);
  void Touch();

  char text_[kCapacity + 1] = {};
  int16_t length_ = 0;
  int16_t maxLength_ = kDefaultMaxLength;
  int16_t caret_ = 0;
  int16_t textField_ = -1;
  uint32_t caretTime_ = 0;
  int16_t caretOn_ = 0;
  int16_t redrawNeeded_ = 0;
  int16_t caretEnabled_ = 0;
  int16_t shrink_ = 0;
  int16_t savedFontSize_ = 0;
  xRect textRect_;
  PictureLayer* layer_ = nullptr;
  SoundEffectSet* effects_ = nullptr;
  int16_t keyClicks_ = 0;
  xDeque<uint32_t> clickTimes_;
  int32_t lastClickEffect_ = 0;
};
