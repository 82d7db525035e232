// The parser against libxml2's HTML parser on the same bytes: generated pages
// of 1 MB and 10 MB, a real manual page from a Debian package, and a hostile
// page. The parser's time includes building the document (styles over fixed
// metrics, elements, links, image objects); libxml2's includes building and
// freeing its tree, and it is given no encoding (its fastest path: it reads
// the page as it is). Prints the ratios, and the parser's cost per megabyte
// at 10 MB against 1 MB, the two sizes timed in turn.
//
// On the hostile page libxml2 is given XML_PARSE_HUGE: without it, it stops
// at a depth of 256 and skips nearly all of the page, which made it look far
// faster than it is. The parser recomputes every later style record when one
// is closed out of order (bounded by its depth limit), and is still ahead.

#include <benchmark/benchmark.h>

#include "BenchMedians.h"
#include <libxml/HTMLparser.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <map>
#include <string>

#include "html/DocumentOwner.h"
#include "html/FixedFontMetrics.h"
#include "html/HTMLDocument.h"
#include "html/HTMLParser.h"
#include "html/StandInImage.h"

namespace {

// At most 0.3 of libxml2's time at every size, and a cost per megabyte that
// stays flat from 1 MB to 10 MB.
constexpr double kGoal = 0.3;
constexpr double kFlatGoal = 1.2;

// A page of the supported subset: paragraphs and headings of text with
// links, font changes, emphasis, entities, images and line breaks.
std::string MakePage(size_t bytes) {
  static const char* const kWords[] = {"game", "room", "player", "score", "word", "round", "lobby", "friends",
                                       "the", "and", "of", "to", "join", "new", "play", "now"};
  std::string page = "<HTML><HEAD><TITLE>Bench page</TITLE></HEAD><BODY bgcolor=#FFFFFF text=navy link=blue>\n";
  unsigned n = 0;
  while (page.size() < bytes) {
    ++n;
    page += (n % 7 == 0) ? "<H3>Section " + std::to_string(n) + "</H3>\n" : std::string("<P>");
    for (int w = 0; w < 40; ++w) {
      page += kWords[(n * 7 + static_cast<unsigned>(w) * 3) % 16];
      page += ' ';
      if (w == 5) page += "<A HREF=\"page" + std::to_string(n % 50) + ".html\">a link</A> ";
      if (w == 12) page += "<FONT color=\"#CC0000\" size=+1>red <STRONG>bold</STRONG></FONT> ";
      if (w == 20) page += "caf&eacute; &amp; more&nbsp;text ";
      if (w == 27) page += "<IMG src=\"img" + std::to_string(n % 20) + ".gif\" width=16 height=16 align=middle> ";
      if (w == 33) page += "<EM>em</EM> <U>u</U><BR>\n";
    }
    page += "</P>\n";
  }
  page += "</BODY></HTML>\n";
  return page;
}

// A hostile page of the same size: style records opened early and closed
// after many later ones, so every close recomputes a deep stack.
std::string MakeHostilePage(size_t bytes) {
  std::string page;
  unsigned n = 0;
  while (page.size() < bytes) {
    page += "<A href=x.html><STRONG><EM><U>";
    for (int i = 0; i < 300; ++i) page += "<FONT color=#" + std::to_string(100000 + (n++ % 900000)) + ">w";
    page += "</A></STRONG></EM></U>";
    for (int i = 0; i < 300; ++i) page += "</FONT>";
  }
  return page;
}

const std::string& HostilePage() {
  static const std::string page = MakeHostilePage(size_t{1} << 20);
  return page;
}

const std::string& Page(int64_t megabytes) {
  static std::map<int64_t, std::string> pages;
  auto it = pages.find(megabytes);
  if (it == pages.end()) it = pages.emplace(megabytes, MakePage(static_cast<size_t>(megabytes) << 20)).first;
  return it->second;
}

// A real-world page: the nettle manual (texinfo HTML, about 0.5 MB) that
// nettle-dev installs; empty when it is not there.
constexpr const char* kRealPagePath = "/usr/share/doc/nettle-dev/nettle.html";

const std::string& RealPage() {
  static const std::string page = [] {
    std::ifstream in(kRealPagePath, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }();
  return page;
}

class BenchOwner : public html::DocumentOwner {
 public:
  const std::array<int, 8>& FontHeights() const override { return heights_; }
  html::Hook* FindHook(const std::string&) override { return nullptr; }
  std::string PageLocation() const override { return "HTTP://bench/dir/page.html"; }
  void Clear() override {}
  void SetScrolling(bool) override {}
  int FrameDepth() const override { return 0; }
  std::unique_ptr<html::Display> CreateFrameDisplay(const std::string&, const std::string&, bool, int) override {
    return nullptr;
  }
  void RequestImage(const std::string&, const std::string&, html::BaseImage*) override {}

 private:
  std::array<int, 8> heights_ = MakeFontHeights(96);
};

// Our parser over the whole page into a new document.
class Parser {
 public:
  void Parse(const std::string& page) {
    html::HTMLDocument document(metrics_);
    html::HTMLParser::ParseHTML(page, document, owner_, images_);
    benchmark::DoNotOptimize(document.elements.size());
  }

 private:
  html::FixedFontMetrics metrics_;
  html::StandInImageFactory images_;
  BenchOwner owner_;
};

void RunParse(benchmark::State& state, const std::string& page) {
  Parser parser;
  for (auto _ : state) parser.Parse(page);
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(page.size()));
}

// libxml2's HTML parser over the same page, its document freed each time.
void RunLibXml2(benchmark::State& state, const std::string& page, int extraOptions = 0) {
  const int options = HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET | extraOptions;
  for (auto _ : state) {
    htmlDocPtr doc = htmlReadMemory(page.data(), static_cast<int>(page.size()), "page.html", nullptr, options);
    benchmark::DoNotOptimize(doc);
    xmlFreeDoc(doc);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(page.size()));
}

void BM_Parse(benchmark::State& state) { RunParse(state, Page(state.range(0))); }
void BM_LibXml2(benchmark::State& state) { RunLibXml2(state, Page(state.range(0))); }

void BM_ParseReal(benchmark::State& state) {
  if (RealPage().empty()) return state.SkipWithError("no real page (install nettle-dev)");
  RunParse(state, RealPage());
}
void BM_LibXml2Real(benchmark::State& state) {
  if (RealPage().empty()) return state.SkipWithError("no real page (install nettle-dev)");
  RunLibXml2(state, RealPage());
}

void BM_ParseHostile(benchmark::State& state) { RunParse(state, HostilePage()); }
// Without XML_PARSE_HUGE libxml2 gives up at a depth of 256 and leaves the
// rest of the page unparsed (about 500 nodes instead of 75000).
void BM_LibXml2Hostile(benchmark::State& state) { RunLibXml2(state, HostilePage(), XML_PARSE_HUGE); }

// The cost per megabyte at 10 MB against 1 MB: the 10 MB page once and the
// 1 MB page ten times, in turn (see timeInTurn), rather than set against
// the other sizes' rows, which run at other moments.
void BM_ParseCostPerMB(benchmark::State& state) {
  constexpr int kSmallParses = 10;
  const std::string& large = Page(kSmallParses);
  const std::string& small = Page(1);
  Parser parser;
  zevbench::timeInTurn(
      state, [&] { parser.Parse(large); },
      [&] {
        for (int i = 0; i < kSmallParses; ++i) parser.Parse(small);
      },
      kFlatGoal);
}

BENCHMARK(BM_Parse)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseCostPerMB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibXml2)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseReal)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibXml2Real)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseHostile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibXml2Hostile)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return zevbench::runWithRatios(argc, argv, {
      {"parse / libxml2 htmlReadMemory, real page (nettle manual)", "BM_ParseReal", "BM_LibXml2Real", kGoal, 1,
       "libxml2"},
      {"parse / libxml2 htmlReadMemory, 1 MB page", "BM_Parse/1", "BM_LibXml2/1", kGoal, 1, "libxml2"},
      {"parse / libxml2 htmlReadMemory, 10 MB page", "BM_Parse/10", "BM_LibXml2/10", kGoal, 1, "libxml2"},
      {"parse / libxml2 htmlReadMemory, 1 MB hostile page", "BM_ParseHostile", "BM_LibXml2Hostile", kGoal, 1,
       "libxml2"},
      {"parse cost per MB, 10 MB page / 1 MB page ten times, in turn", "BM_ParseCostPerMB", "", kFlatGoal, 1,
       "1 MB page ten times"},
  }, true);
}
