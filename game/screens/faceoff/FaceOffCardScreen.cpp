/*
 * Runs one card from entry to departure on three flags. A start fills the card, sends cel 0 in and
 * starts countdown and music; the cue of cel 0 marks the card as up, tells the parent and starts
 * the voice. A stop swaps cel 0 for cel 1, whose end clears the flags and reports the card gone.
 * BuildCard must have run before a start, as the children are used without a check.
 */
#include "game/screens/faceoff/FaceOffCardScreen.h"

#include <new>

#include "duvo/core/EventArgs.h"
#include "duvo/core/EventCodes.h"
#include "duvo/gfx/AnimationList.h"
#include "duvo/media/SharedConstants.h"
#include "game/net/GameProtocol.h"
#include "game/screens/presentation/Backdrop.h"
#include "game/screens/presentation/ClipSequencer.h"
#include "game/screens/presentation/PictureLayer.h"
#include "game/screens/presentation/ScreenAlloc.h"
#include "game/screens/widgets/CountdownTimer.h"

namespace {
constexpr int16_t kCardCel = 0, kLeavingCel = 1;
constexpr uint16_t kOnce = 1;
constexpr int32_t kCountdownDepth = 10;
}  // namespace

// The pointers start as null, so a screen that was not built, or built part way before a failure
// was raised, is deleted the same way.
FaceOffCardScreen::~FaceOffCardScreen() {
  delete backdrop_;
  delete clips_;
  delete protocol_;
  delete countdown_;
  delete layer_;
}

void FaceOffCardScreen::BuildCard(int32_t picture) {
  layer_ = xMadeOrRaise(new (std::nothrow) PictureLayer(this, 0));
  layer_->Load(picture, crectDefaultBounds, 0, nullptr);
  countdown_ = xMadeOrRaise(new (std::nothrow) CountdownTimer(this));
  countdown_->Create(kCountdownDepth, 0, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
  protocol_ = xMadeOrRaise(new (std::nothrow) GameProtocol(this, false));
  clips_ = xMadeOrRaise(new (std::nothrow) ClipSequencer(this));
  clips_->Init();
  backdrop_ = xMadeOrRaise(new (std::nothrow) Backdrop(this, 0));
}

void FaceOffCardScreen::Show(const Msg& start) {
  SetActive(1);
  showing_ = 1;
  leaving_ = up_ = 0;
  // Prepare sets the card's texts, so it comes before the cel that shows them.
  sequence_ = Prepare(start);
  layer_->ShowCel(kCardCel, 1, kEntryHoldAtEnd, 0, kCelRate, xPoint());
  SendEventCode(countdown_, ET_Start);
  countdown_->Start(protocol_->GetRoundTimeLeft(true));
  backdrop_->LoadElement(kRulesMusic);
  backdrop_->PlayElement(kRulesMusic);
}

void FaceOffCardScreen::Hide() {
  // A stop without a card is answered at once, so that the parent is not left waiting; a second
  // stop while the card leaves is ignored, as Gone will answer.
  if (!showing_ || leaving_) {
    if (!showing_) PostEventCode(GetParent(), ET_Stopped);
    return;
  }
  leaving_ = 1;
  layer_->HideCel(kCardCel);
  layer_->ShowCel(kLeavingCel, LeavingFrame(), kOnce, 0, kCelRate, xPoint());
  SendEventCode(countdown_, ET_Stop);
}

void FaceOffCardScreen::Gone() {
  showing_ = leaving_ = up_ = 0;
  PostEventCode(GetParent(), ET_Stopped);
  layer_->HideCel(-1);
  SetActive(0);
}

int FaceOffCardScreen::HandleEvent(Msg& event) {
  EventHandler* from = event.GetSender();
  switch (event.GetCode()) {
    case ET_Start:
      // A start notice from the screen's own children must not show the card again.
      if (from == countdown_ || from == protocol_) break;
      Show(event);
      break;
    case ET_Stop:
      Hide();
      break;
    case ET_CelCue:
      // The card is up (once: a held cel may cue again).
      if (from == layer_ && EventArgs::CelIndex(event) == kCardCel && showing_ && !leaving_ && !up_) {
        up_ = 1;
        PostEventCode(GetParent(), ET_Started);
        clips_->Play(sequence_);
      }
      break;
    case ET_CelDone:
      if (from == layer_ && EventArgs::CelIndex(event) == kLeavingCel && leaving_) Gone();
      break;
    case ET_ClipStarted:
    case ET_ClipFinished:
      if (from == clips_ && showing_) OnClip(event.GetCode(), EventArgs::ShortArg(event));
      break;
    default:
      break;
  }
  return EventHandler::HandleEvent(event);
}
