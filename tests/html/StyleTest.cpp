// Text styles over fixed metrics, the style list's sharing and the style stack.
#include <gtest/gtest.h>

#include "html/DocumentOwner.h"
#include "html/FixedFontMetrics.h"
#include "html/StyleStack.h"

#include <vector>

namespace html {
namespace {

// Sets only the fields the tests vary; the others keep the defaults of StyleProperties.
StyleProperties Props(const char* face, int height, bool bold = false) {
  StyleProperties p;
  p.face = face;
  p.height = height;
  p.bold = bold;
  return p;
}

// At 72 dpi a point is one pixel, so the second row shows the point sizes themselves. At 96 dpi
// each is scaled by 96/72 and rounded to the nearest: 10 points give 13.33 and so 13, 14 points
// give 18.67 and so 19. The sign is negative because Windows reads a negative height as character
// height rather than cell height.
TEST(HtmlFontHeightsTest, PointSizesAtTheScreenResolution) {
  EXPECT_EQ(DocumentOwner::MakeFontHeights(96), (std::array<int, 8>{-9, -9, -13, -16, -19, -24, -32, -48}));
  EXPECT_EQ(DocumentOwner::MakeFontHeights(72), (std::array<int, 8>{-7, -7, -10, -12, -14, -18, -24, -36}));
}

TEST(HtmlTextStyleTest, MeasuresThroughItsFont) {
  // Declared outside the inner block, so it outlives both styles and can still be asked how many
  // fonts are left.
  FixedFontMetrics metrics;
  {
    TextStyle plain(metrics, Props("Arial", -16));
    TextStyle bold(metrics, Props("Arial", -16, true));
    EXPECT_EQ(plain.GetFaceName(), "Arial");
    EXPECT_EQ(plain.GetLineHeight(), 18);
    EXPECT_EQ(plain.GetAscent(), 14);
    EXPECT_EQ(plain.TextWidth(""), 0);
    EXPECT_EQ(plain.FitChars("", 100), 0);
    EXPECT_EQ(plain.FitChars("abc", -1), 0);
    int width = plain.TextWidth("abc");
    EXPECT_GT(width, 0);
    // A width that matches the text exactly still counts as fitting, so three characters fit, not
    // two.
    EXPECT_EQ(plain.FitChars("abcabc", width), 3);
    EXPECT_GT(bold.TextWidth("abc"), width);  // a 700-weight font is wider here
    EXPECT_EQ(metrics.LiveFonts(), 2u);
  }
  EXPECT_EQ(metrics.LiveFonts(), 0u);  // the destructor deletes the font
}

// Fixed metrics that keep the requests they were given.
class RequestRecorder : public FixedFontMetrics {
 public:
  FontHandle CreateFont(const FontRequest& request) override {
    requests.push_back(request);
    // Recording alone is not enough: the style goes on to use the handle, so the base class must
    // still make the font.
    return FixedFontMetrics::CreateFont(request);
  }
  std::vector<FontRequest> requests;
};

TEST(HtmlTextStyleTest, BoldAsksForA700WeightFontWithTheStylesFlags) {
  RequestRecorder metrics;
  StyleProperties p = Props("Arial", 16, true);
  p.italic = p.underline = p.strikeout = true;
  TextStyle style(metrics, p);
  ASSERT_EQ(metrics.requests.size(), 1u);
  const FontRequest& r = metrics.requests[0];
  EXPECT_EQ(r.weight, 700);
  EXPECT_EQ(r.height, 16);
  EXPECT_EQ(r.face, "Arial");
  EXPECT_TRUE(r.italic && r.underline && r.strikeout);
  FontLineMetrics line = metrics.GetMetrics(style.GetFont());
  EXPECT_EQ(style.GetLineHeight(), line.height);
  EXPECT_EQ(style.GetAscent(), line.ascent);
  // This temporary style makes the second request, which is why the next line reads index 1.
  // Without bold the weight is 400.
  EXPECT_EQ(TextStyle(metrics, Props("Arial", 16)).GetProperties().bold, false);
  EXPECT_EQ(metrics.requests[1].weight, 400);
}

// The properties keep the face that was asked for, while GetFaceName reports the face actually in
// use.
TEST(HtmlTextStyleTest, UnknownFacesAreSubstituted) {
  FixedFontMetrics metrics;
  TextStyle style(metrics, Props("No Such Face", -16));
  EXPECT_EQ(style.GetFaceName(), "Times New Roman");
  EXPECT_EQ(style.GetProperties().face, "No Such Face");
}

TEST(HtmlStyleListTest, SharesOneStylePerTupleAndIsBounded) {
  FixedFontMetrics metrics;
  StyleList styles(metrics);
  TextStyle* a = styles.Get(Props("Arial", -16));
  EXPECT_EQ(styles.Get(Props("Arial", -16)), a);
  EXPECT_NE(styles.Get(Props("Arial", -16, true)), a);
  // Every round asks for a new colour and so for a new style. The list already holds two, so it
  // fills up before the loop ends. Equal counts of styles and live fonts show that requests beyond
  // the limit leave no extra font behind.
  for (size_t i = 0; i < StyleList::kMaxStyles + 100; ++i) {
    StyleProperties p = Props("Arial", -16);
    p.color = static_cast<COLORREF>(i + 1);
    styles.Get(p);
  }
  EXPECT_EQ(styles.All().size(), StyleList::kMaxStyles);
  EXPECT_EQ(metrics.LiveFonts(), StyleList::kMaxStyles);
}

// Each record names the property it sets and holds a complete style that includes everything below
// it. The stack grows to four records: base, bold, italic, red.
TEST(HtmlStyleStackTest, PopRecomputesTheRecordsAfterThePoppedOne) {
  FixedFontMetrics metrics;
  StyleList styles(metrics);
  StyleStack stack(styles);
  StyleProperties base = Props("Times New Roman", -16);
  stack.PushStyle({kStyleAll, styles.Get(base)});

  StyleProperties boldP = base;
  boldP.bold = true;
  // The handle is kept so that this record can be closed while two later ones are still above it.
  auto bold = stack.PushStyle({kStyleBold, styles.Get(boldP)});
  StyleProperties italicP = boldP;
  italicP.italic = true;
  stack.PushStyle({kStyleItalic, styles.Get(italicP)});
  StyleProperties redP = italicP;
  redP.color = PaletteRGB(255, 0, 0);
  stack.PushStyle({kStyleColor, styles.Get(redP)});

  // Closing the bold record out of order: the later records keep their own
  // properties (italic, red) and lose the bold they had copied.
  TextStyle* current = stack.PopStyle(bold);
  EXPECT_EQ(current, stack.Current());
  EXPECT_FALSE(current->IsBold());
  EXPECT_TRUE(current->IsItalic());
  EXPECT_EQ(current->GetColor(), PaletteRGB(255, 0, 0));
  EXPECT_EQ(stack.Depth(), 3u);
}

// Popping the only record returns its style and leaves the depth at 1, so there is still a current
// style afterwards.
TEST(HtmlStyleStackTest, TheLastRecordIsNeverPopped) {
  FixedFontMetrics metrics;
  StyleList styles(metrics);
  StyleStack stack(styles);
  TextStyle* base = styles.Get(Props("Arial", -16));
  auto only = stack.PushStyle({kStyleAll, base});
  EXPECT_EQ(stack.PopStyle(only), base);
  EXPECT_EQ(stack.Depth(), 1u);
}

}  // namespace
}  // namespace html
