/*
 * Keeps one player's side of the picture by joining two choices: the record fixes the button, the
 * score field and the boxes, while the place drawn for the round picks the answer and count
 * fields. Build supplies the layer that the number methods draw on, and Place must run before a
 * count is shown, since it decides which field receives it.
 */
#include "game/screens/faceoff/FaceOffSide.h"

#include <cstdio>
#include <new>

#include "game/screens/presentation/PictureLayer.h"
#include "game/screens/presentation/ScreenAlloc.h"
#include "game/screens/widgets/ButtonControl.h"
#include "game/screens/widgets/ButtonStyle.h"

namespace {
constexpr int32_t kPicture = 3000;
constexpr int32_t kButtonOff = 218, kButtonOn = 220;
constexpr int32_t kButtonDepth = 10;
}  // namespace

// Both records start in the first place, so they share fields 172 and 173 until Place separates
// them.
FaceOffSide::FaceOffSide(int record) : record_(record ? 1 : 0) { Place(true); }

FaceOffSide::~FaceOffSide() { delete button_; }

void FaceOffSide::Build(EventHandler* screen, PictureLayer* layer) {
  layer_ = layer;
  ButtonStyle* style = GetButtonStyle(kButtonStyle);
  style->SetPictureId(kPicture);
  style->SetStateFrames(kButtonOff, kButtonOn, -1, -1, -1, -1);
  button_ = xMadeOrRaise(new (std::nothrow) ButtonControl(screen));
  button_->Setup(buttonFrame(), -1, nullptr, kButtonStyle, ButtonControl::kToggle, kButtonDepth);
}

// Count frames depend on record and place together: record 1 in second place gets fields 176 and
// 177 with frames 69 and 98. No text moves, so a count still showing must be cleared before the
// place changes.
void FaceOffSide::Place(bool firstPlace) {
  answerField_ = firstPlace ? kFirstAnswerField : kSecondAnswerField;
  countField_ = firstPlace ? kFirstCountField : kSecondCountField;
  if (record_ == 0) {
    countFrame_ = firstPlace ? 63 : 65;
    countWinnerFrame_ = firstPlace ? 71 : 80;
  } else {
    countFrame_ = firstPlace ? 67 : 69;
    countWinnerFrame_ = firstPlace ? 89 : 98;
  }
}

// Does nothing before Build, when there is no layer. The text is set first so that the redraw
// picks it up.
void FaceOffSide::ShowNumber(int16_t field, int16_t cel, const char* text) {
  if (!layer_) return;
  layer_->SetText(field, text);
  layer_->RedrawCel(cel);
}

void FaceOffSide::ShowCount(int32_t count) {
  // The longest int32_t, -2147483648, needs 12 bytes with its terminator, so 16 suffice.
  char text[16];
  std::snprintf(text, sizeof text, "%d", count);
  ShowNumber(countField_, countBoxCel(), text);
}

void FaceOffSide::ShowScore(int32_t score) {
  char text[16];
  std::snprintf(text, sizeof text, "%d", score);
  ShowNumber(scoreField(), scoreBoxCel(), text);
}

void FaceOffSide::ClearCount() { ShowNumber(countField_, countBoxCel(), ""); }

void FaceOffSide::ClearScore() { ShowNumber(scoreField(), scoreBoxCel(), ""); }
