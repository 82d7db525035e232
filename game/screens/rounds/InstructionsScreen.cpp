/*
 * Plays the host's voice sequences and changes the pictures in step with them. ET_ClipStarted
 * picks the card for the clip that has begun and ET_SequenceFinished decides what follows; both
 * count only while running_ is set. The closing is reached in two ways, by the end of the last
 * words or by the space bar, and its end posts ET_Stop to the screen itself, which runs Close.
 * Both ways set skipped_, after which the card clips no longer change the picture.
 */
#include "game/screens/rounds/InstructionsScreen.h"

#include <new>

#include "duvo/core/EventArgs.h"
#include "duvo/core/EventCodes.h"
#include "duvo/gfx/AnimationList.h"
#include "duvo/media/SharedConstants.h"
#include "game/screens/presentation/ClipSequencer.h"
#include "game/screens/presentation/KeyboardFocus.h"
#include "game/screens/presentation/PictureLayer.h"
#include "game/screens/presentation/ScreenAlloc.h"
#include "game/screens/sound/SoundPlayer.h"

namespace {
constexpr int16_t kHeadingCel = 0, kKeysCel = 1, kClosingCel = 2, kSpaceCel = 3, kCardCel = 4, kCard2Cel = 5,
                  kCard3Cel = 6, kBannerCel = 10;
// Fills the unused places of a sequence, which takes five clips: kFaceOff has two clips and three
// of these.
constexpr int16_t kEmpty = -3;
constexpr int32_t kRules = 0, kMoreRules = 1, kFaceOff = 2, kLastWord = 3, kClosing = 4, kSkipped = 5;
constexpr uint16_t kOnce = 1, kLoop = 2047;
const xPoint kSouthMargin(32763, 32763);
}  // namespace

InstructionsScreen::~InstructionsScreen() {
  // Close gives the volume back itself, so only a screen destroyed while running still has it to
  // restore.
  if (running_) SetHostVoiceVolume(savedVolume_);
  delete clips_;
  delete focus_;
  delete layer_;
}

void InstructionsScreen::Build() {
  layer_ = xMadeOrRaise(new (std::nothrow) PictureLayer(this, 0));
  layer_->Load(kPicture, crectDefaultBounds, 0, nullptr);
  focus_ = xMadeOrRaise(new (std::nothrow) KeyboardFocus(this, 0));
  clips_ = xMadeOrRaise(new (std::nothrow) ClipSequencer(this));
  clips_->Init();
  clips_->AddSequence(kRules, 1249, 1218, 1219, 1220, 1233);
  clips_->AddSequence(kMoreRules, 1234, 1235, 1236, 1237, 1238);
  clips_->AddSequence(kFaceOff, 1251, 1239, kEmpty, kEmpty, kEmpty);
  clips_->AddSequence(kLastWord, 1240, kEmpty, kEmpty, kEmpty, kEmpty);
  clips_->AddSequence(kClosing, 1241, 1242, kEmpty, kEmpty, kEmpty);
  clips_->AddSequence(kSkipped, 1222, kEmpty, kEmpty, kEmpty, kEmpty);
}

void InstructionsScreen::Start() {
  SetActive(1);
  inputAllowed_ = skipped_ = 0;
  clips_->Play(kRules);
  clips_->Play(kMoreRules);
  clips_->Play(kFaceOff);
  layer_->SetText(10, "Instructions");
  layer_->SetText(12, "Press spacebar to continue");
  layer_->SetText(13, "Press Esc to Adjust the Volume, Switch Rooms, or Exit.");
  layer_->SetText(11, "");
  layer_->ShowCel(kSpaceCel, 43, kLoop, 0, kCelRate, kSouthMargin);
  inputAllowed_ = 1;
  focus_->FlushEvents();
  focus_->TakeFocus();
  layer_->ShowCel(kHeadingCel, 1, kEntryHoldAtEnd, 0, kCelRate, xPoint());
  layer_->ShowCel(kKeysCel, 10, kEntryHoldAtEnd, 0, kCelRate, xPoint());
  // A repeated ET_Start must not save the volume again. From 0.4 the first start sets 1.0; a
  // second save would take the raised value for the player's own, and Close would leave it there.
  if (!running_) {
    savedVolume_ = GetHostVoiceVolume();
    SetHostVoiceVolume(savedVolume_ * kVoiceBoost);
  }
  running_ = 1;
}

void InstructionsScreen::Card(int16_t frame, bool hideFirst) {
  if (hideFirst) layer_->HideCel(kCardCel);
  layer_->ShowCel(kCardCel, frame, kEntryHoldAtEnd, 1, kCelRate, xPoint());
}

void InstructionsScreen::OnClip(int16_t clip) {
  // Tested before skipped_, because both ways into the closing have set skipped_ by the time this
  // clip begins.
  if (clip == 1242) {
    layer_->ShowCel(kClosingCel, 36, kOnce, 2, kCelRate, xPoint());
    layer_->ReleaseCel(-1);
    layer_->HideCel(kBannerCel);
    return;
  }
  if (skipped_) return;
  switch (clip) {
    case 1219:
      Card(14, false);
      break;
    case 1233:
      layer_->ShowCel(kCard2Cel, 16, kEntryHoldAtEnd, 1, kCelRate, xPoint());
      break;
    case 1234:
      layer_->ShowCel(kCard3Cel, 18, kEntryHoldAtEnd, 1, kCelRate, xPoint());
      break;
    case 1235:
      // The first three cards stand on three cels side by side in time, so all three are cleared
      // here; the later cards share kCardCel.
      layer_->HideCel(kCardCel);
      layer_->HideCel(kCard2Cel);
      layer_->HideCel(kCard3Cel);
      Card(20, false);
      break;
    case 1236:
      Card(22, true);
      break;
    case 1237:
      Card(24, true);
      break;
    case 1238:
      Card(26, true);
      break;
    case 1251:
      Card(28, true);
      break;
    case 1239:
      Card(32, true);
      // Start doesn't queue the last words; they are queued from the second clip of the face-off.
      // Their clip 1240 has no case here, so card 32 stays up while they are spoken.
      clips_->Play(kLastWord);
      break;
    default:
      break;
  }
}

void InstructionsScreen::OnSequenceFinished(int32_t number) {
  if (number == kLastWord && !skipped_) {
    // Takes in the space bar prompt as well, cels 3 to 6; on the skipped way the key press has
    // already hidden the prompt.
    for (int16_t cel = kSpaceCel; cel <= kCard3Cel; ++cel) layer_->HideCel(cel);
    // Turns the space bar off for the closing, as the key is taken only while skipped_ is 0.
    skipped_ = 1;
    clips_->Play(kClosing);
  } else if (number == kSkipped && inputAllowed_) {
    for (int16_t cel = kCardCel; cel <= kCard3Cel; ++cel) layer_->HideCel(cel);
    clips_->Play(kClosing);
  } else if (number == kClosing) {
    PostEventCode(this, ET_Stop);
  }
}

void InstructionsScreen::Close() {
  // A further ET_Stop finds running_ at 0, so the parent gets one ET_Stopped for each run.
  if (!running_) return;
  running_ = 0;
  inputAllowed_ = 0;
  SetActive(0);
  layer_->HideCel(-1);
  SetHostVoiceVolume(savedVolume_);
  PostEventCode(GetParent(), ET_Stopped);
}

int InstructionsScreen::HandleEvent(Msg& event) {
  EventHandler* from = event.GetSender();
  switch (event.GetCode()) {
    case ET_Start:
      Start();
      break;
    case ET_Stop:
      Close();
      break;
    case ET_CelCue:
      if (from == layer_ && EventArgs::CelIndex(event) == kHeadingCel && running_)
        PostEventCode(GetParent(), ET_Started);
      break;
    case ET_ClipStarted:
      if (from == clips_ && running_) OnClip(EventArgs::ShortArg(event));
      break;
    case ET_SequenceFinished:
      if (from == clips_ && running_) OnSequenceFinished(EventArgs::IntArg(event));
      break;
    case ET_Key:
      if (EventArgs::Key(event) == ' ' && running_ && inputAllowed_ && !skipped_) {
        skipped_ = 1;
        layer_->HideCel(kSpaceCel);
        // What Start queued is stopped before the skip line is played; the end of that line then
        // leads to the closing.
        clips_->StopAll();
        clips_->Play(kSkipped);
      }
      break;
    default:
      break;
  }
  return EventHandler::HandleEvent(event);
}
