/*
 * Turns the bits of a shape into device-space edges and prepared fills. Style tables become
 * numbered fills, and each edge record moves a pen whose transformed positions form curve
 * segments. WalkRecords sends these to the edge builder and the stroker, taking them either from
 * the tag or from records kept by an earlier reading; BuildMorphEdges instead steps a second
 * reader through the end shape and blends the edges in pairs. The colour transform, ratio, alpha
 * and clip settings must be in place before a build, because styles are transformed and prepared
 * while they are read.
 */
#include "vimbo/render/shape_reader.h"

#include <algorithm>
#include <new>

#include "vimbo/core/character_dictionary.h"
#include "vimbo/core/fixed_matrix.h"
#include "vimbo/core/fixed_point.h"
#include "vimbo/core/fixed_rect.h"
#include "vimbo/core/fixed_scalar.h"
#include "vimbo/core/morph_lerp.h"
#include "vimbo/core/movie_stream.h"
#include "vimbo/core/player_memory.h"
#include "vimbo/render/bitmap_decoder.h"
#include "vimbo/render/color_math.h"
#include "vimbo/render/edge_stroker.h"
#include "vimbo/render/gradient.h"
#include "vimbo/render/rasterizer.h"
#include "vimbo/render/shape_records.h"

namespace vimbo {
namespace {

// The fewest bytes one style can take, so a count can never ask for more
// styles than its tag could hold.
constexpr int32_t kMinFillStyleBytes = 3;
// A line style is at least two bytes of width and three of colour; a morph line has two widths and
// two colours with alpha, 2 + 2 + 4 + 4 = 12.
constexpr int32_t kMinLineStyleBytes = 5;
constexpr int32_t kMinMorphFillStyleBytes = 4;
constexpr int32_t kMinMorphLineStyleBytes = 12;
constexpr int kMaxStyleOrder = 0xFFFF;

constexpr int32_t kFar = 32000;

// A translation scaled by 2^shift, saturated to 32 bits.
int32_t ShiftTranslation(int32_t v, int shift) {
  // The product is taken in 64 bits and then clamped: 100000 at shift 16 would be 6553600000 and
  // becomes INT32_MAX. The shift must not be negative.
  return static_cast<int32_t>(std::clamp<int64_t>(int64_t{v} * (int64_t{1} << shift), INT32_MIN, INT32_MAX));
}

FixedMatrix WithShiftedTranslation(FixedMatrix m, int shift) {
  m.tx = ShiftTranslation(m.tx, shift);
  m.ty = ShiftTranslation(m.ty, shift);
  return m;
}

}  // namespace

ShapeReader::ShapeReader(DrawResources& resources, MovieStream* movie, MovieSpan data, int32_t start,
                         const FixedMatrix& matrix, RasterFill** fillList, RasterEdge** edgeList)
    : resources_(resources),
      movie_(movie),
      reader_(data.data, std::min(start, data.length), data.length),
      matrix_(matrix),
      fillList_(fillList),
      edgeList_(edgeList),
      builder_(resources, edgeList) {
  // The pen starts at the shape's origin, which the matrix maps to its translation.
  devicePen_ = {matrix.tx, matrix.ty};
  // Slot 0 is "no style"; the rest are set when their tables are read.
  fillInside_[0] = nullptr;
  lineInside_[0] = LineSlot{};
}

// Frees only tables that outgrew the inside arrays. The fills they point to stay in the caller's
// list.
ShapeReader::~ShapeReader() {
  if (fills_ != fillInside_) PlayerFree(fills_);
  if (lines_ != lineInside_) PlayerFree(lines_);
}

// A negative count leaves that table as it is. Old entries are dropped, not copied, and when
// memory runs out the table falls back to the inside array with count 0, so lookups still find "no
// style".
bool ShapeReader::ResizeTables(int fills, int lines) {
  if (fills >= 0) {
    if (fills_ != fillInside_) PlayerFree(fills_);
    fills_ = fillInside_;
    fillCount_ = 0;
    // Slot 0 takes one place: 255 fills still fit inside, 256 need an allocated table.
    if (fills + 1 > 256) {
      auto* table = static_cast<RasterFill**>(PlayerAlloc(sizeof(RasterFill*) * (static_cast<size_t>(fills) + 1)));
      if (!table) return false;
      fills_ = table;
    }
    std::fill(fills_, fills_ + fills + 1, nullptr);
    fillCount_ = fills;
  }
  if (lines >= 0) {
    if (lines_ != lineInside_) PlayerFree(lines_);
    lines_ = lineInside_;
    lineCount_ = 0;
    if (lines + 1 > 256) {
      auto* table = static_cast<LineSlot*>(PlayerAlloc(sizeof(LineSlot) * (static_cast<size_t>(lines) + 1)));
      if (!table) return false;
      lines_ = table;
    }
    std::fill(lines_, lines_ + lines + 1, LineSlot{});
    lineCount_ = lines;
  }
  return true;
}

RasterFill* ShapeReader::NewFill(int order) {
  // Orders above 16 bits would reach into the object's own stacking bits.
  if (order > kMaxStyleOrder) return nullptr;
  RasterFill* fill = resources_.AllocFill();
  if (!fill) return nullptr;
  fill->rasterizer = &resources_.Raster();
  fill->order = static_cast<uint32_t>(order);
  // The fill is linked before its style is read, so a build that stops halfway still leaves it in
  // the list for its owner to free.
  fill->next = *fillList_;
  *fillList_ = fill;
  return fill;
}

// Indexes come straight from the shape's bits, so one past the table counts as no style.
RasterFill* ShapeReader::FillAt(uint32_t index) const {
  return index <= static_cast<uint32_t>(fillCount_) ? fills_[index] : nullptr;
}

ShapeReader::LineSlot ShapeReader::LineAt(uint32_t index) const {
  return index <= static_cast<uint32_t>(lineCount_) ? lines_[index] : LineSlot{};
}

// The colour transform comes before premultiplying, and transparency is judged from the result,
// since the transform can change the alpha.
void ShapeReader::ReadSolid(RasterFill& fill, SplitColor colour) {
  fill.kind = kFillSolid;
  fill.color = Premultiply(ApplyCxform(cxform, colour));
  fill.transparent = fill.color.alpha < 255;
}

void ShapeReader::ReadGradient(RasterFill& fill, bool morph) {
  fill.kind = kFillGradient;
  if (morph) {
    FixedMatrix start = reader_.ReadMatrix();
    FixedMatrix end = reader_.ReadMatrix();
    fill.styleMatrix = MatrixLerp(start, end, ratio);
  } else {
    fill.styleMatrix = reader_.ReadMatrix();
  }
  int count = reader_.ReadU8();
  fill.pointCount = 0;
  for (int i = 0; i < count; ++i) {
    GradientPoint point;
    if (morph) {
      uint8_t r1 = reader_.ReadU8();
      PackedColor c1 = reader_.ReadColor(true);
      uint8_t r2 = reader_.ReadU8();
      PackedColor c2 = reader_.ReadColor(true);
      point.ratio = static_cast<uint8_t>(std::clamp(Lerp(r1, r2, ratio), 0, 255));
      point.color = PackedColorLerp(c1, c2, ratio);
      // One end below full alpha is enough, so a blend between the ends is never painted as an
      // opaque span.
      if ((c1 >> 24) != 255 || (c2 >> 24) != 255) fill.transparent = 1;
    } else {
      point.ratio = reader_.ReadU8();
      point.color = reader_.ReadColor(hasAlpha);
      if ((point.color >> 24) != 255) fill.transparent = 1;
    }
    // Every point is read to keep the reader in step; the first 8 are kept.
    if (fill.pointCount < kMaxGradientPoints) fill.points[fill.pointCount++] = point;
  }
  // A gradient takes the colour transform into its points here; a bitmap fill carries it along in
  // the fill instead.
  if (cxform.flags) {
    for (int i = 0; i < fill.pointCount; ++i) fill.points[i].color = ApplyCxformToMovieColor(cxform, fill.points[i].color);
    if (CxformCanLowerAlpha(cxform)) fill.transparent = 1;
  }
}

void ShapeReader::ReadBitmapFill(RasterFill& fill, bool morph) {
  uint16_t id = reader_.ReadU16();
  FixedMatrix start = reader_.ReadMatrix();
  if (morph) reader_.ReadMatrix();  // a morph's bitmap keeps its start matrix
  fill.styleMatrix = start;
  fill.color = SplitColor{0, 0, 255, 255};  // opaque red until a bitmap shows
  fill.transparent = 0;
  fill.kind = kFillSolid;
  CharacterEntry* entry = movie_ ? movie_->FindCharacter(id) : nullptr;
  // An unknown id, or one that names something other than a bitmap, leaves the solid red in place.
  if (entry && entry->type == CharacterType::Bitmap) {
    DecodeBitmap(*movie_, *entry);
    fill.kind = kFillBitmap;
    // The fill keeps its bitmap alive while it is cached (a FreeCharacter may come first).
    CharacterDictionary::Retain(entry);
    fill.bitmap = entry;
    fill.cxform = cxform;
  }
}

// A count byte of 255 means that a 16-bit count follows. The result is capped by the bytes left:
// 300 line styles claimed with 50 bytes remaining give 50 / 5 = 10.
int ShapeReader::ReadStyleCount(int32_t minStyleBytes) {
  int count = reader_.ReadU8();
  if (count == 255) count = reader_.ReadU16();
  return std::min(count, reader_.Remaining() / minStyleBytes);
}

bool ShapeReader::ReadStyleArrays(bool morph) {
  int count = ReadStyleCount(morph ? kMinMorphFillStyleBytes : kMinFillStyleBytes);
  if (!ResizeTables(count, -1)) return false;
  // A morph reads each value twice (start, end) and takes them at the ratio.
  auto colour = [&] {
    if (!morph) return reader_.ReadColorSplit(hasAlpha);
    // Morph colours are read with alpha whatever hasAlpha says. The two declarators run left to
    // right, which keeps start before end.
    SplitColor start = reader_.ReadColorSplit(true), end = reader_.ReadColorSplit(true);
    return SplitColorLerp(start, end, ratio);
  };
  for (int i = 1; i <= count; ++i) {
    RasterFill* fill = NewFill(i + styleBase_);
    if (!fill) return false;
    fills_[i] = fill;
    uint8_t type = reader_.ReadU8();
    fill->style = type;
    // The gradient bit is tested first, so 0x12 is a gradient and 0x41 a bitmap; a type with
    // neither bit is read as a solid.
    if (type & 0x10) ReadGradient(*fill, morph);
    else if (type & 0x40) ReadBitmapFill(*fill, morph);
    else ReadSolid(*fill, colour());
    SetupFill(*fill);
  }
  int lines = ReadStyleCount(morph ? kMinMorphLineStyleBytes : kMinLineStyleBytes);
  if (!ResizeTables(-1, lines)) return false;
  for (int i = 1; i <= lines; ++i) {
    RasterFill* fill = NewFill(i + count + styleBase_);
    if (!fill) return false;
    lines_[i].fill = fill;
    int32_t width = reader_.ReadU16();
    if (morph) width = Lerp(width, reader_.ReadU16(), ratio);
    // Widths are kept in device units, because the stroker is given segments that are already
    // transformed.
    lines_[i].width = MatrixScaleWidth(matrix_, width);
    ReadSolid(*fill, colour());
    SetupFill(*fill);
  }
  return true;
}

bool ShapeReader::ReadStyles() {
  if (!ReadStyleArrays(false)) return false;
  // The index widths start on a fresh byte after the tables, and they hold until the next tables
  // are read.
  reader_.AlignBits();
  numFillBits_ = static_cast<int>(reader_.ReadBits(4));
  numLineBits_ = static_cast<int>(reader_.ReadBits(4));
  return true;
}

bool ShapeReader::ReadMorphStyles() { return ReadStyleArrays(true); }

FixedMatrix ShapeReader::PixelMatrix(int shift) const {
  FixedMatrix m = matrix_;
  if (!resources_.Raster().Antialiased()) return WithShiftedTranslation(m, shift);
  // Fills are sampled per whole pixel while edges are in quarter pixels: the
  // translation keeps its quarters in the shifted bits.
  m.a = FixedMul(m.a, kFixedOne / 4);
  m.b = FixedMul(m.b, kFixedOne / 4);
  m.c = FixedMul(m.c, kFixedOne / 4);
  m.d = FixedMul(m.d, kFixedOne / 4);
  // Two bits less of shift divide the translation by four without losing its quarters: 41 quarter
  // pixels at shift 8 become 41 * 64 = 2624, which is 10.25 * 256.
  return WithShiftedTranslation(m, shift - 2);
}

void ShapeReader::SetupFill(RasterFill& fill) {
  Rasterizer& raster = resources_.Raster();
  // Without a target there is no format to prepare for; the fill stays unprepared, and
  // Rasterizer::Visible skips it.
  if (!raster.HasTarget()) return;
  if (fill.kind == kFillGradient) {
    // The style matrix leads from the fill to the shape and PixelMatrix on to pixels, so the
    // inverse finds the place in the fill for a pixel. Both translations need the same shift, or
    // they would be added in different units.
    fill.sampling = MatrixInvert(MatrixConcat(WithShiftedTranslation(fill.styleMatrix, 8), PixelMatrix(8)));
  } else if (fill.kind == kFillBitmap) {
    fill.sampling = MatrixInvert(MatrixConcat(WithShiftedTranslation(fill.styleMatrix, 16), PixelMatrix(16)));
    if (CxformCanLowerAlpha(fill.cxform)) fill.transparent = 1;
  }
  raster.PrepareFill(fill);
}

// Every fill index then leads to one shared clip fill, and lines add nothing to a mask. The fill
// is made once and used again when NewStyles replaces the tables, so the mask keeps a single fill
// to link to.
void ShapeReader::UseClipFill() {
  if (!clipFill) {
    clipFill = NewFill(0);
    if (!clipFill) return;
    clipFill->kind = kFillClip;
    clipFill->transparent = 1;
    resources_.Raster().PrepareFill(*clipFill);
  }
  for (int i = 1; i <= fillCount_; ++i) fills_[i] = clipFill;
  for (int i = 1; i <= lineCount_; ++i) lines_[i].fill = nullptr;
}

// Serves shapes without style tables of their own: index 1 finds the given fill and no index finds
// a line. Both tables fit inside, so the resize cannot fail.
void ShapeReader::UseGlyphFill(RasterFill* fill) {
  ResizeTables(1, 0);
  fills_[1] = fill;
}

// Returns 0 for an edge, 128 at the end, or else the style-change flags, which are five bits and
// so at most 31. The segment is written only when the result is 0.
int ShapeReader::ReadShapeRecord(CurveSegment& segment) {
  if (reader_.ReadBits(1)) {
    FixedPoint anchor0 = devicePen_;
    bool straight = reader_.ReadBits(1);
    int n = static_cast<int>(reader_.ReadBits(4)) + 2;
    if (straight) {
      int32_t dx = 0, dy = 0;
      if (reader_.ReadBits(1)) {
        dx = reader_.ReadSignedBits(n);
        dy = reader_.ReadSignedBits(n);
      } else if (reader_.ReadBits(1)) {
        dy = reader_.ReadSignedBits(n);
      } else {
        dx = reader_.ReadSignedBits(n);
      }
      // The deltas add up in shape units and each sum is transformed afresh, so rounding in the
      // matrix does not build up along the outline.
      pen_ = {WrapAdd(pen_.x, dx), WrapAdd(pen_.y, dy)};
      FixedPoint anchor1 = MatrixTransformPoint(matrix_, pen_);
      // A line gets its midpoint as control point, so BuildMorphEdges can blend it with a curve.
      segment = {anchor0, PointMidpoint(anchor0, anchor1), anchor1, 1};
    } else {
      int32_t cdx = reader_.ReadSignedBits(n), cdy = reader_.ReadSignedBits(n);
      pen_ = {WrapAdd(pen_.x, cdx), WrapAdd(pen_.y, cdy)};
      controlPen_ = pen_;
      FixedPoint control = MatrixTransformPoint(matrix_, pen_);
      int32_t adx = reader_.ReadSignedBits(n), ady = reader_.ReadSignedBits(n);
      pen_ = {WrapAdd(pen_.x, adx), WrapAdd(pen_.y, ady)};
      segment = {anchor0, control, MatrixTransformPoint(matrix_, pen_), 0};
    }
    devicePen_ = segment.anchor1;
    lastLine_ = straight;
    return 0;
  }
  int flags = static_cast<int>(reader_.ReadBits(5));
  if (flags == 0) return 128;
  if (flags & 1) {
    int n = static_cast<int>(reader_.ReadBits(5));
    int32_t x = reader_.ReadSignedBits(n);
    int32_t y = reader_.ReadSignedBits(n);
    // A move gives a position from the shape's origin, unlike the edges, which are relative to the
    // pen.
    pen_ = {x, y};
    devicePen_ = MatrixTransformPoint(matrix_, pen_);
  }
  // Indexes are read at the current widths but looked up only after this method returns. In a
  // record that also brings new styles they therefore name entries of the new tables.
  if (flags & 2) fillStyle0_ = reader_.ReadBits(numFillBits_);
  if (flags & 4) fillStyle1_ = reader_.ReadBits(numFillBits_);
  if (flags & 8) lineStyle_ = reader_.ReadBits(numLineBits_);
  if (flags & 16) {
    // The end edges of a morph carry no styles: new ones there end that shape.
    if (endShape_) return 128;
    // The place is noted before the styles are read, so that ReplayRecord can send the reader back
    // to it. Bit count 3 with buffer 0x05 packs to 0x0305.
    stylesAt_ = reader_.pos;
    stylesBits_ = static_cast<uint16_t>(reader_.bitCount << 8 | reader_.bitBuffer);
    if (!NewStyles()) return 128;
  }
  return flags;
}

bool ShapeReader::NewStyles() {
  // Must come before the tables are replaced, while the counts are still the old ones: after three
  // fills and two lines the next style gets order 6.
  styleBase_ += fillCount_ + lineCount_;
  stylesFailed_ = !ReadStyles();
  if (stylesFailed_) return false;
  if (clipMask) UseClipFill();
  return true;
}

// Relies on the pens and lastLine_ as ReadShapeRecord just left them, so it has to follow each
// read directly. Positions are kept in shape units, which lets a replay use another matrix.
void ShapeReader::RecordLast(ShapeRecordRecorder& recorder, int flags) {
  ShapeRecord r;
  if (flags == 0) {
    r.kind = lastLine_ ? kRecordLine : kRecordCurve;
    if (lastLine_) {
      r.v[0] = pen_.x;
      r.v[1] = pen_.y;
    } else {
      r.v[0] = controlPen_.x;
      r.v[1] = controlPen_.y;
      r.v[2] = pen_.x;
      r.v[3] = pen_.y;
    }
    recorder.Add(r);
    return;
  }
  if (flags == 128) {
    // New styles that could not be read end this reading only.
    if (stylesFailed_) {
      recorder.Abandon();
      return;
    }
    // Replay has no length to go by; this closing record, which ReplayRecord answers with 128, is
    // what stops it.
    recorder.Add(r);
    recorder.Keep();
    return;
  }
  r.kind = kRecordStyle;
  r.flags = static_cast<uint8_t>(flags);
  r.v[0] = pen_.x;
  r.v[1] = pen_.y;
  r.v[2] = static_cast<int32_t>(fillStyle0_);
  r.v[3] = static_cast<int32_t>(fillStyle1_);
  recorder.Add(r);
  // A style change fills two records. They must stay next to each other, since ReplayRecord takes
  // the second without looking at its kind.
  ShapeRecord more;
  more.kind = kRecordStyleMore;
  more.bits = stylesBits_;
  more.v[0] = static_cast<int32_t>(lineStyle_);
  more.v[1] = stylesAt_;
  recorder.Add(more);
}

// Leaves the pens, style indexes and return value as ReadShapeRecord would, so WalkRecords works
// the same with either. A style change moves `at` on by two records.
int ShapeReader::ReplayRecord(const ShapeRecord*& at, CurveSegment& segment) {
  const ShapeRecord& r = *at++;
  switch (r.kind) {
    case kRecordLine: {
      FixedPoint anchor0 = devicePen_;
      pen_ = {r.v[0], r.v[1]};
      FixedPoint anchor1 = MatrixTransformPoint(matrix_, pen_);
      segment = {anchor0, PointMidpoint(anchor0, anchor1), anchor1, 1};
      devicePen_ = anchor1;
      return 0;
    }
    case kRecordCurve: {
      FixedPoint anchor0 = devicePen_;
      FixedPoint control = MatrixTransformPoint(matrix_, {r.v[0], r.v[1]});
      pen_ = {r.v[2], r.v[3]};
      segment = {anchor0, control, MatrixTransformPoint(matrix_, pen_), 0};
      devicePen_ = segment.anchor1;
      return 0;
    }
    case kRecordStyle: {
      const ShapeRecord& more = *at++;
      const int flags = r.flags;
      pen_ = {r.v[0], r.v[1]};
      if (flags & 1) devicePen_ = MatrixTransformPoint(matrix_, pen_);
      fillStyle0_ = static_cast<uint32_t>(r.v[2]);
      fillStyle1_ = static_cast<uint32_t>(r.v[3]);
      lineStyle_ = static_cast<uint32_t>(more.v[0]);
      if (flags & 16) {
        // Styles are not kept in the records, as they depend on this build's matrix and colour
        // transform; the reader goes back to the saved bit and reads them again.
        reader_.pos = more.v[1];
        reader_.bitCount = more.bits >> 8;
        reader_.bitBuffer = more.bits & 0xFF;
        if (!NewStyles()) return 128;
      }
      return flags;
    }
    default:
      return 128;
  }
}

bool ShapeReader::BeginBuild(const FixedRect* deviceBounds, EdgeStroker& stroker) {
  // Null or empty bounds count as near. An xmax of 32000 is still near, 32001 is far, and the
  // builder and the stroker must be told the same.
  bool far = deviceBounds && !RectIsEmpty(*deviceBounds) &&
             (deviceBounds->xmin < -kFar || deviceBounds->xmax > kFar || deviceBounds->ymin < -kFar ||
              deviceBounds->ymax > kFar);
  builder_.far = far;
  stroker.SetFar(far);
  stroker.antialias = resources_.Raster().Antialiased();
  return true;
}

void ShapeReader::ApplyFills(bool morph) {
  RasterFill* f0 = FillAt(fillStyle0_);
  RasterFill* f1 = FillAt(fillStyle1_);
  if (morph && f1 == f0) f1 = nullptr;
  // A single fill always ends up in fill0, because the callers test only fill0 to know whether
  // edges are to be added.
  if (!f0 && f1) {
    f0 = f1;
    f1 = nullptr;
  }
  builder_.fill0 = f0;
  builder_.fill1 = f1;
  builder_.rule = f1 ? kRuleTwoSided : winding ? kRuleWinding : kRuleOneSided;
}

template <typename NextRecord>
void ShapeReader::WalkRecords(EdgeStroker& stroker, NextRecord next) {
  builder_.fill0 = builder_.fill1 = nullptr;
  bool filling = false;
  CurveSegment segment;
  for (;;) {
    int flags = next(segment);
    if (flags == 128) break;
    if (flags == 0) {
      if (filling) builder_.Add(segment);
      if (stroker.Active()) stroker.AddSegment(segment);
      continue;
    }
    if (flags & 6) {
      ApplyFills(false);
      filling = builder_.fill0 != nullptr;
    }
    // A move breaks the stroke just as a new line style does, and the style in force then starts
    // again from the new position.
    if (flags & 9) {
      stroker.EndStroke();
      LineSlot line = LineAt(lineStyle_);
      if (line.fill) stroker.BeginStroke(line.width, line.fill);
    }
  }
  stroker.EndStroke();
}

void ShapeReader::BuildEdges(bool hasStyles, const FixedRect* deviceBounds, CharacterEntry* shape) {
  EdgeStroker stroker(resources_, edgeList_);
  BeginBuild(deviceBounds, stroker);
  if (hasStyles) {
    if (!ReadStyles()) return;
    if (clipMask) UseClipFill();
  } else {
    reader_.AlignBits();
    numFillBits_ = static_cast<int>(reader_.ReadBits(4));
    numLineBits_ = static_cast<int>(reader_.ReadBits(4));
  }
  // The styles above are read even when records are kept, since the records hold only their
  // indexes.
  if (const ShapeRecords* kept = shape ? shape->shapeRecords : nullptr) {
    const ShapeRecord* at = kept->Records();
    WalkRecords(stroker, [&](CurveSegment& s) { return ReplayRecord(at, s); });
    return;
  }
  ShapeRecordRecorder recorder(shape);
  if (!recorder.Recording()) {
    WalkRecords(stroker, [this](CurveSegment& s) { return ReadShapeRecord(s); });
    return;
  }
  WalkRecords(stroker, [&](CurveSegment& s) {
    int flags = ReadShapeRecord(s);
    RecordLast(recorder, flags);
    return flags;
  });
}

void ShapeReader::BuildMorphEdges(const FixedRect* deviceBounds) {
  EdgeStroker stroker(resources_, edgeList_);
  BeginBuild(deviceBounds, stroker);
  int32_t offset = reader_.ReadU32();
  int32_t endStart = reader_.pos;
  // The offset counts from the byte after itself: 100 stored at bytes 20 to 23 leads to 124. The
  // sum is 64 bits wide so a huge offset cannot wrap, and it is cut to the tag's end below.
  int64_t endAt = int64_t{endStart} + static_cast<uint32_t>(offset);
  MovieSpan data{reader_.data, reader_.tagEnd};
  ShapeReader end(resources_, movie_, data, static_cast<int32_t>(std::min<int64_t>(endAt, reader_.tagEnd)), matrix_,
                  fillList_, edgeList_);
  end.endShape_ = true;
  end.reader_.AlignBits();
  end.numFillBits_ = static_cast<int>(end.reader_.ReadBits(4));
  end.numLineBits_ = static_cast<int>(end.reader_.ReadBits(4));
  if (!ReadMorphStyles()) return;
  if (clipMask) UseClipFill();
  reader_.AlignBits();
  numFillBits_ = static_cast<int>(reader_.ReadBits(4));
  numLineBits_ = static_cast<int>(reader_.ReadBits(4));
  builder_.fill0 = builder_.fill1 = nullptr;
  bool filling = false;
  bool endDone = false;
  CurveSegment segment, endSegment;
  bool haveEnd = false;
  for (;;) {
    int flags = ReadShapeRecord(segment);
    if (flags == 128) break;
    if (flags != 0) {
      if (flags & 9) {
        stroker.EndStroke();
        LineSlot line = LineAt(lineStyle_);
        // A line whose blended width comes to zero starts no stroke in a morph.
        if (line.fill && line.width > 0) stroker.BeginStroke(line.width, line.fill);
      }
      if (flags & 6) {
        ApplyFills(true);
        filling = builder_.fill0 != nullptr;
      }
      continue;
    }
    // The matching end edge, passing one style change (its move) of the end shape;
    // an end shape that runs out reuses its last edge.
    if (!endDone) {
      CurveSegment next;
      int endFlags = end.ReadShapeRecord(next);
      // Two style changes in a row finish the end shape just as its end record does.
      if (endFlags != 0 && endFlags != 128) endFlags = end.ReadShapeRecord(next);
      if (endFlags == 0) {
        endSegment = next;
        haveEnd = true;
      } else {
        endDone = true;
      }
    }
    CurveSegment drawn = segment;
    // If the end shape gave no edge at all, the start edges are drawn unblended.
    if (haveEnd) {
      auto at = [this](FixedPoint a, FixedPoint b) {
        // At half ratio, 100 and 300 give 100 + 0.5 * 200 = 200.
        return FixedPoint{WrapAdd(a.x, FixedMul(ratio, WrapSub(b.x, a.x))), WrapAdd(a.y, FixedMul(ratio, WrapSub(b.y, a.y)))};
      };
      drawn.anchor0 = at(segment.anchor0, endSegment.anchor0);
      drawn.control = at(segment.control, endSegment.control);
      drawn.anchor1 = at(segment.anchor1, endSegment.anchor1);
      // One curved side makes the blended edge a curve.
      drawn.isLine = segment.isLine && endSegment.isLine;
    }
    if (filling) builder_.Add(drawn);
    if (stroker.Active()) stroker.AddSegment(drawn);
  }
  stroker.EndStroke();
}

}  // namespace vimbo
