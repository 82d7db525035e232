// The text entry over the composition screen's entry art (picture 24100:
// show run 51, hide run 62, field 75, text field 24), typed into through the
// game's window and the game thread's dispatcher: coming up, editing keys,
// the length limit and its click, refused characters, click pacing, what
// reaches the parent, shrinking, and the look with its caret.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "WidgetFixture.h"
#include "duvo/core/EventArgs.h"
#include "duvo/gfx/StyledTextFields.h"
#include "game/screens/widgets/ForwardingTextEntry.h"
#include "game/screens/widgets/TextEntryField.h"

namespace {

using widgettest::StepClock;

constexpr int16_t kField = 24;

// Each test makes its field with Make and brings it up with Up; the keys then travel through the
// window, and `parent` records what the field passes on.
class Entry : public widgettest::WidgetTest {
 protected:
  template <class T = TextEntryField>
  T* Make(int16_t maxLength = 40, int16_t shrink = 0) {
    auto* f = new T(parent.get());
    f->Create(kField, 24100, 51, 62, 75, maxLength, 300, shrink);
    // The fixture takes ownership; the pointer returned is good until TearDown.
    owned.emplace_back(f);
    return f;
  }
  // Input is enabled and focus taken only after ET_Started, once the show animation is over. The
  // events recorded so far are then cleared, so a test sees only what its own keys cause.
  void Up(TextEntryField* f) {
    parent->SendEventCode(f, ET_Start);
    ASSERT_TRUE(UntilEvent(ET_Started));
    parent->SendEventCode(f, ET_EnableInput);
    parent->SendEventCode(f, ET_TakeFocus);
    Step(2);
    parent->Clear();
  }
  std::string Text(TextEntryField* f) {
    // Larger than the longest limit used here, 120, so the text is never cut by this helper.
    char text[300];
    return f->GetText(text, sizeof text);
  }
  std::vector<int16_t> KeysAtParent() {
    std::vector<int16_t> keys;
    for (const Msg& m : parent->events)
      if (m.GetCode() == ET_Key) keys.push_back(EventArgs::Key(m));
    return keys;
  }
  void TearDown() override {
    // The fields were made with `parent`, so they are destroyed before the base class tears down.
    owned.clear();
    WidgetTest::TearDown();
  }
  std::vector<std::unique_ptr<TextEntryField>> owned;
};

TEST_F(Entry, ComesUpThroughItsAnimationsAndTakesKeysOnlyWhenEnabled) {
  TextEntryField* f = Make();
  parent->SendEventCode(f, ET_Start);
  ASSERT_TRUE(UntilEvent(ET_Started));
  // Ten frames have nine gaps; at 15 frames a second that is 9 * 1000 / 15 = 600 ms, counted from
  // a clock that starts at 100000.
  EXPECT_GT(StepClock::now, 100000u + 9 * 1000u / 15) << "the ten-frame show run plays first";
  Type("no");
  Drain();
  EXPECT_EQ(Text(f), "") << "input not enabled yet";
  parent->SendEventCode(f, ET_EnableInput);
  parent->SendEventCode(f, ET_TakeFocus);
  Type("yes");
  Drain();
  EXPECT_EQ(Text(f), "yes");
  parent->SendEventCode(f, ET_Stop);
  ASSERT_TRUE(UntilEvent(ET_Stopped));
  EXPECT_EQ(f->GetActive(), 0);
  // A stopped field ignores keys but keeps the text it had.
  Type("x");
  Drain();
  EXPECT_EQ(Text(f), "yes");
}

TEST_F(Entry, EditingKeys) {
  TextEntryField* f = Make();
  Up(f);
  struct Case {
    const char* typed;
    std::vector<plat::UINT> keys;
    const char* then;
    const char* expected;
  };
  const Case cases[] = {
      {"abc", {plat::VK_LEFT, plat::VK_BACK}, "", "ac"},
      {"abc", {plat::VK_HOME}, "X", "Xabc"},
      {"abc", {plat::VK_HOME, plat::VK_DELETE}, "", "bc"},
      {"abc", {plat::VK_LEFT, plat::VK_LEFT, plat::VK_END}, "Z", "abcZ"},
      {"abc", {plat::VK_HOME, plat::VK_LEFT, plat::VK_BACK}, "", "abc"},
      {"abc", {plat::VK_RIGHT, plat::VK_DELETE}, "!", "abc!"},
  };
  for (const Case& c : cases) {
    // Empties the field between rows; otherwise "ac" from the first row would still be there when
    // the second expects "Xabc".
    f->ClearIfEmpty("");
    Type(c.typed);
    // In the first row Left moves the caret between b and c, and Backspace removes the b, giving
    // "ac". At either end of the text, moving or deleting further changes nothing, as the last two
    // rows show.
    for (plat::UINT k : c.keys) Key(k);
    Type(c.then);
    Drain();
    EXPECT_EQ(Text(f), c.expected) << c.typed;
  }
}

TEST_F(Entry, AFullFieldRefusesAKeyWithItsOwnClick) {
  TextEntryField* f = Make(3);
  f->SetKeyClicks(1);
  Up(f);
  Type("abc");
  Drain();
  EXPECT_EQ(f->Buffer().LastClickEffect(), TextEntryBuffer::kClickType);
  Type("d");
  Drain();
  EXPECT_EQ(Text(f), "abc");
  EXPECT_EQ(f->Buffer().LastClickEffect(), TextEntryBuffer::kClickFull);
  // Three typing clicks came before, so a count shared by both kinds would be 4.
  EXPECT_EQ(f->Buffer().RecentClicks(), 1) << "a new kind of click starts the count anew";
}

TEST_F(Entry, CharactersBeyond127AreRefusedSilently) {
  TextEntryField* f = Make();
  f->SetKeyClicks(1);
  Up(f);
  // 0xE9 is 233, outside the accepted range. It leaves neither text nor a click, unlike a key
  // refused because the field is full.
  plat::injectChar(0xE9);
  Drain();
  EXPECT_EQ(Text(f), "");
  EXPECT_EQ(f->Buffer().RecentClicks(), 0);
}

TEST_F(Entry, FastTypingClicksAtMostFiveTimesASecond) {
  // A limit of 60 keeps the eight letters far from a full field, whose different click would
  // restart the count.
  TextEntryField* f = Make(60);
  f->SetKeyClicks(1);
  Up(f);
  Type("abcdefgh");
  Drain();
  EXPECT_EQ(Text(f), "abcdefgh");
  // All eight keys fall within one second. The pacing holds back clicks only; the text has every
  // letter.
  EXPECT_EQ(f->Buffer().RecentClicks(), 5);
  StepClock::now += 1000;
  Type("i");
  Drain();
  EXPECT_EQ(f->Buffer().RecentClicks(), 1) << "clicks older than a second are dropped";
}

TEST_F(Entry, TabAndEnterReachTheParentAfterTheBufferSawThem) {
  TextEntryField* f = Make();
  Up(f);
  Type("ab");
  Key(plat::VK_TAB);
  Key(plat::VK_RETURN);
  Drain();
  EXPECT_EQ(Text(f), "ab");
  // Tab (9) and Enter (13) are not put into the text, and the letters reach the parent as well, in
  // the order typed.
  EXPECT_EQ(KeysAtParent(), (std::vector<int16_t>{'a', 'b', 9, 13}));
}

TEST_F(Entry, AForwardingEntryPostsItsKeysEvenWhileDisabled) {
  auto* f = Make<ForwardingTextEntry>();
  Up(f);
  parent->SendEventCode(f, ET_DisableInput);
  parent->Clear();
  // With input disabled the focus moves on: send the keys as its focus would.
  for (int16_t key : {int16_t(9), int16_t(13), int16_t(KEY_UP), int16_t(KEY_PAGE_DOWN), int16_t('x')}) {
    // Sent straight to the field, as typed keys would no longer find it through the focus.
    Msg m = EventArgs::MakeKey(key);
    parent->SendEvent(f, m);
  }
  Step(2, 0);
  // The letter x is missing: with input disabled only the control and movement keys are passed on,
  // and none changes the text.
  EXPECT_EQ(KeysAtParent(), (std::vector<int16_t>{9, 13, KEY_UP, KEY_PAGE_DOWN}));
  EXPECT_EQ(Text(f), "");
}

TEST_F(Entry, GetTextCutsToTheSizeGiven) {
  TextEntryField* f = Make();
  Up(f);
  Type("hello");
  Drain();
  // Filled with a visible character, so the test shows that the terminator is really written.
  char one[1] = {'?'};
  EXPECT_STREQ(f->GetText(one, 1), "");
  char three[3];
  // The size includes the terminator, so 3 leaves room for two letters. A null buffer, below,
  // returns the whole text.
  EXPECT_STREQ(f->GetText(three, 3), "he");
  EXPECT_STREQ(f->GetText(nullptr, 0), "hello");
}

TEST_F(Entry, AShrinkingFieldNarrowsItsFontAndGivesItBackWhenHidden) {
  TextEntryField* f = Make(120, 1);
  Up(f);
  StyledTextFields* fields = GetStyledTextFields();
  const int16_t size = fields->GetSize(kField);
  // 70 wide letters stay below the limit of 120, so it is the width that makes the font shrink,
  // down to 7 at the least.
  Type(std::string(70, 'W'));
  Drain();
  Step(2);
  EXPECT_LT(fields->GetSize(kField), size);
  EXPECT_GE(fields->GetSize(kField), 7);
  parent->SendEventCode(f, ET_Stop);
  // Checked without a step in between: the size is back as soon as the stop event has been
  // handled, before the hide animation has run.
  EXPECT_EQ(fields->GetSize(kField), size);
}

TEST_F(Entry, TheFieldWithItsTextAndCaretMatchesItsGoldenImage) {
  TextEntryField* f = Make();
  Up(f);
  Type("Hello");
  // Puts the caret between the last two letters, so the image also shows its place inside the
  // text.
  Key(plat::VK_LEFT);
  Drain();
  // The caret blinks every 600 ms: shown right after a key.
  Step(1, 0);
  ExpectGolden("entry-caret", xRect(56, 336, 584, 384));
}

}  // namespace
