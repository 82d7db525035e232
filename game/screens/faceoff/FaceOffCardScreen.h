#pragma once
// What the face-off's announcement and rules screens share: one card (cel 0
// comes in and holds, cel 1 takes it away), a countdown to the end of the
// phase, the host's voice and the face-off rules music (element 2). The
// screen made for the state tells the texts, the voice to play and the run
// of the leaving card.
//
// Entry points for the game room: Build once; ET_Start (sent; argument 0
// for the rules: 0 face-off player, 1 voter) shows it; ET_Stop takes the
// card away. To the game room: ET_Started when the card is up, ET_Stopped
// when it has gone. Game thread only.

#include <cstdint>

#include "duvo/core/EventHandler.h"

class Backdrop;
class ClipSequencer;
class CountdownTimer;
class GameProtocol;
class PictureLayer;

class FaceOffCardScreen : public EventHandler {
 public:
  static constexpr int32_t kRulesMusic = 2;

  explicit FaceOffCardScreen(EventHandler* parent) : EventHandler(parent) {}
  ~FaceOffCardScreen() override;

  int HandleEvent(Msg& event) override;

  int16_t IsShowing() const { return showing_; }
  int32_t GetSequence() const { return sequence_; }
  PictureLayer* Layer() const { return layer_; }
  CountdownTimer* Countdown() const { return countdown_; }
  ClipSequencer* Clips() const { return clips_; }
  GameProtocol* Protocol() const { return protocol_; }
  Backdrop* Music() const { return backdrop_; }

 protected:
  // Makes the children; the screen then adds its sequences to Clips().
  void BuildCard(int32_t picture);
  // Fills the card's texts for the start argument; answers the sequence to play.
  virtual int32_t Prepare(const Msg& start) = 0;
  // The first frame of the leaving card's run.
  virtual int16_t LeavingFrame() const = 0;
  virtual void OnClip(int32_t /*code*/, int16_t /*clip*/) {}

 private:
  void Show(const Msg& start);
  void Hide();
  void Gone();

  PictureLayer* layer_ = nullptr;
  CountdownTimer* countdown_ = nullptr;
  GameProtocol* protocol_ = nullptr;
  ClipSequencer* clips_ = nullptr;
  Backdrop* backdrop_ = nullptr;
  int32_t sequence_ = 0;
  int16_t showing_ = 0;
  int16_t leaving_ = 0;
  int16_t up_ = 0;
};
