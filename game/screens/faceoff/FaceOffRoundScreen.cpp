/*
 * Plays face-off rounds as chains of animation steps. While state_ is kShowing, cel cues and the
 * starts of children and effects lead ShowStep from one item to the next. Then votes are taken,
 * ResultsTick counts them and moves the points on the step timer, and HideStep takes the round
 * down as cels end. Lists from the parent fill sides_, indexed by record, while order_ decides
 * which record stands first. Build comes first, then a start from the parent, then a request for
 * each round.
 */
#include "game/screens/faceoff/FaceOffRoundScreen.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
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
#include "game/screens/presentation/Backdrop.h"
#include "game/screens/presentation/PictureLayer.h"
#include "game/screens/presentation/ScreenAlloc.h"
#include "game/screens/presentation/ScreenClock.h"
#include "game/screens/rounds/AcronymDisplay.h"
#include "game/screens/rounds/TypedChoice.h"
#include "game/screens/sound/SoundEffectSet.h"
#include "game/screens/sound/SoundPlayer.h"
#include "game/screens/widgets/ButtonControl.h"
#include "game/screens/widgets/CountdownTimer.h"

namespace {
constexpr int16_t kTitleCel = 0, kMessageCel = 1, kAnswersCel = 2, kResultCel = 3, kLastSideCel = 13;
constexpr int16_t kTitleFields[] = {169, 170, 171};
constexpr int16_t kMessageField = 168, kResultNameField = 180, kResultWordField = 181;
constexpr int16_t kTitleFrame = 1, kTitleOutFrame = 155, kAnswersFrame = 57, kAnswersOutFrame = 107, kMessageFrame = 61,
                  kResultFrame = 170;
// Named steps of the show chain.
constexpr int16_t kAcronymUpStep = 17, kCountdownUpStep = 18;
constexpr int32_t kAnswerBoxEffect = 4, kNamePlateEffect = 14, kCountEffect = 14, kTransferEffect = 15,
                  kWarningEffect = 12, kVoteEffect = 19;
// Round 3 closes the face-off: its end leads to the final result instead of the next round.
constexpr int32_t kLastRound = 3, kLastRoundMusic = 5, kResultMusic = 6;
constexpr uint16_t kOnce = 1, kLoop = 2047;
const xPoint kAcronymCentre(314, 70);
}  // namespace

FaceOffRoundScreen::FaceOffRoundScreen(EventHandler* parent)
    : GameScreen(parent), sides_{FaceOffSide(0), FaceOffSide(1)} {}

FaceOffRoundScreen::~FaceOffRoundScreen() {
  delete acronym_;
  delete protocol_;
  delete result_;
  delete step_;
  delete countdown_;
  delete backdrop_;
  delete effects_;
  delete players_;
  delete layer_;
}

void FaceOffRoundScreen::Build() {
  layer_ = xMadeOrRaise(new (std::nothrow) PictureLayer(this, 0));
  layer_->Load(kPicture, crectDefaultBounds, 0, nullptr);
  players_ = xMadeOrRaise(new (std::nothrow) PlayerDBService(this, false));
  effects_ = xMadeOrRaise(new (std::nothrow) SoundEffectSet(this, 0));
  effects_->Attach();
  backdrop_ = xMadeOrRaise(new (std::nothrow) Backdrop(this, 0));
  countdown_ = xMadeOrRaise(new (std::nothrow) CountdownTimer(this));
  countdown_->Create(10, 1, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
  step_ = xMadeOrRaise(new (std::nothrow) xTimerService(this));
  result_ = xMadeOrRaise(new (std::nothrow) xTimerService(this));
  protocol_ = xMadeOrRaise(new (std::nothrow) GameProtocol(this, false));
  acronym_ = xMadeOrRaise(new (std::nothrow) AcronymDisplay(this));
  acronym_->Create(kAcronymCentre);
  // The sides draw on the layer, so it has to exist before they are built.
  for (FaceOffSide& side : sides_) side.Build(this, layer_);
}

// Maps a place on the screen (0 first, 1 second) to the record standing there. With order_ 0,
// place 0 is sides_[1] and place 1 is sides_[0].
FaceOffSide& FaceOffRoundScreen::InPlace(int place) {
  // Order 1: record 0 stands first.
  const bool record0First = order_ == 1;
  return sides_[(place == 0) == record0First ? 0 : 1];
}

void FaceOffRoundScreen::ShowCel(int16_t cel, int16_t frame, uint16_t flags) {
  layer_->ShowCel(cel, frame, flags, 0, kCelRate, xPoint());
}

// A run queued on a cel waits for the one ahead: behind a loop (a winner's
// art) for as long as it loops, and behind a held run that is still coming
// in (a hurried screen) for ever, as that run holds once it is in. The cel
// is taken down and shown afresh in the same step instead, which tells no
// end of the run taken down.
void FaceOffRoundScreen::Replace(int16_t cel, int16_t frame, uint16_t flags) {
  layer_->HideCel(cel);
  ShowCel(cel, frame, flags);
}

// A cel's leaving run, at once: its end is the next step.
void FaceOffRoundScreen::Leave(int16_t cel, int16_t frame) { Replace(cel, frame, kOnce); }

// Timer 0 is cleared first, so one step is pending at a time. A repeat of -1 keeps ticking, as the
// counting needs; 0 fires once, as the pauses need.
void FaceOffRoundScreen::ArmStep(uint32_t ms, int32_t repeat) {
  step_->Clear(0);
  step_->Set(0, ms, repeat);
}

// The room drops the screen's deferred events at each composition round,
// which may start while this round's results still leave: dropping the
// queue too would lose a cel end or the acronym's stop, and the screen and
// the room behind it would wait for ever.
void FaceOffRoundScreen::ResetDeferred() {
  if (shown_) {
    DropDeferred();
    return;
  }
  GameScreen::ResetDeferred();
}

void FaceOffRoundScreen::Notice(const char* text) { PostChatNotice(this, GetParent(), *protocol_, text); }

// Readies the screen without starting a round; RequestRound does that. With roundsShown_ at 0 the
// next round counts as the first, which brings in the score boxes and name plates.
void FaceOffRoundScreen::Show() {
  SetActive(1);
  shown_ = 1;
  leaving_ = 0;
  roundsShown_ = 0;
  mute_.Forget();
  PostEventCode(players_, ET_Start);
}

void FaceOffRoundScreen::RequestRound() {
  // The request is remembered while a round still runs. That round is hurried along, and the end
  // of its title cel in HideStep begins the next one.
  nextRoundRequested_ = 1;
  if (state_ != kIdle) {
    Hurry();
    return;
  }
  BeginRound();
}

// Resets what belongs to one round, including the intervals that Hurry may have shortened.
// answersComplete_ is left alone: an answer list that ended before the round began still counts,
// and TryPlaceAnswers clears the flag when it uses it.
void FaceOffRoundScreen::BeginRound() {
  shown_ = 1;
  state_ = kShowing;
  nextRoundRequested_ = votingOpen_ = 0;
  scoresStarted_ = 0;
  heldCounts_.clear();
  countSoundPlayed_ = transferSoundPlayed_ = 0;
  countStep_ = kCountStepMs;
  transferStep_ = kTransferStepMs;
  pauseAfterCount_ = kPauseAfterCountMs;
  pauseBeforeCountDown_ = kPauseBeforeCountDownMs;
  resultDelay_ = kResultDelayMs;
  roundNumber_ = protocol_->GetRoundNumber();
  ++roundsShown_;
  if (roundsShown_ > 1) {
    // The cels left out are the two name plates (4 and 9) and the two score boxes (8 and 13),
    // which stay up from round to round. The others are cleared for a fresh entry.
    for (int16_t cel = 0; cel <= kLastSideCel; ++cel)
      if (cel != 4 && cel != 8 && cel != 9 && cel != 13) layer_->HideCel(cel);
  }
  char title[48];
  std::snprintf(title, sizeof title, "%s%d%s", "Face-Off Round ", roundNumber_, " ");
  for (int16_t field : kTitleFields) layer_->SetText(field, title);
  ShowCel(kTitleCel, kTitleFrame, kEntryHoldAtEnd);
}

// ---- The show chain: each step is the cel whose cue arrived, or a named step ----

void FaceOffRoundScreen::ShowStep(int16_t step) {
  FaceOffSide& record0 = sides_[0];
  FaceOffSide& record1 = sides_[1];
  // First round: title, score box of record 1, then of record 0, acronym, answer box and button of
  // record 1, then of record 0, countdown, name plates, answers, message. Later rounds leave out
  // the score boxes and name plates. The named steps 17 and 18 lie above the last side cel, 13, so
  // they do not collide with a cel's cue.
  switch (step) {
    case kTitleCel:
      if (roundsShown_ == 1) {
        record1.shownScore = 0;
        record1.ClearScore();
        ShowCel(record1.scoreBoxCel(), record1.scoreBoxIn(), kEntryHoldAtEnd);
      } else {
        // The score boxes are still up and will send no cue, so the chain goes on as if record 0's
        // box had just come in.
        ShowStep(record0.scoreBoxCel());
      }
      break;
    case 13:
      record0.shownScore = 0;
      record0.ClearScore();
      ShowCel(record0.scoreBoxCel(), record0.scoreBoxIn(), kEntryHoldAtEnd);
      break;
    case 8:
      acronym_->SetAcronym(protocol_->GetAcronym());
      SendEventCode(acronym_, ET_Start);
      break;
    case kAcronymUpStep:
      acronymUp_ = 1;
      TryPlaceAnswers();
      break;
    case kRecord1AnswerBox:
      SideStep(kRecord1Button, false);
      break;
    case kRecord1Button:
      SideStep(kRecord0AnswerBox, false);
      break;
    case kRecord0AnswerBox:
      SideStep(kRecord0Button, false);
      break;
    case kRecord0Button: {
      // Scores in before the buttons were up: the voting is over, and a
      // countdown started now would count the results' phase instead.
      if (scoresStarted_) {
        ShowStep(kCountdownUpStep);
        break;
      }
      SendEventCode(countdown_, ET_Start);
      const uint32_t t = protocol_->GetPhaseTimeLeft(true);
      countdown_->Start(t);
      // The alarms are given in elapsed time: with t = 45000 they fall at 35000 and 40000, when 10
      // and 5 seconds remain.
      alarm10_ = t - 10000;
      alarm5_ = t - 5000;
      countdown_->AddAlarms(alarm10_, 0);
      countdown_->AddAlarms(alarm5_, 0);
      backdrop_->PlayRoundElement(roundNumber_);
      break;
    }
    case kCountdownUpStep:
      // The parent hears that the round is up here, before the name plates and answers are in.
      PostEventCode(GetParent(), ET_Started);
      if (roundsShown_ == 1) {
        PlayEffectThen(kNamePlateEffect, kNamePlateAtStart);
      } else {
        ShowStep(9);
      }
      break;
    case 4:
      layer_->SetText(record1.nameField(), record1.name.c_str());
      ShowCel(record1.namePlateCel(), record1.namePlateIn(), kEntryHoldAtEnd);
      break;
    case 9:
      for (FaceOffSide& side : sides_) layer_->SetText(side.answerField(), side.answer.c_str());
      ShowCel(kAnswersCel, kAnswersFrame, kEntryHoldAtEnd);
      break;
    case kAnswersCel: {
      // With the round's scores in, there is nothing to ask of the player.
      if (scoresStarted_) {
        ShowStep(kMessageCel);
        break;
      }
      static const char* const kMessages[] = {"No answers submitted", "Only one answer was submitted",
                                              "Choose your favorite"};
      // The count of answers is the index of the message: 2 gives the request to choose.
      layer_->SetText(kMessageField, kMessages[std::clamp(answersPresent_, 0, 2)]);
      ShowCel(kMessageCel, kMessageFrame, kEntryHoldAtEnd);
      break;
    }
    case kMessageCel:
      // Once the round's scores have come there is nothing left to vote
      // on: its counts, held while the round came up, are counted now. A
      // screen that is going skips the results to their end.
      state_ = kVoting;
      if (leaving_) {
        heldCounts_.clear();
        SkipResults();
      } else if (scoresStarted_) {
        // The buttons came up after the scores had stopped them.
        if (answersPresent_ == 2)
          for (FaceOffSide& side : sides_) PostEventCode(side.button(), ET_Stop);
        // state_ has already left kShowing above; otherwise OnList would put the same counts back
        // on hold.
        TakeHeldCounts();
      } else if (answersPresent_ == 2) {
        // Voting opens for two answers alone. With fewer, votingOpen_ stays 0 and HandleEvent
        // ignores button and typed votes.
        votingOpen_ = 1;
      }
      break;
    default:
      break;
  }
}

// Both answers and the acronym are in: the answers are placed.
void FaceOffRoundScreen::TryPlaceAnswers() {
  // Called when the answer list ends and when the acronym is up, in whichever order they come; the
  // later call passes this test. Clearing both flags keeps the answers from being placed twice.
  if (!answersComplete_ || !acronymUp_ || state_ != kShowing) return;
  answersComplete_ = acronymUp_ = 0;
  answersPresent_ = 0;
  for (const FaceOffSide& side : sides_) answersPresent_ += side.answer.empty() ? 0 : 1;
  if (answersPresent_ == 2) {
    xScreenSeedRandom(xScreenTickCount());
    // Two answers are placed in random order. A lone answer is put first: if record 0 has none,
    // order_ becomes 0 and record 1 takes place 0. With no answers order_ keeps its value, as no
    // box is shown.
    order_ = static_cast<int16_t>(xScreenRandom() % 2);
  } else if (answersPresent_ == 1) {
    order_ = sides_[0].answer.empty() ? 0 : 1;
  }
  InPlace(0).Place(true);
  InPlace(1).Place(false);
  // The chain is entered at the same step whatever the number of answers; SideStep passes over
  // what is not needed.
  SideStep(kRecord1AnswerBox, false);
}

// Tells which side steps have nothing to show. Without answers that is each of them; with one
// answer the box of sides_[0] alone is shown, and no vote button.
bool FaceOffRoundScreen::PassesOver(int16_t step) const {
  if (answersPresent_ == 0) return true;
  if (answersPresent_ == 1) return step == kRecord1AnswerBox || step == kRecord1Button || step == kRecord0Button;
  return false;
}

// A side's answer box (coming or, with `exit`, leaving) or vote button.
void FaceOffRoundScreen::SideStep(int16_t step, bool exit) {
  if (PassesOver(step)) {
    // A step passed over sends no cue or end, so the next step of the same chain is called
    // directly.
    exit ? HideStep(step) : ShowStep(step);
    return;
  }
  FaceOffSide& side = sides_[step == kRecord0AnswerBox || step == kRecord0Button ? 0 : 1];
  if (step == kRecord0Button || step == kRecord1Button) {
    SendEventCode(side.button(), ET_Start);
  } else if (exit) {
    Leave(side.answerBoxCel(), side.answerBoxOut());
  } else {
    // Remembered for two later moments: OnEffectStarted reads which box to bring in, and the cue
    // of that box stops the effect.
    effectStep_ = step;
    PlayEffectThen(kAnswerBoxEffect, kAnswerBoxAtStart);
  }
}

void FaceOffRoundScreen::PlayEffectThen(int32_t effect, EffectPhase phase) {
  // Set before the effect is played, as OnEffectStarted reads it and may run within this call.
  effectPhase_ = phase;
  effects_->Play(effect, 1, kEffectsChannel);
  // An effect that is not loaded never starts: the chain must not wait for it.
  if (SoundEffectSet::EntryOf(effect) < 0) OnEffectStarted();
}

// Brings in the cel that was waiting for its sound. In other phases nothing happens, so the start
// of a vote or counting effect does not disturb the chain. The phase is changed before the cel is
// shown, so one start brings in one cel.
void FaceOffRoundScreen::OnEffectStarted() {
  if (effectPhase_ == kNamePlateAtStart) {
    effectPhase_ = kNoEffect;
    FaceOffSide& record0 = sides_[0];
    layer_->SetText(record0.nameField(), record0.name.c_str());
    ShowCel(record0.namePlateCel(), record0.namePlateIn(), kEntryHoldAtEnd);
  } else if (effectPhase_ == kAnswerBoxAtStart) {
    effectPhase_ = kStopAtCue;
    FaceOffSide& side = sides_[effectStep_ == kRecord0AnswerBox ? 0 : 1];
    ShowCel(side.answerBoxCel(), side.answerBoxIn(), kEntryHoldAtEnd);
  }
}

// ---- Lists ----

void FaceOffRoundScreen::OnList(Msg& event) {
  const int32_t kind = EventArgs::IntArg(event);
  // Counted now, the votes would cut the round's coming up short: its
  // answers never placed, its name plates and answers never shown.
  if (kind == LIST_VOTE_COUNT && state_ == kShowing) {
    // The whole event is kept, items and end alike, so that TakeHeldCounts can replay the list in
    // its order of arrival.
    heldCounts_.push_back(event);
    return;
  }
  if (event.GetCode() == ET_EndList) {
    if (kind == LIST_ANSWER) {
      answersComplete_ = 1;
      TryPlaceAnswers();
    } else if (kind == LIST_VOTE_COUNT) {
      state_ = kCounting;
      countSoundPlayed_ = 0;
      // A repeating tick starts the count; CountVotes replaces it with a single pause when both
      // counts are reached.
      ArmStep(countStep_, -1);
    } else if (kind == LIST_FACEOFF_SCORE) {
      // TransferPoints waits for this flag, since until the list ends the totals may still be
      // incomplete.
      scoresComplete_ = 1;
    }
    return;
  }
  if (event.GetCode() != ET_ListItem) return;
  const int32_t record = EventArgs::UShortArg(event, 1);
  // There are two sides, so other record numbers are dropped before they can index sides_.
  if (record != 0 && record != 1) return;
  FaceOffSide& side = sides_[record];
  if (kind == LIST_ANSWER) {
    const char* nick = EventArgs::TextArg(event, 2);
    char name[128];
    xUnescapeQuotes(PlayerDBService::GetName(nick), name, sizeof name);
    // When the nick has no known name, the side keeps the nick and name it had, while its answer
    // is still taken over below.
    if (std::strcmp(name, PlayerDBService::kNoPlayerName) != 0) {
      side.nick = nick;
      side.name = name;
    }
    side.answer = EventArgs::TextArg(event, 3);
  } else if (kind == LIST_VOTE_COUNT) {
    side.votes = EventArgs::ShortArg(event, 3);
    if (!side.answer.empty()) {
      side.shownCount = 0;
      layer_->SetText(side.countField(), "");
      ShowCel(side.countBoxCel(), side.countFrame(), kEntryHoldAtEnd);
      // CountVotes steps just those counts that differ from their votes, so a zero would not be
      // drawn by a step and is shown here.
      if (side.votes == 0) side.ShowCount(0);
    }
  } else if (kind == LIST_FACEOFF_SCORE && !scoresComplete_) {
    const int32_t total = EventArgs::ShortArg(event, 3);
    // A zero is not stored; OnFaceScores has set both totals to 0 beforehand, so a side without
    // points still ends at 0.
    if (total != 0) side.total = total;
  }
}

void FaceOffRoundScreen::TakeHeldCounts() {
  std::vector<Msg> held;
  // Swapped out first, so the loop does not walk the vector that OnList can append to.
  held.swap(heldCounts_);
  for (Msg& event : held) OnList(event);
}

// ---- Voting ----

void FaceOffRoundScreen::SetPlaceColour(int place, int colour) {
  if (StyledTextFields* fields = GetStyledTextFields())
    fields->SelectTextColor(place == 0 ? FaceOffSide::kFirstAnswerField : FaceOffSide::kSecondAnswerField, colour);
}

void FaceOffRoundScreen::OnVote(EventHandler* from, int32_t byUser) {
  // The buttons belong to places, not to records: the button of sides_[0] stands for the first
  // answer, whoever wrote it. The nick is therefore looked up through InPlace; with order_ 0, a
  // vote for place 0 names the player of record 1.
  const int place = from == sides_[0].button() ? 0 : 1;
  effects_->Play(kVoteEffect, 1, kEffectsChannel);
  if (byUser == 0) Notice("Vote Accepted");
  SetPlaceColour(place, 1);
  // One vote stands at a time, so the other place's button is unchecked.
  sides_[1 - place].button()->SetChecked(0);
  layer_->RedrawCel(kAnswersCel);
  Msg vote(ET_Response);
  vote.SetParamLong(0, 2);
  vote.SetParamString(1, InPlace(place).nick.c_str());
  vote.SetParamUShort(2, static_cast<uint16_t>(roundNumber_));
  PostEvent(protocol_, vote);
}

// Takes back the highlight alone; nothing is sent to protocol_.
void FaceOffRoundScreen::OnUnvote(EventHandler* from) {
  SetPlaceColour(from == sides_[0].button() ? 0 : 1, 0);
  layer_->RedrawCel(kAnswersCel);
}

void FaceOffRoundScreen::OnTypedVote(const char* text) {
  int32_t n = 0;
  if (!ReadTypedNumber(text, &n)) {
    Notice(InvalidChoiceText(text).c_str());
  } else if (n == 1 || n == 2) {
    // The number typed is a place, 1 or 2. Checking its button leaves the vote itself to OnVote,
    // which runs on the button's notice, so typed and clicked votes take the same path.
    sides_[n - 1].button()->SetChecked(1);
  } else {
    Notice(InvalidChoiceText(n).c_str());
  }
}

void FaceOffRoundScreen::OnAlarm(uint32_t elapsed) {
  // The first alarm turns on the ticking and the other digit colour. The second keeps the mute
  // state for OnTimeUp or Hide to restore and plays the warning on the host's channel.
  if (elapsed == alarm10_) {
    countdown_->SetTickSound(1);
    countdown_->SelectDigitColor(1);
  } else if (elapsed == alarm5_) {
    mute_.Save(GetEffectsMuted());
    effects_->Play(kWarningEffect, 1, kHostVoiceChannel);
  }
}

void FaceOffRoundScreen::CloseVoting() {
  votingOpen_ = 0;
  layer_->HideCel(kMessageCel);
}

void FaceOffRoundScreen::OnTimeUp() {
  mute_.Restore();
  if (roundNumber_ == kLastRound) {
    backdrop_->StopElement(1);
    backdrop_->UnloadElement(kLastRoundMusic);
  }
  // Without the double negation: close when voting is open, when the round is still coming up, or
  // when there were not two answers.
  if (!(!votingOpen_ && state_ != kShowing && answersPresent_ == 2)) CloseVoting();
}

// The round's scores are about to arrive. Votes end now, and scoresStarted_ tells a show chain
// that is still running to leave out the countdown and the voting message.
void FaceOffRoundScreen::OnFaceScores() {
  CloseVoting();
  scoresStarted_ = 1;
  scoresComplete_ = 0;
  // Cleared because OnList ignores a total of 0: without this a side that now has no points would
  // keep its total from the round before.
  sides_[0].total = sides_[1].total = 0;
  PostEventCode(countdown_, ET_Stop);
  SetPlaceColour(0, 0);
  SetPlaceColour(1, 0);
  layer_->RedrawCel(kAnswersCel);
  if (answersPresent_ == 2)
    for (FaceOffSide& side : sides_) PostEventCode(side.button(), ET_Stop);
}

// ---- The results, one step timer tick at a time ----

void FaceOffRoundScreen::ResultsTick() {
  // The path is kCounting, kPause, kTransfer, kTransferDone; after the last round
  // kPauseBeforeCountDown, kCountingDown and kDone follow. Ticks in a state without a case do
  // nothing.
  switch (state_) {
    case kCounting:
      CountVotes();
      break;
    case kPause:
      if (countSoundPlayed_) effects_->StopChannel(kEffectsChannel);
      ArmStep(transferStep_, -1);
      state_ = kTransfer;
      for (FaceOffSide& side : sides_) {
        if (side.record() == 0 && side.total == 0) {
          layer_->HideCel(side.countBoxCel());
          side.ShowScore(0);
        } else {
          // A winning count box has been looping; it goes back to its plain frame before its
          // points are moved.
          Replace(side.countBoxCel(), side.countFrame(), kEntryHoldAtEnd);
        }
      }
      break;
    case kTransfer:
      // Ticks pass idly until the score list has ended. A screen that is leaving does not wait for
      // it.
      if (scoresComplete_ || leaving_) TransferPoints();
      break;
    case kPauseBeforeCountDown:
      ArmStep(transferStep_, -1);
      layer_->HideCel(kResultCel);
      // The winner's art loops without an end, so both score boxes are replaced by their plain run
      // before they count down.
      for (FaceOffSide& side : sides_) Replace(side.scoreBoxCel(), side.scoreBoxIn(), kEntryHoldAtEnd);
      state_ = kCountingDown;
      break;
    case kCountingDown:
      CountDownScores();
      break;
    default:
      break;
  }
}

// The shown counts climb to the votes, record 0 first. A count is stepped
// toward its value in either direction: the bot's counts are signed, and
// a count that only climbed "until equal" would never end on a negative one.
void FaceOffRoundScreen::CountVotes() {
  FaceOffSide& record0 = sides_[0];
  FaceOffSide& record1 = sides_[1];
  if (!countSoundPlayed_) {
    // The effect is repeated for the larger of the two counts: votes of 3 and 5 ask for 5 plays.
    // Without a positive count it stays silent.
    const int32_t plays = std::max(record0.votes, record1.votes);
    if (plays > 0) {
      effects_->Play(kCountEffect, plays, kEffectsChannel);
      countSoundPlayed_ = 1;
    }
  }
  for (FaceOffSide* side : {&record0, &record1}) {
    if (side->shownCount == side->votes) continue;
    side->shownCount = StepToward(side->shownCount, side->votes);
    side->ShowCount(side->shownCount);
    // One step to a tick: votes of 3 and 5 take eight ticks, and the ninth falls through to the
    // pause below.
    return;
  }
  record1.ShowCount(record1.votes);
  ArmStep(pauseAfterCount_, 0);
  for (FaceOffSide* side : {&record0, &record1}) {
    const FaceOffSide& other = side == &record0 ? record1 : record0;
    // In a tie both sides pass this test, and both boxes show the winner's art.
    if (side->votes >= other.votes) Replace(side->countBoxCel(), side->countWinnerFrame(), kLoop);
  }
  state_ = kPause;
}

// One point per tick from the shown count into the shown score, until the
// score is the total (toward it in either direction, as above).
void FaceOffRoundScreen::TransferPoints() {
  if (!transferSoundPlayed_) {
    transferSoundPlayed_ = 1;
    // The sound is left out when no side has points to move.
    if (sides_[0].shownScore != sides_[0].total || sides_[1].shownScore != sides_[1].total)
      effects_->Play(kTransferEffect, 1, kEffectsChannel);
  }
  for (FaceOffSide& side : sides_) {
    if (side.shownScore == side.total) continue;
    const int32_t next = StepToward(side.shownScore, side.total);
    // What the score gains the count loses: with count 4, score 10 and total 14, the first tick
    // shows 3 and 11, and the fourth 0 and 14.
    side.shownCount -= next - side.shownScore;
    side.shownScore = next;
    side.ShowCount(side.shownCount);
    side.ShowScore(side.shownScore);
    if (side.shownScore == side.total) {
      layer_->HideCel(side.countBoxCel());
      side.ShowScore(side.total);
    }
    return;
  }
  step_->Clear(0);
  // Nothing is left to move. The end of this leaving run is what starts the hide chain.
  Leave(kAnswersCel, kAnswersOutFrame);
  for (FaceOffSide& side : sides_) side.ShowScore(side.total);
  state_ = kTransferDone;
}

// Brings record 0's score down to zero, then record 1's, one step to a tick. When both are there,
// record 0's score box leaves, and its end carries HideStep through the name plates, the other
// score box and the title.
void FaceOffRoundScreen::CountDownScores() {
  for (FaceOffSide& side : sides_) {
    if (side.shownScore == 0) continue;
    side.shownScore = StepToward(side.shownScore, 0);
    side.ShowScore(side.shownScore);
    return;
  }
  state_ = kDone;
  step_->Clear(0);
  FaceOffSide& record0 = sides_[0];
  Leave(record0.scoreBoxCel(), record0.scoreBoxOut());
}

// Goes straight to the end that TransferPoints reaches by ticks: the totals are shown and the
// answers leave, which starts the hide chain.
void FaceOffRoundScreen::SkipResults() {
  step_->Clear(0);
  Leave(kAnswersCel, kAnswersOutFrame);
  for (FaceOffSide& side : sides_) side.ShowScore(side.total);
  state_ = kTransferDone;
}

// ---- The hide chain: each step is the cel whose end arrived ----

void FaceOffRoundScreen::HideStep(int16_t step) {
  FaceOffSide& record0 = sides_[0];
  FaceOffSide& record1 = sides_[1];
  // The order is answers, acronym, record 0's answer box, record 1's, and then a choice: the final
  // result after the last round, all side cels when the screen is leaving, or just the title
  // between rounds.
  switch (step) {
    case kAnswersCel:
      SendEventCode(acronym_, ET_Stop);
      break;
    case kAcronymUpStep:
      SideStep(kRecord0AnswerBox, true);
      break;
    case kRecord0AnswerBox:
      SideStep(kRecord1AnswerBox, true);
      break;
    case kRecord1AnswerBox:
      if (roundNumber_ == kLastRound) {
        // Two timers may run from here: step_ ends the pause and begins the countdown of the
        // scores, while result_ shows the winner after its delay. Without a complete score list
        // the result comes at once and without music.
        state_ = kPauseBeforeCountDown;
        lastRoundPause_ = leaving_ ? pauseBeforeCountDown_ : kLastRoundWaitMs;
        ArmStep(lastRoundPause_, 0);
        if (scoresComplete_) {
          backdrop_->LoadElement(kResultMusic);
          backdrop_->PlayElement(kResultMusic);
          result_->Clear(0);
          result_->Set(0, resultDelay_, 0);
        } else {
          ShowFinalResult();
        }
      } else if (leaving_) {
        // The name plates and score boxes would stay up for another round; a screen that is going
        // takes them down first, starting here.
        Leave(record0.scoreBoxCel(), record0.scoreBoxOut());
      } else {
        Leave(kTitleCel, kTitleOutFrame);
      }
      break;
    case 8:
      Leave(record0.namePlateCel(), record0.namePlateOut());
      break;
    case 4:
      Leave(record1.scoreBoxCel(), record1.scoreBoxOut());
      break;
    case 13:
      Leave(record1.namePlateCel(), record1.namePlateOut());
      break;
    case 9:
      Leave(kTitleCel, kTitleOutFrame);
      break;
    case kTitleCel:
      // Set before the choice below, as BeginRound moves on to kShowing. Leaving is tested first,
      // so a round requested meanwhile is dropped.
      state_ = kIdle;
      if (leaving_) {
        Gone();
      } else if (nextRoundRequested_) {
        BeginRound();
      }
      break;
    default:
      break;
  }
}

// Shown by the result timer, or at once when the scores are incomplete. Equal totals loop the art
// of both sides; otherwise the side with the higher total gives its name. The loops run until
// ResultsTick ends the pause.
void FaceOffRoundScreen::ShowFinalResult() {
  FaceOffSide& record0 = sides_[0];
  FaceOffSide& record1 = sides_[1];
  if (record0.total == record1.total) {
    for (FaceOffSide& side : sides_) Replace(side.scoreBoxCel(), side.scoreBoxWinner(), kLoop);
    layer_->SetText(kResultNameField, "Tie");
    layer_->SetText(kResultWordField, "Game!");
  } else {
    FaceOffSide& winner = record0.total > record1.total ? record0 : record1;
    Replace(winner.scoreBoxCel(), winner.scoreBoxWinner(), kLoop);
    layer_->SetText(kResultNameField, winner.name.c_str());
    layer_->SetText(kResultWordField, "Wins!");
  }
  ShowCel(kResultCel, kResultFrame, kLoop);
}

// ---- Hiding ----

void FaceOffRoundScreen::Hide() {
  // A stop for a screen that is not shown is answered at once, so that the parent does not wait.
  if (!shown_) {
    PostEventCode(GetParent(), ET_Stopped);
    return;
  }
  if (leaving_) return;
  PostEventCode(players_, ET_Stop);
  leaving_ = 1;
  mute_.Restore();
  // Between rounds no cel is on its way out, so no end would arrive to finish the hiding.
  if (state_ == kIdle) {
    Gone();
    return;
  }
  // A round still coming up goes on with the answers it has: waiting for
  // a list that will not come any more would keep the room waiting.
  if (state_ == kShowing && !answersComplete_) {
    // If the acronym is not up yet, the flag waits and the acronym's own step places the answers.
    answersComplete_ = 1;
    TryPlaceAnswers();
  }
  Hurry();
}

// Shortens what is left of the running state without skipping its final steps, except that open
// voting goes straight to the totals. The intervals are quartered again on each call until
// BeginRound resets them.
void FaceOffRoundScreen::Hurry() {
  countStep_ /= 4;
  transferStep_ /= 4;
  pauseAfterCount_ /= 4;
  if (state_ == kPauseBeforeCountDown) {
    // Read before step_ is cleared below. The pause is cut to what remains of
    // kPauseBeforeCountDownMs, or to 1 ms when that time has passed.
    const uint32_t elapsed = step_->GetElapsedMsec(0);
    pauseBeforeCountDown_ = elapsed < kPauseBeforeCountDownMs ? kPauseBeforeCountDownMs - elapsed : 1;
  }
  step_->Clear(0);
  result_->Clear(0);
  switch (state_) {
    case kShowing:
      // Nothing here runs on a timer; the chain goes on by its cues.
      for (FaceOffSide& side : sides_) PostEventCode(side.button(), ET_Stop);
      break;
    case kVoting:
      for (FaceOffSide& side : sides_) PostEventCode(side.button(), ET_Stop);
      CloseVoting();
      SkipResults();
      break;
    case kCounting:
      // Repeated quartering can reach 0, so the interval is kept at 1 ms or more. Clearing the
      // sound flag lets the next tick start the effect again after the change of pace.
      ArmStep(std::max<uint32_t>(countStep_, 1), -1);
      countSoundPlayed_ = 0;
      break;
    case kPause:
      // Halved on top of the quarter: a pause of 800 becomes 200 and then 100.
      pauseAfterCount_ /= 2;
      ArmStep(std::max<uint32_t>(pauseAfterCount_, 1), 0);
      break;
    case kTransfer:
    case kCountingDown:
      ArmStep(std::max<uint32_t>(transferStep_, 1), -1);
      break;
    case kPauseBeforeCountDown:
      ArmStep(pauseBeforeCountDown_, 0);
      break;
    default:
      break;
  }
}

void FaceOffRoundScreen::Gone() {
  // Cleared before the cels are taken down, so that a cel end arriving now is not followed as a
  // hide step.
  shown_ = 0;
  roundNumber_ = 0;
  state_ = kIdle;
  step_->Clear(0);
  result_->Clear(0);
  layer_->HideCel(-1);
  PostEventCode(GetParent(), ET_Stopped);
  SetActive(0);
}

int FaceOffRoundScreen::HandleEvent(Msg& event) {
  EventHandler* from = event.GetSender();
  const bool fromButton = from == sides_[0].button() || from == sides_[1].button();
  switch (event.GetCode()) {
    case ET_Start:
      if (from == GetParent()) Show();
      break;
    case ET_Stop:
      if (from == GetParent()) Hide();
      break;
    case ET_StartFaceoffVotingRound:
      RequestRound();
      break;
    case ET_StartList:
    case ET_ListItem:
    case ET_EndList:
      if (shown_ && from == GetParent()) OnList(event);
      break;
    case ET_CelCue:
      if (from != layer_) break;
      // The box's effect is stopped before ShowStep runs, as the next step may start another
      // effect on the same channel.
      if (effectPhase_ == kStopAtCue && EventArgs::CelIndex(event) == effectStep_) {
        effectPhase_ = kNoEffect;
        effects_->StopChannel(kEffectsChannel);
      }
      if (state_ == kShowing) ShowStep(EventArgs::CelIndex(event));
      break;
    case ET_CelDone:
      // state_ keeps the two chains apart: cues count while the round comes up, ends once it is
      // up.
      if (from == layer_ && state_ != kShowing && shown_) HideStep(EventArgs::CelIndex(event));
      break;
    case ET_Started:
      if (state_ != kShowing) break;
      if (from == acronym_) ShowStep(kAcronymUpStep);
      if (from == countdown_) ShowStep(kCountdownUpStep);
      if (from == sides_[0].button()) ShowStep(kRecord0Button);
      if (from == sides_[1].button()) ShowStep(kRecord1Button);
      break;
    case ET_Stopped:
      // The acronym reports its end as a stop, not as a cel, so it enters the hide chain under its
      // named step.
      if (from == acronym_ && state_ != kShowing && shown_) HideStep(kAcronymUpStep);
      break;
    case ET_EffectStarted:
      if (from == effects_) OnEffectStarted();
      break;
    case ET_ButtonChecked:
      if (fromButton && votingOpen_) OnVote(from, EventArgs::ButtonByUser(event));
      break;
    case ET_ButtonUnchecked:
      if (fromButton && votingOpen_) OnUnvote(from);
      break;
    case ET_ChatCommand:
      if (votingOpen_ && EventArgs::IntArg(event) == 1) OnTypedVote(EventArgs::TextArg(event, 1));
      break;
    case ET_CountdownAlarm:
      if (from == countdown_) OnAlarm(EventArgs::AlarmTime(event));
      break;
    case ET_TimerExpired:
      // The countdown and both timers send the same code, so the sender decides what has run out.
      if (from == countdown_) {
        OnTimeUp();
      } else if (from == step_) {
        ResultsTick();
      } else if (from == result_) {
        ShowFinalResult();
      }
      break;
    case ET_StartFaceScores:
      OnFaceScores();
      break;
    default:
      break;
  }
  return GameScreen::HandleEvent(event);
}
