#pragma once
// The records the rasterizer works on: edges (one y-monotonic quadratic piece
// each, in raster units) and fills (what paints between two edges). Both are
// blocks of the renderer's pools, owned by the placed object that built them.
//
// Naming in vimbo/render follows vimbo/core: the player's design names in
// PascalCase, fields in camelCase.

#include <cstdint>

#include "vimbo/core/color_types.h"
#include "vimbo/core/fixed_types.h"

namespace vimbo {

class Rasterizer;
struct CharacterEntry;
struct RasterFill;
struct PixelRow;

// Crossing rules of an edge.
enum EdgeRule : uint8_t {
  kRuleTwoSided = 0,  // toggles fill0, then fill1
  kRuleOneSided = 1,  // toggles fill0
  kRuleWinding = 2,   // adds the edge's direction to fill0's winding count
};

struct RasterEdge {
  RasterEdge* next = nullptr;        // next edge of the same object
  RasterEdge* bucketNext = nullptr;  // next edge starting in the same row bucket
  RasterFill* fill0 = nullptr;
  RasterFill* fill1 = nullptr;
  int16_t x0 = 0, y0 = 0, cx = 0, cy = 0, x1 = 0, y1 = 0;  // y0 <= y1
  uint8_t isLine = 0;
  uint8_t rule = kRuleTwoSided;
  int8_t direction = 1;  // +1 when the source segment ran downward
};

enum FillKind : uint8_t {
  kFillSolid = 0,
  kFillBitmap = 1,
  kFillGradient = 2,
  kFillClip = 3,
};

// One span buffer pixel: blue | green << 16 and red | alpha << 16, so one
// multiply treats two channels.
struct SpanPixel {
  uint32_t blueGreen = 0;
  uint32_t redAlpha = 0;
};
constexpr int kSpanBufferPixels = 256;

// Paints [x0, x1) of the current row straight into the frame buffer.
using SpanPainter = void (*)(RasterFill& fill, int32_t x0, int32_t x1, int32_t y);
// Blends the fill's colours for [x0, x0 + count) of row y over `buffer`.
using SpanComposer = void (*)(RasterFill& fill, SpanPixel* buffer, int32_t x0, int32_t count, int32_t y);
// The fill's colour at one pixel (anti-aliased coverage of gradients and bitmaps).
using PixelColor = SpanPixel (*)(const RasterFill& fill, int32_t x, int32_t y);

// Samples `count` pixels of a bitmap from position (u, v), stepping (du, dv)
// per pixel; positions are bitmap pixels in 16.16 and stay inside the bitmap
// for the whole piece (the clamped samplers also take any position).
using BitmapSampler = void (*)(const RasterFill& fill, int64_t u, int64_t v, int64_t du, int64_t dv, int32_t count,
                               SpanPixel* out);
// Copies `count` nearest bitmap pixels straight into a frame buffer row from x on.
using BitmapCopy = void (*)(const RasterFill& fill, uint8_t* row, int32_t x, int32_t count, int32_t y, int64_t u,
                            int64_t v);

// A bitmap fill's sampling state, copied from its bitmap when it is prepared.
struct BitmapFillState {
  const uint8_t* pixels = nullptr;
  int32_t rowBytes = 0;
  const uint32_t* colors = nullptr;  // colour table entries (formats 0 to 3)
  int32_t colorCount = 0;
  int32_t width = 0;
  int32_t height = 0;
  int32_t format = 0;
  const uint8_t* inverse = nullptr;  // the frame palette's inverse table, or null
  uint8_t* colorMap = nullptr;       // red, green, blue and alpha tables and a flag; a pool block
  bool smoothing = false;
  bool clipped = false;  // style bit 0: edges repeat outward instead of the bitmap
  BitmapSampler sampler = nullptr;
  BitmapCopy copy = nullptr;
};

constexpr int kMaxGradientPoints = 8;

struct GradientPoint {
  uint8_t ratio = 0;
  PackedColor color = 0;  // movie colour: red in the low byte
};

struct RasterFill {
  // What a crossing reads comes first, together.
  Rasterizer* rasterizer = nullptr;
  RasterFill* next = nullptr;  // next fill of the same object
  uint32_t order = 0;          // object sequence << 16 | style number
  int32_t active = 0;          // inside flag, or winding count for rule 2
  uint8_t transparent = 0;
  uint8_t kind = kFillSolid;
  uint8_t prepared = 0;
  // Null for an unclipped fill; else the clip fill that must be inside for this
  // fill to show. ClipChainEnd() ends every chain.
  RasterFill* clip = nullptr;
  // Links in the rasterizer's list of fills inside at the current x, and the
  // list it was put in (the rasterizer's count of lists begun): a fill left
  // linked in an earlier list is not in the current one.
  RasterFill* activeNext = nullptr;
  RasterFill* activePrevious = nullptr;
  uint64_t activeList = 0;
  // The fill this one was last put under, and the list that was: a fill
  // enters the list under the same neighbour sub-row after sub-row.
  RasterFill* enteredUnder = nullptr;
  uint64_t enteredList = 0;
  SpanPainter painter = nullptr;
  SpanComposer composer = nullptr;
  PixelColor pixelColor = nullptr;  // gradients and bitmaps
  SplitColor color;  // premultiplied by alpha
  // The colour at one pixel, kept for the pixel its key names (row << 16 | x),
  // so a fill seen in several sub-rows is sampled once per pixel.
  SpanPixel pixelCache;
  uint32_t pixelKey = 0x80008000;

  // Solid: four pattern rows of 16 bytes in the frame buffer's format, and the
  // two pixel values they are made of.
  uint8_t pattern[4][16] = {};
  uint32_t firstPixel = 0;
  uint32_t secondPixel = 0;

  // Gradients (and bitmaps): style byte, the style's own matrix and the device
  // sampling matrix that SetupFill derives from it.
  uint8_t style = 0;
  FixedMatrix styleMatrix;
  FixedMatrix sampling;
  int pointCount = 0;
  GradientPoint points[kMaxGradientPoints];
  uint32_t* ramp = nullptr;  // 257 frame colours, premultiplied; a block of the rasterizer's ramp pool

  // Bitmap fills: the bitmap character (held by its use count while the fill
  // is cached), the colour transform and the sampling state.
  CharacterEntry* bitmap = nullptr;
  ColorXform cxform;
  BitmapFillState bits;
};

// The value that ends every clip chain (never painted, never active).
RasterFill* ClipChainEnd();

}  // namespace vimbo
