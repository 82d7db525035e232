// Word positions of the control's layout against Chromium's (headless), for
// pages inside the control's subset. A small stylesheet gives the browser the
// control's fonts (Liberation Serif at 16 px, which is what "Times New Roman"
// at 12 points becomes), its margins and no kerning or ligatures; a script
// lists each word's left edge. Lines are counted the same way on both sides:
// a word that starts left of the previous one starts a new line.
//
// Set ZEV_SHOW_WORDS=1 to print both positions of every word.
//
// A regression aid, not the oracle: where the layout rules and the browser
// differ, the rules win. The agreement per page is printed; the test holds it
// above a floor so that a change that breaks lines differently shows.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "html/DetachedDocumentOwner.h"
#include "html/GdiFontMetrics.h"
#include "html/PageLayout.h"
#include "html/ScreenTextElement.h"
#include "html/TextStyle.h"

namespace html::test {
namespace {

namespace fs = std::filesystem;

struct Word {
  std::string text;
  int x = 0;
  int line = 0;
};

void NumberLines(std::vector<Word>& words) {
  int line = 0;
  for (size_t i = 0; i < words.size(); ++i) {
    if (i > 0 && words[i].x < words[i - 1].x) ++line;
    words[i].line = line;
  }
}

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string Output(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buffer[65536];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
    pclose(p);
  }
  return out;
}

std::vector<Word> BrowserWords(const std::string& page, int width, const std::string& folder) {
  std::string css = "<style>html{margin:0;padding:0}body{margin:15px 10px 0 10px;width:" + std::to_string(width - 20) +
                    "px;font-family:'Liberation Serif';font-size:16px;font-kerning:none;"
                    "font-feature-settings:'kern' 0,'liga' 0;text-rendering:optimizeSpeed}"
                    "p{margin:0}center{display:block;text-align:center}</style>";
  std::string text = page;
  text.replace(text.find("<body>"), 0, "<head>" + css + "</head>");
  text.replace(text.rfind("</body>"), 0, "<script>" + ReadText(std::string(ZEV_HTML_BROWSER_DIR) + "/words.js") + "</script>");
  std::string wrapper = folder + "/page.html";
  std::ofstream(wrapper, std::ios::binary) << text;
  std::string dom = Output("timeout 90 /usr/bin/chromium --headless --no-sandbox --disable-gpu --hide-scrollbars --disable-font-subpixel-positioning "
                           "--user-data-dir='" + folder + "/profile' --window-size=" + std::to_string(width) +
                           ",800 --dump-dom 'file://" + wrapper + "' 2>/dev/null");
  std::vector<Word> words;
  size_t start = dom.find("<pre id=\"zev-words\">");
  if (start == std::string::npos) return words;
  std::istringstream lines(dom.substr(start, dom.find("</pre>", start) - start));
  std::string line;
  std::getline(lines, line);
  while (std::getline(lines, line)) {
    size_t tab = line.find('\t');
    if (tab == std::string::npos) continue;
    words.push_back({line.substr(tab + 1), std::stoi(line.substr(0, tab))});
  }
  NumberLines(words);
  return words;
}


std::vector<Word> ControlWords(const std::string& page, int width) {
  DetachedDocumentOwner owner(GdiFontMetrics::Shared(), "HTTP://test/page.html");
  HTMLDocument& document = owner.Parse(page);
  ScreenElementList screen;
  LayoutPage(document, width, screen);
  std::vector<Word> words;
  for (const auto& e : screen.Elements()) {
    auto* t = dynamic_cast<const ScreenTextElement*>(e.get());
    if (!t) continue;
    POINT at;
    t->GetPos(&at);
    const std::string& text = t->GetText();
    for (size_t i = 0; i < text.size();) {
      if (text[i] == ' ') {
        ++i;
        continue;
      }
      size_t end = text.find(' ', i);
      if (end == std::string::npos) end = text.size();
      words.push_back({text.substr(i, end - i), at.x + t->GetStyle()->TextWidth(std::string_view(text).substr(0, i))});
      i = end;
    }
  }
  NumberLines(words);
  return words;
}

TEST(BrowserWordsTest, WordPositionsAgreeWithChromium) {
  if (!fs::exists("/usr/bin/chromium")) GTEST_SKIP() << "chromium is not installed";
  const char* binary = std::getenv("ZEV_BINARY_DIR");
  std::string folder = std::string(binary ? binary : "/tmp") + "/test-output/html-browser/" + std::to_string(getpid());
  fs::create_directories(folder);
  struct Case {
    const char* page;
    int width;
  } cases[] = {{"plain", 600}, {"styles", 500}, {"centered", 640}, {"narrow", 260}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page);
    std::string page = ReadText(std::string(ZEV_HTML_BROWSER_DIR) + "/pages/" + c.page + ".html");
    std::vector<Word> browser = BrowserWords(page, c.width, folder);
    std::vector<Word> control = ControlWords(page, c.width);
    ASSERT_FALSE(browser.empty()) << "chromium gave no words";
    ASSERT_EQ(browser.size(), control.size());
    size_t sameLine = 0, sameX = 0;
    for (size_t i = 0; i < browser.size(); ++i) {
      if (std::getenv("ZEV_SHOW_WORDS"))
        std::printf("%-20s %d %4d | %d %4d\n", browser[i].text.c_str(), browser[i].line, browser[i].x, control[i].line,
                    control[i].x);
      EXPECT_EQ(browser[i].text, control[i].text);
      if (browser[i].line == control[i].line) ++sameLine;
      // The browser's advances are not the hinted whole pixels of the control's
      // text: x drifts along a line, so it is compared within 2 % (and 3 px).
      if (browser[i].line == control[i].line && std::abs(browser[i].x - control[i].x) <= 3 + browser[i].x / 50) ++sameX;
    }
    double lines = 100.0 * sameLine / browser.size(), xs = 100.0 * sameX / browser.size();
    std::printf("%-9s %3zu words: same line %5.1f%%, same line and x %5.1f%%\n", c.page, browser.size(), lines, xs);
    EXPECT_GE(lines, 90.0);
    EXPECT_GE(xs, 80.0);
  }
  fs::remove_all(folder);
}

}  // namespace
}  // namespace html::test
