// Hostile and broken shapes, morphs and texts, and edges with one fill on both
// sides: every read stays inside its tag, indices beyond their tables mean
// nothing, and the work is bounded.
#include <gtest/gtest.h>

#include <string>

#include "tests/vimbo_render/render_fixture.h"
#include "tools/swf/swf_shape.h"
#include "tools/swf/swf_tag_stream.h"
#include "vimbo/core/placed_object.h"
#include "vimbo/render/frame_buffer.h"
#include "vimbo/render/pixel_format.h"

namespace vimbo::test {
namespace {

constexpr uint32_t kWhite = 0xFFFFFF;

int CountColour(const std::vector<uint32_t>& pixels, uint32_t rgb) {
  int n = 0;
  for (uint32_t p : pixels) n += (p & 0xFFFFFF) == rgb;
  return n;
}

std::vector<uint32_t> Render(const std::string& description) {
  return RenderFrame(Describe(description).bytes, 0, 160, 120, kFormat32);
}

std::string Box(int x0, int y0, int x1, int y1) {
  return "move=" + std::to_string(x0) + "," + std::to_string(y0) + " to=" + std::to_string(x1) + "," +
         std::to_string(y0) + " to=" + std::to_string(x1) + "," + std::to_string(y1) + " to=" + std::to_string(x0) +
         "," + std::to_string(y1) + " to=" + std::to_string(x0) + "," + std::to_string(y0);
}

TEST(RenderFaults, StyleIndicesBeyondTheirTablesMeanNoStyle) {
  // 300 fill styles (an allocated table) and 2 lines; indices 511 and 3 name nothing.
  std::string shape = "movie rect=0,3200,0,2400\ndefineshape 1 v=2\n";
  for (int i = 0; i < 300; ++i) shape += "fill solid 00FF00\n";
  shape += "line 40 FF0000\nline 40 FF0000\n";
  shape += "path f1=511 ln=3 " + Box(200, 200, 1400, 1400) + "\n";
  shape += "path f1=300 ln=0 " + Box(1600, 200, 2800, 1400) + "\nendshape\nplace2 1 id=1\nshow\nend\n";
  std::vector<uint32_t> pixels = Render(shape);
  EXPECT_EQ(CountColour(pixels, 0xFF0000), 0);
  EXPECT_EQ(CountColour(pixels, 0x00FF00), 60 * 60);
}

TEST(RenderFaults, GradientsKeepEightPointsAndReadTheRest) {
  std::string stops;
  for (int i = 0; i < 10; ++i) stops += " " + std::to_string(i * 25) + ":" + (i < 8 ? "000000" : "FF00FF");
  std::vector<uint32_t> pixels = Render("movie rect=0,3200,0,2400\ndefineshape 1\nfill linear" + stops +
                                        " box=200,200,1400,1400\nfill solid 0000FF\n"
                                        "path f1=1 " + Box(200, 200, 1400, 1400) + "\npath f1=2 " +
                                        Box(1600, 200, 2800, 1400) + "\nendshape\nplace2 1 id=1\nshow\nend\n");
  EXPECT_EQ(CountColour(pixels, 0xFF00FF), 0);         // the 9th and 10th points are dropped
  EXPECT_EQ(CountColour(pixels, 0x0000FF), 60 * 60);   // the next style is read in step
}

// An edge with one fill on both sides: a shape's edge toggles it twice,
// leaving it as it was, so the box stays empty; a morph's edge counts the
// fill once, so the morph's box is filled.
TEST(RenderFaults, TheSameFillOnBothSidesOfAnEdge) {
  struct Case {
    const char* shape;
    int filled;
  };
  const Case cases[] = {
      {"defineshape 1\nfill solid 0000FF\npath f0=1 f1=1 ", 0},
      {"definemorph 1\nfill solid 0000FFFF 0000FFFF\npath f0=1 f1=1 ", 60 * 60},
  };
  for (const Case& c : cases) {
    std::string path = Box(200, 200, 1400, 1400);
    std::string end = std::string(c.shape).rfind("definemorph", 0) == 0 ? "\nendpath " + path + "\nendmorph" : "\nendshape";
    std::vector<uint32_t> pixels =
        Render("movie rect=0,3200,0,2400\n" + std::string(c.shape) + path + end + "\nplace2 1 id=1\nshow\nend\n");
    EXPECT_EQ(CountColour(pixels, 0x0000FF), c.filled) << c.shape;
  }
}

TEST(RenderFaults, AShortEndShapeReusesItsLastEdge) {
  std::vector<uint32_t> pixels = Render(
      "movie rect=0,3200,0,2400\ndefinemorph 1\nfill solid 0000FFFF 0000FFFF\n"
      "path f1=1 " + Box(200, 200, 1400, 1400) + "\nendpath move=200,200 to=1400,200\nendmorph\n"
      "place2 1 id=1 ratio=32768\nshow\nend\n");
  EXPECT_GT(CountColour(pixels, kWhite), 0);
}

// A font of two square glyphs and a text naming glyphs and fonts good and bad.
std::vector<uint8_t> TextMovie(const std::vector<std::pair<uint32_t, int32_t>>& glyphs, int font, uint8_t glyphBits = 0) {
  swf::FontTable f;
  f.id = 10;
  for (int i = 0; i < 2; ++i) {
    swf::ShapePath p;
    p.fill1 = 1;
    p.hasMove = true;
    p.moveX = 0;
    p.moveY = -1000;
    p.edges = {{false, 0, 0, 1000, -1000}, {false, 0, 0, 1000, 0}, {false, 0, 0, 0, 0}, {false, 0, 0, 0, -1000}};
    f.glyphs.push_back({p});
  }
  swf::TextTable t;
  t.id = 11;
  t.bounds[1] = 3200;
  t.bounds[3] = 2400;
  swf::TextRecordSpec r;
  r.font = font;
  r.height = 400;
  r.hasColor = true;
  r.rgba = 0x0000FFFF;
  r.hasX = r.hasY = true;
  r.x = 200;
  r.y = 800;
  r.glyphs = glyphs;
  t.records.push_back(r);
  std::vector<uint8_t> text = swf::TextBody(t);
  if (glyphBits) {
    // The glyph bit count follows the id, the RECT and the MATRIX.
    size_t at = 2 + 5 + 1;
    while (at < text.size() && text[at] != 1) ++at;  // the writer's own count here is 1
    text[at] = glyphBits;
  }
  swf::TagStream tags;
  tags.Tag(10, swf::FontBody(f));
  tags.Tag(1 << 1, swf::ShapeBody([] {
    swf::ShapeTable s;
    s.id = 12;
    return s;
  }()));
  tags.Tag(11, text);
  swf::PlaceSpec place;
  place.id = 11;
  tags.PlaceObject2(place).ShowFrame().End();
  swf::MovieHeader header;
  header.xmax = 3200;
  header.ymax = 2400;
  return swf::BuildMovie(header, tags);
}

TEST(RenderFaults, BadGlyphsAndFontsDrawNothingButStillAdvance) {
  // Each square glyph covers 20 x 20 pixel centres (drawn aliased, so that
  // whole pixels can be counted).
  auto blue = [](const std::vector<uint8_t>& movie) {
    return CountColour(RenderFrame(movie, 0, 160, 120, kFormat32, false), 0x0000FF);
  };
  EXPECT_EQ(blue(TextMovie({{0, 500}, {1, 500}}, 10)), 2 * 20 * 20);
  // Glyph 7 is beyond the offset table: refused, and the next glyph still moves on.
  EXPECT_EQ(blue(TextMovie({{0, 500}, {7, 500}, {1, 500}}, 10)), 2 * 20 * 20);
  // Character 12 is a shape, not a font; 99 is nothing.
  EXPECT_EQ(blue(TextMovie({{0, 500}}, 12)), 0);
  EXPECT_EQ(blue(TextMovie({{0, 500}}, 99)), 0);
  // Glyph fields wider than 32 bits refuse the whole text.
  EXPECT_EQ(blue(TextMovie({{0, 500}}, 10, 40)), 0);
}

TEST(RenderFaults, AGlyphOffsetOutsideTheFontIsRefused) {
  swf::TagStream tags;
  // DefineFont 10: one offset (512) pointing far past the tag's two bytes of table.
  tags.Tag(10, {10, 0, 0x00, 0x02});
  swf::TextTable t;
  t.id = 11;
  t.bounds[1] = 3200;
  t.bounds[3] = 2400;
  swf::TextRecordSpec r;
  r.font = 10;
  r.height = 400;
  r.hasColor = true;
  r.glyphs = {{0, 500}};
  t.records.push_back(r);
  tags.Tag(11, swf::TextBody(t));
  swf::PlaceSpec place;
  place.id = 11;
  tags.PlaceObject2(place).ShowFrame().End();
  std::vector<uint32_t> pixels = RenderFrame(swf::BuildMovie({}, tags), 0, 160, 120, kFormat32);
  EXPECT_EQ(CountColour(pixels, kWhite), 160 * 120);
}

TEST(RenderFaults, HostileShapesAreBoundedInEdgesAndFills) {
  // Far coordinates (a move a billion twips away, edges of the widest
  // deltas, all scaled up by the placement), a curve with a far control, and
  // many tiny edges.
  std::string shape = "movie rect=0,3200,0,2400\ndefineshape 1 bounds=0,3200,0,2400\nfill solid FF0000\nline 200 00FF00\n";
  shape += "path f1=1 ln=1 move=-1000000000,-1000000000";
  for (int i = 1; i <= 200; ++i) shape += " to=" + std::to_string(-1000000000 + 65000 * i) + ",-1000000000";
  shape += " curve=-986000000,1000,0,0 to=-1000000000,-1000000000\n";
  shape += "path move=0,0";
  for (int i = 0; i < 20000; ++i) shape += i % 2 ? " to=1,1" : " to=0,0";
  shape += "\nendshape\nplace2 1 id=1 scale=30000,30000\nplace2 2 id=1 rotate=0.5,-0.5\nshow\nend\n";
  DescribedMovie movie = Describe(shape);
  FrameBuffer::ForceFormat(kFormat32, true);
  tools::HeadlessMovie run(movie.bytes, 160, 120);
  std::string error;
  ASSERT_TRUE(run.Start(error)) << error;
  run.Render();
  EXPECT_LE(run.renderer().renderer().LiveEdges(), 4 * 20000 + 4 * 1024);
}

// Bitmap fills without pixels (a bitmap that cannot be decoded, an id that
// is no bitmap) show their fallback colour, opaque red; a bitmap freed while
// a fill still shows it stays until the fill goes.
TEST(RenderFaults, BitmapFillsWithoutPixelsShowTheirFallbackColour) {
  DescribedMovie movie = Describe(
      "movie rect=0,3200,0,2400 frames=3\nbits 5 code=20 hex=0301000100\ndefineshape 1\nfill bitmap 5\nfill bitmap 77\n"
      "path f1=1 " + Box(0, 0, 400, 400) + "\npath f1=2 " + Box(800, 0, 1200, 400) +
      "\nendshape\nplace2 1 id=1\nshow\nfree 5\nshow\nremove2 1\nshow\nend\n");
  FrameBuffer::ForceFormat(kFormat32, true);
  tools::HeadlessMovie run(movie.bytes, 160, 120);
  std::string error;
  ASSERT_TRUE(run.Start(error)) << error;
  run.Render();
  EXPECT_EQ(CountColour(run.Pixels(), 0xFF0000), 2 * 20 * 20);
  for (int tick = 0; tick < 2; ++tick) {
    run.Tick();
    run.Render();
  }
  EXPECT_EQ(CountColour(run.Pixels(), 0xFF0000), 0);
}

TEST(RenderFaults, MovingAShapeBuildsItsEdgesAgain) {
  DescribedMovie movie = Describe(
      "movie rect=0,3200,0,2400 frames=2\ndefineshape 1\nfill solid 0000FF\npath f1=1 " + Box(0, 0, 400, 400) +
      "\nendshape\nplace2 1 id=1\nshow\nplace2 1 move at=1000,1000\nshow\nend\n");
  FrameBuffer::ForceFormat(kFormat32, true);
  tools::HeadlessMovie run(movie.bytes, 160, 120);
  std::string error;
  ASSERT_TRUE(run.Start(error)) << error;
  run.Render();
  PlacedObject* shape = run.player().placedObject->firstChild;
  ASSERT_NE(shape, nullptr);
  EXPECT_NE(shape->edges, nullptr);
  run.Tick();
  run.player().scene.UpdateTransforms();
  EXPECT_EQ(shape->edges, nullptr);  // freed when the transform changed
  run.Render();
  EXPECT_NE(shape->edges, nullptr);
  std::vector<uint32_t> pixels = run.Pixels();
  EXPECT_EQ(pixels[60 * 160 + 60] & 0xFFFFFF, 0x0000FFu);
  EXPECT_EQ(CountColour(pixels, 0x0000FF), 20 * 20);
}

}  // namespace
}  // namespace vimbo::test
