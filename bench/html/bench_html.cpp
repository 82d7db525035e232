// The page scanner and the parser against libxml2's HTML parser on the same
// generated pages of 1 MB and 10 MB. The parser's time includes building the
// document (styles over fixed metrics, elements, links, image objects);
// libxml2's includes building and freeing its tree. Prints the ratios.

#include <benchmark/benchmark.h>

#include "BenchMedians.h"
#include <libxml/HTMLparser.h>

#include <cstdio>
#include <map>
#include <string>

#include "html/DocumentOwner.h"
#include "html/FixedFontMetrics.h"
#include "html/HTMLDocument.h"
#include "html/HTMLParser.h"
#include "html/StandInImage.h"
#include "html/Tokenizer.h"

namespace {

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

void BM_Tokenize(benchmark::State& state) {
  const std::string& page = Page(state.range(0));
  for (auto _ : state) {
    const char* p = page.data();
    const char* end = p + page.size();
    std::string name, text, an, av;
    size_t tokens = 0;
    while (p < end) {
      p = html::NextToken(p, end, name, text);
      ++tokens;
      const char* a = text.data();
      const char* aend = a + text.size();
      while (!name.empty() && a < aend) {
        const char* next = html::NextAttribute(a, aend, an, av);
        a = next == a ? a + 1 : next;
      }
    }
    benchmark::DoNotOptimize(tokens);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(page.size()));
}

void BM_Parse(benchmark::State& state) {
  const std::string& page = Page(state.range(0));
  html::FixedFontMetrics metrics;
  html::StandInImageFactory images;
  BenchOwner owner;
  for (auto _ : state) {
    html::HTMLDocument document(metrics);
    html::HTMLParser::ParseHTML(page, document, owner, images);
    benchmark::DoNotOptimize(document.elements.size());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(page.size()));
}

void BM_LibXml2(benchmark::State& state) {
  const std::string& page = Page(state.range(0));
  const int options = HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET;
  for (auto _ : state) {
    htmlDocPtr doc = htmlReadMemory(page.data(), static_cast<int>(page.size()), "page.html", "windows-1252", options);
    benchmark::DoNotOptimize(doc);
    xmlFreeDoc(doc);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(page.size()));
}

void BM_ParseHostile(benchmark::State& state) {
  const std::string& page = HostilePage();
  html::FixedFontMetrics metrics;
  html::StandInImageFactory images;
  BenchOwner owner;
  for (auto _ : state) {
    html::HTMLDocument document(metrics);
    html::HTMLParser::ParseHTML(page, document, owner, images);
    benchmark::DoNotOptimize(document.elements.size());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(page.size()));
}

void BM_LibXml2Hostile(benchmark::State& state) {
  const std::string& page = HostilePage();
  const int options = HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET;
  for (auto _ : state) {
    htmlDocPtr doc = htmlReadMemory(page.data(), static_cast<int>(page.size()), "page.html", "windows-1252", options);
    benchmark::DoNotOptimize(doc);
    xmlFreeDoc(doc);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(page.size()));
}

BENCHMARK(BM_Tokenize)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Parse)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibXml2)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseHostile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibXml2Hostile)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return zevbench::runWithRatios(argc, argv, {
      {"parse / libxml2 htmlReadMemory, 1 MB hostile page", "BM_ParseHostile", "BM_LibXml2Hostile"},
      {"tokenize / libxml2 htmlReadMemory, 1 MB page", "BM_Tokenize/1", "BM_LibXml2/1"},
      {"parse / libxml2 htmlReadMemory, 1 MB page", "BM_Parse/1", "BM_LibXml2/1"},
      {"tokenize / libxml2 htmlReadMemory, 10 MB page", "BM_Tokenize/10", "BM_LibXml2/10"},
      {"parse / libxml2 htmlReadMemory, 10 MB page", "BM_Parse/10", "BM_LibXml2/10"},
  });
}
