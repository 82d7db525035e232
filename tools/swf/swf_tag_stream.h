#pragma once
// A sequence of SWF tags (a movie's main stream or a sprite's body) and the
// movie around it. Every tag the player acts on has a helper; Tag() writes any
// other, and the header can be made hostile (wrong signature, false length).

#include <cstdint>
#include <string>
#include <vector>

#include "tools/swf/swf_bit_writer.h"

namespace swf {

struct ShapeSpec {
  int32_t xmin = 0, xmax = 200, ymin = 0, ymax = 200;  // twips
  uint32_t rgb = 0xFF0000;                             // 0xRRGGBB
  int version = 1;                                     // DefineShape, 2 or 3
};

struct PlaceSpec {
  uint16_t depth = 1;
  int id = -1;  // -1: no character
  bool move = false;
  bool hasMatrix = false;
  Matrix matrix;
  bool hasCxform = false;
  Cxform cxform;
  int ratio = -1;
  std::string name;
  bool hasName = false;
  int clipDepth = -1;
};

struct ButtonRecord {
  uint8_t states = 1;  // 1 up, 2 over, 4 down, 8 hit
  uint16_t id = 0;
  uint16_t depth = 1;
  Matrix matrix;
};

class TagStream {
 public:
  // Any tag; the long header form is used when the body is 63 bytes or more,
  // when `longForm` is set, or when the stream is set to long headers.
  TagStream& Tag(int code, const std::vector<uint8_t>& body, bool longForm = false);
  // A long header announcing `length` bytes, followed by the given (possibly shorter) body.
  TagStream& TagWithLength(int code, uint32_t length, const std::vector<uint8_t>& body);
  void SetLongHeaders(bool on) { longHeaders_ = on; }

  TagStream& End();
  TagStream& ShowFrame(int count = 1);
  TagStream& SetBackgroundColor(uint32_t rgb);
  TagStream& DefineShape(uint16_t id, const ShapeSpec& shape);
  TagStream& DefineMorphShape(uint16_t id, const ShapeSpec& start, const ShapeSpec& end);
  TagStream& DefineText(uint16_t id, int32_t xmin, int32_t xmax, int32_t ymin, int32_t ymax);
  TagStream& DefineSound(uint16_t id, uint8_t format, uint32_t samples, const std::vector<uint8_t>& data);
  TagStream& DefineButton(uint16_t id, const std::vector<ButtonRecord>& records, bool version2);
  TagStream& DefineButtonCxform(uint16_t id, const std::vector<Cxform>& cxforms);
  TagStream& DefineSprite(uint16_t id, uint16_t frameCount, const TagStream& body);
  TagStream& PlaceObject(uint16_t id, uint16_t depth, const Matrix& matrix);
  TagStream& PlaceObject2(const PlaceSpec& place);
  // A DefineShape tag with a body already made (its character `id`), placed
  // at depth `id`.
  TagStream& DefineAndPlace(uint16_t id, const std::vector<uint8_t>& shapeBody);
  TagStream& RemoveObject(uint16_t id, uint16_t depth);
  TagStream& RemoveObject2(uint16_t depth);
  TagStream& FreeCharacter(uint16_t id);
  TagStream& FrameLabel(const std::string& label);
  TagStream& DoAction(const std::vector<uint8_t>& actions);
  TagStream& StartSound(uint16_t id);
  // Bitmaps: `code` is 6 (DefineBits), 20/36 (lossless, lossless2) or 21/35 (JPEG2, JPEG3).
  TagStream& DefineBits(int code, uint16_t id, const std::vector<uint8_t>& data);
  TagStream& JpegTables(const std::vector<uint8_t>& data);
  // A font of `glyphs` empty outlines (DefineFont, or DefineFont2 with a name).
  TagStream& DefineFont(uint16_t id, int glyphs, bool version2);
  TagStream& DefineFontInfo(uint16_t id, const std::string& name);
  TagStream& DefineText2(uint16_t id, int32_t xmin, int32_t xmax, int32_t ymin, int32_t ymax);
  TagStream& DefineButtonSound(uint16_t id);
  TagStream& SoundStreamHead(bool version2, uint8_t format, uint16_t samplesPerBlock);
  TagStream& SoundStreamBlock(const std::vector<uint8_t>& data);

  const std::vector<uint8_t>& bytes() const { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
  bool longHeaders_ = false;
};

struct MovieHeader {
  std::string signature = "FWS";
  uint8_t version = 3;
  int32_t xmin = 0, xmax = 11000, ymin = 0, ymax = 8000;  // twips
  uint16_t rate88 = 12 << 8;
  uint16_t frameCount = 1;
  int64_t declaredLength = -1;  // -1: the true length
};

// The movie bytes: header followed by the tags.
std::vector<uint8_t> BuildMovie(const MovieHeader& header, const TagStream& tags);

}  // namespace swf
