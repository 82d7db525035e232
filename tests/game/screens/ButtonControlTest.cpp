// Buttons over the control panel's art (picture 1000), driven by mouse
// messages injected into the game's window on the test's clock: the style
// registry, push, toggle, radio and inert buttons, the repeat of a held
// button, missing art, and hiding (a held button lets the mouse go).
#include <gtest/gtest.h>

#include "WidgetFixture.h"
#include "duvo/core/EventArgs.h"
#include "game/screens/presentation/PictureLayer.h"
#include "game/screens/widgets/ButtonControl.h"
#include "game/screens/widgets/ButtonStyle.h"

namespace {

using widgettest::PaletteColour;
using widgettest::StepClock;

// The registry hands out shared pointers by name: asking for an unknown name creates a style from
// the current "Default", and asking again returns the same object. The test fills "Default" first,
// because the copy is taken at creation.
TEST(ButtonStyles, ANewStyleStartsAsDefaultWithoutItsLabelOffsets) {
  ButtonStyle* fallback = GetButtonStyle("Default");
  fallback->SetPictureId(1000);
  // The checks below show which argument lands where: the first (33) is state 3, the second (35)
  // state 5, the third (1) state 4 and the last (4) state 2.
  fallback->SetStateFrames(33, 35, 1, 2, 3, 4);
  fallback->SetLabelStyle(5, 22, 7, xColor(1, 2, 3), 2);
  // Set to something other than zero so that the (0, 0) read from the new style proves the offset
  // was not copied.
  fallback->SetState3LabelOffset(xPoint(4, 5));
  ButtonStyle* fresh = GetButtonStyle("Fresh");
  EXPECT_EQ(fresh->GetPictureId(), 1000);
  EXPECT_EQ(fresh->GetState3Frame(), 33);
  EXPECT_EQ(fresh->GetState5Frame(), 35);
  EXPECT_EQ(fresh->GetState4Frame(), 1);
  EXPECT_EQ(fresh->GetState2Frame(), 4);
  EXPECT_EQ(fresh->GetLabelStyle().third, 7);
  EXPECT_EQ(fresh->GetLabelStyle().colour, xColor(1, 2, 3));
  EXPECT_EQ(fresh->GetState3LabelOffset(), xPoint(0, 0));
  fallback->SetPictureId(2000);
  EXPECT_EQ(fresh->GetPictureId(), 1000) << "later changes to Default stay there";
  EXPECT_EQ(FindButtonStyle("fresh"), nullptr) << "names are compared exactly";
  EXPECT_EQ(GetButtonStyle("Fresh"), fresh);
  DestroyButtonStyles();
  // Looked up with the find call, since the get call would create the style again and hide whether
  // it was gone.
  EXPECT_EQ(FindButtonStyle("Fresh"), nullptr);
}

class Buttons : public widgettest::WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    ButtonStyle* push = GetButtonStyle("TestPush");
    push->SetPictureId(1000);
    push->SetStateFrames(33, 35, 0, 0, 0, 0);
    push->SetLabelStyle(5, 22, 0, xColor(170, 0, 0), 1);
    ButtonStyle* box = GetButtonStyle("TestBox");
    box->SetPictureId(1000);
    box->SetStateFrames(29, 31, 0, 0, 0, 0);
  }
  // A button of the panel's art: base frame 17 (140, 300, 320, 340) for push
  // buttons, 11 (360, 80, 392, 112) for check boxes.
  ButtonControl* Make(int32_t kind, int32_t baseFrame = 17, const char* style = "TestPush", const char* label = "") {
    auto* b = new ButtonControl(parent.get());
    b->Setup(baseFrame, 540, label, style, kind, 200);
    // The fixture owns the button, so the returned pointer is good until TearDown.
    owned.emplace_back(b);
    return b;
  }
  // Starts a button and waits for it to be up, then clears the parent's record so that a test
  // counts what follows and not the start itself. A failed wait ends this helper, not the test
  // that called it.
  void Show(ButtonControl* b) {
    parent->SendEventCode(b, ET_Start);
    ASSERT_TRUE(Until([&] { return b->IsShown() != 0; }));
    Step(2);
    parent->Clear();
  }
  // Keeps the order in which the parent heard the notices, and leaves out others such as
  // ET_Started and ET_Stopped.
  std::vector<int32_t> Notices() {
    return parent->Codes({ET_ButtonPressed, ET_ButtonReleased, ET_ButtonClicked, ET_ButtonChecked,
                          ET_ButtonUnchecked});
  }
  void TearDown() override {
    // The buttons were built on the fixture's parent, so they go before the base class takes its
    // own things down.
    owned.clear();
    WidgetTest::TearDown();
  }
  std::vector<std::unique_ptr<ButtonControl>> owned;
};

TEST_F(Buttons, APushButtonFollowsThePointerAndClicksOnlyInside) {
  ButtonControl* b = Make(ButtonControl::kPush);
  Show(b);
  // A point inside the button's rectangle (140..320, 300..340) but away from where the pointer
  // goes, so the colour tells the look of the button.
  const uint32_t off = Pixel(150, 335);
  EXPECT_NE(off, 0u) << "the off look is drawn";
  Move(200, 320);
  Press(200, 320);
  Drain();
  const uint32_t on = Pixel(150, 335);
  EXPECT_NE(on, off) << "pressed: the on look";
  // Leaving the rectangle with the button held counts as a release, and coming back as a new
  // press. With the real press and release that makes press, release, press, release, and then the
  // click.
  Move(10, 10);
  Move(210, 322);
  Release(210, 322);
  Drain();
  EXPECT_EQ(Notices(), (std::vector<int32_t>{ET_ButtonPressed, ET_ButtonReleased, ET_ButtonPressed, ET_ButtonReleased,
                                             ET_ButtonClicked}));
  EXPECT_EQ(Pixel(150, 335), off);
  parent->Clear();
  Press(200, 320);
  // The move outside already brings the release notice, so letting go there adds nothing to the
  // list.
  Move(500, 20);
  Release(500, 20);
  Drain();
  EXPECT_EQ(Notices(), (std::vector<int32_t>{ET_ButtonPressed, ET_ButtonReleased})) << "released outside: no click";
}

TEST_F(Buttons, AHeldButtonRepeatsAfter300MsThenEvery50Ms) {
  ButtonControl* b = Make(ButtonControl::kPush);
  Show(b);
  Press(200, 320);
  Drain();  // the press is taken now
  EXPECT_EQ(parent->Count(ET_ButtonPressed), 1);
  // Moves the clock by hand and steps with a zero time, because the counts below turn on a single
  // millisecond and the steps must add none.
  auto after = [&](uint32_t ms) {
    StepClock::now += ms;
    Step(2, 0);
    return parent->Count(ET_ButtonPressed);
  };
  EXPECT_EQ(after(300), 1) << "300 ms after the press: not past it yet";
  EXPECT_EQ(after(1), 2);
  // The wait must be passed, not just reached: the first repeat comes at 301 ms, 351 ms is exactly
  // 50 later and gives none, and 352 ms gives the next.
  EXPECT_EQ(after(50), 2);
  EXPECT_EQ(after(1), 3);
  Release(200, 320);
  Drain();
  // 200 ms would be time enough for another repeat, so the unchanged count shows that the release
  // ended them.
  EXPECT_EQ(after(200), 3);
}

TEST_F(Buttons, ACheckBoxTogglesAndSaysWhoChangedIt) {
  ButtonControl* b = Make(ButtonControl::kToggle, 11, "TestBox");
  Show(b);
  const uint32_t unticked = Pixel(366, 108);
  Click(376, 96);
  Drain();
  EXPECT_EQ(b->IsChecked(), 1);
  const Msg* checked = parent->Last(ET_ButtonChecked);
  ASSERT_NE(checked, nullptr);
  EXPECT_EQ(EventArgs::ButtonByUser(*checked), 1);
  EXPECT_NE(Pixel(366, 108), unticked) << "the ticked look";
  // A change made by code is announced like a click, but with the by-user value 0, which lets a
  // listener tell the two apart.
  b->SetChecked(0);
  Step(3);
  const Msg* unchecked = parent->Last(ET_ButtonUnchecked);
  ASSERT_NE(unchecked, nullptr);
  EXPECT_EQ(EventArgs::ButtonByUser(*unchecked), 0) << "set by code";
  EXPECT_EQ(Pixel(366, 108), unticked);
}

TEST_F(Buttons, ARadioButtonStaysCheckedOnASecondClick) {
  ButtonControl* b = Make(ButtonControl::kRadio);
  Show(b);
  const uint32_t off = Pixel(150, 335);
  Click(200, 320);
  Drain();
  Click(200, 320);
  Drain();
  EXPECT_EQ(b->IsChecked(), 1);
  EXPECT_EQ(parent->Count(ET_ButtonChecked), 1);
  // Both clicks are reported as clicks, but the second changes no state and so brings no second
  // check notice.
  EXPECT_EQ(parent->Count(ET_ButtonClicked), 2);
  EXPECT_EQ(parent->Count(ET_ButtonUnchecked), 0);
  EXPECT_NE(Pixel(150, 335), off) << "the checked look";
}

TEST_F(Buttons, AnInertButtonIgnoresTheMouse) {
  ButtonControl* b = Make(ButtonControl::kInert);
  Show(b);
  Click(200, 320);
  Drain();
  EXPECT_TRUE(Notices().empty());
  EXPECT_EQ(MouseInput::GetCapture(), nullptr);
}

TEST_F(Buttons, MissingArtGoesOnAsIfItsAnimationHadEnded) {
  ButtonStyle* bare = GetButtonStyle("Bare");
  bare->SetPictureId(1000);
  // The -1 entries stand where a style has no art. The first and third are states 3 and 4, going
  // by the order checked in the style test above.
  bare->SetStateFrames(-1, 0, -1, 0, -1, 0);
  ButtonControl* b = Make(ButtonControl::kPush, 17, "Bare");
  parent->SendEventCode(b, ET_Start);
  // Read straight after the call with no step between, so the start must be handled inside
  // SendEventCode. Show() is not used here because it would wait and then clear the ET_Started
  // being counted.
  EXPECT_EQ(b->IsShown(), 1) << "no appear art: up at once";
  EXPECT_EQ(parent->Count(ET_Started), 1);
  Click(200, 320);
  Drain();
  EXPECT_EQ(parent->Count(ET_ButtonClicked), 1);
  parent->SendEventCode(b, ET_Stop);
  Step(2);
  EXPECT_EQ(parent->Count(ET_Stopped), 1);
}

TEST_F(Buttons, HidingAHeldButtonLetsTheMouseGo) {
  ButtonControl* held = Make(ButtonControl::kPush);
  ButtonControl* other = Make(ButtonControl::kToggle, 11, "TestBox");
  Show(held);
  Show(other);
  Press(200, 320);
  Drain();
  ASSERT_NE(MouseInput::GetCapture(), nullptr);
  // The capture is checked without a step, so stopping must give it up at once. If it were kept,
  // the hidden button would go on taking the mouse meant for others.
  parent->SendEventCode(held, ET_Stop);
  EXPECT_EQ(MouseInput::GetCapture(), nullptr);
  Release(200, 320);
  Click(376, 96);
  Drain();
  EXPECT_EQ(other->IsChecked(), 1) << "the next click reaches the button under the pointer";
}

TEST_F(Buttons, HidingACheckedButtonClearsItQuietlyAndItComesBackOff) {
  ButtonControl* b = Make(ButtonControl::kToggle, 11, "TestBox");
  Show(b);
  const uint32_t unticked = Pixel(366, 108);
  Click(376, 96);
  Drain();
  ASSERT_EQ(b->IsChecked(), 1);
  // Drops the notices of the click, so the counts below belong to the hiding alone.
  parent->Clear();
  parent->SendEventCode(b, ET_Stop);
  Step(3);
  EXPECT_EQ(b->IsChecked(), 0);
  EXPECT_EQ(parent->Count(ET_ButtonUnchecked), 0);
  EXPECT_EQ(parent->Count(ET_Stopped), 1);
  EXPECT_EQ(Pixel(366, 108), 0u) << "hidden";
  Show(b);
  EXPECT_EQ(Pixel(366, 108), unticked);
}

TEST_F(Buttons, LabelsAndLooksMatchTheirGoldenImages) {
  // A toggle in the push button's style: its on look stays after the mouse is let go, where a push
  // button would be back to off before the picture is taken.
  ButtonControl* b = Make(ButtonControl::kToggle, 17, "TestPush", "New Room");
  Show(b);
  Step(2);
  ExpectGolden("button-off", xRect(136, 296, 324, 344));
  Click(200, 320);
  Drain();
  Step(4);
  ExpectGolden("button-on", xRect(136, 296, 324, 344));
}

}  // namespace
