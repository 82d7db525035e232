#pragma once
// Reads the shape records of a DefineShape (1 to 3), a DefineMorphShape at a
// ratio, or a font glyph, and turns them into one RasterFill per fill and line
// style and RasterEdges in device units: every point goes through the object's
// matrix while it is read. Filled segments become fill edges, lines go to the
// EdgeStroker. Made on the stack for one drawing of one object; the fills and
// edges it makes belong to that object.
//
// Every read stays inside the character's data; style indices beyond their
// tables mean no style, style counts are bounded by the bytes that could hold
// them, and gradients keep their first 8 points.
//
// A shape character's records (not its styles) are decoded on its first
// drawing and kept in its entry (shape_records.h); later drawings replay them.

#include <cstdint>

#include "vimbo/core/character_entry.h"
#include "vimbo/core/color_types.h"
#include "vimbo/core/fixed_types.h"
#include "vimbo/core/tag_reader.h"
#include "vimbo/render/draw_resources.h"

namespace vimbo {

class EdgeStroker;
class ShapeRecordRecorder;
struct ShapeRecord;

class ShapeReader {
 public:
  // Reader over `data` from `start`; `matrix` maps twips to device units.
  ShapeReader(DrawResources& resources, MovieStream* movie, MovieSpan data, int32_t start, const FixedMatrix& matrix,
              RasterFill** fillList, RasterEdge** edgeList);
  ~ShapeReader();
  ShapeReader(const ShapeReader&) = delete;
  ShapeReader& operator=(const ShapeReader&) = delete;

  // A FILLSTYLEARRAY, a LINESTYLEARRAY and the two index widths; false on failure.
  bool ReadStyles();
  // The morph fill and line style arrays at the ratio (no index widths follow).
  bool ReadMorphStyles();
  // The fill's sampling matrix and its colour source.
  void SetupFill(RasterFill& fill);
  // The object's matrix to whole device pixels, its translation shifted left by `shift`.
  FixedMatrix PixelMatrix(int shift) const;
  // One record: 0 for an edge (`segment` is filled), 128 for the end, else the
  // five state flags of a style change.
  int ReadShapeRecord(CurveSegment& segment);
  // Clip mode: every fill slot shows one clip fill, no line draws.
  void UseClipFill();
  // Glyph mode: fill slot 1 is `fill` and no line exists.
  void UseGlyphFill(RasterFill* fill);
  // Drives the records to edges and strokes; `deviceBounds` (or null) tells
  // whether far clipping is needed. With `shape` (the character the data is
  // of) the records come from its kept ones, or are kept there on the way.
  void BuildEdges(bool hasStyles, const FixedRect* deviceBounds, CharacterEntry* shape = nullptr);
  void BuildMorphEdges(const FixedRect* deviceBounds);

  bool hasAlpha = false;
  ColorXform cxform;
  Fixed ratio = 0;  // morph position, 0x10000 = end shape
  bool winding = false;
  bool clipMask = false;
  RasterFill* clipFill = nullptr;  // the one clip fill of a mask (made by UseClipFill)

 private:
  // Plain data: the tables inside the reader are set only as far as they are used.
  struct LineSlot {
    RasterFill* fill;
    int32_t width;
  };
  // Room for count + 1 slots (slot 0 is "none"); false when it cannot be had.
  bool ResizeTables(int fills, int lines);
  // A style count (255: a 16-bit count follows), at most what the tag's remaining bytes could hold.
  int ReadStyleCount(int32_t minStyleBytes);
  // The fill and line style arrays of a shape, or of a morph at the ratio.
  bool ReadStyleArrays(bool morph);
  RasterFill* NewFill(int order);
  void ReadSolid(RasterFill& fill, SplitColor colour);
  void ReadGradient(RasterFill& fill, bool morph);
  void ReadBitmapFill(RasterFill& fill, bool morph);
  RasterFill* FillAt(uint32_t index) const;
  LineSlot LineAt(uint32_t index) const;
  bool BeginBuild(const FixedRect* deviceBounds, EdgeStroker& stroker);
  void ApplyFills(bool morph);
  // The records through `next` (ReadShapeRecord's contract) to edges and strokes.
  template <typename NextRecord>
  void WalkRecords(EdgeStroker& stroker, NextRecord next);
  // New styles in the records: read from the reader's place; false ends the shape.
  bool NewStyles();
  // What ReadShapeRecord just returned, as records for `recorder`.
  void RecordLast(ShapeRecordRecorder& recorder, int flags);
  // ReadShapeRecord from kept records; `at` moves past the ones used.
  int ReplayRecord(const ShapeRecord*& at, CurveSegment& segment);

  DrawResources& resources_;
  MovieStream* movie_;
  TagReader reader_;
  FixedMatrix matrix_;
  RasterFill** fillList_;
  RasterEdge** edgeList_;
  int fillCount_ = 0;
  int lineCount_ = 0;
  RasterFill* fillInside_[256];
  LineSlot lineInside_[256];
  RasterFill** fills_ = fillInside_;
  LineSlot* lines_ = lineInside_;
  int numFillBits_ = 0;
  int numLineBits_ = 0;
  FixedPoint pen_;
  FixedPoint devicePen_;
  uint32_t fillStyle0_ = 0, fillStyle1_ = 0, lineStyle_ = 0;
  int styleBase_ = 0;
  bool endShape_ = false;  // the end edges of a morph: style changes only move
  // What the last record read leaves for its recording: the kind of edge,
  // a curve's control point, the reader where new styles began and whether
  // they failed.
  bool lastLine_ = false;
  FixedPoint controlPen_;
  int32_t stylesAt_ = 0;
  uint16_t stylesBits_ = 0;
  bool stylesFailed_ = false;
  EdgeBuilder builder_;
};

}  // namespace vimbo
