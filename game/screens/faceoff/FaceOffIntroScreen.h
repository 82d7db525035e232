#pragma once
// The face-off's announcement: "It's Time For" "Face-Off", then the names
// of the two face-off players as the host speaks them. The host goes on
// with one of two closing lines, chosen by the value the bot sent with the
// face-off (0: clips 1229 and 1230, otherwise 1229 and 1231).
//
// Made by the game room when its face-off intro state begins and deleted
// when it ends; the entry points are those of FaceOffCardScreen. Game
// thread only.

#include "game/screens/faceoff/FaceOffCardScreen.h"

class FaceOffIntroScreen : public FaceOffCardScreen {
 public:
  static constexpr int32_t kPicture = 1290;

  explicit FaceOffIntroScreen(EventHandler* parent) : FaceOffCardScreen(parent) {}

  void Build();

 protected:
  int32_t Prepare(const Msg& start) override;
  int16_t LeavingFrame() const override { return 24; }
  void OnClip(int32_t code, int16_t clip) override;

 private:
  void ShowName(int16_t field, int which);
};
