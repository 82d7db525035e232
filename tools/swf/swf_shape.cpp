/*
 * Turns shape, morph, font and text tables into the bytes of SWF tag bodies. Each body function
 * fills a BitWriter and returns its bytes; shapes, both halves of a morph and font glyphs all pass
 * through Records, which tracks the pen and turns absolute points into deltas. The bit widths
 * written ahead of the records must be the ones Records is given, or a reader loses its place.
 * Bounds are written as stored, so ComputeBounds or the caller has to set them before encoding.
 */
#include "tools/swf/swf_shape.h"

#include <algorithm>
#include <cmath>

namespace swf {
namespace {

// Red sits in the top byte and alpha in the lowest, so 0xFF8000C0 gives FF 80 00, then C0 only
// with alpha. The shifted values are not masked here; U8 is relied on to keep the low eight bits.
void Colour(BitWriter& w, uint32_t rgba, bool withAlpha) {
  w.U8(rgba >> 24);
  w.U8(rgba >> 16);
  w.U8(rgba >> 8);
  if (withAlpha) w.U8(rgba);
}

// 255 is the escape value, so a count of exactly 255 already needs the long form: 254 is one byte,
// 300 is 255 followed by a 16-bit 300.
void Count(BitWriter& w, size_t n) {
  if (n < 255) {
    w.U8(static_cast<uint32_t>(n));
  } else {
    w.U8(255);
    w.U16(static_cast<uint32_t>(n));
  }
}

// Serves both the arrays at the head of a shape and those inside a style-change record, so the two
// layouts stay identical.
void Styles(BitWriter& w, const std::vector<FillStyle>& fills, const std::vector<LineStyle>& lines, bool withAlpha) {
  Count(w, fills.size());
  for (const FillStyle& f : fills) {
    w.U8(f.TypeByte());
    if (f.kind == FillStyle::Solid) {
      Colour(w, f.rgba, withAlpha);
    } else if (f.kind == FillStyle::Bitmap) {
      w.U16(f.bitmapId);
      w.WriteMatrix(f.matrix);
    } else {
      w.WriteMatrix(f.matrix);
      w.U8(static_cast<uint32_t>(f.stops.size()));
      for (const GradientStop& s : f.stops) {
        w.U8(s.ratio);
        Colour(w, s.rgba, withAlpha);
      }
    }
  }
  Count(w, lines.size());
  for (const LineStyle& l : lines) {
    w.U16(l.width);
    Colour(w, l.rgba, withAlpha);
  }
}

void MorphStyles(BitWriter& w, const ShapeTable& s) {
  Count(w, s.fills.size());
  for (const FillStyle& f : s.fills) {
    w.U8(f.TypeByte());
    if (f.kind == FillStyle::Solid) {
      Colour(w, f.rgba, true);
      Colour(w, f.endRgba, true);
    } else if (f.kind == FillStyle::Bitmap) {
      w.U16(f.bitmapId);
      w.WriteMatrix(f.matrix);
      w.WriteMatrix(f.endMatrix);
    } else {
      w.WriteMatrix(f.matrix);
      w.WriteMatrix(f.endMatrix);
      w.U8(static_cast<uint32_t>(f.stops.size()));
      for (size_t i = 0; i < f.stops.size(); ++i) {
        // The start stops set the count. A missing end stop repeats its start stop, and surplus
        // end stops are not written.
        const GradientStop& end = i < f.endStops.size() ? f.endStops[i] : f.stops[i];
        w.U8(f.stops[i].ratio);
        Colour(w, f.stops[i].rgba, true);
        w.U8(end.ratio);
        Colour(w, end.rgba, true);
      }
    }
  }
  Count(w, s.lines.size());
  for (const LineStyle& l : s.lines) {
    w.U16(l.width);
    w.U16(l.endWidth);
    Colour(w, l.rgba, true);
    Colour(w, l.endRgba, true);
  }
}

// Style indices count from 1, with 0 for no style, so the largest index equals the count: 3 fills
// need 2 bits for 0 to 3.
int IndexBits(size_t count) { return BitWriter::UnsignedWidth(static_cast<uint32_t>(count)); }

// The style-change and edge records of a path list, then the end record.
void Records(BitWriter& w, const std::vector<ShapePath>& paths, int fillBits, int lineBits, bool withAlpha) {
  int32_t penX = 0, penY = 0;
  for (const ShapePath& p : paths) {
    uint32_t flags = 0;
    if (p.hasMove) flags |= 1;
    if (p.fill0 >= 0) flags |= 2;
    if (p.fill1 >= 0) flags |= 4;
    if (p.line >= 0) flags |= 8;
    if (p.newStyles) flags |= 16;
    // A record with no flags would be six zero bits, the same as the end record, so a path that
    // changes nothing goes straight to its edges.
    if (flags) {
      w.Bits(0, 1);
      w.Bits(flags, 5);
      if (p.hasMove) {
        int n = std::max({BitWriter::SignedWidth(p.moveX), BitWriter::SignedWidth(p.moveY), 1});
        w.Bits(n, 5);
        w.SignedBits(p.moveX, n);
        w.SignedBits(p.moveY, n);
        // Moves are stored as absolute positions, not relative to the pen, so the pen is simply
        // replaced.
        penX = p.moveX;
        penY = p.moveY;
      }
      // Indices in this record use the widths in force before any new styles it carries.
      if (p.fill0 >= 0) w.Bits(p.fill0, fillBits);
      if (p.fill1 >= 0) w.Bits(p.fill1, fillBits);
      if (p.line >= 0) w.Bits(p.line, lineBits);
      if (p.newStyles) {
        w.Align();
        Styles(w, p.fills, p.lines, withAlpha);
        // The new widths hold for the following paths, until another record replaces the styles.
        fillBits = IndexBits(p.fills.size());
        lineBits = IndexBits(p.lines.size());
        w.Bits(fillBits, 4);
        w.Bits(lineBits, 4);
      }
    }
    for (const PathEdge& e : p.edges) {
      w.Bits(1, 1);
      if (!e.curve) {
        // Deltas wrap as 32-bit values; edge fields hold at most 17 bits.
        int32_t dx = static_cast<int32_t>(int64_t{e.x} - penX), dy = static_cast<int32_t>(int64_t{e.y} - penY);
        // The 4-bit field stores the width minus 2, which gives the range 2 to 17.
        int n = std::min(17, std::max({BitWriter::SignedWidth(dx), BitWriter::SignedWidth(dy), 2}));
        w.Bits(1, 1);
        w.Bits(n - 2, 4);
        if (dx != 0 && dy != 0) {
          w.Bits(1, 1);
          w.SignedBits(dx, n);
          w.SignedBits(dy, n);
        } else {
          // A horizontal or vertical edge stores one delta, with a bit of 1 for vertical. An edge
          // of zero length takes the vertical form with a delta of 0.
          w.Bits(0, 1);
          w.Bits(dx == 0 ? 1 : 0, 1);
          w.SignedBits(dx == 0 ? dy : dx, n);
        }
      } else {
        int32_t cdx = static_cast<int32_t>(int64_t{e.cx} - penX), cdy = static_cast<int32_t>(int64_t{e.cy} - penY);
        // The end point is relative to the control point, not the pen: pen 0,0, control 100,0 and
        // end 100,100 give the deltas 100, 0, 0, 100.
        int32_t adx = static_cast<int32_t>(int64_t{e.x} - e.cx), ady = static_cast<int32_t>(int64_t{e.y} - e.cy);
        int n = std::max({BitWriter::SignedWidth(cdx), BitWriter::SignedWidth(cdy), BitWriter::SignedWidth(adx),
                          BitWriter::SignedWidth(ady), 2});
        n = std::min(n, 17);
        w.Bits(0, 1);
        w.Bits(n - 2, 4);
        w.SignedBits(cdx, n);
        w.SignedBits(cdy, n);
        w.SignedBits(adx, n);
        w.SignedBits(ady, n);
      }
      penX = e.x;
      penY = e.y;
    }
  }
  w.Bits(0, 6);
  w.Align();
}

void WriteBounds(BitWriter& w, const int32_t b[4]) { w.Rect(b[0], b[1], b[2], b[3]); }

}  // namespace

uint8_t FillStyle::TypeByte() const {
  switch (kind) {
    case Linear:
      return 0x10;
    case Radial:
      return 0x12;
    case Bitmap:
      return clipped ? 0x41 : 0x40;
    default:
      return 0x00;
  }
}

void ShapeTable::ComputeBounds() {
  // Grows the box over edge points only; moves without edges add nothing, and with no edges at all
  // the old bounds remain. Control points count because a quadratic curve stays inside the
  // triangle of its three points. With a pad of 30, an edge from 0,0 to 100,0 gives -30, 130, -30,
  // 30.
  auto fit = [](int32_t b[4], const std::vector<ShapePath>& paths, int32_t pad) {
    bool any = false;
    auto add = [&](int32_t x, int32_t y) {
      if (!any) {
        b[0] = b[1] = x;
        b[2] = b[3] = y;
        any = true;
      }
      b[0] = std::min(b[0], x - pad);
      b[1] = std::max(b[1], x + pad);
      b[2] = std::min(b[2], y - pad);
      b[3] = std::max(b[3], y + pad);
    };
    int32_t x = 0, y = 0;
    for (const ShapePath& p : paths) {
      if (p.hasMove) {
        x = p.moveX;
        y = p.moveY;
      }
      for (const PathEdge& e : p.edges) {
        add(x, y);
        if (e.curve) add(e.cx, e.cy);
        add(e.x, e.y);
        x = e.x;
        y = e.y;
      }
    }
  };
  int32_t widest = 0;
  for (const LineStyle& l : lines) widest = std::max<int32_t>(widest, std::max(l.width, l.endWidth));
  for (const ShapePath& p : paths)
    for (const LineStyle& l : p.lines) widest = std::max<int32_t>(widest, l.width);
  // The extra 20 twips add one pixel of margin beyond half the line width.
  fit(bounds, paths, widest / 2 + 20);
  if (morph) fit(endBounds, endPaths.empty() ? paths : endPaths, widest / 2 + 20);
}

std::vector<uint8_t> ShapeBody(const ShapeTable& s) {
  BitWriter w;
  w.U16(s.id);
  WriteBounds(w, s.bounds);
  bool withAlpha = s.version == 3;
  Styles(w, s.fills, s.lines, withAlpha);
  int fillBits = IndexBits(s.fills.size()), lineBits = IndexBits(s.lines.size());
  w.Bits(fillBits, 4);
  w.Bits(lineBits, 4);
  Records(w, s.paths, fillBits, lineBits, withAlpha);
  return w.Take();
}

// Styles and start edges go to buffers of their own because their combined size is written ahead
// of them.
std::vector<uint8_t> MorphShapeBody(const ShapeTable& s) {
  BitWriter styles;
  MorphStyles(styles, s);
  int fillBits = IndexBits(s.fills.size()), lineBits = IndexBits(s.lines.size());
  BitWriter start;
  start.Bits(fillBits, 4);
  start.Bits(lineBits, 4);
  Records(start, s.paths, fillBits, lineBits, true);
  BitWriter end;
  end.Bits(0, 4);
  end.Bits(0, 4);
  // Works on a copy so the table keeps its styles; the end edges declare zero index bits and may
  // carry only moves and edges.
  std::vector<ShapePath> moves = s.endPaths;
  for (ShapePath& p : moves) {
    p.fill0 = p.fill1 = p.line = -1;
    p.newStyles = false;
  }
  Records(end, moves, 0, 0, true);
  BitWriter w;
  w.U16(s.id);
  WriteBounds(w, s.bounds);
  WriteBounds(w, s.endBounds);
  const std::vector<uint8_t>& a = styles.bytes();
  const std::vector<uint8_t>& b = start.bytes();
  w.U32(static_cast<uint32_t>(a.size() + b.size()));  // from after this field to the end edges
  w.Bytes(a);
  w.Bytes(b);
  w.Bytes(end.bytes());
  return w.Take();
}

std::vector<uint8_t> FontBody(const FontTable& f) {
  std::vector<std::vector<uint8_t>> glyphs;
  for (const auto& paths : f.glyphs) {
    BitWriter g;
    // One fill bit and no line bits: a glyph path can select only fill 0 or 1.
    g.Bits(1, 4);
    g.Bits(0, 4);
    Records(g, paths, 1, 0, false);
    glyphs.push_back(g.Take());
  }
  BitWriter w;
  w.U16(f.id);
  if (f.version2) {
    w.U8(0);  // flags: narrow offsets and codes
    w.U8(0);  // language
    w.U8(4);
    w.Bytes("Test", 4);
    w.U16(static_cast<uint32_t>(glyphs.size()));
  }
  // Offsets from the start of the offset table (DefineFont2 adds the code table offset).
  size_t table = 2 * glyphs.size() + (f.version2 ? 2 : 0);
  size_t at = table;
  for (const auto& g : glyphs) {
    w.U16(static_cast<uint32_t>(at));
    at += g.size();
  }
  if (f.version2) w.U16(static_cast<uint32_t>(at));
  for (const auto& g : glyphs) w.Bytes(g);
  if (f.version2) {
    for (size_t i = 0; i < glyphs.size(); ++i) w.U8(static_cast<uint32_t>('A' + i));  // code table
  }
  return w.Take();
}

std::vector<uint8_t> TextBody(const TextTable& t) {
  // One pair of widths serves all records, so every glyph is scanned before anything is written.
  int glyphBits = 1, advanceBits = 1;
  for (const auto& r : t.records)
    for (const auto& g : r.glyphs) {
      glyphBits = std::max(glyphBits, BitWriter::UnsignedWidth(g.first));
      advanceBits = std::max(advanceBits, BitWriter::SignedWidth(g.second));
    }
  BitWriter w;
  w.U16(t.id);
  WriteBounds(w, t.bounds);
  w.WriteMatrix(t.matrix);
  w.U8(glyphBits);
  w.U8(advanceBits);
  for (const auto& r : t.records) {
    // The high bit marks a text record and keeps its first byte from being the 0 that ends the
    // list.
    uint32_t flags = 0x80;
    if (r.font >= 0) flags |= 0x08;
    if (r.hasColor) flags |= 0x04;
    if (r.hasY) flags |= 0x02;
    if (r.hasX) flags |= 0x01;
    w.U8(flags);
    if (r.font >= 0) w.U16(static_cast<uint32_t>(r.font));
    if (r.hasColor) Colour(w, r.rgba, t.version2);
    // X comes before Y although its flag is the lower bit, and the height follows both, apart from
    // the font id. The cast keeps a negative offset within 16 bits: -20 becomes 65516.
    if (r.hasX) w.U16(static_cast<uint16_t>(r.x));
    if (r.hasY) w.U16(static_cast<uint16_t>(r.y));
    if (r.font >= 0) w.U16(r.height);
    w.U8(static_cast<uint32_t>(r.glyphs.size()));
    for (const auto& g : r.glyphs) {
      w.Bits(g.first, glyphBits);
      w.SignedBits(g.second, advanceBits);
    }
    w.Align();
  }
  w.U8(0);
  return w.Take();
}

// The gradient square is 32768 units wide and scales are 16.16 fixed point. A box from 0 to 2000
// gets scale 4000 and translation 1000, so 16384 maps to 1000 + 1000 = 2000.
Matrix GradientBox(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  Matrix m;
  m.hasScale = true;
  m.scaleX = static_cast<int32_t>(std::lround((x1 - x0) / 32768.0 * 65536.0));
  m.scaleY = static_cast<int32_t>(std::lround((y1 - y0) / 32768.0 * 65536.0));
  m.translateX = (x0 + x1) / 2;
  m.translateY = (y0 + y1) / 2;
  return m;
}

}  // namespace swf
