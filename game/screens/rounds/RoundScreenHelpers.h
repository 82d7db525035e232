#pragma once
// Small services every round screen uses: swapping in the resource files
// that were downloaded while their pictures were in use, and reading back
// the text of one of the game's text fields.

#include <cstdint>

#include "duvo/gfx/StyledTextFields.h"
#include "duvo/media/SrfManager.h"

// The resource manager's pending replacements, when there is a manager.
inline void ApplyResourceReplacements() {
  if (SrfManager* manager = SrfManager::Get()) manager->ApplyReplacements();
}

// The text of a field ("" before the text fields exist).
inline const char* FieldText(int16_t field) {
  StyledTextFields* fields = GetStyledTextFields();
  return fields ? fields->GetText(field, nullptr, 0) : "";
}
