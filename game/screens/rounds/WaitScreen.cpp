/*
 * Shows a waiting player a heading, the list of players and then what the game is doing. The
 * states move on through cel cues, finished cels and a single-shot timer: heading, names appearing
 * one by one, scores handed to the parent, the list leaving, and the activity text. Build must
 * come before Show. Hide does not cut the screen off but sets leaving_ and lets the current state
 * run out to End, which reports ET_Stopped.
 */
#include "game/screens/rounds/WaitScreen.h"

#include <new>

#include "duvo/core/EventArgs.h"
#include "duvo/core/EventCodes.h"
#include "duvo/core/xText.h"
#include "duvo/core/xTimerService.h"
#include "duvo/gfx/AnimationList.h"
#include "duvo/gfx/StyledTextFields.h"
#include "duvo/media/SharedConstants.h"
#include "game/net/GameProtocol.h"
#include "game/net/PlayerDBService.h"
#include "game/screens/presentation/ClipSequencer.h"
#include "game/screens/presentation/PictureLayer.h"
#include "game/screens/presentation/ScreenAlloc.h"
#include "game/screens/room/ScoreBoard.h"
#include "game/screens/rounds/RoundScreenHelpers.h"
#include "game/screens/sound/SoundEffectSet.h"
#include "game/screens/sound/SoundPlayer.h"
#include "game/screens/widgets/CountdownTimer.h"

namespace {
constexpr int16_t kHeadingCel = 0, kActivityCel = 15;
// Names are numbered from 1, so the first one goes to field 224.
constexpr int16_t kMomentField = 239, kPlayersField = 238, kActivityField = 240, kFirstNameField = 223;
constexpr int32_t kWaitClip = 1200;
constexpr int32_t kPlayerEffect = 2;
constexpr uint16_t kOnce = 1;
const xPoint kNorthMargin(32767, 32767);
}  // namespace

WaitScreen::~WaitScreen() {
  delete protocol_;
  delete step_;
  delete countdown_;
  delete clips_;
  delete effects_;
  delete players_;
  delete layer_;
}

void WaitScreen::Build() {
  layer_ = xMadeOrRaise(new (std::nothrow) PictureLayer(this, 0));
  layer_->Load(kPicture, crectDefaultBounds, 0, nullptr);
  players_ = xMadeOrRaise(new (std::nothrow) PlayerDBService(this, false));
  clips_ = xMadeOrRaise(new (std::nothrow) ClipSequencer(this));
  clips_->Init();
  clips_->AddClip(static_cast<int16_t>(kWaitClip));
  countdown_ = xMadeOrRaise(new (std::nothrow) CountdownTimer(this));
  countdown_->Create(10, 0, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
  step_ = xMadeOrRaise(new (std::nothrow) xTimerService(this));
  protocol_ = xMadeOrRaise(new (std::nothrow) GameProtocol(this, false));
}

// The phrase is set between "This game is currently " and a full stop, so state 14 reads "This
// game is currently playing the voting round." Other states fall back to waiting to start.
const char* WaitScreen::ActivityOf(int32_t gameState) {
  switch (gameState) {
    case 13:
      return "playing the composition round";
    case 14:
      return "playing the voting round";
    case 15:
      return "displaying the players' scores";
    case 16:
      return "choosing the next category";
    case 17:
      return "faceoff wait";
    case 21:
    case 22:
      return "playing the face-off round";
    default:
      return "waiting to start";
  }
}

const char* WaitScreen::GetActivityText() const { return FieldText(kActivityField); }

void WaitScreen::Show() {
  SetActive(1);
  if (shown_) return;
  leaving_ = 0;
  shown_ = 1;
  state_ = kHeading;
  // Hide divides the interval by four, so it is restored for each new showing.
  interval_ = kStepMs;
  PostEventCode(players_, ET_Start);
  PostEventCode(GetParent(), ET_ShowScores);
  Msg changes(ET_ShowScoreChanges);
  changes.SetParamLong(0, 1);
  SendEvent(GetParent(), changes);
  PostEventCode(GetParent(), ET_ShowChat);
  PostEventCode(GetParent(), ET_TakeFocus);
  layer_->SetText(kMomentField, "One moment please...");
  layer_->SetText(kPlayersField, "Players");
  layer_->ShowCel(kHeadingCel, 1, kEntryHoldAtEnd, 0, kCelRate, kNorthMargin);
  // Made on the first showing and kept for later ones.
  if (!effects_) {
    effects_ = xMadeOrRaise(new (std::nothrow) SoundEffectSet(this, 0));
    effects_->Attach();
  }
  clips_->Play(kWaitClip);
}

void WaitScreen::ListPlayers() {
  // The names are taken once per showing; changes after that do not disturb the list being drawn.
  // An empty list leaves names_ empty, so a later player change can try again.
  if (!shown_ || leaving_ || !names_.empty()) return;
  ScoreBoard::SortPlayers(protocol_->GetOwnNick());
  for (int place = 0; place < PlayerDBService::CountPlayers() && place < kMaxListed; ++place) {
    const PlayerRecord* player = PlayerDBService::GetPlayer(place);
    if (!player) continue;
    names_.push_back(player->playerName);
    scores_.push_back(static_cast<int16_t>(player->score));
  }
  // Only the first name is shown here. Each name's cue in HandleEvent asks for the next, until the
  // range check in ShowPlayer ends the chain.
  ShowPlayer(1);
  state_ = kListed;
  if (!names_.empty()) {
    effects_->StopChannel(kEffectsChannel);
    effects_->Play(kPlayerEffect, static_cast<int32_t>(names_.size()), kEffectsChannel);
  }
  step_->Set(0, interval_, 0);
}

// Takes a place counted from 1: place 2 uses names_[1], text field 225 and frames 8 and 49. A
// place beyond the list is ignored.
void WaitScreen::ShowPlayer(int32_t i) {
  if (i < 1 || i > kMaxListed || static_cast<size_t>(i) > names_.size()) return;
  char name[128];
  xUnescapeQuotes(names_[static_cast<size_t>(i - 1)].c_str(), name, sizeof name);
  layer_->SetText(static_cast<int16_t>(kFirstNameField + i), name);
  const xPoint west = GetMarginOffset(6);
  const xPoint at(static_cast<int16_t>(west.x * 2 / 3), static_cast<int16_t>(west.y * 2 / 3));
  const auto cel = static_cast<int16_t>(i);
  layer_->ShowCel(cel, static_cast<int16_t>(3 * i + 2), kEntryHoldAtEnd, 1, kCelRate, at);
  layer_->ShowCel(cel, static_cast<int16_t>(2 * i + 45), kOnce, 1, kCelRate, at);
}

// Sends one player's stored score to the parent and releases the name's cel; when that cel is
// done, HandleEvent calls this for the next place.
void WaitScreen::HandOver(int32_t i) {
  if (i < 1 || i > kMaxListed || static_cast<size_t>(i) > names_.size()) return;
  Msg set = EventArgs::MakeScoreSet(names_[static_cast<size_t>(i - 1)].c_str(), scores_[static_cast<size_t>(i - 1)]);
  SendEvent(GetParent(), set);
  layer_->ReleaseCel(static_cast<int16_t>(i));
}

void WaitScreen::LeaveList() {
  state_ = kLeavingList;
  step_->Clear(0);
  for (int16_t cel = 0; cel <= kMaxListed; ++cel) layer_->HideCel(cel);
  // The end of this heading frame is what HandleEvent waits for in kLeavingList, so it is shown
  // after the cels, the heading's own included, have been hidden.
  layer_->ShowCel(kHeadingCel, 75, kOnce, 0, kCelRate, kNorthMargin);
  Msg changes(ET_ShowScoreChanges);
  changes.SetParamLong(0, 0);
  SendEvent(GetParent(), changes);
}

void WaitScreen::OnCurrentState(int32_t gameState) {
  if (leaving_) return;
  xString text = "This game is currently ";
  text += ActivityOf(gameState);
  text += ".";
  // The text is set even before the screen is shown, so it is ready when the activity cel appears;
  // a redraw is needed only if that cel is already up.
  layer_->SetText(kActivityField, text.c_str());
  if (!shown_) return;
  if (state_ == kActivity) layer_->RedrawCel(kActivityCel);
  const uint32_t left = protocol_->GetRoundTimeLeft(true);
  if (left > kCountdownAboveMs) {
    SendEventCode(countdown_, ET_Start);
    countdown_->Start(left);
  }
}

void WaitScreen::Hide() {
  if (!shown_) {
    // The parent gets its ET_Stopped even when there was nothing to hide.
    PostEventCode(GetParent(), ET_Stopped);
    return;
  }
  if (leaving_) return;
  leaving_ = 1;
  PostEventCode(players_, ET_Stop);
  PostEventCode(countdown_, ET_Stop);
  step_->Clear(0);
  // The remaining timed steps run four times as fast while leaving.
  interval_ /= 4;
  if (effects_) effects_->StopChannel(kEffectsChannel);
  // Each state needs its own push towards End. The list states rearm the timer cleared above and
  // still hand scores over; kLeavingList needs nothing, because its heading cel checks leaving_
  // when done.
  switch (state_) {
    case kHeading:
      LeaveList();
      break;
    case kListed:
    case kHandedOver:
      step_->Set(0, interval_, 0);
      break;
    case kActivity:
      layer_->HideCel(-1);
      layer_->ShowCel(kActivityCel, 89, kOnce, 0, kCelRate, xPoint());
      break;
    default:
      break;
  }
}

void WaitScreen::End() {
  layer_->HideCel(-1);
  layer_->SetText(kActivityField, "");
  names_.clear();
  scores_.clear();
  shown_ = leaving_ = 0;
  state_ = kIdle;
  step_->Clear(0);
  PostEventCode(GetParent(), ET_Stopped);
  SetActive(0);
}

int WaitScreen::HandleEvent(Msg& event) {
  EventHandler* from = event.GetSender();
  switch (event.GetCode()) {
    case ET_Start:
      // The screen's own helpers also send ET_Start, which must not open it.
      if (from == players_ || from == countdown_ || from == protocol_) break;
      Show();
      break;
    case ET_Stop:
      Hide();
      break;
    case ET_CelCue:
      if (from != layer_ || !shown_) break;
      if (EventArgs::CelIndex(event) == kHeadingCel && state_ == kHeading) {
        PostEventCode(GetParent(), ET_Started);
        // If the list was complete before the heading finished, no further change may come, so the
        // screen tells itself.
        if (PlayerDBService::IsListComplete()) SendEventCode(this, ET_PlayersChanged);
      } else if (EventArgs::CelIndex(event) >= 1 && EventArgs::CelIndex(event) <= kMaxListed && state_ == kListed) {
        ShowPlayer(EventArgs::CelIndex(event) + 1);
      }
      break;
    case ET_CelDone: {
      if (from != layer_ || !shown_) break;
      const int16_t cel = EventArgs::CelIndex(event);
      if (cel >= 1 && cel <= kMaxListed && state_ == kHandedOver) {
        HandOver(cel + 1);
      } else if (cel == kHeadingCel && state_ == kLeavingList) {
        if (leaving_) {
          End();
        } else {
          state_ = kActivity;
          layer_->ShowCel(kActivityCel, 81, kEntryHoldAtEnd, 0, kCelRate, xPoint());
        }
      } else if (cel == kActivityCel && state_ == kActivity && leaving_) {
        End();
      }
      break;
    }
    case ET_PlayersChanged:
      if (state_ == kHeading || state_ == kListed) ListPlayers();
      break;
    case ET_TimerExpired:
      if (from != step_) break;
      // The timer runs out twice: first to start handing scores over, then to take the list away.
      // Leaving kHandedOver also ends the chain of HandOver calls.
      if (state_ == kListed) {
        state_ = kHandedOver;
        step_->Set(0, interval_, 0);
        HandOver(1);
      } else if (state_ == kHandedOver) {
        LeaveList();
      }
      break;
    case ET_CurrentState:
      OnCurrentState(EventArgs::IntArg(event));
      break;
    default:
      break;
  }
  return EventHandler::HandleEvent(event);
}
