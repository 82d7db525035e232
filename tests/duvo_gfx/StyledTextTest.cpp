// Styled text: the style table, the item kinds, wrapping with "...",
// balancing, the caret, the render slots, font files, and golden images of
// each alignment on 8-bit surfaces with the game's test faces.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include "GfxFixture.h"
#include "duvo/core/xError.h"
#include "duvo/core/xErrorCodes.h"
#include "duvo/gfx/FieldStyle.h"
#include "duvo/gfx/StyledTextFields.h"
#include "duvo/io/xFile.h"
#include "plat/msgbox.h"

namespace {

using gfxtest::makeCanvas;

// Each test gets a fresh fixture, so added fields, slot owners and changed colours never carry
// over from one test to the next. Ink is measured as pixels that are not index 0, which is why the
// shared canvas starts blank.
class StyledText : public ::testing::Test {
 protected:
  void SetUp() override {
    gfxtest::registerZantFonts();
    source = makeCanvas(8, 8);
    fields.BuildStyles(0, source.get(), 0);
    canvas = makeCanvas(320, 120);
  }
  // A run-time field with the given style values.
  int16_t field(int16_t id, int16_t family, int16_t size, int16_t alignment, int16_t lines, int16_t length) {
    // AddStyle returns an index, which the setters and getters take. Draw takes the id instead,
    // with the item kind added as its last digit: 20012 is kind 2 of field 20010. Ids passed here
    // must therefore be multiples of ten.
    const int16_t i = fields.AddStyle(id);
    fields.SetFamily(i, family);
    fields.SetSize(i, size);
    // With both further sizes at zero a test works with the one size it asked for; tests of the
    // smaller sizes set them afterwards.
    fields.SetFontSize2(i, 0, 0);
    fields.SetAlignment(i, alignment);
    fields.SetMaxLines(i, lines);
    fields.SetMaxLength(i, length);
    fields.SelectTextColor(i, 0);
    fields.SelectSecondColor(i, 0);
    return i;
  }
  // The rectangle is not clipped, so it must lie inside the canvas that is passed.
  int inked(const WinOffscreenCanvas& c, const xRect& r) const {
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) n += c.Row(y)[x] != 0;
    return n;
  }
  std::unique_ptr<WinOffscreenCanvas> source, canvas;
  StyledTextFields fields;
};

TEST(StyleTable, IdsOrderCountsAndGivenRows) {
  std::set<int> ids;
  // The counters are indexed by the family number itself, so they hold families 0 to 5; a higher
  // family in the table needs a larger array.
  int family[6] = {}, black = 0, spacing91 = 0;
  for (const FieldStyle& s : kFieldStyles) {
    ids.insert(s.id);
    ++family[s.family];
    black += s.colors[4] == xColor(0, 0, 0);
    spacing91 += s.spacing == 91;
    // The last digit is kept free for the item kind that Draw reads from it.
    EXPECT_EQ(s.id % 10, 0);
    EXPECT_EQ(s.colors[5], xColor(0, 0, 0x80));
    EXPECT_EQ(s.colors[6], kNoBoxColor);
  }
  EXPECT_EQ(ids.size(), 269u);
  // The three counts add up to the number of distinct ids, 166 + 56 + 47 = 269. Changing a row's
  // family shifts two of them, and adding a row changes the id count too.
  EXPECT_EQ(family[2], 166);
  EXPECT_EQ(family[5], 56);
  EXPECT_EQ(family[4], 47);
  EXPECT_EQ(black, 60);
  EXPECT_EQ(spacing91, 1);
  const int order[] = {0, 300, 310, 320, 500};
  for (int k = 0; k < 5; ++k) EXPECT_EQ(kFieldStyles[k].id, order[k]);
  EXPECT_EQ(kFieldStyles[268].id, 9350);
  for (const FieldStyle& s : kFieldStyles) {
    if (s.id == 3110) {
      EXPECT_EQ(s.family, 2);
      EXPECT_EQ(s.sizes[0], 15);
      EXPECT_EQ(s.slot, 7);
      EXPECT_EQ(s.colors[1], xColor(0xDD, 0, 0));
    }
    if (s.id == 710) {
      EXPECT_EQ(s.maxLines, 10);
    }
  }
}

TEST_F(StyledText, KindsDrawDirectRenderCacheAndSelectColours) {
  const int16_t i = fields.FindStyle(3110);
  ASSERT_GE(i, 0);
  fields.SetText(i, "Round one");
  const xRect at(10, 10, 200, 40);
  // Kind 2 lays the words out and renders them into the slot named in the field's table row, which
  // is 7 for style 3110.
  fields.Draw(canvas.get(), &at, 3112, 0, 0);  // render into slot 7
  EXPECT_EQ(fields.Slot(7).owner, i);
  EXPECT_EQ(inked(*canvas, canvas->Bounds()), 0) << "a render draws into the own canvas only";
  // The colour is chosen after the render and before the cached draw. The yellow found below
  // therefore has to be applied when the mask is drawn, not when the slot was filled.
  fields.Draw(canvas.get(), &at, 3116, 0, 0);  // colour 1 becomes the text colour
  EXPECT_EQ(fields.GetTextColor(i), xColor(0xFF, 0xFF, 0));
  fields.Draw(canvas.get(), &at, 3114, 0, 0);  // the render as a mask in the text colour
  const int ink = inked(*canvas, at);
  EXPECT_GT(ink, 30);
  std::set<int> colours;
  for (int y = at.top; y < at.bottom; ++y)
    for (int x = at.left; x < at.right; ++x)
      if (canvas->Row(y)[x]) colours.insert(canvas->Row(y)[x]);
  // A set with exactly one entry shows that the mask is drawn solid, with no blended edge colours.
  EXPECT_EQ(colours, (std::set<int>{canvas->NearestColor(xColor(0xFF, 0xFF, 0))}));

  // The direct kind draws the same words in the same place.
  auto direct = makeCanvas(320, 120);
  // The colour picked through kind 6 stays with the field, so this draw uses it as well; only the
  // amount of ink is compared.
  fields.Draw(direct.get(), &at, 3110, 0, 0);
  EXPECT_EQ(inked(*direct, at), ink);
}

TEST_F(StyledText, CachedDrawChecksTheSlotStillBelongsToTheField) {
  const int16_t a = field(20010, 2, 14, 0, 1, 100), b = field(20020, 2, 14, 0, 1, 100);
  // Both fields are pointed at slot 3, and their texts differ clearly in ink, so a draw from the
  // wrong render would show in the count.
  fields.SetSlot(a, 3);
  fields.SetSlot(b, 3);
  fields.SetText(a, "AAAA");
  fields.SetText(b, "W");
  const xRect at(0, 0, 120, 30);
  fields.Draw(canvas.get(), &at, 20012, 0, 0);
  fields.Draw(canvas.get(), &at, 20022, 0, 0);  // b takes slot 3
  fields.Draw(canvas.get(), &at, 20014, 0, 0);  // a must not show b's render
  auto expected = makeCanvas(320, 120);
  // The direct kind uses no slot, which makes it the reference. The shared canvas was still blank
  // before the cached draw, because the two renders went into the fields' own canvas.
  fields.Draw(expected.get(), &at, 20010, 0, 0);
  EXPECT_EQ(inked(*canvas, at), inked(*expected, at));
}

TEST_F(StyledText, SlotsDoNotOverlapAndTallRendersStayInTheirBand) {
  const int16_t zero = field(20030, 5, 60, 3, 4, 200), one = field(20040, 2, 14, 0, 1, 100);
  fields.SetSlot(zero, 0);
  fields.SetSlot(one, 1);
  fields.SetText(one, "slot one");
  fields.SetText(zero, "tall tall tall tall tall tall tall tall");
  // The tall rectangle is larger than the 320 x 120 target. That does not matter here, since a
  // render lands in the fields' own canvas.
  const xRect small(0, 0, 200, 30), tall(0, 0, 560, 260);
  fields.Draw(canvas.get(), &small, 20042, 0, 0);
  // Slot 1 is filled and counted first, so any ink the tall render adds or wipes there changes the
  // number.
  const int before = inked(*fields.OwnCanvas(), fields.Slot(1).area);
  fields.Draw(canvas.get(), &tall, 20032, 0, 0);
  EXPECT_EQ(inked(*fields.OwnCanvas(), fields.Slot(1).area), before) << "slot 0 has its own band";
  EXPECT_GT(inked(*fields.OwnCanvas(), fields.Slot(0).area), 0);
  const xRect below(0, fields.Slot(0).area.bottom, 600, StyledTextFields::kCanvasHeight);
  EXPECT_EQ(inked(*fields.OwnCanvas(), below), 0) << "nothing spills into slot 8";
}

TEST_F(StyledText, TextsAreCutToTheLimitAndRunTimeFieldsHoldLongTexts) {
  const int16_t i = field(20050, 2, 12, 0, 10, 400);
  std::string long_(380, 'x');
  // A space at every eighth place (7, 15, 23 and so on) makes words of seven letters, which gives
  // the wrapping somewhere to break.
  for (size_t k = 7; k < long_.size(); k += 8) long_[k] = ' ';
  fields.SetText(i, long_.c_str());  // far more than the 100 bytes a run-time field started with
  EXPECT_EQ(std::string(fields.GetText(i, nullptr, 0)), long_);
  const xRect at(0, 0, 300, 118);
  fields.Draw(canvas.get(), &at, 20050, 0, 0);
  EXPECT_GT(fields.Field(i)->lines.size(), 3u);
  const int16_t cut = field(20060, 2, 12, 0, 1, 40);
  fields.SetText(cut, std::string(60, 'y').c_str());
  // The limit includes the terminator: of 60 characters a limit of 40 keeps 39.
  EXPECT_EQ(std::string(fields.GetText(cut, nullptr, 0)).size(), 39u);
  // The count given to GetText leaves out the terminator, so the buffer needs one byte more: 5
  // characters take 6 bytes. With a null buffer, as above, the returned pointer is used instead.
  char first[6];
  fields.GetText(cut, first, 5);
  EXPECT_STREQ(first, "yyyyy");
}

TEST_F(StyledText, TooWideAtEverySizeIsCutWithDotsAtTheSmallest) {
  const int16_t i = field(20070, 2, 20, 0, 1, 200);
  // The field now has sizes 20, 14 and 12. The text is too wide for 150 pixels at each of them, so
  // the layout ends at 12 and cuts there.
  fields.SetFontSize2(i, 14, 12);
  fields.SetText(i, "Supercalifragilistic expialidocious words that never fit");
  const xRect at(0, 0, 150, 40);
  ASSERT_TRUE(fields.Layout(i, canvas.get(), &at, false));
  const TextField* f = fields.Field(i);
  EXPECT_EQ(f->sizeInUse, 12);
  ASSERT_EQ(f->lines.size(), 1u);
  const std::string& line = f->lines[0].text;
  EXPECT_EQ(line.substr(line.size() - 3), "...");
  EXPECT_LE(f->textBounds.right, at.right);
  // One more character before the dots would not fit.
  std::string longer = line.substr(0, line.size() - 3) + "p...";
  // TextWidth takes no font, so this relies on the canvas still having the one Layout chose last,
  // size 12. Drawing anything else in between would spoil the measurement.
  EXPECT_GT(canvas->TextWidth(longer.c_str()), at.Width());
}

TEST_F(StyledText, UnbalancedLinesAreRewrappedNarrower) {
  const int16_t i = field(20080, 2, 14, 0, 2, 200);
  fields.SetText(i, "alpha beta gamma delta epsilon zeta");
  fields.Draw(canvas.get(), &canvas->Bounds(), 20080, 0, 0);  // to learn the widths
  const int oneLine = canvas->TextWidth("alpha beta gamma delta epsilon");
  // The ten spare pixels are too few for another word, so the plain wrap gives lines of 5 and 1
  // words, which is unbalanced because 1 * 2 is less than 5.
  const int16_t width = static_cast<int16_t>(oneLine + 10);  // five words fit, the sixth wraps
  const xRect at(0, 0, width, 60);
  ASSERT_TRUE(fields.Layout(i, canvas.get(), &at, false));
  const TextField* f = fields.Field(i);
  ASSERT_EQ(f->lines.size(), 2u);
  // Narrowing is expected only where 40 pixels can go and 200 remain, that is from a width of 240.
  // The measured width depends on the font, so the balance is checked only then.
  if (width - 40 >= 200) {
    EXPECT_LT(f->lines[0].words, 5) << "narrowed until the lines balance";
    EXPECT_GE(f->lines[1].words * 2, f->lines[0].words);
  }
  // Too narrow to narrow below 200 pixels: the given width's layout stands.
  const int16_t j = field(20090, 2, 9, 0, 2, 200);
  fields.SetText(j, "a b c d e f");
  const int16_t w2 = static_cast<int16_t>(canvas->TextWidth("a b c d e") + 4);
  fields.SetSize(j, 9);
  // The cap of 210 keeps this case below that limit, as 210 - 40 = 170.
  const xRect narrow(0, 0, std::min<int16_t>(w2, 210), 60);
  fields.Layout(j, canvas.get(), &narrow, false);
  EXPECT_FALSE(fields.Field(j)->lines.empty());
}

TEST_F(StyledText, CaretMarkDrawsABarAndNoCharacter) {
  const int16_t i = field(20100, 2, 16, 0, 1, 100);
  const int16_t plain = field(20110, 2, 16, 0, 1, 100);
  // The literal is split because a hex escape takes in every hex digit after it: c and d would
  // otherwise become part of the number.
  fields.SetText(i, "ab\x7f" "cd");
  fields.SetText(plain, "abcd");
  const xRect at(4, 4, 200, 40);
  auto withCaret = makeCanvas(320, 120), without = makeCanvas(320, 120);
  fields.Draw(withCaret.get(), &at, 20100, 0, 0);
  fields.Draw(without.get(), &at, 20110, 0, 0);
  int differing = 0, column = -1;
  for (int y = 0; y < 120; ++y)
    for (int x = 0; x < 320; ++x)
      if (withCaret->Row(y)[x] != without->Row(y)[x]) {
        ++differing;
        column = column < 0 ? x : column;
        // The first differing pixel, scanning by rows, sets the column, and each later one must
        // match it. Were the mark to take up any width, the letters after it would shift and
        // differ in other columns.
        EXPECT_EQ(x, column) << "the caret is one pixel wide";
      }
  EXPECT_GT(differing, 4);
  const int ab = withCaret->TextWidth("ab");
  // The bar stands at the left edge of the rectangle, 4, plus the width of the text before the
  // mark.
  EXPECT_EQ(column, 4 + ab);
}

TEST_F(StyledText, LaidOutOnceAndDroppedWhenTheStyleChanges) {
  const int16_t i = field(20120, 2, 14, 0, 2, 100);
  fields.SetText(i, "some words here");
  const xRect at(0, 0, 200, 50), moved(50, 30, 250, 80);
  fields.Draw(canvas.get(), &at, 20120, 0, 0);
  ASSERT_TRUE(fields.Field(i)->wrapped);
  const std::string firstLine = fields.Field(i)->lines[0].text;
  fields.Field(i);
  // Same size elsewhere: reused (no new layout), drawn at the new place.
  const_cast<TextField*>(fields.Field(i))->lines[0].text = "reused";
  fields.Draw(canvas.get(), &moved, 20120, 0, 0);
  EXPECT_EQ(fields.Field(i)->lines[0].text, "reused");
  // Italic against plain, family, size, spacing, lines and length all relayout.
  fields.Draw(canvas.get(), &moved, 20121, 0, 0);
  EXPECT_EQ(fields.Field(i)->lines[0].text, firstLine) << "italic is laid out anew";
  auto tamper = [&] { const_cast<TextField*>(fields.Field(i))->lines[0].text = "stale"; };
  // The new values differ from those the field was given, such as size 14 to 18. A length of 90
  // still holds the 15 characters, so that relayout comes from the setting and not from a
  // shortened text.
  const std::function<void()> changes[] = {
      [&] { fields.SetFamily(i, 5); },        [&] { fields.SetSize(i, 18); },
      [&] { fields.SetFontSize2(i, 9, 8); },  [&] { fields.SetSpacing(i, 91); },
      [&] { fields.SetMaxLines(i, 3); },      [&] { fields.SetMaxLength(i, 90); },
  };
  for (const auto& change : changes) {
    // This draw first brings the layout up to date with the previous change. Without it the marker
    // could vanish for that older reason and the change under test would prove nothing.
    fields.Draw(canvas.get(), &moved, 20121, 0, 0);
    tamper();
    change();
    fields.Draw(canvas.get(), &moved, 20121, 0, 0);
    EXPECT_NE(fields.Field(i)->lines[0].text, "stale");
  }
}

TEST_F(StyledText, FontFilesFromTheSearchPath) {
  // Copies of the faces in a folder of this test: unloading removes the
  // files it installed, and the other tests keep theirs.
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("duvo-gfx-fonts-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  for (const char* face : {"Zant____.ttf", "Zantsb__.ttf"})
    std::filesystem::copy_file(std::string(ZEV_ZANT_FONTS_DIR) + "/" + face, folder / face,
                               std::filesystem::copy_options::overwrite_existing);
  StyledTextFields own;
  xFileStartup(10);
  xFileResetSearchPath();
  xGuard([&] { xFileAddToSearchPath(xFileSpec((folder.string() + "/").c_str())); });
  EXPECT_EQ(xGuard([&] { own.LoadFontFile("Zant____.ttf"); }), 0);
  EXPECT_EQ(own.FontFileCount(), 1);
  plat::resetMessageBoxAutomation();
  // The answer has to be queued before the failing load, which shows a message box and would
  // otherwise have nobody to close it.
  plat::queueMessageBoxAnswer(plat::IDOK);
  EXPECT_EQ(xGuard([&] { own.LoadFontFile("Missing_.ttf"); }), ERR_FONTS);
  auto shown = plat::recordedMessageBoxes();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].caption, "Failed to Load Fonts");
  EXPECT_EQ(shown[0].text, "Cannot find Missing_.ttf.");
  // Counting starts at 1 because one file is already loaded; the missing one took no place. The
  // same face may be loaded repeatedly, and each load counts towards the limit.
  for (int k = 1; k < StyledTextFields::kMaxFontFiles; ++k) own.LoadFontFile("Zantsb__.ttf");
  EXPECT_EQ(xGuard([&] { own.LoadFontFile("Zantsb__.ttf"); }), ERR_FONTS) << "an eleventh file";
  EXPECT_EQ(plat::recordedMessageBoxes().size(), 1u) << "no box for it";
  plat::resetMessageBoxAutomation();
  xFileResetSearchPath();
  xFileCleanup();
  // Unloading comes before the folder is deleted, so the installed faces are given up while their
  // files still exist.
  own.Unload();
  std::filesystem::remove_all(folder);
}

// Five words over two is not balanced (two is less than half of five, though
// five halved in whole numbers is two): the text is wrapped narrower.
TEST_F(StyledText, TwoWordsUnderFiveAreNotBalanced) {
  const int16_t i = field(20100, 2, 14, 0, 2, 200);
  // Seven equal words make the split depend on the width alone: five on the first line and two on
  // the second.
  fields.SetText(i, "marigold marigold marigold marigold marigold marigold marigold");
  fields.Draw(canvas.get(), &canvas->Bounds(), 20100, 0, 0);  // to learn the widths
  const int five = canvas->TextWidth("marigold marigold marigold marigold marigold");
  const int16_t width = static_cast<int16_t>(five + 10);  // five words fit, two wrap
  // This is an assertion and not a condition, because in a narrower field no rewrapping would be
  // due and the final check would mean nothing.
  ASSERT_GE(width - 40, 200) << "wide enough to be narrowed";
  const xRect at(0, 0, width, 60);
  ASSERT_TRUE(fields.Layout(i, canvas.get(), &at, false));
  const TextField* f = fields.Field(i);
  ASSERT_GE(f->lines.size(), 2u);
  EXPECT_LT(f->lines[0].words, 5) << "rewrapped narrower";
}

TEST_F(StyledText, GoldenAlignmentsWithWrapDotsAndBalance) {
  const char* text = "Name a famous band with these letters\r\nquick answers win";
  const char* longText = "An acronym game where the wittiest expansion of the letters wins the round and the crowd";
  auto page = makeCanvas(480, 300, 0);
  for (int y = 0; y < 300; ++y)
    for (int x = 0; x < 480; ++x) page->Row(y)[x] = 217;  // 000033
  // The six alignments fill a grid of two columns and three rows. Alignment 3 lands in column 1,
  // row 1, at (244, 104, 472, 192), and the last row ends at 288, inside the page height of 300.
  for (int16_t alignment = 0; alignment <= 5; ++alignment) {
    const int16_t i = field(static_cast<int16_t>(21000 + 10 * alignment), alignment % 2 ? 4 : 2, 16, alignment, 3, 200);
    fields.SetFontSize2(i, 12, 10);
    // The last cell gets the long text without a line break, while the others share one that
    // carries its own.
    fields.SetText(i, alignment == 5 ? longText : text);
    fields.SelectTextColor(i, alignment % 3);
    if (alignment == 2) fields.SetSecondColor(i, xColor(0, 0, 0));
    const xRect at(static_cast<int16_t>(8 + 236 * (alignment % 2)), static_cast<int16_t>(8 + 96 * (alignment / 2)),
                   static_cast<int16_t>(8 + 236 * (alignment % 2) + 228), static_cast<int16_t>(8 + 96 * (alignment / 2) + 88));
    fields.Draw(page.get(), &at, static_cast<int16_t>(21000 + 10 * alignment), 0, 0);
  }
  gfxtest::expectGolden("styled-text-alignments", *page);
}

}  // namespace
