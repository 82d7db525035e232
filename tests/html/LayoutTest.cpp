// Layout: small pages and the geometry of the screen elements they give,
// worked out by hand from the line rules with the fixed test metrics (16 px
// Times: lines of 18 px, ascent 14; advances 8 for most lower-case letters,
// 5 for blanks and narrow letters, 13 for m and w, 11 for capitals).
#include <gtest/gtest.h>

#include <sstream>

#include "TestOwner.h"
#include "html/DocumentDump.h"
#include "html/PageLayout.h"
#include "html/ScreenImageElement.h"
#include "html/ScreenTextElement.h"

namespace html::test {
namespace {

std::string Geometry(const ScreenElementList& screen, PageExtent extent) {
  std::ostringstream out;
  for (const auto& e : screen.Elements()) {
    RECT r;
    e->GetRect(&r);
    if (auto* t = dynamic_cast<const ScreenTextElement*>(e.get()))
      out << "T " << r.left << "," << r.top << " " << (r.right - r.left) << "x" << (r.bottom - r.top) << " '"
          << t->GetText() << "'\n";
    else
      out << "I " << r.left << "," << r.top << " " << (r.right - r.left) << "x" << (r.bottom - r.top) << "\n";
  }
  out << "page " << extent.width << "x" << extent.height << "\n";
  return out.str();
}

// Parses into the owner's document and lays that out into a new screen list, so the result depends
// only on the page and the width.
std::string Lay(TestOwner& owner, const std::string& page, int width) {
  owner.Parse(page);
  ScreenElementList screen;
  PageExtent extent = LayoutPage(owner.Document(), width, screen);
  return Geometry(screen, extent);
}

// The margins take 20 from the width. "hello world" is 34 + 5 + 42 = 81 wide: at 101 exactly 81
// remain and it breaks, at 102 it fits. Centring halves what is left over: in 80 pixels "three
// four", 77 wide, moves right by 1 to x 11.
TEST(HtmlLayoutTest, SmallPagesGiveTheirGeometry) {
  struct Case {
    const char* what;
    const char* page;
    int width;  // layout width; margins 10, 10, 15
    // The page width is the widest line of content without margins or floats, while the height
    // counts from the top margin down to the lowest text or float: one line gives 15 + 18 = 33,
    // and two floats beside two lines give 15 + 40 = 55. An inline image stands on the baseline,
    // 15 + 14 = 29 for one without size. A middle image is centred on it: 40 tall from 15, its
    // centre is 35, which puts the text top at 35 - 14 = 21.
    const char* geometry;
  } cases[] = {
      {"one line", "hello world", 200, "T 10,15 81x18 'hello world'\npage 81x33\n"},
      {"text that exactly fills the line does not fit", "hello world", 101,
       "T 10,15 34x18 'hello'\nT 10,33 42x18 'world'\npage 42x51\n"},
      {"one pixel more and it fits", "hello world", 102, "T 10,15 81x18 'hello world'\npage 81x33\n"},
      {"a word wider than the line overflows on its own", "abcdefghijklmnop", 60,
       "T 10,15 124x18 'abcdefghijklmnop'\npage 124x33\n"},
      {"BR BR: an empty line of the last text height", "a<br><br>b", 200,
       "T 10,15 8x18 'a'\nT 10,51 8x18 'b'\npage 8x69\n"},
      {"a paragraph break after an empty line adds two base heights", "<p>a<br><p>b", 200,
       "T 10,15 8x18 'a'\nT 10,69 8x18 'b'\npage 8x87\n"},
      {"center set mid-line applies from the next line", "one <center>two three four", 100,
       "T 10,15 24x18 'one'\nT 34,15 34x18 ' two'\nT 11,33 77x18 'three four'\npage 77x51\n"},
      {"center set on an empty line applies to it", "one<br><center>two", 100,
       "T 10,15 24x18 'one'\nT 35,33 29x18 'two'\npage 29x51\n"},
      {"two left floats side by side narrow the lines to their bottoms",
       "<img src=a.gif width=30 height=40 align=left><img src=b.gif width=20 height=10 align=left>"
       "aaaa bbbb cccc dddd eeee ffff",
       200,
       "I 10,15 30x40\nI 40,15 20x10\nT 60,15 106x18 'aaaa bbbb cccc'\nT 40,33 106x18 'dddd eeee ffff'\n"
       "page 106x55\n"},
      {"a right float", "<img src=a.gif width=30 height=20 align=right>text", 200,
       "I 160,15 30x20\nT 10,15 32x18 'text'\npage 32x35\n"},
      {"a float met last is placed below the last line", "text<img src=a.gif width=30 height=40 align=left>", 200,
       "T 10,15 32x18 'text'\nI 10,33 30x40\npage 32x73\n"},
      {"a float a million rows tall narrows the lines beside it and sets the page height",
       "<img src=a.gif width=30 height=1000000 align=left>text", 200,
       "I 10,15 30x1000000\nT 40,15 32x18 'text'\npage 32x1000015\n"},
      {"an image without size takes no room", "<img src=a.gif>text", 200,
       "I 10,29 0x0\nT 10,15 32x18 'text'\npage 32x33\n"},
      {"a tall middle image extends the line both ways", "ab<img src=a.gif width=10 height=40 align=middle>cd",
       200, "T 10,21 16x18 'ab'\nI 26,15 10x40\nT 36,21 16x18 'cd'\npage 42x55\n"},
      {"a word that does not fit takes the line back to its last blank", "hello wor<i>ld</i>", 100,
       "T 10,15 39x18 'hello '\nT 10,33 29x18 'wor'\nT 39,33 13x18 'ld'\npage 42x51\n"},
  };
  for (const Case& c : cases) {
    // A new owner for each case keeps one page's document out of the next.
    TestOwner owner;
    EXPECT_EQ(Lay(owner, c.page, c.width), c.geometry) << c.what;
  }
}

}  // namespace
}  // namespace html::test
