// Pointer tracking over hand-built hit regions and screen elements.
#include <gtest/gtest.h>

#include "RecordingHooks.h"
#include "TestOwner.h"
#include "html/PointerTracker.h"
#include "html/ScreenImageElement.h"
#include "html/ScreenTextElement.h"

namespace html::test {
namespace {

// Keeps what the tracker asks of its window, so tests can check the number and order of calls. The
// now argument of OpenURL is not recorded.
class RecordingHost : public PointerHost {
 public:
  void InvalidateWindow() override { ++invalidations; }
  void SetPointerCursor(bool finger) override { cursors.push_back(finger); }
  void OpenURL(const std::string& url, bool now) override { opened.push_back(url); }
  int invalidations = 0;
  std::vector<bool> cursors;
  std::vector<std::string> opened;
};

// Two links side by side: a hooked image button at x 0..40 and a text link
// with a hover colour at x 50..100, plus an unlinked piece the tracker never sees.
class HtmlPointerTrackerTest : public ::testing::Test {
 protected:
  // Each link is entered twice. Hit regions decide which link lies under the pointer, while link
  // elements are the screen pieces whose hover and down states change. The text piece starts at x
  // 50 and is 50 wide, which matches its region of 50 to 100.
  HtmlPointerTrackerTest()
      : owner_("HTTP://host/a/b/page.html"),
        tracker_(owner_, host_),
        button_("next.html"),
        text_("//other/z.html"),
        style_(owner_.Metrics(), StyleProperties{0, kNoColor, "Arial", -16}) {
    button_.SetHook(&hook_);
    normal_.SetPicture(40, 20);
    over_.SetPicture(40, 20);
    down_.SetPicture(40, 20);
    image_ = std::make_unique<ScreenImageElement>(&normal_, POINT{0, 0});
    image_->SetHoverImage(&over_);
    image_->SetDownImage(&down_);
    piece_ = std::make_unique<ScreenTextElement>("link", &style_, POINT{50, 0}, 50);
    piece_->SetHoverColor(PaletteRGB(255, 0, 0));
    tracker_.AddHitRegion({0, 0, 40, 20, &button_, &buttonElement_});
    tracker_.AddHitRegion({50, 0, 100, 20, &text_, &textElement_});
    tracker_.AddLinkElement(&button_, image_.get());
    tracker_.AddLinkElement(&text_, piece_.get());
  }

  // Sends a pointer position with no scroll offset and the frameset flag off, so client and
  // document coordinates are the same.
  void MoveTo(int x, int y, bool fromTimer = false, bool inside = true) {
    tracker_.UpdateHover(fromTimer, POINT{x, y}, inside, POINT{0, 0}, false);
  }

  // Members are built in this order. The owner and host must come before the tracker that takes
  // them, and the owner also before the style, which uses its metrics.
  TestOwner owner_;
  RecordingHost host_;
  PointerTracker tracker_;
  RecordingLinkHook hook_;
  LinkInfo button_, text_;
  TextStyle style_;
  StandInImage normal_{ImageKind::kGIF, false}, over_{ImageKind::kGIF, false}, down_{ImageKind::kGIF, false};
  std::unique_ptr<ScreenImageElement> image_;
  std::unique_ptr<ScreenTextElement> piece_;
  DocumentLineBreakElement buttonElement_, textElement_;  // stand-ins for the document elements
};

// The hook hears of leaving the image but not of entering it, and the text link has no hook, so
// one call is expected in total. Each of the two moves changes the hot link, which costs one
// repaint and one finger cursor.
TEST_F(HtmlPointerTrackerTest, MovingFromLinkToLinkLeavesTheFirst) {
  MoveTo(10, 10);
  EXPECT_EQ(tracker_.GetHotLink(), &button_);
  EXPECT_TRUE(image_->IsHover());
  MoveTo(60, 10);
  EXPECT_EQ(tracker_.GetHotLink(), &text_);
  EXPECT_FALSE(image_->IsHover());
  EXPECT_TRUE(piece_->IsHover());
  EXPECT_EQ(hook_.calls, (std::vector<std::string>{"OnMouseLeave image"}));
  EXPECT_EQ(hook_.displays[0], &owner_);
  EXPECT_EQ(host_.cursors, (std::vector<bool>{true, true}));
  EXPECT_EQ(host_.invalidations, 2);
}

TEST_F(HtmlPointerTrackerTest, ThePollTickOnlyNoticesLeaving) {
  MoveTo(10, 10, /*fromTimer=*/true);
  EXPECT_EQ(tracker_.GetHotLink(), nullptr);  // a new link becomes hot on mouse moves only
  MoveTo(10, 10);
  // A timer tick outside the window drops the hot link, takes the hover picture away and puts the
  // normal cursor back.
  MoveTo(500, 500, /*fromTimer=*/true, /*inside=*/false);
  EXPECT_EQ(tracker_.GetHotLink(), nullptr);
  EXPECT_FALSE(image_->IsHover());
  EXPECT_EQ(host_.cursors.back(), false);
  // Outside with no hot link: nothing at all.
  size_t cursorCalls = host_.cursors.size();
  MoveTo(500, 500, true, false);
  EXPECT_EQ(host_.cursors.size(), cursorCalls);
}

// The press makes the hook hear the leave before the click. The recorder answers true by default,
// so the link is followed, and "next.html" is resolved against the page's folder /a/b/ to give the
// opened address.
TEST_F(HtmlPointerTrackerTest, PressShowsTheDownImageAndReleaseTheHoverImage) {
  MoveTo(10, 10);
  tracker_.OnButtonDown(POINT{10, 10}, POINT{0, 0});
  EXPECT_TRUE(image_->IsDown());
  EXPECT_EQ(hook_.calls, (std::vector<std::string>{"OnMouseLeave image", "OnClick image"}));
  EXPECT_EQ(host_.opened, (std::vector<std::string>{"http://host/a/b/next.html"}));
  tracker_.OnButtonUp();
  EXPECT_FALSE(image_->IsDown());
  EXPECT_TRUE(image_->IsHover());
  EXPECT_EQ(hook_.calls.back(), "OnMouseLeave image");  // release clears and sets the hot link again
}

// The button is pressed without a move first, so a click does not depend on an earlier hover. A
// refusal by the hook opens nothing. The text link has no hook to ask, and its "//other/z.html"
// takes only the scheme from the page.
TEST_F(HtmlPointerTrackerTest, TheHookDecidesWhetherALinkIsFollowed) {
  hook_.follow = false;
  tracker_.OnButtonDown(POINT{10, 10}, POINT{0, 0});
  EXPECT_TRUE(host_.opened.empty());
  hook_.follow = true;
  button_.SetHref("");  // a hooked link without href is asked but never opened
  tracker_.OnButtonDown(POINT{10, 10}, POINT{0, 0});
  EXPECT_TRUE(host_.opened.empty());
  EXPECT_EQ(hook_.calls.back(), "OnClick image");
  tracker_.OnButtonDown(POINT{60, 10}, POINT{0, 0});
  EXPECT_EQ(host_.opened, (std::vector<std::string>{"http://other/z.html"}));
}

// Regions are tried in the order they were added. The overlapping one covers x 0 to 100 but was
// added last, so the point 10,10 still finds the button. The element pointer may be null when the
// caller wants only the link.
TEST_F(HtmlPointerTrackerTest, HitTestUsesDocumentCoordinatesAndTheFirstRegion) {
  DocumentElement* element = nullptr;
  POINT p{55, 5};
  EXPECT_EQ(tracker_.HitTest(&p, &element), &text_);
  EXPECT_EQ(element, &textElement_);
  POINT edge{40, 5};  // right edge is exclusive
  EXPECT_EQ(tracker_.HitTest(&edge, nullptr), nullptr);
  LinkInfo overlap("o.html");
  DocumentLineBreakElement other;
  tracker_.AddHitRegion({0, 0, 100, 20, &overlap, &other});
  POINT q{10, 10};
  EXPECT_EQ(tracker_.HitTest(&q, nullptr), &button_);  // laid out first wins
  // Scrolled by 50: client x 5 is document x 55.
  tracker_.UpdateHover(false, POINT{5, 5}, true, POINT{50, 0}, false);
  EXPECT_EQ(tracker_.GetHotLink(), &text_);
}

// Without an address or a hook there is nothing to do on a click, so the link is treated as plain
// content: no hover and not even a cursor call. The button differs, because its hook keeps it
// clickable with an empty href.
TEST_F(HtmlPointerTrackerTest, ALinkWithoutHrefOrHookIsNotHit) {
  text_.SetHref("");
  POINT p{60, 10};
  EXPECT_EQ(tracker_.HitTest(&p, nullptr), nullptr);
  MoveTo(60, 10);
  EXPECT_FALSE(piece_->IsHover());
  EXPECT_TRUE(host_.cursors.empty());
}

TEST_F(HtmlPointerTrackerTest, HoverIsReappliedAfterLayoutButNotThePress) {
  MoveTo(10, 10);
  tracker_.OnButtonDown(POINT{10, 10}, POINT{0, 0});
  // A new layout makes new screen elements.
  tracker_.ClearRegions();
  ScreenImageElement relaid(&normal_, POINT{0, 0});
  relaid.SetHoverImage(&over_);
  tracker_.AddLinkElement(&button_, &relaid);
  tracker_.ReapplyHover();
  EXPECT_TRUE(relaid.IsHover());
  EXPECT_FALSE(relaid.IsDown());
}

// The last argument marks a frameset page. The same point would otherwise make the button hot.
TEST_F(HtmlPointerTrackerTest, FramesetPagesTrackNothing) {
  tracker_.UpdateHover(false, POINT{10, 10}, true, POINT{0, 0}, true);
  EXPECT_EQ(tracker_.GetHotLink(), nullptr);
}

}  // namespace
}  // namespace html::test
