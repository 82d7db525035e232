#pragma once
// The screen of the composition round: the round's title and category art,
// the acronym as letter tiles, the answer line with its checks (the words
// must begin with the acronym's letters; filtered rooms refuse the filter's
// words), the countdown, and the count of answers the bot reports. Mode 0
// is a normal round, mode 1 a face-off round (no opening voice, no category
// art after the first face-off round, the face-off music).
//
// Entry points for the game room: Build once; ET_Start (sent, argument 0 =
// the mode) shows it; ET_Stop hides it. To the game room: ET_Started when
// the countdown begins, ET_Stopped when it has gone. Through its own
// protocol proxy (started and stopped with the screen) it sends each
// accepted answer (ET_Response) and hears ET_AnswerReceived. Game thread
// only.

#include <cstdint>

#include "duvo/core/GameScreen.h"
#include "game/screens/sound/HostVoiceMuteSave.h"

class AcronymDisplay;
class Backdrop;
class ClipSequencer;
class CountdownTimer;
class GameProtocol;
class PictureLayer;
class SoundEffectSet;
class TextEntryField;
class xTimerService;

class CompositionScreen : public GameScreen {
 public:
  static constexpr int32_t kPicture = 24100;
  static constexpr int32_t kMaxAnswer = 64;
  static constexpr uint32_t kGraceMs = 2000;
  enum Mode : int32_t { kNormalRound = 0, kFaceOffRound = 1 };

  explicit CompositionScreen(EventHandler* parent) : GameScreen(parent) {}
  ~CompositionScreen() override;

  int HandleEvent(Msg& event) override;

  void Build();
  // Colour 0 normal, 1 warning.
  void ShowMessage(const char* text, int colour);
  // The grace the hide gives the last animations: 2000 ms while the round
  // still runs, less as far as its deadline has passed, 1 ms beyond.
  static uint32_t GraceDelay(uint32_t sinceShow, uint32_t roundLeftAtShow);

  bool IsShowing() const { return showing_ != 0; }
  int32_t GetMode() const { return mode_; }
  int32_t GetAnswerCount() const { return answers_; }
  const char* GetMessage() const;
  PictureLayer* Layer() const { return layer_; }
  AcronymDisplay* Acronym() const { return acronym_; }
  TextEntryField* Entry() const { return entry_; }
  CountdownTimer* Countdown() const { return countdown_; }
  GameProtocol* Protocol() const { return protocol_; }

 private:
  void Show(int32_t mode);
  void ShowTitle();
  void OnCue(int16_t cel);
  void OnArtShown();
  void OnStarted(EventHandler* from);
  void StartCountdown();
  void OnSequenceStarted(int32_t number);
  void OnAlarm(uint32_t elapsed);
  void CheckAnswer();
  void CountAnswer(int32_t reported);
  void Hide();
  void OnHideStep(int32_t step);
  void OnCelDone(int16_t cel);
  void OnStopped(EventHandler* from);
  bool Once(uint32_t bit);
  void ShowCelAt(int16_t cel, int16_t frame, uint16_t flags, int fly);

  PictureLayer* layer_ = nullptr;
  AcronymDisplay* acronym_ = nullptr;
  GameProtocol* protocol_ = nullptr;
  SoundEffectSet* effects_ = nullptr;
  ClipSequencer* clips_ = nullptr;
  TextEntryField* entry_ = nullptr;
  CountdownTimer* countdown_ = nullptr;
  xTimerService* grace_ = nullptr;
  Backdrop* backdrop_ = nullptr;
  int16_t firstCount_ = 1;
  int16_t pulses_ = 0;
  int32_t answers_ = 0;
  int32_t mode_ = kNormalRound;
  uint32_t alarm10_ = 0, alarm5_ = 0, alarm1_ = 0;
  xPoint fly_[5];
  HostVoiceMuteSave mute_;
  uint32_t roundLeftAtShow_ = 0;
  uint32_t tickAtShow_ = 0;
  int16_t timeUp_ = 0;
  int16_t showing_ = 0;
  int16_t hiding_ = 0;
  uint32_t hideSeen_ = 0;
};
