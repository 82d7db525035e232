#pragma once
// The pause before the face-off: three lines from the bot (who meets whom)
// on three cards and a countdown to the end of the pause. The game room
// makes it once and keeps it for the room's life.
//
// Entry points for the game room: Build once (with the display depth);
// ET_Start (sent) shows it; ET_StartFaceoffWait (1-3 = the three texts)
// fills the cards; ET_Stop hides it. To the game room: ET_Stopped at once
// on the hide. Game thread only.

#include <cstdint>

#include "duvo/core/GameScreen.h"

class CountdownTimer;
class GameProtocol;
class PictureLayer;

class FaceOffWaitScreen : public GameScreen {
 public:
  static constexpr int32_t kPicture = 1400;
  static constexpr int32_t kDefaultDepth = 20000;

  explicit FaceOffWaitScreen(EventHandler* parent) : GameScreen(parent) {}
  ~FaceOffWaitScreen() override;

  int HandleEvent(Msg& event) override;

  void Build(int32_t depth = kDefaultDepth);

  int32_t GetDepth() const { return depth_; }
  PictureLayer* Layer() const { return layer_; }
  CountdownTimer* Countdown() const { return countdown_; }

 private:
  void Show();
  void FillCards(Msg& event);
  void Hide();

  PictureLayer* layer_ = nullptr;
  CountdownTimer* countdown_ = nullptr;
  GameProtocol* protocol_ = nullptr;
  int32_t depth_ = kDefaultDepth;
};
