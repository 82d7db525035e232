/*
 * Keeps named button styles in one list that is made on first use and searched from front to back.
 * GetButtonStyle adds a missing style as a copy of the default look. The list owns what it hands
 * out, so callers must not delete a style or use its pointer after DestroyButtonStyles.
 */
#include "game/screens/widgets/ButtonStyle.h"

#include <cstring>
#include <new>

#include "game/screens/presentation/ScreenAlloc.h"

namespace {
xVector<ButtonStyle*>* registry = nullptr;

xVector<ButtonStyle*>& Registry() {
  if (!registry) registry = xMadeOrRaise(new (std::nothrow) xVector<ButtonStyle*>);
  return *registry;
}

ButtonStyle* Append(const char* name) {
  ButtonStyle* style = xMadeOrRaise(new (std::nothrow) ButtonStyle(name));
  Registry().push_back(style);
  return style;
}
}  // namespace

void ButtonStyle::SetStateFrames(int32_t off, int32_t on, int32_t turningOn, int32_t turningOff, int32_t appear,
                                 int32_t disappear) {
  frames_[0] = appear;
  frames_[1] = disappear;
  frames_[2] = off;
  frames_[3] = turningOn;
  frames_[4] = on;
  frames_[5] = turningOff;
}

void ButtonStyle::SetLabelStyle(int16_t family, int16_t size, int16_t third, xColor colour, int32_t alignment) {
  label_.family = family;
  label_.size = size;
  label_.third = third;
  label_.colour = colour;
  label_.alignment = alignment;
}

void ButtonStyle::CopyLookFrom(const ButtonStyle& other) {
  pictureId_ = other.pictureId_;
  for (int i = 0; i < kStates; ++i) frames_[i] = other.frames_[i];
  label_ = other.label_;
}

ButtonStyle* FindButtonStyle(const char* name) {
  // Null gets the same replacement as in the constructor, so a style made from a null name is
  // found again.
  const char* key = name ? name : "";
  for (ButtonStyle* style : Registry())
    if (std::strcmp(style->GetName(), key) == 0) return style;
  return nullptr;
}

ButtonStyle* GetButtonStyle(const char* name) {
  if (ButtonStyle* found = FindButtonStyle(name)) return found;
  ButtonStyle* fallback = FindButtonStyle(ButtonStyle::kDefaultName);
  // On an empty registry, asking for "Slider1" appends two styles: "Default" first, then the copy.
  if (!fallback) fallback = Append(ButtonStyle::kDefaultName);
  // Asked for the default itself, which was just made; going on would append a second one.
  if (name && std::strcmp(name, ButtonStyle::kDefaultName) == 0) return fallback;
  ButtonStyle* style = Append(name);
  style->CopyLookFrom(*fallback);
  return style;
}

void DestroyButtonStyles() {
  if (!registry) return;
  for (ButtonStyle* style : *registry) delete style;
  delete registry;
  // Null again, so a later lookup starts a new registry instead of reading the deleted one.
  registry = nullptr;
}
