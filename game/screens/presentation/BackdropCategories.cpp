// The categories' names, pictures and the frame of their art by window size.
#include <cstring>

#include "game/screens/presentation/Backdrop.h"
#include "game/screens/presentation/PictureLayer.h"

namespace {
// The position in this table is the category number. kPictures must keep the same order and
// length, or a name would be shown with another category's picture.
constexpr const char* kNames[13] = {"Sports",  "Show Biz",  "Celebrities",    "Music",          "Politics",
                                    "History", "Science",   "Geography",      "Current Events", "Food + Drink",
                                    "Animals", "General Zantor", "Television"};
constexpr int32_t kPictures[13] = {7120, 7080, 7020, 7090, 7100, 7070, 7110, 7060, 7030, 7040, 7010, 7050, 7130};
}  // namespace

// The comparison is exact, so a different case or an extra space gives kNoCategory, as null does.
int32_t CategoryIndex(const char* name) {
  if (!name) return Backdrop::kNoCategory;
  for (int32_t i = 0; i < 13; ++i)
    if (std::strcmp(name, kNames[i]) == 0) return i;
  return Backdrop::kNoCategory;
}

int32_t CategoryPictureId(int32_t index) { return index >= 0 && index < 13 ? kPictures[index] : -1; }

int32_t CategoryArtFrame(int32_t index) {
  if (index < 0 || index > 12) return -1;
  const xRect screen = GetScreenBounds();
  // Both sides must reach a step: 1280 x 720 misses the height of 768 and so gets frame 25.
  if (screen.Width() >= 1024 && screen.Height() >= 768) return 1;
  if (screen.Width() >= 800 && screen.Height() >= 600) return 25;
  return 49;
}
