// Layout of pages of 10, 100 and 1000 KB (time per KB printed for each, so
// that the growth shows), a sweep of 50 widths over the 100 KB page, and the
// same pages laid out by litehtml at the same widths. Both sides measure text
// with the same fixed advances (the test metrics), so the comparison is of
// the layout work itself; parsing is done once, outside the timed loops.
#include <benchmark/benchmark.h>

#include <litehtml.h>

#include <random>
#include <string>

#include "BenchMedians.h"
#include "html/DetachedDocumentOwner.h"
#include "html/FixedFontMetrics.h"
#include "html/PageLayout.h"

namespace {

// Given to LayoutPage, to litehtml's render and to the container's client area, so that both sides
// break lines at the same width.
constexpr int kWidth = 800;

// A page of about `kb` kilobytes in the control's subset: paragraphs of words
// with strong, em and u runs, links, font changes, centred blocks, sized images.
std::string MakePage(int kb) {
  // Seeded with the size, so a given kb yields the same page on every run.
  std::mt19937 random(kb);
  static const char* kWords[] = {"the",   "service", "plays", "a",      "word",  "game",   "in",     "rooms",
                                 "where", "players", "vote",  "answer", "quick", "letter", "rounds", "and",
                                 "chat",  "with",    "friends", "every", "evening"};
  std::string page = "<html><head><title>bench</title></head><body>";
  // The size is tested only between blocks, so a page runs past its target by up to one block.
  while (page.size() < static_cast<size_t>(kb) * 1024) {
    page += random() % 5 == 0 ? "<center>" : "<p>";
    int words = 40 + random() % 80;
    for (int w = 0; w < words; ++w) {
      // Opening tags here and closing tags below are drawn independently, so a run may cover many
      // words, stay open, or be closed without having been opened.
      switch (random() % 24) {
        case 0: page += "<strong>"; break;
        case 1: page += "<em>"; break;
        case 2: page += "<a href=\"x.html\">"; break;
        // Both dimensions are given, with widths from 20 to 79, so layout needs no image data.
        case 3: page += "<img src=\"i.gif\" width=\"" + std::to_string(20 + random() % 60) + "\" height=\"20\"> "; break;
        default: break;
      }
      page += kWords[random() % (sizeof kWords / sizeof *kWords)];
      switch (random() % 24) {
        case 0: page += "</strong>"; break;
        case 1: page += "</em>"; break;
        case 2: page += "</a>"; break;
        default: break;
      }
      page += ' ';
    }
    if (page.rfind("<center>") > page.rfind("<p>")) page += "</center>";
  }
  return page + "</body></html>";
}


// The same advances as the test metrics, for litehtml's container.
int Advance(int pixels, bool bold, unsigned char c) {
  // Widths are counted in tenths of the font size: 3 for thin characters, 8 for wide ones, 7 for
  // the other capitals and 5 for the rest.
  int tenths = 5;
  if (c == ' ' || c == 'i' || c == 'l' || c == 'j' || c == '.' || c == ',' || c == '\'' || c == '!' || c == '|')
    tenths = 3;
  else if (c == 'm' || c == 'w' || c == 'M' || c == 'W')
    tenths = 8;
  else if (c >= 'A' && c <= 'Z')
    tenths = 7;
  // Adding 5 before dividing rounds to the nearest pixel, and bold adds one: at 16 pixels 'a' is
  // 85 / 10 = 8, bold 9, and 'm' is 133 / 10 = 13. The minimum of 1 matters only for tiny fonts.
  int a = (pixels * tenths + 5) / 10 + (bold ? 1 : 0);
  return a < 1 ? 1 : a;
}

// Gives litehtml text measures and a fixed screen, while the drawing and loading calls do nothing,
// so that its timings hold layout and not painting.
class FixedContainer : public litehtml::document_container {
 public:
  litehtml::uint_ptr create_font(const litehtml::tchar_t*, int size, int weight, litehtml::font_style,
                                 unsigned int, litehtml::font_metrics* fm) override {
    // In whole pixels, a size of 16 gives height 18, ascent 14, descent 4 and x-height 8.
    fm->height = size + size / 8;
    fm->ascent = size * 7 / 8;
    fm->descent = fm->height - fm->ascent;
    fm->x_height = size / 2;
    // The handle is the font itself, not a pointer: size times two, with bold in the lowest bit,
    // so 16 pixels bold is 33. That is why delete_font has nothing to release, and text_width must
    // unpack it the same way.
    return static_cast<litehtml::uint_ptr>(size * 2 + (weight >= 700 ? 1 : 0));
  }
  void delete_font(litehtml::uint_ptr) override {}
  int text_width(const litehtml::tchar_t* text, litehtml::uint_ptr font) override {
    int pixels = static_cast<int>(font / 2), width = 0;
    // Adds up one advance per byte, without kerning, which suits the plain ASCII text that
    // MakePage writes.
    for (const char* p = text; *p; ++p) width += Advance(pixels, font & 1, static_cast<unsigned char>(*p));
    return width;
  }
  void draw_text(litehtml::uint_ptr, const litehtml::tchar_t*, litehtml::uint_ptr, litehtml::web_color,
                 const litehtml::position&) override {}
  // Converts at 96 dots per inch: 12 points become 16 pixels.
  int pt_to_px(int pt) const override { return pt * 96 / 72; }
  int get_default_font_size() const override { return 16; }
  const litehtml::tchar_t* get_default_font_name() const override { return "Times New Roman"; }
  void draw_list_marker(litehtml::uint_ptr, const litehtml::list_marker&) override {}
  void load_image(const litehtml::tchar_t*, const litehtml::tchar_t*, bool) override {}
  // Images have no size of their own here; the pages state width and height on each one.
  void get_image_size(const litehtml::tchar_t*, const litehtml::tchar_t*, litehtml::size& sz) override {
    sz.width = 0;
    sz.height = 0;
  }
  void draw_background(litehtml::uint_ptr, const litehtml::background_paint&) override {}
  void draw_borders(litehtml::uint_ptr, const litehtml::borders&, const litehtml::position&, bool) override {}
  void set_caption(const litehtml::tchar_t*) override {}
  void set_base_url(const litehtml::tchar_t*) override {}
  void link(const std::shared_ptr<litehtml::document>&, const litehtml::element::ptr&) override {}
  void on_anchor_click(const litehtml::tchar_t*, const litehtml::element::ptr&) override {}
  void set_cursor(const litehtml::tchar_t*) override {}
  void transform_text(litehtml::tstring&, litehtml::text_transform) override {}
  void import_css(litehtml::tstring&, const litehtml::tstring&, litehtml::tstring&) override {}
  void set_clip(const litehtml::position&, const litehtml::border_radiuses&, bool, bool) override {}
  void del_clip() override {}
  void get_client_rect(litehtml::position& client) const override {
    client.x = 0;
    client.y = 0;
    client.width = kWidth;
    client.height = 600;
  }
  // Null makes litehtml create its own element for the tag.
  std::shared_ptr<litehtml::element> create_element(const litehtml::tchar_t*, const litehtml::string_map&,
                                                    const std::shared_ptr<litehtml::document>&) override {
    return nullptr;
  }
  // These match get_client_rect and stay fixed during the resize sweep, where only the width
  // passed to render changes.
  void get_media_features(litehtml::media_features& media) const override {
    media.type = litehtml::media_type_screen;
    media.width = media.device_width = kWidth;
    media.height = media.device_height = 600;
    media.color = 8;
    media.resolution = 96;
  }
  void get_language(litehtml::tstring& language, litehtml::tstring& culture) const override {
    language = "en";
    culture.clear();
  }
};

// The fonts and margins the control uses, as a stylesheet.
const char* kMasterCss =
    "html, body, p, div, center, h1, h2, h3 { display: block; } head, title, style, script { display: none; }"
    "body { margin: 15px 10px 0 10px; font-family: 'Times New Roman'; font-size: 16px; }"
    "p { margin: 0; } center { text-align: center; } strong { font-weight: bold; } em { font-style: italic; }"
    "a { text-decoration: underline; } img { display: inline-block; }";

// Holds each page parsed by both sides. Member order matters: the owners are built from metrics,
// and the litehtml documents refer to the container and the context, so those are declared first.
struct Pages {
  std::string text[3];
  html::FixedFontMetrics metrics;
  html::DetachedDocumentOwner owners[3] = {html::DetachedDocumentOwner(metrics), html::DetachedDocumentOwner(metrics),
                                           html::DetachedDocumentOwner(metrics)};
  FixedContainer container;
  litehtml::context context;
  litehtml::document::ptr documents[3];
  Pages() {
    // Must come before createFromString, which applies the master styles while it builds a
    // document.
    context.load_master_stylesheet(kMasterCss);
    const int sizes[3] = {10, 100, 1000};
    for (int i = 0; i < 3; ++i) {
      text[i] = MakePage(sizes[i]);
      // Both parsers get the same text, so the two layouts start from the same page.
      owners[i].Parse(text[i]);
      documents[i] = litehtml::document::createFromString(text[i].c_str(), &container, &context);
    }
  }
};

// Builds all pages on the first call and never frees them, so no teardown runs at exit. The
// benchmarks call it before their loops, which keeps parsing out of the timings.
Pages& AllPages() {
  static Pages* pages = new Pages();
  return *pages;
}

// Must match the order of sizes in Pages. Any value other than 10 or 100 selects the 1000 KB page.
int IndexOf(int kb) { return kb == 10 ? 0 : kb == 100 ? 1 : 2; }

void PerKB(benchmark::State& state, int kb) {
  // The rate flag multiplies kb by the iterations and divides by the time, and the invert flag
  // turns that into seconds per KB: 100 KB laid out in 2 ms shows as 20 microseconds. A steady
  // figure across the sizes means linear growth.
  state.counters["per_KB"] = benchmark::Counter(kb, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_Layout(benchmark::State& state) {
  const int kb = static_cast<int>(state.range(0));
  const html::HTMLDocument& document = AllPages().owners[IndexOf(kb)].Document();
  // One list serves all iterations, and its size is read after the loop, so the counter does not
  // affect the timing.
  html::ScreenElementList screen;
  for (auto _ : state) {
    html::PageExtent extent = html::LayoutPage(document, kWidth, screen);
    benchmark::DoNotOptimize(extent);
  }
  state.counters["elements"] = static_cast<double>(screen.Size());
  PerKB(state, kb);
}

void BM_Litehtml(benchmark::State& state) {
  const int kb = static_cast<int>(state.range(0));
  litehtml::document::ptr& document = AllPages().documents[IndexOf(kb)];
  // Lays out the already parsed document again on each pass; nothing is drawn.
  for (auto _ : state) benchmark::DoNotOptimize(document->render(kWidth));
  state.counters["height"] = document->height();
  PerKB(state, kb);
}

// One iteration is the whole sweep over the 100 KB page, 50 layouts from 300 to 300 + 20 * 49 =
// 1280 pixels, so the reported time covers all 50.
void BM_ResizeSweep(benchmark::State& state) {
  const html::HTMLDocument& document = AllPages().owners[1].Document();
  html::ScreenElementList screen;
  for (auto _ : state)
    for (int i = 0; i < 50; ++i) benchmark::DoNotOptimize(html::LayoutPage(document, 300 + 20 * i, screen));
}

// Must use the same page and widths as BM_ResizeSweep for the ratio to hold. It shares its
// document with BM_Litehtml/100, which passes its own width to render and so does not depend on
// the width left here.
void BM_LitehtmlResizeSweep(benchmark::State& state) {
  litehtml::document::ptr& document = AllPages().documents[1];
  for (auto _ : state)
    for (int i = 0; i < 50; ++i) benchmark::DoNotOptimize(document->render(300 + 20 * i));
}

// Each Arg becomes part of the row's name, such as BM_Layout/10, and main looks the rows up by
// those names. A new size also needs an entry in Pages and in IndexOf.
BENCHMARK(BM_Layout)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Litehtml)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ResizeSweep)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LitehtmlResizeSweep)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // Each entry is a label, our row and the litehtml row to compare it with; the two names must
  // carry the same size.
  return zevbench::runWithRatios(argc, argv,
                                 {{"layout 10 KB / litehtml", "BM_Layout/10", "BM_Litehtml/10"},
                                  {"layout 100 KB / litehtml", "BM_Layout/100", "BM_Litehtml/100"},
                                  {"layout 1000 KB / litehtml", "BM_Layout/1000", "BM_Litehtml/1000"},
                                  {"resize sweep of 50 widths / litehtml", "BM_ResizeSweep", "BM_LitehtmlResizeSweep"}});
}
