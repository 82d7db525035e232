// Document elements with their hooks, screen elements and what they draw.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "html/DocumentTextElement.h"
#include "html/FixedFontMetrics.h"
#include "html/Hook.h"
#include "html/LinkInfo.h"
#include "html/PaintContext.h"
#include "html/ScreenImageElement.h"
#include "html/ScreenTextElement.h"
#include "html/StandInImage.h"
#include "html/TextStyle.h"

namespace html {
namespace {

// Turns each drawing call into a line of text, so a test can compare arguments and order together.
// The image is kept as a bare pointer, to tell by identity which picture was chosen.
class RecordingPaint : public PaintContext {
 public:
  void SetBkMode(BackgroundMode mode) override { calls.push_back(mode == kTransparent ? "transparent" : "opaque"); }
  void SetBkColor(COLORREF c) override { calls.push_back("bk " + std::to_string(c)); }
  void SetTextColor(COLORREF c) override { calls.push_back("color " + std::to_string(c)); }
  void SelectFont(FontHandle) override { calls.push_back("font"); }
  void TextOut(int x, int y, std::string_view text) override {
    calls.push_back("text " + std::to_string(x) + "," + std::to_string(y) + " " + std::string(text));
  }
  void DrawImage(const BaseImage& image, int x, int y) override {
    drawn = &image;
    calls.push_back("image " + std::to_string(x) + "," + std::to_string(y));
  }
  std::vector<std::string> calls;
  const BaseImage* drawn = nullptr;
};

// Hands out consecutive ids from 40 and notes which ones come back, so a test can match each
// unregistration to its element.
class CountingHook : public HyperlinkHook {
 public:
  int Register(DocumentHyperlinkElement*, DocumentOwner*, const std::string& param) override {
    params.push_back(param);
    return next++;
  }
  void Unregister(int id, DocumentHyperlinkElement*, DocumentOwner*) override { unregistered.push_back(id); }
  std::vector<std::string> params;
  std::vector<int> unregistered;
  int next = 40;
};

TEST(HtmlDocumentElementTest, HookedElementsRegisterAndUnregisterWithTheirId) {
  CountingHook hook;
  LinkInfo link("x.html");
  link.SetHook(&hook);
  link.SetHookParam("button 3");
  {
    DocumentTextElement a("one", nullptr, &link);
    DocumentTextElement b("two", nullptr, &link);
    // Has no link and therefore no hook: it adds neither a parameter nor an id to the lists.
    DocumentTextElement plain("three", nullptr, nullptr);
    EXPECT_EQ(a.GetRegistrationId(), 40);
    EXPECT_EQ(b.GetRegistrationId(), 41);
    EXPECT_EQ(hook.params, (std::vector<std::string>{"button 3", "button 3"}));
    link.SetHook(nullptr);  // a hook changed later still hears about the ids it gave
  }
  // Locals are destroyed in reverse order, so b gives back 41 before a gives back 40.
  EXPECT_EQ(hook.unregistered, (std::vector<int>{41, 40}));
}

TEST(HtmlScreenTextElementTest, DrawsTransparentOrOnItsBackgroundAndInItsHoverColour) {
  FixedFontMetrics metrics;
  StyleProperties p;
  p.face = "Arial";
  p.height = -16;
  p.color = PaletteRGB(0, 0, 255);
  TextStyle clear(metrics, p);
  // Changed after clear was built; clear still draws transparent below, so only boxed gets the
  // background.
  p.background = PaletteRGB(255, 255, 0);
  TextStyle boxed(metrics, p);

  // A last argument of 0 lets the width be measured from the text; the 7 given to the second
  // element further down is taken as its width as it stands.
  ScreenTextElement text("Hi", &clear, POINT{50, 20}, 0);
  EXPECT_EQ(text.GetWidth(), clear.TextWidth("Hi"));
  EXPECT_EQ(text.GetHeight(), clear.GetLineHeight());
  EXPECT_FALSE(text.HasHover());
  RecordingPaint dc;
  text.SetHover(true);  // no hover colour: the style's colour stays
  // The arguments are the scroll offset and are subtracted from the position: 50 - 10 and 20 - 5
  // give 40,15.
  text.Draw(dc, 10, 5);
  EXPECT_EQ(dc.calls, (std::vector<std::string>{"transparent", "color " + std::to_string(PaletteRGB(0, 0, 255)),
                                                "font", "text 40,15 Hi"}));

  ScreenTextElement hovered("Hi", &boxed, POINT{0, 0}, 7);
  EXPECT_EQ(hovered.GetWidth(), 7);
  hovered.SetHoverColor(PaletteRGB(255, 0, 0));
  EXPECT_TRUE(hovered.HasHover());
  hovered.SetHover(true);
  RecordingPaint dc2;
  hovered.Draw(dc2, 0, 0);
  EXPECT_EQ(dc2.calls[0], "opaque");
  // The background colour is set only in the opaque case; the transparent list above has no such
  // call.
  EXPECT_EQ(dc2.calls[1], "bk " + std::to_string(PaletteRGB(255, 255, 0)));
  EXPECT_EQ(dc2.calls[2], "color " + std::to_string(PaletteRGB(255, 0, 0)));
}

// Disabled goes before down, down before hover, and hover before normal, but a state's picture
// counts only once it has been decoded. The pictures arrive one by one here to show each fallback.
TEST(HtmlScreenImageElementTest, PicksTheFirstReadyPictureOfItsState) {
  StandInImage normal(ImageKind::kGIF, false), hover(ImageKind::kGIF, false), down(ImageKind::kGIF, false),
      disabled(ImageKind::kGIF, false);
  normal.SetPicture(20, 10);
  ScreenImageElement e(&normal, POINT{5, 6});
  e.SetHoverImage(&hover);
  e.SetDownImage(&down);
  e.SetDisabledImage(&disabled);
  EXPECT_EQ(e.GetWidth(), 20);
  // Already true although the hover picture is not decoded yet: having the image is enough.
  EXPECT_TRUE(e.HasHover());

  // Draws into a new context each time, so the pointer returned belongs to this draw and not to an
  // earlier one.
  auto drawn = [&] {
    RecordingPaint dc;
    e.Draw(dc, 0, 0);
    return dc.drawn;
  };
  RecordingPaint scrolled;
  // 5 - 2 and 6 - 10 give 3,-4: a picture partly scrolled off the top keeps its negative position.
  e.Draw(scrolled, 2, 10);
  EXPECT_EQ(scrolled.calls, (std::vector<std::string>{"image 3,-4"}));
  e.SetHover(true);
  EXPECT_EQ(drawn(), &normal);  // a hover picture that has not arrived is not used
  hover.SetPicture(20, 10);
  EXPECT_EQ(drawn(), &hover);
  down.SetPicture(20, 10);
  e.SetDown(true);
  EXPECT_EQ(drawn(), &down);
  e.SetDisabled(true);
  // Falls back to the pressed picture, not straight to the normal one, because the element is
  // still down.
  EXPECT_EQ(drawn(), &down);  // no disabled picture yet
  disabled.SetPicture(20, 10);
  EXPECT_EQ(drawn(), &disabled);  // disabled wins even while pressed

  ScreenImageElement bare(&normal, POINT{0, 0});
  EXPECT_TRUE(bare.LacksDownImage());
  EXPECT_TRUE(bare.LacksDisabledImage());
  EXPECT_FALSE(bare.HasHover());
}

TEST(HtmlScreenImageElementTest, SizeFollowsTheImageOnceDecoded) {
  StandInImage image(ImageKind::kJPEG, false);
  ScreenImageElement e(&image, POINT{0, 0});
  // Zero until the picture arrives. The size is not fixed at construction, so the same element
  // reports 33 by 44 afterwards without being told.
  EXPECT_EQ(e.GetWidth(), 0);
  image.SetPicture(33, 44);
  RECT r;
  e.GetRect(&r);
  EXPECT_EQ(r.right, 33);
  EXPECT_EQ(r.bottom, 44);
}

}  // namespace
}  // namespace html
