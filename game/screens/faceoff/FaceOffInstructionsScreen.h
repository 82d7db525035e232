#pragma once
// The face-off's rules, for one of the two face-off players (argument 0 of
// ET_Start) or for a voter (1): the rules are in the card's art and in the
// host's words (clip 1208 or 1209).
//
// Made by the game room when a rules state begins and deleted when it ends;
// the entry points are those of FaceOffCardScreen. Game thread only.

#include "game/screens/faceoff/FaceOffCardScreen.h"

class FaceOffInstructionsScreen : public FaceOffCardScreen {
 public:
  static constexpr int32_t kPicture = 1300;
  enum Reader : int32_t { kFaceOffPlayer = 0, kVoter = 1 };

  explicit FaceOffInstructionsScreen(EventHandler* parent) : FaceOffCardScreen(parent) {}

  void Build();

 protected:
  int32_t Prepare(const Msg& start) override;
  int16_t LeavingFrame() const override { return 21; }
};
