#pragma once
// The instructions the first time the player enters a room: the host
// explains the game in six voice sequences, with cards that follow what is
// said. The space bar skips to the closing words; the screen then closes
// itself. The host's voice is played at 2.5 times its volume here (the
// mixer clips it), the player's setting being given back at the close.
//
// Entry points for the game room: ET_Start (sent) shows it; ET_Stop closes
// it at once. To the game room: ET_Started when the heading is up,
// ET_Stopped when closed. Game thread only.

#include <cstdint>

#include "duvo/core/EventHandler.h"

class ClipSequencer;
class KeyboardFocus;
class PictureLayer;

class InstructionsScreen : public EventHandler {
 public:
  static constexpr int32_t kPicture = 1210;
  static constexpr double kVoiceBoost = 2.5;

  explicit InstructionsScreen(EventHandler* parent) : EventHandler(parent) {}
  ~InstructionsScreen() override;

  int HandleEvent(Msg& event) override;
  void Build();

  int16_t IsInputAllowed() const { return inputAllowed_; }
  int16_t IsSkipped() const { return skipped_; }
  int16_t IsRunning() const { return running_; }
  PictureLayer* Layer() const { return layer_; }
  ClipSequencer* Clips() const { return clips_; }

 private:
  void Start();
  void OnClip(int16_t clip);
  void OnSequenceFinished(int32_t number);
  void Close();
  void Card(int16_t frame, bool hideFirst);

  PictureLayer* layer_ = nullptr;
  KeyboardFocus* focus_ = nullptr;
  ClipSequencer* clips_ = nullptr;
  int16_t inputAllowed_ = 0;
  int16_t skipped_ = 0;
  int16_t running_ = 0;
  double savedVolume_ = 1.0;
};
