// Laying out a 400-character text field (ten lines of a 14-pixel face in a
// 420 x 300 rectangle: word wrap, bounds, balancing) against measuring the
// same words with FreeType's hinted advances directly (the same face file
// and pixel size, every glyph's advance loaded per word). The total width of
// the words is compared once. Prints ours / FreeType (a report).
#include <benchmark/benchmark.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <sstream>
#include <string>
#include <vector>

#include "BenchCanvas.h"
#include "BenchMedians.h"
#include "duvo/gfx/StyledTextFields.h"
#include "plat/font.h"

namespace {

const std::string kFace = std::string(ZEV_ZANT_FONTS_DIR) + "/Zant____.ttf";
constexpr int kPixels = 14;

std::string text400() {
  static const char* words[] = {"the", "quick", "acronym", "round", "letters", "vote", "winner", "crowd", "bonus",
                                "answers", "witty", "face-off", "category", "players", "score"};
  std::string t;
  for (int i = 0; t.size() < 400; ++i) t += std::string(words[(i * 7) % 15]) + " ";
  t.resize(400);
  return t;
}

std::vector<std::string> wordsOf(const std::string& t) {
  std::istringstream in(t);
  std::vector<std::string> out;
  std::string w;
  while (in >> w) out.push_back(w);
  return out;
}

struct Ours {
  std::unique_ptr<WinOffscreenCanvas> canvas = gfxbench::canvas(440, 320);
  StyledTextFields fields;
  int16_t field = 0;
  Ours() {
    plat::addFontResource(kFace.c_str());
    fields.BuildStyles(0, canvas.get(), 0);
    field = fields.AddStyle(30000);
    fields.SetFamily(field, 4);
    fields.SetSize(field, kPixels);
    fields.SetFontSize2(field, 0, 0);
    fields.SetMaxLines(field, 10);
    fields.SetMaxLength(field, 401);
  }
  int16_t layout(const std::string& text) {
    fields.SetText(field, text.c_str());  // drops the wrapped lines: a layout each time
    const xRect at(10, 10, 430, 310);
    return fields.Layout(field, canvas.get(), &at, false);
  }
};

struct Peer {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  Peer() {
    FT_Init_FreeType(&library);
    FT_New_Face(library, kFace.c_str(), 0, &face);
    FT_Set_Pixel_Sizes(face, 0, kPixels);
  }
  ~Peer() {
    FT_Done_Face(face);
    FT_Done_FreeType(library);
  }
  long measure(const std::vector<std::string>& words) {
    long total = 0;
    for (const std::string& w : words)
      for (unsigned char c : w) {
        FT_Load_Char(face, c, FT_LOAD_DEFAULT);
        total += (face->glyph->advance.x + 32) >> 6;
      }
    return total;
  }
};

void BM_FieldLayout(benchmark::State& state) {
  Ours ours;
  const std::string text = text400();
  for (auto _ : state) benchmark::DoNotOptimize(ours.layout(text));
}

void BM_FreeTypeAdvances(benchmark::State& state) {
  Peer peer;
  const std::vector<std::string> words = wordsOf(text400());
  for (auto _ : state) benchmark::DoNotOptimize(peer.measure(words));
}

BENCHMARK(BM_FieldLayout);
BENCHMARK(BM_FreeTypeAdvances);

}  // namespace

int main(int argc, char** argv) {
  Ours ours;
  Peer peer;
  const std::vector<std::string> words = wordsOf(text400());
  ours.layout(text400());
  ours.canvas->SetFont(4, kPixels, 0);
  long ourTotal = 0;
  for (const std::string& w : words) ourTotal += ours.canvas->TextWidth(w.c_str());
  const long peerTotal = peer.measure(words);
  std::printf("word widths: ours %ld, FreeType %ld; lines laid out: %zu\n", ourTotal, peerTotal,
              ours.fields.Field(ours.field)->lines.size());
  if (ourTotal != peerTotal) std::printf("note: the two measures of the words differ\n");
  return zevbench::runWithRatios(argc, argv, {{"text layout / FreeType advances", "BM_FieldLayout", "BM_FreeTypeAdvances"}});
}
