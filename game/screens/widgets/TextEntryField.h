#pragma once
// The one-line text entry of the game screens. Its frame is drawn by three
// cels of its own picture layer (0 the show animation, 1 the hide
// animation, 2 the field), its text through a text field of the global
// StyledTextFields with a blinking caret. It takes the keyboard focus
// through its own KeyboardFocus and plays key clicks through its own sound
// effects; the editing lives in a TextEntryBuffer. Every key the field takes
// while up with its input enabled is handed on to the parent (sent) after
// editing, so the parent sees Enter, Tab and the navigation keys.
//
// Life: ET_Start (coming up; with sounds on, sound effect 4 first) → the
// show animation → the field → ET_Started to the parent; the field refuses
// keys until ET_EnableInput. ET_Stop → the hide animation → ET_Stopped.
// ET_StopNow ends at once. Game thread only.

#include <cstdint>

#include "duvo/core/EventHandler.h"
#include "game/screens/widgets/TextEntryBuffer.h"

class KeyboardFocus;
class MouseInput;
class PictureLayer;
class SoundEffectSet;

class TextEntryField : public EventHandler {
 public:
  static constexpr int32_t kShowEffect = 4;
  static constexpr size_t kSharedTextSize = 513;

  explicit TextEntryField(EventHandler* parent);
  ~TextEntryField() override;

  void execute() override;
  int HandleEvent(Msg& event) override;

  virtual void Create(int16_t textField, int32_t pictureId, int16_t showFrame, int16_t hideFrame, int16_t fieldFrame,
                      int16_t maxLength, int16_t depth, int16_t shrink);
  // The text cut to size - 1 characters; a null destination means one
  // buffer of 513 bytes that all fields share.
  virtual char* GetText(char* destination, int32_t size);
  virtual int16_t GetTextLength();
  // An empty text empties the field; any other leaves it as it is.
  virtual void ClearIfEmpty(const char* text);
  void SetSounds(int16_t on) { sounds_ = on; }
  void SetKeyClicks(int16_t on) { buffer_.SetKeyClicks(on); }

  int16_t IsShown() const { return shown_; }
  int16_t IsInputEnabled() const { return inputEnabled_; }
  int16_t GetMaxLength() const { return maxLength_; }
  TextEntryBuffer& Buffer() { return buffer_; }
  KeyboardFocus* Focus() const { return focus_; }
  PictureLayer* Layer() const { return layer_; }
  SoundEffectSet* Effects() const { return effects_; }

 private:
  void ComeUp();
  void ShowCelOf(int16_t cel, int16_t frame);

  KeyboardFocus* focus_ = nullptr;
  PictureLayer* layer_ = nullptr;
  MouseInput* mouse_ = nullptr;
  SoundEffectSet* effects_ = nullptr;
  int16_t shown_ = 0;
  int16_t inputEnabled_ = 0;
  TextEntryBuffer buffer_{nullptr};
  int16_t fieldFrame_ = 0;
  int16_t showFrame_ = 0;
  int16_t hideFrame_ = 0;
  int16_t textField_ = -1;
  int16_t depth_ = 0;
  int16_t maxLength_ = TextEntryBuffer::kDefaultMaxLength;
  int16_t shrink_ = 0;
  int16_t sounds_ = 0;
  int16_t pendingShow_ = 0;
};
