#pragma once
// A text field added at run time for a widget's label. The text fields
// give a new field its style's colours but not the colours in use, which
// stay black: a label would sit in a black box. The widgets select the
// style's first text colour and first second colour (no box) at once.

#include <cstdint>

#include "duvo/gfx/StyledTextFields.h"

inline int16_t NewTextField(StyledTextFields& fields, int16_t styleId) {
  const int16_t field = fields.AddStyle(styleId);
  fields.SelectTextColor(field, 0);
  fields.SelectSecondColor(field, 0);
  return field;
}
