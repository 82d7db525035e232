/*
 * Fills the shared card with the rules for one reader and picks the matching clip.
 */
#include "game/screens/faceoff/FaceOffInstructionsScreen.h"

#include "duvo/core/EventArgs.h"
#include "game/screens/presentation/ClipSequencer.h"
#include "game/screens/presentation/PictureLayer.h"

namespace {
constexpr int16_t kRulesField = 14, kTextField = 15, kHeadingField = 16;
constexpr int16_t kPlayerClip = 1208, kVoterClip = 1209;
}  // namespace

void FaceOffInstructionsScreen::Build() {
  BuildCard(kPicture);
  Clips()->AddClip(kPlayerClip);
  Clips()->AddClip(kVoterClip);
}

// The value 1 selects the voter and other values the player: 0 answers clip 1208. The base passes
// that number to Play, so Build must have added it.
int32_t FaceOffInstructionsScreen::Prepare(const Msg& start) {
  const bool voter = EventArgs::IntArg(start) == kVoter;
  PictureLayer* layer = Layer();
  layer->SetText(kHeadingField, "Face-Off Instructions");
  layer->SetText(kRulesField, voter ? "Face-off Voter Rules" : "Face-off Player Rules");
  layer->SetText(kTextField, "");
  return voter ? kVoterClip : kPlayerClip;
}
