#pragma once
// Shapes, morph shapes, fonts and texts as tables: the styles and path
// records a test describes, and their encodings as DefineShape (1 to 3),
// DefineMorphShape, DefineFont (1 and 2) and DefineText (1 and 2) bodies.
// Coordinates are absolute twips (glyphs: the 1024-unit em square);
// colours are 0xRRGGBBAA. The tests draw the same tables with a reference
// renderer, so a table says exactly what the movie holds.

#include <cstdint>
#include <utility>
#include <vector>

#include "tools/swf/swf_bit_writer.h"

namespace swf {

struct GradientStop {
  uint8_t ratio = 0;
  uint32_t rgba = 0x000000FF;
};

struct FillStyle {
  enum Kind { Solid, Linear, Radial, Bitmap };
  Kind kind = Solid;
  uint32_t rgba = 0xFF0000FF;
  Matrix matrix;  // gradients and bitmaps: gradient square (or bitmap) to shape
  std::vector<GradientStop> stops;
  uint16_t bitmapId = 0;
  bool clipped = false;  // bitmap fill 0x41
  // Morph shapes: the values of the end shape.
  uint32_t endRgba = 0xFF0000FF;
  Matrix endMatrix;
  std::vector<GradientStop> endStops;
  uint8_t TypeByte() const;
};

struct LineStyle {
  uint16_t width = 20;
  uint32_t rgba = 0x000000FF;
  uint16_t endWidth = 20;
  uint32_t endRgba = 0x000000FF;
};

struct PathEdge {
  bool curve = false;
  int32_t cx = 0, cy = 0;  // control point of a curve
  int32_t x = 0, y = 0;    // end point
};

// One style-change record followed by its edges.
struct ShapePath {
  int fill0 = -1, fill1 = -1, line = -1;  // style indices; -1 keeps the current one
  bool hasMove = false;
  int32_t moveX = 0, moveY = 0;
  // A new style array (NewStyles) taking effect at this record.
  bool newStyles = false;
  std::vector<FillStyle> fills;
  std::vector<LineStyle> lines;
  std::vector<PathEdge> edges;
};

struct ShapeTable {
  uint16_t id = 0;
  int version = 1;     // DefineShape, 2 or 3
  bool morph = false;  // DefineMorphShape: `paths` are the start shape, `endPaths` the end shape
  int32_t bounds[4] = {0, 0, 0, 0};  // xmin, xmax, ymin, ymax
  int32_t endBounds[4] = {0, 0, 0, 0};
  std::vector<FillStyle> fills;
  std::vector<LineStyle> lines;
  std::vector<ShapePath> paths;
  std::vector<ShapePath> endPaths;
  // Bounds from the path points (controls included) widened by half the widest line.
  void ComputeBounds();
};

struct FontTable {
  uint16_t id = 0;
  bool version2 = false;
  std::vector<std::vector<ShapePath>> glyphs;  // fill 1 is the text colour
};

struct TextRecordSpec {
  int font = -1;  // with a height
  uint16_t height = 0;
  bool hasColor = false;
  uint32_t rgba = 0x000000FF;
  bool hasX = false, hasY = false;
  int16_t x = 0, y = 0;
  std::vector<std::pair<uint32_t, int32_t>> glyphs;  // index, advance
};

struct TextTable {
  uint16_t id = 0;
  bool version2 = false;
  int32_t bounds[4] = {0, 0, 0, 0};
  Matrix matrix;
  std::vector<TextRecordSpec> records;
};

// Tag bodies (after the tag header).
std::vector<uint8_t> ShapeBody(const ShapeTable& shape);
std::vector<uint8_t> MorphShapeBody(const ShapeTable& shape);
std::vector<uint8_t> FontBody(const FontTable& font);
std::vector<uint8_t> TextBody(const TextTable& text);

// A matrix that maps the gradient square (-16384..16384 on both axes) onto a box.
Matrix GradientBox(int32_t x0, int32_t y0, int32_t x1, int32_t y1);

}  // namespace swf
