#include "game/screens/faceoff/FaceOffWaitScreen.h"

#include <new>

#include "duvo/core/EventArgs.h"
#include "duvo/core/EventCodes.h"
#include "duvo/gfx/AnimationList.h"
#include "duvo/media/SharedConstants.h"
#include "game/net/GameProtocol.h"
#include "game/screens/presentation/PictureLayer.h"
#include "game/screens/presentation/ScreenAlloc.h"
#include "game/screens/widgets/CountdownTimer.h"

namespace {
constexpr int16_t kCards = 3;
constexpr int16_t kCardFrames[kCards] = {1, 4, 7};
constexpr int16_t kCardFields[kCards] = {28, 29, 30};
}  // namespace

FaceOffWaitScreen::~FaceOffWaitScreen() {
  delete protocol_;
  delete countdown_;
  delete layer_;
}

void FaceOffWaitScreen::Build(int32_t depth) {
  depth_ = depth;
  layer_ = xMadeOrRaise(new (std::nothrow) PictureLayer(this, 0));
  layer_->Load(kPicture, crectDefaultBounds, 0, nullptr);
  countdown_ = xMadeOrRaise(new (std::nothrow) CountdownTimer(this));
  countdown_->Create(kDefaultDepth, 0, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
  protocol_ = xMadeOrRaise(new (std::nothrow) GameProtocol(this, false));
}

void FaceOffWaitScreen::Show() {
  SetActive(1);
  layer_->SetVisible(1);
  countdown_->SetVisible(1);
  SendEventCode(countdown_, ET_Start);
  countdown_->Start(protocol_->GetRoundTimeLeft(true));
  for (int16_t cel = 0; cel < kCards; ++cel)
    layer_->ShowCel(cel, kCardFrames[cel], kEntryHoldAtEnd, static_cast<int16_t>(depth_), kCelRate, xPoint());
}

void FaceOffWaitScreen::FillCards(Msg& event) {
  for (int16_t cel = 0; cel < kCards; ++cel) layer_->SetText(kCardFields[cel], EventArgs::TextArg(event, cel + 1));
  for (int16_t cel = 0; cel < kCards; ++cel) layer_->RedrawCel(cel);
}

void FaceOffWaitScreen::Hide() {
  layer_->HideCel(-1);
  // The screen goes inactive at once, and an inactive screen's countdown
  // handles nothing: a stop posted to it would wait for the next pause, its
  // digits left on screen under every later countdown (showing their last
  // number). It is put out of sight now and stopped at once.
  countdown_->SetVisible(0);
  SendEventCode(countdown_, ET_Stop);
  PostEventCode(GetParent(), ET_Stopped);
  SetActive(0);
}

int FaceOffWaitScreen::HandleEvent(Msg& event) {
  EventHandler* from = event.GetSender();
  switch (event.GetCode()) {
    case ET_Start:
      if (from == countdown_ || from == protocol_) break;
      Show();
      break;
    case ET_StartFaceoffWait:
      FillCards(event);
      break;
    case ET_TimerExpired:
      if (from != countdown_) break;
      // The pause is over: nothing stays up until the face-off begins (the
      // countdown's own leaving run takes its digits away).
      layer_->HideCel(-1);
      layer_->SetVisible(0);
      countdown_->SetVisible(0);
      PostEventCode(countdown_, ET_Stop);
      break;
    case ET_Stop:
      Hide();
      break;
    default:
      break;
  }
  return GameScreen::HandleEvent(event);
}
