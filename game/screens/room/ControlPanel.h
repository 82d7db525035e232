#pragma once
// The in-game panel the player opens with Esc or the chat box's Controls
// button: check boxes for the host voice, the background music and the
// sound effects, "-" and "+" for a seven-step volume, and push buttons to a
// new room, back to the game, to the problem-player dialog and out of the
// game. Every change takes effect at once through the sound settings and is
// stored in the player's section of the client INI. While the panel is up
// its mouse area takes every click and Esc reaches it as a key.
//
// The volume is shown on cel 1 with frame 41 + step; each of those frames
// holds itself (a hold cue), so the seven frames, though consecutive, each
// stay put. Sends to its parent: ET_Started, ET_Stopped and ET_TakeFocus,
// ET_NewRoom, ET_DialogClosed (0 = 0) after the problem-player dialog was
// confirmed. Game thread only.

#include <cstdint>

#include "duvo/core/EventHandler.h"

class ButtonControl;
class KeyboardFocus;
class MouseInput;
class PictureLayer;

// The master volume of a volume step 0-6 (0, 25, 40, 50, 60, 75, 100 %).
double VolumePercentOfStep(int32_t step);
// Master volume x 100, rounded; the step of that percentage, 3 for any other.
int32_t GetVolumeStep();
// Sets the master volume of the step and stores "Volume".
void SetVolumeStep(int32_t step);

// The process-wide "control panel up" flag the key pump reads (Esc then
// goes to the panel as a key).
bool IsControlPanelShown();

class ControlPanel : public EventHandler {
 public:
  static constexpr int32_t kPicture = 1000;
  static constexpr int32_t kSteps = 7;
  static constexpr int16_t kVolumeCel = 1;
  static constexpr int16_t kFirstVolumeFrame = 41;

  explicit ControlPanel(EventHandler* parent) : EventHandler(parent) {}
  ~ControlPanel() override;

  void execute() override;
  int HandleEvent(Msg& event) override;

  // Beside the handler's own Setup (flags and bounds), not in place of it.
  using EventHandler::Setup;
  void Setup(int32_t depthBase);
  // 1 on, 0 off, -1 toggle.
  void SetHostVoice(int32_t how);
  void SetMusic(int32_t how);
  void SetSoundEffects(int32_t how);
  void VolumeUp();
  void VolumeDown();
  // A step 0-6, or -1 for the current one.
  void ShowVolume(int32_t step);
  void NewRoom();
  void Resume();
  void ProblemPlayer();
  void Exit();
  static void OnProblemPlayerDialog(int32_t notice, int32_t zero, EventHandler* owner);

  int16_t IsShown() const { return shown_; }
  int16_t IsBusy() const { return busy_; }
  int16_t IsDialogOpen() const { return dialogOpen_; }
  int32_t GetStep() const { return step_; }
  int16_t IsHostVoiceOn() const { return on_[kHostVoice]; }
  int16_t IsMusicOn() const { return on_[kMusic]; }
  int16_t IsSoundEffectsOn() const { return on_[kEffects]; }
  ButtonControl* CheckBox(int which) const { return boxes_[which]; }
  ButtonControl* NewRoomButton() const { return newRoom_; }
  ButtonControl* ResumeButton() const { return resume_; }
  ButtonControl* ProblemPlayerButton() const { return problemPlayer_; }
  ButtonControl* ExitButton() const { return exit_; }
  ButtonControl* VolumeDownButton() const { return volumeDown_; }
  ButtonControl* VolumeUpButton() const { return volumeUp_; }
  PictureLayer* Layer() const { return layer_; }
  MouseInput* MouseArea() const { return mouse_; }

  enum Box : int { kHostVoice = 0, kMusic = 1, kEffects = 2 };

 private:
  void Start();
  void Stop();
  void OnKey(int16_t key);
  void SetBox(int box, int32_t how);
  void Press(ButtonControl* button);
  bool Refuse(ButtonControl* button);
  ButtonControl* Make(const char* style, int32_t kind, int32_t baseFrame, int32_t labelField, const char* label);

  int16_t shown_ = 0;
  int16_t busy_ = 0;
  PictureLayer* layer_ = nullptr;
  KeyboardFocus* focus_ = nullptr;
  MouseInput* mouse_ = nullptr;
  int32_t depthBase_ = 0;
  int32_t depthTop_ = 0;
  ButtonControl* boxes_[3] = {};
  int16_t started_[3] = {};
  int16_t on_[3] = {1, 1, 1};
  ButtonControl* newRoom_ = nullptr;
  ButtonControl* resume_ = nullptr;
  ButtonControl* problemPlayer_ = nullptr;
  ButtonControl* exit_ = nullptr;
  ButtonControl* volumeDown_ = nullptr;
  ButtonControl* volumeUp_ = nullptr;
  ButtonControl* caption_ = nullptr;
  int32_t step_ = 3;
  int16_t dialogOpen_ = 0;
  int16_t dialogCancelled_ = 0;
};
