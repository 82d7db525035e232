/*
 * Turns a text character into fills and edges by walking its records, each a set of style changes
 * followed by a run of glyphs. Font, colour, position and scale carry over from record to record
 * until one replaces them. For each glyph GlyphOutline finds the shape data in the font, and a
 * ShapeReader adds its edges under the current fill, with a matrix that joins glyph scale, pen
 * position, text matrix and world. A mask uses one clip fill for the whole text and ignores the
 * colours.
 */
#include "vimbo/render/text_drawing.h"

#include "vimbo/core/character_entry.h"
#include "vimbo/core/fixed_matrix.h"
#include "vimbo/core/movie_stream.h"
#include "vimbo/core/swf_tags.h"
#include "vimbo/core/tag_reader.h"
#include "vimbo/render/color_math.h"
#include "vimbo/render/rasterizer.h"
#include "vimbo/render/shape_reader.h"

namespace vimbo {
namespace {

constexpr int kMaxTextBits = 32;
constexpr uint32_t kMaxTextFills = 0xFFFF;

// The outline of glyph `index` inside the font's data, or an empty span.
MovieSpan GlyphOutline(const CharacterEntry& font, uint32_t index) {
  const MovieSpan& data = font.data;
  bool wide = font.tagCode == kTagDefineFont2 && (font.fontFlags & 0x08);
  int32_t entry = wide ? 4 : 2;
  TagReader table(data.data, 0, data.length);
  int64_t glyphs = font.fontGlyphCount;
  // Offsets are 2 bytes each and the first glyph follows the table, so a first offset of 20 means
  // 10 glyphs.
  if (glyphs < 0) glyphs = table.ReadU16() / 2;  // DefineFont: the first offset ends the table
  if (index >= glyphs || (int64_t{index} + 1) * entry > data.length) return {};
  table.pos = static_cast<int32_t>(index * entry);
  // Taken as unsigned into 64 bits, so a huge 32-bit offset fails the length test instead of
  // turning negative.
  int64_t offset = wide ? static_cast<uint32_t>(table.ReadU32()) : table.ReadU16();
  if (offset >= data.length) return {};
  return {data.data + offset, static_cast<int32_t>(data.length - offset)};
}

RasterFill* NewTextFill(DrawResources& resources, RasterFill** fills, uint32_t order) {
  RasterFill* fill = resources.AllocFill();
  if (!fill) return nullptr;
  fill->rasterizer = &resources.Raster();
  fill->order = order;
  fill->next = *fills;
  *fills = fill;
  return fill;
}

}  // namespace

void BuildTextEdges(DrawResources& resources, MovieStream* movie, const CharacterEntry& text, const FixedMatrix& world,
                    const ColorXform& cxform, const TextTarget& target) {
  TagReader r(text.data.data, 0, text.data.length);
  FixedMatrix device = MatrixConcat(r.ReadMatrix(), world);
  int glyphBits = r.ReadU8(), advanceBits = r.ReadU8();
  if (glyphBits > kMaxTextBits || advanceBits > kMaxTextBits) return;
  Rasterizer& raster = resources.Raster();
  uint32_t fillCount = 0;
  RasterFill* current = nullptr;
  if (target.clipMask) {
    current = NewTextFill(resources, target.fills, 0);
    if (!current) return;
    current->kind = kFillClip;
    current->transparent = 1;
    raster.PrepareFill(*current);
  }
  const CharacterEntry* font = nullptr;
  int32_t x = 0, y = 0;
  Fixed scale = 0;
  for (;;) {
    int flags = r.ReadU8();
    if (flags == 0) break;
    if (flags & 0x08) {
      CharacterEntry* entry = movie->FindCharacter(r.ReadU16());
      font = entry && entry->type == CharacterType::Font ? entry : nullptr;
    }
    if (flags & 0x04) {
      // Read even for a mask or past the fill limit, to leave the reader at the next field.
      PackedColor c = r.ReadColor(target.withAlpha);
      if (!target.clipMask && fillCount < kMaxTextFills) {
        RasterFill* fill = NewTextFill(resources, target.fills, ++fillCount);
        if (!fill) return;
        SplitColor colour{static_cast<uint16_t>((c >> 16) & 0xFF), static_cast<uint16_t>((c >> 8) & 0xFF),
                          static_cast<uint16_t>(c & 0xFF), static_cast<uint16_t>(c >> 24)};
        if (cxform.flags) colour = ApplyCxform(cxform, colour);
        fill->kind = kFillSolid;
        fill->color = Premultiply(colour);
        fill->transparent = colour.alpha < 255;
        raster.PrepareFill(*fill);
        current = fill;
      }
    }
    if (flags & 0x01) x = static_cast<int16_t>(r.ReadU16());
    if (flags & 0x02) y = static_cast<int16_t>(r.ReadU16());
    // Fixed has 16 fraction bits and the glyph square is 1024 units, so the factor is 65536 /
    // 1024: a height of 240 gives 15360, about 0.234. It waits until after x and y because the
    // height follows them in the record.
    if (flags & 0x08) scale = static_cast<Fixed>(r.ReadU16()) * 64;
    r.AlignBits();
    int count = r.ReadU8();
    for (int i = 0; i < count && !(r.AtEnd() && r.bitCount == 0); ++i) {
      uint32_t index = r.ReadBits(glyphBits);
      // Both fields are read before the font and fill are tested, so a glyph that is not drawn
      // still uses up its bits.
      int32_t advance = r.ReadSignedBits(advanceBits);
      if (font && current) {
        MovieSpan outline = GlyphOutline(*font, index);
        if (outline) {
          FixedMatrix glyph{scale, 0, 0, scale, x, y};
          ShapeReader reader(resources, movie, outline, 0, MatrixConcat(glyph, device), target.fills, target.edges);
          reader.winding = true;
          reader.UseGlyphFill(current);
          reader.BuildEdges(false, target.bounds);
        }
      }
      // The pen moves even where no glyph was drawn, so later ones keep their places.
      x = WrapAdd(x, advance);
    }
  }
}

}  // namespace vimbo
