/*
 * Edits one line of text in a fixed array and shows it in a text field of a PictureLayer. Keys
 * change the text or the caret and only mark a redraw; Tick does the drawing later, so several
 * keys between two ticks cost one redraw. Attach must come before anything can show, and it also
 * resets the length limit. Throughout, the caret stays between 0 and the length, the length stays
 * within the limit, and a terminator follows the last character.
 */
#include "game/screens/widgets/TextEntryBuffer.h"

#include <algorithm>
#include <cstring>

#include "duvo/core/xClock.h"
#include "duvo/gfx/StyledTextFields.h"
#include "game/core/xKeyQueue.h"
#include "game/core/xPump.h"
#include "game/screens/presentation/PictureLayer.h"
#include "game/screens/presentation/ScreenTextWidth.h"
#include "game/screens/sound/SoundEffectSet.h"
#include "game/screens/sound/SoundPlayer.h"

namespace {
constexpr int16_t kSmallestShrunkSize = 7;
constexpr int16_t kShrinkStep = 2;
}  // namespace

void TextEntryBuffer::Attach(int16_t textField, PictureLayer* layer, xRect textRect, int16_t shrink) {
  textField_ = textField;
  layer_ = layer;
  textRect_ = textRect;
  shrink_ = shrink;
  // Saved here because Redraw may shrink the font; RestoreFontSize puts this size back.
  if (StyledTextFields* fields = GetStyledTextFields()) savedFontSize_ = fields->GetSize(textField_);
  if (layer_) layer_->SetText(textField_, "");
  maxLength_ = kDefaultMaxLength;
  caretTime_ = xGetMilliseconds() + kCaretBlinkMs;
}

void TextEntryBuffer::SetMaxLength(int16_t length) {
  // The text holds 261 characters: a longer limit would write past it.
  maxLength_ = std::clamp<int16_t>(length, 0, kCapacity);
  if (length_ > maxLength_) {
    length_ = maxLength_;
    text_[length_] = '\0';
    caret_ = std::min(caret_, length_);
    redrawNeeded_ = 1;
  }
}

void TextEntryBuffer::Clear() {
  length_ = 0;
  caret_ = 0;
  text_[0] = '\0';
  redrawNeeded_ = 1;
}

void TextEntryBuffer::SetCaretEnabled(int16_t enabled) {
  // Reduced to 0 or 1 so that 5 after 1 does not count as a change and cause a redraw.
  const int16_t flag = enabled ? 1 : 0;
  if (flag != caretEnabled_) redrawNeeded_ = 1;
  caretEnabled_ = flag;
}

void TextEntryBuffer::Touch() {
  caretOn_ = 1;
  caretTime_ = xGetMilliseconds() + kCaretBlinkMs;
  redrawNeeded_ = 1;
}

void TextEntryBuffer::HandleKey(int16_t key) {
  const auto code = static_cast<int8_t>(key & 0xFF);
  switch (code) {
    case 8:
      if (caret_ > 0) {
        Click(kClickBackspace);
        --caret_;
        // The count takes in the terminator. With "abc" and the caret gone from 2 to 1, two bytes
        // ("c" and the terminator) move down one place and leave "ac".
        std::memmove(text_ + caret_, text_ + caret_ + 1, static_cast<size_t>(length_ - caret_));
        --length_;
      }
      Touch();
      return;
    case 18:
      if (caret_ > 0) --caret_;
      Touch();
      return;
    case 19:
      if (caret_ < length_) ++caret_;
      Touch();
      return;
    case 24:
      caret_ = 0;
      Touch();
      return;
    case 25:
      caret_ = length_;
      Touch();
      return;
    case 23:
      if (caret_ < length_) {
        std::memmove(text_ + caret_, text_ + caret_ + 1, static_cast<size_t>(length_ - caret_));
        --length_;
      }
      Touch();
      return;
    default:
      break;
  }
  if (code < 32) return;  // also every code from 128 on, negative as a signed byte
  if (length_ < maxLength_) {
    // Opens a gap at the caret and moves the terminator too. The length is still below a limit of
    // at most 261 here, so the terminator lands on index 261 at the latest, the last one of the
    // array.
    std::memmove(text_ + caret_ + 1, text_ + caret_, static_cast<size_t>(length_ - caret_ + 1));
    text_[caret_] = static_cast<char>(code);
    ++caret_;
    ++length_;
    Click(kClickType);
  } else {
    Click(kClickFull);
  }
  Touch();
}

void TextEntryBuffer::Click(int32_t effect) {
  if (!keyClicks_ || !effects_) return;
  const uint32_t now = xGetMilliseconds();
  // A different effect starts a new count and stops the channel, so a backspace right after five
  // typing clicks is still heard.
  if (effect != lastClickEffect_) {
    clickTimes_.clear();
    effects_->StopChannel(kEffectsChannel);
    lastClickEffect_ = effect;
  }
  while (!clickTimes_.empty() && now - clickTimes_.front() >= kClickWindowMs) clickTimes_.pop_front();
  // Clicks over the limit are dropped and not recorded. After plays at 0, 100, 200, 300 and 400
  // ms, one at 500 stays silent, and one at 1000 plays because the first has left the window.
  if (static_cast<int>(clickTimes_.size()) < kClicksPerWindow) {
    effects_->Play(effect, 1, kEffectsChannel);
    clickTimes_.push_back(now);
  }
}

void TextEntryBuffer::ResetClicks() {
  clickTimes_.clear();
  lastClickEffect_ = 0;
}

void TextEntryBuffer::Tick() {
  if (caretEnabled_ && xTimeIsLaterThan(caretTime_)) {
    // Counted from now, not from the old deadline, so a late tick flips the caret once instead of
    // catching up on missed blinks.
    caretTime_ = xGetMilliseconds() + kCaretBlinkMs;
    redrawNeeded_ = 1;
    caretOn_ = caretOn_ ? 0 : 1;
  }
  if (redrawNeeded_) {
    Redraw();
    redrawNeeded_ = 0;
  }
}

// With "abc" and a visible caret at 1 the result is "a", the mark, "bc" and the blank; text_
// itself never holds the inserted mark.
xString TextEntryBuffer::DisplayText() const {
  xString shown(text_, static_cast<size_t>(caret_));
  if (caretOn_ && caretEnabled_) shown += kCaretMark;
  shown.append(text_ + caret_, static_cast<size_t>(length_ - caret_));
  shown += ' ';
  return shown;
}

void TextEntryBuffer::Redraw() {
  const xString shown = DisplayText();
  StyledTextFields* fields = GetStyledTextFields();
  if (shrink_ && length_ > 0 && fields) {
    const int16_t family = fields->GetFamily(textField_);
    int16_t size = fields->GetSize(textField_);
    ScreenTextWidth measure(family, size);
    const int available = textRect_.Width() - measure.Width("W");
    // Goes down by 2 until the text fits or the size is 7 or less, so 12 can become 10, 8 and then
    // 6. It starts from the field's current size, so deleting characters does not enlarge the font
    // again.
    while (size > kSmallestShrunkSize && measure.Width(shown.c_str()) > available) {
      size = static_cast<int16_t>(size - kShrinkStep);
      measure.SetFont(family, size);
    }
    fields->SetSize(textField_, size);
  }
  if (layer_) {
    layer_->SetText(textField_, shown.c_str());
    layer_->RedrawCel(kRefreshCel);
  }
}

char* TextEntryBuffer::CopyText(char* destination, int32_t size) const {
  if (!destination || size <= 0) return destination;
  // One byte is kept for the terminator: "hello" with a size of 4 gives "hel".
  const int32_t n = std::min<int32_t>(length_, size - 1);
  std::memcpy(destination, text_, static_cast<size_t>(n));
  destination[n] = '\0';
  return destination;
}

void TextEntryBuffer::RestoreFontSize() {
  if (StyledTextFields* fields = GetStyledTextFields()) fields->SetSize(textField_, savedFontSize_);
}

void TextEntryBuffer::HandlePendingKeys() {
  xPumpMessage();
  for (int16_t key = xKeyQueueGet(KEYQ_NO_WAIT | KEYQ_NO_PUMP); key != 0; key = xKeyQueueGet(KEYQ_NO_WAIT | KEYQ_NO_PUMP))
    HandleKey(key);
}
