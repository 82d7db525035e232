/*
 * Announces the face-off and brings in the two names in time with the host's voice. Build adds two
 * sequences that open with the same clip, and Prepare blanks the names and picks one of them. The
 * start of the opening clip then shows the first name and its end the second, through OnClip and
 * ShowName.
 */
#include "game/screens/faceoff/FaceOffIntroScreen.h"

#include <new>

#include "duvo/core/EventCodes.h"
#include "duvo/core/xText.h"
#include "game/net/GameProtocol.h"
#include "game/screens/presentation/ClipSequencer.h"
#include "game/screens/presentation/PictureLayer.h"

namespace {
constexpr int16_t kTimeField = 17, kFaceOffField = 18, kFirstNameField = 19, kSecondNameField = 20;
constexpr int16_t kEmpty = -3;
constexpr int16_t kNamesClip = 1229;
}  // namespace

void FaceOffIntroScreen::Build() {
  BuildCard(kPicture);
  Clips()->AddSequence(0, kNamesClip, 1230, kEmpty, kEmpty, kEmpty);
  Clips()->AddSequence(1, kNamesClip, 1231, kEmpty, kEmpty, kEmpty);
}

int32_t FaceOffIntroScreen::Prepare(const Msg&) {
  PictureLayer* layer = Layer();
  layer->SetText(kTimeField, "It's Time For");
  layer->SetText(kFaceOffField, "Face-Off");
  layer->SetText(kFirstNameField, "");
  layer->SetText(kSecondNameField, "");
  return Protocol()->GetFaceoffValue() != 0 ? 1 : 0;
}

void FaceOffIntroScreen::ShowName(int16_t field, int which) {
  const char* name = GameProtocol::FaceOffPlayerName(which);
  char shown[128];
  // A missing name leaves the field empty.
  xUnescapeQuotes(name ? name : "", shown, sizeof shown);
  Layer()->SetText(field, shown);
  Layer()->RedrawCel(0);
}

void FaceOffIntroScreen::OnClip(int32_t code, int16_t clip) {
  // Notices of the closing clip change nothing on the card.
  if (clip != kNamesClip) return;
  ShowName(code == ET_ClipStarted ? kFirstNameField : kSecondNameField, code == ET_ClipStarted ? 1 : 2);
}
