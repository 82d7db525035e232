/*
 * Plays its steps as one unit and reports the unit's start and end. Play hands all steps to the
 * voice channel in one go; HandleEvent then compares the ids coming back with the first and last
 * of clipIds_ to call ReportStart and ReportEnd. A single timer guards both phases, first the wait
 * for the start and then the run itself. The flags started_, finished_ and playing_ tell an expiry
 * what is still to be reported.
 */
#include "game/screens/presentation/ClipSequence.h"

#include <new>

#include "duvo/core/EventArgs.h"
#include "duvo/core/EventCodes.h"
#include "duvo/core/xError.h"
#include "duvo/core/xErrorCodes.h"
#include "duvo/core/xTimerService.h"
#include "game/screens/presentation/ClipGroup.h"
#include "game/screens/presentation/ClipStep.h"
#include "game/screens/presentation/ScreenAlloc.h"

namespace {
bool isMarker(int16_t clipId) { return clipId == -1 || clipId == -2; }
}  // namespace

ClipSequence::ClipSequence(EventHandler* sequencer, int32_t number) : EventHandler(sequencer), number_(number) {
  timer_ = xMadeOrRaise(new (std::nothrow) xTimerService(this));
}

ClipSequence::~ClipSequence() {
  // The group is one of the steps, so this loop deletes it too; group_ is a second pointer to it
  // and is only cleared.
  for (EventHandler* step : steps_) delete step;
  steps_.clear();
  group_ = nullptr;
  delete timer_;
}

void ClipSequence::AddClip(int16_t clipId) {
  if (clipId == ClipStep::kNoClip) return;
  if (isMarker(clipId)) {
    // Returning before either push_back keeps steps_ and clipIds_ in step, entry for entry.
    if (group_) return;  // one spoken number per sequence
    group_ = xMadeOrRaise(new (std::nothrow) ClipGroup(this, clipId));
    steps_.push_back(group_);
  } else {
    auto* step = xMadeOrRaise(new (std::nothrow) ClipStep(this));
    // The step is stored before Init runs, so if Init raises, the sequence still owns it and
    // deletes it.
    steps_.push_back(step);
    step->Init(clipId);
  }
  clipIds_.push_back(clipId);
}

void ClipSequence::Load() {
  // The group has no clips until SetNumber chooses and loads them, so it is passed over. The casts
  // here and below rely on every step other than group_ being a ClipStep.
  for (EventHandler* step : steps_)
    if (step != group_) static_cast<ClipStep*>(step)->Load();
}

void ClipSequence::Unload() {
  for (EventHandler* step : steps_)
    if (step != group_) static_cast<ClipStep*>(step)->Unload();
  if (group_) group_->Unload();
}

void ClipSequence::SetNumber(int32_t number, int32_t extra) {
  if (group_) group_->SetNumber(number, extra);
}

int32_t ClipSequence::Length() {
  int32_t total = 0;
  for (EventHandler* step : steps_)
    total += step == group_ ? group_->Length() : static_cast<ClipStep*>(step)->Length();
  return total;
}

void ClipSequence::Arm(uint32_t ms) {
  timer_->Clear(0);
  timer_->Set(0, ms, 0);
}

void ClipSequence::Play() {
  for (EventHandler* step : steps_) {
    if (step == group_) {
      group_->Play();
    } else {
      static_cast<ClipStep*>(step)->Play();
    }
  }
  started_ = 0;
  finished_ = 1;
  playing_ = 1;
  Arm(kWatchdogMs);
}

void ClipSequence::ReportStart() {
  if (playing_) {
    Msg started = EventArgs::MakeInt(ET_SequenceStarted, number_);
    SendEvent(GetParent(), started);
  }
  started_ = 1;
  finished_ = 0;
  playing_ = 1;
  // Replaces the wait for the start by one for the whole run: clips of 1500 and 900 ms with a
  // number of 400 ms give 2800 + 10000 = 12800 ms.
  Arm(static_cast<uint32_t>(Length()) + kWatchdogMs);
}

void ClipSequence::ReportEnd() {
  if (playing_) {
    Msg finished = EventArgs::MakeInt(ET_SequenceFinished, number_);
    SendEvent(GetParent(), finished);
  }
  finished_ = 1;
  timer_->Clear(0);
  playing_ = 0;
}

int ClipSequence::HandleEvent(Msg& event) {
  switch (event.GetCode()) {
    case ET_ClipStarted: {
      const int16_t clip = EventArgs::ShortArg(event);
      // The sequence's start goes out before its first clip's start, and below its end follows the
      // last clip's end, so the parent hears the clip events enclosed by the sequence events.
      if (!clipIds_.empty() && clip == clipIds_.front()) ReportStart();
      Msg copy = EventArgs::MakeShort(ET_ClipStarted, clip);
      SendEvent(GetParent(), copy);
      break;
    }
    case ET_ClipFinished: {
      const int16_t clip = EventArgs::ShortArg(event);
      Msg copy = EventArgs::MakeShort(ET_ClipFinished, clip);
      SendEvent(GetParent(), copy);
      if (!clipIds_.empty() && clip == clipIds_.back()) ReportEnd();
      break;
    }
    case ET_TimerExpired:
      // Play leaves started_ 0, so an expiry then sends both start and end. After ReportStart the
      // flags are 1 and 0 and only the end is sent; after ReportEnd both are 1 and nothing is.
      if (!(started_ && finished_)) {
        timer_->Clear(0);
        playing_ = 0;
        if (!started_) {
          Msg started = EventArgs::MakeInt(ET_SequenceStarted, number_);
          SendEvent(GetParent(), started);
        }
        Msg finished = EventArgs::MakeInt(ET_SequenceFinished, number_);
        SendEvent(GetParent(), finished);
      }
      break;
    default:
      break;
  }
  return EventHandler::HandleEvent(event);
}
