#pragma once
// One face-off player on the face-off round screen: who it is, the answer,
// the votes and running score with what of them is shown now, the player's
// vote button, and the cels, frames and text fields of the player's side
// of picture 3000. Record 0 is the bot's first face-off player, record 1
// the second; where each answer stands (first or second place) is drawn
// afresh each round.

#include <cstdint>

#include "duvo/core/xAllocator.h"

class ButtonControl;
class EventHandler;
class PictureLayer;

class FaceOffSide {
 public:
  static constexpr const char* kButtonStyle = "FaceOff";
  static constexpr int16_t kFirstAnswerField = 172, kFirstCountField = 173;
  static constexpr int16_t kSecondAnswerField = 176, kSecondCountField = 177;

  explicit FaceOffSide(int record);
  virtual ~FaceOffSide();
  FaceOffSide(const FaceOffSide&) = delete;
  FaceOffSide& operator=(const FaceOffSide&) = delete;

  // Makes the vote button (a child of `screen`) over the layer's art.
  void Build(EventHandler* screen, PictureLayer* layer);
  // Takes the answer and count fields and frames of the first or second place.
  void Place(bool firstPlace);

  // Shows a number in the side's count or score field and redraws its box.
  void ShowCount(int32_t count);
  void ShowScore(int32_t score);
  void ClearCount();
  void ClearScore();

  int record() const { return record_; }
  int16_t nameField() const { return record_ ? 179 : 175; }
  int16_t scoreField() const { return record_ ? 178 : 174; }
  int16_t answerField() const { return answerField_; }
  int16_t countField() const { return countField_; }
  int16_t namePlateCel() const { return record_ ? 9 : 4; }
  int16_t namePlateIn() const { return record_ ? 54 : 51; }
  int16_t namePlateOut() const { return record_ ? 147 : 139; }
  int16_t answerBoxCel() const { return record_ ? 10 : 5; }
  int16_t answerBoxIn() const { return record_ ? 43 : 30; }
  int16_t answerBoxOut() const { return record_ ? 131 : 117; }
  int16_t countBoxCel() const { return record_ ? 11 : 6; }
  int16_t countFrame() const { return countFrame_; }
  int16_t countWinnerFrame() const { return countWinnerFrame_; }
  int16_t scoreBoxCel() const { return record_ ? 13 : 8; }
  int16_t scoreBoxIn() const { return record_ ? 25 : 20; }
  int16_t scoreBoxOut() const { return record_ ? 151 : 143; }
  int16_t scoreBoxWinner() const { return record_ ? 202 : 191; }
  int32_t buttonFrame() const { return record_ ? 224 : 222; }
  ButtonControl* button() const { return button_; }

  xString nick;
  xString name;
  xString answer;
  int32_t votes = 0;
  int32_t total = 0;
  int32_t shownCount = 0;
  int32_t shownScore = 0;

 private:
  void ShowNumber(int16_t field, int16_t cel, const char* text);

  int record_;
  PictureLayer* layer_ = nullptr;
  ButtonControl* button_ = nullptr;
  int16_t answerField_ = kFirstAnswerField;
  int16_t countField_ = kFirstCountField;
  int16_t countFrame_ = 0;
  int16_t countWinnerFrame_ = 0;
};
