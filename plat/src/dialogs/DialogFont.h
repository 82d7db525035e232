#pragma once
// The font of a dialog template and its dialog base units.

#include <string>

#include "plat/gdi.h"

namespace plat::detail {

struct DialogFont {
  HFONT font = nullptr;  // shared for the process, never deleted
  SIZE baseUnits{8, 16};
};

// The face at that point size (96 pixels per inch), weight and slant; the
// system font for pointSize 0. The same request gives the same font.
DialogFont dialogFont(const std::string& face, int pointSize, int weight, bool italic);

// Base units of a font: the average width of "A".."Z" and "a".."z", rounded,
// and the cell height.
SIZE baseUnitsOf(HFONT font);

// Dialog units to pixels.
inline int unitsToPixelsX(int units, SIZE base) { return mulDiv(units, base.cx, 4); }
inline int unitsToPixelsY(int units, SIZE base) { return mulDiv(units, base.cy, 8); }

}  // namespace plat::detail
