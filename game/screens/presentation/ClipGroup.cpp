#include "game/screens/presentation/ClipGroup.h"

#include <strings.h>

#include <new>

#include "duvo/core/EventArgs.h"
#include "duvo/core/EventCodes.h"
#include "duvo/core/xAllocator.h"
#include "duvo/core/xError.h"
#include "duvo/core/xErrorCodes.h"
#include "duvo/media/SharedConstants.h"
#include "duvo/media/SrfManager.h"
#include "game/screens/presentation/ClipStep.h"

namespace {
constexpr const char* kNumbersFile = "Numbers.srf";
}

ClipGroup::~ClipGroup() { DeleteSteps(); }

void ClipGroup::DeleteSteps() {
  for (ClipStep* step : steps_) delete step;  // each unloads itself
  steps_.clear();
}

xVector<int16_t> ClipGroup::ClipsOf(int32_t n) {
  xVector<int16_t> clips;
  if (n >= 10 && n <= 19) {
    clips.push_back(static_cast<int16_t>(kNumberClipBase + n));
    return clips;
  }
  if (n >= 20) clips.push_back(static_cast<int16_t>(kNumberClipBase + n / 10 * 10));
  if (n % 10 > 0) clips.push_back(static_cast<int16_t>(kNumberClipBase + n % 10));
  return clips;
}

bool ClipGroup::Sayable(const xVector<int16_t>& clips) {
  SrfManager* manager = SrfManager::Get();
  if (!manager || clips.empty()) return false;
  for (int16_t clip : clips) {
    const int32_t index = manager->FindResourceById(clip, cResTypeSound);
    if (index < 0) return false;
    if (strcasecmp(manager->GetName(manager->GetParent(index)).c_str(), kNumbersFile) != 0) return false;
  }
  return true;
}

void ClipGroup::SetNumber(int32_t number, int32_t extra) {
  if (number == number_ && extra == extra_) return;
  DeleteSteps();
  number_ = number;
  extra_ = extra;
  // Only a number whose every clip is in the numbers file is spoken: 1100 + n
  // beyond it names clips of other files (or none), which must not be heard
  // as a number. A number that cannot be said has no steps.
  const xVector<int16_t> clips = ClipsOf(number);
  if (!Sayable(clips)) return;
  for (int16_t clip : clips) {
    auto* step = new (std::nothrow) ClipStep(this);
    if (!step) xThrow(ERR_NO_MEMORY);
    steps_.push_back(step);
    step->Init(clip);
  }
  for (ClipStep* step : steps_) step->Load();
}

xVector<int16_t> ClipGroup::ClipIds() const {
  xVector<int16_t> ids;
  for (ClipStep* step : steps_) ids.push_back(step->ClipId());
  return ids;
}

void ClipGroup::Play() {
  if (steps_.empty()) {
    // Nothing to say: the marker's start and end come at once (through the
    // queue, as a missing clip's do), so a sequence never waits on it.
    Msg started = EventArgs::MakeShort(ET_ClipStarted, marker_);
    PostEvent(this, started);
    Msg finished = EventArgs::MakeShort(ET_ClipFinished, marker_);
    PostEvent(this, finished);
    return;
  }
  for (ClipStep* step : steps_) step->Play();
}

void ClipGroup::Unload() {
  DeleteSteps();
  number_ = 0;
  extra_ = 0;
}

int32_t ClipGroup::Length() {
  int32_t total = 0;
  for (ClipStep* step : steps_) total += step->Length();
  return total;
}

int ClipGroup::HandleEvent(Msg& event) {
  const int32_t code = event.GetCode();
  if (code == ET_ClipStarted || code == ET_ClipFinished) {
    bool pass = false;
    if (event.GetSender() == this) {
      pass = true;
    } else if (!steps_.empty()) {
      pass = code == ET_ClipStarted ? event.GetSender() == steps_.front() : event.GetSender() == steps_.back();
    }
    if (pass) {
      Msg marker = EventArgs::MakeShort(code, marker_);
      SendEvent(GetParent(), marker);
    }
  }
  return EventHandler::HandleEvent(event);
}
