/*
 * Writes SWF tags into a growing byte buffer and wraps them as a movie. Most helpers build a body
 * in their own BitWriter and pass it to Tag, which puts the header in front and appends both to
 * bytes_; each returns the stream so that calls can be chained. Tags come out in call order, and
 * no End is added for the caller, so a main stream or sprite body needs its own End call.
 * BuildMovie then puts the file header before the finished bytes.
 */
#include "tools/swf/swf_tag_stream.h"

#include <algorithm>

namespace swf {
namespace {

// Style counts and colours are whole bytes; from the fill and line bit counts on, the data is a
// run of bits with no padding until the final Align.
void ShapeBody(BitWriter& w, const ShapeSpec& s, bool withAlpha) {
  // One solid fill, no lines, a closed rectangle of straight edges.
  w.U8(1);
  w.U8(0x00);
  w.U8((s.rgb >> 16) & 0xFF);
  w.U8((s.rgb >> 8) & 0xFF);
  w.U8(s.rgb & 0xFF);
  // The alpha byte belongs to DefineShape3 alone, so `withAlpha` must agree with the tag code
  // chosen by the caller.
  if (withAlpha) w.U8(255);
  w.U8(0);                        // line styles
  w.Bits(1, 4);                   // fill bits
  w.Bits(0, 4);                   // line bits
  w.Bits(0b000101, 6);            // style change: fill style 1 and move to
  // Both coordinates share one width field, so the wider of the two decides.
  int n = std::max(BitWriter::SignedWidth(s.xmin), BitWriter::SignedWidth(s.ymin));
  w.Bits(n, 5);
  w.SignedBits(s.xmin, n);
  w.SignedBits(s.ymin, n);
  w.Bits(1, 1);                   // fill style 1 = 1
  // Right, down, left, up: the four steps add up to zero, which closes the outline. The default
  // spec gives (200,0), (0,200), (-200,0), (0,-200).
  int32_t edges[4][2] = {{s.xmax - s.xmin, 0}, {0, s.ymax - s.ymin}, {s.xmin - s.xmax, 0}, {0, s.ymin - s.ymax}};
  for (auto& e : edges) {
    // The width is stored less 2, hence the minimum of 2; a delta that needs 9 bits stores 7. Four
    // bits allow widths from 2 to 17.
    int bits = std::max({BitWriter::SignedWidth(e[0]), BitWriter::SignedWidth(e[1]), 2});
    w.Bits(1, 1);                 // edge
    w.Bits(1, 1);                 // straight
    w.Bits(bits - 2, 4);
    w.Bits(1, 1);                 // general line
    w.SignedBits(e[0], bits);
    w.SignedBits(e[1], bits);
  }
  w.Bits(0, 6);                   // end of shape
  w.Align();
}

}  // namespace

TagStream& TagStream::Tag(int code, const std::vector<uint8_t>& body, bool longForm) {
  BitWriter w;
  // The short form has six bits for the length, and 0x3F there announces a 32-bit length instead,
  // so a 63-byte body must already use the long form. Code 9 with 3 bytes gives the short header
  // 0x0243.
  if (body.size() >= 0x3F || longForm || longHeaders_) {
    w.U16((code << 6) | 0x3F);
    w.U32(static_cast<uint32_t>(body.size()));
  } else {
    w.U16((code << 6) | static_cast<uint32_t>(body.size()));
  }
  w.Bytes(body);
  auto b = w.Take();
  bytes_.insert(bytes_.end(), b.begin(), b.end());
  return *this;
}

// Uses the long form whatever the size, since six bits could not hold any given length. `length`
// is written unchanged and not compared with the body.
TagStream& TagStream::TagWithLength(int code, uint32_t length, const std::vector<uint8_t>& body) {
  BitWriter w;
  w.U16((code << 6) | 0x3F);
  w.U32(length);
  w.Bytes(body);
  auto b = w.Take();
  bytes_.insert(bytes_.end(), b.begin(), b.end());
  return *this;
}

// Two zero bytes, or six bytes when the stream is set to long headers.
TagStream& TagStream::End() { return Tag(0, {}); }

TagStream& TagStream::ShowFrame(int count) {
  for (int i = 0; i < count; ++i) Tag(1, {});
  return *this;
}

TagStream& TagStream::SetBackgroundColor(uint32_t rgb) {
  return Tag(9, {static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8), static_cast<uint8_t>(rgb)});
}

TagStream& TagStream::DefineShape(uint16_t id, const ShapeSpec& s) {
  BitWriter w;
  w.U16(id);
  w.Rect(s.xmin, s.xmax, s.ymin, s.ymax);
  ShapeBody(w, s, s.version == 3);
  // Any version other than 2 or 3 is written as the first DefineShape.
  int code = s.version == 3 ? 32 : s.version == 2 ? 22 : 2;
  return Tag(code, w.Take());
}

// Of the two specs only the bounds go into the body, start before end.
TagStream& TagStream::DefineMorphShape(uint16_t id, const ShapeSpec& a, const ShapeSpec& b) {
  BitWriter w;
  w.U16(id);
  w.Rect(a.xmin, a.xmax, a.ymin, a.ymax);
  w.Rect(b.xmin, b.xmax, b.ymin, b.ymax);
  w.U32(0);  // offset to the end edges (the player does not draw them yet)
  return Tag(46, w.Take());
}

TagStream& TagStream::DefineText(uint16_t id, int32_t xmin, int32_t xmax, int32_t ymin, int32_t ymax) {
  BitWriter w;
  w.U16(id);
  w.Rect(xmin, xmax, ymin, ymax);
  w.WriteMatrix(Matrix{});
  // Zero bit widths are enough because no glyph entry follows.
  w.U8(0);  // glyph bits
  w.U8(0);  // advance bits
  w.U8(0);  // no records
  return Tag(11, w.Take());
}

TagStream& TagStream::DefineSound(uint16_t id, uint8_t format, uint32_t samples, const std::vector<uint8_t>& data) {
  BitWriter w;
  w.U16(id);
  w.U8(format);
  w.U32(samples);
  // The upper four bits of `format` name the compression. In SWF 2 is MP3, whose data begins with
  // a 16-bit count of samples to skip, here none.
  if ((format & 0xF0) == 0x20) w.U16(0);
  w.Bytes(data);
  return Tag(14, w.Take());
}

TagStream& TagStream::DefineButton(uint16_t id, const std::vector<ButtonRecord>& records, bool version2) {
  BitWriter w;
  w.U16(id);
  if (version2) {
    w.U8(0);   // flags
    w.U16(0);  // no actions follow
  }
  for (const auto& r : records) {
    w.U8(r.states);
    w.U16(r.id);
    w.U16(r.depth);
    w.WriteMatrix(r.matrix);
    if (version2) w.WriteCxform(Cxform{}, true);
  }
  // A zero in place of the next record's state byte ends the list, so a record needs at least one
  // state set.
  w.U8(0);
  if (!version2) w.U8(0);  // empty action list
  return Tag(version2 ? 34 : 7, w.Take());
}

// The transforms name no record, so they must be in the same order as the button's records.
TagStream& TagStream::DefineButtonCxform(uint16_t id, const std::vector<Cxform>& cxforms) {
  BitWriter w;
  w.U16(id);
  for (const auto& x : cxforms) w.WriteCxform(x, false);
  return Tag(23, w.Take());
}

TagStream& TagStream::DefineSprite(uint16_t id, uint16_t frameCount, const TagStream& body) {
  BitWriter w;
  w.U16(id);
  w.U16(frameCount);
  // The body's bytes are copied as they are now; tags added to `body` later do not reach this
  // sprite.
  w.Bytes(body.bytes());
  return Tag(39, w.Take(), true);
}

TagStream& TagStream::PlaceObject(uint16_t id, uint16_t depth, const Matrix& matrix) {
  BitWriter w;
  w.U16(id);
  w.U16(depth);
  w.WriteMatrix(matrix);
  return Tag(4, w.Take());
}

// `shapeBody` is written as it stands, so the id in its first two bytes must equal `id` for the
// placement to find it.
TagStream& TagStream::DefineAndPlace(uint16_t id, const std::vector<uint8_t>& shapeBody) {
  Tag(2, shapeBody);
  PlaceSpec place;
  place.id = id;
  place.depth = id;
  return PlaceObject2(place);
}

TagStream& TagStream::PlaceObject2(const PlaceSpec& p) {
  BitWriter w;
  // Each flag announces a field below, and the fields must follow in this fixed order. Negative
  // values mean absent, so 0 is a real ratio or clip depth. A placement with just an id has flags
  // 0x02; a move with a matrix and no id has 0x05.
  uint8_t flags = (p.move ? 0x01 : 0) | (p.id >= 0 ? 0x02 : 0) | (p.hasMatrix ? 0x04 : 0) | (p.hasCxform ? 0x08 : 0) |
                  (p.ratio >= 0 ? 0x10 : 0) | (p.hasName ? 0x20 : 0) | (p.clipDepth >= 0 ? 0x40 : 0);
  w.U8(flags);
  w.U16(p.depth);
  if (p.id >= 0) w.U16(p.id);
  if (p.hasMatrix) w.WriteMatrix(p.matrix);
  if (p.hasCxform) w.WriteCxform(p.cxform, true);
  if (p.ratio >= 0) w.U16(p.ratio);
  if (p.hasName) w.String(p.name);
  if (p.clipDepth >= 0) w.U16(p.clipDepth);
  return Tag(26, w.Take());
}

TagStream& TagStream::RemoveObject(uint16_t id, uint16_t depth) {
  BitWriter w;
  w.U16(id);
  w.U16(depth);
  return Tag(5, w.Take());
}

TagStream& TagStream::RemoveObject2(uint16_t depth) {
  BitWriter w;
  w.U16(depth);
  return Tag(28, w.Take());
}

TagStream& TagStream::FreeCharacter(uint16_t id) {
  BitWriter w;
  w.U16(id);
  return Tag(3, w.Take());
}

TagStream& TagStream::FrameLabel(const std::string& label) {
  BitWriter w;
  w.String(label);
  return Tag(43, w.Take());
}

TagStream& TagStream::DoAction(const std::vector<uint8_t>& actions) { return Tag(12, actions); }

TagStream& TagStream::StartSound(uint16_t id) {
  BitWriter w;
  w.U16(id);
  w.U8(0);
  return Tag(15, w.Take());
}

// The code is not checked; `data` must already have the layout that tag expects after the id.
TagStream& TagStream::DefineBits(int code, uint16_t id, const std::vector<uint8_t>& data) {
  BitWriter w;
  w.U16(id);
  w.Bytes(data);
  return Tag(code, w.Take());
}

TagStream& TagStream::JpegTables(const std::vector<uint8_t>& data) { return Tag(8, data); }

TagStream& TagStream::DefineFont(uint16_t id, int glyphs, bool version2) {
  BitWriter w;
  w.U16(id);
  if (version2) {
    w.U8(0);  // flags: 2-byte offsets
    w.U8(0);  // language
    w.U8(4);
    w.Bytes("Font", 4);
    w.U16(glyphs);
  }
  // Offset table, then one empty outline (no fill bits, end record) per glyph.
  int tableSize = 2 * glyphs;
  // Offsets count from the start of the table: three glyphs make a 6-byte table with offsets 6, 7
  // and 8, one byte per outline. Being 16 bits wide, they reach at most 21845 glyphs.
  for (int i = 0; i < glyphs; ++i) w.U16(tableSize + i);
  for (int i = 0; i < glyphs; ++i) w.U8(0);
  return Tag(version2 ? 48 : 10, w.Take());
}

TagStream& TagStream::DefineFontInfo(uint16_t id, const std::string& name) {
  BitWriter w;
  w.U16(id);
  // The length is a single byte, so a name has to stay within 255 bytes.
  w.U8(static_cast<uint32_t>(name.size()));
  w.Bytes(name.data(), name.size());
  w.U8(0);
  return Tag(13, w.Take());
}

TagStream& TagStream::DefineText2(uint16_t id, int32_t xmin, int32_t xmax, int32_t ymin, int32_t ymax) {
  BitWriter w;
  w.U16(id);
  w.Rect(xmin, xmax, ymin, ymax);
  w.WriteMatrix(Matrix{});
  w.U8(0);
  w.U8(0);
  w.U8(0);
  return Tag(33, w.Take());
}

TagStream& TagStream::DefineButtonSound(uint16_t id) {
  BitWriter w;
  w.U16(id);
  for (int i = 0; i < 4; ++i) w.U16(0);  // no sound for any state
  return Tag(17, w.Take());
}

TagStream& TagStream::SoundStreamHead(bool version2, uint8_t format, uint16_t samplesPerBlock) {
  BitWriter w;
  // The same format byte serves as the playback format and the stream format.
  w.U8(format);
  w.U8(format);
  w.U16(samplesPerBlock);
  if ((format & 0xF0) == 0x20) w.U16(0);
  return Tag(version2 ? 45 : 18, w.Take());
}

TagStream& TagStream::SoundStreamBlock(const std::vector<uint8_t>& data) { return Tag(19, data, true); }

std::vector<uint8_t> BuildMovie(const MovieHeader& h, const TagStream& tags) {
  // Everything after the length field is built first, because the length has to be known before it
  // is written.
  BitWriter body;
  body.Rect(h.xmin, h.xmax, h.ymin, h.ymax);
  body.U16(h.rate88);
  body.U16(h.frameCount);
  body.Bytes(tags.bytes());
  std::vector<uint8_t> rest = body.Take();
  BitWriter out;
  std::string sig = h.signature;
  // The signature field is exactly three bytes: a longer one is cut and a shorter one padded with
  // spaces.
  sig.resize(3, ' ');
  out.Bytes(sig.data(), 3);
  out.U8(h.version);
  // The true length counts the whole file: 3 signature bytes, the version, 4 length bytes and the
  // rest, so 100 bytes of rest give 108. A declared 0 is written as 0.
  uint32_t length = h.declaredLength >= 0 ? static_cast<uint32_t>(h.declaredLength) : static_cast<uint32_t>(8 + rest.size());
  out.U32(length);
  out.Bytes(rest);
  return out.Take();
}

}  // namespace swf
