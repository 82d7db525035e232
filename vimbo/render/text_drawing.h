#pragma once
// Lays out a DefineText or DefineText2 character glyph by glyph and builds
// each glyph's outline from its font through the shape reader (glyph mode,
// non-zero winding). Glyph indexes, offsets and bit widths come from the movie
// and are checked: a glyph that names no font, an index beyond the font's
// offset table or an offset outside the font's tag draws nothing (the pen
// still advances); bit widths above 32 refuse the whole text.

#include "vimbo/core/color_types.h"
#include "vimbo/core/fixed_types.h"
#include "vimbo/render/draw_resources.h"

namespace vimbo {

struct CharacterEntry;
class MovieStream;

struct TextTarget {
  RasterFill** fills;
  RasterEdge** edges;
  bool clipMask;
  bool withAlpha;  // DefineText2 colours are RGBA
  const FixedRect* bounds;
};

void BuildTextEdges(DrawResources& resources, MovieStream* movie, const CharacterEntry& text, const FixedMatrix& world,
                    const ColorXform& cxform, const TextTarget& target);

}  // namespace vimbo
